/*
 * Keeps the latest block of scope samples and draws it as a trace over a fixed grid.
 * rx_analysis_data only copies the bytes; paint converts them to points, and only while connected.
 * set_size fixes the plot rectangle that both grid and trace are scaled to.
 */
#include "tcAnalysisOScope.h"

#include "tcAnalysis.h"
#include "tcTouchy.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

tcAnalysisOScope::tcAnalysisOScope(tcAnalysis* owner, const QString& section, int id,
                                   const QString& title)
    : tcAnalysisView(owner, section, id, title, 0) {}

void tcAnalysisOScope::rx_analysis_data(const uint8_t* bytes, int length) {
    // The length is tested first, so an empty block is never read. The byte with the flag is
    // itself the first sample.
    if (length <= 0 || !(bytes[0] & 1))
        return;
    m_n = std::min(length, SAMPLES);
    std::memcpy(m_samples.data(), bytes, size_t(m_n));
}

// Clears the samples on connect and disconnect alike, so a new connection starts with a flat line
// at mid-height and not with the old trace.
void tcAnalysisOScope::slot_coproc_connect(bool connected) {
    tcAnalysisView::slot_coproc_connect(connected);
    m_samples.fill(0);
    m_n = 0;
}

void tcAnalysisOScope::set_size(int width, int height) {
    m_width = std::max(width, 100);
    m_height = std::max(height, 80);
    // Leaves 20 pixels at the left, right and top and 25 below. The minimum of 100 by 80 still
    // gives a plot of 60 by 35.
    set_plot(QRect(20, 20, m_width - 40, m_height - 45));
    rebuild_layers();
}

// The grid lies under the trace: it belongs to the plot background, not to the frame.
void tcAnalysisOScope::draw_frame(QPainter&) {}

void tcAnalysisOScope::draw_plot_background(QPainter& p) {
    tcAnalysisView::draw_plot_background(p);
    const int x0 = m_plot.left(), y0 = m_plot.top(), w = m_plot.width(), h = m_plot.height();
    for (int i = 0; i <= 8; ++i) {
        p.setPen(i == 4 ? QColor(128, 96, 64) : QColor(64, 64, 64));
        const int y = y0 + i * h / 8;
        p.drawLine(x0, y, x0 + w, y);
    }
    p.setPen(QColor(64, 64, 64));
    for (int k = 0; k <= 20; ++k) {
        const int x = x0 + k * w / 20;
        p.drawLine(x, y0, x, y0 + h);
    }
}

void tcAnalysisOScope::paint(QPainter& p, const QRect&) {
    paint_under(p);
    if (m_connected) {
        const int x0 = m_plot.left(), y0 = m_plot.top(), w = m_plot.width(), h = m_plot.height();
        for (int i = 0; i < SAMPLES; ++i) {
            // The bytes are signed: 255 means -1. With a plot 200 high, sample 64 lies 50 pixels
            // below the top, 0 at 100 and -128 at 200.
            const int s = int8_t(m_samples[size_t(i)]);
            m_points[size_t(i)] = QPoint(x0 + int(std::lround(double(i) * w / SAMPLES)),
                                         y0 + int(std::lround((1.0 - s / 128.0) * h / 2)));
        }
        // Aliased: an antialiased trace of a busy composite costs ten times as much.
        p.setPen(QColor(0, 192, 0));
        p.drawPolyline(m_points.data(), SAMPLES);
    }
    paint_over(p);
}

void tcAnalysisOScope::edit_settings() {
    touchy_information(m_owner, QStringLiteral("Setup"), QStringLiteral("No adjustable settings"));
}
