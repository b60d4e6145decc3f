/*
 * Builds the form for the loudness view and moves values between its fields and the view. The
 * constructor fills the fields from the view's getters, fill_defaults overwrites them, and apply
 * hands them back. The labels serve as keys, so the text used to read or set a field must equal
 * the one it was added with.
 */
#include "tcAnalysisLoudnessDlg.h"

#include "tcAnalysisLoudness.h"

tcAnalysisLoudnessDlg::tcAnalysisLoudnessDlg(tcAnalysisLoudness* view, QWidget* parent)
    : tcAnalysisDlg(parent, QStringLiteral("Loudness Settings")), m_view(view) {
    add_text(QStringLiteral("Foreground Gradient Stops"));
    add_text(QStringLiteral("Background Gradient Stops"));
    add_number(QStringLiteral("Number of LEDs (0=continuous)"));
    add_note(QStringLiteral("Data Sources: 1 = 10ms, 2 = 400 mS, 3 = 10 S, 4 = 30 S"));
    add_number(QStringLiteral("Short Source"));
    add_number(QStringLiteral("Long Source"));
    add_colour(QStringLiteral("Short Color"));
    add_colour(QStringLiteral("Long Color"));
    finish();
    // Fields are filled only after they have been added and the form finished, as they are looked
    // up by label.
    set_text("Foreground Gradient Stops", m_view->fg_gradient());
    set_text("Background Gradient Stops", m_view->bg_gradient());
    set_number("Number of LEDs (0=continuous)", m_view->num_leds());
    set_number("Short Source", m_view->short_source());
    set_number("Long Source", m_view->long_source());
    set_text("Short Color", m_view->short_color());
    set_text("Long Color", m_view->long_color());
}

// Changes only the fields; the view keeps its values until apply. The values repeat the fallbacks
// in the view's load_settings and have to be changed along with them.
void tcAnalysisLoudnessDlg::fill_defaults() {
    set_text("Foreground Gradient Stops",
             "0.00,0099FF;0.56,0099FF;0.63,777777;0.68,777777;0.78,FF0000;0.87,FF0000;"
             "1.00,FF0000");
    set_text("Background Gradient Stops", "0.00,242424;1.0,242424");
    set_number("Number of LEDs (0=continuous)", 120);
    set_number("Short Source", 2);
    set_number("Long Source", 4);
    set_text("Short Color", "0099FF");
    set_text("Long Color", "FFC000");
}

// Only the three numbers are checked. Gradient and colour texts pass as typed.
QString tcAnalysisLoudnessDlg::validate() const {
    return tcAnalysisLoudness::validate(number("Number of LEDs (0=continuous)"),
                                        number("Short Source"), number("Long Source"));
}

void tcAnalysisLoudnessDlg::apply() {
    // Colours are stored as typed, upper case.
    auto colour = [this](const char* label) { return text(label).toUpper(); };
    // Colours are converted to upper case, so "ffc000" is stored as "FFC000"; the gradients are
    // passed on unchanged.
    m_view->apply(text("Foreground Gradient Stops"), text("Background Gradient Stops"),
                  number("Number of LEDs (0=continuous)"), number("Short Source"),
                  number("Long Source"), colour("Short Color"), colour("Long Color"));
}
