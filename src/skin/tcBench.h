#pragma once
// The skin bench: parses an XML skin into resources and typed GUI objects, owns them from load
// to unload, paints them into one off-screen image shown by a widget (tcGQGuiWidget), routes
// pointer and key input to the objects, and broadcasts application events to the registered
// control groups under the bench lock.
//
// Thread contract: GUI thread, except register_group/unregister_group and the broadcasts
// (bench_reset ... global_changed), which take the bench lock and may come from any thread.

#include "tcBenchGroup.h"
#include "tcGuiObject.h"
#include "tcMutex.h"
#include "tcSkinResources.h"
#include "tcXmlData2.h"

#include <QColor>
#include <QGradientStops>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QWidget;
class tcGuiImage;

// Options the application gives the skin engine (the skin layer reads no application settings).
struct tsSkinOptions {
    int knombo_timeout_ms = 10000; // preview timeout of knombos; 0 or less: none
    bool debug_text = false;       // outline every text rectangle
    bool window_dragging = true;   // dragging the window by its top 30 pixels
    bool swiping = false;          // horizontal swipes emit signals
    bool wheel_focus_only = false; // a wheel turns only the focused object, none under it
};

class tcBench : public tcXmlData2 {
    Q_OBJECT
public:
    static constexpr int MAX_COLOURS = 256;
    static constexpr int MAX_GRADIENTS = 64;
    static constexpr int MAX_FONTS = 64;
    static constexpr int MAX_OFFSETS = 10000;
    static constexpr int MAX_REGIONS = 1024;
    static constexpr const char* DEFAULT_GRADIENT = "0.0,000000;1.0,FFFFFF";

    explicit tcBench(QObject* parent = nullptr);
    ~tcBench() override;

    // --- configuration --------------------------------------------------------------------
    void set_skin_path(const QString& path) { m_skin_path = path; }
    const QString& skin_path() const { return m_skin_path; }
    QString skin_folder() const;
    // Where ERROR and WARNING lines are appended (the application's "skinfile.log"); none
    // until set, so that nothing lands in whatever folder the program was started from. An
    // empty path turns the file off.
    void set_log_path(const QString& path) { m_log_path = path; }
    const QString& log_path() const { return m_log_path; }
    // Shows a load failure; the default only prints it (the application installs a box).
    using tfMessageHook = std::function<void(const QString& title, const QString& text)>;
    void set_message_hook(tfMessageHook hook) { m_message_hook = std::move(hook); }
    static void set_options(const tsSkinOptions& options);
    static const tsSkinOptions& options();

    // The widget that shows the bench (not owned); null for headless use.
    void set_widget(QWidget* widget) { m_widget = widget; }
    QWidget* widget() const { return m_widget; }

    // --- bench operations -----------------------------------------------------------------
    using tcXmlData2::load;
    const tsXmlStateRow* state_table() const override; // the skin grammar
    virtual int reserved_op() { return 1; }
    virtual int dialog_key(int key);
    virtual void focus_first();
    virtual void focus_next();
    virtual void focus_prev();
    // Tab and Shift+Tab: the focus moves to the next (previous) object that takes keys on the
    // visible surface (the open skin dialog, if any), in reading order: rows from the top,
    // each from the left. Wraps around. Answers the object that has the focus then.
    tcGuiObject* focus_tab(bool forward);
    // The objects Tab visits, in that order.
    std::vector<tcGuiObject*> tab_order() const;
    // Rows from the top (an object whose vertical centre lies within the first of a row joins
    // it), each row from the left: the order of Tab and of a screen reader.
    static std::vector<tcGuiObject*> reading_order(std::vector<tcGuiObject*> list);
    virtual int key_press(int key);
    virtual int key_release(int key);
    virtual void set_scale(double sx, double sy);
    // Paints rect (bench coordinates) straight into p, whose device is the widget (scaled
    // size); the device keeps what was painted, so that later calls repaint only what changed.
    // The bench sets p's clip for each rectangle it paints.
    virtual void paint(QPainter& p, const QRect& rect);
    virtual void invalidate(const QRect& rect);
    // The same for several areas at once (one repaint request).
    // Several areas at once (one repaint request). Kept as a list of rectangles, not merged
    // into a region: a region of many bars of different heights splits into thousands of
    // bands.
    virtual void invalidate_rects(const QRect* rects, int count);
    void invalidate_region(const QRegion& region);
    // What has been invalidated and not painted since; paint_dirty paints it into p.
    QRegion dirty_region() const;
    const std::vector<QRect>& dirty_rects() const { return m_dirty; }
    void paint_dirty(QPainter& p);
    virtual void objects_tick();
    virtual void groups_paint(QPainter& p, const QRect& rect);
    // Paints a whole region in one pass (the widget's and the meters' many small areas).
    void paint_region(QPainter& p, const QRegion& region);
    void paint_rects(QPainter& p, const QRect* rects, int count);
    virtual void bench_reset();
    virtual void status_update(const void* status);
    virtual void receiver_update();
    virtual void setting_changed(int id, int channel);
    virtual void global_changed(int id);
    virtual void unload();
    virtual void print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Loads the skin at skin_path(): 0, or −1 with the bench cleanly empty.
    virtual int load();
    // The same from bytes in memory (external entities still come from skin_folder()).
    int load_xml(const QByteArray& bytes);

    // --- input from the widget (bench coordinates) ----------------------------------------
    // Answer whether an object took the press / event.
    bool pointer_press(int x, int y, int flags);
    void pointer_move(int x, int y, int flags);
    bool pointer_release(int x, int y); // whether an object had the press
    bool pointer_right_press(int x, int y);
    bool pointer_right_release(int x, int y);
    bool pointer_wheel(int steps, int flags);
    bool pointer_double_click(int x, int y);
    // Delivers a key to the objects under the last pointer position (Escape also to those
    // taking Escape anywhere); whether one took it.
    bool object_key(int code);
    // Widget coordinates to bench coordinates.
    QPoint to_bench(QPoint widget_point) const;
    // A hardware encoder's step or push, for the focused object while in encoder mode
    // (tcGuiObject::set_encoder_mode); −1 when nothing took it.
    int encoder_step(int n);
    int encoder_push(bool pressed);
    tcGuiObject* captured() const { return m_capture; }
    // Ends a pointer capture before a modal question: the release goes to the question, and
    // the next move must not keep turning the control that asked.
    void cancel_capture();

    // --- look-ups -------------------------------------------------------------------------
    tcGuiObject* find_object(const QString& name) const;
    std::vector<tcGuiObject*> find_objects(const QString& name) const;
    tcGuiImage* find_image(const QString& name) const;
    const tsSkinRegion* find_region(const QString& name) const;
    bool find_offset(const QString& name, int* value) const;
    bool find_colour(const QString& name, QColor* colour) const;
    const tsSkinFont* find_font(const QString& name) const;
    // The stop text of a named gradient, or null.
    const QString* find_gradient(const QString& name) const;
    QStringList objects_in_region(const tsSkinRegion& region) const;
    const std::vector<tcGuiObject*>& objects() const { return m_objects; }
    // The objects whose paint rectangle may meet rect, in load order (a superset; cheap).
    // The answer stays valid until the next call.
    const std::vector<tcGuiObject*>& objects_near(const QRect& rect) const;
    // Objects moved or were resized: the look-up grid is rebuilt on next use.
    void objects_moved() { m_grid_ok = false; }
    const std::vector<std::unique_ptr<tsSkinDialog>>& dialogs() const { return m_dialogs; }
    const tsSkinDialog* find_dialog(const QString& name) const;
    const std::vector<tsSkinTabList>& tab_lists() const { return m_tab_lists; }
    const std::map<QString, tsSkinSetting>& skin_settings() const { return m_settings; }
    // Control declarations: 0 knob, 1 check box, 2 combo.
    const std::map<QString, tsSkinControlDecl>& control_decls(int kind) const {
        return m_controls[kind < 0 || kind > 2 ? 0 : kind];
    }
    const tsMsgBoxColours& msgbox_colours() const { return m_msg_colours; }
    const tsSkinFont* heading_font() const { return m_heading_font; }
    const tsSkinFont* mono_font() const { return m_mono_font; }
    tcGuiObject* background() const { return m_background; }
    QSize bench_size() const { return m_size; }
    QSize scaled_size() const;
    double scale_x() const { return m_sx; }
    double scale_y() const { return m_sy; }
    bool scaled() const { return m_scaling; }
    int colour_count() const { return int(m_colours.size()); }
    int offset_count() const { return int(m_offsets.size()); }
    // Lines printed since the last load began (for diagnostics and tests).
    const QStringList& messages() const { return m_messages; }

    // --- groups and dialogs ---------------------------------------------------------------
    void register_group(tcBenchGroup* group);
    // Registers a group that the bench then owns: unload() deletes it.
    void adopt_group(std::unique_ptr<tcBenchGroup> group);
    void unregister_group(tcBenchGroup* group);
    int group_count() const;
    // An open skin dialog: its definition, the widget that shows it (may be null) and the
    // group that handles its keys (may be null).
    struct tsOpenDialog {
        const tsSkinDialog* dialog = nullptr;
        QWidget* widget = nullptr;
        tcBenchGroup* group = nullptr;
    };
    void push_dialog(const tsOpenDialog& open);
    void pop_dialog();
    const tsSkinDialog* top_dialog() const;
    bool dialog_open() const { return !m_open_dialogs.empty(); }

    // The processor link went up or down: meters draw their levels only while it is up.
    // Kept across loads, so the meters of a new skin start in the right state.
    void set_link_up(bool up);
    bool link_up() const { return m_link_up; }

    // Stale data: while values_stale the values, texts and tallies the objects show are not
    // known to be the processor's (it is not fully on line), so they draw dimmed and refuse
    // edits; while meters_stale the meters and lamps draw dimmed. Repaints on a change.
    void set_stale(bool values, bool meters);
    bool values_stale() const { return m_values_stale; }
    bool meters_stale() const { return m_meters_stale; }
    // Called when an edit is refused because the values are stale (a press, wheel, key or
    // double click on a control that edits a value).
    void set_edit_refused_hook(std::function<void()> hook) { m_edit_refused = std::move(hook); }
    // Refuses input to o while the values are stale: true when refused (and reported).
    bool refuse_edit(const tcGuiObject* o);

    // --- focus ----------------------------------------------------------------------------
    // The object that has the focus mark, or null. set_focus_object moves the mark.
    tcGuiObject* focus_object() const { return m_focus_obj; }
    void set_focus_object(tcGuiObject* obj);
    // The focus list is the first "tablist" of the skin unless set.
    void set_focus_list(const QStringList& names);
    const QStringList& focus_list() const { return m_focus_list; }

    // --- value formats ---------------------------------------------------------------------
    // An integer attribute: empty 0, an offset's name, or an integer expression.
    int scan_offset(const char* text);
    // A colour name or hexadecimal RRGGBB / RRGGBBAA.
    QColor parse_colour(const char* text) const;
    // A gradient name or a stop list.
    QGradientStops parse_gradient(const char* text) const;
    // "tl" .. "rr", or words; answers Qt alignment flags.
    static int parse_align(const char* text);
    static bool parse_flag(const char* text);
    // A font name; null when undefined.
    const tsSkinFont* parse_font(const char* text) const {
        return text ? find_font(text) : nullptr;
    }
    // Everything after scan_offset's integer reading, without an offset table (for tests).
    static QColor parse_hex_colour(const char* text);
    static QGradientStops parse_stops(const QString& text);

    // --- loading helpers for the grammar -----------------------------------------------------
    int anonymous_count() const { return m_anon; }

signals:
    void sig_loaded();

protected:
    // Overridables of tcXmlData2.
    void before_load() override;
    bool external_entity_bytes(const char* system_id, QByteArray& out) override;
    // Hook for derived benches: a failed load (after the generic cleanup).
    virtual void on_load_failed() {}
    // For derived benches' own broadcasts: hold bench_lock() while walking groups().
    tcMutex& bench_lock() const { return m_lock; }
    const std::vector<tcBenchGroup*>& groups() const { return m_groups; }
    void clear_groups() { m_groups.clear(); }
    void show_message(const QString& title, const QString& text);

private:
    friend struct tsBenchGrammar;

    void clear_resources();
    void begin_load();
    int parse_and_finish(const QByteArray& bytes);
    int finish_load();
    int fail_load();
    void add_object(tcGuiObject* obj);
    void append_log(const QString& line);
    void add_dirty(const QRect& rect);

public:
    // Whether some visible object paints every pixel of rect opaquely.
    bool occluded(const QRect& rect) const;

private:
    tcGuiObject* first_hit(int x, int y, bool (tcGuiObject::*accepts)() const) const;
    bool in_open_dialog(const tcGuiObject* obj) const;

    // Parse state (the grammar's own stacks).
    struct tsParse {
        QStringList containers;            // open "container" names, outermost first
        tsSkinDialog* dialog = nullptr;    // open "dialog"
        std::vector<tcGuiObject*> objects; // open object elements, innermost last
        int tablist = -1;                  // open "tablist" index
    };
    std::unique_ptr<tsParse> m_parse;

    QString m_skin_path;
    QString m_log_path;
    tfMessageHook m_message_hook;
    QWidget* m_widget = nullptr;

    // resources
    std::vector<QColor> m_colours;
    QHash<QString, int> m_colour_names;
    std::vector<QString> m_gradients;
    QHash<QString, int> m_gradient_names;
    std::vector<tsSkinFont> m_fonts; // capacity MAX_FONTS, never reallocated
    QHash<QString, int> m_font_names;
    std::vector<int> m_offsets;
    QHash<QString, int> m_offset_names;
    std::vector<tsSkinRegion> m_regions;
    QHash<QString, int> m_region_names;
    std::vector<tcGuiObject*> m_objects; // load order; owned
    std::unordered_multimap<std::string, tcGuiObject*> m_object_names;
    std::vector<std::unique_ptr<tsSkinDialog>> m_dialogs;
    std::vector<tsSkinTabList> m_tab_lists;
    std::map<QString, tsSkinSetting> m_settings;
    std::map<QString, tsSkinControlDecl> m_controls[3];
    tsMsgBoxColours m_msg_colours;
    const tsSkinFont* m_heading_font = nullptr;
    const tsSkinFont* m_mono_font = nullptr;
    int m_anon = 0;
    QStringList m_messages;

    // surface
    tcGuiObject* m_background = nullptr;
    QSize m_size;
    double m_sx = 1.0, m_sy = 1.0;
    bool m_scaling = false;
    QRect m_repaint_area;
    // A uniform grid of object indexes over the bench, for objects_near().
    static constexpr int GRID_CELL = 64;
    void build_grid() const;
    mutable bool m_grid_ok = false;
    mutable int m_grid_w = 0, m_grid_h = 0;
    mutable std::vector<std::vector<int>> m_grid;
    mutable std::vector<int> m_near_index;
    mutable std::vector<tcGuiObject*> m_near;
    mutable QRect m_near_rect;
    std::vector<QRect> m_dirty;

    // input
    tcGuiObject* m_capture = nullptr;
    tcGuiObject* m_right_capture = nullptr;
    QPoint m_last_pointer;

    // groups, dialogs, focus
    mutable tcMutex m_lock;
    std::vector<tcBenchGroup*> m_groups;
    std::vector<std::unique_ptr<tcBenchGroup>> m_owned_groups;
    std::vector<tsOpenDialog> m_open_dialogs;
    QStringList m_focus_list;
    int m_focus_index = -1;
    bool m_link_up = false;
    bool m_values_stale = false;
    bool m_meters_stale = false;
    std::function<void()> m_edit_refused;
    tcGuiObject* m_focus_obj = nullptr;
};
