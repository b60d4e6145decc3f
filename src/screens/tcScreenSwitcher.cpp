/*
 * Keeps one numbered screen visible at a time by acting as the bench's switch hook. Screens are
 * registered with add(); a switch then hides the others, shows those under the number and lights
 * the navigation button.
 */
#include "tcScreenSwitcher.h"

#include "tcControlGroup.h"
#include "tcControlGroupMain.h"

#include <QWidget>

tcScreenSwitcher::tcScreenSwitcher(tcAP3Bench& bench, const tsScreenContext& ctx)
    : m_bench(bench), m_ctx(ctx) {
    m_bench.set_switch_hook([this](int n, int page) { switch_to(n, page); });
}

tcScreenSwitcher::~tcScreenSwitcher() {
    // The hook captures this, so it must go before the object does.
    m_bench.set_switch_hook(nullptr);
    // The next start (or the next skin) opens on the screen shown last.
    if (m_ctx.set_control_option)
        m_ctx.set_control_option(m_bench.current_screen());
}

void tcScreenSwitcher::add(int n, tcControlGroup* screen) {
    if (screen)
        m_screens.emplace_back(n, screen);
}

void tcScreenSwitcher::switch_to(int n, int page) {
    QWidget* w = m_bench.widget();
    // Updates that were already off stay off afterwards; the caller decides when to turn them on.
    const bool updates = w && w->updatesEnabled();
    if (updates)
        w->setUpdatesEnabled(false);
    // Hide first: the screens share one area of the surface.
    for (const auto& s : m_screens) {
        if (s.first != n)
            s.second->show(false);
    }
    for (const auto& s : m_screens) {
        if (s.first != n)
            continue;
        s.second->show(true);
        // A negative page leaves the page as it was.
        if (page >= 0)
            s.second->select_page(page);
    }
    if (m_main)
        m_main->light_nav(n);
    if (updates)
        w->setUpdatesEnabled(true);
    m_bench.invalidate(QRect(QPoint(0, 0), m_bench.bench_size()));
}
