/*
 * Draws objects by state number and turns pointer presses and encoder pushes into clicks or value
 * changes. Skin attributes fill m_names through xml_child(), after_load() resolves the names into
 * images, and painting picks the image for the current m_state, so a name set later has no effect
 * until after_load() runs again. A push button follows the pointer during a drag and clicks on
 * release; a check box flips m_state on release and reports the new value.
 */
#include "tcGuiButton.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <QPainter>
#include <cstring>

tcGuiStated::tcGuiStated(tcBench* bench, teGuiType type, const QString& name)
    : tcGuiObject(bench, type, name) {
    m_p.align = Qt::AlignCenter;
}

// Copies the image names but not the resolved pointers; after_load() has to run on this object to
// fill those.
void tcGuiStated::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiStated*>(&src))
        m_names = s->m_names;
}

bool tcGuiStated::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "bitmap") != 0)
        return tcGuiObject::xml_child(b, name, attrs);
    const char* state = skin_attr(attrs, "state");
    const char* image = skin_attr(attrs, "image");
    if (!image)
        return true;
    if (state && std::strcmp(state, "hover") == 0) {
        m_names.hover = QString::fromUtf8(image);
        return true;
    }
    // Without a state attribute the image goes to state 0. A number outside 0..3 is dropped, yet
    // the element still counts as handled.
    const int k = state ? b.scan_offset(state) : 0;
    if (k >= 0 && k < STATES)
        m_names.names[k] = QString::fromUtf8(image);
    return true;
}

void tcGuiStated::after_load() {
    tcGuiObject::after_load();
    if (!bench())
        return;
    for (int k = 0; k < STATES; ++k)
        m_img[k] = m_names.names[k].isEmpty() ? nullptr : bench()->find_image(m_names.names[k]);
    m_hover_img = m_names.hover.isEmpty() ? nullptr : bench()->find_image(m_names.hover);
    // A size already set wins; otherwise the object takes the size of one section of the state-0
    // image.
    if (m_img[0] && m_img[0]->valid()) {
        if (!w_set())
            m_p.w = m_img[0]->section_size().width();
        if (!h_set())
            m_p.h = m_img[0]->section_size().height();
    }
}

void tcGuiStated::set_state(int state) {
    if (state == m_state)
        return;
    m_state = state;
    repaint();
}

void tcGuiStated::draw_state(QPainter& p, int dx, int dy) {
    // set_state() stores any number, so it is clamped here: −1 draws as 0 and 7 as 3. Without its
    // own image, state 2 needs a state-0 image of at least three sections; with fewer, no state
    // image is drawn.
    const int k = m_state < 0 ? 0 : m_state >= STATES ? STATES - 1 : m_state;
    if (m_img[k])
        m_img[k]->draw_section(p, 0, m_p.x + dx, m_p.y + dy);
    else if (m_img[0] && m_img[0]->sections() > k)
        m_img[0]->draw_section(p, k, m_p.x + dx, m_p.y + dy);
    if (m_hover && m_hover_img && !encoder_mode())
        m_hover_img->draw_section(p, 0, m_p.x + dx, m_p.y + dy);
}

void tcGuiStated::paint(QPainter& p) {
    if (!m_visible)
        return;
    if (m_p.bg.isValid())
        p.fillRect(rect(), m_p.bg);
    draw_state(p, 0, 0);
    tcGuiObject::paint(p);
}

// --- button ---------------------------------------------------------------------------------

tcGuiButton::tcGuiButton(tcBench* bench, const QString& name)
    : tcGuiStated(bench, GUI_BUTTON, name) {}

void tcGuiButton::inherit_from(const tcGuiObject& src) {
    tcGuiStated::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiButton*>(&src))
        m_dip = s->m_dip;
}

void tcGuiButton::xml_element(tcBench& b, tsXmlAttrs attrs) {
    if (const char* v = skin_attr(attrs, "dip"))
        m_dip = tc_skin_coord(b.scan_offset(v));
}

bool tcGuiButton::press(int, int, int) {
    m_pressed = true;
    repaint();
    return true;
}

// Leaving the button disarms it and coming back arms it again, so release() can rely on m_pressed
// without a hit test.
void tcGuiButton::drag(int x, int y, int) {
    const bool in = hit(x, y);
    if (in != m_pressed) {
        m_pressed = in;
        repaint();
    }
}

void tcGuiButton::release(int x, int y) {
    const bool was = m_pressed;
    m_pressed = false;
    tcGuiObject::release(x, y);
    if (!was)
        return;
    repaint();
    if (bench())
        bench()->set_focus_object(this);
    emit_click(QPoint(x, y));
}

int tcGuiButton::encoder_push(bool pressed) {
    if (pressed)
        emit_click(QPoint(0, 0));
    return 0;
}

void tcGuiButton::paint(QPainter& p) {
    if (!m_visible)
        return;
    // Image and text shift by the dip while pressed; background, focus and decorations stay in
    // place.
    const int d = m_pressed ? m_dip : 0;
    if (m_p.bg.isValid())
        p.fillRect(rect(), m_p.bg);
    draw_state(p, d, d);
    draw_text(p, m_p.align, d, d);
    draw_focus(p);
    paint_decorations(p);
}

// --- check box ------------------------------------------------------------------------------

bool tcGuiCheckBox::press(int, int, int) {
    m_pressed = true;
    return true;
}

void tcGuiCheckBox::release(int x, int y) {
    const bool was = m_pressed;
    m_pressed = false;
    tcGuiObject::release(x, y);
    // Unlike the button, the check box does not override drag(), so the position is tested at
    // release.
    if (!was || !hit(x, y))
        return;
    set_state(m_state ? 0 : 1);
    emit_value(m_state);
}

int tcGuiCheckBox::encoder_push(bool pressed) {
    if (pressed) {
        set_state(m_state ? 0 : 1);
        emit_value(m_state);
    }
    return 0;
}
