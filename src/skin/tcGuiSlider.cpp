/*
 * Keeps a fader's thumb offset and its value in step while the user drags, turns the wheel or code
 * sets the value. Loading resolves the images first, then the size, then the offset, since each
 * depends on the one before. Drag and wheel both end in move, which changes the value and signals
 * it; set_value changes it without a signal.
 */
#include "tcGuiSlider.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <QPainter>
#include <cmath>
#include <cstring>

tcGuiSlider::tcGuiSlider(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_SLIDER, name) {}

void tcGuiSlider::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiSlider*>(&src))
        m_d = s->m_d;
}

void tcGuiSlider::xml_element(tcBench&, tsXmlAttrs attrs) {
    // Any direction other than horz, even a misspelt one, gives a vertical slider.
    if (const char* v = skin_attr(attrs, "direction"))
        m_d.vertical = std::strcmp(v, "horz") != 0;
}

bool tcGuiSlider::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "bitmap") != 0)
        return tcGuiObject::xml_child(b, name, attrs);
    if (const char* v = skin_attr(attrs, "rail"))
        m_d.rail = QString::fromUtf8(v);
    if (const char* v = skin_attr(attrs, "thumb"))
        m_d.thumb = QString::fromUtf8(v);
    return true;
}

void tcGuiSlider::after_load() {
    tcGuiObject::after_load();
    if (bench()) {
        m_rail = m_d.rail.isEmpty() ? nullptr : bench()->find_image(m_d.rail);
        m_thumb = m_d.thumb.isEmpty() ? nullptr : bench()->find_image(m_d.thumb);
    }
    if (m_rail && m_rail->valid()) {
        if (!w_set())
            m_p.w = m_rail->section_size().width();
        if (!h_set())
            m_p.h = m_rail->section_size().height();
    }
    // Needs the final size and thumb, because pos_of measures travel().
    m_pos = pos_of(m_p.value);
}

QSize tcGuiSlider::thumb_size() const {
    if (m_thumb && m_thumb->valid())
        return m_thumb->section_size();
    // Without an image the thumb is a bar across the rail.
    return m_d.vertical ? QSize(m_p.w, 10) : QSize(10, m_p.h);
}

int tcGuiSlider::travel() const {
    const QSize t = thumb_size();
    const int len = m_d.vertical ? m_p.h - t.height() : m_p.w - t.width();
    return len > 0 ? len : 0;
}

int tcGuiSlider::value_of(int pos) const {
    const int t = travel();
    if (t <= 0)
        return m_p.min;
    // Works in double because max - min can exceed the int range.
    return m_p.min + int(std::lround(double(pos) * (double(m_p.max) - m_p.min) / t));
}

int tcGuiSlider::pos_of(int value) const {
    const long long r = (long long)m_p.max - m_p.min;
    if (r <= 0)
        return 0;
    // With min 0, max 10 and 164 pixels of travel, value 5 gives 82.
    return int(std::lround((double(value) - m_p.min) * travel() / double(r)));
}

void tcGuiSlider::move(int pixels, bool fine) {
    int v;
    if (fine) {
        // Fine mode takes one value step whatever the distance, and the thumb follows the value.
        const int d = pixels > 1 ? 1 : pixels < -1 ? -1 : pixels;
        v = m_p.value + d;
        v = v < m_p.min ? m_p.min : v > m_p.max ? m_p.max : v;
        m_pos = pos_of(v);
    } else {
        long long pos = (long long)m_pos + pixels;
        pos = pos < 0 ? 0 : pos > travel() ? travel() : pos;
        // The offset is kept even when the value stays the same, so small drags add up. With 100
        // pixels for 0 to 10, offset 4 still means 0 and offset 5 gives 1.
        m_pos = int(pos);
        v = value_of(m_pos);
        v = v < m_p.min ? m_p.min : v > m_p.max ? m_p.max : v;
    }
    if (v == m_p.value) {
        repaint();
        return;
    }
    m_p.value = v;
    repaint();
    emit_value(v);
}

bool tcGuiSlider::press(int x, int y, int) {
    m_last = QPoint(x, y);
    m_pressed = true;
    return true;
}

void tcGuiSlider::release(int x, int y) {
    m_pressed = false;
    tcGuiObject::release(x, y);
}

void tcGuiSlider::drag(int x, int y, int flags) {
    // Screen y grows downwards, so the vertical difference is reversed to make upward motion
    // positive.
    int m = m_d.vertical ? m_last.y() - y : x - m_last.x();
    m_last = QPoint(x, y);
    if (flags & GMOD_SHIFT)
        m *= 5;
    if (m != 0)
        move(m, flags & GMOD_CTRL);
}

void tcGuiSlider::wheel(int steps, int flags) {
    move(steps * ((flags & GMOD_SHIFT) ? 10 : 3), flags & GMOD_CTRL);
}

void tcGuiSlider::set_value(int v) {
    v = v < m_p.min ? m_p.min : v > m_p.max ? m_p.max : v;
    const int pos = pos_of(v);
    // After a drag the thumb may rest between two values' exact offsets; comparing the offset too
    // snaps it back for an unchanged value.
    if (v == m_p.value && pos == m_pos)
        return;
    m_p.value = v;
    m_pos = pos;
    repaint();
}

void tcGuiSlider::paint(QPainter& p) {
    if (!m_visible)
        return;
    if (m_rail && m_rail->valid())
        m_rail->draw_section(p, 0, m_p.x, m_p.y);
    else if (m_p.bg.isValid())
        p.fillRect(rect(), m_p.bg);
    const QSize t = thumb_size();
    const int tx = m_d.vertical ? m_p.x + (m_p.w - t.width()) / 2 : m_p.x + m_pos;
    // Offset 0 draws at the lower end, travel() below the top.
    const int ty = m_d.vertical ? m_p.y + travel() - m_pos : m_p.y + (m_p.h - t.height()) / 2;
    if (m_thumb && m_thumb->valid())
        m_thumb->draw_section(p, m_hover ? qMin(1, m_thumb->sections() - 1) : 0, tx, ty);
    else
        p.fillRect(QRect(QPoint(tx, ty), t), m_p.colour2);
    tcGuiObject::paint(p);
}
