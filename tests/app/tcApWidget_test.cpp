// The main window against the simulator: connection lifecycle, the road of an edit in both
// directions, the modified flag, the menus' preset rules, the GUI size factors, the devices.

#include "CPresetsDlg.h"
#include "tcAPBench.h"
#include "tcApIfaceN8.h"
#include "tcApLogger.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcBench.h"
#include "tcControlGroupMain.h"
#include "tcDeviceList.h"
#include "tcGSVmap.h"
#include "tcGuiObject.h"
#include "tcGuiScaleDlg.h"
#include "tcLiveSettings.h"
#include "tcN8GuiControlGroup.h"
#include "tcNICSelectDlg.h"
#include "tcNetConfigDlg.h"
#include "tcParamTable.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTakeDlg.h"
#include "tcPrintHooks.h"
#include "tcPswdEntryDlg.h"
#include "tcSettings.h"
#include "tcSimServer.h"
#include "tcTouchy.h"
#include "tcTouchyDlg.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// --- pure rules ---------------------------------------------------------------------------

TEST(GuiScale, FactorsForChosenSizes) {
    // Each axis has its own factor, chosen size over the 1280 x 800 skin. For 1920 x 1080 that is
    // 1920/1280 = 1.5 and 1080/800 = 1.35; with the aspect kept both axes take the smaller, 1.35,
    // so the surface stays inside the chosen size. For 800 x 600 the factors are 0.625 and 0.75,
    // and the width decides.
    struct {
        QSize chosen;
        bool keep;
        double x, y;
    } const rows[] = {
        {{1920, 1080}, true, 1.35, 1.35}, {{1920, 1080}, false, 1.5, 1.35},
        {{1280, 800}, false, 1.0, 1.0},   {{800, 600}, true, 0.625, 0.625},
        {{2560, 1600}, true, 2.0, 2.0},
    };
    for (const auto& r : rows) {
        double x = 0, y = 0;
        tcGuiScaleDlg::factors(QSize(1280, 800), r.chosen, r.keep, &x, &y);
        EXPECT_DOUBLE_EQ(x, r.x) << r.chosen.width() << "x" << r.chosen.height() << " " << r.keep;
        EXPECT_DOUBLE_EQ(y, r.y) << r.chosen.width() << "x" << r.chosen.height() << " " << r.keep;
    }
    // The same sum through the dialog: choose() takes a position in its size list, so 10 has to
    // stay the row for 1920 x 1080. No screen size is given here, and the row can be chosen.
    tcGuiScaleDlg dlg(QSize(1280, 800));
    dlg.choose(10); // "1920 x 1080"
    dlg.set_keep_aspect(false);
    double x = 0, y = 0;
    dlg.chosen_factors(&x, &y);
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(y, 1.35);
}

// On a 1600 x 1000 screen only the sizes whose surface fits can be chosen; the others say
// why. The aspect ratio is kept unless the box is cleared.
TEST(GuiScale, OnlySizesThatFitTheScreen) {
    tcGuiScaleDlg dlg(QSize(1280, 800), nullptr, QSize(1600, 1000));
    EXPECT_TRUE(dlg.keep_aspect());
    // Positions in the dialog's size list; a row added before them shifts them all. What decides
    // is the size drawn, not the size named: 1680 x 1050 gives the factor 1.3125 on both axes and
    // so draws the full 1680 x 1050, too large both ways for 1600 x 1000.
    const int i1600x900 = 8, i1680x1050 = 9, i1920x1080 = 10, i2560 = 11;
    EXPECT_TRUE(dlg.entry_enabled(0));
    EXPECT_TRUE(dlg.entry_enabled(i1600x900)); // 1440 x 900 with the aspect kept
    EXPECT_FALSE(dlg.entry_enabled(i1680x1050));
    EXPECT_FALSE(dlg.entry_enabled(i1920x1080)); // 1728 x 1080
    EXPECT_FALSE(dlg.entry_enabled(i2560));
    EXPECT_EQ(dlg.entry_text(i1920x1080), "1920 x 1080  (larger than the screen's 1600 x 1000)");
    EXPECT_EQ(dlg.entry_text(i1600x900), "1600 x 900");
    // The call is made on a disabled row on purpose: it has to leave the earlier choice, the
    // skin's own 1280 x 800, as it was.
    dlg.choose(i1920x1080);
    EXPECT_EQ(dlg.chosen_size(), QSize(1280, 800)) << "a disabled size cannot be chosen";

    // With the aspect released the surface grows from 1440 x 900 to the full 1600 x 900. That is
    // exactly as wide as the screen, so the limit includes equality.
    dlg.choose(i1600x900);
    dlg.set_keep_aspect(false);
    EXPECT_TRUE(dlg.entry_enabled(i1600x900));
    EXPECT_EQ(dlg.chosen_size(), QSize(1600, 900));
    // A tiny screen leaves only the skin's own size and the smaller ones that fit.
    tcGuiScaleDlg tiny(QSize(1280, 800), nullptr, QSize(1000, 700));
    EXPECT_TRUE(tiny.entry_enabled(1));  // 800 x 600 draws 800 x 500
    // Refused for its width alone: 1024 is over 1000, while the height of 640 would fit into 700.
    EXPECT_FALSE(tiny.entry_enabled(2)); // 1024 x 768 draws 1024 x 640
}

TEST(PresetSave, ProposedSlot) {
    // A summary made by default counts as a used slot; it takes clear_slot() to make it empty.
    // With each slot used and locked there is nothing to propose, and the answer is -1 instead of
    // a slot number.
    auto used_locked = [](int) {
        tsPresetSummary s;
        s.lock = tsPresetSummary::LOCKED;
        return s;
    };
    EXPECT_EQ(tcApWidget::propose_save_slot(used_locked), -1);
    // The fifth slot is the first empty one, though the third is unlocked.
    EXPECT_EQ(tcApWidget::propose_save_slot([](int slot) {
                  tsPresetSummary s;
                  s.lock = slot == 2 ? tsPresetSummary::UNLOCKED : tsPresetSummary::LOCKED;
                  // Slots are counted from 0 here, so 4 is the fifth. Slot 2 could be overwritten
                  // and comes earlier, yet the empty slot wins: the search for an empty one has to
                  // cover the whole range before an unlocked one is settled for.
                  if (slot == 4)
                      s.clear_slot();
                  return s;
              }),
              4);
    // With no empty slot the proposal falls back to an unlocked one, here slot 7. The others carry
    // the factory lock, which has to bar a slot just as the ordinary lock does in the first case.
    EXPECT_EQ(tcApWidget::propose_save_slot([](int slot) {
                  tsPresetSummary s;
                  s.lock = slot == 7 ? tsPresetSummary::UNLOCKED : tsPresetSummary::FACTORY_LOCKED;
                  return s;
              }),
              7);
}

// --- the window with globals and, where needed, a simulator -------------------------------

// A screen with one knob bound to a preset parameter, as the processing screens bind theirs.
class tcKnobTestGroup : public tcN8GuiControlGroup {
public:
    static constexpr uint16_t PARAM = 0x3100; // analog input gain
    tcKnobTestGroup(tcAP3Bench& bench, const tsScreenContext& ctx)
        : tcN8GuiControlGroup(bench, "TEST", ctx) {}
    // The ids tie the tables together: the names table maps 9001 and 9002 to skin objects, and the
    // knob row joins knob 9001, display 9002, the parameter and its unit. No lengths are passed,
    // so each table needs its CTRL_END row, and the tables must be set before bind_controls() uses
    // them.
    void setup() override {
        static const tsCtrlName names[] = {
            {9001, "K01_KNOB"}, {9002, "K01_DSPY"}, {CTRL_END, nullptr}};
        static const tsCtrlKnob knobs[] = {{9001, 9002, PARAM, "dB"}, {CTRL_END, 0, 0, nullptr}};
        tsCtrlTables t;
        t.names = names;
        t.knobs = knobs;
        set_tables(t);
        bind_controls();
    }
};

// Gives each test its own data folder, a simulator on request and the app's globals and window. A
// test calls start_sim() before start_app() when it needs a processor, since start_app() passes on
// the port the simulator was given.
class ApWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        // The old directory is noted before the change so that TearDown can go back to it. The
        // temporary folder is removed only when the fixture object is destroyed, after TearDown,
        // so the process is no longer standing in it by then.
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        m_data = m_tmp.filePath("data");
    }
    // The order matters: the knob group holds the window's bench and the map owned by the globals,
    // and the window works on the globals, so each goes before what it refers to. The simulator
    // goes last, so the app does not see a lost link while it closes. It is null in tests that
    // never started one.
    void TearDown() override {
        m_group.reset();
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }

    // Port, logging, meter and timing options are set here over whatever the caller passed; a test
    // can count only on its other options, such as password, product or burst. A failed ASSERT in
    // here leaves this helper, not the test that called it.
    void start_sim(tsSimOptions o = tsSimOptions()) {
        // Zero at the first start lets the system pick a free port. The port obtained is kept in
        // m_sim_port, so a simulator started again after stop_sim() listens where the app is still
        // trying to connect.
        o.port = m_sim_port;
        o.quiet = !qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.verbose = qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.meters_over_tcp = true;
        o.meter_rate = 20;
        o.ping_ms = 1000;
        o.report_wait_ms = 50;
        m_sim = std::make_unique<tcSimServer>(o);
        ASSERT_EQ(m_sim->start(), 0) << m_sim->error();
        m_sim_port = m_sim->port();
    }
    void stop_sim() {
        m_sim->stop();
        m_sim.reset();
    }

    // Globals pointed at the simulator as device "Sim", and the window with the fixture skin.
    tcApWidget& start_app(QStringList extra = {"-devname", "Sim", "-devip", "127.0.0.1"},
                          bool load_skin = true) {
        QStringList args{"/opt/n8/n8remote", "-data", m_data, "-nic", "127.0.0.1"};
        args += extra;
        // The port override wins over the one stored with the device; 0 means no override. A test
        // that checks the device's own port clears m_override_port before calling this.
        n8test::start_app(m_globals, m_window, args, m_override_port ? m_sim_port : 0);
        if (load_skin) {
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
            // compile in a function that returns a reference.
            EXPECT_EQ(m_window->load_skin(N8_FIXTURE_SKIN, false), 0);
        }
        return *m_window;
    }
    bool wait_state(int state, int ms = 8000) {
        return n8test::wait_until([&] { return m_window->conn_state() == state; }, ms);
    }
    // Counts what the app has been told, not what the simulator holds. It climbs from 0 while
    // reports come in, so a value above 0 does not mean that the list is complete.
    int used_summaries() const {
        int n = 0;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s)
            n += m_globals->preset_summary(s).valid ? 1 : 0;
        return n;
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    QString m_data;
    uint16_t m_sim_port = 0;
    bool m_override_port = true; // false: the device's own port
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
    std::unique_ptr<tcKnobTestGroup> m_group;
};

TEST_F(ApWidgetTest, DevnameOfUnknownDeviceAddsItAndForcesOnLine) {
    // No skin: nothing connects (10.0.0.5 is never contacted).
    tcApWidget& w = start_app({"-devname", "Rack 9", "-devip", "10.0.0.5"}, false);
    EXPECT_TRUE(w.online_mode());
    EXPECT_EQ(m_globals->coproc_address(), "10.0.0.5");
    EXPECT_EQ(w.status_text(2), "Rack 9");
    ASSERT_NE(w.devices()->selected(), nullptr);
    EXPECT_EQ(w.devices()->selected()->name, "Rack 9");
    // The device given on the command line is kept beyond this run: it is written to the map
    // folder as a file named after it.
    EXPECT_TRUE(QFile::exists(QDir(m_globals->map_dir()).filePath("Rack 9.cfg")));
    EXPECT_EQ(w.iface(), nullptr);
}

// A processor behind a forwarded port: the device's own port reaches it.
TEST_F(ApWidgetTest, DevicePortReachesTheProcessorOnAnotherPort) {
    start_sim();
    // Guards the test itself: on the default port the app would connect even if it ignored the
    // port stored with the device.
    ASSERT_NE(m_sim_port, tsDevice::DEFAULT_PORT);
    {
        // The device is put into the list's folder before the app starts, and the list is gone
        // again by the end of the block. The app is then given the name alone, without -devip, so
        // address and port can only come from what was stored here.
        tcDeviceList list(QDir(m_data).filePath("maps"));
        tsDevice d;
        d.name = "Far Site";
        d.ip_addr = "127.0.0.1";
        d.port = m_sim_port;
        ASSERT_EQ(list.add(d), tcDeviceList::DEV_OK);
    }
    m_override_port = false;
    tcApWidget& w = start_app({"-devname", "Far Site"});
    EXPECT_EQ(w.coproc_port(), m_sim_port);
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    EXPECT_EQ(w.status_text(2), "Far Site");
    EXPECT_EQ(w.link_view().port, m_sim_port) << "Link Status names the port in use";
}

TEST_F(ApWidgetTest, GoesOnLineShowsSummariesAndMovesMeters) {
    start_sim();
    tcApWidget& w = start_app();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    EXPECT_EQ(w.status_text(1), "Online");
    ASSERT_NE(w.main_group(), nullptr);
    EXPECT_TRUE(n8test::wait_until([&] { return used_summaries() > 0; }));
    // At 20 meter messages a second three of them take about 150 ms; asking for several shows a
    // running stream and not a single message at connect.
    EXPECT_TRUE(n8test::wait_until([&] { return w.meter_messages() >= 3; }));
    // The processor's current settings name arrives on status line 3 by the CRC check.
    EXPECT_TRUE(n8test::wait_until([&] { return w.status_text(3) != "--------"; }, 3000));

    // On-line mode off: "Offline", the summaries gone, the interface deleted.
    w.slot_menu_on_line();
    EXPECT_FALSE(w.online_mode());
    EXPECT_EQ(w.status_text(1), "Offline");
    EXPECT_EQ(w.iface(), nullptr);
    EXPECT_EQ(used_summaries(), 0);
}

TEST_F(ApWidgetTest, SimulatorRestartGoesOfflineTryingOnline) {
    start_sim();
    tcApWidget& w = start_app();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    ASSERT_TRUE(n8test::wait_until([&] { return used_summaries() > 0; }));
    std::vector<QString> seen;
    QObject::connect(&w, &tcApWidget::sig_state_changed, &w,
                     [&](int) { seen.push_back(w.status_text(1)); });

    stop_sim();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_OFFLINE));
    EXPECT_EQ(used_summaries(), 0);
    // The counter runs on across connections. Asking later for more than this value plus 2 means
    // that at least three new messages came over the new link.
    const uint64_t meters_at_loss = w.meter_messages();
    ASSERT_TRUE(n8test::wait_until([&] { return w.status_text(1) == "Trying.."; }));

    start_sim();
    // The wait is longer than the usual 8 seconds because the app has to reach its next connection
    // attempt first.
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE, 20000));
    EXPECT_TRUE(n8test::wait_until([&] { return used_summaries() > 0; }));
    EXPECT_TRUE(n8test::wait_until([&] { return w.meter_messages() > meters_at_loss + 2; }));
    // Only the first two entries and the last are fixed. Several attempts may fail before the
    // simulator is back, so the number of entries in between is left open.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Offline");
    EXPECT_EQ(seen[1], "Trying..");
    EXPECT_EQ(seen.back(), "Online");
}

TEST_F(ApWidgetTest, KnobEditReachesSimulatorAndSimulatorChangeRedrawsKnob) {
    start_sim();
    tcApWidget& w = start_app();
    tsScreenContext ctx;
    ctx.map = m_globals->gsv_map();
    // The group needs a loaded skin, because its names are looked up as skin objects on the
    // window's bench. It is built before the link is up, so the processor's first settings already
    // find the controls bound.
    m_group = std::make_unique<tcKnobTestGroup>(*w.ap_bench(), ctx);
    m_group->setup();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    // Wait for the processor's settings, so the edit is not overwritten by the first report.
    ASSERT_TRUE(n8test::wait_until([&] { return w.status_text(3) != "--------"; }, 3000));

    tcGuiObject* knob = w.ap_bench()->find_object("K01_KNOB");
    ASSERT_NE(knob, nullptr);
    const uint32_t before = m_sim->processor().live_entry(tcKnobTestGroup::PARAM).raw;
    knob->wheel(3, 0);
    const SETTINGS* live = m_globals->live_settings()->settings(0);
    // The simulator holds a value as its raw 32 bits, so the float's bit pattern is copied and
    // compared. That demands the exact value the app holds, with no tolerance for rounding on the
    // way.
    const float local = live->float_value(tcKnobTestGroup::PARAM);
    uint32_t want = 0;
    std::memcpy(&want, &local, 4);
    ASSERT_NE(want, before) << "the knob did not change the value";
    EXPECT_TRUE(n8test::wait_until(
        [&] { return m_sim->processor().live_entry(tcKnobTestGroup::PARAM).raw == want; }));
    // The local edit makes the running settings differ from the processor's summary.
    EXPECT_TRUE(n8test::wait_until([&] { return w.status_flag(3) == 1; }, 2500));

    // Another client turns the same parameter: the display follows.
    SETTINGS other;
    // The expected text is taken from the same record that is sent, so the test does not fix how a
    // value is written out, only that the display shows this one.
    other.set_float(tcKnobTestGroup::PARAM, other.float_min(tcKnobTestGroup::PARAM), 0);
    const QByteArray want_text = other.current_text(tcKnobTestGroup::PARAM).c_str();
    // A plain socket stands in for the second client, with no part of the app's own connection
    // code. The interface has to be opened with the product name before settings are sent.
    // MSG_NOSIGNAL turns a closed connection into a failed send; without it the signal would end
    // the whole test program.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(m_sim_port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    tcApMessages::tsGenericMsg msg{};
    int n = tcApMessages::build_open_iface(msg, tcApMessages::PRODUCT_NAME);
    ASSERT_EQ(::send(fd, msg.bytes, size_t(n), MSG_NOSIGNAL), n);
    tcApMessages::build_settings_frames(msg, other, {tcKnobTestGroup::PARAM}, 0,
                                        [&](tcApMessages::tsGenericMsg& m, int len) {
                                            ::send(fd, m.bytes, size_t(len), MSG_NOSIGNAL);
                                        });
    tcGuiObject* display = w.ap_bench()->find_object("K01_DSPY");
    ASSERT_NE(display, nullptr);
    // Both texts are trimmed, since padding is not part of the value. The socket is closed only
    // after this wait, so the change is not mixed with the other client leaving.
    EXPECT_TRUE(n8test::wait_until([&] {
        return QByteArray(display->text().c_str()).trimmed() == want_text.trimmed();
    })) << display->text().c_str()
        << " vs " << want_text.constData();
    ::close(fd);
}

TEST_F(ApWidgetTest, SaveWithEverySlotLockedSaysSoAndOpensNothing) {
    start_sim();
    tcApWidget& w = start_app();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    // The processor's own summaries must be in before they are overwritten below; a report
    // arriving later would bring back an empty or unlocked slot.
    ASSERT_TRUE(n8test::wait_until([&] { return used_summaries() > 0; }));
    std::vector<tcTouchy::tsRequest> asked;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        return tcTouchy::accept();
    });
    tsPresetSummary locked;
    locked.lock = tsPresetSummary::LOCKED;
    // Changes the app's copy only. The simulator still has its free slots, so the refusal has to
    // come from the summaries held in the app.
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s)
        m_globals->set_preset_summary(s, locked);
    w.slot_pset_save();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Save preset");
    EXPECT_EQ(asked[0].text, "Unable to save preset. There are no empty unlocked preset entries "
                             "available.");
}

TEST_F(ApWidgetTest, PresetEntriesOpenTheirDialogsAndATakeReachesTheProcessor) {
    start_sim();
    tcApWidget& w = start_app();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    ASSERT_TRUE(n8test::wait_until([&] { return used_summaries() > 0; }));
    int used = 0;
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s)
        used += m_sim->processor().slot_summary(s).valid;
    // The app's count must reach the simulator's before the first empty slot is looked for. Until
    // then a used slot that has not been reported yet looks empty, and the expected number would
    // be too low.
    ASSERT_TRUE(n8test::wait_until([&] { return used_summaries() == used; }));
    int taken = 0;
    QObject::connect(&w, &tcApWidget::sig_preset_taken, &w, [&] { ++taken; });

    // Save proposes the first empty slot.
    w.slot_pset_save();
    auto* save = w.findChild<tcPresetSaveDlg*>();
    ASSERT_NE(save, nullptr);
    int first_empty = 0;
    while (m_globals->preset_summary(first_empty).valid)
        ++first_empty;
    // The dialog counts slots from 1: if slot 4 is the first empty one, the box shows 5 and the
    // proposed name ends in "PSET 005".
    EXPECT_EQ(save->slot_box()->value(), first_empty + 1);
    EXPECT_TRUE(
        save->name_edit()->text().endsWith(QString::asprintf(" PSET %03d", first_empty + 1)));
    save->close();

    // One take dialog at a time.
    w.slot_pset_take();
    // A QPointer, because opening the dialog again may delete the first one. It then reads null
    // instead of dangling, and the check below accepts a dialog that is either deleted or hidden.
    QPointer<tcPresetTakeDlg> first = w.take_dialog();
    ASSERT_FALSE(first.isNull());
    w.slot_pset_take();
    EXPECT_NE(w.take_dialog(), first.data());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    tcPresetTakeDlg* take = w.take_dialog();
    EXPECT_EQ(take->windowTitle(), "Take Preset");
    // The processor's slots hang under "SolvaneN8", tagged slot + 0x8000.
    QTreeWidgetItem* proc = nullptr;
    for (int i = 0; i < take->tree()->topLevelItemCount(); ++i) {
        if (take->tree()->topLevelItem(i)->text(0) == "SolvaneN8")
            proc = take->tree()->topLevelItem(i);
    }
    ASSERT_NE(proc, nullptr);
    ASSERT_GT(proc->childCount(), 4);
    QTreeWidgetItem* item = proc->child(4);
    // The slot is read back from the item's tag rather than assumed equal to its row: a tag of
    // 0x8004 gives slot 4. The name compared below is then that of the slot really taken.
    const int slot = item->data(0, tcPresetTakeDlg::ROLE_TAG).toInt() - tcPresetTakeDlg::SLOT_TAG;
    ASSERT_TRUE(take->take_item(item));
    EXPECT_EQ(taken, 1);
    const tsPresetSummary want = m_globals->preset_summary(slot);
    EXPECT_TRUE(n8test::wait_until([&] {
        return std::strncmp(m_sim->processor().current_summary().name, want.name, 40) == 0;
    }));

    // The library opens once.
    w.slot_preset_dlg();
    CPresetsDlg* lib = w.presets_dialog();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->windowTitle(), "Preset Library");
    w.slot_preset_dlg();
    EXPECT_EQ(w.presets_dialog(), lib);
    EXPECT_TRUE(lib->arc_box()->list_enabled());
}

TEST_F(ApWidgetTest, RefusedAccessAsksForThePasswordThenGoesOnLine) {
    tsSimOptions o;
    o.has_access_password = true;
    o.access_password = "Studio 4";
    start_sim(o);
    std::vector<QString> titles;
    int prompts = 0;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        titles.push_back(r.title);
        // Only the first prompt gets the password. Were it refused, the second prompt would be
        // cancelled and the test would fail on its counts instead of answering prompts without
        // end.
        if (r.kind == TOUCHY_PSWD_ENTRY)
            return ++prompts == 1 ? tcTouchy::accept("Studio 4") : tcTouchy::reject();
        return tcTouchy::accept();
    });
    tcApWidget& w = start_app();
    std::vector<QString> seen;
    QObject::connect(&w, &tcApWidget::sig_state_changed, &w,
                     [&](int) { seen.push_back(w.status_text(1)); });
    // The link comes up ("Online"), the processor refuses access, the password goes out
    // ("Pending") and access is granted ("Online" again).
    ASSERT_TRUE(n8test::wait_until(
        [&] { return prompts == 1 && m_sim->processor().granted_sessions() == 1; }, 10000));
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE, 10000)) << w.status_text(1).toStdString();
    EXPECT_EQ(prompts, 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Pending"), seen.end());
    EXPECT_EQ(titles.front(), "Login Password");
}

TEST_F(ApWidgetTest, RefusedAccessCancelledGoesOffLineRejected) {
    tsSimOptions o;
    o.has_access_password = true;
    o.access_password = "Studio 4";
    start_sim(o);
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        return r.kind == TOUCHY_PSWD_ENTRY ? tcTouchy::reject() : tcTouchy::accept();
    });
    tcApWidget& w = start_app();
    // The text tells this end from an ordinary loss of link. Cancelling also switches on-line mode
    // off and removes the interface, so no new attempt brings the prompt back.
    ASSERT_TRUE(n8test::wait_until([&] { return w.status_text(1) == "Rejected"; }, 10000));
    EXPECT_FALSE(w.online_mode());
    EXPECT_EQ(w.status_flag(1), 1);
    EXPECT_EQ(w.iface(), nullptr);
}

TEST_F(ApWidgetTest, IncorrectDeviceIsReported) {
    tsSimOptions o;
    o.product = "otherbox";
    start_sim(o);
    QString title, text;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        title = r.title;
        text = r.text;
        return tcTouchy::accept();
    });
    start_app();
    ASSERT_TRUE(n8test::wait_until([&] { return !title.isEmpty(); }, 8000));
    EXPECT_EQ(title, "Error Connecting");
    EXPECT_TRUE(text.startsWith("Error connected to incorrect audio processor device"))
        << text.toStdString();
}

// --- a processor that floods ------------------------------------------------------------

// The touch dialogs on screen now.
int visible_touchy_dialogs() {
    // The whole expression before the question mark is the condition: a top-level widget counts if
    // it is a touch dialog and also visible, so a closed box that still exists is left out.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<tcTouchyDlg*>(w) && w->isVisible() ? 1 : 0;
    return n;
}

// How deep the GUI thread is when a queued signal reaches it: nested event loops (a modal
// dialog's exec() inside another) and stack bytes below the test's own frame.
struct tsDepth {
    int calls = 0;
    int max_loop_level = 0;
    ptrdiff_t max_stack = 0;
    // Address of a local variable in the test's own frame, to be set before the first note(). The
    // stack grows downwards on the usual platforms, so base minus the address of a local in note()
    // is the number of bytes in use in between.
    const char* base = nullptr;
    void note() {
        char here = 0;
        ++calls;
        max_loop_level = std::max(max_loop_level, QThread::currentThread()->loopLevel());
        max_stack = std::max(max_stack, ptrdiff_t(base - &here));
    }
};

// Runs what the receive thread has queued for this thread, and what that queued in turn.
void settle_queue() {
    // A handler may queue further work that one pass would leave behind, hence several passes. The
    // fixed number ends the loop even if handlers keep queuing.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Everything the app logs, by both roads (print hooks and Qt messages), in bytes.
std::atomic<size_t> g_logged_bytes{0};
// Atomic, as are the logged bytes: a Qt message handler runs in whichever thread logs, so the
// receive thread and the GUI thread may count at the same time.
std::atomic<int> g_event_lines{0};
void count_hook(const char*, char* text) {
    g_logged_bytes += std::strlen(text) + 1;
}
void count_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    // The size is taken in UTF-8 bytes, not in characters, so that both roads add up in the same
    // unit; the 1 stands for the line break.
    g_logged_bytes += size_t(text.toUtf8().size()) + 1;
    if (text.startsWith(QLatin1String("Event:")))
        ++g_event_lines;
}

// 500 incorrect-device replies in one burst, the first box left open: one box, counting what
// reached it (repeats that came while one was on its way are merged), no modal loop, a
// shallow stack, the app still running its timers; the processor's control characters show
// escaped in the box.
TEST_F(ApWidgetTest, IncorrectDeviceBurstLeavesOneBoxAndAShallowStack) {
    tsSimOptions o;
    // An escape sequence and a line break inside the product name. In the box they must appear as
    // the visible characters \x1B and \n, so that the processor cannot change how the message is
    // laid out.
    o.product = "\x1b[31mwrong\nbox";
    o.burst_kind = tsSimOptions::BURST_INCORRECT;
    o.burst_count = 500;
    start_sim(o);
    std::vector<tcTouchy::tsRequest> asked;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        // An empty answer leaves the real dialog open, unlike accept() or reject(). The rest of
        // the burst therefore meets a box that is still on screen.
        return tcTouchy::tsAnswer{}; // nobody at the desk
    });
    char base = 0;
    tsDepth depth;
    depth.base = &base;
    tcApWidget& w = start_app();
    // Queued, so note() runs from the GUI thread's event loop and measures the depth there. It has
    // to be connected before the first error is signalled, because its count is later compared
    // with the one the box keeps.
    QObject::connect(
        &w, &tcApWidget::sig_openiface_error, &w, [&](QString) { depth.note(); },
        Qt::QueuedConnection);
    ASSERT_TRUE(n8test::wait_until(
        [&] { return w.link_health()->snapshot().frames_in >= 500 && depth.calls > 0; }, 20000))
        << depth.calls;
    // The wait above may end as soon as the first call has come through. What is still queued must
    // be delivered before the two counts are compared.
    settle_queue();
    EXPECT_GE(depth.calls, 1);
    // Merging makes the number of calls depend on timing, so only its bounds are fixed. What must
    // hold exactly is that the box has counted as many occurrences as signals were delivered.
    EXPECT_LE(depth.calls, 500);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Error Connecting");
    EXPECT_EQ(asked[0].text,
              "Error connected to incorrect audio processor device, \\x1B[31mwrong\\nbox");
    EXPECT_EQ(tcTouchy::peer_box_count(), 1);
    EXPECT_EQ(tcTouchy::peer_occurrences("incorrect-device"), depth.calls);
    EXPECT_EQ(visible_touchy_dialogs(), 1);
    // The test pumps events without exec(), so its own level is 0, and one modal dialog would make
    // it 1 or more.
    EXPECT_EQ(depth.max_loop_level, 0) << "a dialog ran a modal loop";
    // A bound that nesting would break: 64 KiB over 500 calls leaves about 131 bytes for each, far
    // less than a dialog with its own event loop takes.
    EXPECT_LT(depth.max_stack, 64 * 1024);
    bool ran = false;
    QTimer::singleShot(0, &w, [&] { ran = true; });
    EXPECT_TRUE(n8test::wait_until([&] { return ran; }, 2000)) << "the app stopped responding";
}

// 50 refusals in one burst: one password prompt (repeats merged on the way or counted by it);
// its answer logs in.
TEST_F(ApWidgetTest, RefusalBurstAsksForThePasswordOnce) {
    tsSimOptions o;
    o.has_access_password = true;
    o.access_password = "Studio 4";
    o.burst_kind = tsSimOptions::BURST_REFUSED;
    o.burst_count = 50;
    start_sim(o);
    int prompts = 0;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        prompts += r.kind == TOUCHY_PSWD_ENTRY ? 1 : 0;
        // The prompt is left open while the other refusals arrive, so that they meet the box
        // already there. It is answered further down through its own widgets.
        return tcTouchy::tsAnswer{};
    });
    char base = 0;
    tsDepth depth;
    depth.base = &base;
    tcApWidget& w = start_app();
    QObject::connect(
        &w, &tcApWidget::sig_connect_rejected, &w, [&] { depth.note(); }, Qt::QueuedConnection);
    ASSERT_TRUE(n8test::wait_until(
        [&] { return w.link_health()->snapshot().frames_in >= 50 && depth.calls > 0; }, 20000))
        << depth.calls;
    settle_queue();
    EXPECT_GE(depth.calls, 1);
    EXPECT_LE(depth.calls, 50);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(tcTouchy::peer_occurrences("access-refused"), depth.calls);
    EXPECT_EQ(visible_touchy_dialogs(), 1);
    EXPECT_EQ(depth.max_loop_level, 0);

    // The box is found by the key under which repeats are counted. Filling the field and clicking
    // its button takes the way a user's answer takes, which the responder used elsewhere cuts
    // short.
    auto* pswd = qobject_cast<tcPswdEntryDlg*>(tcTouchy::peer_box("access-refused"));
    ASSERT_NE(pswd, nullptr);
    pswd->set_field_text(tcPswdEntryDlg::FIELD_PASSWORD, "Studio 4");
    pswd->ok_button()->click();
    EXPECT_EQ(visible_touchy_dialogs(), 0);
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE, 10000)) << w.status_text(1).toStdString();
    EXPECT_EQ(m_sim->processor().granted_sessions(), 1);
}

// 20,000 netinfo frames: the app logs a bounded amount (it used to write a line each) and
// puts one "Connect to CoProcessor" into the event log.
TEST_F(ApWidgetTest, NetinfoFloodWritesABoundedLog) {
    tsSimOptions o;
    o.burst_kind = tsSimOptions::BURST_NETINFO;
    o.burst_count = 20000;
    start_sim(o);
    // The counters are global and are set to zero before the hooks go in. Both hooks must be in
    // place before the app starts, or the first lines of the flood would be missed.
    g_logged_bytes = 0;
    g_event_lines = 0;
    tc_print_hooks_install(&count_hook);
    const QtMessageHandler old = qInstallMessageHandler(count_message);
    tcApWidget& w = start_app();
    // The summaries come after the network data on the connection: all of it was handled.
    const bool online = wait_state(tcApWidget::CONN_ONLINE, 20000) &&
                        n8test::wait_until([&] { return used_summaries() > 0; }, 20000);
    // Both hooks are taken out before the assertion, because a failed ASSERT returns at once and
    // would leave them counting in the tests that follow. That is why the result is first kept in
    // a variable.
    qInstallMessageHandler(old);
    tc_print_hooks_install(nullptr);
    ASSERT_TRUE(online) << w.status_text(1).toStdString();
    EXPECT_EQ(g_event_lines.load(), 1);
    // Less than one byte a frame: even an empty line for each of the 20,000 frames would count
    // 20,000 bytes for the line breaks alone and fail this.
    EXPECT_LT(g_logged_bytes.load(), 20000u);
    std::fprintf(stderr, "logged %zu bytes for 20000 netinfo frames\n", g_logged_bytes.load());
}

TEST_F(ApWidgetTest, SkinFallsBackAndLogsWhy) {
    tcApWidget& w = start_app({}, false);
    // The configured skin and the "default" folder do not exist in this test's skins folder
    // unless the build installed one; either way a skin ends up loaded.
    const int which = w.load_startup_skin();
    EXPECT_GE(which, 1);
    EXPECT_NE(w.ap_bench()->background(), nullptr);
    const QByteArray log = n8test::read_file(w.ap_bench()->log_path());
    EXPECT_TRUE(log.contains("SolvaneN8Pro.skin")) << log.constData();
}

} // namespace

namespace {

// One bound knob of each screen family on the default skin: turned through its skin object,
// its parameter arrives in the simulator with the value the app now holds.
TEST_F(ApWidgetTest, EachScreenFamilyTurnsAKnobIntoTheSimulator) {
    // The built-in skin is loaded from the app's resources, which must be registered before
    // load_skin() is called.
    n8_init_app_resources();
    start_sim();
    tcApWidget& w = start_app({"-devname", "Sim", "-devip", "127.0.0.1"}, false);
    ASSERT_EQ(w.load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    ASSERT_TRUE(n8test::wait_until([&] { return w.status_text(3) != "--------"; }, 3000));

    struct {
        int screen, page;
        const char* knob;
        uint16_t param;
    } const rows[] = {
        {8, -1, "INP_ANA_GAIN_KNOB", 0x3100},      {5, -1, "PEQ2_F_KNOB", 0x3207},
        {4, 0, "AGC_DRIVE_KNOB", 0x340E},          {4, 2, "AGC_BAND2_RATIO_KNOB", 0x3416},
        {3, -1, "HDLIM_DRV_KNOB", 0x3800},         {9, -1, "TWEEKER_01_KNOB", 0x3001},
        {10, -1, "FMCLIP_DUCKDEPTH_KNOB", 0x40C5}, {11, 0, "MPX_PROC_PILOT_KNOB", 0x3717},
    };
    const SETTINGS* live = m_globals->live_settings()->settings(0);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.knob);
        w.ap_bench()->show_screen_page(r.screen, r.page);
        tcGuiObject* knob = nullptr;
        // Several skin objects may share a name, so the one visible after the page change is
        // taken. A hidden one would not show that this screen's own control works.
        for (tcGuiObject* o : w.ap_bench()->find_objects(r.knob)) {
            if (o->visible())
                knob = o;
        }
        ASSERT_NE(knob, nullptr) << "no visible knob";
        tcApMessages::tsValueEntry before{}, now{};
        // The entry gives a parameter's raw bits whatever its type, so one comparison serves
        // whole-number and float parameters alike, in the app and in the simulator.
        ASSERT_TRUE(tcApMessages::entry_from_record(*live, r.param, &before));
        knob->wheel(2, 0);
        ASSERT_TRUE(tcApMessages::entry_from_record(*live, r.param, &now));
        if (now.raw == before.raw) { // at the top of its range: turn the other way
            knob->wheel(-2, 0);
            ASSERT_TRUE(tcApMessages::entry_from_record(*live, r.param, &now));
        }
        ASSERT_NE(now.raw, before.raw) << "the knob did not change its parameter";
        EXPECT_TRUE(n8test::wait_until(
            [&] { return m_sim->processor().live_entry(r.param).raw == now.raw; }));
    }
}

// A map file that fails to load leaves its tweekers empty but working: the knob steps
// through 11 positions with numeric texts and the position reaches the processor.
TEST_F(ApWidgetTest, TweekersWorkAfterTheMapFailedToLoad) {
    n8_init_app_resources();
    ASSERT_TRUE(QDir().mkpath(m_data));
    // Written before the app starts, since the maps are read while the globals are set up. The
    // check of sg_maps_failed() further down makes sure that the test really runs without a map.
    ASSERT_TRUE(n8test::write_file(QDir(m_data).filePath("n8_sgmap.bin"), "not a map"));
    QStringList boxes;
    tcTouchy::tsResponderGuard responder([&](const tcTouchy::tsRequest& r) {
        boxes << r.title;
        return tcTouchy::accept();
    });
    start_sim();
    tcApWidget& w = start_app({"-devname", "Sim", "-devip", "127.0.0.1"}, false);
    ASSERT_TRUE(m_globals->sg_maps_failed());
    ASSERT_EQ(w.load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    ASSERT_TRUE(n8test::wait_until([&] { return w.status_text(3) != "--------"; }, 3000));
    EXPECT_TRUE(n8test::wait_until([&] { return boxes.contains("ERROR"); }));

    constexpr uint16_t PARAM = 0x3001; // tweeker 2
    w.ap_bench()->show_screen_page(9, -1);
    tcGuiObject* knob = nullptr;
    tcGuiObject* display = nullptr;
    for (tcGuiObject* o : w.ap_bench()->find_objects("TWEEKER_01_KNOB"))
        knob = o->visible() ? o : knob;
    for (tcGuiObject* o : w.ap_bench()->find_objects("TWEEKER_01_DSPY"))
        display = o->visible() ? o : display;
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(display, nullptr);
    const SETTINGS* live = m_globals->live_settings()->settings(0);
    const int before = int(live->int_value(PARAM));
    // Turns towards the inside of the range so that one step must have an effect: 3 goes up to 4,
    // while 10, the last position, goes down to 9.
    const int step = before < 10 ? 1 : -1;
    knob->wheel(step, 0);
    const int now = int(live->int_value(PARAM));
    ASSERT_EQ(now, before + step) << "the tweeker knob did nothing";
    EXPECT_EQ(QByteArray(display->text().c_str()).trimmed(), QByteArray::number(now));
    EXPECT_TRUE(
        n8test::wait_until([&] { return int(m_sim->processor().live_entry(PARAM).raw) == now; }));
    // The positions end at 10.
    knob->wheel(20, 1);
    // Twenty steps overshoot from any position between 0 and 10, so 10 here is the limit at work
    // and not a chance result.
    EXPECT_EQ(int(live->int_value(PARAM)), 10);
    EXPECT_EQ(QByteArray(display->text().c_str()).trimmed(), "10");
}

} // namespace

namespace {
// Answers "Network Setup" with "Select NIC..." and the adapter list with its second card.
class tcNicChooser : public QObject {
public:
    tcNicChooser() { qApp->installEventFilter(this); }
    ~tcNicChooser() override { qApp->removeEventFilter(this); }

protected:
    // Each dialog is caught by its Show event, and the click is put off with a zero timer so that
    // it runs once the dialog's own event loop is going. The click on "Select NIC..." opens the
    // adapter list, whose Show event comes back through this same filter. Events are passed on,
    // never swallowed.
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* setup = qobject_cast<tcNetConfigDlg*>(obj))
                QTimer::singleShot(0, setup, [setup] {
                    setup->findChild<QPushButton*>("select_nic_btn")->click();
                });
            if (auto* list = qobject_cast<tcNICSelectDlg*>(obj))
                QTimer::singleShot(0, list, [list] {
                    // Row 1 is the second card of the list, "Station LAN" in the test below. A
                    // list with fewer than two cards would leave this choice without effect.
                    list->combo()->setCurrentIndex(1);
                    list->findChild<QPushButton*>("ok_btn")->click();
                });
        }
        return QObject::eventFilter(obj, event);
    }
};
} // namespace

TEST_F(ApWidgetTest, SetNicStoresTheChosenCardAndWarnsOfTheRestart) {
    // A fixed list of two cards makes the test independent of the network cards in the machine.
    // The lister is static, so it is set back to null after use; otherwise later tests would see
    // these cards too.
    tcNICSelectDlg::set_adapter_lister([](QVector<tsNetAdapter>* out) {
        out->push_back({"lo", "Loopback", "127.0.0.1", "255.0.0.0", "", "", 1, 0});
        out->push_back({"eth5", "Station LAN", "10.9.9.9", "255.255.255.0", "", "", 2, 1});
        return true;
    });
    tcApWidget& w = start_app({}, false);
    QStringList boxes;
    tcTouchy::tsResponderGuard responder([&boxes](const tcTouchy::tsRequest& r) {
        boxes << r.title;
        return tcTouchy::accept();
    });
    QSignalSpy changed(m_globals.get(), &tcAppGlobalBase::sig_nic_changed);
    const QString host = " (" + m_globals->host_name() + ")";
    const QString who =
        " by " + (tcAppGlobalBase::login_name().isEmpty() ? QString("Remote App")
                                                          : tcAppGlobalBase::login_name());
    EXPECT_EQ(m_globals->event_log()->attribution(), who + " @ 127.0.0.1" + host);
    // Must exist before slot_setnic(), which opens the dialogs this object answers.
    tcNicChooser chooser;
    w.slot_setnic();
    tcNICSelectDlg::set_adapter_lister(nullptr);
    // Event-log entries name the new card from now on.
    EXPECT_EQ(m_globals->event_log()->attribution(), who + " @ 10.9.9.9" + host);
    EXPECT_EQ(m_globals->nic_address(), "10.9.9.9");
    EXPECT_EQ(m_globals->read_setting(SETTING_NIC_ADDRESS, QString()).toString(), "10.9.9.9");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(boxes, QStringList{"Warning"});
}

TEST_F(ApWidgetTest, StoredStartupOptionsReachTheSkinEngine) {
    // What the option file holds is in force from the start, not only after an edit.
    const tsSkinOptions saved = tcBench::options();
    // The skin options belong to the whole process and not to a window, which is why they are
    // saved above and put back at the end. The case with -5 shows that a negative timeout is
    // handed on unchanged, neither cut to 0 nor replaced by a default.
    const struct {
        const char* timeout;
        const char* debug_text;
        int timeout_ms;
        bool outlines;
    } cases[] = {{"2500", "1", 2500, true}, {"0", "0", 0, false}, {"-5", "0", -5, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(n8test::write_file(QDir(m_data).filePath("n8pro.ini"),
                                       QString("<?xml version=\"1.0\"?>\n<INI>\n<OPTIONS\n"
                                               "    KNOMBOTIMEOUT=\"%1\"\n"
                                               "    DEBUG_SKIN_TEXT=\"%2\"\n/>\n</INI>\n")
                                           .arg(c.timeout, c.debug_text)
                                           .toUtf8()));
        start_app({}, false);
        EXPECT_EQ(tcBench::options().knombo_timeout_ms, c.timeout_ms) << c.timeout;
        EXPECT_EQ(tcBench::options().debug_text, c.outlines) << c.debug_text;
        // Window and globals are taken down in each round, the window first because it works on
        // the globals. The next round then starts an app that reads the newly written file.
        m_window.reset();
        m_globals.reset();
    }
    tcBench::set_options(saved);
}

TEST_F(ApWidgetTest, TakeOfAPresetMadeWithAnotherMapAnnouncesItsMapVersion) {
    start_sim();
    tcApWidget& w = start_app();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    ASSERT_TRUE(n8test::wait_until([&] { return used_summaries() > 0; }));
    tcSimProcessor& proc = m_sim->processor();
    // The map version of the preset now running is the yardstick: only a slot with a different one
    // makes the take announce something new.
    const uint16_t running = proc.current_summary().map_flag;
    // The first report of the running preset stores its map version and announces it.
    ASSERT_TRUE(n8test::wait_until(
        [&] { return proc.frames_received(tcApMessages::MSG_SGMAP_VERSION) == 1; }));
    // The version must also be stored in the app before the take. Otherwise the first report,
    // still on its way, could be mistaken for the change the test is after.
    ASSERT_TRUE(
        n8test::wait_until([&] { return m_globals->live_settings()->map_version(0) == running; }));
    int slot = -1;
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS && slot < 0; ++s) {
        const tsPresetSummary sum = proc.slot_summary(s);
        if (sum.valid && sum.map_flag != running)
            slot = s;
    }
    ASSERT_GE(slot, 0) << "the simulator holds presets of two map versions";
    const uint16_t other = proc.slot_summary(slot).map_flag;
    // The slot was picked from the simulator's list, so the app has to have received its summary
    // before the take dialog is opened and offers it.
    ASSERT_TRUE(n8test::wait_until([&] { return m_globals->preset_summary(slot).valid; }));

    w.slot_pset_take();
    tcPresetTakeDlg* take = w.take_dialog();
    ASSERT_NE(take, nullptr);
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < take->tree()->topLevelItemCount() && !item; ++i) {
        QTreeWidgetItem* top = take->tree()->topLevelItem(i);
        for (int c = 0; c < top->childCount() && !item; ++c) {
            // The item is searched by its tag, slot plus SLOT_TAG, below all top-level entries, so
            // the test depends neither on the order of the tree nor on the name of the group.
            if (top->child(c)->data(0, tcPresetTakeDlg::ROLE_TAG).toInt() ==
                tcPresetTakeDlg::SLOT_TAG + slot)
                item = top->child(c);
        }
    }
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(take->take_item(item));
    EXPECT_TRUE(n8test::wait_until(
        [&] { return proc.frames_received(tcApMessages::MSG_SGMAP_VERSION) == 2; }));
    // The second announcement alone would not say which version went out; this checks that the app
    // now holds that of the preset taken and no longer the one it started with.
    EXPECT_EQ(m_globals->live_settings()->map_version(0), other);
}
