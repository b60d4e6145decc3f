// The main window's alarm rules: made with the window, configured from the application store,
// fed on every meter tick with the meters, the link state and the test tone, shown as the
// banner of the main frame and in Link Status, and set up from the Setup menu.

#include "tcAlarmSetupDlg.h"
#include "tcAlarmWatch.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcControlGroupMain.h"
#include "tcGlobals.h"

namespace {
constexpr uint16_t GLOBAL_TEST_TONE = tcStationAlarms::GLOBAL_TEST_TONE; // "FM TEST "
} // namespace

void tcApWidget::create_alarms() {
    m_alarm_watch = new tcAlarmWatch(this, [this] { return m_clock(); });
    if (const tcAppGlobal* g = app_global()) {
        m_alarm_watch->set_config(g->options().alarms);
        m_alarm_watch->set_notify(g->options().alarm_notify);
    }
    m_alarm_watch->set_event_log([this](const QString& line) {
        if (tcAppGlobal* g = app_global(); g && !shutting_down())
            g->add_event_log(line.toUtf8().constData());
    });
    connect(m_alarm_watch, &tcAlarmWatch::sig_banner_changed, this, [this](const QString& text) {
        if (m_main_group)
            m_main_group->set_alarm_banner(text);
    });
}

int tcApWidget::alarm_link() const {
    if (!m_online)
        return tcStationAlarms::LINK_OFF;
    switch (m_state) {
    case CONN_ONLINE:
        return tcStationAlarms::LINK_UP;
    case CONN_NO_REPLY:
        return tcStationAlarms::LINK_NO_REPLY;
    default:
        return tcStationAlarms::LINK_DOWN;
    }
}

void tcApWidget::watch_alarms() {
    bool tone = false;
    if (const tcAppGlobal* g = app_global(); g && g->globals_record())
        tone = m_state == CONN_ONLINE && g->globals_record()->bool_value(GLOBAL_TEST_TONE);
    m_alarm_watch->set_device_name(m_status_text[1].trimmed());
    m_alarm_watch->tick(alarm_link(), tone);
}

void tcApWidget::slot_alarm_setup() {
    tcAppGlobal* g = app_global();
    const tcStationAlarms::tsConfig now = m_alarm_watch->rules().config();
    tcAlarmSetupDlg dlg(now, g ? g->options().alarm_notify : true, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const tcStationAlarms::tsConfig chosen = dlg.config();
    if (g) {
        g->set_alarm_config(chosen);
        g->set_alarm_notify(dlg.notify());
    }
    m_alarm_watch->set_config(chosen);
    m_alarm_watch->set_notify(dlg.notify());
}
