#pragma once
// The stereo view: the ratio of L+R to L-R as an indicator band on a bar meter, averaged
// over the last few meter messages. The bar shows only while the view is current and the
// processor is connected.
//
// Thread contract: GUI thread only.

#include "tcAnalysisView.h"

#include <array>

class tcBarWidget;

class tcAnalysisStereo : public tcAnalysisView {
    Q_OBJECT
public:
    static constexpr int RING = 16;
    static constexpr int MIN_W = 340, MIN_H = 145;

    explicit tcAnalysisStereo(tcAnalysis* owner);

    void rx_meter_bytes_active(const uint8_t* bytes) override;
    void activate() override;
    void deactivate() override;
    void set_size(int width, int height) override;
    void paint(QPainter& p, const QRect& rect) override;
    void draw_frame(QPainter& p) override;
    void load_settings(int variant) override;
    void edit_settings() override;
    void slot_coproc_connect(bool connected) override;

    tcBarWidget* bar() const { return m_bar; }
    // The value the bar shows: the average of the newest intg_count ratio bytes.
    int shown() const;
    int num_leds() const { return m_leds; }
    int line_width() const { return m_line_width; }
    int intg_count() const { return m_intg; }
    QString fg_gradient() const { return m_fg; }
    QString bg_gradient() const { return m_bg_grad; }
    static QString validate(int leds, int width, int count);
    void apply(const QString& fg, const QString& bg, int leds, int width, int count);

    static const char* const DEF_FG;
    static const char* const DEF_BG;

private:
    void update_bar_visibility();
    void clear_ring();
    tcBarWidget* m_bar = nullptr;
    std::array<uint8_t, RING> m_ring{};
    int m_newest = -1;
    int m_count = 0;
    bool m_active = false;
    int m_leds = 4, m_line_width = 30, m_intg = 8;
    QString m_fg, m_bg_grad;
    QRect m_bar_rect;
};
