#pragma once
// Screen switching by number for the bench: hides every other switchable screen, shows the
// chosen one (and its companions, such as a screen shown together with System), selects a page
// when asked, lights the main frame's navigation button and remembers the number. The bench
// owns the switcher like a screen; at unload it writes the current screen number back to the
// "CONTROL" option.
//
// Thread contract: GUI thread.

#include "tcAPBench.h"
#include "tsScreenContext.h"

#include <utility>
#include <vector>

class tcControlGroup;
class tcControlGroupMain;

class tcScreenSwitcher : public tcAPBenchGroup {
public:
    // Installs itself as the bench's switch hook.
    tcScreenSwitcher(tcAP3Bench& bench, const tsScreenContext& ctx);
    ~tcScreenSwitcher() override;
    tcScreenSwitcher(const tcScreenSwitcher&) = delete;
    tcScreenSwitcher& operator=(const tcScreenSwitcher&) = delete;

    void set_main(tcControlGroupMain* main) { m_main = main; }
    // A screen shown as number n (several may share a number: shown and hidden together).
    void add(int n, tcControlGroup* screen);

    // Switches (the bench's show_screen ends here). Page −1 keeps the screen's page.
    void switch_to(int n, int page);

    void paint(QPainter& p, const QRect& rect) override {
        (void)p;
        (void)rect;
    }

private:
    tcAP3Bench& m_bench;
    tsScreenContext m_ctx;
    tcControlGroupMain* m_main = nullptr;
    std::vector<std::pair<int, tcControlGroup*>> m_screens;
};
