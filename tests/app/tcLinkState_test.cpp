// The honest link state against the simulator: "Online" only once the processor answers,
// "No reply" for a hung processor (a real n8sim stopped by signal), edits refused and nothing
// sent while not fully on line, stale meters falling to rest, meters on whichever path the
// processor chooses (also from a processor that knows only the catalogue), the Link Status
// figures, and undo/redo of edits end to end.

#include "tcAPBench.h"
#include "tcApIfaceN8.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcEditUndo.h"
#include "tcGSVmap.h"
#include "tcGuiMeter.h"
#include "tcGuiObject.h"
#include "tcLinkHealth.h"
#include "tcLinkStatusDlg.h"
#include "tcLiveSettings.h"
#include "tcN8GuiControlGroup.h"
#include "tcSettings.h"
#include "tcSimServer.h"

#include "n8catalogue_peer.h"
#include "n8test.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint16_t GAIN = 0x3100; // analog input gain

// A knob on the analog input gain, bound through the window's value door.
class tcGainGroup : public tcN8GuiControlGroup {
public:
    tcGainGroup(tcAP3Bench& bench, const tsScreenContext& ctx)
        : tcN8GuiControlGroup(bench, "TEST", ctx) {}
    void setup() override {
        static const tsCtrlName names[] = {
            {9001, "K01_KNOB"}, {9002, "K01_DSPY"}, {CTRL_END, nullptr}};
        static const tsCtrlKnob knobs[] = {{9001, 9002, GAIN, "dB"}, {CTRL_END, 0, 0, nullptr}};
        tsCtrlTables t;
        t.names = names;
        t.knobs = knobs;
        set_tables(t);
        bind_controls();
    }
};

// A free TCP port on the loopback address (for a simulator started as a process).
uint16_t free_tcp_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// A UDP port on the loopback address that nothing listens on (it was free a moment ago).
uint16_t closed_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// Lets queued signals and zero timers run without waiting for anything.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class LinkStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
    }
    void TearDown() override {
        m_group.reset();
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        if (m_proc) {
            ::kill(pid_t(m_proc->processId()), SIGCONT);
            m_proc->kill();
            m_proc->waitForFinished(5000);
        }
        QDir::setCurrent(m_old_cwd);
    }

    tsSimOptions sim_options() const {
        tsSimOptions o;
        o.port = 0;
        o.quiet = !qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.verbose = qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.meter_rate = 20;
        // Most tests here bind no meter port: the processor is set to use the connection.
        o.meters_over_tcp = true;
        o.ping_ms = 1000;
        o.report_wait_ms = 50;
        return o;
    }
    void start_sim(const tsSimOptions& o) {
        m_sim = std::make_unique<tcSimServer>(o);
        ASSERT_EQ(m_sim->start(), 0) << m_sim->error();
        m_port = m_sim->port();
    }
    // The window with the given meter receiver set-up; builtin: the default skin with every
    // screen, else the fixture skin.
    tcApWidget& start_app(const tcMeterRecv::tsConfig& meters, bool builtin = false) {
        const QStringList args{"/opt/n8/n8remote", "-data", m_tmp.filePath("data"),
                               "-devname",         "Sim",   "-devip",
                               "127.0.0.1"};
        m_globals = std::make_unique<tcAppGlobal>(args);
        m_window = std::make_unique<AP3Widget>();
        m_window->set_coproc_port(m_port);
        m_window->set_meter_config(meters);
        m_window->startup(args);
        if (builtin) {
            n8_init_app_resources();
            EXPECT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        } else {
            EXPECT_EQ(m_window->load_skin(N8_FIXTURE_SKIN, false), 0);
        }
        return *m_window;
    }
    static tcMeterRecv::tsConfig tcp_meters() {
        tcMeterRecv::tsConfig cfg;
        cfg.port_count = 0; // no UDP socket: only meters frames on the connection arrive
        return cfg;
    }
    void add_gain_knob() {
        tsScreenContext ctx;
        ctx.map = &m_window->edit_undo()->door();
        m_group = std::make_unique<tcGainGroup>(*m_window->ap_bench(), ctx);
        m_group->setup();
        m_group->show(true);
    }
    bool wait_state(int state, int ms = 8000) {
        return n8test::wait_until([&] { return m_window->conn_state() == state; }, ms);
    }
    // On line with the processor's settings in.
    void wait_ready() {
        ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
        ASSERT_TRUE(
            n8test::wait_until([&] { return m_window->status_text(3) != "--------"; }, 5000));
    }
    uint32_t local_gain() const { return m_globals->gsv_map()->preset_current(GAIN); }
    uint32_t sim_gain_raw() const { return m_sim->processor().live_entry(GAIN).raw; }
    uint32_t local_gain_raw() const {
        tcApMessages::tsValueEntry e{};
        tcApMessages::entry_from_record(*m_globals->live_settings()->settings(0), GAIN, &e);
        return e.raw;
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    uint16_t m_port = 0;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<QProcess> m_proc;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
    std::unique_ptr<tcGainGroup> m_group;
};

TEST_F(LinkStateTest, HungProcessorIsNoReplyRefusesEditsSendsNothingAndComesBack) {
    // A real simulator process, so that it can be stopped as a hung processor would be.
    m_port = free_tcp_port();
    m_proc = std::make_unique<QProcess>();
    m_proc->start(N8SIM_PATH, {"--port", QString::number(m_port), "--quiet", "--ping-ms", "1000",
                               "--meters-over-tcp"});
    ASSERT_TRUE(m_proc->waitForStarted(5000));
    tcApWidget& w = start_app(tcp_meters());
    add_gain_knob();
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE, 15000));
    EXPECT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_GREEN);
    EXPECT_FALSE(w.ap_bench()->values_stale());

    const pid_t pid = pid_t(m_proc->processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(wait_state(tcApWidget::CONN_NO_REPLY, 3000)) << "no \"No reply\" within 3 s";
    EXPECT_EQ(w.status_text(1), "No reply");
    EXPECT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_AMBER);
    EXPECT_TRUE(w.ap_bench()->values_stale());
    EXPECT_TRUE(w.ap_bench()->meters_stale());

    // The knob refuses, says why, and nothing leaves for the hung processor.
    const uint64_t frames_out = w.link_health()->snapshot().frames_out;
    const uint32_t before = local_gain();
    tcGuiObject* knob = w.ap_bench()->find_object("K01_KNOB");
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(w.ap_bench()->pointer_press(knob->x() + 2, knob->y() + 2, 0));
    w.ap_bench()->pointer_release(knob->x() + 2, knob->y() + 2);
    EXPECT_TRUE(w.ap_bench()->pointer_wheel(3, 0));
    // Even an edit that reaches the door by another road is refused.
    EXPECT_EQ(m_group->set_param_value(GAIN, before + 2), -1);
    settle();
    EXPECT_EQ(local_gain(), before);
    EXPECT_TRUE(w.status_text(3).startsWith("Edit refused: not on line"))
        << w.status_text(3).toStdString();
    EXPECT_EQ(w.link_health()->snapshot().frames_out, frames_out);

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE, 8000));
    EXPECT_FALSE(w.ap_bench()->values_stale());
    EXPECT_EQ(local_gain(), before);
    // The same connection lived through it.
    EXPECT_EQ(w.link_health()->snapshot().connects, 1u);
}

TEST_F(LinkStateTest, SilentProcessorNeverGoesOnLineAndTheDialogSaysWhatArrived) {
    tsSimOptions o = sim_options();
    o.silent = true;
    start_sim(o);
    uint32_t now = 1000;
    tcApWidget& w = start_app(tcp_meters());
    w.set_clock([&] { return now; });
    ASSERT_TRUE(n8test::wait_until([&] { return m_sim->accepted_count() > 0; }));
    ASSERT_TRUE(n8test::wait_until([&] { return w.link_view().tcp_up; }));
    // Connected is not on line: it waits for an answer that never comes.
    EXPECT_EQ(w.conn_state(), tcApWidget::CONN_TRYING);
    EXPECT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_AMBER);
    now += tcLinkHealth::NO_REPLY_MS;
    w.slot_meter_timer();
    EXPECT_EQ(w.conn_state(), tcApWidget::CONN_NO_REPLY);
    EXPECT_EQ(w.status_text(1), "No reply");

    w.slot_link_status();
    tcLinkStatusDlg* dlg = w.link_status_dialog();
    ASSERT_NE(dlg, nullptr);
    const QString text = dlg->text();
    EXPECT_TRUE(text.contains("No reply")) << text.toStdString();
    EXPECT_TRUE(text.contains("TCP connection: connected")) << text.toStdString();
    EXPECT_TRUE(text.contains("Received: 0 frames, 0 bytes")) << text.toStdString();
    EXPECT_TRUE(text.contains("Sent: 3 frames")) << text.toStdString(); // open, events, version
    EXPECT_TRUE(text.contains("Meter messages: none yet")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("Processor: 127.0.0.1 port %1").arg(m_port)))
        << text.toStdString();
    // Every row keeps its caption, the multicast channel's and the last one included.
    EXPECT_TRUE(text.contains("GUI-to-GUI datagrams: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("GUI peers heard: none") || text.contains("GUI peers heard: 127."))
        << text.toStdString();
    dlg->close();
}

TEST_F(LinkStateTest, DroppedConnectionsShowAsReconnectsWithTheReason) {
    tsSimOptions o = sim_options();
    o.drop_after = 3;
    start_sim(o);
    tcApWidget& w = start_app(tcp_meters());
    ASSERT_TRUE(
        n8test::wait_until([&] { return w.link_health()->snapshot().connects >= 2; }, 10000));
    w.slot_link_status();
    ASSERT_NE(w.link_status_dialog(), nullptr);
    ASSERT_TRUE(n8test::wait_until([&] {
        w.link_status_dialog()->refresh();
        return !w.link_status_dialog()->text().contains("Last disconnect: none");
    }));
    const QString text = w.link_status_dialog()->text();
    EXPECT_TRUE(text.contains("Last disconnect: Server Closed")) << text.toStdString();
    EXPECT_FALSE(text.contains("Reconnects: 0")) << text.toStdString();
    const tcLinkHealth::tsCounters c = w.link_health()->snapshot();
    // Each connection got three frames before the processor closed it.
    EXPECT_GE(c.frames_in, 3u);
    EXPECT_GE(c.disconnects, 1u);
}

TEST_F(LinkStateTest, SilentMetersFallToRestDimmedAndComeBackWithTheNextMessage) {
    tsSimOptions o = sim_options();
    o.meter_rate = 0; // the test hands the meter messages in itself
    start_sim(o);
    uint32_t now = 5000;
    tcApWidget& w = start_app(tcp_meters(), true);
    w.set_clock([&] { return now; });
    wait_ready();
    w.slot_meter_timer();
    tcGuiMeter* gr = nullptr;
    for (tcGuiObject* o2 : w.ap_bench()->find_objects("METER_AGC"))
        gr = static_cast<tcGuiMeter*>(o2);
    ASSERT_NE(gr, nullptr);

    // One message with full gain reduction on every AGC bar.
    auto feed = [&] {
        uint8_t msg[tcMeterRecv::MSG_SIZE] = {};
        std::memcpy(msg, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
        msg[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
        msg[tcMeterRecv::OFS_TAG] = uint8_t(w.meter_recv()->request_counter());
        ASSERT_EQ(w.meter_recv()->accept(msg, tcMeterRecv::MSG_SIZE), 0);
    };
    feed();
    w.slot_meter_timer();
    EXPECT_FALSE(w.meters_stalled());
    EXPECT_EQ(w.status_text(1), "Online");
    EXPECT_FALSE(w.ap_bench()->meters_stale());
    const uint8_t reducing = gr->level(0);

    now += tcLinkHealth::METER_STALE_MS - 1;
    w.slot_meter_timer();
    EXPECT_FALSE(w.meters_stalled());
    now += 1;
    w.slot_meter_timer();
    EXPECT_TRUE(w.meters_stalled());
    EXPECT_EQ(w.status_text(1), "Meters stalled");
    EXPECT_TRUE(w.ap_bench()->meters_stale());
    EXPECT_FALSE(w.ap_bench()->values_stale()) << "the values are still live";
    EXPECT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_AMBER);
    // Gain reduction at rest means no reduction.
    EXPECT_EQ(gr->level(0), 255);
    EXPECT_NE(reducing, 255);

    feed();
    w.slot_meter_timer();
    EXPECT_FALSE(w.meters_stalled());
    EXPECT_EQ(w.status_text(1), "Online");
    EXPECT_FALSE(w.ap_bench()->meters_stale());
    EXPECT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_GREEN);
}

TEST_F(LinkStateTest, MeterPortHeldElsewhereMetersComeOnThePathTheProcessorChooses) {
    // Another program holds the port the processor sends its datagrams to (a port of the
    // test's own, so that no other test's meter port is touched).
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&sa), &len);
    const uint16_t held = ntohs(sa.sin_port);
    tcMeterRecv::tsConfig cfg;
    cfg.first_port = held;
    cfg.port_count = 2;
    cfg.wait_ms = 50;

    // A processor that sends datagrams: they reach the other program, the meters stall, the
    // app asks only with the catalogue's request and Link Status says why nothing arrives.
    tsSimOptions o = sim_options();
    o.meters_over_tcp = false;
    o.meter_port = held;
    start_sim(o);
    uint32_t now = 1000;
    tcApWidget& w = start_app(cfg);
    w.set_clock([&] { return now; });
    ASSERT_EQ(w.meter_recv()->port(), held + 1);
    wait_ready();
    ASSERT_TRUE(n8test::wait_until([&] {
        return m_sim->processor().frames_received(tcApMessages::MSG_METERS_REQUEST) > 0 &&
               m_sim->processor().meter_streams(false) == 1;
    }));
    now += tcLinkHealth::METER_STALE_MS;
    w.slot_meter_timer();
    EXPECT_TRUE(w.meters_stalled());
    EXPECT_EQ(w.status_text(1), "Meters stalled");
    EXPECT_FALSE(w.meters_over_tcp());
    EXPECT_EQ(w.link_view().meters_path,
              QString("none arriving (UDP port %1 is taken, listening on %2; frames on the "
                      "connection would be taken too)")
                  .arg(held)
                  .arg(held + 1));
    for (uint16_t id : m_sim->processor().ids_received())
        EXPECT_TRUE(n8test::catalogue_ids_to_processor().count(id)) << std::hex << id;
    m_window.reset();
    m_globals.reset();
    m_sim->stop();

    // A processor set to send this client's meters on the connection: they arrive there.
    o.meters_over_tcp_clients = {INADDR_LOOPBACK};
    start_sim(o);
    tcApWidget& w2 = start_app(cfg);
    wait_ready();
    EXPECT_TRUE(n8test::wait_until([&] { return w2.meter_messages() >= 3; }));
    const tcLinkHealth::tsCounters c = w2.link_health()->snapshot();
    EXPECT_GE(c.meters_tcp, 3u);
    EXPECT_EQ(c.meters_udp, 0u);
    EXPECT_TRUE(w2.meters_over_tcp());
    EXPECT_EQ(w2.link_view().meters_path, "TCP (meters frames on the connection)");
    ::close(holder);
}

TEST_F(LinkStateTest, MeterPortClosedTheSimulatorTurnsToTheConnection) {
    // Nothing listens on the port the processor sends to; the host says so, and the
    // simulator sends the meters on the connection instead.
    tsSimOptions o = sim_options();
    o.meters_over_tcp = false;
    o.meter_port = closed_udp_port();
    start_sim(o);
    tcApWidget& w = start_app(tcp_meters());
    wait_ready();
    EXPECT_TRUE(n8test::wait_until([&] { return w.meter_messages() >= 3; }));
    EXPECT_EQ(m_sim->processor().meter_streams(true), 1);
    EXPECT_TRUE(w.meters_over_tcp());
}

TEST_F(LinkStateTest, ProcessorKnowingOnlyTheCatalogueSendsLiveMetersAsFrames) {
    // A processor that ignores unknown ids and answers the meters request with meters frames.
    // The app has no meter port (as when another program holds it).
    n8test::tcCataloguePeer peer;
    m_port = peer.port();
    tcApWidget& w = start_app(tcp_meters());
    ASSERT_TRUE(wait_state(tcApWidget::CONN_ONLINE));
    ASSERT_TRUE(n8test::wait_until([&] {
        peer.serve_meters();
        return w.meter_messages() >= 3;
    })) << "meters requested: "
        << peer.metering();
    EXPECT_FALSE(w.meters_stalled());
    EXPECT_EQ(w.status_text(1), "Online");
    EXPECT_TRUE(w.meters_over_tcp());
    EXPECT_EQ(w.link_view().meters_path, "TCP (meters frames on the connection)");
    EXPECT_GE(peer.count(0x1103), 3) << "each meters frame is acknowledged";
    EXPECT_EQ(peer.foreign_ids(), std::vector<uint16_t>());
}

TEST_F(LinkStateTest, UndoRedoOfKnobBurstAndTweekerReachTheSimulator) {
    start_sim(sim_options());
    uint32_t now = 10000;
    tcApWidget& w = start_app(tcp_meters(), true);
    w.set_clock([&] { return now; });
    wait_ready();
    tcEditUndo* undo = w.edit_undo();
    ASSERT_NE(undo, nullptr);

    // A burst of three wheel steps 100 ms apart on one knob: one step.
    w.ap_bench()->show_screen_page(8, -1);
    tcGuiObject* knob = nullptr;
    for (tcGuiObject* o : w.ap_bench()->find_objects("INP_ANA_GAIN_KNOB"))
        if (o->visible())
            knob = o;
    ASSERT_NE(knob, nullptr);
    const uint32_t start_raw = local_gain_raw();
    for (int i = 0; i < 3; ++i) {
        knob->wheel(i == 0 ? 2 : 1, 0);
        settle();
        now += 100;
    }
    const uint32_t turned_raw = local_gain_raw();
    ASSERT_NE(turned_raw, start_raw);
    ASSERT_TRUE(n8test::wait_until([&] { return sim_gain_raw() == turned_raw; }));
    EXPECT_EQ(undo->history().undo_count(), 1u);
    EXPECT_EQ(undo->undo_text(), QString("Undo %1").arg(m_globals->gsv_map()->preset_name(GAIN)));
    // The popup menu names the step when it opens.
    emit w.popup_menu()->aboutToShow();
    const QList<QAction*> top = w.popup_menu()->actions();
    ASSERT_GE(top.size(), 2);
    EXPECT_EQ(top[0]->text(), undo->undo_text());
    EXPECT_TRUE(top[0]->isEnabled());
    EXPECT_EQ(top[1]->text(), "Redo");
    EXPECT_FALSE(top[1]->isEnabled());

    ASSERT_TRUE(undo->slot_undo());
    EXPECT_EQ(local_gain_raw(), start_raw);
    EXPECT_TRUE(n8test::wait_until([&] { return sim_gain_raw() == start_raw; }));
    ASSERT_TRUE(undo->slot_redo());
    EXPECT_TRUE(n8test::wait_until([&] { return sim_gain_raw() == turned_raw; }));

    // A tweeker move: its position and every parameter it moves, one step.
    now += 1000;
    w.ap_bench()->show_screen_page(9, -1);
    tcGuiObject* tweeker = nullptr;
    for (tcGuiObject* o : w.ap_bench()->find_objects("TWEEKER_01_KNOB"))
        if (o->visible())
            tweeker = o;
    ASSERT_NE(tweeker, nullptr);
    const SETTINGS* live = m_globals->live_settings()->settings(0);
    std::vector<std::pair<uint16_t, uint32_t>> before;
    for (const PARAM_DEF& row : live->table())
        before.emplace_back(row.id, live->current(row.id));
    tweeker->wheel(1, 0);
    settle();
    if (undo->history().undo_count() == 1) { // at the end of its range: the other way
        tweeker->wheel(-1, 0);
        settle();
    }
    ASSERT_EQ(undo->history().undo_count(), 2u);
    const tcEditHistory::tsStep& step = undo->history().undo_steps().back();
    ASSERT_GE(step.edits.size(), 2u) << "the tweeker moved no linked parameter";
    for (const tcEditHistory::tsEdit& e : step.edits) {
        tcApMessages::tsValueEntry v{};
        tcApMessages::entry_from_record(*live, e.id, &v);
        EXPECT_TRUE(n8test::wait_until([&] {
            return m_sim->processor().live_entry(e.id).raw == v.raw;
        })) << std::hex
            << e.id;
    }
    ASSERT_TRUE(undo->slot_undo());
    for (const auto& [id, value] : before)
        EXPECT_EQ(live->current(id), value) << std::hex << id;
    for (const tcEditHistory::tsEdit& e : step.edits) {
        tcApMessages::tsValueEntry v{};
        tcApMessages::entry_from_record(*live, e.id, &v);
        EXPECT_TRUE(n8test::wait_until([&] {
            return m_sim->processor().live_entry(e.id).raw == v.raw;
        })) << std::hex
            << e.id;
    }
    EXPECT_EQ(undo->history().undo_count(), 1u);
    EXPECT_EQ(undo->history().redo_count(), 1u);

    // Another GUI sets the gain: the step that set it is gone, redo of the tweeker stays.
    SETTINGS other;
    other.set_float(GAIN, other.float_min(GAIN), 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(m_port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    tcApMessages::tsGenericMsg msg{};
    int n = tcApMessages::build_open_iface(msg, tcApMessages::PRODUCT_NAME);
    ASSERT_EQ(::send(fd, msg.bytes, size_t(n), MSG_NOSIGNAL), n);
    tcApMessages::build_settings_frames(msg, other, {GAIN}, 0,
                                        [&](tcApMessages::tsGenericMsg& m, int len) {
                                            ::send(fd, m.bytes, size_t(len), MSG_NOSIGNAL);
                                        });
    EXPECT_TRUE(n8test::wait_until([&] { return undo->history().undo_count() == 0; }));
    EXPECT_EQ(undo->history().redo_count(), 1u);
    ::close(fd);

    // A preset take forgets everything.
    emit w.sig_preset_taken();
    EXPECT_FALSE(undo->history().can_redo());
}

// Mean brightness of a rectangle of a picture (0..255).
double brightness(const QImage& img, const QRect& r) {
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            sum += 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
            ++n;
        }
    return n ? sum / n : 0;
}

TEST_F(LinkStateTest, IndicatorAndDialogInEachStateAndTheStaleLook) {
    // Pictures go to N8_SHOT_DIR when set (to look at them), else into the test's folder.
    const QString dir = qEnvironmentVariableIsSet("N8_SHOT_DIR")
                            ? QString::fromLocal8Bit(qgetenv("N8_SHOT_DIR"))
                            : m_tmp.filePath("shots");
    QDir().mkpath(dir);
    tsSimOptions o = sim_options();
    o.meter_rate = 0; // the test decides when meters arrive
    o.ping_ms = 60000;
    start_sim(o);
    uint32_t now = 20000;
    tcApWidget& w = start_app(tcp_meters(), true);
    w.set_clock([&] { return now; });
    wait_ready();
    w.ap_bench()->show_screen_page(4, 0);
    const QRect lamp = w.ap_bench()->find_object("LINK_STATUS_BTN")->rect();
    const QRect knob = w.ap_bench()->find_object("AGC_DRIVE_KNOB")->rect();
    auto shoot = [&](const char* name) {
        const QImage img = w.grab().toImage();
        EXPECT_TRUE(img.save(QDir(dir).filePath(QString("window_%1.png").arg(name))));
        w.slot_link_status();
        tcLinkStatusDlg* dlg = w.link_status_dialog();
        dlg->refresh();
        EXPECT_TRUE(dlg->grab().save(QDir(dir).filePath(QString("link_status_%1.png").arg(name))));
        dlg->close();
        delete dlg;
        return img;
    };
    auto lamp_colour = [&](const QImage& img) { return img.pixelColor(lamp.center()); };

    // Green: on line, a fresh meter message.
    uint8_t msg[tcMeterRecv::MSG_SIZE] = {};
    std::memcpy(msg, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    msg[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    msg[tcMeterRecv::OFS_TAG] = uint8_t(w.meter_recv()->request_counter());
    ASSERT_EQ(w.meter_recv()->accept(msg, tcMeterRecv::MSG_SIZE), 0);
    w.slot_meter_timer();
    ASSERT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_GREEN);
    const QImage green = shoot("green");
    QColor c = lamp_colour(green);
    EXPECT_GT(c.green(), c.red() + 40) << c.name().toStdString();

    // Amber: the processor silent for two seconds; everything is drawn stale. (The first tick
    // takes note of whatever arrived while the pictures were taken.)
    w.slot_meter_timer();
    now += tcLinkHealth::NO_REPLY_MS;
    w.slot_meter_timer();
    ASSERT_EQ(w.conn_state(), tcApWidget::CONN_NO_REPLY);
    ASSERT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_AMBER);
    const QImage amber = shoot("amber");
    c = lamp_colour(amber);
    EXPECT_GT(c.red(), 150) << c.name().toStdString();
    EXPECT_GT(c.green(), 90) << c.name().toStdString();
    EXPECT_LT(c.blue(), c.green() - 40) << c.name().toStdString();
    // Processor values refuse edits; the application's own option does not.
    EXPECT_TRUE(w.ap_bench()->refuse_edit(w.ap_bench()->find_object("AGC_DRIVE_KNOB")));
    EXPECT_FALSE(w.ap_bench()->refuse_edit(w.ap_bench()->find_object("SYS_TIMEOUT_KNOB")));
    // The same knob, the same value: dimmed while stale.
    EXPECT_LT(brightness(amber, knob), 0.8 * brightness(green, knob));

    // Red: the processor gone.
    m_sim->stop();
    ASSERT_TRUE(n8test::wait_until([&] { return !w.link_view().tcp_up; }));
    ASSERT_EQ(w.link_view().level, tsLinkStatusView::LEVEL_RED);
    const QImage red = shoot("red");
    c = lamp_colour(red);
    EXPECT_GT(c.red(), c.green() + 60) << c.name().toStdString();
    EXPECT_LT(brightness(red, knob), 0.8 * brightness(green, knob));
}

} // namespace
