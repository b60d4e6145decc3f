/*
 * Answers the accessibility layer's queries about a bench object by finding the control group that
 * owns it and passing the query on. The text for the screen shown is put together here instead,
 * from the bench's current screen and its lit page button.
 */
#include "tcScreenAccess.h"

#include "tcAPBench.h"
#include "tcControlGroupMain.h"
#include "tcGUIBenchObject.h"
#include "tcGuiButton.h"

void tcScreenAccess::install() {
    // Static because the layer is handed its address; a second install() registers the same object
    // again.
    static const tcScreenAccess describer;
    tcBenchAccess::install();
    tcBenchAccess::set_describer(&describer);
}

void tcScreenAccess::describe(const tcGuiObject* o, tsAccessInfo& info) const {
    if (const tcGUIBenchObject* g = tcGUIBenchObject::owner_of(o))
        g->describe(o, info);
}

int tcScreenAccess::step_for(const tcGuiObject* o, double value) const {
    const tcGUIBenchObject* g = tcGUIBenchObject::owner_of(o);
    // −1 when no group owns the object.
    return g ? g->step_for(o, value) : -1;
}

QString tcScreenAccess::context(const tcBench* bench) const {
    const auto* b = dynamic_cast<const tcAP3Bench*>(bench);
    if (!b)
        return QString();
    const int n = b->current_screen();
    const auto* screen = dynamic_cast<const tcGUIBenchObject*>(b->screen(n));
    if (!screen)
        return QString();
    auto lit_text = [](const tcGuiObject* o) {
        // The type test must come first: the static_cast relies on it.
        return o->type() == GUI_BUTTON && o->visible() &&
                       static_cast<const tcGuiStated*>(o)->state() == 1
                   ? o->text().to_qstring().trimmed()
                   : QString();
    };
    // The screen: its lit navigation button's caption, else the group's own name.
    QString title;
    const int nav = tcControlGroupMain::nav_button(n);
    for (const tcGuiObject* o : b->objects()) {
        // A nav of 0 means no button and must not match objects without an id.
        if (nav && o->control_id() == nav &&
            dynamic_cast<const tcControlGroupMain*>(tcGUIBenchObject::owner_of(o))) {
            title = o->text().to_qstring().trimmed();
            break;
        }
    }
    if (title.isEmpty()) {
        title = screen->name();
        // "FLOW_A_B" reads "A B".
        title.remove(QStringLiteral("FLOW_"));
        title.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    // The page: the screen's lit page button.
    for (const tcGuiObject* o : screen->attached()) {
        const QString page = lit_text(o);
        if (!page.isEmpty())
            return title + QStringLiteral(", ") + page;
    }
    return title;
}
