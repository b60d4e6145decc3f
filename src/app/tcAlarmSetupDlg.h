#pragma once
// "Alarm Thresholds" (Setup): when the silence and temperature alarms go off - the level that
// counts as silence, how long it must last for a warning and for the alarm, how long sound
// must be back before a silence is over, the temperatures of the warning and the alarm - and
// whether an alarm raises a desktop notification while the window is in the background.
//
// Thread contract: GUI thread only.

#include "tcStationAlarms.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

class tcAlarmSetupDlg : public QDialog {
    Q_OBJECT
public:
    tcAlarmSetupDlg(const tcStationAlarms::tsConfig& config, bool notify,
                    QWidget* parent = nullptr);

    // The values as entered, over the rules' other settings of the config it was given.
    tcStationAlarms::tsConfig config() const;
    bool notify() const;

    // The fields, for tests: silence level, silence warning, silence alarm, recovery,
    // temperature warning, temperature alarm.
    enum teField {
        SILENCE_LEVEL,
        SILENCE_WARNING,
        SILENCE_ALARM,
        RECOVERY,
        TEMP_WARNING,
        TEMP_ALARM
    };
    static constexpr int FIELDS = 6;
    QDoubleSpinBox* field(int which) const { return m_fields[which]; }
    QCheckBox* notify_box() const { return m_notify; }

private:
    // Keeps each alarm at or above its warning, and says so under the fields.
    void check();

    tcStationAlarms::tsConfig m_base;
    QDoubleSpinBox* m_fields[FIELDS] = {};
    QCheckBox* m_notify = nullptr;
    QLabel* m_note = nullptr;
};
