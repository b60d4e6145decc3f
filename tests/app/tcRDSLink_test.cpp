// RDS edits end to end over loopback multicast: an edit made in the app reaches the
// simulator's front-panel GUIs, and an edit made on a front panel reaches the app.

#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGuiGuiIface.h"
#include "tcRDSCntrlr.h"
#include "tcSimServer.h"

#include "n8test.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

uint16_t free_udp_port() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

const char* const kNoMulticast =
    "this kernel lets no socket join a multicast group on the loopback interface (try: ip "
    "route add 224.0.0.0/4 dev lo)";

class RDSLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        n8_init_app_resources();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        m_g2g_port = free_udp_port();
    }
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }

    void start(int rds_edit_ms = 0) {
        tsSimOptions o;
        o.port = 0;
        o.quiet = true;
        o.meters_over_tcp = true;
        o.meter_rate = 5;
        o.report_wait_ms = 50;
        o.nic = "127.0.0.1";
        o.g2g_port = m_g2g_port;
        o.rds_edit_ms = rds_edit_ms;
        m_sim = std::make_unique<tcSimServer>(o);
        ASSERT_EQ(m_sim->start(), 0) << m_sim->error();
        const QStringList args{"/opt/n8/n8remote",
                               "-data",
                               m_tmp.filePath("data"),
                               "-nic",
                               "127.0.0.1",
                               "--g2g-port",
                               QString::number(m_g2g_port),
                               "-devname",
                               "Sim",
                               "-devip",
                               "127.0.0.1"};
        m_globals = std::make_unique<tcAppGlobal>(args);
        m_window = std::make_unique<AP3Widget>();
        m_window->set_coproc_port(m_sim->port());
        tcMeterRecv::tsConfig cfg;
        cfg.port_count = 0;
        m_window->set_meter_config(cfg);
        m_window->startup(args);
        ASSERT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
    }
    // Both ends have joined the group.
    bool joined() {
        return n8test::wait_until(
            [&] { return m_sim->gui_peers()->joined() && m_globals->gui_gui()->is_open(); }, 3000);
    }
    std::string health_text() const {
        const tsGuiGuiHealth h = m_globals->gui_gui()->health();
        return "in " + std::to_string(h.datagrams_in) + " out " + std::to_string(h.datagrams_out) +
               " bad " + std::to_string(h.bad) + " filtered " + std::to_string(h.filtered) +
               " accepted " + std::to_string(h.accepted) + " errors " +
               std::to_string(h.send_errors);
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    uint16_t m_g2g_port = 0;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
};

} // namespace

TEST_F(RDSLinkTest, EditsTravelBothWays) {
    ASSERT_NO_FATAL_FAILURE(start(100));
    if (!joined())
        GTEST_SKIP() << kNoMulticast;
    // The group is the processor's: only on line does either side listen to the other.
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
    tcRDSCntrlr* rds = m_globals->rds();
    ASSERT_NE(rds, nullptr);
    tcSimGuiPeers* panels = m_sim->gui_peers();

    // The app to the panels.
    rds->set_PS(false, 4, "APP PS");
    rds->set_AF(false, 4, "80 99.9");
    rds->set_level(false, 3.2f);
    rds->set_country(false, 0, 0, "Canada");
    rds->set_udp_format(false, 2, 1);
    rds->set_active_dataset(false, 4);
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            return panels->rds_dataset(4).PS == "APP PS" && panels->rds_basic().dataset == 4 &&
                   panels->rds_udp(2).format == 1 && panels->rds_basic().country == "Canada";
        },
        5000))
        << health_text();
    EXPECT_EQ(panels->rds_dataset(4).AF, "87.6 99.9");
    EXPECT_FLOAT_EQ(panels->rds_basic().level, 3.2f);
    EXPECT_EQ(panels->rds_basic().CC, 0xC);
    EXPECT_EQ(panels->rds_basic().ECC, 0xA1);

    // The right panel's own edits to the app.
    ASSERT_TRUE(n8test::wait_until(
        [&] { return rds->dataset(0).RT.startsWith("Front Panel R edit "); }, 5000))
        << health_text();
    EXPECT_GE(panels->rds_edits_made(), 1);
    EXPECT_EQ(rds->dataset(4).PS, "APP PS") << "a panel edit touches only its own field";
}
