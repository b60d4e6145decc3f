#pragma once
// The views over the 31 one-third-octave bands ("E vs F" and "SDR"): the band data, its reset
// on every change of view or link, and the band layout (a unit of the plot width per third of
// a band slot).
//
// Thread contract: GUI thread only.

#include "tcAnalysisBands.h"
#include "tcAnalysisView.h"

class tcAnalysisBandView : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int MIN_W = 460, MIN_H = 160;

    void rx_analysis_data(const uint8_t* bytes, int length) override;
    void reset() override;
    void activate() override { reset(); }
    void deactivate() override { reset(); }
    void set_size(int width, int height) override;
    void slot_coproc_connect(bool connected) override;
    bool default_h_grid(int variant) const override;

    const tcAnalysisBands& bands() const { return m_bands; }

protected:
    using tcAnalysisView::tcAnalysisView;
    // Pixel height above the plot bottom of a depth (0 top .. 1 bottom).
    int height_of(float depth) const;

    tcAnalysisBands m_bands;
    double m_u = 8;
};
