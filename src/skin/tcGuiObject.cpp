/*
 * Implements the shared behaviour of skin objects: properties read from the skin, visibility,
 * hover and focus, text drawing and the calls to the owner's hooks. The loader feeds xml_child(),
 * and after_load() then resolves what needs the complete skin, such as the focus image. State
 * changes go through repaint(), which invalidates paint_rect() on the bench. That rectangle is
 * cached, so code that changes the geometry or the focus has to call geometry_changed() before it
 * repaints.
 */
#include "tcGuiObject.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <QPainter>
#include <cstring>

bool tcGuiObject::s_encoder_mode = false;
tcGuiObject::tfWatch tcGuiObject::s_watch = nullptr;

const char* skin_attr(tsXmlAttrs attrs, const char* name) {
    // Names and values alternate, hence the step of two. A null list is accepted, the first match
    // wins, and the result points into the caller's list.
    for (const char* const* a = attrs; a && a[0]; a += 2) {
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    }
    return nullptr;
}

tcGuiObject::tcGuiObject(tcBench* bench, teGuiType type, const QString& name)
    : m_bench(bench), m_type(type) {
    set_name(name);
    if (bench)
        m_p.font = bench->find_font(QStringLiteral("GQGUI_HFONT"));
}

tcGuiObject::~tcGuiObject() {
    // The derived parts are already destroyed here, so virtual calls made by the watcher reach
    // only the base versions.
    if (s_watch)
        s_watch(this, WATCH_GONE);
}

// Splits only names of exactly three parts with a known prefix: "screen.main.gain" gives screen
// "main" and plain name "gain", while "a.b.c" stays whole. Clearing both parts first keeps a
// rename from leaving the old ones behind.
void tcGuiObject::set_name(const QString& name) {
    m_name = name;
    m_screen.clear();
    m_dialog.clear();
    m_plain = name;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() == 3) {
        if (parts[0] == QLatin1String("screen")) {
            m_screen = parts[1];
            m_plain = parts[2];
        } else if (parts[0] == QLatin1String("dialog")) {
            m_dialog = parts[1];
            m_plain = parts[2];
        }
    }
}

tcGuiObject* tcGuiObject::clone(tcBench* bench) const {
    auto* copy = new tcGuiObject(bench, m_type, m_name);
    // Brings over the properties and the skin text only; the owner, hooks and decorations are not
    // copied, and the copy starts hidden.
    copy->inherit_from(*this);
    return copy;
}

void tcGuiObject::inherit_from(const tcGuiObject& src) {
    geometry_changed();
    m_p = src.m_p;
    // Without skin text in the source, this object keeps the text it has.
    if (src.m_p.has_text)
        store_text(src.m_text.c_str());
}

QWidget* tcGuiObject::widget() const {
    return m_bench ? m_bench->widget() : nullptr;
}

void tcGuiObject::after_load() {
    geometry_changed();
    if (m_bench && !m_p.focus_image_name.isEmpty()) {
        m_focus_image = m_bench->find_image(m_p.focus_image_name);
        if (m_focus_image) {
            const QSize s = m_focus_image->section_size();
            // Bits 0x40 and 0x80 record that the skin gave the focus frame's w or h; only a size
            // not given is taken from the image.
            if (!(m_p.set_flags & 0x40))
                m_p.fw = s.width();
            if (!(m_p.set_flags & 0x80))
                m_p.fh = s.height();
        }
    }
    m_loaded = true;
}

void tcGuiObject::show(bool on) {
    if (!on) {
        hide();
        return;
    }
    if (!m_visible) {
        m_visible = true;
        // Decorations follow their parent only when its state really changes; showing an object
        // that is already visible leaves them alone.
        for (tcGuiObject* d : m_decorations)
            d->show(true);
        repaint();
    }
}

void tcGuiObject::hide() {
    if (m_visible) {
        // Repaint while still visible would be skipped by the painter; the area is what counts.
        m_visible = false;
        for (tcGuiObject* d : m_decorations)
            d->hide();
        repaint();
    }
}

void tcGuiObject::set_text(const char* text) {
    if (!text)
        text = "";
    // Setting the same text again costs neither a layout nor a repaint.
    if (m_text == text)
        return;
    store_text(text);
    // Runs after the text is stored, so that an override lays out the new text.
    layout_text(m_p.align);
    repaint();
}

// The flag bit lets x_set() tell a given position from the default. Like the other three setters,
// this one does not call repaint() itself.
void tcGuiObject::set_x(int x) {
    geometry_changed();
    m_p.x = tc_skin_coord(x);
    m_p.set_flags |= 1;
}
void tcGuiObject::set_y(int y) {
    geometry_changed();
    m_p.y = tc_skin_coord(y);
    m_p.set_flags |= 2;
}
void tcGuiObject::set_w(int w) {
    geometry_changed();
    m_p.w = tc_skin_coord(w);
    m_p.set_flags |= 4;
}
void tcGuiObject::set_h(int h) {
    geometry_changed();
    m_p.h = tc_skin_coord(h);
    m_p.set_flags |= 8;
}

bool tcGuiObject::hit(int x, int y) const {
    // Both edges count as inside: x = 10 and w = 100 accept 10 to 110. The sums are made in 64
    // bits because a large position plus a large size could overflow an int.
    return m_visible && x >= m_p.x && (long long)x <= (long long)m_p.x + m_p.w && y >= m_p.y &&
           (long long)y <= (long long)m_p.y + m_p.h;
}

bool tcGuiObject::intersects(const QRect& r) const {
    return m_visible && paint_rect().intersects(r);
}

QRect tcGuiObject::focus_rect() const {
    if (m_focus_image) {
        QRect f(0, 0, m_p.fw, m_p.fh);
        f.moveCenter(rect().center() + QPoint(m_p.fx, m_p.fy));
        return f;
    }
    // The growth is split over both sides: x = 10, w = 100, fx = 0 and fw = 10 give a left edge of
    // 5 and a width of 110.
    return QRect(m_p.x + m_p.fx - m_p.fw / 2, m_p.y + m_p.fy - m_p.fh / 2, m_p.w + m_p.fw,
                 m_p.h + m_p.fh);
}

void tcGuiObject::geometry_changed() {
    // Only marks the cached rectangle as outdated; paint_rect() computes it again on next use, so
    // several changes in a row cost one computation.
    m_paint_rect_ok = false;
    if (m_bench)
        m_bench->objects_moved();
}

void tcGuiObject::update_paint_rect() const {
    // The focus frame counts only while shown; set_focus() repaints around the change.
    const int lw = m_p.focus_linew;
    QRect r = content_rect();
    if (m_focus)
        r = r.united(focus_rect().adjusted(-lw, -lw, lw, lw));
    // A focused 100 x 50 object at 0,0 with the default frame gives -5,-5 110 x 60, then -8,-8 116
    // x 66 with the line width, and -9,-9 118 x 68 with this extra pixel.
    m_paint_rect = r.adjusted(-1, -1, 1, 1);
    m_paint_rect_ok = true;
}

bool tcGuiObject::press(int, int, int) {
    return false;
}

void tcGuiObject::release(int x, int y) {
    // Hover can only be lost here, when the button comes up outside the object; gaining it is left
    // to hover_move().
    if (tracks_hover() && takes_pointer() && m_hover) {
        m_hover = hit(x, y);
        if (!m_hover)
            repaint();
    }
}

bool tcGuiObject::right_press(int, int) {
    return false;
}

void tcGuiObject::right_release(int x, int y) {
    if (takes_right_press())
        release(x, y);
}

void tcGuiObject::drag(int, int, int) {}

void tcGuiObject::hover_move(int x, int y, int) {
    if (!tracks_hover())
        return;
    const bool h = hit(x, y);
    if (h != m_hover) {
        m_hover = h;
        repaint();
    }
}

void tcGuiObject::wheel(int, int) {}
void tcGuiObject::double_click(int, int) {}
void tcGuiObject::key(int, int, int) {}

void tcGuiObject::set_focus(bool on) {
    if (m_focus == on)
        return;
    if (m_focus) {
        // Repaint the old frame area before it shrinks.
        repaint();
    }
    m_focus = on;
    // The cached rectangle depends on m_focus, so it must be dropped before the next repaint, or a
    // newly shown frame would lie outside the invalidated area.
    geometry_changed();
    repaint();
}

int tcGuiObject::encoder_step(int) {
    return -1;
}
int tcGuiObject::encoder_push(bool) {
    return -1;
}

// The order sets what lies on top: text, then the focus frame, then the decorations. A derived
// class such as tcGuiMultiline draws its own content first and then calls this.
void tcGuiObject::paint(QPainter& p) {
    if (!m_visible)
        return;
    draw_text(p, m_p.align);
    draw_focus(p);
    paint_decorations(p);
}

bool tcGuiObject::edits_values() const {
    // Tested before the type, so an always-live knob is not treated as a value editor and keeps
    // working while values are stale.
    if (m_always_live)
        return false;
    switch (m_type) {
    case GUI_KNOB:
    case GUI_KNOMBO:
    case GUI_SLIDER:
    case GUI_COMBO:
    case GUI_CHECKBOX:
    case GUI_EDITBOX:
    case GUI_EQGRAPH:
        return true;
    default:
        return false;
    }
}

bool tcGuiObject::shows_values() const {
    return !m_always_live && (edits_values() || m_type == GUI_DISPLAY);
}

bool tcGuiObject::shows_meters() const {
    return !m_always_live && (m_type == GUI_METER || m_type == GUI_DRMETER || m_type == GUI_LAMP);
}

bool tcGuiObject::drawn_stale() const {
    // The two flags act separately: stale meters fade a lamp but not a knob, and stale values do
    // the reverse.
    return m_bench && ((m_bench->values_stale() && shows_values()) ||
                       (m_bench->meters_stale() && shows_meters()));
}

void tcGuiObject::paint_decorations(QPainter& p) {
    for (tcGuiObject* d : m_decorations)
        d->paint(p);
}

void tcGuiObject::layout_text(int) {}

QRect tcGuiObject::text_rect() const {
    // A text width or height of 0 means the object's own. The offset moves the rectangle without
    // shrinking it: x = 10, tx = 5 and w = 100 give 15 with a width of 100.
    return QRect(m_p.x + m_p.tx, m_p.y + m_p.ty, m_p.tw > 0 ? m_p.tw : m_p.w,
                 m_p.th > 0 ? m_p.th : m_p.h);
}

const QFont& tcGuiObject::qfont() const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const QFont fallback;
    return m_p.font ? m_p.font->font : fallback;
}

void tcGuiObject::draw_text(QPainter& p, int align, int dx, int dy) {
    const bool debug = m_p.debug_text || tcBench::options().debug_text;
    if (m_text.empty() && !debug)
        return;
    QRect r = text_rect().translated(dx, dy);
    if (debug) {
        p.setPen(Qt::red);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle,
        // hence the -1.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (m_text.empty())
        return;
    p.setFont(qfont());
    p.setPen(m_p.fg);
    const int angle = m_p.font ? m_p.font->angle : 0;
    // Text goes through QString at the Qt boundary; only non-empty texts pay for it.
    const QString& s = m_qtext;
    if (angle == 0) {
        m_text_cache.draw(p, r, align, s);
        return;
    }
    p.save();
    p.translate(r.center());
    // QPainter turns clockwise for positive angles, so the minus sign makes the font's angle run
    // counter-clockwise.
    p.rotate(-angle);
    const bool upright = (angle % 180) == 0;
    // The rectangle is centred on the new origin, and its sides are swapped unless the angle is a
    // multiple of 180. At 90 degrees, a 100 x 20 area becomes -10,-50 20 x 100, which covers the
    // original area again once rotated.
    const QRect rr(upright ? -r.width() / 2 : -r.height() / 2,
                   upright ? -r.height() / 2 : -r.width() / 2, upright ? r.width() : r.height(),
                   upright ? r.height() : r.width());
    p.drawText(rr, align, s);
    p.restore();
}

void tcGuiObject::draw_focus(QPainter& p) {
    if (!m_focus)
        return;
    const QRect f = focus_rect();
    if (m_focus_image) {
        m_focus_image->draw_section(p, 0, f.x(), f.y());
        return;
    }
    QPen pen(m_p.focus_colour);
    pen.setWidth(m_p.focus_linew);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawRoundedRect(QRectF(f), m_p.focus_radius, m_p.focus_radius);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void tcGuiObject::set_range(int min, int max) {
    m_p.min = min;
    m_p.max = max;
}

void tcGuiObject::repaint() {
    if (m_bench)
        m_bench->invalidate(paint_rect());
    if (s_watch)
        s_watch(this, WATCH_REPAINT);
}

// This and the other emit functions pass back what set_owner() stored; until it is called, the
// hook gets a null context and id -1.
void tcGuiObject::emit_value(int v) {
    if (m_on_value)
        m_on_value(m_ctx, m_id, v);
}
void tcGuiObject::emit_click(QPoint pt) {
    if (m_on_click)
        m_on_click(m_ctx, m_id, pt);
}
void tcGuiObject::emit_preview(int active, int index) {
    if (m_on_preview)
        m_on_preview(m_ctx, m_id, active, index);
}
void tcGuiObject::emit_select(int index) {
    if (m_on_select)
        m_on_select(m_ctx, m_id, index);
}
void tcGuiObject::emit_dclick() {
    if (m_on_dclick)
        m_on_dclick(m_ctx, m_id);
}
void tcGuiObject::emit_text(const char* text) {
    if (m_on_text)
        m_on_text(m_ctx, m_id, text);
}

void tcGuiObject::xml_element(tcBench&, tsXmlAttrs) {}

// Attributes that are absent leave their property alone, so inherited values survive. Derived
// classes handle their own element names first and pass the rest here; false means that the name
// is unknown here too.
bool tcGuiObject::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "position") == 0 || std::strcmp(name, "pos") == 0) {
        if (const char* v = skin_attr(attrs, "x"))
            set_x(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "y"))
            set_y(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "w"))
            set_w(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "h"))
            set_h(b.scan_offset(v));
        return true;
    }
    if (std::strcmp(name, "text") == 0) {
        if (const char* v = skin_attr(attrs, "value")) {
            m_p.text = QString::fromUtf8(v);
            // Marks the text as the skin's own, which is what makes inherit_from() pass it on.
            m_p.has_text = true;
            store_text(v);
        }
        if (const char* v = skin_attr(attrs, "x"))
            set_text_x(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "y"))
            set_text_y(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "w"))
            set_text_w(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "h"))
            set_text_h(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "color"))
            m_p.fg = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "font")) {
            // A font name the bench does not find keeps the present font instead of clearing it.
            if (const tsSkinFont* f = b.find_font(QString::fromUtf8(v)))
                m_p.font = f;
        }
        if (const char* v = skin_attr(attrs, "align"))
            m_p.align = tcBench::parse_align(v);
        if (const char* v = skin_attr(attrs, "dip"))
            m_p.dip = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "debug"))
            m_p.debug_text = tcBench::parse_flag(v);
        return true;
    }
    if (std::strcmp(name, "focus") == 0) {
        geometry_changed();
        m_p.focus_set = true;
        if (const char* v = skin_attr(attrs, "x"))
            m_p.fx = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "y"))
            m_p.fy = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "w")) {
            m_p.fw = tc_skin_coord(b.scan_offset(v));
            // Keeps after_load() from replacing this width with that of the focus image.
            m_p.set_flags |= 0x40;
        }
        if (const char* v = skin_attr(attrs, "h")) {
            m_p.fh = tc_skin_coord(b.scan_offset(v));
            m_p.set_flags |= 0x80;
        }
        if (const char* v = skin_attr(attrs, "image"))
            m_p.focus_image_name = QString::fromUtf8(v);
        if (const char* v = skin_attr(attrs, "color"))
            m_p.focus_colour = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "linew"))
            m_p.focus_linew = tc_skin_pen(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "radius"))
            m_p.focus_radius = tc_skin_coord(b.scan_offset(v));
        return true;
    }
    return false;
}
