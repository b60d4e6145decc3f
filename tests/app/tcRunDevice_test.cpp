// A device named on the command line that the device list will not store: the app still goes
// on line to it for this run and shows everything the processor reports, through the main
// window as the app builds it against the simulator.

#include "tcAPBench.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcControlGroupMain.h"
#include "tcDeviceList.h"
#include "tcGlobals.h"
#include "tcSimServer.h"
#include "tcTouchy.h"

#include "n8app_fixture.h"
#include "n8input_fixture.h"
#include "n8test.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr uint16_t GLOBAL_TEST_TONE = 0x0204;

class RunDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        n8_init_app_resources();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        m_data = m_tmp.filePath("data");
    }
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }
    void start_sim() {
        tsSimOptions o;
        o.port = 0;
        o.quiet = true;
        o.meters_over_tcp = true;
        o.meter_rate = 10;
        o.report_wait_ms = 50;
        o.gui_peers = false;
        o.test_tone = true; // the tone is on air when the app connects
        m_sim = std::make_unique<tcSimServer>(o);
        ASSERT_EQ(m_sim->start(), 0) << m_sim->error();
    }
    // coproc_port 0: the device's own port.
    void start_app(const QStringList& extra, uint16_t coproc_port) {
        QStringList args{"/opt/n8/n8remote", "-data", m_data, "-nic", "127.0.0.1"};
        args += extra;
        n8test::start_app(m_globals, m_window, args, coproc_port);
        ASSERT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
    }
    QString maps() const { return QDir(m_data).filePath("maps"); }
    bool banner() const {
        return m_window->main_group() && m_window->main_group()->test_tone_banner();
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    QString m_data;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
};

} // namespace

// A name the list refuses (a character outside its set, a name the file system reserves) is
// used for the run without a file: on line, named on status line 2, every global shown; the
// user turns the test tone off on the MPX screen and the banner goes.
TEST_F(RunDeviceTest, RefusedNameIsUsedForTheRunAndShowsTheGlobals) {
    for (const char* name : {"Studio-1", "NUL"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(start_sim());
        ASSERT_NO_FATAL_FAILURE(
            start_app({"-devname", name, "-devip", "127.0.0.1"}, m_sim->port()));
        ASSERT_TRUE(n8test::wait_until(
            [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
        EXPECT_EQ(m_window->status_text(2), name);
        ASSERT_NE(m_window->devices()->selected(), nullptr);
        EXPECT_EQ(m_window->devices()->selected()->name, name);
        EXPECT_TRUE(m_window->devices()->selected_is_run_only());
        EXPECT_EQ(m_window->devices()->count(), 0) << "nothing stored";
        EXPECT_FALSE(QFile::exists(QDir(maps()).filePath(QString(name) + ".cfg")));

        EXPECT_TRUE(n8test::wait_until([&] { return banner(); }, 5000))
            << "the test tone is on air: the banner must say so";

        tcTouchy::tsResponderGuard yes(
            [](const tcTouchy::tsRequest&) { return tcTouchy::accept("Yes"); });
        tcAP3Bench& bench = *m_window->ap_bench();
        ASSERT_TRUE(n8test::click_object(bench, "FLOW_MPX_BTN"));
        ASSERT_TRUE(n8test::click_object(bench, "MPX_DLY_TEST_BTN"));
        ASSERT_TRUE(n8test::wheel_object(bench, "MPX_TEST_ENABLE_KNOB", -1));
        EXPECT_TRUE(n8test::wait_until(
            [&] { return m_sim->processor().global_entry(GLOBAL_TEST_TONE).raw == 0; }));
        EXPECT_TRUE(n8test::wait_until([&] { return !banner(); }, 2000));

        m_window.reset();
        m_globals.reset();
        m_sim->stop();
        m_sim.reset();
    }
}

// Another case of a stored name is that device (the list counts them as one name): it is
// selected and its own address and port are used.
TEST_F(RunDeviceTest, OtherCaseOfAStoredNameUsesThatDevice) {
    ASSERT_NO_FATAL_FAILURE(start_sim());
    {
        tcDeviceList list(maps());
        tsDevice d;
        d.name = "Studio A";
        d.ip_addr = "127.0.0.1";
        d.port = m_sim->port();
        ASSERT_EQ(list.add(d), tcDeviceList::DEV_OK);
    }
    ASSERT_NO_FATAL_FAILURE(start_app({"-devname", "studio a"}, 0));
    ASSERT_NE(m_window->devices()->selected(), nullptr);
    EXPECT_EQ(m_window->devices()->selected()->name, "Studio A");
    EXPECT_EQ(m_window->coproc_port(), m_sim->port());
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
    EXPECT_EQ(m_window->status_text(2), "Studio A");
    EXPECT_EQ(m_window->devices()->count(), 1) << "no second device";
    EXPECT_TRUE(n8test::wait_until([&] { return banner(); }, 5000));
}
