/*
 * Shows the settings of a 3-D view as a form, checks them and hands them back. Each field is
 * reached by its label text, so the labels in the add, set and read calls must match. Values go to
 * the view only in apply(); opening the form or filling in the defaults leaves the view as it is.
 */
#include "tcAnalysisSurfPlotDlg.h"

#include "tcAnalysisSurfPlot.h"

// The title uses the view parameter because m_view is not set until the base class is built.
tcAnalysisSurfPlotDlg::tcAnalysisSurfPlotDlg(tcAnalysisSurfPlot* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("3D Surface Plot Settings") +
                                (view->variant() == 1 ? QStringLiteral(" - MPX") : QString())),
      m_view(view) {
    add_number(QStringLiteral("dBFS Top"));
    add_number(QStringLiteral("db Range"));
    add_number(QStringLiteral("X Shift"));
    add_number(QStringLiteral("Y Shift"));
    add_text(QStringLiteral("Gradient Stops"));
    add_number(QStringLiteral("Hz Range"));
    add_check(QStringLiteral("H.Grid Lines"));
    add_check(QStringLiteral("V.Grid Lines"));
    add_check(QStringLiteral("Colored Y Axis"));
    finish();
    set_number("dBFS Top", m_view->db_top());
    set_number("db Range", m_view->db_range());
    set_number("X Shift", m_view->x_shift());
    set_number("Y Shift", m_view->y_shift());
    set_text("Gradient Stops", m_view->gradient());
    set_number("Hz Range", m_view->hz_range());
    set_checked("H.Grid Lines", m_view->h_grid());
    set_checked("V.Grid Lines", m_view->v_grid());
    set_checked("Colored Y Axis", m_view->gaxis());
}

// The defaults follow the variant: variant 1 gets a 64 dB range and 66660 Hz, variant 0 gets 40 dB
// and 20000 Hz.
void tcAnalysisSurfPlotDlg::fill_defaults() {
    const int v = m_view->variant();
    set_number("dBFS Top", m_view->default_db_top(v));
    set_number("db Range", m_view->default_db_range(v));
    set_number("X Shift", tcAnalysisSurfPlot::default_x_shift(v));
    set_number("Y Shift", tcAnalysisSurfPlot::default_y_shift(v));
    set_text("Gradient Stops", m_view->default_gradient(v));
    set_number("Hz Range", tcAnalysisSurfPlot::default_hz_range(v));
    set_checked("H.Grid Lines", m_view->default_h_grid(v));
    set_checked("V.Grid Lines", m_view->default_v_grid(v));
    set_checked("Colored Y Axis", m_view->default_gaxis(v));
}

// The shifts go before the dB values, unlike on the form; the view takes them all as int, so a
// swapped pair would still compile.
QString tcAnalysisSurfPlotDlg::validate() const {
    return m_view->validate(number("X Shift"), number("Y Shift"), number("dBFS Top"),
                            number("db Range"), number("Hz Range"));
}

void tcAnalysisSurfPlotDlg::apply() {
    m_view->apply(number("X Shift"), number("Y Shift"), number("dBFS Top"), number("db Range"),
                  text("Gradient Stops"), number("Hz Range"), checked("H.Grid Lines"),
                  checked("V.Grid Lines"), checked("Colored Y Axis"));
}
