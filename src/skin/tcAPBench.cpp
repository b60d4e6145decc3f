/*
 * Switches between numbered screens and passes the application's own events to the groups. A
 * switch checks the number, does the switching, records the number and then calls the hook.
 * Broadcasts walk the groups under the bench lock and pass over those of another type. The screen
 * table holds plain pointers, so it is emptied before the base class unloads.
 */
#include "tcAPBench.h"

void tcAPBench::show_screen_page(int n, int page) {
    if (!has_screen(n)) {
        n = HOME_SCREEN;
        // The page belonged to the unknown screen, so it is dropped with it.
        page = -1;
    }
    switch_screen(n);
    m_screen = n;
    if (m_switch_hook)
        m_switch_hook(n, page);
}

void tcAPBench::on_load_failed() {
    // No screens exist without a skin: forget the groups, start again from home.
    {
        tcMutexLocker lock(bench_lock());
        clear_groups();
    }
    m_screen = HOME_SCREEN;
}

#define FOR_EACH_AP_GROUP(call)                                                                    \
    do {                                                                                           \
        tcMutexLocker lock(bench_lock());                                                          \
        for (size_t i = 0; i < groups().size(); ++i) {                                             \
            if (auto* g = dynamic_cast<tcAPBenchGroup*>(groups()[i]))                              \
                g->call;                                                                           \
        }                                                                                          \
    } while (0)

void tcAPBench::coproc_connect(bool up) {
    FOR_EACH_AP_GROUP(coproc_connect(up));
}
void tcAPBench::summary_changed() {
    FOR_EACH_AP_GROUP(summary_changed());
}
void tcAPBench::access_changed() {
    FOR_EACH_AP_GROUP(access_changed());
}
#undef FOR_EACH_AP_GROUP

tcAP3Bench::~tcAP3Bench() {
    unload();
}

tcBenchGroup* tcAP3Bench::screen(int n) const {
    auto it = m_screens.find(n);
    return it == m_screens.end() ? nullptr : it->second;
}

int tcAP3Bench::load() {
    m_screens.clear();
    const int rc = tcAPBench::load();
    // The factory runs only after a load that returned 0, when the skin's objects are in place.
    if (rc == 0 && m_factory)
        m_factory(*this);
    return rc;
}

void tcAP3Bench::unload() {
    m_screens.clear();
    tcAPBench::unload();
}
