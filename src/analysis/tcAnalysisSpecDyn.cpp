/*
 * Draws a bar for each band from its low to its high peak, as held in m_bands. Two kinds of
 * settings are kept apart: the integration time and release rate live in the owner's live store
 * and take effect through set_live, while colour, dB window and grid go through cfg() by way of
 * load_settings and apply. paint only reads m_bands, so every change of a setting that affects the
 * bands has to be handed to it.
 */
#include "tcAnalysisSpecDyn.h"

#include "tcAnalysis.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisSpecDynDlg.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

tcAnalysisSpecDyn::tcAnalysisSpecDyn(tcAnalysis* owner, const QString& section, int id,
                                     const QString& title)
    : tcAnalysisBandView(owner, section, id, title, 0) {
    const tcXmlIni& live = owner->live_store();
    // The limits are the same as in set_live, so a hand-edited file cannot bring in a value the
    // controls could not set.
    m_intg_time = std::clamp(live.get_float(section, "intg_time", 130), 100.0f, 1000.0f);
    m_rls_rate = std::clamp(live.get_int(section, "rls_rate", 13), 1, 50);
    m_bands.set_integration(m_intg_time);
    m_bands.set_release(m_rls_rate);
}

void tcAnalysisSpecDyn::load_settings(int variant) {
    // The base call comes first, because set_window below passes on m_db_top and m_db_range, which
    // this method does not set itself.
    tcAnalysisView::load_settings(variant);
    m_bar_color = cfg().get_text(m_section, "bar_color", "00AA00");
    m_bar = parse_rgb(m_bar_color);
    if (!m_bar.isValid()) {
        m_bar_color = "00AA00";
        m_bar = parse_rgb(m_bar_color);
    }
    m_bar_top = m_bar.lighter(150);
    m_bands.set_window(m_db_top, m_db_range);
}

// Values are limited before use: a release rate of 14.6 becomes 15, and 60 becomes 50. An unknown
// id returns before anything is stored. Each accepted change writes both values and flushes the
// store.
void tcAnalysisSpecDyn::set_live(int id, double value) {
    if (id == LIVE_INTG_TIME) {
        m_intg_time = std::clamp(float(value), 100.0f, 1000.0f);
        m_bands.set_integration(m_intg_time);
    } else if (id == LIVE_RLS_RATE) {
        m_rls_rate = std::clamp(int(std::lround(value)), 1, 50);
        m_bands.set_release(m_rls_rate);
    } else {
        return;
    }
    tcXmlIni& live = m_owner->live_store();
    live.set_float(m_section, "intg_time", m_intg_time);
    live.set_int(m_section, "rls_rate", m_rls_rate);
    live.flush();
}

// Returns the limited value in use, which may differ from the one given to set_live; an unknown id
// gives 0.
double tcAnalysisSpecDyn::live(int id) const {
    return id == LIVE_INTG_TIME ? m_intg_time : id == LIVE_RLS_RATE ? m_rls_rate : 0;
}

void tcAnalysisSpecDyn::draw_x_axis(QPainter& p) {
    draw_band_labels(p, m_plot, m_u, m_text, m_axis_font);
}

void tcAnalysisSpecDyn::paint(QPainter& p, const QRect&) {
    paint_under(p);
    if (m_connected && m_bands.has_data()) {
        const int h = m_plot.height();
        const int bottom = m_plot.top() + h;
        p.save();
        p.setClipRect(m_plot);
        for (int i = 0; i < tcAnalysisBands::BANDS; ++i) {
            // A band takes three units, two for the bar and one for the gap. With m_u = 4, band 2
            // covers pixels 24 to 31 from the plot's left.
            const int x0 = m_plot.left() + int(std::lround(3 * i * m_u));
            const int x1 = m_plot.left() + int(std::lround(3 * i * m_u + 2 * m_u)) - 1;
            const int lo = std::clamp(height_of(m_bands.lo_depth(i)), 0, h);
            // Heights count up from the plot's bottom, and the top is lowered by two pixels. Peaks
            // at 50 and 120 fill from 50 to 118; if nothing is left between them, the band is
            // skipped.
            const int hi = std::clamp(height_of(m_bands.hi_depth(i)) - 2, 0, h);
            if (hi <= lo)
                continue;
            p.fillRect(QRect(x0, bottom - hi, x1 - x0 + 1, hi - lo), m_bar);
            // Bars of three pixels or less stay plain. Taller ones get a light line in their
            // second row, and three background pixels at each top corner make them look rounded.
            if (hi - lo > 3) {
                p.setPen(m_bar_top);
                p.drawLine(x0 + 1, bottom - hi + 1, x1 - 1, bottom - hi + 1);
                p.setPen(m_bg);
                const int y = bottom - hi;
                p.drawPoint(x0, y);
                p.drawPoint(x0 + 1, y);
                p.drawPoint(x0, y + 1);
                p.drawPoint(x1, y);
                p.drawPoint(x1 - 1, y);
                p.drawPoint(x1, y + 1);
            }
        }
        p.restore();
    }
    paint_over(p);
}

// Shares the limits of the tcAnalysisEField view, so a change there applies here too.
QString tcAnalysisSpecDyn::validate(int top, int range) {
    return tcAnalysisEField::validate(top, range);
}

void tcAnalysisSpecDyn::apply(int top, int range, bool h_grid, const QString& bar) {
    tcXmlIni& ini = cfg();
    ini.set_int(m_section, "db_top", top);
    ini.set_int(m_section, "db_range", range);
    ini.set_bool(m_section, "h_grid", h_grid);
    ini.set_text(m_section, "bar_color", bar);
    settings_stored();
}

void tcAnalysisSpecDyn::edit_settings() {
    tcAnalysisSpecDynDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
