/*
 * Shows the HD-Sync picture scaled to the plot, over a grid with lag labels below. The picture
 * belongs to the owner's hdsync() data; picture_changed() keeps a scaled copy and renews it only
 * when the serial differs, so paint() just copies pixels.
 */
#include "tcAnalysisHDSync.h"

#include "tcAnalysis.h"
#include "tcHDSynchData.h"
#include "tcTouchy.h"

#include <QPainter>
#include <algorithm>

tcAnalysisHDSync::tcAnalysisHDSync(tcAnalysis* owner)
    : tcAnalysisView(owner, "HDSync", 16, "HD-Sync", 0), m_note_font(QStringLiteral("Lato"), 10) {}

void tcAnalysisHDSync::set_size(int width, int height) {
    m_width = std::max(width, 100);
    m_height = std::max(height, 80);
    set_plot(QRect(20, 20, m_width - 40, m_height - 45));
    // Forgets the serial so that picture_changed() scales the same picture again for the new plot
    // size.
    m_serial = 0;
    picture_changed();
    rebuild_layers();
}

void tcAnalysisHDSync::picture_changed() {
    const tcHDSynchData* data = m_owner ? m_owner->hdsync() : nullptr;
    if (!data)
        return;
    const uint64_t serial = data->picture_serial();
    if (serial == m_serial)
        return;
    m_serial = serial;
    const QImage pic = data->picture();
    // A null picture clears the copy, which brings back the waiting note in paint(). The aspect
    // ratio is given up so the picture fills the plot and lines up with the grid.
    m_scaled = pic.isNull()
                   ? QImage()
                   : pic.scaled(m_plot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void tcAnalysisHDSync::draw_plot_background(QPainter& p) {
    tcAnalysisView::draw_plot_background(p);
    const int x0 = m_plot.left(), y0 = m_plot.top(), w = m_plot.width(), h = m_plot.height();
    for (int i = 0; i <= 8; ++i) {
        p.setPen(i == 4 ? QColor(128, 96, 64) : QColor(64, 64, 64));
        p.drawLine(x0, y0 + i * h / 8, x0 + w, y0 + i * h / 8);
    }
    for (int k = 0; k <= 16; ++k) {
        p.setPen(k == 8 ? QColor(128, 128, 64) : QColor(64, 64, 64));
        p.drawLine(x0 + k * w / 16, y0, x0 + k * w / 16, y0 + h);
    }
}

void tcAnalysisHDSync::draw_frame(QPainter& p) {
    // Lag labels: -28672 .. 28672 in steps of 4096, in units of 1024 ("k").
    p.setFont(m_axis_font);
    p.setPen(m_text);
    const int x0 = m_plot.left(), w = m_plot.width(), y = m_plot.bottom() + 3;
    // Uses the x of the vertical grid lines, so k = 8 puts "0" under the coloured centre line and
    // k = 1 gives "-28k". The two edge lines stay without a label.
    for (int k = 1; k <= 15; ++k) {
        const int value = (k - 8) * 4096;
        const QString label =
            value == 0 ? QStringLiteral("0") : QStringLiteral("%1k").arg(value / 1024);
        p.drawText(QRect(x0 + k * w / 16 - 20, y, 40, 16), Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

void tcAnalysisHDSync::paint(QPainter& p, const QRect&) {
    paint_under(p);
    // A picture kept from before is not shown while disconnected; the note takes its place.
    if (m_connected && !m_scaled.isNull()) {
        p.drawImage(m_plot.topLeft(), m_scaled);
    } else {
        p.setFont(m_note_font);
        p.setPen(QColor(128, 128, 96));
        p.drawText(m_plot, Qt::AlignCenter,
                   m_connected ? QStringLiteral("Waiting for the HD-Sync picture")
                               : QStringLiteral("No processor connected"));
    }
    paint_over(p);
}

void tcAnalysisHDSync::edit_settings() {
    touchy_information(m_owner, QStringLiteral("Setup"), QStringLiteral("No adjustable settings"));
}
