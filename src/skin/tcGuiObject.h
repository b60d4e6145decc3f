#pragma once
// Base of every visible skin object. An object is not a widget: the bench draws it into its
// off-screen image and feeds it pointer, wheel and key events in bench coordinates (already
// divided by the scale). Interactive objects report user actions through plain function hooks
// that the owning control group installs; the group pushes values and texts back.
//
// Thread contract: GUI thread only.

#include "tcGString.h"
#include "tcSkinResources.h"
#include "tcTextCache.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class QWidget;
class tcBench;
class tcGuiImage;

// Type codes; the control framework dispatches on them.
enum teGuiType : uint8_t {
    GUI_NONE = 0,
    GUI_LABEL = 3,
    GUI_FRAME = 4,
    GUI_MULTILINE = 5,
    GUI_IMAGE = 6,
    GUI_BUTTON = 7,
    GUI_LAMP = 8,
    GUI_CHECKBOX = 9,
    GUI_DISPLAY = 10,
    GUI_EDITBOX = 11,
    GUI_KNOB = 12,
    GUI_KNOMBO = 13,
    GUI_SLIDER = 14,
    GUI_COMBO = 15,
    GUI_LISTBOX = 16,
    GUI_METER = 17,
    GUI_DRMETER = 18,
    GUI_EQGRAPH = 20,
};

// Key codes the bench delivers to key().
enum teBenchKey {
    BKEY_ENTER = 0,
    BKEY_ESCAPE = 1,
    BKEY_PAGE_UP = 3,
    BKEY_PAGE_DOWN = 4,
    BKEY_UP = 5,
    BKEY_DOWN = 6,
    BKEY_LEFT = 7,
    BKEY_RIGHT = 8,
};

// Modifier flags delivered with drag() and wheel().
enum teGuiModifier {
    GMOD_SHIFT = 1, // coarse
    GMOD_CTRL = 2,  // fine
};

// Hooks installed by the owner; ctx is the owner's context, id the control id.
using tfGuiValueHook = void (*)(void* ctx, int id, int value);
using tfGuiClickHook = void (*)(void* ctx, int id, QPoint point);
using tfGuiPreviewHook = void (*)(void* ctx, int id, int active, int index);
using tfGuiSelectHook = void (*)(void* ctx, int id, int index);
using tfGuiDClickHook = void (*)(void* ctx, int id);
using tfGuiTextHook = void (*)(void* ctx, int id, const char* text);

// The attribute list of one element as expat gives it: name, value, ..., null.
using tsXmlAttrs = const char* const*;
// Value of one attribute, null when absent.
const char* skin_attr(tsXmlAttrs attrs, const char* name);

class tcGuiObject : public QObject {
    Q_OBJECT
public:
    tcGuiObject(tcBench* bench, teGuiType type, const QString& name = QString());
    ~tcGuiObject() override;

    // --- identity -------------------------------------------------------------------------
    const QString& name() const { return m_name; }
    // Parts of "screen.<screen>.<plain>" / "dialog.<dialog>.<plain>"; otherwise plain = name.
    const QString& screen_name() const { return m_screen; }
    const QString& dialog_name() const { return m_dialog; }
    const QString& plain_name() const { return m_plain; }
    void set_name(const QString& name);
    tcBench* bench() const { return m_bench; }
    teGuiType type() const { return m_type; }
    int serial() const { return m_serial; }
    void set_serial(int serial) { m_serial = serial; }
    void* owner() const { return m_ctx; }
    int control_id() const { return m_id; }
    void set_owner(void* ctx, int id) {
        m_ctx = ctx;
        m_id = id;
    }
    // The skin dialog the object was declared in, null for the main surface.
    const tsSkinDialog* skin_dialog() const { return m_skin_dialog; }
    void set_skin_dialog(const tsSkinDialog* dialog) { m_skin_dialog = dialog; }

    // --- hooks (all may be null) ----------------------------------------------------------
    void set_value_hook(tfGuiValueHook hook) { m_on_value = hook; }
    void set_click_hook(tfGuiClickHook hook) { m_on_click = hook; }
    void set_preview_hook(tfGuiPreviewHook hook) { m_on_preview = hook; }
    void set_select_hook(tfGuiSelectHook hook) { m_on_select = hook; }
    void set_dclick_hook(tfGuiDClickHook hook) { m_on_dclick = hook; }
    void set_text_hook(tfGuiTextHook hook) { m_on_text = hook; }

    // --- virtual operations ---------------------------------------------------------------
    // A new object of the same class with this one's name and properties.
    virtual tcGuiObject* clone(tcBench* bench) const;
    // Copies the skin properties of src (the base part always, the rest when src is of the
    // same class); used for "inherit".
    virtual void inherit_from(const tcGuiObject& src);
    virtual int kind() const { return 2; }
    QWidget* widget() const;
    virtual void after_load();
    virtual void show(bool on);
    virtual void hide();
    virtual void set_text(const char* text);
    virtual void set_image(tcGuiImage* image) { (void)image; }
    virtual void set_x(int x);
    virtual void set_y(int y);
    virtual void set_w(int w);
    virtual void set_h(int h);
    virtual void set_text_x(int x) { m_p.tx = x; }
    virtual void set_text_y(int y) { m_p.ty = y; }
    virtual void set_text_w(int w) { m_p.tw = w; }
    virtual void set_text_h(int h) { m_p.th = h; }
    virtual bool hit(int x, int y) const;
    virtual bool intersects(const QRect& rect) const;
    // Input; press answers whether it took the press (and so captures the pointer).
    virtual bool press(int x, int y, int flags);
    virtual void release(int x, int y);
    virtual bool right_press(int x, int y);
    virtual void right_release(int x, int y);
    virtual void drag(int x, int y, int flags);
    virtual void hover_move(int x, int y, int flags);
    virtual void wheel(int steps, int flags);
    virtual void double_click(int x, int y);
    virtual void key(int x, int y, int code);
    virtual bool takes_pointer() const { return true; }
    virtual bool takes_right_press() const { return false; }
    virtual bool takes_wheel() const { return false; }
    virtual bool takes_double_click() const { return false; }
    virtual bool tracks_hover() const { return false; }
    virtual bool is_pressed() const { return m_pressed; }
    virtual bool takes_keys() const { return false; }
    virtual bool takes_escape() const { return false; }
    virtual int minimum() const { return m_p.min; }
    virtual int maximum() const { return m_p.max; }
    virtual void set_enabled(bool on) { m_enabled = on; }
    virtual void tick() {}
    virtual bool can_focus() const { return m_visible; }
    virtual bool has_focus() const { return m_focus; }
    virtual void set_focus(bool on);
    virtual bool flag_query() const { return false; }
    virtual int encoder_step(int n);
    virtual int encoder_push(bool pressed);
    virtual void paint(QPainter& p);
    virtual void set_value(int v) { (void)v; }
    virtual void layout_text(int align);
    virtual void draw_text(QPainter& p, int align, int dx = 0, int dy = 0);
    virtual void draw_focus(QPainter& p);
    // Whether the object's drawing covers every pixel of r (bench coordinates) with opaque
    // colour, so that nothing beneath needs drawing there.
    virtual bool opaque_over(const QRect& r) const {
        (void)r;
        return false;
    }
    virtual void draw_extra(QPainter& p, int x, int y) {
        (void)p;
        (void)x;
        (void)y;
    }

    // --- skin loading (the loader calls these) --------------------------------------------
    // Attributes of the object's own element, after "inherit" has been applied.
    virtual void xml_element(tcBench& bench, tsXmlAttrs attrs);
    // A child element of the object ("position", "text", "bitmap" ...). Answers false when
    // this class does not accept it.
    virtual bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs);
    // The object's element has ended.
    virtual void xml_end(tcBench& bench) { (void)bench; }
    // Nested decoration objects ("frame" and "label" inside frames and labels), drawn after
    // this one. Not owned: the bench owns every object.
    void add_decoration(tcGuiObject* child) {
        m_decorations.push_back(child);
        child->m_decorates = this;
    }
    // The object this one decorates (drawn by it), or null.
    tcGuiObject* decorates() const { return m_decorates; }

    // --- state ----------------------------------------------------------------------------
    int x() const { return m_p.x; }
    int y() const { return m_p.y; }
    int w() const { return m_p.w; }
    int h() const { return m_p.h; }
    QRect rect() const { return QRect(m_p.x, m_p.y, m_p.w, m_p.h); }
    // The rectangle a repaint of this object has to cover (focus frame included).
    QRect paint_rect() const {
        if (!m_paint_rect_ok)
            update_paint_rect();
        return m_paint_rect;
    }
    // The focus frame: the object grown by the frame's w and h (centred, moved by x and y);
    // with a focus image, the image's size centred on the object.
    QRect focus_rect() const;
    bool x_set() const { return m_p.set_flags & 1; }
    bool y_set() const { return m_p.set_flags & 2; }
    bool w_set() const { return m_p.set_flags & 4; }
    bool h_set() const { return m_p.set_flags & 8; }
    bool visible() const { return m_visible; }
    bool enabled() const { return m_enabled; }
    bool hovered() const { return m_hover; }
    bool loaded() const { return m_loaded; }
    const tcGString& text() const { return m_text; }
    int value() const { return m_p.value; }
    void set_range(int min, int max);
    const tsSkinFont* font() const { return m_p.font; }
    void set_font(const tsSkinFont* font) { m_p.font = font; }
    QColor text_colour() const { return m_p.fg; }
    void set_text_colour(const QColor& c) { m_p.fg = c; }
    QColor bg_colour() const { return m_p.bg; }
    void set_bg_colour(const QColor& c) { m_p.bg = c; }
    int alignment() const { return m_p.align; }
    void set_alignment(int align) { m_p.align = align; }
    QRect text_rect() const;

    // --- stale data (the bench's flags) -----------------------------------------------------
    // Whether input to the object edits a processor value (knobs, sliders, choices, checks,
    // edit boxes, the equaliser graph); such input is refused while the values are stale.
    bool edits_values() const;
    // Whether the object shows the processor's values or texts (dimmed while they are stale)
    // or its meters and lamps (dimmed while the meters are stale).
    bool shows_values() const;
    bool shows_meters() const;
    // Objects that tell the link state itself stay live and usable whatever the flags say.
    void set_always_live(bool on) { m_always_live = on; }
    bool always_live() const { return m_always_live; }
    // Whether the bench's flags say the object's data is stale: it is then drawn faded.
    bool drawn_stale() const;
    // The opacity an object drawn stale is painted with.
    static constexpr double STALE_OPACITY = 0.38;

    // What the object draws outside its rectangle, if anything (bench coordinates).
    virtual QRect content_rect() const { return rect(); }

    // Asks the bench to repaint this object.
    void repaint();

    // The encoder mode routes a hardware encoder's steps to the focused object and shows the
    // focus frames. Process-wide, off at start; GUI thread.
    static void set_encoder_mode(bool on) { s_encoder_mode = on; }
    static bool encoder_mode() { return s_encoder_mode; }

    // Told of every repaint request (what changed is the watcher's to find out) and of the
    // object's end; the accessibility layer follows values and focus through it. Null while
    // nobody watches, so that it costs one test per repaint. Process-wide; GUI thread.
    enum teWatch { WATCH_REPAINT = 0, WATCH_GONE = 1 };
    using tfWatch = void (*)(tcGuiObject* o, int what);
    static void set_watch(tfWatch fn) { s_watch = fn; }

protected:
    // Skin properties: everything "inherit" copies.
    struct tsProps {
        int x = 0, y = 0, w = 100, h = 50;
        uint8_t set_flags = 0; // bit 0 x, 1 y, 2 w, 3 h: given by the skin
        const tsSkinFont* font = nullptr;
        QColor fg{Qt::black};
        QColor bg;                     // invalid: none
        QColor colour2{192, 192, 192}; // second colour
        int align = 0x21;              // Qt::AlignTop | Qt::AlignLeft
        int tx = 0, ty = 0, tw = 0, th = 0;
        int dip = 0; // text shift while pressed
        bool debug_text = false;
        QString text; // text given by the skin
        bool has_text = false;
        // focus frame
        int fx = 0, fy = 0, fw = 10, fh = 10;
        QString focus_image_name;
        QColor focus_colour{192, 192, 192};
        int focus_linew = 3;
        int focus_radius = 4;
        bool focus_set = false; // the skin gave a "focus" element
        // value model
        int min = 0, max = 100, value = 0;
    };

    // Calls; each checks for a null hook.
    void emit_value(int v);
    void emit_click(QPoint pt);
    void emit_preview(int active, int index);
    void emit_select(int index);
    void emit_dclick();
    void emit_text(const char* text);

    // Draws the object's decorations (nested frames and labels).
    void paint_decorations(QPainter& p);
    const QFont& qfont() const;

    tsProps m_p;
    tcGString m_text;
    QString m_qtext;          // the same text for drawing, kept so that painting converts nothing
    tcTextCache m_text_cache; // draw_text's layout, kept between paints
    void store_text(const char* text) {
        m_text = text;
        m_qtext = m_text.to_qstring();
    }
    tcGuiImage* m_focus_image = nullptr;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_focus = false;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_loaded = false;
    // Geometry changed: paint_rect() is computed again on next use.
    void geometry_changed();

private:
    friend class tcBench;
    QString m_name, m_screen, m_dialog, m_plain;
    tcBench* m_bench;
    teGuiType m_type;
    int m_serial = 0;
    void* m_ctx = nullptr;
    int m_id = -1;
    const tsSkinDialog* m_skin_dialog = nullptr;
    std::vector<tcGuiObject*> m_decorations;
    // paint_rect() is asked for every object on every repaint: kept, not recomputed.
    void update_paint_rect() const;
    mutable QRect m_paint_rect;
    mutable bool m_paint_rect_ok = false;
    tcGuiObject* m_decorates = nullptr;
    bool m_always_live = false;

    tfGuiValueHook m_on_value = nullptr;
    tfGuiClickHook m_on_click = nullptr;
    tfGuiPreviewHook m_on_preview = nullptr;
    tfGuiSelectHook m_on_select = nullptr;
    tfGuiDClickHook m_on_dclick = nullptr;
    tfGuiTextHook m_on_text = nullptr;

    static bool s_encoder_mode;
    static tfWatch s_watch;
};

// The usual clone(): a new object of class T with this one's name and properties.
template <class T>
tcGuiObject* tc_gui_clone(const T& src, tcBench* bench) {
    T* copy = new T(bench, src.name());
    copy->inherit_from(src);
    return copy;
}
