/*
 * Builds a form of number boxes from a table whose rows tie a caption, range and step to one
 * member of the alarm configuration. The constructor fills the boxes from a normalised copy of the
 * given config, and config() writes them over that same copy, so settings without a box pass
 * through unchanged. Value changes rerun check(), which only updates a note and does not alter or
 * refuse a value.
 */
#include "tcAlarmSetupDlg.h"

#include "tcVStyle.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One row of the form. The member pointer lets one loop load and another read back the thresholds,
// so a new field takes a row, a teField entry at the same position and a larger FIELDS.
struct tsFieldSpec {
    const char* caption;
    const char* suffix;
    double lo, hi, step;
    int decimals;
    double tcStationAlarms::tsConfig::*value;
};

// In teField order.
const tsFieldSpec kFields[tcAlarmSetupDlg::FIELDS] = {
    {"Silence below:", " dBFS", -63.75, 0, 0.25, 2, &tcStationAlarms::tsConfig::silence_level_db},
    {"Silence warning after:", " s", 0, 3600, 1, 1, &tcStationAlarms::tsConfig::silence_warning_s},
    {"Silence alarm after:", " s", 1, 3600, 1, 1, &tcStationAlarms::tsConfig::silence_critical_s},
    {"Silence over when sound is back for:", " s", 0, 600, 0.5, 1,
     &tcStationAlarms::tsConfig::recovery_s},
    {"Temperature warning at:", " C", 0, 150, 1, 1,
     &tcStationAlarms::tsConfig::temperature_warning_c},
    {"Temperature alarm at:", " C", 0, 150, 1, 1,
     &tcStationAlarms::tsConfig::temperature_critical_c},
};

} // namespace

tcAlarmSetupDlg::tcAlarmSetupDlg(const tcStationAlarms::tsConfig& config, bool notify,
                                 QWidget* parent)
    : QDialog(parent), m_base(config.normalised()) {
    setWindowTitle("Alarm Thresholds");
    setStyleSheet(tcVStyle::dialog_background() + tcVStyle::label() + tcVStyle::spin_box() +
                  tcVStyle::check_box() + tcVStyle::push_button());
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    layout->addLayout(grid);
    for (int i = 0; i < FIELDS; ++i) {
        const tsFieldSpec& f = kFields[i];
        auto* caption = new QLabel(f.caption, this);
        auto* box = new QDoubleSpinBox(this);
        // Range and decimals go before the value, because the box clamps and rounds what it is
        // given. Under its default range of 0 to 99.99 a level of -40 would become 0.
        box->setRange(f.lo, f.hi);
        box->setSingleStep(f.step);
        box->setDecimals(f.decimals);
        box->setSuffix(f.suffix);
        box->setValue(m_base.*f.value);
        box->setAccessibleName(QString(f.caption).remove(':'));
        caption->setBuddy(box);
        grid->addWidget(caption, i, 0, Qt::AlignRight);
        grid->addWidget(box, i, 1);
        m_fields[i] = box;
        // Connected only after setValue(): check() reads several boxes and the note, which do not
        // all exist while this loop runs.
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &tcAlarmSetupDlg::check);
    }
    m_notify = new QCheckBox("Notify on the desktop while the window is in the background", this);
    m_notify->setChecked(notify);
    layout->addWidget(m_notify);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    check();
}

void tcAlarmSetupDlg::check() {
    QStringList notes;
    // Only an alarm strictly below its warning is noted: 10 s against 15 s is, 15 s against 15 s
    // is not.
    if (m_fields[SILENCE_ALARM]->value() < m_fields[SILENCE_WARNING]->value())
        notes << "The silence alarm comes no sooner than its warning.";
    if (m_fields[TEMP_ALARM]->value() < m_fields[TEMP_WARNING]->value())
        notes << "The temperature alarm comes no lower than its warning.";
    m_note->setText(notes.join('\n'));
    m_note->setVisible(!notes.isEmpty());
}

tcStationAlarms::tsConfig tcAlarmSetupDlg::config() const {
    tcStationAlarms::tsConfig c = m_base;
    for (int i = 0; i < FIELDS; ++i)
        c.*kFields[i].value = m_fields[i]->value();
    // The boxes can hold pairs that check() merely remarks on, so the result is normalised again
    // like the input.
    return c.normalised();
}

bool tcAlarmSetupDlg::notify() const {
    return m_notify->isChecked();
}
