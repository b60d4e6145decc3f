// Dead-air alarms in the app. Through the main window against the simulator: the thresholds
// set in Setup, "Alarm Thresholds..." (stored in n8pro.ini), a silence on the FM output that
// raises the red banner, an event-log line at its start and at its end with its length, a
// desktop notification while the window is in the background, Link Status listing every
// rule, and the banner gone once sound is back. On a test clock: the watch's texts, what a
// lost link says about a running silence, and notifications switched off.

#include "tcAPBench.h"
#include "tcAlarmSetupDlg.h"
#include "tcAlarmWatch.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcControlGroupMain.h"
#include "tcLinkStatusDlg.h"
#include "tcMeterDecoder.h"
#include "tcMeterRecv.h"
#include "tcSimMeters.h"

#include "n8g2g_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using A = tcStationAlarms;
using n8test::kNoMulticast;

// Types a value into a spin box as a user does: select all, type, Tab away.
void type_into(QDoubleSpinBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Fills "Alarm Thresholds" when it opens and presses Okay.
class tcAlarmSetupFiller : public QObject {
public:
    explicit tcAlarmSetupFiller(std::vector<std::pair<int, QString>> values)
        : m_values(std::move(values)) {
        qApp->installEventFilter(this);
    }
    ~tcAlarmSetupFiller() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        auto* dlg = qobject_cast<tcAlarmSetupDlg*>(obj);
        if (dlg && event->type() == QEvent::Show && !seen) {
            seen = true;
            QTimer::singleShot(0, dlg, [this, dlg] {
                for (const auto& [field, text] : m_values)
                    type_into(dlg->field(field), text);
                auto* box = dlg->findChild<QDialogButtonBox*>();
                QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        }
        return QObject::eventFilter(obj, event);
    }

private:
    std::vector<std::pair<int, QString>> m_values;
};

class AlarmsAppTest : public n8test::G2GAppTest {
protected:
    bool sim_log_has(const QRegularExpression& re, QString* found = nullptr) {
        for (const auto& e : m_sim->gui_peers()->log()) {
            const QString text = QString::fromStdString(e.text);
            if (re.match(text).hasMatch()) {
                if (found)
                    *found = text;
                return true;
            }
        }
        return false;
    }
    QString banner() const {
        return m_window->main_group() ? m_window->main_group()->alarm_banner() : QString();
    }
};

} // namespace

TEST_F(AlarmsAppTest, SilenceOnTheFmOutputRaisesTheBannerAndLogsItsStartAndEnd) {
    // Three seconds into the meter stream the FM output falls silent for three seconds.
    ASSERT_NO_FATAL_FAILURE(start_with([](tsSimOptions& o) {
        o.meter_rate = 20;
        o.silence_after_s = 3;
        o.silence_for_s = 3;
        o.silence_outputs = tcSimProgramme::SILENT_FM;
    }));
    // The event log lives with the front panels on the multicast group; without the group the
    // rest is still checked.
    const bool g2g = joined();

    // Setup: a warning after half a second, the alarm after one, over after one of sound.
    tcAlarmSetupFiller filler({{tcAlarmSetupDlg::SILENCE_WARNING, "0.5"},
                               {tcAlarmSetupDlg::SILENCE_ALARM, "1"},
                               {tcAlarmSetupDlg::RECOVERY, "1"}});
    QAction* entry = m_window->menu_action("Alarm Thresholds...");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_TRUE(filler.seen);
    EXPECT_EQ(m_globals->options().alarms.silence_critical_s, 1);
    EXPECT_EQ(m_globals->read_setting(SETTING_ALARMS_SILENCE_WARNING, 0.0).toDouble(), 0.5);
    EXPECT_EQ(m_globals->read_setting(SETTING_ALARMS_RECOVERY, 0.0).toDouble(), 1);
    EXPECT_EQ(m_window->alarm_watch()->rules().config().silence_critical_s, 1);

    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
    m_window->slot_link_status();
    ASSERT_NE(m_window->link_status_dialog(), nullptr);
    EXPECT_EQ(banner(), QString());

    // The silence: banner, event-log line, notification (the window is in the background).
    ASSERT_TRUE(n8test::wait_until([&] { return !banner().isEmpty(); }, 10000));
    EXPECT_TRUE(banner().startsWith("SILENCE ON FM OUTPUT 0:0")) << banner().toStdString();
    if (g2g) {
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                return sim_log_has(QRegularExpression("^Silence on FM output: below -50\\.0 dBFS "
                                                      "for 0:01 by "));
            },
            5000))
            << health_text();
    }
    EXPECT_GE(m_window->alarm_watch()->notifications(), 1);
    EXPECT_TRUE(m_window->alarm_watch()->last_notification().contains("Silence on FM output"));
    m_window->link_status_dialog()->refresh();
    const QString status = m_window->link_status_dialog()->text();
    EXPECT_TRUE(status.contains("Silence on FM output: critical for")) << status.toStdString();
    EXPECT_TRUE(status.contains("Silence on HD output: ok")) << status.toStdString();
    EXPECT_TRUE(status.contains("Temperature: ok")) << status.toStdString();

    // The banner is drawn over the brand in the alarm's red.
    const QRect r = m_window->main_group()->banner_rect();
    const QImage shot = m_window->grab(r).toImage();
    const QColor edge = shot.pixelColor(4, shot.height() / 2);
    EXPECT_GT(edge.red(), 150);
    EXPECT_LT(edge.green(), 80);

    // Sound back: the banner goes, the end is logged with the silence's length.
    ASSERT_TRUE(n8test::wait_until([&] { return banner().isEmpty(); }, 10000));
    if (g2g) {
        QString ended;
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                return sim_log_has(
                    QRegularExpression("^Silence on FM output ended after 0:0[234] by "), &ended);
            },
            5000))
            << health_text();
    }
    m_window->link_status_dialog()->refresh();
    EXPECT_TRUE(m_window->link_status_dialog()->text().contains("Silence on FM output: ok ("));
    EXPECT_EQ(m_window->alarm_watch()->rules().rule(A::RULE_SILENCE_HD).raised, 0u);
    if (!g2g)
        GTEST_SKIP() << kNoMulticast << " (the event-log lines were not checked)";
}

// ---------------------------------------------------------------- the watch on a test clock

namespace {

// A meter message with every level at db, FM at fm_db.
std::vector<uint8_t> meter_message(float fm_db, float db = -18) {
    std::vector<uint8_t> m(tcMeterRecv::SHORT_MSG_SIZE, 0);
    std::memcpy(m.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    m[tcMeterDecoder::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    auto byte = [](float v) { return uint8_t(std::clamp(std::lround(255 + 4 * v), 0L, 255L)); };
    std::memset(&m[tcMeterDecoder::OFS_INPUT], byte(db), 20);
    m[tcMeterDecoder::OFS_OUTPUT] = m[tcMeterDecoder::OFS_OUTPUT + 1] = byte(fm_db);
    return m;
}

class AlarmWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_watch = new tcAlarmWatch(m_window.get(), [this] { return m_now; });
        m_watch->set_device_name("Studio A");
        m_watch->set_event_log([this](const QString& line) { m_lines << line; });
    }
    // Meter frames every 100 ms (the meter tick) for seconds at fm_db.
    void play(double seconds, float fm_db, int link = A::LINK_UP) {
        const std::vector<uint8_t> m = meter_message(fm_db);
        for (int i = 0; i < int(std::lround(seconds * 10)); ++i) {
            m_watch->meters(m.data(), int(m.size()));
            m_watch->tick(link, false);
            m_now += 100;
        }
    }
    uint32_t m_now = 0xFFFFF000u; // the window's tick wraps during the tests
    std::unique_ptr<QWidget> m_window;
    tcAlarmWatch* m_watch = nullptr;
    QStringList m_lines;
};

} // namespace

TEST_F(AlarmWatchTest, BannerLogLinesAndNotificationsFollowTheSilence) {
    QSignalSpy banners(m_watch, &tcAlarmWatch::sig_banner_changed);
    play(2, -18);
    play(12.5, -70);
    EXPECT_EQ(m_watch->banner_text(), "SILENCE ON FM OUTPUT 0:12");
    EXPECT_EQ(m_lines, QStringList{"Silence on FM output: below -50.0 dBFS for 0:10"});
    EXPECT_EQ(m_watch->notifications(), 1);
    EXPECT_EQ(m_watch->last_notification(), "Studio A - Silence on FM output for 0:10");
    // One banner change a second, not one a tick.
    EXPECT_EQ(banners.count(), 3);
    const QStringList states = m_watch->state_texts();
    ASSERT_EQ(states.size(), A::RULES);
    EXPECT_EQ(states[A::RULE_SILENCE_FM], "critical for 0:02, silent 0:12 (0:12 silent in all)");
    EXPECT_EQ(states[A::RULE_SILENCE_HD], "ok (0:00 silent in all)");

    play(3, -18);
    EXPECT_EQ(m_watch->banner_text(), "");
    EXPECT_EQ(m_lines.last(), "Silence on FM output ended after 0:12");

    // A lost link ends the watch, not the silence: the line says which.
    play(11, -70);
    ASSERT_FALSE(m_watch->banner_text().isEmpty());
    m_watch->tick(A::LINK_DOWN, false);
    EXPECT_EQ(m_watch->banner_text(), "");
    EXPECT_EQ(m_lines.last(), "Silence on FM output no longer watched after 0:11: link down");
    // Off line by choice says that.
    play(11, -70);
    m_watch->tick(A::LINK_OFF, false);
    EXPECT_EQ(m_lines.last(), "Silence on FM output no longer watched after 0:11: off line");
}

TEST_F(AlarmWatchTest, NotificationsOnlyWhenWantedAndForTheAudioAndTheBox) {
    m_watch->set_notify(false);
    play(11, -70);
    EXPECT_EQ(m_watch->notifications(), 0);
    EXPECT_EQ(m_lines.size(), 1) << "the event log is kept regardless";
    m_watch->set_notify(true);
    // The link's own troubles show on the window's indicator, not on the desktop.
    m_watch->tick(A::LINK_DOWN, false);
    m_now += 60000;
    m_watch->tick(A::LINK_DOWN, false);
    EXPECT_EQ(m_watch->rules().rule(A::RULE_LINK_DOWN).state, A::STATE_CRITICAL);
    EXPECT_EQ(m_watch->notifications(), 0);
    // Heat does.
    std::vector<uint8_t> hot = meter_message(-18);
    hot[tcMeterDecoder::OFS_TEMP_ALARM] = 1;
    const float c = 83.5f;
    std::memcpy(&hot[tcMeterDecoder::OFS_TEMPERATURE], &c, 4);
    m_watch->tick(A::LINK_UP, false);
    m_watch->meters(hot.data(), int(hot.size()));
    m_watch->tick(A::LINK_UP, false);
    EXPECT_EQ(m_watch->notifications(), 1);
    EXPECT_EQ(m_watch->last_notification(), "Studio A - Temperature: 83.5 C");
}

TEST(AlarmSetupDlg, ShowsTheConfigAndGivesBackWhatWasEntered) {
    A::tsConfig c;
    c.silence_level_db = -45;
    c.stalled_critical_s = 30; // not on the dialog: kept as it was
    tcAlarmSetupDlg dlg(c, false);
    EXPECT_EQ(dlg.field(tcAlarmSetupDlg::SILENCE_LEVEL)->value(), -45);
    EXPECT_EQ(dlg.field(tcAlarmSetupDlg::SILENCE_ALARM)->value(), 10);
    EXPECT_FALSE(dlg.notify_box()->isChecked());
    type_into(dlg.field(tcAlarmSetupDlg::SILENCE_ALARM), "30");
    type_into(dlg.field(tcAlarmSetupDlg::TEMP_WARNING), "65");
    QTest::mouseClick(dlg.notify_box(), Qt::LeftButton);
    const A::tsConfig out = dlg.config();
    EXPECT_EQ(out.silence_critical_s, 30);
    EXPECT_EQ(out.temperature_warning_c, 65);
    EXPECT_EQ(out.stalled_critical_s, 30);
    EXPECT_TRUE(dlg.notify());
    // An alarm set below its warning comes with the warning.
    type_into(dlg.field(tcAlarmSetupDlg::SILENCE_ALARM), "2");
    EXPECT_EQ(dlg.config().silence_critical_s, 5);
}
