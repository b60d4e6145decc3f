#pragma once
// The 3-D views: a waterfall of successive spectra in perspective. Each block draws one new
// curve at the front over the previous picture shifted right and up; older curves hide
// behind newer ones.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

class tcAnalysisSurfPlot : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int MIN_W = 440, MIN_H = 140;
    static constexpr int MAX_PICTURE_H = 400;
    // Room left of the picture (level labels), right of it and under it (frequency labels).
    static constexpr int LEFT_W = 40, RIGHT_W = 10, BOTTOM_H = 36;

    tcAnalysisSurfPlot(tcAnalysis* owner, const QString& section, int id, const QString& title,
                       int variant);

    void rx_analysis_data(const uint8_t* bytes, int length) override;
    void reset() override;
    void activate() override { reset(); }
    void deactivate() override { reset(); }
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void edit_settings() override;
    void load_settings(int variant) override;
    void slot_coproc_connect(bool connected) override;
    int default_db_top(int variant) const override;
    int default_db_range(int variant) const override;

    static int default_x_shift(int variant) { return variant == 1 ? 2 : 1; }
    static int default_y_shift(int) { return 4; }
    static int default_hz_range(int variant) { return variant == 1 ? 66660 : 20000; }
    static int max_range(int variant) { return variant == 1 ? 80 : 40; }
    static int max_hz(int variant) { return variant == 1 ? 96000 : 20000; }

    int x_shift() const { return m_x_shift; }
    int y_shift() const { return m_y_shift; }
    int hz_range() const { return m_hz_range; }
    int expected_length() const { return m_length; }
    int bins_drawn() const { return m_m; }
    int front_width() const { return m_front_w; }
    // Where the picture of the stack is drawn in the view.
    QRect picture_rect() const { return QRect(m_pix_pos, m_pix_size); }
    // The picture now shown (for tests).
    const QImage& picture() const { return m_pix[size_t(m_cur)]; }

    QString validate(int x_shift, int y_shift, int db_top, int db_range, int hz_range) const;
    void apply(int x_shift, int y_shift, int db_top, int db_range, const QString& gradient,
               int hz_range, bool h_grid, bool v_grid, bool gaxis);

private:
    void layout();
    int m_x_shift = 1, m_y_shift = 4, m_hz_range = 20000;
    int m_length;
    int m_m = 1;
    int m_front_w = 0, m_front_h = 0;
    QPoint m_pix_pos;
    QImage m_pix[2]; // null until the first block (m_pix_size then)
    QSize m_pix_size;
    int m_cur = 0;
    std::vector<QRgb> m_col_rgb; // gradient colour per height (front plot)
};

class tcAnalysis3D_FM : public tcAnalysisSurfPlot {
    Q_OBJECT
public:
    explicit tcAnalysis3D_FM(tcAnalysis* owner)
        : tcAnalysisSurfPlot(owner, "FMSURFPLOT", 3, "FM 3-D Plot", 0) {}
};

class tcAnalysis3D_IWIDE : public tcAnalysisSurfPlot {
    Q_OBJECT
public:
    explicit tcAnalysis3D_IWIDE(tcAnalysis* owner)
        : tcAnalysisSurfPlot(owner, "IWIDESURFPLOT", 10, "MPX 3-D Plot", 1) {}
};

class tcAnalysis3D_HD : public tcAnalysisSurfPlot {
    Q_OBJECT
public:
    explicit tcAnalysis3D_HD(tcAnalysis* owner)
        : tcAnalysisSurfPlot(owner, "HDSURFPLOT", 14, "HD 3-D Plot", 0) {}
};
