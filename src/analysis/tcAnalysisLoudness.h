#pragma once
// The loudness view: two bar meters (a short and a long loudness source) and a 60-second
// history graph of both. Every meter message adds to the history, also while another view
// is shown, so the graph is full when the view is opened.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

#include <QPointF>
#include <QStringList>
#include <array>
#include <functional>

class tcBarWidget;

class tcAnalysisLoudness : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int RING = 601;
    static constexpr int MIN_W = 400, MIN_H = 145;
    static constexpr int HISTORY_MS = 60000;
    static constexpr float GRAPH_DB = 27.0f;

    struct tsEntry {
        float db = 0;
        uint32_t ms = 0;
        bool valid = false;
    };

    explicit tcAnalysisLoudness(tcAnalysis* owner);

    void rx_meter_bytes(const uint8_t* bytes) override;
    void rx_meter_bytes_active(const uint8_t* bytes) override;
    void activate() override;
    void deactivate() override;
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void draw_frame(QPainter& p) override;
    void draw_title(QPainter& p) override;
    void load_settings(int variant) override;
    void edit_settings() override;

    // The clock (ms) the history is stamped with; tests step their own.
    void set_clock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }
    // A source byte in dB: −(255 − b) × 0.25.
    static float byte_db(uint8_t b) { return -(255 - b) * 0.25f; }
    // The graph's y for a level in dB (0 at the graph's top, −27 at its bottom).
    double graph_y(float db) const;
    const QRect& graph() const { return m_graph; }
    const std::array<tsEntry, RING>& ring(int which) const { return m_ring[size_t(which)]; }
    int ring_index(int which) const { return m_index[size_t(which)]; }
    tcBarWidget* bar(int which) const { return m_bars[size_t(which)]; }

    int num_leds() const { return m_leds; }
    int short_source() const { return m_short_src; }
    int long_source() const { return m_long_src; }
    QString fg_gradient() const { return m_fg; }
    QString bg_gradient() const { return m_bg_grad; }
    QString short_color() const { return m_short_col; }
    QString long_color() const { return m_long_col; }
    static QString validate(int leds, int short_source, int long_source);
    void apply(const QString& fg, const QString& bg, int leds, int short_source, int long_source,
               const QString& short_color, const QString& long_color);

    static const char* source_name(int source);

private:
    void place_bars();
    std::array<std::array<tsEntry, RING>, 2> m_ring{};
    std::array<int, 2> m_index{{0, 0}};
    std::array<tcBarWidget*, 2> m_bars{};
    std::array<QPointF, RING> m_points{};
    std::array<QString, 256> m_value_text; // readouts, made once
    std::function<uint32_t()> m_clock;
    QRect m_graph;
    QRect m_bar_rect[2];
    bool m_active = false;
    int m_leds = 120;
    int m_short_src = 2, m_long_src = 4;
    QString m_fg, m_bg_grad, m_short_col, m_long_col;
    QColor m_short_c, m_long_c;
    uint8_t m_shown[2] = {0, 0};
};
