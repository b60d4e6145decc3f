/*
 * Draws a set of level bars, each lit as far as a stored byte says. xml_child and inherit_from
 * gather the settings first; after_load then renders the pictures and has build_tables turn all
 * 256 byte values into pixel offsets. From then on set_levels compares new bytes with the stored
 * ones, keeps them and invalidates the stretches that differ. paint takes its stretches from the
 * same lit_span and peak_span, so what is invalidated matches what is drawn, and m_link gates the
 * lit parts in both.
 */
#include "tcGuiMeter.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <QPainter>
#include <cstring>

namespace {
int s_max_chans = 2;

// Indexed by teStyle like the two tables below; the order must follow the enum, because
// style_from_name returns the index found here as the style.
const char* const k_style_names[tcGuiMeter::STYLE_COUNT] = {
    "VU30", "VU40", "VU60", "VUFS30", "VUFS40", "VUFS60",
    "GR15", "GR20", "GR30", "MOD150", "VU30D4", "PROG256"};
// Divisor for the dB styles in build_tables. A zero is possible only for a style that takes the
// other branch there, as PROG256 does.
const int k_style_range[tcGuiMeter::STYLE_COUNT] = {30, 40, 60, 30, 40, 60, 15, 20, 30, 150, 30, 0};
// Entry 0 belongs to the top of a vertical meter or the right end of a horizontal one. An empty
// string keeps its place in the spacing, but paint draws nothing for it.
const char* const k_labels[tcGuiMeter::STYLE_COUNT][tcGuiMeter::LABELS] = {
    {"+20", "+17", "+14", "+11", "+8", "+5", "+2", "-1", "-4", "-7", "-10"},
    {"+20", "+16", "+12", "+8", "+4", "0", "-4", "-8", "-12", "-16", "-40"},
    {"+20", "+14", "+8", "+2", "-4", "-10", "-16", "-22", "-28", "-34", "-40"},
    {"0", "-3", "-6", "-9", "-12", "-15", "-18", "-21", "-24", "-27", "-30"},
    {"0", "-4", "-8", "-12", "-16", "-20", "-24", "-28", "-32", "-36", "-40"},
    {"0", "-6", "-12", "-18", "-24", "-30", "-36", "-42", "-48", "-54", "-60"},
    {"0", "", "-3", "", "-6", "", "-9", "", "-12", "", "-15"},
    {"0", "-2", "-4", "-6", "-8", "-10", "-12", "-14", "-16", "-18", "-20"},
    {"0", "-3", "-6", "-9", "-12", "-15", "-18", "-21", "-24", "-27", "-30"},
    {"150", "135", "120", "105", "90", "75", "60", "45", "30", "15", "0"},
    {"6", "", "4.5", "", "3", "", "1.5", "", "0", "", ""},
    {"", "", "", "", "", "", "", "", "", "", ""},
};

int rnd(double v) {
    return int(v + 0.5);
}
} // namespace

void tcGuiMeter::set_max_chans(int n) {
    s_max_chans = n < 1 ? 1 : n;
}
int tcGuiMeter::max_chans() {
    return s_max_chans;
}

int tcGuiMeter::style_from_name(const char* name) {
    for (int i = 0; name && i < STYLE_COUNT; ++i) {
        if (std::strcmp(name, k_style_names[i]) == 0)
            return i;
    }
    return -1;
}
const char* tcGuiMeter::style_name(int style) {
    return style >= 0 && style < STYLE_COUNT ? k_style_names[style] : "";
}
int tcGuiMeter::style_range(int style) {
    return style >= 0 && style < STYLE_COUNT ? k_style_range[style] : 0;
}

// m_ch gets its size here and keeps it, and later writes to m_d.count are limited to m_cap, so
// loops up to the count can index m_ch without a check of their own.
tcGuiMeter::tcGuiMeter(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_METER, name), m_cap(s_max_chans) {
    m_p.w = 15;
    m_p.h = 250;
    m_p.fg = Qt::white;
    m_d.count = m_cap;
    m_ch.resize(size_t(m_cap));
    for (int ch = 0; ch < m_cap; ++ch) {
        m_ch[size_t(ch)].bar = QRect(10 * ch, 0, 8, 200);
        m_ch[size_t(ch)].ovr_rect = QRect(10 * ch, 0, 8, 4);
    }
}

// Copies settings and rectangles only. Pictures, offset tables and stored bytes stay this meter's
// own, so after_load has to run afterwards.
void tcGuiMeter::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiMeter*>(&src)) {
        m_d = s->m_d;
        // A source showing 8 channels, copied into a meter with room for 2, ends up with a count
        // of 2.
        if (m_d.count > m_cap)
            m_d.count = m_cap;
        for (int ch = 0; ch < m_cap && ch < s->m_cap; ++ch) {
            m_ch[size_t(ch)].bar = s->m_ch[size_t(ch)].bar;
            m_ch[size_t(ch)].ovr_rect = s->m_ch[size_t(ch)].ovr_rect;
        }
    }
}

bool tcGuiMeter::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "type") == 0) {
        // An unknown or absent style gives -1 and keeps the current one, so m_d.style stays a
        // valid index into the style tables.
        const int st = style_from_name(skin_attr(attrs, "style"));
        if (st >= 0)
            m_d.style = st;
        if (const char* v = skin_attr(attrs, "clip"))
            m_d.clip = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "channels")) {
            int n = b.scan_offset(v);
            if (n > m_cap) {
                b.print(
                    "ERROR: Maximimum meter channels exceeded, use tcGuiMeter::set_max_chans()");
                n = m_cap;
            }
            m_d.count = n < 0 ? 0 : n;
        }
        if (const char* v = skin_attr(attrs, "vertical"))
            m_d.vertical = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "ticks"))
            m_d.ticks = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "nopeak"))
            m_d.nopeak = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "peakh"))
            m_d.peakh = qBound(0, b.scan_offset(v), MAX_SKIN_SIDE);
        return true;
    }
    if (std::strcmp(name, "barpos") == 0) {
        const char* c = skin_attr(attrs, "ch");
        const int ch = c ? b.scan_offset(c) : 0;
        // The test uses the count in force at this moment, so a type element that changes the
        // number of channels must be read before the barpos elements that depend on it.
        if (ch < 0 || ch >= m_d.count)
            return true;
        QRect& bar = m_ch[size_t(ch)].bar;
        QRect& ovr = m_ch[size_t(ch)].ovr_rect;
        auto set = [&](const char* a, QRect& r, int part) {
            const char* v = skin_attr(attrs, a);
            if (!v)
                return;
            const int n = tc_skin_coord(b.scan_offset(v));
            switch (part) {
            case 0:
                r.moveLeft(n);
                break;
            case 1:
                r.moveTop(n);
                break;
            case 2:
                r.setWidth(n);
                break;
            default:
                r.setHeight(n);
                break;
            }
        };
        set("x", bar, 0);
        set("y", bar, 1);
        set("w", bar, 2);
        set("h", bar, 3);
        set("ovrx", ovr, 0);
        set("ovry", ovr, 1);
        set("ovrw", ovr, 2);
        set("ovrh", ovr, 3);
        return true;
    }
    if (std::strcmp(name, "bitmap") == 0) {
        if (const char* v = skin_attr(attrs, "bar"))
            m_d.bar_image = QString::fromUtf8(v);
        if (const char* v = skin_attr(attrs, "ovr"))
            m_d.ovr_image = QString::fromUtf8(v);
        return true;
    }
    if (std::strcmp(name, "text") == 0) {
        if (skin_attr(attrs, "x") || skin_attr(attrs, "y"))
            m_d.labels = true;
        if (const char* v = skin_attr(attrs, "x"))
            m_p.tx = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "y"))
            m_p.ty = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "color"))
            m_p.fg = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "font")) {
            if (const tsSkinFont* f = b.find_font(QString::fromUtf8(v)))
                m_p.font = f;
        }
        if (const char* v = skin_attr(attrs, "align"))
            m_p.align = tcBench::parse_align(v);
        return true;
    }
    return tcGuiObject::xml_child(b, name, attrs);
}

// Negative rectangle sizes are settled first, because the pixmaps are made in the bar's final
// size. A wrong number of sections only gives a warning and loading goes on.
void tcGuiMeter::after_load() {
    tcGuiObject::after_load();
    tcBench* b = bench();
    tcGuiImage* bar = b && !m_d.bar_image.isEmpty() ? b->find_image(m_d.bar_image) : nullptr;
    tcGuiImage* ovr = b && !m_d.ovr_image.isEmpty() ? b->find_image(m_d.ovr_image) : nullptr;
    if (bar && bar->valid()) {
        if (bar->sections() != 2 && b)
            b->print("WARNING: Meter bar image does not have 2 sections.");
        const QSize s = bar->section_size();
        for (tsChannel& c : m_ch) {
            if (c.bar.width() < 0)
                c.bar.setWidth(s.width());
            if (c.bar.height() < 0)
                c.bar.setHeight(s.height());
            if (!tc_skin_size_ok(c.bar.width(), c.bar.height()))
                continue;
            for (int k = 0; k < 2; ++k) {
                QPixmap pm(c.bar.size());
                // A new QPixmap has undefined contents, so it is filled before drawing. Black
                // keeps the pixmap of an opaque picture free of alpha.
                pm.fill(bar->opaque() ? QColor(Qt::black) : QColor(Qt::transparent));
                QPainter pp(&pm);
                pp.setRenderHint(QPainter::SmoothPixmapTransform, true);
                bar->draw_section_scaled(pp, k, QRect(QPoint(0, 0), c.bar.size()));
                pp.end();
                (k == 0 ? c.lit : c.unlit) = pm;
            }
            c.opaque = bar->opaque();
        }
    }
    if (ovr && ovr->valid()) {
        if (ovr->sections() != 2 && b)
            b->print("WARNING: Meter ovr image does not have 2 sections.");
        const QSize s = ovr->section_size();
        for (tsChannel& c : m_ch) {
            if (c.ovr_rect.width() < 0)
                c.ovr_rect.setWidth(s.width());
            if (c.ovr_rect.height() < 0)
                c.ovr_rect.setHeight(s.height());
        }
    }
    build_tables();
}

// Must run again after a change of size, direction or style. Offsets are measured against the
// object's w and h, not a bar's own rectangle; lit_span and peak_span limit them to the bar.
void tcGuiMeter::build_tables() {
    const int w = m_p.w, h = m_p.h;
    for (int k = 0; k < LABELS; ++k) {
        // Labels use the same h - 1 scale as the bytes. With h 250, label 5 falls on 124.5,
        // rounded to 125, which is also where VU40 puts byte 175.
        m_label_pos[k] = m_d.vertical ? QPoint(0, rnd(k * (h - 1) / 10.0))
                                      : QPoint(w - rnd(k * (w - 1) / 10.0), 0);
        m_labels[k] = QString::fromLatin1(k_labels[m_d.style][k]);
    }
    const int st = m_d.style;
    for (int b = 0; b < 256; ++b) {
        // These two styles grow linearly with the byte. In MOD150 byte 127 stands for 100 of 150,
        // so with h 250 it gives 250 - 166 = 84. Higher bytes can pass the end of the scale: 255
        // would give -83 without qMax.
        if (st == MOD150 || st == PROG256) {
            const double p = st == MOD150 ? b * (100.0 / 127.0) / 150.0 : b / 256.0;
            m_table[b] =
                m_d.vertical ? qMax(0, h - rnd(p * (h - 1))) : qMin(w - 1, rnd(p * (w - 1)));
        } else {
            // Each step of the byte below 255 is a quarter dB. In VU30, byte 135 is 120 steps or
            // 30 dB down, so f is 1 and the vertical offset h - 1. Byte 0 gives f 2.125, past the
            // end, and is stored unclamped.
            const double f = 0.25 * (255 - b) / k_style_range[st];
            m_table[b] = m_d.vertical ? rnd(f * (h - 1)) : w - rnd(f * (w - 1));
        }
    }
}

void tcGuiMeter::set_levels(const uint8_t* levels, const uint8_t* peaks, const uint8_t* overloads) {
    if (!m_visible || !levels || !peaks || !overloads)
        return;
    const int n = m_d.count;
    bool changed = false;
    // Any non-zero overload counts as 1; otherwise a move from 3 to 7 would pass for a change.
    for (int ch = 0; ch < n && !changed; ++ch) {
        const tsChannel& c = m_ch[size_t(ch)];
        changed = c.level != levels[ch] || c.peak != peaks[ch] || c.ovr != (overloads[ch] ? 1 : 0);
    }
    if (!changed)
        return;
    // Only the stretches of each bar whose drawing changes: between the old and the new ends
    // of the lit part, and the old and the new peak segments.
    std::vector<QRect>& dirty = m_dirty_scratch;
    dirty.clear();
    auto add = [&dirty](const QRect& r) {
        if (!r.isEmpty())
            dirty.push_back(r);
    };
    for (int ch = 0; ch < n; ++ch) {
        tsChannel& c = m_ch[size_t(ch)];
        const uint8_t ovr = overloads[ch] ? 1 : 0;
        if (m_link && !c.lit.isNull() && !c.unlit.isNull()) {
            int a0, b0, a1, b1;
            // The old spans come from c.level and c.peak, so these are overwritten only after the
            // rectangles are made. If the lit part goes from [125, 200) to [100, 200), the first
            // add covers rows 100 to 124 and the second is empty and dropped.
            lit_span(c, c.level, a0, b0);
            lit_span(c, levels[ch], a1, b1);
            add(span_rect(c, qMin(a0, a1), qMax(a0, a1)));
            add(span_rect(c, qMin(b0, b1), qMax(b0, b1)));
            peak_span(c, c.peak, a0, b0);
            peak_span(c, peaks[ch], a1, b1);
            // A peak segment moves as a whole, so its old and new places are both redrawn, not
            // just the difference between their ends.
            if (a0 != a1 || b0 != b1) {
                add(span_rect(c, a0, b0));
                add(span_rect(c, a1, b1));
            }
        }
        if (m_d.clip)
            add(c.ovr_rect.translated(m_p.x, m_p.y));
        c.level = levels[ch];
        c.peak = peaks[ch];
        c.ovr = ovr;
    }
    if (!bench())
        return;
    // The rectangles carry no scale factor, so on a scaled bench the whole meter is repainted.
    if (bench()->scaled())
        repaint();
    else
        bench()->invalidate_rects(dirty.data(), int(dirty.size()));
}

int tcGuiMeter::bar_len(const tsChannel& c) const {
    return m_d.vertical ? c.bar.height() : c.bar.width();
}

// An upright VU bar is lit from its offset down to the bottom, while a GR bar hangs from the top.
// An offset of 60 in a bar of 200 therefore lights [60, 200) in the first and [0, 60) in the
// second.
void tcGuiMeter::lit_span(const tsChannel& c, uint8_t level, int& a, int& b) const {
    a = b = 0;
    const bool gr_like = is_gr(m_d.style) || m_d.style == MOD150;
    // Offsets may lie outside the bar (very low levels on short scales): drawn clamped.
    const int len = bar_len(c), e = qBound(0, m_table[level], len);
    if (m_d.vertical) {
        a = gr_like ? 0 : e;
        b = gr_like ? e : len;
    } else if (!gr_like) {
        b = e;
    }
}

void tcGuiMeter::peak_span(const tsChannel& c, uint8_t peak, int& a, int& b) const {
    a = b = 0;
    const int st = m_d.style;
    const bool gr_like = is_gr(st) || st == MOD150;
    // Each family has its own switch: GR styles follow gr_peak, which is off by default, MOD150
    // heeds neither flag, and the others follow nopeak.
    const bool peak_ok = is_gr(st) ? m_d.gr_peak : st == MOD150 ? true : !m_d.nopeak;
    if (!peak_ok || m_d.peakh <= 0)
        return;
    const int len = bar_len(c), q = m_table[peak];
    if (m_d.vertical) {
        const int top = gr_like ? q - m_d.peakh : q;
        // Both ends are clamped separately, so a segment at the edge is cut and one beyond it
        // becomes empty. With len 200 and peakh 5 in a VU style, offset 198 leaves two rows and
        // offset 249 gives [200, 200).
        a = qBound(0, top, len);
        b = qBound(0, top + m_d.peakh, len);
    } else if (!gr_like) {
        a = qBound(0, q - m_d.peakh, len);
        b = qBound(0, q, len);
    }
}

QRect tcGuiMeter::span_rect(const tsChannel& c, int a, int b) const {
    if (b <= a)
        return QRect();
    const int bx = m_p.x + c.bar.x(), by = m_p.y + c.bar.y();
    return m_d.vertical ? QRect(bx, by + a, c.bar.width(), b - a)
                        : QRect(bx + a, by, b - a, c.bar.height());
}

// Byte 255 has offset 0 in the GR styles, so nothing hangs from the top; the other styles rest at
// 0. The arrays are m_cap long, which covers the entries set_levels reads.
void tcGuiMeter::reset() {
    const uint8_t v = is_gr(m_d.style) ? 255 : 0;
    std::vector<uint8_t> lv(size_t(m_cap), v), ov(size_t(m_cap), 0);
    set_levels(lv.data(), lv.data(), ov.data());
}

void tcGuiMeter::slot_coproc_connect(bool up) {
    m_link = up;
    repaint();
}

// A single opaque bar must cover all of r. An area spanning two bars gives false even if both are
// opaque, since each is tested alone.
bool tcGuiMeter::opaque_over(const QRect& r) const {
    if (!m_visible)
        return false;
    for (int ch = 0; ch < m_d.count; ++ch) {
        const tsChannel& c = m_ch[size_t(ch)];
        if (c.opaque && !c.unlit.isNull() && c.bar.translated(m_p.x, m_p.y).contains(r))
            return true;
    }
    return false;
}

bool tcGuiMeter::press(int, int, int) {
    m_pressed = true;
    return true;
}

void tcGuiMeter::release(int x, int y) {
    m_pressed = false;
    if (bench())
        bench()->set_focus_object(this);
    emit_click(QPoint(x, y));
}

void tcGuiMeter::paint(QPainter& p) {
    if (!m_visible)
        return;
    // Channels outside the area being painted are skipped (a level update paints each bar
    // on its own).
    const QRect clip = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : QRect();
    for (int ch = 0; ch < m_d.count; ++ch) {
        const tsChannel& c = m_ch[size_t(ch)];
        if (c.lit.isNull() || c.unlit.isNull())
            continue;
        const int bx = m_p.x + c.bar.x(), by = m_p.y + c.bar.y();
        if (!clip.isNull() && !clip.intersects(QRect(bx, by, c.bar.width(), c.bar.height())))
            continue;
        // With the link down both ends stay 0, so the second unlit stretch draws the whole of an
        // opaque bar and the lit draw is empty.
        int lit0 = 0, lit1 = 0;
        if (m_link)
            lit_span(c, c.level, lit0, lit1);
        auto draw = [&](const QPixmap& pm, int a, int b) {
            // The source is the same area relative to the bar, so a colour gradient in the picture
            // keeps its place at any level.
            const QRect r = span_rect(c, a, b);
            if (!r.isEmpty())
                p.drawPixmap(r.topLeft(), pm, r.translated(-bx, -by));
        };
        if (c.opaque) {
            // Opaque pictures: the unlit picture only where the lit one does not cover.
            draw(c.unlit, 0, lit0);
            draw(c.unlit, lit1, bar_len(c));
        } else {
            p.drawPixmap(bx, by, c.unlit);
        }
        draw(c.lit, lit0, lit1);
        if (!m_link)
            continue;
        int pa = 0, pb = 0;
        peak_span(c, c.peak, pa, pb);
        draw(c.lit, pa, pb);
    }
    if (m_d.ticks && m_d.labels) {
        p.setFont(qfont());
        p.setPen(m_p.fg);
        for (int k = 0; k < LABELS; ++k) {
            if (m_labels[k].isEmpty())
                continue;
            const int cx = m_p.x + m_p.tx + m_label_pos[k].x();
            const int cy = m_p.y + m_p.ty + m_label_pos[k].y();
            m_label_text[k].draw(p, QRect(cx - 50, cy - 20, 100, 40),
                                 Qt::AlignCenter | Qt::TextDontClip, m_labels[k]);
        }
    }
    draw_focus(p);
}
