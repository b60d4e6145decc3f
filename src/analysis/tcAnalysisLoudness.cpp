/*
 * Shows a short and a long loudness level as two bars with readouts, above a graph of their last
 * minute. rx_meter_bytes stamps both levels with the clock and puts them into two rings, while
 * rx_meter_bytes_active keeps the raw bytes that the bars and readouts show. paint turns the rings
 * into lines by the age of their entries, on the scales that draw_frame lays out from the same
 * rectangles. Sources, colours and gradients come from load_settings, and edit_settings changes
 * them through the dialog and apply.
 */
#include "tcAnalysisLoudness.h"

#include "tcAnalysis.h"
#include "tcAnalysisLoudnessDlg.h"
#include "tcBarWidget.h"
#include "tcTick.h"
#include "tcXmlIni.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
const char* const DEF_FG = "0.00,0099FF;0.56,0099FF;0.63,777777;0.68,777777;0.78,FF0000;"
                           "0.87,FF0000;1.00,FF0000";
const char* const DEF_BG = "0.00,242424;1.0,242424";
} // namespace

tcAnalysisLoudness::tcAnalysisLoudness(tcAnalysis* owner)
    : tcAnalysisView(owner, "LOUDNESS", 6, QString(), 0), m_clock(&tc_tick_ms) {
    // One readout for each possible byte, so paint only looks a text up: byte 215 gives -(255 -
    // 215) * 0.25 = "-10.0", byte 255 gives "0.0".
    for (int b = 0; b < 256; ++b)
        m_value_text[size_t(b)] = QString::number(double(byte_db(uint8_t(b))), 'f', 1);
    for (auto& bar : m_bars) {
        bar = new tcBarWidget(3, Qt::Horizontal, owner);
        bar->hide();
    }
}

const char* tcAnalysisLoudness::source_name(int source) {
    switch (source) {
    case 1:
        return "100mS";
    case 2:
        return "400mS";
    case 3:
        return "10 S";
    case 4:
        return "30 S";
    default:
        return "";
    }
}

// Numbers outside their range are clamped, not rejected. For the two sources this also bounds the
// read position in the meter message, since the receivers use them as an index.
void tcAnalysisLoudness::load_settings(int variant) {
    tcAnalysisView::load_settings(variant);
    const tcXmlIni& ini = cfg();
    m_leds = std::clamp(ini.get_int(m_section, "numleds", 120), 0, 200);
    m_fg = ini.get_text(m_section, "fg_gradient", DEF_FG);
    m_bg_grad = ini.get_text(m_section, "bg_gradient", DEF_BG);
    m_short_src = std::clamp(ini.get_int(m_section, "short_source", 2), 1, 4);
    m_long_src = std::clamp(ini.get_int(m_section, "long_source", 4), 1, 4);
    auto colour = [&](const char* key, const char* def, QString& text, QColor& c) {
        text = ini.get_text(m_section, key, def);
        c = parse_rgb(text);
        // Text and colour fall back together, so the settings dialog shows the colour that is
        // really drawn and not the text that failed to parse.
        if (!c.isValid()) {
            text = def;
            c = parse_rgb(text);
        }
    };
    colour("short_color", "0099FF", m_short_col, m_short_c);
    colour("long_color", "FFC000", m_long_col, m_long_c);
    // m_bars starts out as null pointers, so a load before the bars exist skips them.
    for (tcBarWidget* bar : m_bars)
        if (bar)
            bar->configure(m_leds, m_fg, m_bg_grad);
}

// Needs at least six bytes, because sources 1 to 4 read bytes[2] to bytes[5]. The source is
// resolved on arrival: after a change of source the older entries keep the levels of the previous
// one until they age out.
void tcAnalysisLoudness::rx_meter_bytes(const uint8_t* bytes) {
    const uint32_t now = m_clock();
    const int src[2] = {m_short_src, m_long_src};
    for (int k = 0; k < 2; ++k) {
        int& i = m_index[size_t(k)];
        m_ring[size_t(k)][size_t(i)] = {byte_db(bytes[1 + src[k]]), now, true};
        // The index now names the next slot to write, which in a full ring is also the oldest
        // entry; paint starts reading there. Slot 600 is followed by slot 0.
        i = i >= RING - 1 ? 0 : i + 1;
    }
}

// Leaves the history alone. The raw bytes are kept because paint uses them to index m_value_text.
void tcAnalysisLoudness::rx_meter_bytes_active(const uint8_t* bytes) {
    m_shown[0] = bytes[1 + m_short_src];
    m_shown[1] = bytes[1 + m_long_src];
    m_bars[0]->set_value(m_shown[0]);
    m_bars[1]->set_value(m_shown[1]);
}

void tcAnalysisLoudness::activate() {
    m_active = true;
    for (tcBarWidget* bar : m_bars)
        bar->show();
}

void tcAnalysisLoudness::deactivate() {
    m_active = false;
    for (tcBarWidget* bar : m_bars)
        bar->hide();
}

// Sizes below the minimum are laid out as the minimum. The rectangles are set before place_bars
// and rebuild_layers, since the bars' geometry and draw_frame depend on them. At width 400 the
// bars and the graph start at x = 50.
void tcAnalysisLoudness::set_size(int width, int height) {
    m_width = std::max(width, MIN_W);
    m_height = std::max(height, MIN_H);
    const int x0 = int(m_width * 0.125), x1 = int(m_width * 0.95);
    m_bar_rect[0] = QRect(x0, int(m_height * 0.15), x1 - x0, int(m_height * 0.05));
    m_bar_rect[1] = QRect(x0, int(m_height * 0.25), x1 - x0, int(m_height * 0.05));
    m_graph =
        QRect(x0, int(m_height * 0.45), x1 - x0, int(m_height * 0.875) - int(m_height * 0.45));
    set_plot(m_graph);
    place_bars();
    rebuild_layers();
}

void tcAnalysisLoudness::place_bars() {
    for (int k = 0; k < 2; ++k)
        m_bars[size_t(k)]->setGeometry(m_bar_rect[k]);
}

// Linear over 27 dB: -13.5 dB lies halfway down the graph. Lower levels give a y below the graph,
// which is not limited here; paint relies on its clip rectangle for them.
double tcAnalysisLoudness::graph_y(float db) const {
    return m_graph.top() + m_graph.height() * double(-db) / GRAPH_DB;
}

void tcAnalysisLoudness::draw_title(QPainter& p) {
    p.setFont(m_title_font);
    p.setPen(m_text);
    p.drawText(QRect(50, 0, m_width - 50, 19), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ITU BS.1770 LOUDNESS"));
}

void tcAnalysisLoudness::draw_frame(QPainter& p) {
    p.setFont(m_axis_font);
    // Bar captions and the bars' scale (kind 3: 30 dB).
    const QColor cols[2] = {m_short_c, m_long_c};
    const int srcs[2] = {m_short_src, m_long_src};
    for (int k = 0; k < 2; ++k) {
        p.setPen(cols[k]);
        p.drawText(
            QRect(0, m_bar_rect[k].top() - 3, m_bar_rect[k].left() - 6, m_bar_rect[k].height() + 6),
            Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(source_name(srcs[k])));
    }
    const QRect& b0 = m_bar_rect[0];
    p.setPen(QColor(150, 150, 150));
    for (int db = -30; db <= 0; db += 6) {
        // The scale spans 30 dB over the bar's width: -24 dB falls at 6/30, a fifth of the way
        // from the left. Only the upper bar has ticks; the numbers sit in the gap between the two
        // bars.
        const int x = b0.left() + int(std::lround((db + 30) / 30.0 * b0.width()));
        p.drawLine(x, b0.bottom() + 1, x, b0.bottom() + 3);
        p.drawText(QRect(x - 20, b0.bottom() + 2, 40, m_bar_rect[1].top() - b0.bottom() - 2),
                   Qt::AlignHCenter | Qt::AlignVCenter, QString::number(db));
    }
    // The graph: frame, dB scale, time scale.
    const QRect& g = m_graph;
    p.setPen(QColor(96, 96, 96));
    p.drawRect(g.adjusted(0, 0, -1, -1));
    for (int db = 0; db >= -27; db -= 3) {
        const int y = int(std::lround(graph_y(float(db))));
        p.setPen(QColor(60, 60, 60));
        // The lines for 0 and -27 dB would fall on the frame, so those two levels get only their
        // tick.
        if (db != 0 && db != -27)
            p.drawLine(g.left() + 1, y, g.right() - 1, y);
        p.setPen(QColor(96, 96, 96));
        p.drawLine(g.left() - 4, y, g.left(), y);
        // Every second tick has a number: 0, -6, -12, -18 and -24. The last one, -27, stays
        // without.
        if (db % 6 == 0) {
            p.setPen(m_text);
            p.drawText(QRect(g.left() - 40, y - 8, 34, 16), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(db));
        }
    }
    for (int s = 0; s <= 60; s += 10) {
        // Time runs leftwards from the right edge, on the same scale as the points in paint: 30 s
        // lies half the graph's width to the left of "Now". Both must change together.
        const int x = g.right() - int(std::lround(s * 1000.0 * g.width() / HISTORY_MS));
        p.setPen(QColor(60, 60, 60));
        if (s != 0 && s != 60)
            p.drawLine(x, g.top() + 1, x, g.bottom() - 1);
        p.setPen(QColor(96, 96, 96));
        p.drawLine(x, g.bottom(), x, g.bottom() + 4);
        const QString label = s == 0    ? QStringLiteral("Now")
                              : s == 60 ? QStringLiteral("-1 min")
                                        : QStringLiteral("-%1 sec").arg(s);
        p.setPen(m_text);
        p.drawText(QRect(x - 30, g.bottom() + 4, 60, 14), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    // Legend under the graph's left part.
    int x = g.left();
    // Keeps the legend inside a low view: at height 145 the graph ends at y = 125, and the line
    // moves from 149 up to 139.
    const int y = std::min(g.bottom() + 24, m_height - 6);
    for (int k = 0; k < 2; ++k) {
        p.setPen(QPen(cols[k], 2));
        p.drawLine(x, y, x + 16, y);
        p.drawText(QRect(x + 20, y - 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(source_name(srcs[k])));
        x += 90;
    }
}

void tcAnalysisLoudness::paint(QPainter& p, const QRect&) {
    paint_under(p);
    // Read once, so that both lines are placed against the same moment.
    const uint32_t now = m_clock();
    p.save();
    p.setClipRect(m_graph.adjusted(1, 1, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cols[2] = {m_short_c, m_long_c};
    for (int k = 0; k < 2; ++k) {
        const auto& ring = m_ring[size_t(k)];
        int n = 0;
        // Oldest first: the slot after the newest.
        for (int j = 0; j < RING; ++j) {
            const tsEntry& e = ring[size_t((m_index[size_t(k)] + j) % RING)];
            // Unsigned subtraction stays right when the millisecond counter wraps: a stamp of
            // 4294967290 read at 10 gives an age of 16 ms.
            const uint32_t age = now - e.ms;
            // Entries up to one second past the left edge are still used, so the line runs out
            // through the edge and the clip cuts it off. An unused or older entry ends the current
            // run, which is drawn if it has at least two points.
            if (!e.valid || age > uint32_t(HISTORY_MS) + 1000) {
                if (n > 1) {
                    p.setPen(QPen(cols[k], 1.5));
                    p.drawPolyline(m_points.data(), n);
                }
                n = 0;
                continue;
            }
            m_points[size_t(n++)] = QPointF(
                m_graph.right() - double(age) * m_graph.width() / HISTORY_MS, graph_y(e.db));
        }
        // The last run has no entry after it to end it, so it is drawn here.
        if (n > 1) {
            p.setPen(QPen(cols[k], 1.5));
            p.drawPolyline(m_points.data(), n);
        }
    }
    p.restore();
    // Drawn after the restore, because the readouts stand to the right of the bars, outside the
    // graph's clip.
    if (m_active) {
        p.setFont(m_axis_font);
        for (int k = 0; k < 2; ++k) {
            p.setPen(cols[k]);
            p.drawText(QRect(m_bar_rect[k].right() + 4, m_bar_rect[k].top() - 4,
                             m_width - m_bar_rect[k].right() - 4, m_bar_rect[k].height() + 8),
                       Qt::AlignLeft | Qt::AlignVCenter, m_value_text[m_shown[k]]);
        }
    }
    paint_over(p);
}

// Returns the message for the first value out of range, or an empty string when all three fit. The
// ranges match the clamps in load_settings; a wider one here would accept values that are changed
// on the next load.
QString tcAnalysisLoudness::validate(int leds, int short_source, int long_source) {
    if (leds < 0 || leds > 200)
        return QStringLiteral("Invalid Number of LEDs (0 to 200)");
    if (short_source < 1 || short_source > 4)
        return QStringLiteral("Invalid Short Source (1 to 4)");
    if (long_source < 1 || long_source > 4)
        return QStringLiteral("Invalid Long Source (1 to 4)");
    return QString();
}

// Stores the values without checking them. A colour that cannot be parsed is written as it stands,
// and load_settings puts the default in its place when it reads it.
void tcAnalysisLoudness::apply(const QString& fg, const QString& bg, int leds, int short_source,
                               int long_source, const QString& short_color,
                               const QString& long_color) {
    tcXmlIni& ini = cfg();
    ini.set_text(m_section, "fg_gradient", fg);
    ini.set_text(m_section, "bg_gradient", bg);
    ini.set_int(m_section, "numleds", leds);
    ini.set_int(m_section, "short_source", short_source);
    ini.set_int(m_section, "long_source", long_source);
    ini.set_text(m_section, "short_color", short_color);
    ini.set_text(m_section, "long_color", long_color);
    settings_stored();
}

void tcAnalysisLoudness::edit_settings() {
    tcAnalysisLoudnessDlg dlg(this, m_owner);
    if (dlg.exec() == QDialog::Accepted)
        dlg.apply();
}
