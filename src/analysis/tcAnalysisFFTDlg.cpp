/*
 * Edits the settings of an FFT view through the labelled form of the base class. Limits and
 * defaults are asked of the view itself, so one dialog serves its variants; the values go back
 * through apply() once accepted.
 */
#include "tcAnalysisFFTDlg.h"

#include "tcAnalysisFFT.h"

tcAnalysisFFTDlg::tcAnalysisFFTDlg(tcAnalysisFFT* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("FFT Settings")), m_view(view) {
    add_number(QStringLiteral("dBFS Top"));
    add_number(QStringLiteral("db Range"));
    add_text(QStringLiteral("Gradient Stops"));
    add_check(QStringLiteral("H.Grid Lines"));
    add_check(QStringLiteral("V.Grid Lines"));
    add_check(QStringLiteral("Colored Y Axis"));
    finish();
    set_number("dBFS Top", m_view->db_top());
    set_number("db Range", m_view->db_range());
    set_text("Gradient Stops", m_view->gradient());
    set_checked("H.Grid Lines", m_view->h_grid());
    set_checked("V.Grid Lines", m_view->v_grid());
    set_checked("Colored Y Axis", m_view->gaxis());
}

void tcAnalysisFFTDlg::fill_defaults() {
    // The variant decides the values: variant 1 gets top -6, range 60 and no grid lines, the
    // others -12, 38 and both grids.
    const int v = m_view->variant();
    set_number("dBFS Top", m_view->default_db_top(v));
    set_number("db Range", m_view->default_db_range(v));
    set_text("Gradient Stops", m_view->default_gradient(v));
    set_checked("H.Grid Lines", m_view->default_h_grid(v));
    set_checked("V.Grid Lines", m_view->default_v_grid(v));
    set_checked("Colored Y Axis", m_view->default_gaxis(v));
}

QString tcAnalysisFFTDlg::validate() const {
    // Only top and range are checked; the gradient text is passed on by apply() as typed, apart
    // from trimmed ends.
    return m_view->validate(number("dBFS Top"), number("db Range"));
}

void tcAnalysisFFTDlg::apply() {
    m_view->apply(number("dBFS Top"), number("db Range"), text("Gradient Stops"),
                  checked("H.Grid Lines"), checked("V.Grid Lines"), checked("Colored Y Axis"));
}
