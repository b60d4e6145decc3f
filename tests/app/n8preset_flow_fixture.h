#pragma once
// The main window with the built-in skin against an in-process simulator, driven the way a
// user drives it: clicks and wheel notches on the skin's objects, keys and clicks in the
// dialogs. Shared by the preset flow tests (save, take, library paste).

#include "tcAPBench.h"
#include "tcApIfaceN8.h"
#include "tcApMessages.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGuiDisplay.h"
#include "tcGuiObject.h"
#include "tcLiveSettings.h"
#include "tcParamTable.h"
#include "tcSettings.h"
#include "tcSimServer.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace n8test {

class PresetFlowTest : public ::testing::Test {
protected:
    // The simulator's slot 004: unlocked, made at the factory.
    static constexpr int ALT_EDGE = 3;
    static constexpr uint16_t INPUT_GAIN = 0x3100; // "INP_ANA_GAIN_KNOB" on the Input screen

    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        n8_init_app_resources();
    }
    void TearDown() override {
        if (m_other >= 0)
            ::close(m_other);
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }

    // Simulator, globals and window with the built-in skin, on line with the processor's
    // running preset and every slot summary shown.
    tcApWidget& start() {
        tsSimOptions o;
        o.port = 0;
        o.quiet = !qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.verbose = qEnvironmentVariableIsSet("N8SIM_VERBOSE");
        o.meters_over_tcp = true;
        o.meter_rate = 20;
        o.ping_ms = 1000;
        o.report_wait_ms = 50;
        m_sim = std::make_unique<tcSimServer>(o);
        EXPECT_EQ(m_sim->start(), 0) << m_sim->error();
        const QStringList args{"/opt/n8/n8remote",
                               "-data",
                               m_tmp.filePath("data"),
                               "-nic",
                               "127.0.0.1",
                               "-devname",
                               "Sim",
                               "-devip",
                               "127.0.0.1"};
        start_app(m_globals, m_window, args, m_sim->port());
        EXPECT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        m_window->show();
        int used = 0;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s)
            used += m_sim->processor().slot_summary(s).valid;
        EXPECT_TRUE(wait_until(
            [&] {
                return m_window->conn_state() == tcApWidget::CONN_ONLINE &&
                       field_text() == name_of(m_sim->processor().current_summary()) &&
                       used_slots() == used;
            },
            10000))
            << field_text().toStdString();
        return *m_window;
    }

    static QString name_of(const tsPresetSummary& s) {
        char name[tsPresetSummary::NAME_LEN + 1];
        s.name_text(name);
        return QString::fromLatin1(name);
    }
    int used_slots() const {
        int n = 0;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s)
            n += m_globals->preset_summary(s).valid ? 1 : 0;
        return n;
    }
    int first_empty_slot() const {
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s) {
            if (!m_globals->preset_summary(s).valid)
                return s;
        }
        return -1;
    }

    // --- the skin surface -----------------------------------------------------------------
    tcGuiObject* visible_object(const char* name) const {
        for (tcGuiObject* o : m_window->ap_bench()->find_objects(name)) {
            if (o->visible())
                return o;
        }
        return nullptr;
    }
    // The centre of a skin object in window pixels.
    QPoint point_of(const char* name) const {
        tcGuiObject* o = visible_object(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o)
            return QPoint();
        const QPointF c = QRectF(o->rect()).center();
        return QPoint(int(c.x() * m_window->ap_bench()->scale_x()),
                      int(c.y() * m_window->ap_bench()->scale_y()));
    }
    void click(const char* name) {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, point_of(name));
    }
    // The pointer moves over the object, then the wheel turns by notches (up is positive).
    void wheel(const char* name, int notches) {
        const QPoint p = point_of(name);
        QMouseEvent move(QEvent::MouseMove, p, m_window->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &move);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent e(QPointF(p), QPointF(m_window->mapToGlobal(p)), QPoint(),
                          QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_window.get(), &e);
        }
    }
    // What the preset line on the surface says, and its colour state (0 normal, else the
    // modified colour).
    QString field_text() const {
        tcGuiObject* o = visible_object("STAT_PRESET_DSPY");
        return o ? QString::fromLatin1(o->text().c_str()).trimmed() : QString();
    }
    int field_state() const {
        tcGuiObject* o = visible_object("STAT_PRESET_DSPY");
        return o && o->type() == GUI_DISPLAY ? static_cast<tcGuiDisplay*>(o)->display_state() : -1;
    }

    // Everything the processor sent before now has reached the window. Version replies reach
    // the window merged (one signal may stand for several), so the requests go one at a time:
    // each round's signal stands for a later reply than the round before, and three rounds
    // outrun a probe's reply that was already on its way.
    void sync_with_processor() {
        ASSERT_NE(m_window->iface(), nullptr);
        for (int round = 0; round < 3; ++round) {
            QSignalSpy replies(m_window.get(), &tcApWidget::sig_recv_version);
            m_window->iface()->send_version_request();
            ASSERT_TRUE(wait_until([&] { return replies.count() >= 1; }));
        }
        QCoreApplication::processEvents();
    }

    // Live values as the wire carries them, keyed by parameter id in table order.
    std::vector<tcApMessages::tsValueEntry> live_entries() const {
        std::vector<tcApMessages::tsValueEntry> out;
        const SETTINGS* live = m_globals->live_settings()->settings(0);
        for (const tcApMessages::tsValueEntry& e : m_sim->processor().slot_entries(0)) {
            tcApMessages::tsValueEntry mine{};
            tcApMessages::entry_from_record(*live, e.id, &mine);
            out.push_back(mine);
        }
        return out;
    }
    // The processor's running values, in the same order.
    std::vector<tcApMessages::tsValueEntry> processor_entries() const {
        std::vector<tcApMessages::tsValueEntry> out;
        for (const tcApMessages::tsValueEntry& e : m_sim->processor().slot_entries(0))
            out.push_back(m_sim->processor().live_entry(e.id));
        return out;
    }
    static bool same_values(const std::vector<tcApMessages::tsValueEntry>& a,
                            const std::vector<tcApMessages::tsValueEntry>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].id != b[i].id || a[i].raw != b[i].raw)
                return false;
        }
        return true;
    }

    // A second client of the same processor (another remote copy) sets one preset value.
    void other_client_sets(uint16_t id, float value) {
        if (m_other < 0) {
            m_other = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(m_sim->port());
            sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::connect(m_other, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
            tcApMessages::tsGenericMsg open{};
            const int n = tcApMessages::build_open_iface(open, tcApMessages::PRODUCT_NAME);
            ASSERT_EQ(::send(m_other, open.bytes, size_t(n), MSG_NOSIGNAL), n);
        }
        SETTINGS edit;
        edit.set_float(id, value, 0);
        tcApMessages::tsGenericMsg msg{};
        tcApMessages::build_settings_frames(msg, edit, {id}, 0,
                                            [&](tcApMessages::tsGenericMsg& m, int len) {
                                                ::send(m_other, m.bytes, size_t(len), MSG_NOSIGNAL);
                                            });
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
    int m_other = -1;
};

} // namespace n8test
