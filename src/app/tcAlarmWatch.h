#pragma once
// The main window's side of the alarm rules: it feeds them from the meter tick (meters, the
// link, the test tone), turns a critical silence into the banner text, writes an event-log
// line when a silence alarm starts and when it ends, and raises a desktop notification for a
// new alarm while the window is not the active one (through the system tray where there is
// one; elsewhere it is only recorded).
//
// Thread contract: GUI thread only.

#include "tcStationAlarms.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QWidget;

class tcAlarmWatch : public QObject {
    Q_OBJECT
public:
    using tfClock = std::function<uint32_t()>; // the window's millisecond tick (wraps)
    using tfLine = std::function<void(const QString& text)>;

    // window: whose activity decides about notifications and whose icon the tray shows.
    tcAlarmWatch(QWidget* window, tfClock clock);
    ~tcAlarmWatch() override;

    void set_config(const tcStationAlarms::tsConfig& config) { m_rules.set_config(config); }
    // The window's clock was replaced: time goes on from its next reading, without a jump.
    void clock_replaced() { m_last_tick = m_clock ? m_clock() : 0; }
    void set_notify(bool on) { m_notify = on; }
    // Where event-log lines go (the processor's event log).
    void set_event_log(tfLine sink) { m_event_log = std::move(sink); }
    // The device name that notifications mention.
    void set_device_name(const QString& name) { m_device = name; }

    // ---- input, from the meter tick ----
    void meters(const uint8_t* msg, int length) { m_rules.feed_meters(msg, length); }
    // Link (tcStationAlarms::teLink) and test tone as they stand now; evaluates the rules and
    // updates the banner.
    void tick(int link, bool test_tone);

    // ---- output ----
    const tcStationAlarms& rules() const { return m_rules; }
    // "SILENCE ON FM OUTPUT 0:12" while a silence rule is critical (the first of FM, HD,
    // input), else empty.
    QString banner_text() const { return m_banner; }
    // Each rule's state as Link Status lists it, in rule order.
    QStringList state_texts() const;
    // Notifications raised so far and the newest one's text (tests; also where no tray is).
    int notifications() const { return m_notifications; }
    QString last_notification() const { return m_last_notification; }

    // Event-log texts.
    static QString silence_started_text(int output, double run_s, double level_db);
    // link: the link when it ended (tcStationAlarms::teLink); down or off ends the watch, not
    // the silence, and the line says so.
    static QString silence_ended_text(int output, double run_s, int link);

signals:
    void sig_banner_changed(const QString& text);

private:
    void changed(const tcStationAlarms::tsChange& change);
    void notify(const QString& text);
    void update_banner();

    QPointer<QWidget> m_window;
    tfClock m_clock;
    uint32_t m_last_tick = 0;
    int64_t m_ms = 0; // the tick unwrapped
    tcStationAlarms m_rules;
    tfLine m_event_log;
    QString m_device;
    QString m_banner;
    bool m_notify = true;
    int m_notifications = 0;
    QString m_last_notification;
    QSystemTrayIcon* m_tray = nullptr; // child; created for the first notification
};
