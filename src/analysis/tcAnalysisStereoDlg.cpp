/*
 * Builds a form of two gradient texts and three numbers, and moves values between it and the
 * Stereo view. The view's current values fill it at the start; validate() and apply() read the
 * fields back. Each call names a field by its label text, so a label must be spelled the same
 * everywhere.
 */
#include "tcAnalysisStereoDlg.h"

#include "tcAnalysisStereo.h"

tcAnalysisStereoDlg::tcAnalysisStereoDlg(tcAnalysisStereo* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("Stereo Settings")), m_view(view) {
    add_text(QStringLiteral("Foreground Gradient Stops"));
    add_text(QStringLiteral("Background Gradient Stops"));
    add_number(QStringLiteral("Number of LEDs (0=continuous)"));
    add_number(QStringLiteral("Width of Indicator Bar"));
    add_number(QStringLiteral("Integration Count"));
    finish();
    set_text("Foreground Gradient Stops", m_view->fg_gradient());
    set_text("Background Gradient Stops", m_view->bg_gradient());
    set_number("Number of LEDs (0=continuous)", m_view->num_leds());
    set_number("Width of Indicator Bar", m_view->line_width());
    set_number("Integration Count", m_view->intg_count());
}

// Fills the form alone; this dialog changes the view only in apply(). The numbers 4, 30 and 8
// repeat the view's initial member values, so a change there must be made here too.
void tcAnalysisStereoDlg::fill_defaults() {
    set_text("Foreground Gradient Stops", tcAnalysisStereo::DEF_FG);
    set_text("Background Gradient Stops", tcAnalysisStereo::DEF_BG);
    set_number("Number of LEDs (0=continuous)", 4);
    set_number("Width of Indicator Bar", 30);
    set_number("Integration Count", 8);
}

QString tcAnalysisStereoDlg::validate() const {
    return tcAnalysisStereo::validate(number("Number of LEDs (0=continuous)"),
                                      number("Width of Indicator Bar"),
                                      number("Integration Count"));
}

void tcAnalysisStereoDlg::apply() {
    m_view->apply(text("Foreground Gradient Stops"), text("Background Gradient Stops"),
                  number("Number of LEDs (0=continuous)"), number("Width of Indicator Bar"),
                  number("Integration Count"));
}
