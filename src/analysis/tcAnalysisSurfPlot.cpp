/*
 * Turns each block of level bytes into a curve and stacks the curves into a scrolling picture.
 * load_settings() reads the shifts and the range, set_size() derives the geometry from them, and
 * layout() fits bins and axis to the front curve. rx_analysis_data() then switches between two
 * images, reading one and writing the other, and paint() puts the current one between the cached
 * layers. Settings must be loaded before set_size(), which uses the shifts and the gradient
 * lookup.
 */
#include "tcAnalysisSurfPlot.h"

#include "tcAnalysis.h"
#include "tcAnalysisSurfPlotDlg.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

tcAnalysisSurfPlot::tcAnalysisSurfPlot(tcAnalysis* owner, const QString& section, int id,
                                       const QString& title, int variant)
    : tcAnalysisView(owner, section, id, title, variant), m_length(variant == 1 ? 1024 : 500) {}

int tcAnalysisSurfPlot::default_db_top(int) const {
    return -6;
}
int tcAnalysisSurfPlot::default_db_range(int variant) const {
    return variant == 1 ? 64 : 40;
}

void tcAnalysisSurfPlot::load_settings(int variant) {
    tcAnalysisView::load_settings(variant);
    const tcXmlIni& ini = cfg();
    m_x_shift = std::clamp(
        ini.get_int(m_section, key_name("xshift", variant), default_x_shift(variant)), 0, 10);
    m_y_shift = std::clamp(
        ini.get_int(m_section, key_name("yshift", variant), default_y_shift(variant)), 0, 10);
    // At least 1, so that the linear axis has a span to divide by; a stored 0 becomes 1.
    m_hz_range =
        std::clamp(ini.get_int(m_section, key_name("hz_range", variant), default_hz_range(variant)),
                   1, max_hz(variant));
}

void tcAnalysisSurfPlot::set_size(int width, int height) {
    m_width = std::max(width, MIN_W);
    m_height = std::max(height, MIN_H);
    // The picture ends 36 pixels above the view's bottom, leaving room for the axis labels,
    // and never reaches into the title's band, however full the stack.
    const int pic_h = std::min(m_height - BOTTOM_H - TITLE_BAND_H, MAX_PICTURE_H - 40);
    const QSize pix(m_width - LEFT_W - RIGHT_W, pic_h);
    m_front_h = pic_h / 2;
    // Each curve behind the front lies x_shift further right for every y_shift up; the front
    // leaves the room the stack needs, so the full stack reaches the view's right edge.
    const int depth = m_y_shift > 0 ? (pic_h - m_front_h) * m_x_shift / m_y_shift : pix.width() / 4;
    // With pic_h 200, x_shift 1 and y_shift 4, the 100 rows above the front hold 25 steps, so
    // depth is 25: a view 440 wide has a 390 pixel picture and a 365 pixel front. The clamp keeps
    // half the width for the front when the shift is flat, such as 10 right for 1 up.
    m_front_w = std::clamp(pix.width() - depth, pix.width() / 2, pix.width());
    m_pix_pos = QPoint(LEFT_W, m_height - BOTTOM_H - pix.height());
    set_plot(QRect(LEFT_W, m_height - BOTTOM_H - m_front_h, m_front_w, m_front_h));
    // The pictures are made when the first block arrives: most 3-D views are never shown.
    m_pix_size = pix;
    for (QImage& img : m_pix)
        img = QImage();
    m_col_rgb.resize(size_t(m_front_h + 1));
    for (int h = 0; h <= m_front_h; ++h)
        m_col_rgb[size_t(h)] = colour_at(h, m_front_h);
    layout();
    rebuild_layers();
}

void tcAnalysisSurfPlot::layout() {
    const int data_hz = variant() == 1 ? 96000 : 20000;
    // The share of the block's bins inside the Hz range: 66660 * 1024 / 96000 gives 711. The
    // product is 64-bit so that long blocks do not overflow it.
    m_m = std::clamp(int(int64_t(m_hz_range) * m_length / data_hz), 1, std::max(1, m_length));
    tsFreqAxis axis =
        variant() == 1 ? mpx_axis(m_hz_range, m_front_w) : audio_axis(m_hz_range, m_front_w);
    axis.markers_across = true;
    set_freq_axis(axis);
}

void tcAnalysisSurfPlot::reset() {
    for (QImage& img : m_pix)
        img.fill(Qt::transparent);
}

// Both pictures are wiped so that curves from before the change do not return with the next block.
void tcAnalysisSurfPlot::slot_coproc_connect(bool connected) {
    tcAnalysisView::slot_coproc_connect(connected);
    reset();
}

void tcAnalysisSurfPlot::rx_analysis_data(const uint8_t* bytes, int length) {
    // The length is tested first, so an empty block is not read. A block with an odd first byte is
    // dropped before it can move the picture.
    if (length <= 0 || (bytes[0] & 1))
        return;
    if (length != m_length) {
        m_length = length;
        layout();
    }
    if (m_pix[0].size() != m_pix_size && !m_pix_size.isEmpty()) {
        for (QImage& img : m_pix) {
            img = QImage(m_pix_size, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
        }
    }
    const QImage& prev = m_pix[size_t(m_cur)];
    m_cur ^= 1;
    QImage& img = m_pix[size_t(m_cur)];
    const int w = img.width(), h = img.height();
    if (w <= 0 || h <= 0)
        return;
    // Rows by pointer: one detach for the whole block, not one per pixel.
    uchar* bits = img.bits();
    // Both images have the same size and format, so this stride serves the previous picture too.
    const qsizetype bpl = img.bytesPerLine();
    const uchar* prev_bits = prev.constBits();
    auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * bpl); };
    // The previous picture, shifted right and up.
    const int xs = std::min(m_x_shift, w), ys = std::min(m_y_shift, h);
    for (int y = 0; y < h; ++y) {
        QRgb* d = row(y);
        // With shifts 1 and 4, the pixel at (10, 100) moves to (11, 96). Bottom rows without a
        // source and the xs columns at the left become transparent.
        const int sy = y + ys;
        if (sy >= h) {
            std::fill(d, d + w, 0u);
            continue;
        }
        const QRgb* s = reinterpret_cast<const QRgb*>(prev_bits + sy * bpl);
        std::fill(d, d + xs, 0u);
        std::memcpy(d + xs, s, size_t(w - xs) * sizeof(QRgb));
    }
    // The new curve at the front: hide what lies behind it, then the curve itself.
    const QRgb bg = m_bg.rgba();
    const int lw = std::min(m_front_w, w - 1);
    const int top = std::min(m_front_h, h - 1);
    int prev_h = 0;
    for (int x = 0; x <= lw; ++x) {
        // With 500 bins over 365 pixels, x = 100 takes bin 137; x = 365 would take 500 and is held
        // at 499.
        const int i = std::min(int(std::lround(double(x) * m_m / std::max(lw, 1))), m_m - 1);
        const int hh = std::min(lvl_h(bytes[std::min(i, length - 1)]), top);
        for (int k = 0; k <= hh; ++k)
            row(h - 1 - k)[x] = bg;
        // Joins this height to the previous one by a vertical run: going from 10 to 40 paints 10
        // to 40, so steep edges have no gaps. The first column has no neighbour and paints one
        // pixel.
        const int from = x == 0 ? hh : std::min(prev_h, hh);
        const int to = x == 0 ? hh : std::max(prev_h, hh);
        for (int k = from; k <= to; ++k)
            row(h - 1 - k)[x] = m_col_rgb[size_t(k)];
        prev_h = hh;
    }
}

void tcAnalysisSurfPlot::paint(QPainter& p, const QRect&) {
    paint_under(p);
    if (m_connected)
        p.drawImage(m_pix_pos, m_pix[size_t(m_cur)]);
    paint_over(p);
}

// Returns the message of the first limit that fails, or an empty string when all hold.
QString tcAnalysisSurfPlot::validate(int xs, int ys, int top, int range, int hz) const {
    const int v = variant();
    if (xs < 0 || xs > 10)
        return QStringLiteral("Invalid X Shift (0 to 10)");
    if (ys < 0 || ys > 10)
        return QStringLiteral("Invalid Y Shift (0 to 10)");
    if (top < -30 || top > 0)
        return QStringLiteral("Invalid dbFS Top (0 to -30)");
    if (range < 12 || range > max_range(v))
        return QStringLiteral("Invalid db Range (12 to %1)").arg(max_range(v));
    if (hz < 0 || hz > max_hz(v))
        return QStringLiteral("Invalid Hz Range (0 to %1)").arg(max_hz(v));
    return QString();
}

// settings_stored() reloads and resizes, which drops both pictures, so the stack starts anew after
// each apply.
void tcAnalysisSurfPlot::apply(int xs, int ys, int top, int range, const QString& gradient, int hz,
                               bool h_grid, bool v_grid, bool gaxis) {
    const int v = variant();
    write_common(top, range, h_grid, v_grid, gaxis, gradient);
    tcXmlIni& ini = cfg();
    ini.set_int(m_section, key_name("xshift", v), xs);
    ini.set_int(m_section, key_name("yshift", v), ys);
    ini.set_int(m_section, key_name("hz_range", v), hz);
    settings_stored();
}

void tcAnalysisSurfPlot::edit_settings() {
    tcAnalysisSurfPlotDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
