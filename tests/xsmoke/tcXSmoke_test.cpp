// The real program on a real X server. Each test starts its own Xvfb (-displayfd, so that
// display numbers never collide), n8sim on a free port and n8remote on that display, drives
// the window with synthetic X input (XTest) and reads the processor's state back with n8ctl.
// Where the controls sit comes from the same skin laid out in this process, off screen.

#include "tcXInput.h"

#include "tcAPBench.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcDeviceList.h"
#include "tcGuiObject.h"
#include "tcOnAirGuard.h"
#include "tcTouchyDlg.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// Generous: the machine running the tests may be busy with other work.
constexpr int START_MS = 60000;
constexpr int STEP_MS = 30000;

struct tsPlace {
    int screen, page;
    const char* name;
};

// The centres of controls in the skin's own coordinates, found by laying the skin out in an
// off-screen window of this process and showing each control's screen.
std::map<QString, QPoint> skin_centres(const QString& data, const std::vector<tsPlace>& places,
                                       QSize* bench) {
    std::map<QString, QPoint> out;
    n8_init_app_resources();
    std::unique_ptr<tcAppGlobal> globals;
    std::unique_ptr<AP3Widget> window;
    n8test::start_app(globals, window, {"/opt/n8/n8remote", "-data", data, "-nic", "127.0.0.1"}, 0);
    if (window->load_skin(N8_DEFAULT_SKIN, false) != 0)
        return out;
    tcAP3Bench* b = window->ap_bench();
    *bench = b->bench_size();
    for (const tsPlace& p : places) {
        if (p.screen >= 0)
            b->show_screen_page(p.screen, p.page);
        for (tcGuiObject* o : b->find_objects(QString::fromLatin1(p.name))) {
            if (o->visible())
                out[QString::fromLatin1(p.name)] = o->rect().center();
        }
    }
    window.reset();
    globals.reset();
    return out;
}

class XSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (./go installs the xvfb package)";
        ASSERT_TRUE(m_tmp.isValid());
        m_data = m_tmp.filePath("data");

        // Xvfb writes the number of the display it chose to its standard output.
        m_xvfb.start(xvfb, {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        ASSERT_TRUE(m_xvfb.waitForStarted(START_MS)) << m_xvfb.errorString().toStdString();
        QByteArray number;
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                number += m_xvfb.readAllStandardOutput();
                return number.contains('\n');
            },
            START_MS))
            << "Xvfb named no display: " << m_xvfb.readAllStandardError().toStdString();
        m_display = ":" + QString::fromLatin1(number.trimmed());
        QString error;
        ASSERT_TRUE(m_x.open(m_display, &error)) << error.toStdString();

        m_sim.start(N8SIM_PATH, {"--port", "0", "--nic", "127.0.0.1", "--no-gui-peers",
                                 "--meter-rate", "2", "--verbose"});
        const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        QRegularExpressionMatch m;
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                m_sim_out += m_sim.readAllStandardOutput();
                m = listening.match(QString::fromLatin1(m_sim_out));
                return m.hasMatch();
            },
            START_MS))
            << "n8sim did not start: " << m_sim.readAllStandardError().toStdString();
        m_port = m.captured(1).toUShort();
    }

    void TearDown() override {
        m_x.close();
        for (QProcess* p : {&m_app, &m_sim, &m_xvfb}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(STEP_MS))
                p->kill();
            p->waitForFinished(STEP_MS);
        }
    }

    // Lays the skin out here, then starts the program on the display as device "Sim" at the
    // simulator's port and waits until it is on line with its window shown.
    void start_app(const std::vector<tsPlace>& places) {
        QSize bench;
        m_centres = skin_centres(m_tmp.filePath("layout"), places, &bench);
        for (const tsPlace& p : places)
            ASSERT_TRUE(m_centres.count(p.name)) << p.name << " is not on its screen";
        {
            tcDeviceList list(QDir(m_data).filePath("maps"));
            tsDevice d;
            d.name = "Sim";
            d.ip_addr = "127.0.0.1";
            d.port = m_port;
            ASSERT_EQ(list.add(d), tcDeviceList::DEV_OK);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        m_app.setProcessEnvironment(env);
        m_app.setWorkingDirectory(m_tmp.path());
        m_app.start(N8REMOTE_PATH,
                    {"-data", m_data, "-nic", "127.0.0.1", "-devname", "Sim", "--skin", "default"});
        ASSERT_TRUE(m_app.waitForStarted(START_MS));
        // The app asks for meters when it goes on line: that request proves it is on line.
        const QRegularExpression online("RX [0-9A-F]{4} meters (over TCP )?request");
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                m_sim_out += m_sim.readAllStandardOutput();
                return online.match(QString::fromLatin1(m_sim_out)).hasMatch();
            },
            START_MS))
            << "n8remote did not go on line: " << m_app.readAllStandardError().toStdString();
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                for (const tcXInput::tsWindow& w : m_x.windows()) {
                    if (w.rect.width() >= bench.width() / 2) {
                        m_main = w;
                        return true;
                    }
                }
                return false;
            },
            START_MS))
            << "no main window on " << m_display.toStdString();
        m_scale_x = double(m_main.rect.width()) / bench.width();
        m_scale_y = double(m_main.rect.height()) / bench.height();
    }

    // Where a control of the skin is on the screen now.
    QPoint at(const char* name) const {
        const QPoint c = m_centres.at(QString::fromLatin1(name));
        return m_main.rect.topLeft() +
               QPoint(int(c.x() * m_scale_x + 0.5), int(c.y() * m_scale_y + 0.5));
    }

    // The windows shown now; an action's dialog is the one that was not among them.
    std::set<unsigned long> shown() const {
        std::set<unsigned long> ids;
        for (const tcXInput::tsWindow& w : m_x.windows())
            ids.insert(w.id);
        return ids;
    }
    // The topmost window that was not shown before: the dialog the app opened. Given the
    // keyboard.
    bool wait_dialog(const std::set<unsigned long>& before, tcXInput::tsWindow* dialog) {
        const bool found = n8test::wait_until(
            [&] {
                const std::vector<tcXInput::tsWindow> now = m_x.windows();
                for (auto it = now.rbegin(); it != now.rend(); ++it) {
                    if (!before.count(it->id)) {
                        *dialog = *it;
                        return true;
                    }
                }
                return false;
            },
            STEP_MS);
        if (found)
            m_x.focus(dialog->id);
        return found;
    }
    bool wait_gone(const tcXInput::tsWindow& dialog) {
        return n8test::wait_until([&] { return !shown().count(dialog.id); }, STEP_MS);
    }

    // The windows on the display, for failure messages.
    std::string windows() const {
        QString out;
        for (const tcXInput::tsWindow& w : m_x.windows())
            out += QString(" [%1: %2,%3 %4x%5]")
                       .arg(w.id == m_main.id ? "main" : QString::number(w.id))
                       .arg(w.rect.x())
                       .arg(w.rect.y())
                       .arg(w.rect.width())
                       .arg(w.rect.height());
        return out.toStdString();
    }

    // The processor's value of a parameter as n8ctl prints it.
    QString ctl_get(const char* param, bool raw = false) {
        QProcess ctl;
        QStringList args{"--host", QString("127.0.0.1:%1").arg(m_port), "get", param};
        if (raw)
            args << "--raw";
        ctl.start(N8CTL_PATH, args);
        if (!ctl.waitForFinished(STEP_MS))
            return QString();
        return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
    }
    bool wait_ctl(const char* param, const QString& want, bool raw = false) {
        return n8test::wait_until([&] { return ctl_get(param, raw).endsWith(want); }, STEP_MS);
    }

    QTemporaryDir m_tmp;
    QString m_data;
    QProcess m_xvfb, m_sim, m_app;
    QByteArray m_sim_out;
    QString m_display;
    uint16_t m_port = 0;
    tcXInput m_x;
    tcXInput::tsWindow m_main;
    double m_scale_x = 1, m_scale_y = 1;
    std::map<QString, QPoint> m_centres;
};

TEST_F(XSmokeTest, TypedValueOnAKnob) {
    start_app({{-1, -1, "FLOW_AGC_BTN"}, {4, -1, "AGC_DRIVE_KNOB"}});
    m_x.click(at("FLOW_AGC_BTN"));
    const std::set<unsigned long> before = shown();
    m_x.double_click(at("AGC_DRIVE_KNOB"));
    tcXInput::tsWindow keypad;
    ASSERT_TRUE(wait_dialog(before, &keypad)) << "no keypad:" << windows();
    m_x.key("a", true);
    m_x.type("3.5");
    m_x.key("Return");
    EXPECT_TRUE(wait_gone(keypad)) << windows();
    EXPECT_TRUE(wait_ctl("0x340E", "+ 3.5 dB")) << ctl_get("0x340E").toStdString();
}

TEST_F(XSmokeTest, WheelOverTheTestToneAsksFirst) {
    start_app(
        {{-1, -1, "FLOW_MPX_BTN"}, {11, -1, "MPX_DLY_TEST_BTN"}, {11, 2, "MPX_TEST_ENABLE_KNOB"}});
    ASSERT_TRUE(wait_ctl("0x0204", "0", true));
    m_x.click(at("FLOW_MPX_BTN"));
    m_x.click(at("MPX_DLY_TEST_BTN"));

    // Escape answers No: the tone stays off.
    const std::set<unsigned long> before = shown();
    m_x.wheel(at("MPX_TEST_ENABLE_KNOB"), 1);
    tcXInput::tsWindow question;
    ASSERT_TRUE(wait_dialog(before, &question)) << "no question:" << windows();
    m_x.key("Escape");
    ASSERT_TRUE(wait_gone(question)) << windows();
    EXPECT_TRUE(wait_ctl("0x0204", "0", true));

    // "Yes", where the same question laid out here has it: the tone goes on air.
    m_x.wheel(at("MPX_TEST_ENABLE_KNOB"), 1);
    ASSERT_TRUE(wait_dialog(before, &question)) << "no question:" << windows();
    tcTouchyQuestion same(nullptr, tcOnAirGuard::TITLE,
                          tcOnAirGuard::question(tcOnAirGuard::GLOBAL_TEST_TONE, 0, 1));
    ASSERT_EQ(same.size(), question.rect.size()) << "the question is laid out differently";
    m_x.click(question.rect.topLeft() + same.button("Yes")->geometry().center());
    ASSERT_TRUE(wait_gone(question)) << windows();
    EXPECT_TRUE(wait_ctl("0x0204", "1", true)) << ctl_get("0x0204", true).toStdString();
}

} // namespace
