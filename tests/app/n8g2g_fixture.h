/*
 * Runs a simulator and the app in one process and lets a test wait until both are on the same
 * GUI-to-GUI port. SetUp picks that port and moves into a temporary directory; start_with then
 * hands the port to the simulator as an option and to the app as an argument. A test calls
 * start_with first, then joined, and can print health_text when traffic goes missing.
 */
#pragma once
// The app and the simulator's front-panel GUIs on a GUI-to-GUI port of their own over
// loopback multicast: the fixture of the end-to-end tests of the multicast features.

#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGuiGuiIface.h"
#include "tcSimServer.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace n8test {

inline uint16_t free_udp_port() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // sin_port stays 0, so bind lets the kernel choose an unused port; getsockname then reads the
    // choice back in network byte order.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

inline const char* const kNoMulticast =
    "this kernel lets no socket join a multicast group on the loopback interface (try: ip "
    "route add 224.0.0.0/4 dev lo)";

class G2GAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        n8_init_app_resources();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        m_g2g_port = free_udp_port();
    }
    // Takes things down in the reverse order of start_with: window, globals, then simulator. m_sim
    // is null when a test never called start_with.
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }

    // Starts the simulator (options adjusted by tweak) and the app on line to it.
    void start_with(const std::function<void(tsSimOptions&)>& tweak) {
        tsSimOptions o;
        o.port = 0;
        o.quiet = true;
        o.meters_over_tcp = true;
        o.meter_rate = 5;
        o.report_wait_ms = 50;
        o.nic = "127.0.0.1";
        o.g2g_port = m_g2g_port;
        // Runs after the defaults, so a tweak can override them. Changing g2g_port here moves only
        // the simulator, because the app's argument below still uses m_g2g_port.
        if (tweak)
            tweak(o);
        m_sim = std::make_unique<tcSimServer>(o);
        // A failed ASSERT leaves start_with only; the calling test goes on unless it checks
        // HasFatalFailure().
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
        n8test::start_app(m_globals, m_window, args, m_sim->port());
        ASSERT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
    }
    // Both ends have joined the group.
    bool joined() {
        // Call after start_with, as m_sim and m_globals are dereferenced unchecked.
        return wait_until(
            [&] { return m_sim->gui_peers()->joined() && m_globals->gui_gui()->is_open(); }, 3000);
    }
    // The counters are the app's own side, not the simulator's.
    std::string health_text() const {
        const tsGuiGuiHealth h = m_globals->gui_gui()->health();
        return "in " + std::to_string(h.datagrams_in) + " out " + std::to_string(h.datagrams_out) +
               " bad " + std::to_string(h.bad) + " filtered " + std::to_string(h.filtered) +
               " accepted " + std::to_string(h.accepted) + " errors " +
               std::to_string(h.send_errors);
    }

    // Declared first, so destroyed last: the directory outlives the objects below.
    QTemporaryDir m_tmp;
    QString m_old_cwd;
    uint16_t m_g2g_port = 0;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
};

} // namespace n8test
