/*
 * Feeds the alarm rules from the meter tick and turns what they find into a banner, event-log
 * lines and desktop notifications. The banner is polled from the rules after each evaluation,
 * while log lines and notifications come from changed(), the listener the rules call. Time reaches
 * the rules as a 64-bit count unwrapped from the window's 32-bit tick, and it moves on only when
 * they read it.
 */
#include "tcAlarmWatch.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

QString duration(double seconds) {
    return QString::fromStdString(tcStationAlarms::duration_text(seconds));
}

// A plain red disc where the window has no icon: the tray refuses to show an empty one.
QIcon alarm_icon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(200, 24, 16));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    return QIcon(pm);
}

} // namespace

// The clock, its last reading and m_ms are declared before m_rules, so they are ready should the
// rules ask for the time while being built. Keep that order in the class.
tcAlarmWatch::tcAlarmWatch(QWidget* window, tfClock clock)
    : QObject(window), m_window(window), m_clock(std::move(clock)),
      m_last_tick(m_clock ? m_clock() : 0), m_rules(tcStationAlarms::tsConfig(), [this] {
          // The window's tick wraps after 49 days; the rules want a clock that never does.
          const uint32_t now = m_clock ? m_clock() : 0;
          // The unsigned difference is right across a wrap: from 4294967290 to 4 gives 10 ms. It
          // holds as long as the clock is read at least once per wrap.
          m_ms += int64_t(uint32_t(now - m_last_tick));
          m_last_tick = now;
          return m_ms;
      }) {
    m_rules.set_listener([this](const tcStationAlarms::tsChange& c) { changed(c); });
}

tcAlarmWatch::~tcAlarmWatch() {
    // The members declared after m_rules, such as the log sink and the texts, are destroyed before
    // it. Without the listener no late change can reach changed() and use them.
    m_rules.set_listener(nullptr);
}

void tcAlarmWatch::tick(int link, bool test_tone) {
    // Link and tone are set before the evaluation so that it judges the present situation; the
    // banner comes last because it reads the resulting states.
    m_rules.set_link(link);
    m_rules.set_test_tone(test_tone);
    m_rules.evaluate();
    update_banner();
}

void tcAlarmWatch::update_banner() {
    QString text;
    // Stops at the first critical output, so the banner names one output even when several are
    // silent.
    for (int o = 0; o < tcStationAlarms::OUTPUTS && text.isEmpty(); ++o) {
        if (m_rules.rule(tcStationAlarms::silence_rule(o)).state != tcStationAlarms::STATE_CRITICAL)
            continue;
        text = QString("SILENCE ON %1 %2")
                   .arg(QString::fromLatin1(tcStationAlarms::output_title(o)).toUpper(),
                        duration(m_rules.silence(o).run_s));
    }
    // The text includes the running duration, so in a silence it changes as the shown time
    // advances. The signal goes out for each new text, also for the change to empty that ends the
    // banner.
    if (text == m_banner)
        return;
    m_banner = text;
    emit sig_banner_changed(m_banner);
}

QString tcAlarmWatch::silence_started_text(int output, double run_s, double level_db) {
    return QString("%1: below %2 dBFS for %3")
        .arg(
            QString::fromLatin1(tcStationAlarms::rule_title(tcStationAlarms::silence_rule(output))))
        .arg(level_db, 0, 'f', 1)
        .arg(duration(run_s));
}

QString tcAlarmWatch::silence_ended_text(int output, double run_s, int link) {
    const QString title =
        QString::fromLatin1(tcStationAlarms::rule_title(tcStationAlarms::silence_rule(output)));
    if (link == tcStationAlarms::LINK_DOWN || link == tcStationAlarms::LINK_OFF)
        return QString("%1 no longer watched after %2: %3")
            .arg(title, duration(run_s),
                 link == tcStationAlarms::LINK_OFF ? QString("off line") : QString("link down"));
    return QString("%1 ended after %2").arg(title, duration(run_s));
}

void tcAlarmWatch::changed(const tcStationAlarms::tsChange& c) {
    using A = tcStationAlarms;
    if (A::is_silence_rule(c.rule)) {
        // The silence rules are numbered in output order from RULE_SILENCE_FM, so the difference
        // is the output index.
        const int output = c.rule - A::RULE_SILENCE_FM;
        QString line;
        // A change that neither enters nor leaves the critical state, such as from OK to a
        // warning, leaves the line empty and is not logged.
        if (c.to == A::STATE_CRITICAL)
            line = silence_started_text(output, c.run_s, m_rules.config().silence_level_db);
        else if (c.from == A::STATE_CRITICAL)
            line = silence_ended_text(output, c.run_s, m_rules.link());
        if (!line.isEmpty() && m_event_log)
            m_event_log(line);
    }
    // The link and the meter stream have their own indicator on the window; the audio and
    // the box itself are what nobody sees while the window is in the background.
    const bool audio_or_box =
        A::is_silence_rule(c.rule) || c.rule == A::RULE_TEMPERATURE || c.rule == A::RULE_TEST_TONE;
    // Only the step into the critical state notifies; a report from a rule that was already
    // critical does not raise a second one.
    if (audio_or_box && c.to == A::STATE_CRITICAL && c.from != A::STATE_CRITICAL) {
        QString text = QString::fromLatin1(A::rule_title(c.rule));
        if (A::is_silence_rule(c.rule))
            text += QString(" for %1").arg(duration(c.run_s));
        else if (c.rule == A::RULE_TEMPERATURE)
            text += QString(": %1 C").arg(double(m_rules.last().temperature_c), 0, 'f', 1);
        notify(text);
    }
}

void tcAlarmWatch::notify(const QString& text) {
    // A notification dropped here is neither counted nor remembered. Past this point count and
    // text are updated even if no tray message can follow.
    if (!m_notify || (m_window && m_window->isActiveWindow()))
        return;
    ++m_notifications;
    m_last_notification = m_device.isEmpty() ? text : QString("%1 - %2").arg(m_device, text);
    qInfo().noquote() << "Alarm:" << m_last_notification;
    // Tray icons need a full QApplication. Under a plain core application the cast gives null and
    // the notification ends with the log output above.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // Built once and kept, so the click handlers are connected a single time however many
    // notifications follow.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        const QIcon icon = m_window ? m_window->windowIcon() : QIcon();
        m_tray->setIcon(icon.isNull() ? alarm_icon() : icon);
        m_tray->setToolTip(QStringLiteral("Solvane N8 Remote App"));
        // A click on the message or the icon brings the window forward.
        auto raise = [this] {
            if (m_window) {
                // Restored first, because raising alone does not bring back a minimised window.
                m_window->showNormal();
                m_window->raise();
                m_window->activateWindow();
            }
        };
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, raise);
        connect(m_tray, &QSystemTrayIcon::activated, this, raise);
    }
    m_tray->show();
    m_tray->showMessage(QStringLiteral("Solvane N8 Remote App"), m_last_notification,
                        QSystemTrayIcon::Warning, 15000);
}

QStringList tcAlarmWatch::state_texts() const {
    using A = tcStationAlarms;
    QStringList out;
    for (int r = 0; r < A::RULES; ++r) {
        const A::tsRuleStatus& s = m_rules.rule(r);
        QString text = QString::fromLatin1(A::state_name(s.state));
        // The time in the state comes in milliseconds and the formatter takes seconds: 12000 is
        // passed as 12.0.
        if (s.state != A::STATE_OK)
            text += QString(" for %1").arg(duration(double(m_rules.in_state_ms(r)) / 1000.0));
        if (A::is_silence_rule(r)) {
            const A::tsSilenceStatus& q = m_rules.silence(r - A::RULE_SILENCE_FM);
            // The silent flag is read apart from the rule's state, so a line can carry up to three
            // times: in this state, of the present silence, and of all silences together.
            if (q.silent)
                text += QString(", silent %1").arg(duration(q.run_s));
            text += QString(" (%1 silent in all)").arg(duration(q.total_s));
        } else if (r == A::RULE_TEMPERATURE && m_rules.last().have_meters) {
            text += QString(", %1 C").arg(double(m_rules.last().temperature_c), 0, 'f', 1);
        }
        out << text;
    }
    return out;
}
