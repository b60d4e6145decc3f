/*
 * Loads a small skin onto a test bench, lets create_screens build the screens on it, and checks
 * them by clicking objects, changing map values and sending status messages.
 * main_home_meters_skin() supplies the layout, while tsApp owns the map, the context callbacks and
 * the bench and records what the screens report back. Tests that need a bench build their own
 * tsApp, look objects up by skin name and compare states, signals and recorded calls. A new value
 * is stored in the map first and announced to the bench afterwards, because the announcement does
 * not carry the value. The byte decoding is also checked through static functions that need no
 * bench.
 */
#include "screens_fixture.h"
#include "tcControlGroupHome.h"
#include "tcControlGroupMain.h"
#include "tcControlGroupMeters.h"
#include "tcGuiButton.h"
#include "tcGuiDisplay.h"
#include "tcGuiMeter.h"
#include "tcScreenFactory.h"
#include "tcScreenSwitcher.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace screentest;

namespace {

// The cast is unchecked and the lookup result is used directly, so the name must exist in the skin
// and belong to a tcGuiStated object such as a button, lamp or check box.
int state(tcBench& b, const char* name) {
    return static_cast<tcGuiStated*>(b.find_object(name))->state();
}

// Presses and releases at the same point, the middle of the object's rectangle. The click finds
// its target by position, so objects to be clicked must not overlap in the skin.
void click(tcBench& b, const char* name) {
    const QPoint c = b.find_object(name)->rect().center();
    b.pointer_press(c.x(), c.y(), 0);
    b.pointer_release(c.x(), c.y());
}

// The main frame's buttons in a row along the top, the home screen's below, the meters strip
// at the bottom.
QByteArray main_home_meters_skin() {
    static const char* main_buttons[] = {"SYS_ABOUT_BTN",  "SYS_MINIMIZE_BTN", "SYS_POS_LT_BTN",
                                         "SYS_POS_RT_BTN", "SYS_EXIT_BTN",     "FLOW_HOME_BTN",
                                         "FLOW_INP_BTN",   "FLOW_PEQ_BTN",     "FLOW_AGC_BTN",
                                         "FLOW_MBLIM_BTN", "FLOW_FM_CLIP_BTN", "FLOW_MPX_BTN",
                                         "FLOW_RDS_BTN",   "FLOW_HDLIM_BTN",   "FLOW_SYS_BTN",
                                         "FLOW_LOG_BTN",   "SAVE_BTN",         "TAKE_BTN",
                                         "PRESETS_BTN",    "SCHEDULER_BTN",    "DEVICES_BTN"};
    QByteArray s;
    int x = 0;
    // 18 wide at a step of 19 leaves a gap of one between neighbours. The 21st button starts at 20
    // * 19 = 380 and ends at 398.
    for (const char* n : main_buttons) {
        s += obj("button", n, {x, 0, 18, 18});
        x += 19;
    }
    s += obj("display", "STAT_ONLINE_DSPY", {0, 20, 80, 16});
    s += obj("display", "STAT_DEVICE_DSPY", {90, 20, 80, 16});
    s += obj("display", "STAT_PRESET_DSPY", {180, 20, 80, 16});
    s += obj("checkbox", "ONLINE_CHK", {270, 20, 16, 16});
    // The region covers y 40 to 240, so it encloses the home buttons, lamps and title added below,
    // while the meter and band lamps at y 250 lie outside. HOME_TITLE belongs to home through this
    // area, which is how the tests see it shown and hidden with the screen.
    s += "<region id=\"HOME_FREE_DRAW\" x=\"0\" y=\"40\" w=\"400\" h=\"200\"/>";
    static const char* home_buttons[] = {"HOME_INP_BTN",     "HOME_EQ_BTN",    "HOME_AGC_BTN",
                                         "HOME_MBLIM_BTN",   "HOME_FMCLP_BTN", "HOME_HDLIM_BTN",
                                         "HOME_HDDELAY_BTN", "HOME_STGEN_BTN", "HOME_FMOUT_BTN",
                                         "HOME_HDOUT_BTN",   "HOME_ANALR_BTN"};
    x = 0;
    for (const char* n : home_buttons) {
        s += obj("button", n, {x, 50, 30, 20});
        x += 32;
    }
    static const char* home_lamps[] = {"HOME_MUX_LAMP", "HOME_ANA_LAMP", "HOME_DIG_LAMP",
                                       "HOME_CVIP_LAMP", "HOME_INSERT_LAMP"};
    x = 0;
    for (const char* n : home_lamps) {
        s += obj("lamp", n, {x, 80, 16, 16});
        x += 20;
    }
    s += obj("label", "HOME_TITLE", {0, 100, 100, 20});
    // Four channels, matching the count that meter_bytes() gives for METER_INP.
    s += obj("meter", "METER_INP", {0, 250, 40, 40}, "<type channels=\"4\"/>");
    // Numbers are padded to two digits, giving MB_LAMP_01 at x 50 up to MB_LAMP_31 at x 350. The
    // temporary name lives until the end of the statement, so the pointer from constData() stays
    // valid during the call to obj().
    for (int i = 1; i <= 31; ++i)
        s += obj("lamp", ("MB_LAMP_" + QByteArray::number(i).rightJustified(2, '0')).constData(),
                 {50 + (i - 1) * 10, 250, 8, 8});
    return s;
}

// The callbacks capture this and ctx.map points at the map member, so an instance must stay where
// it was constructed. bench is declared last and is therefore destroyed first, while the members
// used by the callbacks still exist.
struct tsApp {
    tcFakeMap map{{{0x3A02, preset(0, 0, 1)},
                   {0x3A03, preset(0, 0, 1)},
                   {0x3A04, preset(0, 0, 1)},
                   {517, global(0, 0, 20)}}};
    // Read through the callback at call time, so a test can change it and load again. 7 is home's
    // number.
    int control = 7;
    std::vector<int> written;
    std::vector<bool> online;
    // Left empty, it grants every request; a test assigns it to refuse or record access checks.
    std::function<bool(int, int)> access;
    tsScreenContext ctx;
    std::vector<tcGUIBenchObject*> screens;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;

    tsApp() {
        ctx.map = &map;
        ctx.control_option = [this] { return control; };
        ctx.set_control_option = [this](int n) { written.push_back(n); };
        ctx.set_online_option = [this](bool on) { online.push_back(on); };
        ctx.access_check = [this](int cls, int mode) { return !access || access(cls, mode); };
        // A class-wide setting rather than one per meter, made before the load that brings in the
        // skin's meter.
        tcGuiMeter::set_max_chans(8);
        // The callback fills screens while skin.load() is still running. The bench member is not
        // assigned at that moment, so the callback has to use the bench passed to it.
        bench = skin.load(main_home_meters_skin(),
                          [this](tcAP3Bench& b) { screens = create_screens(b, ctx); });
    }
    tcControlGroupMain* main() const { return main_screen(screens); }
    // Gives null if screen 7 is of another type. It dereferences bench, so tests assert the bench
    // first.
    tcControlGroupHome* home() const { return dynamic_cast<tcControlGroupHome*>(bench->screen(7)); }
};

} // namespace

// The factory shows the main frame, the meters strip and the analysis controls, starts on the
// "CONTROL" option's screen (an unknown number shows home) and writes the screen shown last
// back at unload.
TEST(Screens, FactoryStartScreenAndControlOption) {
    tsApp app;
    ASSERT_TRUE(app.bench);
    // Main first, home second, meters and the analysis controls after the processing screens;
    // only home, main, meters and the analysis controls shown.
    ASSERT_GE(app.screens.size(), 3u);
    EXPECT_EQ(app.screens[0]->name(), "FLOW_MAIN");
    EXPECT_EQ(app.screens[1]->name(), "FLOW_HOME");
    // Names are collected in creation order and compared as a whole list, so an extra visible
    // screen or a changed order fails as well as a missing one.
    QStringList shown;
    for (tcGUIBenchObject* s : app.screens) {
        if (s->is_visible())
            shown << s->name();
    }
    EXPECT_EQ(shown, QStringList({"FLOW_MAIN", "FLOW_HOME", "Meters", "ANALYSIS"}));
    EXPECT_TRUE(app.bench->find_object("HOME_TITLE")->visible()) << "region member";
    EXPECT_EQ(app.bench->current_screen(), 7);
    EXPECT_EQ(state(*app.bench, "FLOW_HOME_BTN"), 1);
    EXPECT_EQ(app.main()->control_id("ONLINE_CHK"), 1329);
    // Both start texts end in a blank, which the exact comparison includes.
    EXPECT_EQ(app.bench->find_object("STAT_ONLINE_DSPY")->text().to_qstring(), "Offline ");
    EXPECT_EQ(app.bench->find_object("STAT_DEVICE_DSPY")->text().to_qstring(), "unknown ");

    // Showing screen 6 (no such screen) shows home.
    app.bench->show_screen(6);
    EXPECT_EQ(app.bench->current_screen(), 7);
    EXPECT_TRUE(app.home()->is_visible());

    app.bench->unload();
    // A single entry shows that the option is written at unload and not at each switch. It holds 7
    // rather than the requested 6, because the fallback made home the current screen.
    EXPECT_EQ(app.written, std::vector<int>({7}));
    EXPECT_EQ(app.bench->group_count(), 0);

    // A start screen that does not exist opens home as well.
    tsApp other;
    // The constructor has already loaded once with 7, so the number is changed here and the bench
    // loaded again to have it read.
    other.control = 42;
    ASSERT_EQ(other.bench->load(), 0);
    EXPECT_EQ(other.bench->current_screen(), 7);
}

// Switching hides the other screens, shows the chosen one with its page and lights its
// navigation button only.
TEST(Screens, SwitchingShowsOneScreenAndLightsItsButton) {
    tsApp app;
    ASSERT_TRUE(app.bench);
    tcAP3Bench& b = *app.bench;
    // Two more screens beside the factory's: 8 and, sharing number 2, two companions.
    tcScreenSwitcher sw(b, app.ctx);
    sw.set_main(app.main());
    auto* home = app.home();
    tcTestScreen input(b, "FLOW_INP", app.ctx, tsCtrlTables{});
    tcTestScreen sys(b, "FLOW_SYS", app.ctx, tsCtrlTables{});
    tcTestScreen security(b, "security", app.ctx, tsCtrlTables{});
    for (auto* s : {&input, &sys, &security})
        s->setup();
    sw.add(7, home);
    sw.add(8, &input);
    sw.add(2, &sys);
    sw.add(2, &security);
    // The bench keeps one screen per number, so number 2 is registered with sys alone. security is
    // known to the switcher only and appears because it was added there under the same number.
    b.set_screen(8, &input);
    b.set_screen(2, &sys);

    b.show_screen_page(8, 3);
    EXPECT_EQ(b.current_screen(), 8);
    EXPECT_TRUE(input.is_visible());
    EXPECT_FALSE(home->is_visible());
    EXPECT_FALSE(b.find_object("HOME_TITLE")->visible());
    EXPECT_EQ(input.pages, std::vector<int>({3}));
    EXPECT_EQ(state(b, "FLOW_INP_BTN"), 1);
    EXPECT_EQ(state(b, "FLOW_HOME_BTN"), 0);

    b.show_screen(2); // page -1 keeps the page
    EXPECT_TRUE(sys.is_visible());
    EXPECT_TRUE(security.is_visible());
    EXPECT_FALSE(input.is_visible());
    // The page request went to the input screen once; leaving it for screen 2 sends it no further
    // page.
    EXPECT_EQ(input.pages.size(), 1u);
    EXPECT_EQ(state(b, "FLOW_SYS_BTN"), 1);
    EXPECT_EQ(state(b, "FLOW_INP_BTN"), 0);
    b.show_screen(7);
    // Leaving number 2 has to hide the companion too, not just the screen registered on the bench.
    EXPECT_FALSE(security.is_visible());
}

// The main frame's buttons: signals and navigation, each behind its access class.
TEST(Screens, MainButtonsEmitAndNavigate) {
    tsApp app;
    ASSERT_TRUE(app.bench);
    tcControlGroupMain* m = app.main();
    // The pointer type admits signals without arguments only, so those that carry a point or a
    // value are checked separately below.
    const struct {
        const char* button;
        void (tcGUIBenchObject::*signal)();
    } rows[] = {
        {"SYS_ABOUT_BTN", &tcGUIBenchObject::sig_about},
        {"SYS_MINIMIZE_BTN", &tcGUIBenchObject::sig_minimize},
        {"SYS_EXIT_BTN", &tcGUIBenchObject::sig_exit_app},
        {"SAVE_BTN", &tcGUIBenchObject::sig_pset_save},
        {"TAKE_BTN", &tcGUIBenchObject::sig_pset_take},
        {"PRESETS_BTN", &tcGUIBenchObject::sig_pset_dlg},
        {"DEVICES_BTN", &tcGUIBenchObject::sig_device_dlg},
    };
    for (const auto& r : rows) {
        // A new spy for each row starts at zero, so a count of 1 belongs to this button's click.
        QSignalSpy spy(m, r.signal);
        click(*app.bench, r.button);
        EXPECT_EQ(spy.count(), 1) << r.button;
    }
    QSignalSpy pos(m, &tcGUIBenchObject::sig_pos_rt);
    click(*app.bench, "SYS_POS_RT_BTN");
    ASSERT_EQ(pos.count(), 1);
    // The signal carries the point of the click. The button is fourth in the row, at x 3 * 19 =
    // 57, and click() presses its centre.
    EXPECT_EQ(pos.at(0).at(0).toPoint(), app.bench->find_object("SYS_POS_RT_BTN")->rect().center());

    // Processing locked: the preset buttons and the processing screens do nothing; the
    // output screen and the unguarded buttons still work.
    app.access = [](int cls, int) { return cls != ACCESS_PROCESSING; };
    QSignalSpy save(m, &tcGUIBenchObject::sig_pset_save);
    QSignalSpy about(m, &tcGUIBenchObject::sig_about);
    click(*app.bench, "SAVE_BTN");
    click(*app.bench, "SYS_ABOUT_BTN");
    EXPECT_EQ(save.count(), 0);
    EXPECT_EQ(about.count(), 1);
    // -1 is no screen number, so it still being there after a click means that no switch took
    // place.
    int switched = -1;
    app.bench->set_switch_hook([&](int n, int) { switched = n; });
    click(*app.bench, "FLOW_AGC_BTN");
    EXPECT_EQ(switched, -1);
    click(*app.bench, "FLOW_MPX_BTN");
    // FLOW_MPX_BTN leads to screen 11. If the factory registered none, the request falls back to
    // home, as it does for any unknown number, and the hook sees 7.
    EXPECT_EQ(switched, app.bench->has_screen(11) ? 11 : 7);

    // The device display's click and the on-line check box.
    QSignalSpy dev(m, &tcGUIBenchObject::sig_device_dlg);
    auto* d = static_cast<tcGuiDisplay*>(app.bench->find_object("STAT_DEVICE_DSPY"));
    EXPECT_TRUE(d->dclickable());
    EXPECT_TRUE(app.bench->pointer_double_click(d->rect().center().x(), d->rect().center().y()));
    EXPECT_EQ(dev.count(), 1);
    QSignalSpy online(m, &tcGUIBenchObject::sig_online);
    click(*app.bench, "ONLINE_CHK");
    EXPECT_EQ(online.count(), 1);
    // The click does two things: it emits the signal and passes the new state to the
    // set_online_option callback. The box starts unchecked, so the first click reports true.
    EXPECT_EQ(app.online, std::vector<bool>({true}));
    m->set_online_check(false);
    EXPECT_EQ(state(*app.bench, "ONLINE_CHK"), 0);
    EXPECT_EQ(online.count(), 1) << "setting the check from the window emits nothing";

    // The main window's setters.
    m->set_online_text("Online", 0);
    m->set_preset_text("001 Rock", 2);
    m->set_device_text("Simulator");
    auto* p = static_cast<tcGuiDisplay*>(app.bench->find_object("STAT_PRESET_DSPY"));
    EXPECT_EQ(p->text().to_qstring(), "001 Rock");
    // The setter's second argument ends up as the display's state, beside the text.
    EXPECT_EQ(p->display_state(), 2);
    EXPECT_EQ(app.bench->find_object("STAT_DEVICE_DSPY")->text().to_qstring(), "Simulator");

    // The analysis global selects the analysis view.
    QSignalSpy analysis(m, &tcGUIBenchObject::sig_set_analysis);
    // The value must be in the map before global_changed(), which names only the id and leaves the
    // screen to read the value.
    app.map.m_p[517].value = 6;
    app.bench->global_changed(517);
    ASSERT_EQ(analysis.count(), 1);
    EXPECT_EQ(analysis.at(0).at(0).toInt(), 6);
    EXPECT_EQ(analysis.at(0).at(1).toInt(), 3);
}

// Home's flow blocks lead to their screens and pages.
TEST(Screens, HomeBlocksShowTheirScreenAndPage) {
    tsApp app;
    ASSERT_TRUE(app.bench);
    std::vector<std::pair<int, int>> calls;
    std::vector<int> classes;
    // Installed after the load, so checks made while the screens were being built are not in the
    // list.
    app.access = [&](int cls, int) {
        classes.push_back(cls);
        return true;
    };
    // Every target exists for this test.
    tcTestScreen dummy(*app.bench, "X", app.ctx, tsCtrlTables{});
    // Without these entries a block whose screen is not registered would be redirected to home and
    // report 7 instead of its target. One dummy can serve several numbers because only the
    // requested number and page are compared.
    for (int n : {3, 4, 5, 8, 9, 10, 11})
        app.bench->set_screen(n, &dummy);
    app.bench->set_switch_hook([&](int n, int page) { calls.emplace_back(n, page); });
    for (const char* b : {"HOME_INP_BTN", "HOME_HDDELAY_BTN", "HOME_STGEN_BTN", "HOME_FMOUT_BTN",
                          "HOME_HDOUT_BTN", "HOME_ANALR_BTN"})
        click(*app.bench, b);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{
                         {8, -1}, {11, 2}, {11, 0}, {11, 1}, {11, 1}, {11, 1}}));
    // One check per click, in click order: the input block asks for class 1, the five blocks
    // leading to screen 11 ask for class 2.
    EXPECT_EQ(classes, (std::vector<int>{1, 2, 2, 2, 2, 2}));
}

// Home's status lamps from the input state bytes, with and without the AoIP input selected.
TEST(Screens, HomeLampStates) {
    // The first four numbers are input bytes, the last four the expected lamps. With AoIP selected
    // the digital lamp stays at 2 and the AoIP lamp takes over: link 1 passes on the digital state
    // (0 gives 1, 2 gives 0), link 5 gives 2 and link 0 gives 1. Without AoIP its lamp is 2 and
    // the digital byte drives the digital lamp, 1 giving 1 and 4 giving 2.
    const struct {
        bool aoip;
        uint8_t ana, dig, ins, link;
        int want_ana, want_dig, want_aoip, want_ins;
    } rows[] = {
        {false, 0, 1, 2, 1, 1, 1, 2, 0}, {false, 3, 4, 9, 0, 0, 2, 2, 2},
        {true, 1, 0, 3, 1, 1, 2, 1, 0}, // link up: the digital state's lamp
        {true, 1, 2, 3, 1, 1, 2, 0, 0},  {true, 1, 2, 3, 5, 1, 2, 2, 0}, // link in another state
        {true, 1, 2, 3, 0, 1, 2, 1, 0},                                  // no link
    };
    for (const auto& r : rows) {
        uint8_t msg[MOFS_FIXED_END] = {};
        msg[MOFS_ANALOG_STATE] = r.ana;
        msg[MOFS_DIGITAL_STATE] = r.dig;
        msg[MOFS_INSERT_STATE] = r.ins;
        msg[MOFS_AOIP_LINK] = r.link;
        const auto s = tcControlGroupHome::lamp_states(msg, r.aoip);
        EXPECT_EQ(s.analog, r.want_ana);
        EXPECT_EQ(s.digital, r.want_dig);
        EXPECT_EQ(s.aoip, r.want_aoip);
        EXPECT_EQ(s.insert, r.want_ins);
    }

    // On the screen: the AoIP flag follows 0x3A02 and 0x3A04, the mux lamp 0x3A03.
    tsApp app;
    ASSERT_TRUE(app.bench);
    auto* home = app.home();
    EXPECT_EQ(state(*app.bench, "HOME_ANA_LAMP"), 2) << "reset state until the first message";
    app.map.m_p[0x3A02].value = 1;
    app.bench->setting_changed(0x3A02, 0);
    // 0x3A02 alone is not enough; the flag turns on once 0x3A04 is set as well.
    EXPECT_FALSE(home->aoip_selected());
    app.map.m_p[0x3A04].value = 1;
    // Changed without a notice of its own. The mux lamp still follows, so home reads 0x3A03 again
    // when 0x3A04 is announced.
    app.map.m_p[0x3A03].value = 1;
    app.bench->setting_changed(0x3A04, 0);
    EXPECT_TRUE(home->aoip_selected());
    EXPECT_EQ(state(*app.bench, "HOME_MUX_LAMP"), 1);
    // The meters strip receives the same message and reads its lamp bytes from MOFS_BAND_LAMPS
    // onwards, so the buffer has to reach past them although home needs only the state bytes.
    uint8_t msg[tcControlGroupMeters::BAND_LAMPS + MOFS_BAND_LAMPS + 50] = {};
    msg[MOFS_DIGITAL_STATE] = 0;
    msg[MOFS_AOIP_LINK] = 1;
    app.bench->status_update(msg);
    // Same case as the third table row: AoIP selected, digital state 0 and link 1 give digital
    // lamp 2 and AoIP lamp 1.
    EXPECT_EQ(state(*app.bench, "HOME_DIG_LAMP"), 2);
    EXPECT_EQ(state(*app.bench, "HOME_CVIP_LAMP"), 1);
    app.bench->bench_reset();
    EXPECT_EQ(state(*app.bench, "HOME_CVIP_LAMP"), 2);
}

// The meters strip: which datagram bytes each meter and lamp shows.
TEST(Screens, MetersByteMapping) {
    uint8_t msg[MOFS_FIXED_END];
    // Each byte holds its own offset, so a plain copied value tells where it came from: METER_INP
    // channel 3 wants 53 and 55, the bytes at those offsets. The cast keeps the low eight bits, so
    // values repeat from offset 256 on.
    for (int i = 0; i < MOFS_FIXED_END; ++i)
        msg[i] = uint8_t(i);
    // These two bytes leave the pattern, and the expected values below hold with them in place.
    msg[98] = 100;
    msg[131] = 5;
    using M = tcControlGroupMeters;
    const struct {
        int id;
        int count;
        int ch;
        int level, peak;
    } rows[] = {
        {M::METER_INP, 4, 0, 48, 50}, {M::METER_INP, 4, 3, 53, 55},  {M::METER_AGC, 7, 0, 177, 0},
        {M::METER_AGC, 7, 1, 83, 88}, {M::METER_AGC, 7, 6, 99, 0},   {M::METER_FIN, 6, 0, 99, 0},
        {M::METER_FIN, 6, 1, 205, 0}, {M::METER_FIN, 6, 3, 134, 0},  {M::METER_FIN, 6, 4, 133, 0},
        {M::METER_OUT, 6, 5, 65, 67}, {M::METER_LOOP, 4, 2, 72, 74},
    };
    for (const auto& r : rows) {
        const auto b = M::meter_bytes(r.id, msg);
        EXPECT_EQ(b.count, r.count) << r.id;
        EXPECT_EQ(b.level[r.ch], r.level) << r.id << " ch " << r.ch;
        EXPECT_EQ(b.peak[r.ch], r.peak) << r.id << " ch " << r.ch;
    }
    // Pairs on both sides of each limit: up to 242 the state is 2, from 243 to 253 it is 1, and
    // from 254 it is 0.
    const struct {
        uint8_t b;
        int state;
    } lamps[] = {{0, 2}, {242, 2}, {243, 1}, {253, 1}, {254, 0}, {255, 0}};
    for (const auto& l : lamps)
        EXPECT_EQ(M::band_lamp_state(l.b), l.state) << int(l.b);
}

// On the bench: a message sets the meter and the lamps; the same message again repaints
// nothing; one changed lamp byte repaints that lamp only; reset clears meters and lamps.
TEST(Screens, MetersUpdateOnlyWhatChanged) {
    tsApp app;
    ASSERT_TRUE(app.bench);
    tcTestBench& b = *app.bench;
    b.set_link_up(true);
    uint8_t msg[1168] = {};
    // Fills the input meter's bytes with 148 to 155, which fit a byte. Levels and peaks alternate
    // in pairs: level 0 is byte 48, peak 1 is byte 51 and level 2 is byte 52, hence 148, 151 and
    // 152 below.
    for (int i = 48; i < 56; ++i)
        msg[i] = uint8_t(100 + i);
    // Lamp names count from 1 and offsets from 0, so offset 4 is MB_LAMP_05. 250 lies in the
    // middle range and gives state 1; the lamps left at zero get 2.
    msg[MOFS_BAND_LAMPS + 4] = 250;
    b.status_update(msg);
    auto* m = static_cast<tcGuiMeter*>(b.find_object("METER_INP"));
    EXPECT_EQ(m->level(0), 148);
    EXPECT_EQ(m->level(2), 152);
    EXPECT_EQ(m->peak(1), 151);
    EXPECT_EQ(state(b, "MB_LAMP_05"), 1);
    EXPECT_EQ(state(b, "MB_LAMP_01"), 2);

    // Taken after the first message, whose repaints must not count.
    const int before = b.invalidations;
    b.status_update(msg);
    EXPECT_EQ(b.invalidations, before) << "nothing changed, nothing repainted";

    msg[MOFS_BAND_LAMPS + 6] = 255;
    b.status_update(msg);
    // Byte 6 going from 0 to 255 moves MB_LAMP_07 from state 2 to 0. Exactly one more invalidation
    // shows that the meter and the other lamps were left alone.
    EXPECT_EQ(b.invalidations, before + 1);
    EXPECT_EQ(state(b, "MB_LAMP_07"), 0);

    b.bench_reset();
    // Reset puts band lamps at 0, unlike home's status lamps, which go back to 2. This lamp was at
    // 1 before, so the check proves a change.
    EXPECT_EQ(state(b, "MB_LAMP_05"), 0);
    EXPECT_EQ(m->level(0), 0);
}
