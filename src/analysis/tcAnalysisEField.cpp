/*
 * Draws one bar per frequency band with optional low and high peak marks, and keeps the settings
 * behind them. Two kinds of settings are held apart: the display settings come from cfg() through
 * load_settings() and apply(), the live controls from the owner's live_store() through the
 * constructor and set_live(). The band levels sit in m_bands, which is given the integration time,
 * release rate and dB window whenever these are loaded or changed. paint() asks it for depths,
 * turns them into pixel heights and fills the bars from the plot bottom upwards.
 */
#include "tcAnalysisEField.h"

#include "tcAnalysis.h"
#include "tcAnalysisEFieldDlg.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
const char* const SECTION = "EFIELDPLOT";
}

tcAnalysisEField::tcAnalysisEField(tcAnalysis* owner, int id, const QString& title)
    : tcAnalysisBandView(owner, SECTION, id, title, 0) {
    const tcXmlIni& live = owner->live_store();
    m_peak_hold = live.get_bool(SECTION, "peak_hold", true);
    // Stored values are pulled into range before m_bands gets them: 50 becomes 100 here, and a
    // release rate of 80 becomes 50 below.
    m_intg_time = std::clamp(live.get_float(SECTION, "intg_time", 410), 100.0f, 1000.0f);
    m_rls_rate = std::clamp(live.get_int(SECTION, "rls_rate", 6), 1, 50);
    m_bands.set_integration(m_intg_time);
    m_bands.set_release(m_rls_rate);
}

void tcAnalysisEField::load_settings(int variant) {
    tcAnalysisView::load_settings(variant);
    const tcXmlIni& ini = cfg();
    m_show_hi = ini.get_bool(m_section, "hipkhld", true);
    m_show_lo = ini.get_bool(m_section, "lopkhld", true);
    auto colour = [&](const char* key, const char* def, QString& text, QColor& c) {
        text = ini.get_text(m_section, key, def);
        c = parse_rgb(text);
        // A colour that does not parse is replaced as text too, so the settings dialog shows the
        // default that is really drawn.
        if (!c.isValid()) {
            text = def;
            c = parse_rgb(text);
        }
    };
    colour("bar_color", "000000", m_bar_color, m_bar);
    colour("lpk_color", "00AA00", m_lo_color, m_lo);
    colour("hpk_color", "FF6600", m_hi_color, m_hi);
    m_bands.set_window(m_db_top, m_db_range);
}

void tcAnalysisEField::set_live(int id, double value) {
    switch (id) {
    case LIVE_PEAK_HOLD:
        m_peak_hold = value != 0;
        // Runs for switching on as well as off; the other two controls only hand m_bands a new
        // setting.
        reset();
        break;
    case LIVE_INTG_TIME:
        m_intg_time = std::clamp(float(value), 100.0f, 1000.0f);
        m_bands.set_integration(m_intg_time);
        break;
    case LIVE_RLS_RATE:
        // Rounds first, then clamps: 6.6 becomes 7, while 0.4 becomes 0 and then 1.
        m_rls_rate = std::clamp(int(std::lround(value)), 1, 50);
        m_bands.set_release(m_rls_rate);
        break;
    default:
        // An unknown id leaves before write_live(), so nothing is stored for it.
        return;
    }
    write_live();
}

double tcAnalysisEField::live(int id) const {
    switch (id) {
    case LIVE_PEAK_HOLD:
        return m_peak_hold ? 1 : 0;
    case LIVE_INTG_TIME:
        return m_intg_time;
    case LIVE_RLS_RATE:
        return m_rls_rate;
    default:
        return 0;
    }
}

// Writes the three values together and flushes at once, so each accepted set_live() call costs a
// store write.
void tcAnalysisEField::write_live() {
    tcXmlIni& live = m_owner->live_store();
    live.set_bool(SECTION, "peak_hold", m_peak_hold);
    live.set_float(SECTION, "intg_time", m_intg_time);
    live.set_int(SECTION, "rls_rate", m_rls_rate);
    live.flush();
}

int tcAnalysisEField::bar_height(int band) const {
    // The negative height keeps the bar empty, because paint() clamps it to 0.
    return m_bands.has_data() ? height_of(m_bands.avg_depth(band)) : -5;
}
int tcAnalysisEField::hi_height(int band) const {
    return height_of(m_bands.hi_depth(band));
}
int tcAnalysisEField::lo_height(int band) const {
    return height_of(m_bands.lo_depth(band));
}

void tcAnalysisEField::draw_x_axis(QPainter& p) {
    draw_band_labels(p, m_plot, m_u, m_text, m_axis_font);
}

void tcAnalysisEField::paint(QPainter& p, const QRect&) {
    paint_under(p);
    if (m_connected && m_bands.has_data()) {
        const int h = m_plot.height();
        // One row below the last plot row, unlike QRect::bottom(), so a fill of height n covers
        // exactly n rows.
        const int bottom = m_plot.top() + h; // y of height 0
        p.save();
        p.setClipRect(m_plot);
        // Fills heights from_h up to to_h, measured from the bottom. Both are clamped to the plot,
        // and an empty or reversed span draws nothing, which lets the callers pass negative
        // heights.
        auto fill = [&](int x0, int x1, int from_h, int to_h, const QColor& c) {
            from_h = std::clamp(from_h, 0, h);
            to_h = std::clamp(to_h, 0, h);
            if (to_h > from_h)
                p.fillRect(QRect(x0, bottom - to_h, x1 - x0 + 1, to_h - from_h), c);
        };
        for (int i = 0; i < tcAnalysisBands::BANDS; ++i) {
            // A band takes 3 units of m_u: 2 for the bar and 1 for the gap. With m_u = 4, band 1
            // runs from offset 12 to 19, 8 pixels wide. Rounding from the band index keeps errors
            // from adding up across the plot.
            const int x0 = m_plot.left() + int(std::lround(3 * i * m_u));
            const int x1 = m_plot.left() + int(std::lround(3 * i * m_u + 2 * m_u)) - 1;
            const int bar = bar_height(i);
            const int lo = lo_height(i);
            if (m_peak_hold && m_show_lo) {
                // With lo = 20 and bar = 50, the low colour fills heights 0 to 18 and the bar
                // colour 20 to 48, leaving a 2 pixel gap. A bar no more than 2 above lo leaves
                // only the low part.
                fill(x0, x1, 0, lo - 2, m_lo);
                fill(x0, x1, lo, bar - 2, m_bar);
            } else {
                fill(x0, x1, 0, bar - 2, m_bar);
            }
            // Rounded upper corners.
            const int top = std::max(lo - 2, bar - 2);
            // The corners are made by painting background pixels over the two top rows, so a very
            // short bar is left square.
            if (top > 2) {
                const int y = bottom - top;
                p.setPen(m_bg);
                p.drawPoint(x0, y);
                p.drawPoint(x0 + 1, y);
                p.drawPoint(x0, y + 1);
                p.drawPoint(x1, y);
                p.drawPoint(x1 - 1, y);
                p.drawPoint(x1, y + 1);
            }
            if (m_peak_hold && m_show_hi) {
                // The marker is 3 rows thick, and the clamp keeps it in view: at h - 1 its upper
                // row is the first plot row.
                const int hi = std::clamp(hi_height(i), 1, h - 1);
                p.setPen(m_hi);
                for (int d = -1; d <= 1; ++d)
                    p.drawLine(x0, bottom - hi - d, x1, bottom - hi - d);
            }
        }
        p.restore();
    }
    paint_over(p);
}

QString tcAnalysisEField::validate(int top, int range) {
    if (top < -30 || top > 0)
        return QStringLiteral("Invalid dbFS Top (0 to -30)");
    // The lower end may be exactly -50: top -12 with range 38 passes, top -13 with range 38 gives
    // -51 and fails.
    if (range < 12 || range > 50 || top - range < -50)
        return QStringLiteral(
            "Invalid db Range (12 to 50) \nand top - range must be greater than -50");
    return QString();
}

void tcAnalysisEField::apply(int top, int range, bool h_grid, bool show_hi, bool show_lo,
                             const QString& bar, const QString& lo, const QString& hi) {
    // Nothing is checked here; the dialog has run validate() by then. The keys are all written
    // before settings_stored() is called.
    tcXmlIni& ini = cfg();
    ini.set_int(m_section, "db_top", top);
    ini.set_int(m_section, "db_range", range);
    ini.set_bool(m_section, "h_grid", h_grid);
    ini.set_bool(m_section, "hipkhld", show_hi);
    ini.set_bool(m_section, "lopkhld", show_lo);
    ini.set_text(m_section, "bar_color", bar);
    ini.set_text(m_section, "lpk_color", lo);
    ini.set_text(m_section, "hpk_color", hi);
    settings_stored();
}

void tcAnalysisEField::edit_settings() {
    tcAnalysisEFieldDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
