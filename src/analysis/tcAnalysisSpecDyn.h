#pragma once
// "SDR", spectral dynamic range: per one-third-octave band the span between the low and the
// high peak. The live controls (integration time, release rate) are kept in
// "n8pro_analysis.ini" under the view's section.
//
// Thread contract: GUI thread only.

#include "tcAnalysisBandView.h"

class tcAnalysisSpecDyn : public tcAnalysisBandView {
    Q_OBJECT
public:
    enum teLive { LIVE_INTG_TIME = 1, LIVE_RLS_RATE = 2 };

    tcAnalysisSpecDyn(tcAnalysis* owner, const QString& section, int id, const QString& title);

    void paint(QPainter& p, const QRect& rect) override;
    void draw_x_axis(QPainter& p) override;
    void edit_settings() override;
    void load_settings(int variant) override;

    void set_live(int id, double value);
    double live(int id) const;
    QString bar_color() const { return m_bar_color; }
    static QString validate(int db_top, int db_range);
    void apply(int db_top, int db_range, bool h_grid, const QString& bar);

private:
    float m_intg_time = 130;
    int m_rls_rate = 13;
    QString m_bar_color = "00AA00";
    QColor m_bar, m_bar_top;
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
