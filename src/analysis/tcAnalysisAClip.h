#pragma once
// "FM A-Clip": the depth of the final clipper across the audio band, 500 levels from 20 Hz
// to 20 kHz, as columns coloured by depth over a faint picture of the gradient.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

#include <array>

class tcAnalysisAClip : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int LEVELS = 500;
    static constexpr int MIN_W = 380, MIN_H = 160;
    static constexpr const char* DEF_GRADIENT = "0,000000;0.66,FF9900;0.80,FFFF00";

    explicit tcAnalysisAClip(tcAnalysis* owner);

    void rx_analysis_data(const uint8_t* bytes, int length) override;
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void draw_plot_background(QPainter& p) override;
    void draw_x_axis(QPainter& p) override;
    void load_settings(int variant) override;
    void edit_settings() override;
    void slot_coproc_connect(bool connected) override;
    int default_db_top(int variant) const override;
    int default_db_range(int variant) const override;
    bool default_v_grid(int variant) const override;
    QString default_gradient(int variant) const override;

    bool ghost() const { return m_ghost; }
    bool legend() const { return m_legend; }
    bool has_data() const { return m_has_data; }
    uint8_t level(int i) const { return m_levels[size_t(i)]; }
    static QString validate(int db_top, int db_range);
    void apply(int db_top, int db_range, const QString& gradient, bool v_grid, bool ghost,
               bool legend);

private:
    // Makes m_ghost_pic and m_cols at plot size when they are not there.
    void make_pictures();
    std::array<uint8_t, LEVELS> m_levels{};
    bool m_has_data = false;
    bool m_ghost = true, m_legend = false;
    QImage m_ghost_pic;
    QImage m_cols;
    std::vector<int> m_col_level; // level index of each plot column
    std::vector<int> m_col_h;     // paint scratch: column height and colour
    std::vector<QRgb> m_col_rgb;
};
