#pragma once
// The application's benches. tcAPBench adds screen switching and the application's own
// broadcasts; tcAP3Bench keeps the screens by number and, after a successful generic load,
// lets the control-screen layer create its screens. The screens themselves live above the
// skin layer and come in through the hooks below.
//
// Thread contract: as tcBench.

#include "tcBench.h"

#include <functional>
#include <map>

// What the application broadcasts beyond the bench's own events.
class tcAPBenchGroup : public tcBenchGroup {
public:
    virtual void coproc_connect(bool up) { (void)up; }
    virtual void summary_changed() {}
    virtual void access_changed() {}
};

class tcAPBench : public tcBench {
    Q_OBJECT
public:
    static constexpr int HOME_SCREEN = 7;

    explicit tcAPBench(QObject* parent = nullptr) : tcBench(parent) {}

    int current_screen() const { return m_screen; }
    // Shows screen n (an unknown number shows the home screen).
    virtual void show_screen(int n) { show_screen_page(n, -1); }
    // The same, then selects page p of screen n when p >= 0 and screen n exists.
    void show_screen_page(int n, int page);
    // The control-screen layer does the switching through this hook (empty: none).
    using tfSwitchHook = std::function<void(int n, int page)>;
    void set_switch_hook(tfSwitchHook hook) { m_switch_hook = std::move(hook); }
    // Whether a screen of that number exists; the base knows none.
    virtual bool has_screen(int n) const {
        (void)n;
        return false;
    }

    // Broadcasts to the registered groups that implement tcAPBenchGroup, under the lock.
    void coproc_connect(bool up);
    void summary_changed();
    void access_changed();

protected:
    void on_load_failed() override;
    // Does the switching; called with a number that exists (or the home screen).
    virtual void switch_screen(int n) { (void)n; }

    int m_screen = HOME_SCREEN;

private:
    tfSwitchHook m_switch_hook;
};

class tcAP3Bench : public tcAPBench {
    Q_OBJECT
public:
    // Creates the control screens after each successful load.
    using tfScreenFactory = std::function<void(tcAP3Bench& bench)>;

    explicit tcAP3Bench(QObject* parent = nullptr) : tcAPBench(parent) {}
    // Unloads here, so that the screens it owns go while the whole bench still exists.
    ~tcAP3Bench() override;

    void set_screen_factory(tfScreenFactory factory) { m_factory = std::move(factory); }
    // Screens by number (not owned); the factory enters them.
    void set_screen(int n, tcBenchGroup* screen) { m_screens[n] = screen; }
    tcBenchGroup* screen(int n) const;
    bool has_screen(int n) const override { return screen(n) != nullptr; }
    const std::map<int, tcBenchGroup*>& screens() const { return m_screens; }

    int load() override;
    void unload() override;

private:
    tfScreenFactory m_factory;
    std::map<int, tcBenchGroup*> m_screens;
};
