#pragma once
// A bar meter placed over the analysis window (loudness and stereo views): a background
// picture and a foreground picture drawn from two gradient texts, optionally split into LEDs;
// the foreground shows up to the value, or, for the ratio kind, as a band around it.
//
// Thread contract: GUI thread only.

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <array>

class tcBarWidget : public QWidget {
    Q_OBJECT
public:
    // Kinds and the dB span of their scale (kind 9 is a ratio, 0 to 1).
    static constexpr int KIND_RATIO = 9;
    static int span_db(int kind);

    tcBarWidget(int kind, Qt::Orientation orientation, QWidget* parent = nullptr);

    // LED count (0: a continuous bar) and the two gradient texts; rebuilds the pictures.
    void configure(int num_leds, const QString& fg_gradient, const QString& bg_gradient);
    // Width in pixels of the ratio kind's indicator band.
    void set_indicator_width(int px);
    // Value byte (0..255) and peak index (255: none); repaints when either changed.
    void set_value(int byte, int peak = 255);

    int kind() const { return m_kind; }
    int value() const { return m_value; }
    int peak() const { return m_peak; }
    int num_leds() const { return m_leds; }
    // Pixels of the bar's length that a value byte lights.
    int extent(int byte) const { return m_extent[size_t(std::clamp(byte, 0, 255))]; }
    int length() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QImage draw_picture(const QString& gradient) const;
    int m_kind;
    Qt::Orientation m_orientation;
    int m_leds = 0;
    QString m_fg, m_bg;
    int m_indicator = 30;
    int m_value = 0;
    int m_peak = 255;
    QImage m_bg_pic, m_fg_pic;
    std::array<int, 256> m_extent{};
};
