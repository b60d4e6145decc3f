/*
 * Keeps the newest block of 500 clipper levels and draws it as coloured columns across the plot.
 * Data only replaces the stored levels; paint turns them into a height and colour per column when
 * a repaint comes. set_size must run before anything is drawn, because it maps plot columns to
 * levels and drops the two pictures, which make_pictures then rebuilds on demand. Settings go from
 * the dialog through apply into the ini store under this view's section, and load_settings reads
 * the view's own two flags back from there.
 */
#include "tcAnalysisAClip.h"

#include "tcAnalysis.h"
#include "tcAnalysisAClipDlg.h"
#include "tcAnalysisEField.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

tcAnalysisAClip::tcAnalysisAClip(tcAnalysis* owner)
    : tcAnalysisView(owner, "ACLIP", 5, "FM A-Clip", 0) {}

int tcAnalysisAClip::default_db_top(int) const {
    return -18;
}
int tcAnalysisAClip::default_db_range(int) const {
    return 12;
}
bool tcAnalysisAClip::default_v_grid(int) const {
    return true;
}
QString tcAnalysisAClip::default_gradient(int) const {
    return QString::fromLatin1(DEF_GRADIENT);
}

void tcAnalysisAClip::load_settings(int variant) {
    tcAnalysisView::load_settings(variant);
    m_ghost = cfg().get_bool(m_section, "fft_ghost", true);
    m_legend = cfg().get_bool(m_section, "legend", false);
}

// Only a block of exactly LEVELS bytes with an even first byte is taken; anything else leaves the
// last picture standing. The length is tested first, so an empty block is never read.
void tcAnalysisAClip::rx_analysis_data(const uint8_t* bytes, int length) {
    if (length != LEVELS || (bytes[0] & 1))
        return;
    std::memcpy(m_levels.data(), bytes, LEVELS);
    m_has_data = true;
}

// Runs on connecting as well as on disconnecting, so levels from before a link change are never
// drawn after it.
void tcAnalysisAClip::slot_coproc_connect(bool connected) {
    tcAnalysisView::slot_coproc_connect(connected);
    m_levels.fill(0);
    m_has_data = false;
}

void tcAnalysisAClip::set_size(int width, int height) {
    // The minimum size keeps the plot at least 300 by 100 pixels after the margins are taken off.
    m_width = std::max(width, MIN_W);
    m_height = std::max(height, MIN_H);
    set_plot(QRect(40, 20, m_width - 80, m_height - 60));
    tsFreqAxis axis = audio_axis(20000, m_plot.width());
    set_freq_axis(axis);
    // The pictures are made when the view is first painted: most views are never shown.
    m_ghost_pic = m_cols = QImage();
    const int w = m_plot.width();
    m_col_level.assign(size_t(std::max(w, 0)), 0);
    m_col_h.assign(size_t(std::max(w, 0)), 0);
    m_col_rgb.assign(size_t(std::max(w, 0)), 0);
    // Each column gets the nearest level index. On a 720 pixel plot column 360 shows level 250.
    // Above 1000 pixels the last columns round up to 500 (1199 x 500 / 1200 = 499.6), so the clamp
    // holds them at 499.
    for (int x = 0; x < w; ++x)
        m_col_level[size_t(x)] =
            std::clamp(int(std::lround(double(x) * LEVELS / std::max(w, 1))), 0, LEVELS - 1);
    rebuild_layers();
}

void tcAnalysisAClip::make_pictures() {
    // m_cols stands for both pictures: while it exists nothing is rebuilt, so calling this on
    // every paint costs little.
    if (!m_cols.isNull() || m_plot.isEmpty())
        return;
    // The ghost: the gradient, faint, behind the columns.
    m_ghost_pic = QImage(m_plot.size(), QImage::Format_ARGB32_Premultiplied);
    m_ghost_pic.fill(Qt::transparent);
    {
        QPainter p(&m_ghost_pic);
        p.setOpacity(0.22);
        draw_gradient(p, m_ghost_pic.rect(), m_gradient);
    }
    // Left unfilled, since paint writes every pixel before drawing it.
    m_cols = QImage(m_plot.size(), QImage::Format_ARGB32_Premultiplied);
}

void tcAnalysisAClip::draw_plot_background(QPainter& p) {
    tcAnalysisView::draw_plot_background(p);
    make_pictures();
    if (m_ghost && !m_ghost_pic.isNull())
        p.drawImage(m_plot.topLeft(), m_ghost_pic);
}

void tcAnalysisAClip::draw_x_axis(QPainter& p) {
    tcAnalysisView::draw_x_axis(p);
    if (!m_legend)
        return;
    // Depth legend at the right of the axis area: 6, 9, 12 and 15 dB below the top.
    p.save();
    p.setFont(m_axis_font);
    const int y = m_plot.bottom() + 22;
    // Room for the word (44 pixels) and four boxes of 30 pixels with gaps of 4.
    int x = m_plot.right() - 4 * 34 - 44;
    p.setPen(m_text);
    p.drawText(QRect(x, y, 40, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Depth"));
    x += 44;
    static const char* const labels[] = {"6", "9", "12", "15"};
    for (int k = 0; k < 4; ++k) {
        // The boxes take the gradient's colours at 9, 6, 3 and 0 dB under the top, so with a top
        // of -18 the first is sampled at -27. The clamp covers a dB range too small to hold them
        // all.
        const int h = std::clamp(db_to_height(m_db_top - 9 + 3 * k), 0, m_plot.height());
        const QRect box(x + k * 34, y, 30, 14);
        p.fillRect(box, QColor(colour_at(h)));
        p.setPen(QColor(96, 96, 96));
        // The outline is drawn one pixel larger than its rectangle, so it is shrunk to stay inside
        // the box.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QString::fromLatin1(labels[k]));
    }
    p.restore();
}

void tcAnalysisAClip::paint(QPainter& p, const QRect&) {
    paint_under(p);
    make_pictures();
    const int w = m_cols.width(), h = m_cols.height();
    // The column table must match the picture's width, because the loops below index it by picture
    // column.
    if (m_connected && m_has_data && w > 0 && h > 0 && int(m_col_level.size()) == w) {
        for (int x = 0; x < w; ++x) {
            const int hh = lvl_h(m_levels[size_t(m_col_level[size_t(x)])]);
            m_col_h[size_t(x)] = m_ghost ? hh : h; // a colour strip without the ghost
            m_col_rgb[size_t(x)] = colour_at(hh, h);
        }
        uchar* bits = m_cols.bits();
        const qsizetype bpl = m_cols.bytesPerLine();
        for (int y = 0; y < h; ++y) {
            QRgb* d = reinterpret_cast<QRgb*>(bits + y * bpl);
            // Row y is filled when the column reaches it from the bottom. With h = 180, a column
            // of 60 fills rows 120 to 179, and one of 0 fills none. Other pixels become
            // transparent and let the ghost show through.
            const int need = h - y;
            for (int x = 0; x < w; ++x)
                d[x] = m_col_h[size_t(x)] >= need ? m_col_rgb[size_t(x)] : 0;
        }
        p.drawImage(m_plot.topLeft(), m_cols);
    }
    paint_over(p);
}

QString tcAnalysisAClip::validate(int top, int range) {
    return tcAnalysisEField::validate(top, range);
}

void tcAnalysisAClip::apply(int top, int range, const QString& gradient, bool v_grid, bool ghost,
                            bool legend) {
    // The horizontal grid and gaxis values are not in the dialog, so the current ones are written
    // back unchanged. settings_stored comes last, once all values are in the store.
    write_common(top, range, h_grid(), v_grid, gaxis(), gradient);
    cfg().set_bool(m_section, "fft_ghost", ghost);
    cfg().set_bool(m_section, "legend", legend);
    settings_stored();
}

void tcAnalysisAClip::edit_settings() {
    tcAnalysisAClipDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
