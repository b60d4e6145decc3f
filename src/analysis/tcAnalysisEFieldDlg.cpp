/*
 * Edits the display settings of an E vs F view through the labelled form of the base class. The
 * constructor builds the fields and copies the view's values in, validate() applies the view's
 * static limits, and apply() hands the fields back after the dialog was accepted.
 */
#include "tcAnalysisEFieldDlg.h"

#include "tcAnalysisEField.h"

tcAnalysisEFieldDlg::tcAnalysisEFieldDlg(tcAnalysisEField* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("E vs F Settings")), m_view(view) {
    add_number(QStringLiteral("dBFS Top"));
    add_number(QStringLiteral("db Range"));
    add_colour(QStringLiteral("Bar Color"));
    add_colour(QStringLiteral("Lo Color"));
    add_colour(QStringLiteral("Hi Color"));
    add_check(QStringLiteral("H.Grid Lines"));
    add_check(QStringLiteral("Show Lo Pk"));
    add_check(QStringLiteral("Show Hi Pk"));
    finish();
    // The fields must exist by now, since the setters ignore a label they do not find.
    set_number("dBFS Top", m_view->db_top());
    set_number("db Range", m_view->db_range());
    set_text("Bar Color", m_view->bar_color());
    set_text("Lo Color", m_view->lo_color());
    set_text("Hi Color", m_view->hi_color());
    set_checked("H.Grid Lines", m_view->h_grid());
    set_checked("Show Lo Pk", m_view->show_lo());
    set_checked("Show Hi Pk", m_view->show_hi());
}

void tcAnalysisEFieldDlg::fill_defaults() {
    // These repeat the fallbacks in the view's load_settings(), so change both together; -12 with
    // 38 just meets the -50 limit.
    set_number("dBFS Top", -12);
    set_number("db Range", 38);
    set_text("Bar Color", "000000");
    set_text("Lo Color", "00AA00");
    set_text("Hi Color", "FF6600");
    set_checked("H.Grid Lines", true);
    set_checked("Show Lo Pk", true);
    set_checked("Show Hi Pk", true);
}

QString tcAnalysisEFieldDlg::validate() const {
    return tcAnalysisEField::validate(number("dBFS Top"), number("db Range"));
}

void tcAnalysisEFieldDlg::apply() {
    // Colours are stored as typed, upper case.
    auto colour = [this](const char* label) { return text(label).toUpper(); };
    // High comes before low here, the reverse of the form's order; both are bools, so a swap would
    // still compile.
    m_view->apply(number("dBFS Top"), number("db Range"), checked("H.Grid Lines"),
                  checked("Show Hi Pk"), checked("Show Lo Pk"), colour("Bar Color"),
                  colour("Lo Color"), colour("Hi Color"));
}
