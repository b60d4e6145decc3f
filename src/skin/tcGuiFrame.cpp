/*
 * Fills, decorates and outlines a rectangle, rendering it into a pixmap once and copying that on
 * later paints. xml_element() overwrites just the settings whose attributes are present, so
 * inherited ones survive. after_load() turns the image name into a pointer and must run before the
 * first paint, as a later image does not rebuild the pixmap.
 */
#include "tcGuiFrame.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

tcGuiFrame::tcGuiFrame(tcBench* bench, const QString& name) : tcGuiObject(bench, GUI_FRAME, name) {}

void tcGuiFrame::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiFrame*>(&src))
        m_d = s->m_d;
}

void tcGuiFrame::xml_element(tcBench& b, tsXmlAttrs attrs) {
    if (const char* v = skin_attr(attrs, "color"))
        m_d.colour = b.parse_colour(v);
    if (const char* v = skin_attr(attrs, "fill"))
        m_d.fill = b.parse_colour(v);
    if (const char* v = skin_attr(attrs, "radius"))
        m_d.radius = tc_skin_coord(b.scan_offset(v));
    if (const char* v = skin_attr(attrs, "border"))
        m_d.border = tc_skin_pen(b.scan_offset(v));
    if (const char* v = skin_attr(attrs, "vgrad")) {
        m_d.grad = b.parse_gradient(v);
        m_d.vgrad = true;
        m_d.hgrad = false;
    }
    // The two directions exclude each other; with both attributes present, hgrad is read last and
    // wins.
    if (const char* v = skin_attr(attrs, "hgrad")) {
        m_d.grad = b.parse_gradient(v);
        m_d.hgrad = true;
        m_d.vgrad = false;
    }
    if (const char* v = skin_attr(attrs, "image"))
        m_d.image_name = QString::fromUtf8(v);
}

void tcGuiFrame::after_load() {
    tcGuiObject::after_load();
    if (bench() && !m_d.image_name.isEmpty())
        m_image = bench()->find_image(m_d.image_name);
}

void tcGuiFrame::paint(QPainter& p) {
    if (!m_visible)
        return;
    const qreal scale = qMax(p.transform().m11(), p.transform().m22());
    // Adding 1 after truncation gives at least the rounded-up size used below. When the check
    // refuses it, the frame is not drawn.
    if (!tc_skin_size_ok(int(m_p.w * scale) + 1, int(m_p.h * scale) + 1)) {
        tcGuiObject::paint(p);
        return;
    }
    // Position is not part of the key, as render() is shifted to the pixmap's origin. At scale 1.5
    // a 101 x 41 frame takes 152 x 62 device pixels.
    if (m_cache.isNull() || m_cache_scale != scale || m_cache_size != rect().size()) {
        m_cache = QPixmap(qCeil(m_p.w * scale), qCeil(m_p.h * scale));
        m_cache.setDevicePixelRatio(scale);
        m_cache.fill(Qt::transparent);
        QPainter cp(&m_cache);
        cp.translate(-m_p.x, -m_p.y);
        render(cp);
        m_cache_scale = scale;
        m_cache_size = rect().size();
    }
    p.drawPixmap(QPoint(m_p.x, m_p.y), m_cache);
    tcGuiObject::paint(p);
}

void tcGuiFrame::render(QPainter& p) {
    // The pen is centred on its path, so a border of 4 moves each side in by 2 to keep the stroke
    // inside.
    const QRectF r = QRectF(rect()).adjusted(m_d.border / 2.0, m_d.border / 2.0, -m_d.border / 2.0,
                                             -m_d.border / 2.0);
    p.setRenderHint(QPainter::Antialiasing, m_d.radius > 0);
    QBrush brush(Qt::NoBrush);
    if (m_d.vgrad || m_d.hgrad) {
        QLinearGradient g(rect().topLeft(), m_d.vgrad ? rect().bottomLeft() : rect().topRight());
        g.setStops(m_d.grad);
        brush = QBrush(g);
    } else if (m_d.fill.isValid()) {
        brush = QBrush(m_d.fill);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    if (brush.style() != Qt::NoBrush)
        p.drawRoundedRect(r, m_d.radius, m_d.radius);
    if (m_image) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_image->draw_section_scaled(p, 0, rect());
    }
    // A pen of width 0 would still draw a one-pixel line in Qt.
    if (m_d.border > 0) {
        QPen pen(m_d.colour);
        pen.setWidth(m_d.border);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, m_d.radius, m_d.radius);
    }
}
