#include "tcAnalysisFFT.h"

#include "tcAnalysis.h"
#include "tcAnalysisFFTDlg.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

tcAnalysisFFT::tcAnalysisFFT(tcAnalysis* owner, const QString& section, int id,
                             const QString& title, int variant)
    : tcAnalysisView(owner, section, id, title, variant), m_n(variant == 1 ? 1024 : 500) {}

int tcAnalysisFFT::default_db_top(int variant) const {
    return variant == 1 ? -6 : -12;
}
int tcAnalysisFFT::default_db_range(int variant) const {
    return variant == 1 ? 60 : 38;
}
bool tcAnalysisFFT::default_h_grid(int variant) const {
    return variant != 1;
}
bool tcAnalysisFFT::default_v_grid(int variant) const {
    return variant != 1;
}

void tcAnalysisFFT::rx_analysis_data(const uint8_t* bytes, int length) {
    if (length <= 0 || (bytes[0] & 1))
        return;
    const int n = std::min(length, MAX_BYTES);
    std::memcpy(m_data.data(), bytes, size_t(n));
    if (n != m_n) {
        m_n = n;
        layout();
    }
}

void tcAnalysisFFT::slot_coproc_connect(bool connected) {
    tcAnalysisView::slot_coproc_connect(connected);
    m_data.fill(0);
}

void tcAnalysisFFT::set_size(int width, int height) {
    m_width = std::max(width, MIN_W);
    m_height = std::max(height, MIN_H);
    set_plot(QRect(40, 20, m_width - 60, m_height - 60));
    const int w = m_plot.width();
    set_freq_axis(variant() == 1 ? mpx_axis(MPX_TOP_HZ, w) : audio_axis(20000, w));
    // The pictures are made when the view is first painted: start-up lays out all seventeen
    // views, twice, and most are never shown.
    m_grad = m_bars = QImage();
    layout();
    rebuild_layers();
}

void tcAnalysisFFT::layout() {
    // The MPX data spans 0 to 96 kHz; the plot shows up to 67 kHz of it.
    m_m = variant() == 1 ? m_n * MPX_TOP_HZ / MPX_DATA_HZ : m_n;
    m_m = std::clamp(m_m, 1, std::max(1, m_n));
    const int w = m_plot.width();
    m_col_bin.assign(size_t(std::max(w, 0)), 0);
    m_col_h.assign(size_t(std::max(w, 0)), 0);
    // The bar picture starts empty with the column heights.
    if (!m_bars.isNull())
        m_bars.fill(Qt::transparent);
    for (int x = 0; x < w; ++x)
        m_col_bin[size_t(x)] =
            std::min(int(std::lround(double(x) * m_m / std::max(w, 1))), m_m - 1);
}

void tcAnalysisFFT::make_pictures() {
    if (!m_bars.isNull() || m_plot.isEmpty())
        return;
    m_grad = gradient_image(m_gradient, m_plot.size());
    m_bars = QImage(m_plot.size(), QImage::Format_ARGB32_Premultiplied);
    m_bars.fill(Qt::transparent);
    // The new picture holds no bars yet.
    std::fill(m_col_h.begin(), m_col_h.end(), 0);
}

void tcAnalysisFFT::paint(QPainter& p, const QRect&) {
    paint_under(p);
    make_pictures();
    const int w = m_bars.width(), h = m_bars.height();
    if (w > 0 && h > 0 && int(m_col_bin.size()) == w) {
        // Bars in the gradient's colour at their height, transparent above (what drawing the
        // bars and composing the gradient source-in would give). Only the pixels between a
        // column's old and new height change.
        uchar* bits = m_bars.bits();
        const qsizetype bpl = m_bars.bytesPerLine();
        const uchar* grad = m_grad.constBits();
        const qsizetype gbpl = m_grad.bytesPerLine();
        for (int x = 0; x < w; ++x) {
            const int now = lvl_h(m_data[size_t(m_col_bin[size_t(x)])]);
            int& was = m_col_h[size_t(x)];
            // Row y holds height h - y: rows h - now .. h - 1 are lit.
            for (int y = h - std::max(now, was); y < h - std::min(now, was); ++y) {
                QRgb* d = reinterpret_cast<QRgb*>(bits + y * bpl) + x;
                *d = now > was ? reinterpret_cast<const QRgb*>(grad + y * gbpl)[x] : 0u;
            }
            was = now;
        }
        p.drawImage(m_plot.topLeft(), m_bars);
    }
    paint_over(p);
}

QString tcAnalysisFFT::validate(int top, int range) const {
    if (top < -30 || top > 0)
        return QStringLiteral("Invalid dbFS Top (0 to -30)");
    const double span = m_span;
    if (range < 12 || range > span || top - range < -span)
        return QString::asprintf(
            "Invalid db Range (12 to %0.2f) \nand top - range must be greater than -%0.2f", span,
            span);
    return QString();
}

void tcAnalysisFFT::apply(int top, int range, const QString& gradient, bool h_grid, bool v_grid,
                          bool gaxis) {
    write_common(top, range, h_grid, v_grid, gaxis, gradient);
    settings_stored();
}

void tcAnalysisFFT::edit_settings() {
    tcAnalysisFFTDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
