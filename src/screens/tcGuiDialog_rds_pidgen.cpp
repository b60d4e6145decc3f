/*
 * Builds a code in one of three ways and returns it on OK. Knob and edit callbacks only store the
 * inputs; m_code changes when one of the three generating buttons is pressed, each replacing the
 * previous result. pre_show() loads the starting code from the data record and brings the controls
 * in line with the members. The record's code is written only by the OK button, so Cancel leaves
 * it as it was.
 */
#include "tcGuiDialog_rds_pidgen.h"

#include "tcGuiEditBox.h"
#include "tcGuiObject.h"
#include "tcRDSCntrlr.h"
#include "tcRDSPiGen.h"
#include "tcTouchy.h"

namespace {

using P = tcGuiDialog_rds_pidgen;

// Pairs each id with its own spelling as text, so renaming an enumerator also changes the control
// name that gets bound.
#define N8_NAME(x)                                                                                 \
    { P::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(RDS_PIDGEN_CC1_LABEL),
    N8_NAME(RDS_PIDGEN_CC2_LABEL),
    N8_NAME(RDS_PIDGEN_CALL_EDIT),
    N8_NAME(RDS_PIDGEN_CALL_BTN),
    N8_NAME(RDS_PIDGEN_COVERAGE_KNOB),
    N8_NAME(RDS_PIDGEN_COVERAGE_DSPY),
    N8_NAME(RDS_PIDGEN_REFNUM_EDIT),
    N8_NAME(RDS_PIDGEN_CCREF_BTN),
    N8_NAME(RDS_PIDGEN_AF_LIST_KNOB),
    N8_NAME(RDS_PIDGEN_AF_LIST_DSPY),
    N8_NAME(RDS_PIDGEN_LOPWR_BTN),
    N8_NAME(RDS_PIDGEN_SUMMARY_LABEL),
    N8_NAME(RDS_PIDGEN_OKAY_BTN),
    N8_NAME(RDS_PIDGEN_CANCEL_BTN),
    {0, nullptr},
};
#undef N8_NAME

// The two knombos choose values of the dialog itself, not parameters.
const tsCtrlKnombo k_knombos[] = {
    {P::RDS_PIDGEN_COVERAGE_KNOB, P::RDS_PIDGEN_COVERAGE_DSPY, 0, 0},
    {P::RDS_PIDGEN_AF_LIST_KNOB, P::RDS_PIDGEN_AF_LIST_DSPY, 0, 0},
    {CTRL_END, 0, 0, 0},
};

const tsCtrlEdit k_edits[] = {
    {P::RDS_PIDGEN_CALL_EDIT, "ALPHA_ONLY"},
    {P::RDS_PIDGEN_REFNUM_EDIT, "NUMERIC_ONLY"},
    {CTRL_END, nullptr},
};

} // namespace

// Built on the first call and shared by all instances; the tables point at the constant arrays
// above.
const tsCtrlTables& tcGuiDialog_rds_pidgen::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        r.knombos = k_knombos;
        r.edits = k_edits;
        return r;
    }();
    return t;
}

void tcGuiDialog_rds_pidgen::setup() {
    set_tables(static_tables());
    bind_controls();
}

// Keeps the low four bits, so 17 (0x11) gives 1. Without a data record of this dialog's type the
// result is 0.
int tcGuiDialog_rds_pidgen::cc() const {
    const auto* d = dynamic_cast<const tcGuiDialogData_rds_pidgen*>(data());
    return d ? d->cc & 0x0F : 0;
}

// Only the code comes from the record; call letters, area, reference and the AF choice start from
// the members. Country code 10 shows as "AX" in both labels.
void tcGuiDialog_rds_pidgen::pre_show() {
    tcGuiDialog::pre_show();
    if (const auto* d = dynamic_cast<const tcGuiDialogData_rds_pidgen*>(data()))
        m_code = d->pi;
    // The codes of rules 2 and 3 start with the current country code.
    const QString cc_text = QString::asprintf("%1X", unsigned(cc()));
    set_text(RDS_PIDGEN_CC1_LABEL, cc_text);
    set_text(RDS_PIDGEN_CC2_LABEL, cc_text);
    set_text(RDS_PIDGEN_CALL_EDIT, m_call);
    set_text(RDS_PIDGEN_REFNUM_EDIT, QString::number(m_reference));
    set_knombo_index_quiet(RDS_PIDGEN_COVERAGE_KNOB, m_area);
    update_knombo_display(RDS_PIDGEN_COVERAGE_KNOB);
    set_knombo_index_quiet(RDS_PIDGEN_AF_LIST_KNOB, m_af_list ? 1 : 0);
    update_knombo_display(RDS_PIDGEN_AF_LIST_KNOB);
    show_code();
}

void tcGuiDialog_rds_pidgen::init_knombo_lists() {
    QStringList areas;
    for (const char* a : tcRDSCntrlr::AREA_NAMES)
        areas << QString::fromLatin1(a);
    // The position in this list is the area value handed to from_area(), so the order of
    // AREA_NAMES matters.
    set_choices(RDS_PIDGEN_COVERAGE_KNOB, areas.join(QLatin1Char(';')));
    set_choices(RDS_PIDGEN_AF_LIST_KNOB, QStringLiteral("No;Yes"));
}

void tcGuiDialog_rds_pidgen::init_edits() {
    const struct {
        int id;
        int max_len;
        const char* title;
    } edits[] = {
        {RDS_PIDGEN_CALL_EDIT, 4, "Call Letters"},
        {RDS_PIDGEN_REFNUM_EDIT, 3, "Reference Number (1 to 255)"},
    };
    for (const auto& e : edits) {
        // An id can have several objects; the type check is what makes the static_cast valid.
        for (tcGuiObject* o : objects_of(e.id)) {
            if (o->type() != GUI_EDITBOX)
                continue;
            auto* box = static_cast<tcGuiEditBox*>(o);
            box->set_max_length(e.max_len);
            box->set_title(QString::fromLatin1(e.title));
        }
    }
}

// Stores the choice within range and writes it back, so the knob shows what was kept: index 20
// becomes area 15, -3 becomes 0. The code on display is not recalculated.
void tcGuiDialog_rds_pidgen::knombo_select_callback(int id, int index) {
    if (id == RDS_PIDGEN_COVERAGE_KNOB)
        m_area = index < 0 ? 0 : index > 15 ? 15 : index;
    else if (id == RDS_PIDGEN_AF_LIST_KNOB)
        m_af_list = index == 1;
    else
        return;
    set_knombo_index_quiet(id, id == RDS_PIDGEN_COVERAGE_KNOB ? m_area : m_af_list ? 1 : 0);
    update_knombo_display(id);
}

// Call letters are stored as typed, apart from trimming, and first used when their button is
// pressed. A reference must parse as 1 to 255: "007" is kept as 7, while "0", "300" or an empty
// entry brings a warning and leaves the old number.
void tcGuiDialog_rds_pidgen::editbox_enter_callback(int id, const char* text) {
    const QString entry = QString::fromUtf8(text ? text : "").trimmed();
    if (id == RDS_PIDGEN_CALL_EDIT) {
        m_call = entry;
        return;
    }
    if (id != RDS_PIDGEN_REFNUM_EDIT)
        return;
    bool ok = false;
    const int n = entry.toInt(&ok);
    if (ok && n >= 1 && n <= 255) {
        m_reference = n;
    } else {
        // Parented to the running dialog where there is one, so the warning belongs to the modal
        // window and not to the bench behind it.
        QWidget* parent = widget() ? static_cast<QWidget*>(widget()) : bench().widget();
        touchy_warning(parent, QStringLiteral("Entry Error"),
                       QStringLiteral("The reference number must be from 1 to 255."));
    }
    // Runs after good and bad entries alike: it normalises the first and puts the old number back
    // for the second.
    set_text(RDS_PIDGEN_REFNUM_EDIT, QString::number(m_reference));
}

void tcGuiDialog_rds_pidgen::button_push_callback(int id, QPoint point) {
    switch (id) {
    case RDS_PIDGEN_CALL_BTN:
        m_code = tcRDSPiGen::from_call_letters(m_call);
        break;
    case RDS_PIDGEN_CCREF_BTN:
        m_code = tcRDSPiGen::from_area(cc(), m_area, m_reference);
        break;
    case RDS_PIDGEN_LOPWR_BTN:
        m_code = tcRDSPiGen::low_power(cc(), m_af_list);
        break;
    case RDS_PIDGEN_OKAY_BTN:
        // Must precede accept(), since the caller reads the record once the dialog ends. With no
        // matching record the dialog is still accepted, but the code goes nowhere.
        if (auto* d = dynamic_cast<tcGuiDialogData_rds_pidgen*>(data()))
            d->pi = m_code;
        accept();
        return;
    case RDS_PIDGEN_CANCEL_BTN:
        reject();
        return;
    default:
        tcGuiDialog::button_push_callback(id, point);
        return;
    }
    show_code();
}

void tcGuiDialog_rds_pidgen::show_code() {
    set_text(RDS_PIDGEN_SUMMARY_LABEL, QStringLiteral("PID Code: ") + m_code);
}
