/*
 * Builds the form for the clipper view's settings, fills it from the view and hands the edited
 * values back through the view's apply. Fields are found by their label text, so the strings used
 * in the constructor, fill_defaults, validate and apply must stay identical.
 */
#include "tcAnalysisAClipDlg.h"

#include "tcAnalysisAClip.h"

tcAnalysisAClipDlg::tcAnalysisAClipDlg(tcAnalysisAClip* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("Velora Clip Settings")), m_view(view) {
    add_number(QStringLiteral("dBFS Top"));
    add_number(QStringLiteral("db Range"));
    add_text(QStringLiteral("Gradient Stops"));
    add_check(QStringLiteral("V.Grid Lines"));
    add_check(QStringLiteral("Ghost FFT"));
    add_check(QStringLiteral("Legend"));
    finish();
    set_number("dBFS Top", m_view->db_top());
    set_number("db Range", m_view->db_range());
    set_text("Gradient Stops", m_view->gradient());
    set_checked("V.Grid Lines", m_view->v_grid());
    set_checked("Ghost FFT", m_view->ghost());
    set_checked("Legend", m_view->legend());
}

// Changes the form only; the view keeps its settings until apply. These values repeat the defaults
// in tcAnalysisAClip and its load_settings, so change both together.
void tcAnalysisAClipDlg::fill_defaults() {
    set_number("dBFS Top", -18);
    set_number("db Range", 12);
    set_text("Gradient Stops", tcAnalysisAClip::DEF_GRADIENT);
    set_checked("V.Grid Lines", true);
    set_checked("Ghost FFT", true);
    set_checked("Legend", false);
}

QString tcAnalysisAClipDlg::validate() const {
    return tcAnalysisAClip::validate(number("dBFS Top"), number("db Range"));
}

void tcAnalysisAClipDlg::apply() {
    m_view->apply(number("dBFS Top"), number("db Range"), text("Gradient Stops"),
                  checked("V.Grid Lines"), checked("Ghost FFT"), checked("Legend"));
}
