/*
 * Shows for an input and an output side how far a held peak stands above a running average, as
 * bars and as a number. set_meter_level hands the bytes of each channel to update_side, which
 * keeps peak and average in m_st; update_readouts makes the text from them and draw_bar the bar
 * lengths. after_load has to come first, since it renders the pictures and fills m_dr and m_vu
 * from the range settings. While m_link is false no bars are drawn and the readouts show dashes.
 */
#include "tcGuiMeterDynRange.h"

#include "tcBench.h"
#include "tcGuiImage.h"
#include "tcPrintHooks.h"
#include "tcTick.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {
int s_max_chans = 2;

int rnd(double v) {
    return int(v + 0.5);
}
} // namespace

// The upper limit matches the rectangles and level arrays, which are handled here as two channels.
void tcGuiMeterDynRange::set_max_chans(int n) {
    s_max_chans = n < 1 ? 1 : n > 2 ? 2 : n;
}
int tcGuiMeterDynRange::max_chans() {
    return s_max_chans;
}

// The index is used directly as the mode, so the order of the names has to match the mode
// constants. Case does not matter, and a null or unknown name gives DR instead of an error.
int tcGuiMeterDynRange::mode_from_name(const char* name) {
    static const char* const names[] = {"none", "dr", "vu", "level", "staticdr", "staticvu"};
    for (int i = 0; name && i < 6; ++i) {
        if (strcasecmp(name, names[i]) == 0)
            return i;
    }
    return DR;
}

// The amount a held peak loses per update once its hold time is over. For 3000 ms, 25600 / 3000 *
// 256 is cut to 2184, and a full peak of 0xFF00 reaches 0 in 30 updates. The fall counts calls,
// not the clock, so the given time is met when updates come every 100 ms.
uint16_t tcGuiMeterDynRange::bleed_coeff(int ms) {
    ms = ms < 1 ? 1 : ms > 30000 ? 30000 : ms;
    const double c = 25600.0 / ms;
    // Below 101 ms the fall per call no longer fits 8.8; it is held at the largest fall
    // rather than wrapping round to a tiny one.
    const double v = std::trunc(c * 256.0);
    return v >= 65535.0 ? uint16_t(0xFFFF) : uint16_t(v);
}

tcGuiMeterDynRange::tcGuiMeterDynRange(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_DRMETER, name) {
    m_p.w = 15;
    m_p.h = 250;
    m_d.count = s_max_chans;
    for (int ch = 0; ch < 2; ++ch)
        m_d.bkg[ch] = m_d.inp[ch] = m_d.out[ch] = QRect(10 * ch, 0, 8, 200);
    m_d.cal.colour = Qt::white;
    m_d.cal.align = Qt::AlignCenter;
    m_d.txt[IN] = {QRect(0, 0, 28, 16), QColor(Qt::green), nullptr,
                   Qt::AlignTop | Qt::AlignHCenter};
    m_d.txt[OUT] = {QRect(0, 0, 28, 16), QColor(Qt::red), nullptr, Qt::AlignTop | Qt::AlignHCenter};
    // Going through the setters keeps each bleed time and the coefficient derived from it in step
    // from the start.
    xml_set_ipk_bleed(3000);
    xml_set_opk_bleed(3000);
    m_readout[IN] = m_readout[OUT] = QStringLiteral("---");
}

// Takes over the settings, including the derived bleed coefficients, but not the pictures, tables
// or running averages. The count is cut to the limit in force now, which may be lower than when
// the source was set up.
void tcGuiMeterDynRange::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiMeterDynRange*>(&src)) {
        m_d = s->m_d;
        if (m_d.count > s_max_chans)
            m_d.count = s_max_chans;
    }
}

// The range is a divisor in after_load and must not reach 0; text that atof cannot read gives 0
// and ends up as 15. The bar table and labels follow a new value only at the next after_load.
void tcGuiMeterDynRange::xml_set_range(double db) {
    m_d.range = std::isfinite(db) ? qBound(15.0, db, 60.0) : 20.0;
}
void tcGuiMeterDynRange::xml_set_vurange(double db) {
    m_d.vurange = std::isfinite(db) ? qBound(15.0, db, 60.0) : 40.0;
}
void tcGuiMeterDynRange::xml_set_hold(int ms) {
    m_d.hold = ms < 0 ? 0 : ms > 30000 ? 30000 : ms;
}
// update_side keeps the levels in a ring of MAX_AVG slots and divides by the number held, hence
// both limits.
void tcGuiMeterDynRange::xml_set_avgsize(int n) {
    m_d.avgsize = n < 1 ? 1 : n > MAX_AVG ? MAX_AVG : n;
}

void tcGuiMeterDynRange::xml_set_ipk_bleed(int ms) {
    m_d.bleed[IN] = ms < 1 ? 1 : ms > 30000 ? 30000 : ms;
    m_d.coeff[IN] = bleed_coeff(ms);
    tc_printf(PRINT_DEBUG, "tcGuiMeterDynRange",
              "tcGuiMeterDynRange::m_ipk_bleed_coeff mS:%d  coeff:%f = 0x%04X\n", m_d.bleed[IN],
              25600.0 / m_d.bleed[IN], unsigned(m_d.coeff[IN]));
}

void tcGuiMeterDynRange::xml_set_opk_bleed(int ms) {
    m_d.bleed[OUT] = ms < 1 ? 1 : ms > 30000 ? 30000 : ms;
    m_d.coeff[OUT] = bleed_coeff(ms);
    tc_printf(PRINT_DEBUG, "tcGuiMeterDynRange",
              "tcGuiMeterDynRange::m_opk_bleed_coeff mS:%d  coeff:%f = 0x%04X\n", m_d.bleed[OUT],
              25600.0 / m_d.bleed[OUT], unsigned(m_d.coeff[OUT]));
}

bool tcGuiMeterDynRange::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    auto rect_of = [&](QRect* rects) {
        const char* c = skin_attr(attrs, "ch");
        const int ch = c ? b.scan_offset(c) : 0;
        // Both channels can be placed whatever the count is, so position elements may come before
        // or after the type element.
        if (ch < 0 || ch >= 2)
            return;
        QRect& r = rects[ch];
        if (const char* v = skin_attr(attrs, "x"))
            r.moveLeft(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "y"))
            r.moveTop(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "w"))
            r.setWidth(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "h"))
            r.setHeight(tc_skin_coord(b.scan_offset(v)));
    };
    // The scale labels are not sized: paint builds their box around a point, so a width or height
    // would have no use.
    auto text_of = [&](tsText& t, bool sized) {
        if (const char* v = skin_attr(attrs, "x"))
            t.r.moveLeft(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "y"))
            t.r.moveTop(tc_skin_coord(b.scan_offset(v)));
        if (sized) {
            if (const char* v = skin_attr(attrs, "w"))
                t.r.setWidth(tc_skin_coord(b.scan_offset(v)));
            if (const char* v = skin_attr(attrs, "h"))
                t.r.setHeight(tc_skin_coord(b.scan_offset(v)));
        }
        if (const char* v = skin_attr(attrs, "color"))
            t.colour = b.parse_colour(v);
        // The result is stored even if null; paint then falls back to the object's own font.
        if (const char* v = skin_attr(attrs, "font"))
            t.font = b.find_font(QString::fromUtf8(v));
        if (const char* v = skin_attr(attrs, "align"))
            t.align = tcBench::parse_align(v);
    };
    if (std::strcmp(name, "bkgpos") == 0)
        rect_of(m_d.bkg);
    else if (std::strcmp(name, "inppos") == 0)
        rect_of(m_d.inp);
    else if (std::strcmp(name, "outpos") == 0)
        rect_of(m_d.out);
    else if (std::strcmp(name, "caltext") == 0)
        text_of(m_d.cal, false);
    else if (std::strcmp(name, "inptext") == 0)
        text_of(m_d.txt[IN], true);
    else if (std::strcmp(name, "outtext") == 0)
        text_of(m_d.txt[OUT], true);
    else if (std::strcmp(name, "bitmap") == 0) {
        if (const char* v = skin_attr(attrs, "bkg"))
            m_d.img_bkg = QString::fromUtf8(v);
        if (const char* v = skin_attr(attrs, "inp"))
            m_d.img_inp = QString::fromUtf8(v);
        if (const char* v = skin_attr(attrs, "out"))
            m_d.img_out = QString::fromUtf8(v);
    } else if (std::strcmp(name, "type") == 0) {
        if (const char* v = skin_attr(attrs, "channels")) {
            int n = b.scan_offset(v);
            if (n > s_max_chans) {
                b.print("ERROR: Maximimum meter channels exceeded, use "
                        "tcGuiMeterDynRange::set_max_chans()");
                n = s_max_chans;
            }
            m_d.count = n < 0 ? 0 : n;
        }
        if (const char* v = skin_attr(attrs, "ticks"))
            m_d.ticks = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "range"))
            xml_set_range(std::atof(v));
        if (const char* v = skin_attr(attrs, "vurange"))
            xml_set_vurange(std::atof(v));
        if (const char* v = skin_attr(attrs, "hold"))
            xml_set_hold(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "bleed")) {
            const int ms = b.scan_offset(v);
            xml_set_ipk_bleed(ms);
            xml_set_opk_bleed(ms);
        }
        if (const char* v = skin_attr(attrs, "avgsize"))
            xml_set_avgsize(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "inpmode"))
            m_d.mode[IN] = mode_from_name(v);
        if (const char* v = skin_attr(attrs, "outmode"))
            m_d.mode[OUT] = mode_from_name(v);
        if (const char* v = skin_attr(attrs, "invert"))
            m_d.invert = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "combine"))
            m_d.combine = tcBench::parse_flag(v);
    } else {
        return tcGuiObject::xml_child(b, name, attrs);
    }
    return true;
}

void tcGuiMeterDynRange::after_load() {
    tcGuiObject::after_load();
    tcBench* b = bench();
    // Index i pairs a name with its rectangle and its row in m_pm: 0 background, 1 input, 2
    // output. paint and draw_bar rely on these numbers.
    const QString* names[3] = {&m_d.img_bkg, &m_d.img_inp, &m_d.img_out};
    tcGuiImage* img[3] = {};
    for (int i = 0; i < 3; ++i)
        img[i] = b && !names[i]->isEmpty() ? b->find_image(*names[i]) : nullptr;
    for (int ch = 0; ch < 2; ++ch) {
        if (img[2] && img[2]->valid()) {
            if (m_d.out[ch].width() < 0)
                m_d.out[ch].setWidth(img[2]->section_size().width());
            if (m_d.out[ch].height() < 0)
                m_d.out[ch].setHeight(img[2]->section_size().height());
        }
        const QRect* rects[3] = {&m_d.bkg[ch], &m_d.inp[ch], &m_d.out[ch]};
        for (int i = 0; i < 3; ++i) {
            // Cleared first, so loading again with a missing or invalid picture does not leave the
            // old one on show.
            m_pm[i][ch] = QPixmap();
            if (!img[i] || !img[i]->valid() ||
                !tc_skin_size_ok(rects[i]->width(), rects[i]->height()))
                continue;
            QPixmap pm(rects[i]->size());
            pm.fill(img[i]->opaque() ? QColor(Qt::black) : QColor(Qt::transparent));
            QPainter pp(&pm);
            pp.setRenderHint(QPainter::SmoothPixmapTransform, true);
            img[i]->draw_section_scaled(pp, 0, QRect(QPoint(0, 0), rects[i]->size()));
            pp.end();
            m_pm[i][ch] = pm;
        }
    }
    const int h = m_p.h;
    for (int k = 0; k < LABELS; ++k) {
        m_label_y[k] = rnd(k * (h - 1) / 10.0);
        // With a range of 20 the labels run 0, -2, down to -20. Inverted, 20 is added and they run
        // from 20 at the top to 0 at the bottom.
        int a = int(std::lround(-k * m_d.range / 10.0));
        if (m_d.invert)
            a += int(std::lround(m_d.range));
        m_labels[k] = QString::number(a);
    }
    for (int v = 0; v < 256; ++v) {
        m_dr[v] = rnd(0.25 * (255 - v) / m_d.range * (h - 1));
        m_vu[v] = rnd(0.25 * (255 - v) / m_d.vurange * (h - 1));
    }
    update_readouts();
}

// Peak and average are 8.8 fixed point with the byte in the upper half. Mode none is averaged as
// well, so its readout still works although draw_bar draws nothing.
void tcGuiMeterDynRange::update_side(int side, int ch, uint8_t level, uint8_t peak) {
    tsSideState& s = m_st[side][ch];
    const int mode = m_d.mode[side];
    if (mode == VU) {
        s.peak = uint16_t(peak * 256);
        s.avg = uint16_t(level * 256);
        return;
    }
    if (mode == STATICDR) {
        // The input gap is 0xFF - 0xB7 = 72 quarter steps, or 18.0, and the output gap 0xFF - 0xE7
        // = 24, or 6.0.
        s.peak = 0xFF00;
        s.avg = side == IN ? 0xB700 : 0xE700;
        return;
    }
    if (mode == STATICVU) {
        s.peak = side == IN ? 0xBF00 : 0xEF00;
        s.avg = side == IN ? 0xB700 : 0xE700;
        return;
    }
    // none, dr, level: running average and held peak with timed fall.
    const int size = m_d.avgsize;
    // Room is made before the new level is written: with avgsize at MAX_AVG the oldest entry lies
    // in the very slot q_head points to, and writing first would subtract the wrong value. The
    // loop also drains a queue left longer by a reduced avgsize.
    while (s.q_len >= size) {
        const int oldest = (s.q_head - s.q_len + MAX_AVG) % MAX_AVG;
        s.q_sum -= s.queue[oldest];
        --s.q_len;
    }
    s.queue[s.q_head] = level;
    s.q_head = (s.q_head + 1) % MAX_AVG;
    ++s.q_len;
    s.q_sum += level;
    // Dividing by the entries present gives a true average before the queue is full. Levels 100
    // and 101 give 201 * 256 / 2 = 25728, which is 100.5; the largest result, 255 * 256, still
    // fits 16 bits.
    s.avg = uint16_t(s.q_sum * 256u / uint32_t(s.q_len));
    const uint32_t now = tc_tick_ms();
    // An equal peak does not renew the hold time. A steady one therefore drops by one step when
    // the time is over and is raised again by the next call.
    if (uint32_t(peak) * 256u > s.peak) {
        s.peak = uint16_t(peak * 256);
        s.peak_time = now;
    }
    if (tc_tick_elapsed(s.peak_time, now) > uint32_t(m_d.hold) && s.peak != 0) {
        const uint16_t c = m_d.coeff[side];
        // Comparing before subtracting keeps the unsigned value from wrapping, so the last step
        // lands on 0.
        s.peak = s.peak > c ? uint16_t(s.peak - c) : 0;
    }
}

void tcGuiMeterDynRange::set_meter_level(uint8_t marker, const uint8_t in_levels[2],
                                         const uint8_t in_peaks[2], const uint8_t out_levels[2],
                                         const uint8_t out_peaks[2]) {
    if (marker == m_marker)
        return;
    const uint32_t now = tc_tick_ms();
    ++m_calls;
    if (tc_tick_elapsed(m_report_tick, now) > 10000) {
        if (tc_diagnostics())
            tc_printf(PRINT_DEBUG, "tcGuiMeterDynRange",
                      "tcGuiMeterDynRange::set_meter_level called %d times on %s  ticks=%u  "
                      "tickdelta=%u\n",
                      m_calls, name().toUtf8().constData(), now,
                      tc_tick_elapsed(m_report_tick, now));
        // Tick and counter start afresh even when nothing was printed, so the next message counts
        // only its own interval.
        m_report_tick = now;
        m_calls = 0;
    }
    uint8_t il[2] = {in_levels[0], in_levels[1]}, ip[2] = {in_peaks[0], in_peaks[1]};
    uint8_t ol[2] = {out_levels[0], out_levels[1]}, op[2] = {out_peaks[0], out_peaks[1]};
    if (m_d.combine) {
        // Levels of 120 and 90 both become 120, so a meter showing one channel still reflects the
        // larger of the two.
        for (uint8_t* pair : {il, ip, ol, op})
            pair[0] = pair[1] = qMax(pair[0], pair[1]);
    }
    // This runs while hidden too, so averages and held peaks are current when the meter is shown
    // again; just the repaint depends on visibility.
    for (int ch = 0; ch < m_d.count && ch < 2; ++ch) {
        update_side(IN, ch, il[ch], ip[ch]);
        update_side(OUT, ch, ol[ch], op[ch]);
    }
    update_readouts();
    if (m_visible)
        repaint();
}

// Length, head and sum must be cleared together, because q_sum has to equal the sum of the queued
// levels. Old levels may stay in the queue, as a slot is written before it is counted again.
void tcGuiMeterDynRange::reset() {
    for (auto& side : m_st) {
        for (tsSideState& s : side) {
            s.peak = s.avg = 0;
            s.q_len = s.q_head = 0;
            s.q_sum = 0;
        }
    }
    update_readouts();
    if (m_visible)
        repaint();
}

void tcGuiMeterDynRange::slot_coproc_connect(bool up) {
    m_link = up;
    update_readouts();
    repaint();
}

// Only the upper bytes count, so the value moves in steps of 0.25, and the channel with the widest
// gap decides. Peak 255 over average 225 is 30 steps and reads 7.5; a gap of 0 or one that reaches
// the range shows dashes.
void tcGuiMeterDynRange::update_readouts() {
    for (int side = 0; side < 2; ++side) {
        double d = 0.0;
        for (int ch = 0; ch < m_d.count && ch < 2; ++ch) {
            const int diff = (m_st[side][ch].peak >> 8) - (m_st[side][ch].avg >> 8);
            d = qMax(d, diff * 0.25);
        }
        QString text = m_link && d > 0.0 && d < m_d.range ? QString::asprintf("%0.1f", d)
                                                          : QStringLiteral("---");
        if (text != m_readout[side])
            m_readout[side] = text;
    }
}

void tcGuiMeterDynRange::draw_bar(QPainter& p, int side, int ch) {
    const QRect r = (side == IN ? m_d.inp[ch] : m_d.out[ch]).translated(m_p.x, m_p.y);
    const QPixmap& img = m_pm[side == IN ? 1 : 2][ch];
    const int mode = m_d.mode[side];
    if (mode == NONE || img.isNull())
        return;
    const int P = m_st[side][ch].peak >> 8, V = m_st[side][ch].avg >> 8;
    const int bh = r.height(), bw = r.width();
    p.setClipRect(r);
    if (mode == VU || mode == LEVEL || mode == STATICVU) {
        // Low levels can lie past the bottom of the bar: with vurange 40 and h 250, byte 0 gives
        // row 397, and a bar of 200 rows stays empty.
        const int v = m_vu[V];
        if (v >= 0 && v < bh)
            p.drawPixmap(r.x(), r.y() + v, img, 0, v, bw, bh - v);
        if (P < 255) {
            const int q = m_vu[P];
            if (q < bh)
                p.drawPixmap(r.x(), r.y() + q, img, 0, q, bw, qMin(5, bh - q));
        }
    } else {
        // A held peak below the average shows no range.
        const int diff = P > V ? P - V : 0;
        // m_dr counts rows down from byte 255, so 255 - diff turns a gap into a length. With range
        // 20 and h 250, 40 steps are 10 dB and give 125 rows; longer bars stop at the rectangle's
        // height.
        const int L = qMin(m_dr[255 - diff], bh);
        if (L > 0) {
            if (m_d.invert)
                p.drawPixmap(r.x(), r.y() + bh - L, img, 0, bh - L, bw, L);
            else
                p.drawPixmap(r.x(), r.y(), img, 0, 0, bw, L);
        }
    }
    p.setClipping(false);
}

void tcGuiMeterDynRange::paint(QPainter& p) {
    if (!m_visible)
        return;
    // draw_bar sets its own clip and then switches clipping off; save and restore bring the
    // caller's clip back for the texts below.
    p.save();
    const int n = qMin(m_d.count, 2);
    for (int ch = 0; ch < n; ++ch) {
        if (!m_pm[0][ch].isNull())
            p.drawPixmap(m_p.x + m_d.bkg[ch].x(), m_p.y + m_d.bkg[ch].y(), m_pm[0][ch]);
    }
    if (m_link) {
        for (int ch = 0; ch < n; ++ch) {
            draw_bar(p, IN, ch);
            draw_bar(p, OUT, ch);
        }
    }
    p.restore();
    for (int side = 0; side < 2; ++side) {
        const tsText& t = m_d.txt[side];
        p.setFont(t.font ? t.font->font : qfont());
        p.setPen(t.colour);
        m_readout_text[side].draw(p, t.r.translated(m_p.x, m_p.y), t.align, m_readout[side]);
    }
    if (m_d.ticks) {
        p.setFont(m_d.cal.font ? m_d.cal.font->font : qfont());
        p.setPen(m_d.cal.colour);
        for (int k = 0; k < LABELS; ++k) {
            const QPoint at(m_p.x + m_d.cal.r.x(), m_p.y + m_d.cal.r.y() + m_label_y[k]);
            // A box around the point whose alignment puts the text's anchor there.
            const int a = m_d.cal.align;
            const int bw = 200, bh = 40;
            // For right-aligned text at x 50 the box starts at -150 and ends at 50, so the text
            // finishes at the point. Without a right or centre flag the box starts there.
            const int x0 = (a & Qt::AlignRight)     ? at.x() - bw
                           : (a & Qt::AlignHCenter) ? at.x() - bw / 2
                                                    : at.x();
            const int y0 = (a & Qt::AlignBottom)    ? at.y() - bh
                           : (a & Qt::AlignVCenter) ? at.y() - bh / 2
                                                    : at.y();
            m_label_text[k].draw(p, QRect(x0, y0, bw, bh), a | Qt::TextDontClip, m_labels[k]);
        }
    }
    draw_focus(p);
}
