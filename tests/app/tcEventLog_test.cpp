// The event log end to end over loopback multicast: the app's GUI-to-GUI interface and event-
// log client against the simulator's front-panel GUIs, each run on a port of its own. The
// app's "Connect to CoProcessor" reaches the simulator's log, the log screen fills from a
// request, a clear empties both and leaves one attributed "Log Cleared", and a network-change
// notice turns into one reminder box.

#include "tcAPBench.h"
#include "tcApLogger.h"
#include "tcGuiListbox.h"
#include "tcGuiScreenLOG.h"
#include "tcTouchy.h"

#include "n8g2g_fixture.h"

namespace {

using n8test::kNoMulticast;

class EventLogTest : public n8test::G2GAppTest {
protected:
    void start(bool netconfig_notice = false) {
        // Entries name the user who made them.
        m_user = qgetenv("USER");
        qputenv("USER", "mara");
        start_with([netconfig_notice](tsSimOptions& o) { o.netconfig_notice = netconfig_notice; });
    }
    bool sim_log_has(const std::string& prefix) {
        for (const auto& e : m_sim->gui_peers()->log()) {
            if (e.text.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
    tcGuiScreenLOG* log_screen() {
        return dynamic_cast<tcGuiScreenLOG*>(m_window->ap_bench()->screen(14));
    }
    tcGuiListbox* log_list() {
        return dynamic_cast<tcGuiListbox*>(m_window->ap_bench()->find_object("LOG_LIST"));
    }
    QString origin(const QString& card = "127.0.0.1") const {
        return " by mara @ " + card + " (" + m_globals->host_name() + ")";
    }
    void TearDown() override {
        n8test::G2GAppTest::TearDown();
        qputenv("USER", m_user);
    }
    QByteArray m_user;
};

} // namespace

TEST_F(EventLogTest, ConnectFetchAndClearBetweenAppAndFrontPanels) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (!joined())
        GTEST_SKIP() << kNoMulticast;
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));

    // On line, the processor's network data names the group and the app reports the connect.
    const std::string connect = "Connect to CoProcessor" + origin().toStdString();
    ASSERT_TRUE(n8test::wait_until([&] { return sim_log_has(connect); }, 5000)) << health_text();
    const size_t week = m_sim->gui_peers()->log_size();
    EXPECT_GT(week, 10u) << "the seeded week";

    // The log screen fills from a request, newest first.
    m_window->ap_bench()->show_screen(14);
    ASSERT_NE(log_screen(), nullptr);
    ASSERT_NE(log_list(), nullptr);
    log_screen()->button_push_callback(tcGuiScreenLOG::LOG_GET_BTN, QPoint());
    ASSERT_TRUE(n8test::wait_until([&] { return log_list()->row_count() == int(week); }, 5000))
        << log_list()->row_count() << " of " << week << "; " << health_text();
    EXPECT_EQ(log_list()->row(0).at(2).toStdString(), connect);
    EXPECT_EQ(m_globals->event_log()->count(), int(week));
    if (qEnvironmentVariableIsSet("N8_TEST_SHOTS"))
        m_window->grab().save(QDir(qEnvironmentVariable("N8_TEST_SHOTS")).filePath("log.png"));

    // A clear empties both; the fetch that follows shows only the clear itself.
    tcTouchy::tsResponderGuard yes(
        [](const tcTouchy::tsRequest&) { return tcTouchy::accept("Yes"); });
    log_screen()->button_push_callback(tcGuiScreenLOG::LOG_CLR_BTN, QPoint());
    const std::string cleared = "Log Cleared" + origin().toStdString();
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_sim->gui_peers()->log_size() == 1 && sim_log_has(cleared); }, 5000));
    ASSERT_TRUE(n8test::wait_until([&] { return log_list()->row_count() == 1; }, 5000));
    EXPECT_EQ(log_list()->row(0).at(2).toStdString(), cleared);
    EXPECT_EQ(m_globals->event_log()->count(), 1);

    const tsGuiGuiHealth h = m_globals->gui_gui()->health();
    EXPECT_GE(h.accepted, week + 1);
    EXPECT_EQ(h.bad, 0u);
    const auto peers = m_globals->gui_gui()->peers();
    ASSERT_EQ(peers.size(), 1u) << "only the left panel speaks";
    EXPECT_EQ(peers[0].pid, 1201);

    // The Link Status view lists that panel and the channel's figures.
    const tsLinkStatusView v = m_window->link_view();
    ASSERT_EQ(v.peers.size(), 1u);
    EXPECT_EQ(v.peers[0].name.rfind("127.0.0.1 (process 1201, ", 0), 0u) << v.peers[0].name;
    EXPECT_TRUE(v.peer_channel.contains(" 0 bad")) << v.peer_channel.toStdString();

    // After a change of network card the entries name the new card's address.
    m_globals->set_nic("127.0.0.9", "02:00:00:00:00:09");
    log_screen()->button_push_callback(tcGuiScreenLOG::LOG_CLR_BTN, QPoint());
    const std::string moved = "Log Cleared" + origin("127.0.0.9").toStdString();
    EXPECT_TRUE(n8test::wait_until([&] { return sim_log_has(moved); }, 5000)) << health_text();
}

TEST_F(EventLogTest, NetworkNoticeShowsOneReminder) {
    std::vector<tcTouchy::tsRequest> boxes;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    ASSERT_NO_FATAL_FAILURE(start(true));
    if (!joined())
        GTEST_SKIP() << kNoMulticast;
    // The app's hello on connecting draws the notice; the 1000 ms timer shows it.
    ASSERT_TRUE(n8test::wait_until([&] { return !boxes.empty(); }, 8000));
    EXPECT_EQ(boxes[0].title, "Network Configuration");
    EXPECT_EQ(boxes[0].text,
              "You must reboot the Solvane N8 for the network changes to take effect.");
    EXPECT_FALSE(m_globals->gui_gui()->reminder_pending());

    // Off line nothing more is sent or heard.
    m_globals->set_online(false);
    EXPECT_EQ(m_globals->gui_gui()->send_log_request(), 0);
}
