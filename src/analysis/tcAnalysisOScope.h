#pragma once
// The oscilloscope views (FM, MPX and HD): 500 signed samples as a trace over a grid. They
// take only blocks whose first byte has bit 0 set (scope data) and have no settings.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

#include <QPointF>
#include <array>

class tcAnalysisOScope : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int SAMPLES = 500;

    tcAnalysisOScope(tcAnalysis* owner, const QString& section, int id, const QString& title);

    void rx_analysis_data(const uint8_t* bytes, int length) override;
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void draw_frame(QPainter& p) override;
    void draw_plot_background(QPainter& p) override;
    void edit_settings() override;
    void slot_coproc_connect(bool connected) override;

    int8_t sample(int i) const { return int8_t(m_samples[size_t(i)]); }
    int received() const { return m_n; }

private:
    std::array<uint8_t, SAMPLES> m_samples{};
    int m_n = 0;
    std::array<QPoint, SAMPLES> m_points{};
};

class tcAnalysisOScope_FM : public tcAnalysisOScope {
    Q_OBJECT
public:
    explicit tcAnalysisOScope_FM(tcAnalysis* owner)
        : tcAnalysisOScope(owner, "FMOSCOPE", 1, "FM O-Scope") {}
};

class tcAnalysisOScope_MPX : public tcAnalysisOScope {
    Q_OBJECT
public:
    explicit tcAnalysisOScope_MPX(tcAnalysis* owner)
        : tcAnalysisOScope(owner, "MPXOSCOPE", 9, "MPX O-Scope") {}
};

class tcAnalysisOScope_HD : public tcAnalysisOScope {
    Q_OBJECT
public:
    explicit tcAnalysisOScope_HD(tcAnalysis* owner)
        : tcAnalysisOScope(owner, "HDOSCOPE", 12, "HD O-Scope") {}
};
