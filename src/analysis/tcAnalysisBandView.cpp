/*
 * Passes analysis blocks to the band store, clears it on link changes and derives the band unit
 * from the window size.
 */
#include "tcAnalysisBandView.h"

#include <algorithm>
#include <cmath>

bool tcAnalysisBandView::default_h_grid(int) const {
    return true;
}

void tcAnalysisBandView::reset() {
    m_bands.reset();
}

void tcAnalysisBandView::slot_coproc_connect(bool connected) {
    tcAnalysisView::slot_coproc_connect(connected);
    reset();
}

void tcAnalysisBandView::rx_analysis_data(const uint8_t* bytes, int length) {
    m_bands.add_frame(bytes, length);
}

void tcAnalysisBandView::set_size(int width, int height) {
    m_width = std::max(width, MIN_W);
    m_height = std::max(height, MIN_H);
    set_plot(QRect(40, 20, m_width - 60, m_height - 60));
    // 31 slots of three units, less the last unit, make 92. At a width of 800 a unit is 740 / 92 =
    // 8.04 pixels.
    m_u = double(m_width - 60) / 92.0;
    rebuild_layers();
}

int tcAnalysisBandView::height_of(float depth) const {
    const int h = m_plot.height();
    // A depth of 0.25 on a 180 pixel plot gives 135. Depths outside 0 to 1 are not clamped and
    // give heights beyond the plot.
    return h - int(std::lround(double(depth) * h));
}
