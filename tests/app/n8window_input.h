#pragma once
// The main window with the built-in skin against the simulator, driven the way a user drives
// it: mouse clicks, wheel turns and keys sent to the window as input events, dialogs answered
// through the dialog responder or typed into on screen.

#include "tcAPBench.h"
#include "tcApMessages.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcDeviceList.h"
#include "tcGlobals.h"
#include "tcGuiObject.h"
#include "tcSettings.h"
#include "tcSimServer.h"
#include "tcTouchy.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace n8test {

class tcWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        m_data = m_tmp.filePath("data");
        n8_init_app_resources();
    }
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }

    void start_sim(tsSimOptions o = tsSimOptions()) {
        o.port = m_sim_port;
        o.quiet = !qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.meters_over_tcp = true;
        o.meter_rate = 5;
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

    // A device of the device list at a port on this machine.
    void add_device(const QString& name, uint16_t port) {
        tcDeviceList list(QDir(m_data).filePath("maps"));
        list.load();
        tsDevice d;
        d.name = name;
        d.ip_addr = "127.0.0.1";
        d.port = port;
        ASSERT_EQ(list.add(d), tcDeviceList::DEV_OK);
    }

    // The app pointed at the simulator as device "Sim", its window shown with the built-in
    // skin and active (shortcuts need an active window), on line with the processor's settings.
    tcApWidget& start_app() {
        add_device("Sim", m_sim_port);
        const QStringList args{"/opt/n8/n8remote", "-data",    m_data, "-nic",
                               "127.0.0.1",        "-devname", "Sim"};
        n8test::start_app(m_globals, m_window, args, 0);
        EXPECT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        EXPECT_TRUE(
            wait_until([&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 10000));
        // The processor's settings are in once its settings name shows.
        EXPECT_TRUE(wait_until([&] { return m_window->status_text(3) != "--------"; }, 5000));
        return *m_window;
    }

    // The visible skin object of that name (null when none shows).
    tcGuiObject* visible(const char* name) const {
        for (tcGuiObject* o : m_window->ap_bench()->find_objects(QString::fromLatin1(name))) {
            if (o->visible())
                return o;
        }
        return nullptr;
    }
    // The window point at the centre of an object.
    QPoint centre(const tcGuiObject* o) const {
        const QPoint c = o->rect().center();
        const tcAP3Bench* b = m_window->ap_bench();
        return QPoint(int(c.x() * b->scale_x() + 0.5), int(c.y() * b->scale_y() + 0.5));
    }
    void click(const char* name) {
        tcGuiObject* o = visible(name);
        ASSERT_NE(o, nullptr) << name << " does not show";
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre(o));
    }
    // One wheel notch (up for steps > 0) with the pointer over the object.
    void wheel(const char* name, int steps) {
        tcGuiObject* o = visible(name);
        ASSERT_NE(o, nullptr) << name << " does not show";
        const QPoint at = centre(o);
        QTest::mouseMove(m_window.get(), at);
        for (int i = 0; i < std::abs(steps); ++i) {
            QWheelEvent e(QPointF(at), QPointF(m_window->mapToGlobal(at)), QPoint(),
                          QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_window.get(), &e);
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(m_window.get(), k, mods);
    }

    // A value of the simulated processor as its display text, trimmed.
    QString sim_text(uint16_t id, bool global = false) const {
        SETTINGS preset;
        GLOBALS globals;
        tcParamRecord& rec = global ? static_cast<tcParamRecord&>(globals) : preset;
        const tcApMessages::tsValueEntry e =
            global ? m_sim->processor().global_entry(id) : m_sim->processor().live_entry(id);
        tcApMessages::apply_entry(rec, e, 0);
        return QString::fromLatin1(rec.current_text(id).c_str()).trimmed();
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    QString m_data;
    uint16_t m_sim_port = 0;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
};

} // namespace n8test
