/*
 * Shows the stereo ratio as one bar, smoothed by a running average. rx_meter_bytes_active puts a
 * byte from the meter message into a ring, and shown averages the newest entries for the bar. The
 * bar is a widget of its own, so it is placed by set_size and must be hidden explicitly whenever
 * the view is inactive or disconnected. Those same changes empty the ring, so old values never
 * enter a new average.
 */
#include "tcAnalysisStereo.h"

#include "tcAnalysis.h"
#include "tcAnalysisStereoDlg.h"
#include "tcBarWidget.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

const char* const tcAnalysisStereo::DEF_FG =
    "0.00,222222;0.40,FFFFFF;0.48,0000AA;0.54,0000AA;0.60,FFFFFF;1.0,222222";
const char* const tcAnalysisStereo::DEF_BG =
    "0.25,545454;0.56,00CC00;0.68,FFFF00;0.78,FFFF00;.90,BB0000";

tcAnalysisStereo::tcAnalysisStereo(tcAnalysis* owner)
    : tcAnalysisView(owner, "FMSTEREO", 7, QString(), 0) {
    m_bar = new tcBarWidget(tcBarWidget::KIND_RATIO, Qt::Horizontal, owner);
    m_bar->hide();
}

void tcAnalysisStereo::load_settings(int variant) {
    tcAnalysisView::load_settings(variant);
    const tcXmlIni& ini = cfg();
    m_leds = std::clamp(ini.get_int(m_section, "numleds", 4), 0, 200);
    m_fg = ini.get_text(m_section, "fg_gradient", DEF_FG);
    m_bg_grad = ini.get_text(m_section, "bg_gradient", DEF_BG);
    m_line_width = std::clamp(ini.get_int(m_section, "an_line_width", 30), 1, 100);
    // Limited to RING, as the average cannot reach back further than the ring holds.
    m_intg = std::clamp(ini.get_int(m_section, "intg_count", 8), 1, RING);
    if (m_bar) {
        m_bar->configure(m_leds, m_fg, m_bg_grad);
        m_bar->set_indicator_width(m_line_width);
    }
}

// With m_newest at -1 the next value goes into slot 0. m_count at 0 is what keeps the zeroed slots
// out of the average.
void tcAnalysisStereo::clear_ring() {
    m_ring.fill(0);
    m_newest = -1;
    m_count = 0;
}

// Averages the newest m_intg values, or as many as have arrived: with a count of 8 and only three
// values, three are used. An empty ring gives 0 and avoids the division.
int tcAnalysisStereo::shown() const {
    const int n = std::min(m_intg, m_count);
    if (n <= 0)
        return 0;
    int sum = 0;
    // Walks back from the newest entry. Adding RING keeps the index from going negative: from slot
    // 1, two steps back lead to RING - 1.
    for (int k = 0; k < n; ++k)
        sum += m_ring[size_t((m_newest - k + RING) % RING)];
    return int(std::lround(double(sum) / n));
}

// Reads bytes[6], so the message needs at least seven bytes.
void tcAnalysisStereo::rx_meter_bytes_active(const uint8_t* bytes) {
    m_newest = (m_newest + 1) % RING;
    m_ring[size_t(m_newest)] = bytes[6];
    m_count = std::min(m_count + 1, RING);
    m_bar->set_value(shown());
}

void tcAnalysisStereo::update_bar_visibility() {
    m_bar->setVisible(m_active && m_connected);
}

void tcAnalysisStereo::activate() {
    m_active = true;
    clear_ring();
    update_bar_visibility();
}

void tcAnalysisStereo::deactivate() {
    m_active = false;
    clear_ring();
    update_bar_visibility();
}

void tcAnalysisStereo::slot_coproc_connect(bool connected) {
    // The base call comes first, since update_bar_visibility reads m_connected, which is not set
    // here.
    tcAnalysisView::slot_coproc_connect(connected);
    clear_ring();
    update_bar_visibility();
}

void tcAnalysisStereo::set_size(int width, int height) {
    m_width = std::max(width, MIN_W);
    m_height = std::max(height, MIN_H);
    // The height without 45 fixed pixels is split into 15 units: 4 above the bar, 8 for it and 3
    // below. At height 345 a unit is 20, so the bar starts at y = 100 and is 160 high.
    const int u = (m_height - 45) / 15;
    m_bar_rect = QRect(20, 20 + 4 * u, m_width - 40, 8 * u);
    set_plot(m_bar_rect);
    m_bar->setGeometry(m_bar_rect);
    rebuild_layers();
}

void tcAnalysisStereo::draw_frame(QPainter& p) {
    const QRect& b = m_bar_rect;
    p.setFont(m_title_font);
    p.setPen(m_text);
    p.drawText(QRect(b.left(), 0, b.width(), b.top() - 4), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("L+R / L-R Ratio"));
    p.setFont(m_axis_font);
    static const char* const labels[] = {"0", "0.25", "0.5", "0.75", "1.0"};
    for (int k = 0; k <= 4; ++k) {
        // Using width - 1 puts the last tick on the bar's last pixel: a width of 401 gives ticks
        // 100 pixels apart. The two end labels are aligned inwards, so they do not stick out past
        // the bar.
        const int x = b.left() + k * (b.width() - 1) / 4;
        p.setPen(QColor(150, 150, 150));
        p.drawLine(x, b.bottom() + 1, x, b.bottom() + 5);
        p.setPen(m_text);
        const int align = k == 0 ? Qt::AlignLeft : k == 4 ? Qt::AlignRight : Qt::AlignHCenter;
        const QRect r = k == 0   ? QRect(x, b.bottom() + 6, 40, 16)
                        : k == 4 ? QRect(x - 40, b.bottom() + 6, 41, 16)
                                 : QRect(x - 20, b.bottom() + 6, 40, 16);
        p.drawText(r, align | Qt::AlignTop, QString::fromLatin1(labels[k]));
    }
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::NoBrush);
    // The frame runs one pixel outside the bar on all sides, where the bar widget does not cover
    // it.
    p.drawRect(b.adjusted(-1, -1, 0, 0));
}

// Only the layers are painted here; the bar draws itself.
void tcAnalysisStereo::paint(QPainter& p, const QRect&) {
    paint_under(p);
    paint_over(p);
}

// Returns the first failing check's message, or an empty string. The ranges equal the clamps in
// load_settings, so accepted values come back unchanged.
QString tcAnalysisStereo::validate(int leds, int width, int count) {
    if (leds < 0 || leds > 200)
        return QStringLiteral("Invalid Number of LEDs (0 to 200)");
    if (width < 1 || width > 100)
        return QStringLiteral("Invalid bar width (1 to 100)");
    if (count < 1 || count > RING)
        return QStringLiteral("Invalid integration count (1 to %1)").arg(RING);
    return QString();
}

void tcAnalysisStereo::apply(const QString& fg, const QString& bg, int leds, int width, int count) {
    tcXmlIni& ini = cfg();
    ini.set_text(m_section, "fg_gradient", fg);
    ini.set_text(m_section, "bg_gradient", bg);
    ini.set_int(m_section, "numleds", leds);
    ini.set_int(m_section, "an_line_width", width);
    ini.set_int(m_section, "intg_count", count);
    settings_stored();
}

void tcAnalysisStereo::edit_settings() {
    tcAnalysisStereoDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
