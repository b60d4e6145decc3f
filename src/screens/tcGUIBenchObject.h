#pragma once
// Base of every control screen and skin dialog: a named object that finds its skin objects by
// name, binds each to a processor parameter through the value door, routes the objects' events
// to virtual callbacks, and redraws its controls when a parameter changes.
//
// Binding: a screen sets its seven tables (tsCtrlTables.h) in setup() and calls
// bind_controls(). Every object whose name is in the name table is attached: it gets this
// object as owner, the row's control id and the event hooks of its type code. Several objects
// may share a name; every per-id operation acts on all of them.
//
// Regions. All switchable screens occupy the same area of the surface, so a region's rectangle
// also contains other screens' objects. A name-table row naming a skin region (e.g.
// "AGC_MASTER_DRAW") therefore attaches, with control id 0, only those objects that
//   - lie wholly inside the region's rectangle,
//   - are named with the region's prefix word (the text before its first "_") followed by "_"
//     or "::" ("AGC_..." or "AGC::...", the latter for decorations a skin keeps in a container
//     named after the prefix),
//   - are on the main surface (not in a skin dialog), are not a decoration drawn by another
//     object, not the background and not an unplaced picture resource,
//   - and are not already bound by name (nonzero control id) to another group.
// A later binding by name always takes an object over; every group acts only on objects whose
// owner it still is.
//
// Thread contract: GUI thread. The bench calls paint, status_update and the other broadcasts
// under its lock.

#include "tcAPBench.h"
#include "tsCtrlTables.h"
#include "tsScreenContext.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

class tcGuiObject;
class QColor;
struct tsAccessInfo;
struct tsSkinRegion;

class tcGUIBenchObject : public QObject, public tcAPBenchGroup {
    Q_OBJECT
public:
    enum teKind { KIND_GROUP = 0, KIND_SCREEN = 1, KIND_DIALOG = 2 };
    // "Every parameter" for refresh_setting / refresh_global.
    static constexpr uint16_t ALL_PARAMS = 0xFFFF;
    // Control ids given to objects declared by the skin ("control_knob" ...): this base plus
    // the object's serial number, so that they never meet the fixed id ranges of the tables.
    static constexpr int DECL_ID_BASE = 1000000;

    tcGUIBenchObject(tcAP3Bench& bench, const QString& name, const tsScreenContext& ctx);
    ~tcGUIBenchObject() override;
    tcGUIBenchObject(const tcGUIBenchObject&) = delete;
    tcGUIBenchObject& operator=(const tcGUIBenchObject&) = delete;

    // --- identity -------------------------------------------------------------------------
    const QString& name() const { return m_name; }
    tcAP3Bench& bench() const { return m_bench; }
    const tsScreenContext& context() const { return m_ctx; }
    bool is_visible() const { return m_visible; }
    // 0 control group, 1 screen, 2 dialog.
    virtual int object_kind() const = 0;
    // The settings channel whose changes the object shows.
    virtual int settings_channel() const { return 0; }
    // "name" for kind 0, "screen.<screen>.name" for 1, "dialog.<dialog>.name" for 2.
    QString qualified_name(const QString& control) const;

    // --- look-ups -------------------------------------------------------------------------
    int control_id(const QString& control) const; // 0 when unknown
    QString control_name(int id) const;
    // Objects attached under id that this object still owns (empty when none). No allocation.
    const std::vector<tcGuiObject*>& objects_of(int id) const;
    tcGuiObject* object_of(int id) const; // the first, or null
    // Every attached object (region members included), in attachment order.
    const std::vector<tcGuiObject*>& attached() const { return m_attached; }
    // The objects a region row attached, empty for an unknown region id.
    const std::vector<tcGuiObject*>& region_objects(int region_id) const;
    bool owns(const tcGuiObject* o) const;
    // The seven tables set by setup() (the skin checks read them).
    const tsCtrlTables& ctrl_tables() const { return m_tables; }
    // The live group that owns o, or null.
    static tcGUIBenchObject* owner_of(const tcGuiObject* o);

    // --- accessibility --------------------------------------------------------------------
    // What the bindings know of o beyond the skin: the parameter's name, the value as the
    // control's display shows it and, for a knob whose texts read as numbers, its value and
    // range in those units.
    virtual void describe(const tcGuiObject* o, tsAccessInfo& info) const;
    // The step of o's parameter nearest to value in display units, −1 when it has none.
    int step_for(const tcGuiObject* o, double value) const;

    // --- set-up ---------------------------------------------------------------------------
    // Sets the table pointers and calls bind_controls(). Called once, after construction (so
    // that every override takes part in binding), by whoever creates the object.
    virtual void setup() = 0;
    virtual void bind_controls();
    virtual void bind_region(const tsSkinRegion& region, int id, const QString& qualified);
    virtual void attach_object(int id, const QString& qualified, const QString& plain);

    // --- show, paint, refresh -------------------------------------------------------------
    virtual void show(bool on);
    virtual void show_region(int region_id, bool on);
    virtual void refresh_all();
    // Conditional-visibility rules (none in this product); ALL_PARAMS re-evaluates all.
    virtual void refresh_setting(uint16_t id) { (void)id; }
    virtual void refresh_global(uint16_t id) { (void)id; }
    virtual void access_revoked() {}

    // tcBenchGroup
    void paint(QPainter& p, const QRect& rect) override;
    void setting_changed(int id, int channel) override;
    void global_changed(int id) override;
    int key_press(int key) override;
    virtual int key_focus(bool on);

    // --- event callbacks (the objects' hooks end here; screens override) -------------------
    virtual void button_push_callback(int id, QPoint point);
    virtual void listbox_select_callback(int id, int row);
    virtual void editbox_enter_callback(int id, const char* text);
    virtual void meter_click_callback(int id, int value); // value: the press point's y
    virtual void display_click_callback(int id);
    virtual void knob_change_callback(int id, int value);
    // A double click (or Enter) on a knob or its value display: the typed entry of the
    // knob's value. Answers whether id belongs to a knob that takes one.
    virtual bool knob_entry_callback(int id);
    // What the typed entry's keyboard accepts while typing: a sign, digits, one fraction and
    // a unit.
    static constexpr const char* VALUE_ENTRY_REGEXP = "[-+]? ?[0-9]*[.,]?[0-9]* ?[a-zA-Z%/ -]*";
    virtual void knombo_select_callback(int id, int index);
    virtual void knombo_preview_callback(int id, int active, int index);
    virtual void checkbox_toggle_callback(int id, int state);
    virtual void combo_select_callback(int id, int index);
    virtual void eqgraph_select(int id, int handle);
    virtual void eqgraph_freq(int id, int handle, double hz);
    virtual void eqgraph_lift(int id, int handle, double db);
    virtual void eqgraph_width(int id, int handle, double width);
    virtual void eqgraph_enable(int id, int handle, bool on);

    // --- knobs ----------------------------------------------------------------------------
    virtual void init_knob(int knob_id, int display_id, uint32_t param);
    virtual void refresh_knobs();
    // Positions the knob, stores value, positions it again and shows the value text.
    virtual void set_knob_value(const tsCtrlKnob& row, int value);
    // Positions the knob and shows the text of the parameter's current value; stores nothing
    // (incoming changes and refreshes must not echo back to the processor).
    virtual void show_knob_value(const tsCtrlKnob& row);
    virtual void knob_value_changed(int id, int value);
    virtual void set_knob_position(int id, int value);
    virtual void set_knob_range(int id, int min, int max);

    // --- knombos --------------------------------------------------------------------------
    virtual void init_knombo_lists() {}
    virtual void refresh_knombos();
    virtual void refresh_knombo(const tsCtrlKnombo& row);
    virtual void knombo_preview(int id, int active, int index);
    void update_knombo_display(const tsCtrlKnombo& row);
    void update_knombo_display(int knombo_id);
    void set_knombo_index_quiet(int id, int index);
    void set_knombo_index(int id, int index);
    // Gives a knombo bound to a parameter one choice per value the parameter can hold: the
    // screen's own texts first, the parameter's value texts for the values they lack; choices
    // past the parameter's range are dropped. Ranges of MAX_KNOMBO_CHOICES values or more are
    // left alone.
    void complete_knombo_choices(const tsCtrlKnombo& row);
    static constexpr int MAX_KNOMBO_CHOICES = 256;
    // The choice index the row's parameter holds now, or -1 (no parameter, outside the list).
    int knombo_held_index(const tsCtrlKnombo& row) const;
    // A ";"-separated list of choices for every knombo or combo with that id.
    void set_choices(int id, const QString& choices);

    // --- check boxes ----------------------------------------------------------------------
    virtual void refresh_checks();
    virtual void check_value_changed(int id, int state);
    virtual void set_check_value(const tsCtrlCheck& row, int state);
    virtual void set_check_state(int id, int state);

    // --- combos and edit boxes ------------------------------------------------------------
    virtual void init_combo(const tsCtrlCombo& row) { (void)row; }
    virtual void refresh_combos();
    virtual void refresh_combo(const tsCtrlCombo& row);
    virtual void init_edits() {}

    // --- tweekers -------------------------------------------------------------------------
    virtual void refresh_tweekers();
    virtual void init_tweeker(const tsCtrlTweeker& row);
    virtual void refresh_tweeker(const tsCtrlTweeker& row);
    virtual bool tweeker_would_clip(const tsCtrlTweeker& row, int position) const;
    virtual void apply_tweeker(const tsCtrlTweeker& row, int position);
    // The tweeker row whose knob (or knombo) has this id, else null.
    const tsCtrlTweeker* tweeker_of(int knob_id) const;

    // --- per-id properties (every attached object with the id) ------------------------------
    void set_text(int id, const QString& text);
    void set_text(int id, const char* text);
    void set_colour(int id, const QColor& colour);
    // State image of buttons, lamps and check boxes (lit = 1).
    void set_state(int id, int state);
    void set_display_state(int id, int state);
    void set_enabled(int id, bool on);
    void set_clickable(int id, bool on); // displays and combos: double click reports
    void set_visible(int id, bool on);

    // --- the value door: preset setting first, then global; 0 and 0xFFFF are no parameter --
    bool is_preset(uint16_t id) const;
    bool is_global(uint16_t id) const;
    uint32_t param_value(uint16_t id) const;
    uint32_t param_min(uint16_t id) const;
    uint32_t param_max(uint16_t id) const;
    QString param_text(uint16_t id) const;
    // The display text of any value (a step for floats); empty when the door cannot tell.
    QString param_value_text(uint16_t id, uint32_t value) const;
    bool param_bool(uint16_t id) const;
    int set_param_value(uint16_t id, uint32_t value); // 0, or −1 when nothing was stored
    int set_param_bool(uint16_t id, bool value);

signals:
    void sig_exit_app();
    void sig_minimize();
    void sig_pos_lt(QPoint point);
    void sig_pos_rt(QPoint point);
    void sig_about();
    void sig_pset_save();
    void sig_pset_take();
    void sig_pset_dlg();
    void sig_device_dlg();
    void sig_online();
    void sig_diff_current();
    void sig_choose_skin();
    void sig_ptree_change();
    void sig_set_analysis(int type, int dirty_src);
    void sig_show_analysis();
    // The main frame's link indicator, undo and redo buttons.
    void sig_link_status();
    void sig_undo();
    void sig_redo();

protected:
    void set_tables(const tsCtrlTables& tables) { m_tables = tables; }
    void set_visible_flag(bool on) { m_visible = on; }
    // Binding rows by control id.
    const tsCtrlKnob* knob_row(int id) const; // by knob or display id
    const tsCtrlKnombo* knombo_row(int id) const;
    const tsCtrlCheck* check_row(int id) const;
    const tsCtrlCombo* combo_row(int id) const;
    const tsCtrlEdit* edit_row(int id) const;
    // Enters a name-table row: maps, then region or objects.
    void bind_name(int id, const QString& plain);
    // The parameter id of a skin declaration's setting name; NO_ID when unknown.
    uint16_t param_by_name(const QString& name) const;
    // Bound rows in table order (skin-declared rows last).
    std::vector<const tsCtrlCheck*> m_check_rows;
    std::vector<const tsCtrlCombo*> m_combo_rows;
    std::vector<const tsCtrlKnob*> m_knob_rows;
    std::vector<const tsCtrlKnombo*> m_knombo_rows;
    std::vector<const tsCtrlEdit*> m_edit_rows;
    std::vector<const tsCtrlTweeker*> m_tweeker_rows;

private:
    void install_hooks(tcGuiObject* o, int id);
    void detach(tcGuiObject* o);
    void bind_declarations(int kind);

    tcAP3Bench& m_bench;
    QString m_name;
    tsScreenContext m_ctx;
    bool m_visible = false;
    tsCtrlTables m_tables;

    std::map<QString, int> m_name_to_id;
    std::map<int, QString> m_id_to_name;
    std::vector<tcGuiObject*> m_attached;
    std::unordered_map<int, std::vector<tcGuiObject*>> m_by_id;
    struct tsRegionEntry {
        const tsSkinRegion* region;
        int id;
        QString qualified;
        std::vector<tcGuiObject*> objects;
    };
    std::vector<tsRegionEntry> m_regions;
    std::map<int, const tsCtrlCheck*> m_checks;
    std::map<int, const tsCtrlCombo*> m_combos;
    std::map<int, const tsCtrlKnob*> m_knobs; // by knob id and by display id
    std::map<int, const tsCtrlKnombo*> m_knombos;
    std::map<int, const tsCtrlEdit*> m_edits;
    std::map<int, const tsCtrlTweeker*> m_tweekers; // by knob id
    // Rows made from the skin's control declarations (stable addresses).
    std::deque<tsCtrlCheck> m_decl_checks;
    std::deque<tsCtrlCombo> m_decl_combos;
    std::deque<tsCtrlKnob> m_decl_knobs;
    // Tweekers whose definition was found (by number).
    std::map<int, bool> m_tweeker_ok;
};
