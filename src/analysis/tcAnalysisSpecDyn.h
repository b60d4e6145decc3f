#pragma once
// "SDR", spectral dynamic range: per one-third-octave band the span between the low and the
// high peak. The live controls (integration time, release rate) are kept in
// "n8pro_analysis.ini" under the view's section.
//
// Thread contract: GUI thread only.

#include "tcAnalysisBands.h"
#include "tcAnalysisView.h"

class tcAnalysisSpecDyn : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int MIN_W = 460, MIN_H = 160;
    enum teLive { LIVE_INTG_TIME = 1, LIVE_RLS_RATE = 2 };

    tcAnalysisSpecDyn(tcAnalysis* owner, const QString& section, int id, const QString& title);

    void rx_analysis_data(const uint8_t* bytes, int length) override;
    void reset() override;
    void activate() override { reset(); }
    void deactivate() override { reset(); }
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void draw_x_axis(QPainter& p) override;
    void edit_settings() override;
    void load_settings(int variant) override;
    void slot_coproc_connect(bool connected) override;
    bool default_h_grid(int variant) const override;

    void set_live(int id, double value);
    double live(int id) const;
    const tcAnalysisBands& bands() const { return m_bands; }
    QString bar_color() const { return m_bar_color; }
    static QString validate(int db_top, int db_range);
    void apply(int db_top, int db_range, bool h_grid, const QString& bar);

private:
    int height_of(float depth) const;
    tcAnalysisBands m_bands;
    float m_intg_time = 130;
    int m_rls_rate = 13;
    QString m_bar_color = "00AA00";
    QColor m_bar, m_bar_top;
    double m_u = 8;
};

class tcAnalysisSpecDyn_FM : public tcAnalysisSpecDyn {
    Q_OBJECT
public:
    explicit tcAnalysisSpecDyn_FM(tcAnalysis* owner)
        : tcAnalysisSpecDyn(owner, "FMSDR", 4, "FM SDR") {}
};

class tcAnalysisSpecDyn_HD : public tcAnalysisSpecDyn {
    Q_OBJECT
public:
    explicit tcAnalysisSpecDyn_HD(tcAnalysis* owner)
        : tcAnalysisSpecDyn(owner, "HDSDR", 15, "HD SDR") {}
};
