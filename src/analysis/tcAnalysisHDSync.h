#pragma once
// "HD-Sync": the HD synchronisation picture that the processor's GUIs send, scaled into an
// oscilloscope-like plot with a lag scale below it. Until a picture arrives the plot says so.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

class tcAnalysisHDSync : public tcAnalysisView {
    Q_OBJECT
public:
    explicit tcAnalysisHDSync(tcAnalysis* owner);

    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void draw_frame(QPainter& p) override;
    void draw_plot_background(QPainter& p) override;
    void edit_settings() override;
    void activate() override { picture_changed(); }
    // Takes the newest picture over (scaled once here, not in every paint).
    void picture_changed();
    bool has_picture() const { return !m_scaled.isNull(); }

private:
    QImage m_scaled;
    uint64_t m_serial = 0;
    QFont m_note_font;
};
