#include "tcControlGroupAnalysis.h"

#include "tcAPBench.h"
#include "tcGSVmapBase.h"
#include "tcGuiCombo.h"
#include "tcGuiObject.h"

#include <QStringList>
#include <vector>

namespace {

using A = tcControlGroupAnalysis;

const tsCtrlName k_names[] = {
    {A::ANALYSIS_FREE_DRAW, "ANALYSIS_FREE_DRAW"},
    {0, nullptr},
};

// The same screen context with the analysis window's door in place of the processor's.
tsScreenContext analysis_context(const tsScreenContext& ctx) {
    tsScreenContext c = ctx;
    c.map = ctx.analysis;
    c.sg = nullptr;
    return c;
}

// "X_KNOB" → "X_LABEL"; empty when the name has no kind suffix.
QString label_of(const QString& name) {
    const int us = name.lastIndexOf(QLatin1Char('_'));
    return us > 0 ? name.left(us) + QStringLiteral("_LABEL") : QString();
}

} // namespace

tcControlGroupAnalysis::tcControlGroupAnalysis(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), analysis_context(ctx)) {}

void tcControlGroupAnalysis::setup() {
    tsCtrlTables t;
    t.names = k_names;
    set_tables(t);
    bind_controls();
    // These edit this application's display, not the processor: usable off line too.
    std::vector<int> ids{ANALYSIS_FREE_DRAW};
    for (const tsCtrlCheck* r : m_check_rows)
        ids.push_back(r->id);
    for (const tsCtrlCombo* r : m_combo_rows)
        ids.push_back(r->id);
    for (const tsCtrlKnob* r : m_knob_rows)
        ids.insert(ids.end(), {r->knob_id, r->display_id});
    for (int id : ids) {
        for (tcGuiObject* o : objects_of(id))
            o->set_always_live(true);
    }
}

void tcControlGroupAnalysis::init_combo(const tsCtrlCombo& row) {
    if (!is_global(row.param) && !is_preset(row.param))
        return;
    // The choices are the door's texts of every value, so the selector lists the views by
    // name in their order.
    QStringList names;
    for (uint32_t v = param_min(row.param); v <= param_max(row.param); ++v)
        names << param_value_text(row.param, v);
    for (tcGuiObject* o : objects_of(row.id)) {
        if (o->type() == GUI_COMBO)
            static_cast<tcGuiCombo*>(o)->set_choices(names);
    }
}

void tcControlGroupAnalysis::show_row(int id, int display_id, bool on) {
    for (int i : {id, display_id}) {
        if (!i)
            continue;
        set_visible(i, on);
        for (tcGuiObject* o : objects_of(i)) {
            const QString label = label_of(o->name());
            if (label.isEmpty())
                continue;
            for (tcGuiObject* l : bench().find_objects(label))
                l->show(on && is_visible());
        }
    }
}

void tcControlGroupAnalysis::update_visibility() {
    for (const tsCtrlCheck* r : m_check_rows)
        show_row(r->id, 0, offered(r->preset_id));
    for (const tsCtrlKnob* r : m_knob_rows)
        show_row(r->knob_id, r->display_id, offered(uint16_t(r->param)));
    // A small skin may put the hint where live controls go: it gives way while they show.
    std::vector<QRect> shown;
    for (const tsCtrlKnob* r : m_knob_rows) {
        for (int id : {r->knob_id, r->display_id}) {
            for (tcGuiObject* o : objects_of(id)) {
                if (o->visible())
                    shown.push_back(o->rect());
            }
        }
    }
    for (const tsCtrlCheck* r : m_check_rows) {
        for (tcGuiObject* o : objects_of(r->id)) {
            if (o->visible())
                shown.push_back(o->rect());
        }
    }
    for (const char* name : {HINT_NAME, HINT_NAME_2}) {
        for (tcGuiObject* hint : bench().find_objects(QString::fromLatin1(name))) {
            bool clear = true;
            for (const QRect& r : shown)
                clear = clear && !r.intersects(hint->rect());
            hint->show(clear && is_visible());
        }
    }
}

void tcControlGroupAnalysis::refresh_all() {
    // The live controls' ranges follow the view shown (a knob bound to a control the view
    // lacks got no range at bind time).
    for (const tsCtrlKnob* r : m_knob_rows) {
        if (offered(uint16_t(r->param)))
            set_knob_range(r->knob_id, int(param_min(uint16_t(r->param))),
                           int(param_max(uint16_t(r->param))));
    }
    tcN8GuiControlGroup::refresh_all();
    update_visibility();
}

void tcControlGroupAnalysis::global_changed(int id) {
    tcN8GuiControlGroup::global_changed(id);
    // Another view: other live controls, other values.
    if (is_global(uint16_t(id)))
        refresh_all();
}

void tcControlGroupAnalysis::combo_select_callback(int id, int index) {
    tcN8GuiControlGroup::combo_select_callback(id, index);
    const tsCtrlCombo* r = combo_row(id);
    if (r && is_global(r->param))
        refresh_all();
}
