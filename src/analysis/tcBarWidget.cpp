/*
 * Draws a level bar by copying pieces of two pictures prepared in advance. When the size, the LED
 * count or the gradients change, rebuild() computes a table from value byte to lit pixels and
 * renders both pictures, so a new value costs only a lookup and a partial copy. Positions along
 * the bar count from the left or from the bottom, in the table, the pictures and the painting
 * alike.
 */
#include "tcBarWidget.h"

#include "tcAnalysisView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// The result divides the level formula in rebuild(), so no kind may return 0.
int tcBarWidget::span_db(int kind) {
    switch (kind) {
    case 1:
    case 4:
        return 40;
    case 2:
    case 5:
        return 60;
    case 6:
        return 15;
    case 7:
        return 20;
    case KIND_RATIO:
        return 1;
    default:
        return 30;
    }
}

tcBarWidget::tcBarWidget(int kind, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_orientation(orientation) {
    // Mouse events pass through to the widget beneath, so the bar does not swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    rebuild();
}

int tcBarWidget::length() const {
    return m_orientation == Qt::Horizontal ? width() : height();
}

void tcBarWidget::configure(int num_leds, const QString& fg_gradient, const QString& bg_gradient) {
    m_leds = std::clamp(num_leds, 0, 200);
    m_fg = fg_gradient;
    m_bg = bg_gradient;
    rebuild();
    update();
}

void tcBarWidget::set_indicator_width(int px) {
    m_indicator = std::max(1, px);
    update();
}

void tcBarWidget::set_value(int byte, int peak) {
    byte = std::clamp(byte, 0, 255);
    peak = std::clamp(peak, 0, 255);
    if (byte == m_value && peak == m_peak)
        return;
    m_value = byte;
    m_peak = peak;
    update();
}

void tcBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

QImage tcBarWidget::draw_picture(const QString& gradient) const {
    // At least 1 by 1 pixel, because a painter cannot open on an empty image.
    QImage img(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    tcAnalysisView::draw_gradient(p, img.rect(), gradient, m_orientation == Qt::Horizontal ? 2 : 0);
    if (m_leds > 0) {
        // Gaps between the LEDs.
        const double cell = double(length()) / m_leds;
        const int gap = cell >= 6 ? 2 : 1;
        // Clear mode erases to transparency; a transparent colour in the normal mode would leave
        // the gradient unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Each gap is the end of its cell. With 20 LEDs on 200 pixels a cell is 10 and the gap 2,
        // so the first gap covers positions 8 and 9.
        for (int i = 1; i <= m_leds; ++i) {
            const int at = int(std::lround(i * cell)) - gap;
            if (m_orientation == Qt::Horizontal)
                p.fillRect(QRect(at, 0, gap, img.height()), Qt::transparent);
            else
                p.fillRect(QRect(0, img.height() - at - gap, img.width(), gap), Qt::transparent);
        }
    }
    return img;
}

void tcBarWidget::rebuild() {
    const int len = std::max(length(), 1);
    const int span = span_db(m_kind);
    for (int b = 0; b < 256; ++b) {
        // Levels fall by a quarter dB per step from 255. With a 40 dB span, byte 175 is 20 dB down
        // and gives 0.5; byte 95 and below give 0.
        double frac = m_kind == KIND_RATIO ? b / 255.0 : 1.0 - (255 - b) * 0.25 / span;
        frac = std::clamp(frac, 0.0, 1.0);
        int px = int(std::lround(frac * len));
        if (m_leds > 0 && m_kind != KIND_RATIO) {
            // Rounds to whole LEDs: 0.52 of 10 LEDs lights 5, which on 200 pixels is 100 instead
            // of 104.
            const int lit = int(std::lround(frac * m_leds));
            px = int(std::lround(double(lit) * len / m_leds));
        }
        m_extent[size_t(b)] = px;
    }
    m_bg_pic = draw_picture(m_bg);
    m_fg_pic = draw_picture(m_fg);
}

void tcBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_bg_pic);
    const bool horizontal = m_orientation == Qt::Horizontal;
    auto show = [&](int from, int to) { // foreground between two positions along the bar
        from = std::clamp(from, 0, length());
        to = std::clamp(to, 0, length());
        if (to <= from)
            return;
        const QRect r = horizontal ? QRect(from, 0, to - from, height())
                                   : QRect(0, height() - to, width(), to - from);
        // Source and target are the same rectangle, so a colour keeps its place on the scale
        // whatever the value.
        p.drawImage(r, m_fg_pic, r);
    };
    if (m_kind == KIND_RATIO) {
        const int c = extent(m_value);
        // Centres the band on the value: extent 100 and width 30 give 85 to 115. Near the ends
        // show() cuts off what lies outside the bar.
        const int a = c - m_indicator / 2;
        show(a, a + m_indicator);
        p.setPen(QColor(255, 255, 255, 200));
        p.setBrush(Qt::NoBrush);
        const QRect marker =
            horizontal ? QRect(a, 0, m_indicator - 1, height() - 1)
                       : QRect(0, height() - a - m_indicator, width() - 1, m_indicator - 1);
        p.drawRect(marker);
        return;
    }
    show(0, extent(m_value));
    if (m_peak != 255) {
        const int at = extent(m_peak);
        show(at - 2, at);
    }
}
