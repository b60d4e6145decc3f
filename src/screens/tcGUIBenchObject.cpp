/*
 * Ties the skin's objects to processor parameters. bind_controls() finds objects by name, files
 * them under numeric ids, installs their event hooks and registers the rows that link ids to
 * parameters. A user's action runs from the hook through a callback to set_param_value() or
 * set_param_bool(), and the control is then redrawn from the stored value, so a refused change
 * springs back. Changes made elsewhere arrive through setting_changed() and global_changed(),
 * which only redraw. An object belongs to one group at a time, and id 0 stands for "no control" in
 * the rows while also holding objects known only through a region.
 */
#include "tcGUIBenchObject.h"

#include "tcBenchAccessible.h"
#include "tcGSVmapBase.h"
#include "tcGuiButton.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiEditBox.h"
#include "tcGuiEqGraph.h"
#include "tcGuiKnob.h"
#include "tcGuiObject.h"
#include "tcOnAirGuard.h"
#include "tcSgMaps.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchy.h"
#include "tcValueEntry.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <set>

namespace {

// The objects alive now, so that a binding can tell a group's context pointer from any other
// owner an object may have (GUI thread only).
std::set<const tcGUIBenchObject*>& live_objects() {
    // Built on the first call, so it exists before the first constructor inserts into it, whatever
    // the order of static initialisation.
    static std::set<const tcGUIBenchObject*> s;
    return s;
}

// The owner pointer is only compared as an address until the set confirms it. An owner that is not
// a group, or a group already destroyed, gives null instead of being dereferenced.
tcGUIBenchObject* live_owner(const tcGuiObject* o) {
    auto* g = static_cast<const tcGUIBenchObject*>(o->owner());
    return live_objects().count(g) ? const_cast<tcGUIBenchObject*>(g) : nullptr;
}

// One shared empty list, so the look-ups that return a reference have something lasting to refer
// to when nothing is found.
const std::vector<tcGuiObject*>& no_objects() {
    static const std::vector<tcGuiObject*> none;
    return none;
}

// Parameter values are unsigned while controls work with int. A value above INT_MAX is held at
// INT_MAX, where a plain cast would turn 0xFFFFFFFF into -1.
int to_int(uint32_t v) {
    return v > uint32_t(INT_MAX) ? INT_MAX : int(v);
}

// The event hooks: ctx is always the owning tcGUIBenchObject.
tcGUIBenchObject* self(void* ctx) {
    // This cast is right only because install_hooks() hands over a tcGUIBenchObject pointer.
    // Passing a derived class's pointer as void* could give another address under multiple
    // inheritance.
    return static_cast<tcGUIBenchObject*>(ctx);
}
void hook_button(void* ctx, int id, QPoint pt) {
    self(ctx)->button_push_callback(id, pt);
}
void hook_check(void* ctx, int id, int state) {
    self(ctx)->checkbox_toggle_callback(id, state);
}
// knob_entry_callback() answers true as soon as the display belongs to a bound knob, even if the
// entry is cancelled, so the general click handling below runs only for other displays.
void hook_display(void* ctx, int id) {
    tcGUIBenchObject* g = self(ctx);
    // The value display of a knob opens the knob's typed entry.
    if (g->knob_entry_callback(id))
        return;
    g->display_click_callback(id);
    g->refresh_setting(tcGUIBenchObject::ALL_PARAMS);
    g->refresh_global(tcGUIBenchObject::ALL_PARAMS);
}
void hook_edit(void* ctx, int id, const char* text) {
    self(ctx)->editbox_enter_callback(id, text);
}
void hook_knob_entry(void* ctx, int id) {
    self(ctx)->knob_entry_callback(id);
}
// Serves knobs and sliders alike, so both go through the same clipping guard and store.
void hook_knob(void* ctx, int id, int value) {
    self(ctx)->knob_change_callback(id, value);
}
void hook_knombo_select(void* ctx, int id, int index) {
    self(ctx)->knombo_select_callback(id, index);
}
void hook_knombo_preview(void* ctx, int id, int active, int index) {
    self(ctx)->knombo_preview_callback(id, active, index);
}
void hook_combo(void* ctx, int id, int index) {
    self(ctx)->combo_select_callback(id, index);
}
void hook_listbox(void* ctx, int id, int row) {
    self(ctx)->listbox_select_callback(id, row);
}
// Only the height of the click is passed on; its horizontal position is dropped.
void hook_meter(void* ctx, int id, QPoint pt) {
    self(ctx)->meter_click_callback(id, pt.y());
}
void hook_eq_select(void* ctx, int id, int handle, double) {
    self(ctx)->eqgraph_select(id, handle);
}
void hook_eq_freq(void* ctx, int id, int handle, double v) {
    self(ctx)->eqgraph_freq(id, handle, v);
}
void hook_eq_lift(void* ctx, int id, int handle, double v) {
    self(ctx)->eqgraph_lift(id, handle, v);
}
void hook_eq_width(void* ctx, int id, int handle, double v) {
    self(ctx)->eqgraph_width(id, handle, v);
}
// The graph reports each handle value as a double, so the switch arrives as a number: 0.0 is off
// and anything else is on.
void hook_eq_enable(void* ctx, int id, int handle, double v) {
    self(ctx)->eqgraph_enable(id, handle, v != 0.0);
}

// set_state() casts to tcGuiStated on the strength of this test, so a type added here must derive
// from that class.
bool is_stated(const tcGuiObject* o) {
    return o->type() == GUI_BUTTON || o->type() == GUI_LAMP || o->type() == GUI_CHECKBOX;
}
// Pictures that the skin did not place are resources for other objects, not controls.
bool is_resource(const tcGuiObject* o) {
    // Both coordinates must be unset. A picture with only x or only y given counts as placed.
    return o->type() == GUI_IMAGE && !o->x_set() && !o->y_set();
}

template <class Row>
void remove_value(std::vector<Row>& v, const Row& x) {
    // Takes out each equal entry and keeps the order of the rest, which matters because
    // object_of() returns the first one.
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

} // namespace

tcGUIBenchObject::tcGUIBenchObject(tcAP3Bench& bench, const QString& name,
                                   const tsScreenContext& ctx)
    : m_bench(bench), m_name(name), m_ctx(ctx) {
    setObjectName(name);
    // From here on live_owner() accepts this group as an owner; the destructor takes the entry out
    // again.
    live_objects().insert(this);
}

tcGUIBenchObject::~tcGUIBenchObject() {
    // The objects outlive their groups (the bench deletes groups first): leave none pointing
    // here.
    const std::vector<tcGuiObject*> attached = m_attached; // detach() edits the list
    for (tcGuiObject* o : attached)
        detach(o);
    live_objects().erase(this);
}

// A control "gain" on a screen named "main" is looked up as "screen.main.gain", and in a dialog of
// that name as "dialog.main.gain". Other kinds use the bare name, so their controls share one name
// space.
QString tcGUIBenchObject::qualified_name(const QString& control) const {
    switch (object_kind()) {
    case KIND_SCREEN:
        return QStringLiteral("screen.%1.%2").arg(m_name, control);
    case KIND_DIALOG:
        return QStringLiteral("dialog.%1.%2").arg(m_name, control);
    default:
        return control;
    }
}

// --- look-ups -----------------------------------------------------------------------------

int tcGUIBenchObject::control_id(const QString& control) const {
    // 0 means the name is unknown, so no control may be given the id 0.
    auto it = m_name_to_id.find(control);
    return it == m_name_to_id.end() ? 0 : it->second;
}

QString tcGUIBenchObject::control_name(int id) const {
    auto it = m_id_to_name.find(id);
    return it == m_id_to_name.end() ? QString() : it->second;
}

// The reference is to the live list. Binding or detaching objects changes it, so a caller must not
// keep iterating across such a call.
const std::vector<tcGuiObject*>& tcGUIBenchObject::objects_of(int id) const {
    auto it = m_by_id.find(id);
    return it == m_by_id.end() ? no_objects() : it->second;
}

// With several objects under one id, the first attached speaks for them all.
tcGuiObject* tcGUIBenchObject::object_of(int id) const {
    const auto& v = objects_of(id);
    return v.empty() ? nullptr : v.front();
}

const std::vector<tcGuiObject*>& tcGUIBenchObject::region_objects(int region_id) const {
    // A linear search; if two regions carry the same id, the one bound first is returned.
    for (const tsRegionEntry& r : m_regions) {
        if (r.id == region_id)
            return r.objects;
    }
    return no_objects();
}

tcGUIBenchObject* tcGUIBenchObject::owner_of(const tcGuiObject* o) {
    return o ? live_owner(o) : nullptr;
}

// Compares addresses only, so it works for an object with no owner or one owned by something other
// than a group.
bool tcGUIBenchObject::owns(const tcGuiObject* o) const {
    return o && o->owner() == static_cast<const void*>(this);
}

// The maps hold pointers to rows kept elsewhere: in the static tables or in the m_decl_
// containers. A missing id gives null, which the callers treat as "not this kind of control".
template <class Row>
static const Row* row_in(const std::map<int, const Row*>& m, int id) {
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second;
}

const tsCtrlKnob* tcGUIBenchObject::knob_row(int id) const {
    return row_in(m_knobs, id);
}
const tsCtrlKnombo* tcGUIBenchObject::knombo_row(int id) const {
    return row_in(m_knombos, id);
}
const tsCtrlCheck* tcGUIBenchObject::check_row(int id) const {
    return row_in(m_checks, id);
}
const tsCtrlCombo* tcGUIBenchObject::combo_row(int id) const {
    return row_in(m_combos, id);
}
const tsCtrlEdit* tcGUIBenchObject::edit_row(int id) const {
    return row_in(m_edits, id);
}
const tsCtrlTweeker* tcGUIBenchObject::tweeker_of(int knob_id) const {
    return row_in(m_tweekers, knob_id);
}

// --- binding ------------------------------------------------------------------------------

void tcGUIBenchObject::install_hooks(tcGuiObject* o, int id) {
    // The owner and id are set before the hooks, since each hook receives them as its ctx and id.
    // Types without a case still get their owner, so paint(), show() and key_press() work for
    // them.
    o->set_owner(this, id);
    switch (o->type()) {
    case GUI_BUTTON:
        o->set_click_hook(hook_button);
        break;
    case GUI_CHECKBOX:
        o->set_value_hook(hook_check);
        break;
    case GUI_DISPLAY:
        o->set_dclick_hook(hook_display);
        break;
    case GUI_EDITBOX:
        o->set_text_hook(hook_edit);
        break;
    // Turning and double-clicking are separate hooks: the first reports a value, the second opens
    // the typed entry. A slider gets only the first.
    case GUI_KNOB:
        o->set_value_hook(hook_knob);
        o->set_dclick_hook(hook_knob_entry);
        break;
    case GUI_SLIDER:
        o->set_value_hook(hook_knob);
        break;
    case GUI_KNOMBO:
        o->set_select_hook(hook_knombo_select);
        o->set_preview_hook(hook_knombo_preview);
        break;
    case GUI_COMBO:
        o->set_select_hook(hook_combo);
        break;
    case GUI_LISTBOX:
        o->set_select_hook(hook_listbox);
        break;
    case GUI_METER:
        o->set_click_hook(hook_meter);
        break;
    case GUI_EQGRAPH: {
        // The graph has one hook per kind of handle change, kept in its own table, so detach() has
        // to clear these separately.
        auto* g = static_cast<tcGuiEqGraph*>(o);
        g->set_hook(tcGuiEqGraph::HOOK_SELECT, hook_eq_select);
        g->set_hook(tcGuiEqGraph::HOOK_FREQ, hook_eq_freq);
        g->set_hook(tcGuiEqGraph::HOOK_LIFT, hook_eq_lift);
        g->set_hook(tcGuiEqGraph::HOOK_WIDTH, hook_eq_width);
        g->set_hook(tcGuiEqGraph::HOOK_ENABLE, hook_eq_enable);
        break;
    }
    default:
        break;
    }
}

// Undoes attach_object() and bind_region() for one object. The names stay registered, so
// control_id() still answers while objects_of() may now be empty.
void tcGUIBenchObject::detach(tcGuiObject* o) {
    remove_value(m_attached, o);
    for (auto& entry : m_by_id)
        remove_value(entry.second, o);
    for (tsRegionEntry& r : m_regions)
        remove_value(r.objects, o);
    // The lists are cleaned in either case, but the owner and hooks are touched only while they
    // are still ours; otherwise this would cut the connection of a group that has taken the object
    // over.
    if (o->owner() != static_cast<void*>(this))
        return;
    o->set_owner(nullptr, -1);
    o->set_value_hook(nullptr);
    o->set_click_hook(nullptr);
    o->set_preview_hook(nullptr);
    o->set_select_hook(nullptr);
    o->set_dclick_hook(nullptr);
    o->set_text_hook(nullptr);
    if (o->type() == GUI_EQGRAPH) {
        // The loop covers the whole hook range, so a new graph hook is cleared as long as it lies
        // below HOOK_COUNT.
        for (int h = 0; h < tcGuiEqGraph::HOOK_COUNT; ++h)
            static_cast<tcGuiEqGraph*>(o)->set_hook(tcGuiEqGraph::teHook(h), nullptr);
    }
}

void tcGUIBenchObject::attach_object(int id, const QString& qualified, const QString& plain) {
    (void)plain;
    for (tcGuiObject* o : m_bench.find_objects(qualified)) {
        if (owns(o)) {
            // Attached before through a region of this object: now under its own id.
            for (auto& entry : m_by_id)
                remove_value(entry.second, o);
        } else {
            // The previous group lets go before our hooks go in. The other way round, its detach()
            // would happen too late to keep its own lists free of the object.
            if (tcGUIBenchObject* prev = live_owner(o))
                prev->detach(o);
            m_attached.push_back(o);
        }
        install_hooks(o, id);
        // The list keeps the order in which the bench finds the objects; where several share the
        // name, the first becomes object_of(id).
        m_by_id[id].push_back(o);
    }
}

// Gathers the objects that lie inside a skin region and whose names share the region's first word.
// Objects not yet owned are filed under id 0 without hooks: they can be shown and hidden with the
// region, and attach_object() may give them an id later.
void tcGUIBenchObject::bind_region(const tsSkinRegion& region, int id, const QString& qualified) {
    // The entry keeps the address of the region, so the bench's region must outlive this group.
    tsRegionEntry entry{&region, id, qualified, {}};
    // "meters_left" gives the word "meters", so names starting with "meters_" or "meters::" match.
    // A name without an underscore, or with one only at the front, is used whole.
    const int us = region.name.indexOf(QLatin1Char('_'));
    const QString word = us > 0 ? region.name.left(us) : region.name;
    const QString prefix1 = word + QLatin1Char('_');
    const QString prefix2 = word + QStringLiteral("::");
    for (tcGuiObject* o : m_bench.objects()) {
        if (o == m_bench.background() || o->skin_dialog() || o->decorates() || is_resource(o))
            continue;
        if (!o->name().startsWith(prefix1) && !o->name().startsWith(prefix2))
            continue;
        // The object must lie wholly inside; one that sticks out over the edge is left out even if
        // its name fits.
        if (!region.rect.contains(o->rect()))
            continue;
        if (!owns(o)) {
            tcGUIBenchObject* prev = live_owner(o);
            // Another group's object by name stays that group's.
            if (prev && o->control_id() != 0)
                continue;
            if (prev)
                prev->detach(o);
            o->set_owner(this, 0);
            m_attached.push_back(o);
            m_by_id[0].push_back(o);
        }
        // Objects we already own come straight here and keep their id and hooks, so one object may
        // be part of several regions.
        entry.objects.push_back(o);
    }
    m_regions.push_back(std::move(entry));
}

// Registers the name in both directions and then binds either a region or single objects. A region
// is looked up by its plain name and takes precedence over objects of the same name.
void tcGUIBenchObject::bind_name(int id, const QString& plain) {
    m_name_to_id[plain] = id;
    m_id_to_name[id] = plain;
    const QString qualified = qualified_name(plain);
    if (const tsSkinRegion* region = m_bench.find_region(plain))
        bind_region(*region, id, qualified);
    else
        attach_object(id, qualified, plain);
}

uint16_t tcGUIBenchObject::param_by_name(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    if (m_ctx.sg) {
        // The sg table is asked first, and 0 from it means not found, so the search goes on in the
        // map. Without either the result is NO_ID, which is_preset() and is_global() both turn
        // down.
        if (uint16_t id = m_ctx.sg->sid_id(utf8.constData()))
            return id;
    }
    if (m_ctx.map)
        return m_ctx.map->id_by_name(utf8.constData());
    return tcGSVmapBase::NO_ID;
}

// Declarations of the skin for this object: "page" names the screen, "id" the object,
// "display_id" a knob's display, "setting" the parameter, "type" a combo's mode.
void tcGUIBenchObject::bind_declarations(int kind) {
    // Kind 1 makes check boxes, kind 2 combos and other kinds knobs. A declaration for another
    // page, without an id or without a matching object is skipped.
    for (const auto& entry : m_bench.control_decls(kind)) {
        const tsSkinControlDecl& d = entry.second;
        if (d.page != m_name || d.id.isEmpty())
            continue;
        const auto objs = m_bench.find_objects(qualified_name(d.id));
        if (objs.empty())
            continue;
        // The id comes from the first object's serial number, so it is the same each time that
        // object is named. DECL_ID_BASE must lie clear of the ids in the control tables, or the
        // two would mix.
        const int id = DECL_ID_BASE + objs.front()->serial();
        // If the object was already bound under a table id, this moves it to the declared id.
        bind_name(id, d.id);
        const uint16_t param = param_by_name(d.setting);
        if (kind == 1) {
            // The map and the row list both point at the stored row, so the container must leave
            // its elements in place when it grows. The same holds for the combo and knob rows
            // below.
            m_decl_checks.push_back(tsCtrlCheck{id, param, 0});
            m_checks[id] = &m_decl_checks.back();
            m_check_rows.push_back(&m_decl_checks.back());
        } else if (kind == 2) {
            // The comparison ignores case: "Roll" selects the roll mode. An empty or unknown type
            // falls through to the drop-down mode.
            const QString t = d.type.toLower();
            const int mode = t == QLatin1String("user")   ? CTRL_COMBO_USER
                             : t == QLatin1String("roll") ? CTRL_COMBO_ROLL
                                                          : CTRL_COMBO_DROP;
            m_decl_combos.push_back(tsCtrlCombo{id, param, mode, nullptr});
            const tsCtrlCombo& row = m_decl_combos.back();
            m_combos[id] = &row;
            m_combo_rows.push_back(&row);
            for (tcGuiObject* o : objects_of(id)) {
                if (o->type() == GUI_COMBO)
                    static_cast<tcGuiCombo*>(o)->set_mode(mode);
            }
            // Runs after the row is registered and the mode set, so init_combo() can rely on both.
            init_combo(row);
        } else {
            int display = 0;
            if (!d.display_id.isEmpty()) {
                const auto dobjs = m_bench.find_objects(qualified_name(d.display_id));
                if (!dobjs.empty()) {
                    // A display is optional. When its object is not found, display stays 0 and the
                    // knob works without one.
                    display = DECL_ID_BASE + dobjs.front()->serial();
                    bind_name(display, d.display_id);
                }
            }
            m_decl_knobs.push_back(tsCtrlKnob{id, display, param, nullptr});
            const tsCtrlKnob& row = m_decl_knobs.back();
            m_knobs[id] = &row;
            // emplace() leaves an existing row alone, so a display shared by two knobs stays with
            // the first and opens that knob's entry.
            if (display)
                m_knobs.emplace(display, &row);
            m_knob_rows.push_back(&row);
            init_knob(id, display, param);
        }
    }
}

// The names come first, because each later step reaches its objects by id. Every table is walked
// up to its end mark and a null table is skipped. For checks, combos and knobs the skin's
// declarations follow the table rows, and the closing refresh shows the stored values once
// everything is registered.
void tcGUIBenchObject::bind_controls() {
    const tsCtrlTables& t = m_tables;
    for (const tsCtrlName* r = t.names; r && r->name; ++r)
        bind_name(r->id, QString::fromUtf8(r->name));

    for (const tsCtrlCheck* r = t.checks; r && r->id != CTRL_END; ++r) {
        m_checks[r->id] = r;
        m_check_rows.push_back(r);
    }
    bind_declarations(1);

    for (const tsCtrlCombo* r = t.combos; r && r->id != CTRL_END; ++r) {
        m_combos[r->id] = r;
        m_combo_rows.push_back(r);
        for (tcGuiObject* o : objects_of(r->id)) {
            if (o->type() == GUI_COMBO)
                static_cast<tcGuiCombo*>(o)->set_mode(r->mode);
        }
        init_combo(*r);
    }
    bind_declarations(2);

    for (const tsCtrlKnob* r = t.knobs; r && r->knob_id != CTRL_END; ++r) {
        m_knobs[r->knob_id] = r;
        // The display leads to the same row as its knob, which is how a double click on the value
        // finds the knob. emplace() keeps an earlier entry for that id.
        if (r->display_id)
            m_knobs.emplace(r->display_id, r);
        m_knob_rows.push_back(r);
        init_knob(r->knob_id, r->display_id, r->param);
    }
    bind_declarations(0);

    // This hook comes before the loop, so lists set in it are then cut or filled to the
    // parameter's range by complete_knombo_choices().
    init_knombo_lists();
    for (const tsCtrlKnombo* r = t.knombos; r && r->knombo_id != CTRL_END; ++r) {
        m_knombos[r->knombo_id] = r;
        m_knombo_rows.push_back(r);
        complete_knombo_choices(*r);
    }

    init_edits();
    for (const tsCtrlEdit* r = t.edits; r && r->id != CTRL_END; ++r) {
        m_edits[r->id] = r;
        m_edit_rows.push_back(r);
        // Without a validator the box keeps whatever format it has.
        if (!r->validator)
            continue;
        for (tcGuiObject* o : objects_of(r->id)) {
            if (o->type() == GUI_EDITBOX)
                static_cast<tcGuiEditBox*>(o)->set_format(r->validator);
        }
    }

    for (const tsCtrlTweeker* r = t.tweekers; r && r->number != CTRL_END; ++r) {
        m_tweekers[r->knob_id] = r;
        m_tweeker_rows.push_back(r);
        init_tweeker(*r);
    }

    refresh_all();
}

// --- show, paint, refresh -------------------------------------------------------------------

void tcGUIBenchObject::show(bool on) {
    // Set before the objects are shown, because set_visible() and show_region() combine their
    // request with this flag; the refresh calls below would otherwise hide what they mean to show.
    if (on)
        m_visible = true;
    // Goes by index and rereads the size, so a change of the list during show() leaves no dangling
    // iterator.
    for (size_t i = 0; i < m_attached.size(); ++i)
        m_attached[i]->show(on);
    if (on) {
        // These come after the blanket show(true) above, so rules that hide single controls have
        // the last word.
        refresh_setting(ALL_PARAMS);
        refresh_global(ALL_PARAMS);
        refresh_all();
    } else {
        m_visible = false;
    }
}

void tcGUIBenchObject::show_region(int region_id, bool on) {
    // As in set_visible(), a region of a hidden group stays hidden whatever is asked.
    for (tcGuiObject* o : region_objects(region_id))
        o->show(on && m_visible);
}

void tcGUIBenchObject::refresh_all() {
    refresh_checks();
    refresh_combos();
    refresh_knobs();
    refresh_knombos();
    refresh_tweekers();
}

void tcGUIBenchObject::paint(QPainter& p, const QRect& rect) {
    if (!m_visible)
        return;
    // In load order, which is the skin's drawing order.
    const std::vector<tcGuiObject*>& near = m_bench.objects_near(rect);
    for (size_t i = 0; i < near.size(); ++i) {
        tcGuiObject* o = near[i];
        if (!owns(o) || !o->visible() || o->decorates() || !o->intersects(rect))
            continue;
        // Data that is not known to be the processor's is drawn faded, plainly not live.
        if (o->drawn_stale()) {
            // save() and restore() keep the reduced opacity from reaching the objects drawn after
            // this one.
            p.save();
            p.setOpacity(tcGuiObject::STALE_OPACITY);
            o->paint(p);
            p.restore();
        } else {
            o->paint(p);
        }
    }
}

void tcGUIBenchObject::setting_changed(int id, int channel) {
    // Settings of a channel other than the one this group shows must not overwrite what is on
    // display.
    if (channel != settings_channel())
        return;
    // The row lists are searched in full, as several controls may show the same parameter. Nothing
    // is stored on this path, so a change cannot set off another one here.
    for (const tsCtrlCombo* r : m_combo_rows) {
        if (r->param == id)
            refresh_combo(*r);
    }
    for (const tsCtrlCheck* r : m_check_rows) {
        // The first test keeps rows without a preset, whose preset_id is 0, from matching an id of
        // 0.
        if (r->preset_id && r->preset_id == id)
            set_check_state(r->id, param_bool(r->preset_id) ? 1 : 0);
    }
    for (const tsCtrlKnob* r : m_knob_rows) {
        if (r->param == uint32_t(id))
            show_knob_value(*r);
    }
    for (const tsCtrlKnombo* r : m_knombo_rows) {
        if (r->preset_id && r->preset_id == id)
            refresh_knombo(*r);
    }
    for (const tsCtrlTweeker* r : m_tweeker_rows) {
        if (r->param == id)
            refresh_tweeker(*r);
    }
}

// The counterpart for globals. There is no channel to compare, and a combo or knob has a single
// param field for both kinds, so is_global() has to confirm which one it holds.
void tcGUIBenchObject::global_changed(int id) {
    for (const tsCtrlCombo* r : m_combo_rows) {
        if (r->param == id && is_global(r->param))
            refresh_combo(*r);
    }
    for (const tsCtrlCheck* r : m_check_rows) {
        if (r->global_id && r->global_id == id)
            set_check_state(r->id, param_bool(r->global_id) ? 1 : 0);
    }
    for (const tsCtrlKnob* r : m_knob_rows) {
        if (r->param == uint32_t(id) && is_global(uint16_t(id)))
            show_knob_value(*r);
    }
    for (const tsCtrlKnombo* r : m_knombo_rows) {
        if (r->global_id && r->global_id == id)
            refresh_knombo(*r);
    }
}

// The first visible, focused object that takes keys gets the key, and 0 reports it as used. -1
// tells the caller that nobody here wanted it.
int tcGUIBenchObject::key_press(int key) {
    for (size_t i = 0; i < m_attached.size(); ++i) {
        tcGuiObject* o = m_attached[i];
        if (o->visible() && o->has_focus() && o->takes_keys()) {
            o->key(o->x(), o->y(), key);
            return 0;
        }
    }
    return -1;
}

int tcGUIBenchObject::key_focus(bool on) {
    (void)on;
    return -1;
}

// --- callbacks ----------------------------------------------------------------------------

void tcGUIBenchObject::button_push_callback(int id, QPoint point) {
    (void)id;
    (void)point;
}
// The empty body lets install_hooks() connect each list box, whether or not the group cares about
// its rows.
void tcGUIBenchObject::listbox_select_callback(int id, int row) {
    (void)id;
    (void)row;
}
void tcGUIBenchObject::editbox_enter_callback(int id, const char* text) {
    (void)id;
    (void)text;
}
void tcGUIBenchObject::meter_click_callback(int id, int value) {
    (void)id;
    (void)value;
}
void tcGUIBenchObject::display_click_callback(int id) {
    (void)id;
}
void tcGUIBenchObject::combo_select_callback(int id, int index) {
    (void)id;
    (void)index;
}
void tcGUIBenchObject::eqgraph_select(int id, int handle) {
    (void)id;
    (void)handle;
}
void tcGUIBenchObject::eqgraph_freq(int id, int handle, double hz) {
    (void)id;
    (void)handle;
    (void)hz;
}
void tcGUIBenchObject::eqgraph_lift(int id, int handle, double db) {
    (void)id;
    (void)handle;
    (void)db;
}
void tcGUIBenchObject::eqgraph_width(int id, int handle, double width) {
    (void)id;
    (void)handle;
    (void)width;
}
void tcGUIBenchObject::eqgraph_enable(int id, int handle, bool on) {
    (void)id;
    (void)handle;
    (void)on;
}

// The common path for a turned knob, a moved slider, a typed value and a knombo that acts as a
// tweeker. The value is first limited by the clipping guard, then stored, and a tweeker finally
// applies its position.
void tcGUIBenchObject::knob_change_callback(int id, int value) {
    const tsCtrlTweeker* tw = tweeker_of(id);
    if (tw && tweeker_would_clip(*tw, value)) {
        // Stop one step short of the clipping position, or stay where it was.
        const int cur = to_int(param_value(uint16_t(tw->param)));
        const int step = value > cur ? cur + 1 : value < cur ? cur - 1 : cur;
        value = tweeker_would_clip(*tw, step) ? cur : step;
    }
    // For an id with no knob row this only moves the knob; the tweeker's own value is then written
    // by apply_tweeker().
    knob_value_changed(id, value);
    if (tw)
        apply_tweeker(*tw, value);
}

void tcGUIBenchObject::knombo_select_callback(int id, int index) {
    // A tweeker shown as a knombo moves like a tweeker knob.
    if (tweeker_of(id)) {
        // For a tweeker the list index is the position itself, with no minimum to add.
        knob_change_callback(id, index);
        return;
    }
    const tsCtrlKnombo* r = knombo_row(id);
    if (!r)
        return;
    // The preset id wins when a row names both; the global id counts only when preset_id is 0. The
    // other knombo methods choose in the same way.
    const uint16_t param = r->preset_id ? r->preset_id : r->global_id;
    if (is_preset(param) || is_global(param)) {
        // Index 0 stands for the parameter's minimum: with a minimum of 1, index 2 stores 3. A
        // negative index is taken as 0.
        set_param_value(param, param_min(param) + uint32_t(index < 0 ? 0 : index));
        // Redrawn from the model rather than from index, so a refused or failed store puts the old
        // choice back.
        refresh_knombo(*r);
        if (is_preset(param))
            refresh_setting(param);
        else
            refresh_global(param);
    }
}

void tcGUIBenchObject::knombo_preview_callback(int id, int active, int index) {
    knombo_preview(id, active, index);
}

void tcGUIBenchObject::checkbox_toggle_callback(int id, int state) {
    check_value_changed(id, state);
}

// --- knobs --------------------------------------------------------------------------------

void tcGUIBenchObject::init_knob(int knob_id, int display_id, uint32_t param) {
    // The full 32-bit value must be tested as well as the narrowed one: 0x10005 narrows to 5 and
    // would pass for parameter 5. The other knob methods keep the same check.
    const uint16_t p = uint16_t(param);
    if (param > 0xFFFF || !(is_preset(p) || is_global(p)))
        return;
    set_knob_range(knob_id, to_int(param_min(p)), to_int(param_max(p)));
    // A double click on the value opens the typed entry, as one on the knob does.
    if (display_id)
        set_clickable(display_id, true);
}

// Gives the text for a value the parameter need not hold at the moment, which is what range
// limits, choice lists and typed entries need. An unbound id gives an empty text.
QString tcGUIBenchObject::param_value_text(uint16_t id, uint32_t value) const {
    if (is_preset(id))
        return m_ctx.map->preset_value_text(id, value).to_qstring();
    if (is_global(id))
        return m_ctx.map->global_value_text(id, value).to_qstring();
    return QString();
}

// Opens the typed entry for a knob or its value display. False means the id has no bound knob and
// the caller may treat the click in its own way; true means the click is used up, also after a
// cancel or a wrong entry.
bool tcGUIBenchObject::knob_entry_callback(int id) {
    const tsCtrlKnob* r = knob_row(id);
    if (!r || r->param > 0xFFFF)
        return false;
    const uint16_t p = uint16_t(r->param);
    if (!(is_preset(p) || is_global(p)))
        return false;
    const uint32_t lo = param_min(p), hi = param_max(p);
    QWidget* parent = m_bench.widget();
    QString text = param_text(p).trimmed();
    tsTouchyEntryOptions opt;
    opt.regexp = QString::fromLatin1(VALUE_ENTRY_REGEXP);
    // Both limits go into a single arg() call, so a percent sign with a digit in the first text is
    // not taken for a place marker.
    const QString title =
        QStringLiteral("Enter a value (%1 to %2)")
            .arg(param_value_text(p, lo).trimmed(), param_value_text(p, hi).trimmed());
    if (!touchy_str_entry(parent, title, tcSoftKeybdWidget::FMT_SIGNED_FLOAT, 0, text, opt))
        return true;
    uint32_t step = 0;
    QString error;
    // The user types what the display shows, not a step number. The parser is given the range in
    // steps and a function that yields the text of any step, and it returns the step.
    const int rc = tcValueEntry::parse(
        text, lo, hi, [&](uint32_t s) { return param_value_text(p, s); }, &step, &error);
    if (rc != tcValueEntry::ENTRY_OK) {
        touchy_warning(parent, QStringLiteral("Entry Error"), error);
        return true;
    }
    // The same road as a turn of the knob: tweeker guard, store, redraw.
    knob_change_callback(r->knob_id, to_int(step));
    return true;
}

void tcGUIBenchObject::refresh_knobs() {
    for (const tsCtrlKnob* r : m_knob_rows)
        show_knob_value(*r);
}

// Redraws from the stored value and never writes. Knobs without a known parameter keep their
// position and text.
void tcGUIBenchObject::show_knob_value(const tsCtrlKnob& row) {
    const uint16_t p = uint16_t(row.param);
    if (row.param > 0xFFFF || !(is_preset(p) || is_global(p)))
        return;
    set_knob_position(row.knob_id, to_int(param_value(p)));
    // Id 0 must not reach set_text(): the objects known only through a region are filed under it
    // and would all take the text.
    if (row.display_id)
        set_text(row.display_id, param_text(p));
}

// Moves the knob, stores the value and then shows what the model really holds. A knob without a
// parameter stops after the move.
void tcGUIBenchObject::set_knob_value(const tsCtrlKnob& row, int value) {
    set_knob_position(row.knob_id, value);
    const uint16_t p = uint16_t(row.param);
    if (row.param > 0xFFFF || !(is_preset(p) || is_global(p)))
        return;
    // The store takes an unsigned number, so a negative value becomes 0 instead of wrapping round
    // to a huge one.
    set_param_value(p, uint32_t(value < 0 ? 0 : value));
    show_knob_value(row);
    if (is_preset(p))
        refresh_setting(p);
    else
        refresh_global(p);
}

void tcGUIBenchObject::knob_value_changed(int id, int value) {
    if (const tsCtrlKnob* r = knob_row(id))
        set_knob_value(*r, value);
    else
        set_knob_position(id, value);
}

// Touches knobs and sliders only, since other objects, such as a knombo, may share the id.
void tcGUIBenchObject::set_knob_position(int id, int value) {
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() == GUI_KNOB || o->type() == GUI_SLIDER)
            o->set_value(value);
    }
}

void tcGUIBenchObject::set_knob_range(int id, int min, int max) {
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() == GUI_KNOB || o->type() == GUI_SLIDER) {
            // The old value is read before the range changes and then moved to the nearer limit:
            // 12 in a new range of 0 to 9 becomes 9.
            const int v = o->value();
            o->set_range(min, max);
            // Let the knob redraw its position within the new range.
            o->set_value(v < min ? min : v > max ? max : v);
            o->repaint();
        }
    }
}

// --- knombos ------------------------------------------------------------------------------

void tcGUIBenchObject::refresh_knombos() {
    for (const tsCtrlKnombo* r : m_knombo_rows)
        refresh_knombo(*r);
}

void tcGUIBenchObject::refresh_knombo(const tsCtrlKnombo& row) {
    const uint16_t param = row.preset_id ? row.preset_id : row.global_id;
    if (!(is_preset(param) || is_global(param)))
        return;
    const uint32_t v = param_value(param), lo = param_min(param);
    // The reverse of knombo_select_callback(): value 3 with a minimum of 1 is index 2. The test
    // guards the unsigned subtraction, which would wrap for a value below the minimum. The commit
    // is quiet, so showing a value does not store it again.
    set_knombo_index_quiet(row.knombo_id, v >= lo ? to_int(v - lo) : 0);
    update_knombo_display(row);
}

// Unlike refresh_knombo(), this does not fall back to 0: a value below the minimum or too far
// above it gives -1, so the display can tell "first choice" from "no choice".
int tcGUIBenchObject::knombo_held_index(const tsCtrlKnombo& row) const {
    const uint16_t param = row.preset_id ? row.preset_id : row.global_id;
    if (!(is_preset(param) || is_global(param)))
        return -1;
    const uint32_t v = param_value(param), lo = param_min(param);
    return v >= lo && v - lo <= uint32_t(MAX_KNOMBO_CHOICES) ? int(v - lo) : -1;
}

void tcGUIBenchObject::complete_knombo_choices(const tsCtrlKnombo& row) {
    const uint16_t param = row.preset_id ? row.preset_id : row.global_id;
    if (!(is_preset(param) || is_global(param)))
        return;
    const uint32_t lo = param_min(param), hi = param_max(param);
    // Tested before the 1 is added, so even the full 32-bit range cannot overflow n. Longer ranges
    // keep the list they have.
    if (hi < lo || hi - lo >= uint32_t(MAX_KNOMBO_CHOICES))
        return;
    // One choice per value the parameter can hold: a short list would show a value it lacks
    // as its neighbour, a long one would offer what the processor cannot hold.
    const int n = int(hi - lo) + 1;
    for (tcGuiObject* o : objects_of(row.knombo_id)) {
        if (o->type() != GUI_KNOMBO)
            continue;
        auto* k = static_cast<tcGuiKnombo*>(o);
        // With a range of 0 to 4, n is 5: a list of seven is cut to its first five, and a list of
        // three gains entries for the values 3 and 4.
        QStringList c = k->choices();
        if (c.size() > n)
            c = c.mid(0, n);
        for (int i = int(c.size()); i < n; ++i) {
            const QString t = param_value_text(param, lo + uint32_t(i)).trimmed();
            // A value without a text is listed by its number, so each position has something to
            // show.
            c << (t.isEmpty() ? QString::number(lo + uint32_t(i)) : t);
        }
        if (c != k->choices())
            k->set_choices(c);
    }
}

// While a choice is only being tried, the display shows its text in the warning state and nothing
// is stored. When the preview ends, update_knombo_display() brings the committed choice back.
void tcGUIBenchObject::knombo_preview(int id, int active, int index) {
    const tsCtrlKnombo* r = knombo_row(id);
    if (!r || !r->display_id)
        return;
    if (!active) {
        update_knombo_display(*r);
        return;
    }
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() != GUI_KNOMBO)
            continue;
        const QStringList& c = static_cast<tcGuiKnombo*>(o)->choices();
        if (index >= 0 && index < c.size()) {
            set_text(r->display_id, c[index]);
            set_display_state(r->display_id, tcGuiDisplay::WARNING);
        }
        // One display can follow only one knombo, so the first of this id decides and an index
        // outside its list changes nothing.
        return;
    }
}

void tcGUIBenchObject::update_knombo_display(const tsCtrlKnombo& row) {
    if (!row.display_id)
        return;
    for (tcGuiObject* o : objects_of(row.knombo_id)) {
        if (o->type() != GUI_KNOMBO)
            continue;
        auto* k = static_cast<tcGuiKnombo*>(o);
        const int i = k->committed();
        const uint16_t param = row.preset_id ? row.preset_id : row.global_id;
        // A knombo without a parameter has nothing to be compared with, so its own committed
        // choice is shown as it is.
        const bool bound = is_preset(param) || is_global(param);
        // A bound knombo shows a choice only when the parameter holds exactly that choice;
        // anything else is the parameter's own text, never a neighbouring choice.
        if (i >= 0 && i < k->count() && (!bound || knombo_held_index(row) == i))
            set_text(row.display_id, k->choices()[i]);
        else
            set_text(row.display_id, bound ? param_text(param).trimmed() : QString());
        // The warning state stays on as long as the previewed choice differs from the committed
        // one.
        set_display_state(row.display_id,
                          k->preview() != i ? tcGuiDisplay::WARNING : tcGuiDisplay::NORMAL);
        return;
    }
}

void tcGUIBenchObject::update_knombo_display(int knombo_id) {
    if (const tsCtrlKnombo* r = knombo_row(knombo_id))
        update_knombo_display(*r);
}

// Moves each knombo of the id without a report, for redraws from the model. set_knombo_index() is
// the form that reports the change.
void tcGUIBenchObject::set_knombo_index_quiet(int id, int index) {
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() == GUI_KNOMBO)
            static_cast<tcGuiKnombo*>(o)->commit(index, false);
    }
}

void tcGUIBenchObject::set_knombo_index(int id, int index) {
    // The first one reports; the others follow quietly through the refresh it causes.
    bool notified = false;
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() != GUI_KNOMBO)
            continue;
        static_cast<tcGuiKnombo*>(o)->commit(index, !notified);
        notified = true;
    }
}

void tcGUIBenchObject::set_choices(int id, const QString& choices) {
    // The list is one text with semicolons: "Off;Low;High" gives three choices.
    const QStringList list = choices.split(QLatin1Char(';'));
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() == GUI_KNOMBO)
            static_cast<tcGuiKnombo*>(o)->set_choices(list);
        else if (o->type() == GUI_COMBO)
            static_cast<tcGuiCombo*>(o)->set_choices(list);
    }
    // A new list is fitted to the parameter's range at once, so that each index still stands for
    // minimum plus index.
    if (const tsCtrlKnombo* r = knombo_row(id))
        complete_knombo_choices(*r);
}

// --- check boxes --------------------------------------------------------------------------

void tcGUIBenchObject::refresh_checks() {
    for (const tsCtrlCheck* r : m_check_rows) {
        // Unbound boxes are skipped and keep the state they were last given.
        const uint16_t param = r->preset_id ? r->preset_id : r->global_id;
        if (is_preset(param) || is_global(param))
            set_check_state(r->id, param_bool(param) ? 1 : 0);
    }
}

// A box whose row names no parameter, or that has no row, simply takes the new state.
void tcGUIBenchObject::check_value_changed(int id, int state) {
    const tsCtrlCheck* r = check_row(id);
    if (r && (r->preset_id || r->global_id))
        set_check_value(*r, state);
    else
        set_check_state(id, state);
}

// The state is shown, stored and then read back, so the box ends up showing what the parameter
// holds, even when the guard refuses the change.
void tcGUIBenchObject::set_check_value(const tsCtrlCheck& row, int state) {
    set_check_state(row.id, state);
    const uint16_t param = row.preset_id ? row.preset_id : row.global_id;
    if (!(is_preset(param) || is_global(param)))
        return;
    set_param_bool(param, state != 0);
    set_check_state(row.id, param_bool(param) ? 1 : 0);
    if (is_preset(param))
        refresh_setting(param);
    else
        refresh_global(param);
}

void tcGUIBenchObject::set_check_state(int id, int state) {
    // Any non-zero state counts as checked and is passed on as 1.
    set_state(id, state ? 1 : 0);
}

// --- combos -------------------------------------------------------------------------------

void tcGUIBenchObject::refresh_combos() {
    for (const tsCtrlCombo* r : m_combo_rows)
        refresh_combo(*r);
}

void tcGUIBenchObject::refresh_combo(const tsCtrlCombo& row) {
    if (!(is_preset(row.param) || is_global(row.param)))
        return;
    const uint32_t v = param_value(row.param), lo = param_min(row.param);
    // Entries count from the parameter's minimum: value 5 with a minimum of 2 selects entry 3. A
    // value below the minimum shows entry 0 rather than wrapping.
    const int index = v >= lo ? to_int(v - lo) : 0;
    const QString text = param_text(row.param);
    for (tcGuiObject* o : objects_of(row.id)) {
        if (o->type() != GUI_COMBO)
            continue;
        auto* c = static_cast<tcGuiCombo*>(o);
        // A list shows its entry; a combo without one (user mode) shows the value's text.
        if (row.mode != CTRL_COMBO_USER && !c->choices().isEmpty())
            c->set_index(index);
        else
            c->set_text(text.toUtf8().constData());
    }
}

// --- tweekers -----------------------------------------------------------------------------

static const tsSgMap* tweeker_entry(const tsScreenContext& ctx, const tsCtrlTweeker& row) {
    // Both tables are needed: the map says which page applies and sg holds its entries. The entry
    // is looked up on each use, so it follows the page the map gives at that moment.
    if (!ctx.sg || !ctx.map)
        return nullptr;
    return ctx.sg->tweeker(ctx.map->tweeker_page(), row.number);
}

void tcGUIBenchObject::refresh_tweekers() {
    for (const tsCtrlTweeker* r : m_tweeker_rows)
        refresh_tweeker(*r);
}

// Sets the title, the range and the list of positions from the tweeker's entry, then shows the
// stored position. Without an entry the controls stay as they are.
void tcGUIBenchObject::init_tweeker(const tsCtrlTweeker& row) {
    const tsSgMap* e = tweeker_entry(m_ctx, row);
    if (!e)
        return;
    if (row.label_id && !e->hide_title)
        set_text(row.label_id, e->title.c_str());
    // Positions count from 0, so ten steps give the range 0 to 9; no steps give 0 to 0.
    set_knob_range(row.knob_id, 0, e->numsteps > 0 ? e->numsteps - 1 : 0);
    QStringList texts;
    for (int p = 0; p < e->numsteps; ++p)
        texts << tcSgMaps::position_text(*e, p).to_qstring();
    for (tcGuiObject* o : objects_of(row.knob_id)) {
        if (o->type() == GUI_KNOMBO)
            static_cast<tcGuiKnombo*>(o)->set_choices(texts);
    }
    refresh_tweeker(row);
}

// The id may belong to a knob, a slider or a knombo. Both setters are called, and each passes over
// the types it does not handle.
void tcGUIBenchObject::refresh_tweeker(const tsCtrlTweeker& row) {
    const tsSgMap* e = tweeker_entry(m_ctx, row);
    if (!e)
        return;
    const int p = to_int(param_value(uint16_t(row.param)));
    set_knob_position(row.knob_id, p);
    set_knombo_index_quiet(row.knob_id, p);
    if (row.display_id)
        set_text(row.display_id, tcSgMaps::position_text(*e, p).c_str());
}

bool tcGUIBenchObject::tweeker_would_clip(const tsCtrlTweeker& row, int position) const {
    const tsSgMap* e = tweeker_entry(m_ctx, row);
    // Without an entry nothing can clip. The map may be dereferenced here because tweeker_entry()
    // returns null when there is none.
    return e && tcSgMaps::would_clip(*e, row.number, position, *m_ctx.map);
}

void tcGUIBenchObject::apply_tweeker(const tsCtrlTweeker& row, int position) {
    const tsSgMap* e = tweeker_entry(m_ctx, row);
    if (!e)
        return;
    // One position may change other parameters through the map, so this goes through tcSgMaps and
    // not through the value door below.
    tcSgMaps::apply(*e, row.number, position, *m_ctx.map);
    // Show where it is now (a refused position leaves it where it was).
    refresh_tweeker(row);
    refresh_setting(uint16_t(row.param));
}

// --- per-id properties --------------------------------------------------------------------

void tcGUIBenchObject::set_text(int id, const QString& text) {
    const auto& objs = objects_of(id);
    if (objs.empty())
        return;
    // Kept in a variable so that the bytes stay valid for the whole loop.
    const QByteArray utf8 = text.toUtf8();
    for (tcGuiObject* o : objs)
        o->set_text(utf8.constData());
}

void tcGUIBenchObject::set_text(int id, const char* text) {
    for (tcGuiObject* o : objects_of(id))
        o->set_text(text);
}

void tcGUIBenchObject::set_colour(int id, const QColor& colour) {
    for (tcGuiObject* o : objects_of(id)) {
        // Compared first, so setting the same colour again on each refresh causes no repaint.
        // set_enabled() does likewise.
        if (o->text_colour() != colour) {
            o->set_text_colour(colour);
            o->repaint();
        }
    }
}

void tcGUIBenchObject::set_state(int id, int state) {
    for (tcGuiObject* o : objects_of(id)) {
        // One id may cover objects of several types; those without a state are passed over because
        // the cast would be wrong for them.
        if (is_stated(o))
            static_cast<tcGuiStated*>(o)->set_state(state);
    }
}

void tcGUIBenchObject::set_display_state(int id, int state) {
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() == GUI_DISPLAY)
            static_cast<tcGuiDisplay*>(o)->set_display_state(state);
    }
}

void tcGUIBenchObject::set_enabled(int id, bool on) {
    for (tcGuiObject* o : objects_of(id)) {
        if (o->enabled() != on) {
            o->set_enabled(on);
            o->repaint();
        }
    }
}

void tcGUIBenchObject::set_clickable(int id, bool on) {
    for (tcGuiObject* o : objects_of(id)) {
        if (o->type() == GUI_DISPLAY)
            static_cast<tcGuiDisplay*>(o)->set_dclickable(on);
    }
}

void tcGUIBenchObject::set_visible(int id, bool on) {
    // Objects of a hidden screen stay hidden: they must not take input where they cannot be
    // seen. show() and refresh_all() apply the rules again when the screen is shown.
    for (tcGuiObject* o : objects_of(id))
        o->show(on && m_visible);
}

// --- the value door -----------------------------------------------------------------------

bool tcGUIBenchObject::is_preset(uint16_t id) const {
    // 0 and NO_ID both mean "no parameter" and are turned down before the map is asked. A true
    // result here or from is_global() also proves that the map is present, which the methods below
    // rely on when they dereference it.
    return m_ctx.map && id != 0 && id != tcGSVmapBase::NO_ID && m_ctx.map->is_preset(id);
}

bool tcGUIBenchObject::is_global(uint16_t id) const {
    return m_ctx.map && id != 0 && id != tcGSVmapBase::NO_ID && m_ctx.map->is_global(id);
}

// The preset side is asked first, here and in the other readers. An unbound id reads as 0, which
// looks like a real value, so callers that must know the difference test is_preset() or
// is_global() themselves.
uint32_t tcGUIBenchObject::param_value(uint16_t id) const {
    if (is_preset(id))
        return m_ctx.map->preset_current(id);
    if (is_global(id))
        return m_ctx.map->global_current(id);
    return 0;
}

uint32_t tcGUIBenchObject::param_min(uint16_t id) const {
    if (is_preset(id))
        return m_ctx.map->preset_min(id);
    if (is_global(id))
        return m_ctx.map->global_min(id);
    return 0;
}

uint32_t tcGUIBenchObject::param_max(uint16_t id) const {
    if (is_preset(id))
        return m_ctx.map->preset_max(id);
    if (is_global(id))
        return m_ctx.map->global_max(id);
    return 0;
}

// The text of the value held now; param_value_text() gives it for any other value.
QString tcGUIBenchObject::param_text(uint16_t id) const {
    if (is_preset(id))
        return m_ctx.map->preset_text(id).to_qstring();
    if (is_global(id))
        return m_ctx.map->global_text(id).to_qstring();
    return QString();
}

bool tcGUIBenchObject::param_bool(uint16_t id) const {
    if (is_preset(id))
        return m_ctx.map->preset_bool(id);
    if (is_global(id))
        return m_ctx.map->global_bool(id);
    return false;
}

int tcGUIBenchObject::set_param_value(uint16_t id, uint32_t value) {
    // A change that goes to air at once is asked for first; a refused one stores nothing,
    // and the caller's redraw from the model puts the control back.
    if (is_preset(id) || is_global(id)) {
        const uint32_t from = param_value(id);
        // The capture is cancelled only when a question is coming, and before it is asked; changes
        // that need none leave it alone.
        if (tcOnAirGuard::would_ask(id, from, value))
            m_bench.cancel_capture();
        if (!tcOnAirGuard::confirm(m_bench.widget(), id, from, value))
            return -1;
    }
    // 0 reports a stored value. A refusal, a failed store and an unbound id all give -1.
    if (is_preset(id))
        return m_ctx.map->set_preset_current(id, value) < 0 ? -1 : 0;
    if (is_global(id))
        return m_ctx.map->set_global_current(id, value) < 0 ? -1 : 0;
    return -1;
}

int tcGUIBenchObject::set_param_bool(uint16_t id, bool value) {
    if (is_preset(id) || is_global(id)) {
        // The guard compares numbers, so the switch is handed over as 0 or 1.
        const uint32_t from = param_bool(id) ? 1 : 0, to = value ? 1 : 0;
        if (tcOnAirGuard::would_ask(id, from, to))
            m_bench.cancel_capture();
        if (!tcOnAirGuard::confirm(m_bench.widget(), id, from, to))
            return -1;
    }
    if (is_preset(id))
        return m_ctx.map->set_preset_bool(id, value) < 0 ? -1 : 0;
    if (is_global(id))
        return m_ctx.map->set_global_bool(id, value) < 0 ? -1 : 0;
    return -1;
}

// --- accessibility ------------------------------------------------------------------------

static QString shown_text(const tcGUIBenchObject& g, int id) {
    // Id 0 is stopped here, since object_of(0) could return an object known only through a region.
    const tcGuiObject* d = id ? g.object_of(id) : nullptr;
    return d ? d->text().to_qstring().trimmed() : QString();
}

// Fills in the name, value and description that assistive tools read out. The first kind of row
// that matches decides, and fields it has nothing for keep what the caller put there.
void tcGUIBenchObject::describe(const tcGuiObject* o, tsAccessInfo& info) const {
    const int id = o->control_id();
    auto param_name = [this](uint16_t p) {
        const char* n = is_preset(p)   ? m_ctx.map->preset_name(p)
                        : is_global(p) ? m_ctx.map->global_name(p)
                                       : nullptr;
        return n ? QString::fromUtf8(n).trimmed() : QString();
    };
    // Asked before the knob rows, because a tweeker's id may also have one and the tweeker's own
    // label and position text say more.
    if (const tsCtrlTweeker* tw = tweeker_of(id)) {
        const QString label = shown_text(*this, tw->label_id);
        if (!label.isEmpty())
            info.name = label;
        info.value = shown_text(*this, tw->display_id);
        return;
    }
    if (const tsCtrlKnob* r = knob_row(id)) {
        const uint16_t p = uint16_t(r->param);
        const bool bound = r->param <= 0xFFFF && (is_preset(p) || is_global(p));
        if (bound)
            info.description = param_name(p);
        // knob_row() finds the same row for a knob and its display. The display takes the knob's
        // name and stops here; the value and range below belong to the knob.
        if (id == r->display_id && id != r->knob_id) {
            // The value display is named after its knob.
            if (const tcGuiObject* k = object_of(r->knob_id))
                info.name = tcBenchAccess::name(k);
            return;
        }
        info.value = shown_text(*this, r->display_id);
        if (!bound)
            return;
        // A knob without a display, or with an empty one, still gets a value from the parameter's
        // text.
        if (info.value.isEmpty())
            info.value = param_text(p).trimmed();
        double now = 0, lo = 0, hi = 0;
        // Numbers are given only when the current value and both limits start with one. If a limit
        // reads as a word, the value stays plain text and units is not set.
        if (tcValueEntry::leading_number(info.value, &now) &&
            tcValueEntry::leading_number(param_value_text(p, param_min(p)), &lo) &&
            tcValueEntry::leading_number(param_value_text(p, param_max(p)), &hi)) {
            info.units = true;
            info.num = now;
            // The text may fall while the steps rise: limits reading "0 dB" and "-30 dB" must be
            // given as -30 to 0.
            info.num_min = lo < hi ? lo : hi;
            info.num_max = lo < hi ? hi : lo;
        }
        return;
    }
    if (const tsCtrlKnombo* r = knombo_row(id)) {
        info.description = param_name(r->preset_id ? r->preset_id : r->global_id);
        info.value = shown_text(*this, r->display_id);
        return;
    }
    if (const tsCtrlCheck* r = check_row(id)) {
        info.description = param_name(r->preset_id ? r->preset_id : r->global_id);
        return;
    }
    if (const tsCtrlCombo* r = combo_row(id))
        info.description = param_name(r->param);
}

// The way back from the numbers describe() gives out: takes a value in the displayed unit and
// returns the matching step, or -1 when there is none. It stores nothing.
int tcGUIBenchObject::step_for(const tcGuiObject* o, double value) const {
    const tsCtrlKnob* r = knob_row(o->control_id());
    // The display shares the knob's row, so the id is compared to accept the knob alone.
    if (!r || r->knob_id != o->control_id() || r->param > 0xFFFF)
        return -1;
    const uint16_t p = uint16_t(r->param);
    if (!(is_preset(p) || is_global(p)))
        return -1;
    uint32_t step = 0;
    QString error;
    // Ten significant digits drop the noise of binary fractions: 0.1 + 0.2 is parsed as "0.3". The
    // text then takes the same road as a typed entry, so both obey the same limits.
    const int rc = tcValueEntry::parse(
        QString::number(value, 'g', 10), param_min(p), param_max(p),
        [&](uint32_t s) { return param_value_text(p, s); }, &step, &error);
    return rc == tcValueEntry::ENTRY_OK ? to_int(step) : -1;
}
