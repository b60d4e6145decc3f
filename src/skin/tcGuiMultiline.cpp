/*
 * Collects line segments from the skin and draws them, with optional arrow heads, relative to the
 * object's position. xml_child() appends a segment and marks the geometry as changed,
 * content_rect() computes the area they cover, and paint() draws them. The margin in
 * content_rect() has to stay large enough for the heads that paint() draws.
 */
#include "tcGuiMultiline.h"

#include "tcBench.h"

#include <QPainter>
#include <QtMath>
#include <cstring>

tcGuiMultiline::tcGuiMultiline(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_MULTILINE, name) {}

void tcGuiMultiline::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    // A source of another class has no lines to give, so only the base properties are taken from
    // it.
    if (const auto* s = dynamic_cast<const tcGuiMultiline*>(&src))
        m_d = s->m_d;
}

void tcGuiMultiline::xml_element(tcBench& b, tsXmlAttrs attrs) {
    if (const char* v = skin_attr(attrs, "color"))
        m_d.colour = b.parse_colour(v);
    if (const char* v = skin_attr(attrs, "lwidth"))
        m_d.lwidth = tc_skin_pen(b.scan_offset(v));
}

bool tcGuiMultiline::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "line") != 0)
        return tcGuiObject::xml_child(b, name, attrs);
    tsLine l;
    auto get = [&](const char* a) {
        const char* v = skin_attr(attrs, a);
        // A missing coordinate or arrow attribute counts as 0, so a line without x1 and y1 starts
        // at the object's origin.
        return v ? tc_skin_coord(b.scan_offset(v)) : 0;
    };
    l.line = QLine(get("x1"), get("y1"), get("x2"), get("y2"));
    l.arrow = get("arrow");
    m_d.lines.push_back(l);
    geometry_changed();
    return true;
}

QRect tcGuiMultiline::content_rect() const {
    // The object's own rectangle counts only when the skin gave its size.
    QRect r = (w_set() || h_set() || m_d.lines.empty()) ? rect() : QRect();
    // Must stay above the head size in paint(): a width of 3 gives a margin of 15 for heads of 10.
    const int m = 6 + 3 * m_d.lwidth; // half the pen and the arrow heads
    for (const tsLine& l : m_d.lines) {
        // Lines may run leftwards or upwards; normalizing swaps the corners so that the union gets
        // a valid rectangle.
        const QRect lr = QRect(l.line.p1(), l.line.p2()).normalized();
        r |= lr.translated(m_p.x, m_p.y).adjusted(-m, -m, m, m);
    }
    return r;
}

// Puts the two rear corners size away from the tip, turned by pi/7 (about 26 degrees) to either
// side of the line's direction. If both points coincide, atan2(0, 0) gives 0 and the head points
// right.
static void arrow_head(QPainter& p, QPointF tip, QPointF from, double size) {
    const double a = std::atan2(tip.y() - from.y(), tip.x() - from.x());
    const QPointF l(tip.x() - size * std::cos(a - M_PI / 7),
                    tip.y() - size * std::sin(a - M_PI / 7));
    const QPointF r(tip.x() - size * std::cos(a + M_PI / 7),
                    tip.y() - size * std::sin(a + M_PI / 7));
    const QPointF tri[3] = {tip, l, r};
    p.drawPolygon(tri, 3);
}

void tcGuiMultiline::paint(QPainter& p) {
    if (!m_visible)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(m_d.colour);
    pen.setWidth(m_d.lwidth > 0 ? m_d.lwidth : 1);
    p.setPen(pen);
    p.setBrush(m_d.colour);
    p.translate(m_p.x, m_p.y);
    const double head = 4.0 + 2.0 * m_d.lwidth;
    for (const tsLine& l : m_d.lines) {
        p.drawLine(l.line);
        if (l.arrow & 1)
            arrow_head(p, l.line.p2(), l.line.p1(), head);
        if (l.arrow & 2)
            arrow_head(p, l.line.p1(), l.line.p2(), head);
    }
    p.restore();
    // The base draws in bench coordinates, so the translation must be undone first.
    tcGuiObject::paint(p);
}
