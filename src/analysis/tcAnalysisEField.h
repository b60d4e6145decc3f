#pragma once
// "E vs F": level per one-third-octave band averaged over the integration time, with the low
// peak below and the high peak above the bar. FM and HD share their settings section.
// The live controls (peak hold, integration time, release rate) are kept in
// "n8pro_analysis.ini" under the same section.
//
// Thread contract: GUI thread only.

#include "tcAnalysisBandView.h"

class tcAnalysisEField : public tcAnalysisBandView {
    Q_OBJECT
public:
    enum teLive { LIVE_PEAK_HOLD = 0, LIVE_INTG_TIME = 1, LIVE_RLS_RATE = 2 };

    tcAnalysisEField(tcAnalysis* owner, int id, const QString& title);

    void paint(QPainter& p, const QRect& rect) override;
    void draw_x_axis(QPainter& p) override;
    void edit_settings() override;
    void load_settings(int variant) override;

    // Live controls: 0 peak hold (0/1), 1 integration time (100..1000), 2 release rate (1..50).
    void set_live(int id, double value);
    double live(int id) const;

    // Pixel heights above the plot bottom (−5 before any data).
    int bar_height(int band) const;
    int hi_height(int band) const;
    int lo_height(int band) const;

    QString bar_color() const { return m_bar_color; }
    QString lo_color() const { return m_lo_color; }
    QString hi_color() const { return m_hi_color; }
    bool show_hi() const { return m_show_hi; }
    bool show_lo() const { return m_show_lo; }
    static QString validate(int db_top, int db_range);
    void apply(int db_top, int db_range, bool h_grid, bool show_hi, bool show_lo,
               const QString& bar, const QString& lo, const QString& hi);

private:
    void write_live();
    bool m_peak_hold = true;
    float m_intg_time = 410;
    int m_rls_rate = 6;
    QString m_bar_color = "000000", m_lo_color = "00AA00", m_hi_color = "FF6600";
    QColor m_bar, m_lo, m_hi;
    bool m_show_hi = true, m_show_lo = true;
};

class tcAnalysisEField_FM : public tcAnalysisEField {
    Q_OBJECT
public:
    explicit tcAnalysisEField_FM(tcAnalysis* owner) : tcAnalysisEField(owner, 2, "FM E vs F") {}
};

class tcAnalysisEField_HD : public tcAnalysisEField {
    Q_OBJECT
public:
    explicit tcAnalysisEField_HD(tcAnalysis* owner) : tcAnalysisEField(owner, 13, "HD E vs F") {}
};
