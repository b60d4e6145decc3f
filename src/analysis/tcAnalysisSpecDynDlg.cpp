/*
 * Form for the bar view's dB window, bar colour and grid; labels act as keys between adding,
 * filling and reading a field.
 */
#include "tcAnalysisSpecDynDlg.h"

#include "tcAnalysisSpecDyn.h"

tcAnalysisSpecDynDlg::tcAnalysisSpecDynDlg(tcAnalysisSpecDyn* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("Spectral Dynamic Range Settings")), m_view(view) {
    add_number(QStringLiteral("dBFS Top"));
    add_number(QStringLiteral("db Range"));
    add_colour(QStringLiteral("Bar Color"));
    add_check(QStringLiteral("H.Grid Lines"));
    finish();
    set_number("dBFS Top", m_view->db_top());
    set_number("db Range", m_view->db_range());
    set_text("Bar Color", m_view->bar_color());
    set_checked("H.Grid Lines", m_view->h_grid());
}

// Touches the fields only. The colour repeats the fallback in the view's load_settings.
void tcAnalysisSpecDynDlg::fill_defaults() {
    set_number("dBFS Top", -12);
    set_number("db Range", 38);
    set_text("Bar Color", "00AA00");
    set_checked("H.Grid Lines", true);
}

// The colour is not checked here; the view falls back to its default if it cannot parse the stored
// text.
QString tcAnalysisSpecDynDlg::validate() const {
    return tcAnalysisSpecDyn::validate(number("dBFS Top"), number("db Range"));
}

void tcAnalysisSpecDynDlg::apply() {
    // Colours are stored as typed, upper case.
    auto colour = [this](const char* label) { return text(label).toUpper(); };
    m_view->apply(number("dBFS Top"), number("db Range"), checked("H.Grid Lines"),
                  colour("Bar Color"));
}
