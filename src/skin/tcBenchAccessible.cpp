/*
 * Presents the objects painted on a skin bench to Qt's accessibility layer, so that a screen
 * reader can name, read, focus and operate them although they are not widgets. Changes arrive
 * through watch, gather in a pending set, and are compared with stored snapshots by drain on a
 * later turn of the event loop, which sends the Qt events. Requests from the reader come the other
 * way, through the two interface classes, and edits are queued and then run as input to the
 * object. Snapshots, caches and timer are process-wide and unlocked, so they belong to the GUI
 * thread. install() must run first, as it hooks up both directions.
 */
#include "tcBenchAccessible.h"

#include "tcBench.h"
#include "tcGQGuiWidget.h"
#include "tcGuiButton.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcGuiListbox.h"
#include "tcGuiMeter.h"
#include "tcGuiObject.h"
#include "tcGuiSlider.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

const tcBenchAccessDescriber* g_describer = nullptr;
bool g_installed = false;
// -1 follows active(), 0 is off and 1 is on.
int g_announce = -1;
bool g_always_on = false;
QString g_last_announcement;
// Kept for the life of the process: objects may go after static destruction has begun.
std::map<const tcBench*, QString>& g_context = *new std::map<const tcBench*, QString>;

// Meters and lamps change with the programme: only a focused one raises events, at most this
// often.
constexpr int METER_POLL_MS = 250;

// What the watcher saw of an object last time.
struct tsSnap {
    // The defaults describe an object never seen: hidden and without focus, so its first visible
    // snapshot counts as a show.
    bool visible = false;
    bool focus = false;
    QString value;
    QAccessible::State state;
    int lit = 0; // a button's state image
};
std::unordered_map<const tcGuiObject*, tsSnap>& g_snaps =
    *new std::unordered_map<const tcGuiObject*, tsSnap>;
// Objects reported since the last drain. Being a set, it costs one comparison per object however
// often that object changed in between.
std::unordered_set<tcGuiObject*>& g_pending = *new std::unordered_set<tcGuiObject*>;
// True while a drain is scheduled, so a burst of reports queues a single timer call.
bool g_drain_queued = false;
// The last object that drain saw gain the focus. It still names a meter just after the focus has
// left it, and the QPointer turns null by itself when the object is deleted.
QPointer<tcGuiObject> g_focus;
QTimer* g_meter_timer = nullptr;

// The exposed children of a bench, kept until any object repaints.
struct tsChildCache {
    // Differs from the 0 that g_generation starts with, so a new entry is rebuilt on first use
    // even if nothing has been reported yet.
    quint64 generation = ~quint64(0);
    std::vector<tcGuiObject*> list;
};
// Raised by each report to watch, also while accessibility is inactive; a cached child list is
// good only while its number equals this one.
quint64 g_generation = 0;
std::unordered_map<const tcBench*, tsChildCache>& g_children =
    *new std::unordered_map<const tcBench*, tsChildCache>;

bool is_meterish(const tcGuiObject* o) {
    return o->type() == GUI_METER || o->type() == GUI_DRMETER || o->type() == GUI_LAMP;
}

bool is_text_kind(const tcGuiObject* o) {
    return o->type() == GUI_LABEL || o->type() == GUI_DISPLAY || o->type() == GUI_MULTILINE;
}

QPoint centre(const tcGuiObject* o) {
    return o->rect().center();
}

// The last resort for a name, made from the skin's own identifier: "::" and underscores become
// spaces.
QString humanised(const tcGuiObject* o) {
    QString n = o->plain_name();
    // At most one suffix is cut: MAIN_GAIN_KNOB gives "MAIN GAIN", and MAIN_BTN_LABEL gives "MAIN
    // BTN".
    static const char* const suffixes[] = {"_KNOB", "_DSPY", "_BTN",  "_LABEL", "_DRAW", "_CHK",
                                           "_LIST", "_EDIT", "_LAMP", "_METER", "_COMBO"};
    for (const char* s : suffixes) {
        if (n.endsWith(QLatin1String(s))) {
            n.chop(int(qstrlen(s)));
            break;
        }
    }
    n.replace(QLatin1String("::"), QLatin1String(" "));
    n.replace(QLatin1Char('_'), QLatin1Char(' '));
    return n.trimmed();
}

// Joins the channels with commas: levels 255 and 215 read "0.0 dB, -10.0 dB", since (255 - 215) *
// 0.25 is 10. The loop is bounded by both the channel count and the capacity.
QString meter_text(const tcGuiMeter* m) {
    // A level byte of 255 is the top of the scale, each step a quarter of a dB below it.
    QStringList parts;
    for (int ch = 0; ch < m->count() && ch < m->capacity(); ++ch)
        parts << QStringLiteral("%1 dB").arg(-(255 - int(m->level(ch))) * 0.25, 0, 'f', 1);
    return parts.join(QLatin1String(", "));
}

// Uses the object's own visibility only; tcGuiObjectAccessible::state adds what exposed() hides,
// such as objects behind an open dialog.
QAccessible::State state_of(const tcGuiObject* o) {
    QAccessible::State s;
    const tcBench* b = o->bench();
    s.invisible = !o->visible();
    s.focused = o->has_focus();
    s.focusable = o->takes_keys() || o->type() == GUI_BUTTON || o->type() == GUI_CHECKBOX ||
                  o->type() == GUI_COMBO || is_meterish(o);
    // While the bench's values are stale, an object that edits them reports itself disabled,
    // matching the refusal that run_action and run_set_value would give.
    s.disabled = !o->enabled() || (b && b->values_stale() && o->edits_values());
    s.pressed = o->is_pressed();
    s.readOnly = is_text_kind(o) || is_meterish(o);
    s.hotTracked = o->hovered();
    if (o->type() == GUI_CHECKBOX) {
        s.checkable = true;
        s.checked = static_cast<const tcGuiStated*>(o)->state() != 0;
    }
    if (o->type() == GUI_KNOMBO || o->type() == GUI_COMBO)
        s.expandable = false;
    return s;
}

tcBenchAccess::tfEventSpy g_spy = nullptr;

// The one way out for events in this code, so the spy sees each of them, and sees it before Qt
// does.
void emit_event(QAccessibleEvent& e) {
    if (g_spy)
        g_spy(&e);
    QAccessible::updateAccessibility(&e);
}

void announce_text(tcBench* bench, const QString& text) {
    if (text.isEmpty())
        return;
    // Stored before the event goes out, because the reader answers the event by asking the widget
    // for its description, which is this text. It is stored even when there is no widget or no
    // active reader.
    g_last_announcement = text;
    QWidget* w = bench ? bench->widget() : nullptr;
    if (!w || !tcBenchAccess::active())
        return;
    // Qt 5's bridge has no announcement event: the bench widget's description carries it
    // (screen readers speak a description change of the object in focus).
    QAccessibleEvent e(w, QAccessible::DescriptionChanged);
    emit_event(e);
}

void poll_meter();

// Compares each pending object with its snapshot and sends the differences. Several changes
// between two drains collapse into one: a value going 3, 4, 5 is reported as 3 to 5.
void drain() {
    // The flag and the set are reset before any event is sent, so a change reported during this
    // pass schedules another drain instead of being lost.
    g_drain_queued = false;
    std::vector<tcGuiObject*> list(g_pending.begin(), g_pending.end());
    g_pending.clear();
    if (!tcBenchAccess::active())
        return;
    std::unordered_set<tcBench*> shifted; // benches where objects showed, hid or lit up
    for (tcGuiObject* o : list) {
        tsSnap now;
        now.visible = tcBenchAccess::exposed(o);
        now.focus = o->has_focus();
        // A hidden object keeps an empty value in its snapshot, so when it shows again its text is
        // reported as a change from empty.
        now.value = now.visible ? tcBenchAccess::value_text(o) : QString();
        now.state = state_of(o);
        if (o->type() == GUI_BUTTON)
            now.lit = static_cast<const tcGuiStated*>(o)->state();
        auto it = g_snaps.find(o);
        // A first sighting can send show and focus events, but no value or state change, as there
        // is nothing real to compare with.
        const bool first = it == g_snaps.end();
        const tsSnap old = first ? tsSnap() : it->second;
        g_snaps[o] = now;
        // A button lighting up or an object appearing may mean another page of the skin, so the
        // bench's context is asked for again after the loop.
        if ((now.visible != old.visible || now.lit != old.lit) && o->bench())
            shifted.insert(o->bench());
        if (now.visible != old.visible) {
            QAccessibleEvent e(o, now.visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
            emit_event(e);
        }
        if (!now.visible)
            continue;
        QWidget* w = o->bench() ? o->bench()->widget() : nullptr;
        if (now.focus && !old.focus) {
            g_focus = o;
            // The Qt focus event is held back while the widget lacks keyboard focus, so the bench
            // does not pull the reader away from another window. The snapshot and the announcement
            // below go ahead regardless.
            if (w && w->hasFocus()) {
                QAccessibleEvent e(o, QAccessible::Focus);
                emit_event(e);
            }
            if (tcBenchAccess::announce())
                announce_text(o->bench(), tcBenchAccess::name(o) + QLatin1Char(' ') + now.value);
            // The poll runs only from here on; poll_meter stops the timer itself once the focus
            // has gone.
            if (is_meterish(o) && g_meter_timer)
                g_meter_timer->start();
        }
        if (!first && now.value != old.value) {
            // Reported as a replacement of the whole text from position 0, without working out
            // which characters differ.
            QAccessibleTextUpdateEvent t(o, 0, old.value, now.value);
            emit_event(t);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
            // A combo whose mode offers no value interface still has the combo box role, so its
            // event carries the text instead of an index.
            if (iface && (iface->valueInterface() || iface->role() == QAccessible::ComboBox)) {
                QAccessibleValueChangeEvent v(o, iface->valueInterface()
                                                     ? iface->valueInterface()->currentValue()
                                                     : QVariant(now.value));
                emit_event(v);
            } else if (is_text_kind(o)) {
                QAccessibleEvent n(o, QAccessible::NameChanged);
                emit_event(n);
            }
            if (now.focus && tcBenchAccess::announce())
                announce_text(o->bench(), tcBenchAccess::name(o) + QLatin1Char(' ') + now.value);
        }
        QAccessible::State changed;
        changed.checked = now.state.checked != old.state.checked;
        changed.pressed = now.state.pressed != old.state.pressed;
        changed.disabled = now.state.disabled != old.state.disabled;
        changed.focused = now.state.focused != old.state.focused;
        // Only these four flags raise an event; a change of hover alone, for example, is stored in
        // the snapshot without one.
        if (!first && (changed.checked || changed.pressed || changed.disabled || changed.focused)) {
            QAccessibleStateChangeEvent s(o, changed);
            emit_event(s);
        }
    }
    // Done once per bench and after all snapshots are updated, however many of its objects
    // changed.
    for (tcBench* b : shifted)
        tcBenchAccess::update_context(b);
}

// The callback that install() gives to tcGuiObject. It only records the object, leaving the
// comparison to drain, so it stays cheap during a repaint.
void watch(tcGuiObject* o, int what) {
    ++g_generation;
    // The maps are keyed by raw pointer, so a departing object must leave them at once: drain
    // would otherwise use a dead pointer, and a new object at the same address would inherit the
    // old snapshot.
    if (what == tcGuiObject::WATCH_GONE) {
        g_snaps.erase(o);
        g_pending.erase(o);
        return;
    }
    if (!tcBenchAccess::active())
        return;
    // A meter or lamp is followed only while it has the focus (by the poll, not here), but
    // its focus change itself counts.
    if (is_meterish(o) && !o->has_focus() && g_focus != o)
        return;
    g_pending.insert(o);
    // The zero timer runs drain from the event loop, after the code that is changing the object
    // has returned.
    if (!g_drain_queued) {
        g_drain_queued = true;
        QTimer::singleShot(0, drain);
    }
}

void poll_meter() {
    tcGuiObject* o = g_focus;
    if (!o || !o->has_focus() || !is_meterish(o) || !tcBenchAccess::active()) {
        if (g_meter_timer)
            g_meter_timer->stop();
        return;
    }
    if (!tcBenchAccess::exposed(o))
        return;
    const QString v = tcBenchAccess::value_text(o);
    // The snapshot is updated here too, so a later drain does not report the same reading a second
    // time.
    tsSnap& s = g_snaps[o];
    if (v == s.value)
        return;
    s.value = v;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    if (iface && iface->valueInterface()) {
        QAccessibleValueChangeEvent e(o, iface->valueInterface()->currentValue());
        emit_event(e);
    } else {
        // A lamp has no value interface, so its on or off is signalled as a change of name.
        QAccessibleEvent e(o, QAccessible::NameChanged);
        emit_event(e);
    }
}

// Qt calls this with class names from the most derived upwards until an interface comes back.
// Knobs, sliders and the other object kinds are therefore caught at their base class, and null
// lets Qt go on searching.
QAccessibleInterface* factory(const QString& cls, QObject* obj) {
    if (!obj)
        return nullptr;
    if (cls == QLatin1String("tcGQGuiWidget") && obj->isWidgetType())
        return new tcBenchWidgetAccessible(static_cast<QWidget*>(obj));
    if (cls == QLatin1String("tcGuiObject")) {
        if (auto* o = qobject_cast<tcGuiObject*>(obj))
            return new tcGuiObjectAccessible(o);
    }
    return nullptr;
}

// Runs fn for o from the event loop, if o still lives then.
template <class Fn>
void queue(tcGuiObject* o, Fn fn) {
    QPointer<tcGuiObject> p(o);
    // The reader's call returns before fn runs, so an edit that takes long or opens a question
    // does not hold up that call. With o as the context object, the timer is dropped if o is
    // deleted first.
    QTimer::singleShot(0, o, [p, fn] {
        if (p)
            fn(p.data());
    });
}

} // namespace

// --- tcBenchAccess --------------------------------------------------------------------------

void tcBenchAccess::install() {
    // A second call does nothing; otherwise Qt would hold the factory twice and a second timer
    // would replace the first.
    if (g_installed)
        return;
    g_installed = true;
    QAccessible::installFactory(factory);
    tcGuiObject::set_watch(watch);
    g_meter_timer = new QTimer();
    g_meter_timer->setInterval(METER_POLL_MS);
    QObject::connect(g_meter_timer, &QTimer::timeout, poll_meter);
}

bool tcBenchAccess::installed() {
    return g_installed;
}

// Only the pointer is kept, so the describer must outlive its use here or be replaced by null
// first.
void tcBenchAccess::set_describer(const tcBenchAccessDescriber* describer) {
    g_describer = describer;
}

// Any negative mode means automatic, any positive one means on.
void tcBenchAccess::set_announce(int mode) {
    g_announce = mode < 0 ? -1 : mode != 0;
}

bool tcBenchAccess::announce() {
    return g_announce < 0 ? tcBenchAccess::active() : g_announce != 0;
}

bool tcBenchAccess::active() {
    return g_always_on || QAccessible::isActive();
}

void tcBenchAccess::set_always_on(bool on) {
    g_always_on = on;
}

void tcBenchAccess::set_event_spy(tfEventSpy spy) {
    g_spy = spy;
}

QString tcBenchAccess::context(const tcBench* bench) {
    return g_describer && bench ? g_describer->context(bench) : QString();
}

// Acts only when the describer's context text differs from the one last held for this bench, so it
// may be called freely.
void tcBenchAccess::update_context(tcBench* bench) {
    const QString text = context(bench);
    QString& held = g_context[bench];
    if (held == text)
        return;
    // Kept even when nothing is sent, so an unchanged context is not announced late when a reader
    // starts.
    held = text;
    if (!tcBenchAccess::active() || text.isEmpty())
        return;
    if (QWidget* w = bench->widget()) {
        QAccessibleEvent e(w, QAccessible::NameChanged);
        emit_event(e);
    }
    if (announce()) {
        // The focused object follows the context in the same announcement, since a second one
        // would overwrite it: "Page 2: Gain -3.0 dB".
        QString said = text;
        if (const tcGuiObject* f = bench->focus_object()) {
            if (exposed(f))
                said += QLatin1String(": ") + name(f) + QLatin1Char(' ') + value_text(f);
        }
        announce_text(bench, said);
    }
}

QString tcBenchAccess::last_announcement() {
    return g_last_announcement;
}

// Decides what a reader can find at all. The background, frames, images and empty labels are left
// out, while a display stays even when empty.
bool tcBenchAccess::exposed(const tcGuiObject* o) {
    const tcBench* b = o->bench();
    if (!o->visible() || !b || o == b->background())
        return false;
    // An open dialog is modal to the reader as well: only the topmost dialog's objects count, and
    // with none open, only objects outside dialogs.
    if (b->dialog_open() ? o->skin_dialog() != b->top_dialog() : o->skin_dialog() != nullptr)
        return false;
    switch (o->type()) {
    case GUI_NONE:
    case GUI_FRAME:
    case GUI_IMAGE:
        return false;
    case GUI_LABEL:
    case GUI_MULTILINE:
        return !o->text().empty();
    default:
        return true;
    }
}

// The reader asks for children again and again by index, so the filtered and sorted list is kept
// until watch reports something. The order is the one Tab uses, so stepping and tabbing agree.
std::vector<tcGuiObject*> tcBenchAccess::children(const tcBench* bench) {
    if (!bench)
        return {};
    tsChildCache& c = g_children[bench];
    if (c.generation == g_generation)
        return c.list;
    std::vector<tcGuiObject*> list;
    for (tcGuiObject* o : bench->objects()) {
        if (exposed(o))
            list.push_back(o);
    }
    std::vector<tcGuiObject*> out = tcBench::reading_order(std::move(list));
    c.generation = g_generation;
    c.list = out;
    return out;
}

QAccessible::Role tcBenchAccess::role(const tcGuiObject* o) {
    switch (o->type()) {
    case GUI_KNOB:
        return QAccessible::Dial;
    case GUI_SLIDER:
        return QAccessible::Slider;
    case GUI_KNOMBO:
    case GUI_COMBO:
        return QAccessible::ComboBox;
    case GUI_BUTTON:
        return QAccessible::Button;
    case GUI_CHECKBOX:
        return QAccessible::CheckBox;
    case GUI_LISTBOX:
        return QAccessible::List;
    case GUI_METER:
    case GUI_DRMETER:
        return QAccessible::ProgressBar;
    case GUI_LAMP:
        return QAccessible::Indicator;
    case GUI_LABEL:
    case GUI_DISPLAY:
    case GUI_MULTILINE:
        return QAccessible::StaticText;
    case GUI_EDITBOX:
        return QAccessible::EditableText;
    case GUI_EQGRAPH:
        return QAccessible::Chart;
    case GUI_IMAGE:
        return QAccessible::Graphic;
    case GUI_FRAME:
        return QAccessible::Grouping;
    default:
        return QAccessible::Client;
    }
}

// Finds the label that a sighted user would take as the heading of o. For a control whose top is
// 100, a label ending at 95 has a gap of 4 and qualifies if it spans the control's centre column.
QString tcBenchAccess::caption(const tcGuiObject* o) {
    const tcBench* b = o->bench();
    if (!b)
        return QString();
    // Captions sit just above their control and span its centre.
    constexpr int GAP = 24;
    const QRect r = o->rect();
    const tcGuiObject* best = nullptr;
    int best_gap = GAP + 1;
    // The list belongs to the bench and is reused by the next objects_near call, so the loop body
    // must not call it. It is a superset, hence the exact tests below.
    for (const tcGuiObject* l : b->objects_near(r.adjusted(0, -GAP - 40, 0, 0))) {
        if (l == o || l->type() != GUI_LABEL || !l->visible() || l->text().empty())
            continue;
        const QRect lr = l->rect();
        const int gap = r.top() - (lr.bottom() + 1);
        // An overlap of up to 2 pixels is still accepted as "above".
        if (gap < -2 || gap > GAP || lr.left() > r.center().x() || lr.right() < r.center().x())
            continue;
        // The strict comparison lets the label loaded first win when two are equally near.
        if (gap < best_gap) {
            best = l;
            best_gap = gap;
        }
    }
    return best ? best->text().to_qstring().trimmed() : QString();
}

tsAccessInfo tcBenchAccess::info(const tcGuiObject* o) {
    tsAccessInfo i;
    if (g_describer && o->owner())
        g_describer->describe(o, i);
    return i;
}

// The first text that is not empty wins: the describer's name, the object's own text for labels
// and buttons, the caption above, the describer's description, then the skin identifier. Displays
// and edit boxes skip their own text, which is their value.
QString tcBenchAccess::name(const tcGuiObject* o) {
    const tsAccessInfo i = info(o);
    if (!i.name.isEmpty())
        return i.name;
    const QString own = o->text().to_qstring().trimmed();
    if (o->type() == GUI_LABEL || o->type() == GUI_MULTILINE)
        return own;
    if ((o->type() == GUI_BUTTON || o->type() == GUI_CHECKBOX) && !own.isEmpty())
        return own;
    const QString cap = caption(o);
    if (!cap.isEmpty())
        return cap;
    if (!i.description.isEmpty())
        return i.description;
    return humanised(o);
}

// The describer's wording replaces the raw reading when it gives one, so a knob can read in its
// unit rather than as a step number.
QString tcBenchAccess::value_text(const tcGuiObject* o) {
    const tsAccessInfo i = info(o);
    if (!i.value.isEmpty())
        return i.value;
    switch (o->type()) {
    case GUI_KNOB:
    case GUI_SLIDER:
        return QString::number(o->value());
    case GUI_KNOMBO: {
        const auto* k = static_cast<const tcGuiKnombo*>(o);
        // The committed choice, not the preview, so a choice still being turned through is not
        // read out as the value.
        const int c = k->committed();
        return c >= 0 && c < k->count() ? k->choices()[c].trimmed() : QString();
    }
    case GUI_COMBO: {
        const auto* c = static_cast<const tcGuiCombo*>(o);
        const int n = c->index();
        if (n >= 0 && n < c->choices().size())
            return c->choices()[n].trimmed();
        // With no valid index, the text shown on the combo stands in.
        return o->text().to_qstring().trimmed();
    }
    case GUI_LAMP:
        return static_cast<const tcGuiStated*>(o)->state() ? QStringLiteral("on")
                                                           : QStringLiteral("off");
    case GUI_METER:
        return meter_text(static_cast<const tcGuiMeter*>(o));
    case GUI_LISTBOX: {
        const auto* l = static_cast<const tcGuiListbox*>(o);
        return l->selected() >= 0 ? l->row(l->selected()).join(QLatin1String(", ")).trimmed()
                                  : QString();
    }
    case GUI_DISPLAY:
    case GUI_LABEL:
    case GUI_MULTILINE:
    case GUI_EDITBOX:
        return o->text().to_qstring().trimmed();
    default:
        return QString();
    }
}

// run_action accepts only what is listed here for the type, so a new action needs an entry in
// both.
QStringList tcBenchAccess::actions(const tcGuiObject* o) {
    const QString focus = QAccessibleActionInterface::setFocusAction();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString up = QAccessibleActionInterface::increaseAction();
    const QString down = QAccessibleActionInterface::decreaseAction();
    switch (o->type()) {
    case GUI_KNOB:
    case GUI_SLIDER:
    case GUI_KNOMBO:
    case GUI_LISTBOX:
        return {up, down, focus};
    case GUI_COMBO:
        return {press, up, down, focus};
    case GUI_BUTTON:
        return {press, focus};
    case GUI_CHECKBOX:
        return {QAccessibleActionInterface::toggleAction(), press, focus};
    case GUI_EDITBOX:
        return {press, focus};
    case GUI_DISPLAY:
        return static_cast<const tcGuiDisplay*>(o)->dclickable() ? QStringList{press}
                                                                 : QStringList{};
    case GUI_METER:
    case GUI_DRMETER:
    case GUI_LAMP:
        return {focus};
    default:
        return {};
    }
}

// True means the request was dealt with, which includes an edit refused as stale; false means the
// object is not exposed or does not offer the action.
bool tcBenchAccess::run_action(tcGuiObject* o, const QString& action) {
    tcBench* b = o->bench();
    if (!b || !exposed(o) || !actions(o).contains(action))
        return false;
    // Handled before the stale check, because moving the focus edits nothing and must work while
    // values are stale.
    if (action == QAccessibleActionInterface::setFocusAction()) {
        b->set_focus_object(o);
        if (QWidget* w = b->widget())
            w->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The same refusal as the mouse's while the values are not the processor's.
    if (b->refuse_edit(o))
        return true;
    const QPoint c = centre(o);
    const bool up = action == QAccessibleActionInterface::increaseAction();
    const bool down = action == QAccessibleActionInterface::decreaseAction();
    switch (o->type()) {
    case GUI_KNOB:
    case GUI_LISTBOX:
        // A list's next row is further down.
        o->key(c.x(), c.y(),
               o->type() == GUI_LISTBOX ? (up ? BKEY_DOWN : BKEY_UP) : (up ? BKEY_UP : BKEY_DOWN));
        return true;
    case GUI_SLIDER:
        static_cast<tcGuiSlider*>(o)->move(up ? 1 : -1, true);
        return true;
    case GUI_KNOMBO:
        o->key(c.x(), c.y(), up ? BKEY_UP : BKEY_DOWN);
        // Turning only moves the preview; Enter follows so that one action makes one finished
        // choice.
        o->key(c.x(), c.y(), BKEY_ENTER);
        return true;
    case GUI_COMBO: {
        auto* combo = static_cast<tcGuiCombo*>(o);
        if (combo->mode() == tcGuiCombo::DROP && (up || down)) {
            // As a row picked in the pop-up list.
            const int i = combo->index() + (up ? 1 : -1);
            if (i >= 0 && i < combo->choices().size())
                combo->choose(i);
            return true;
        }
        // The arrow column's halves, as a press there.
        const QRect r = o->rect();
        const int x = r.right() - tcGuiCombo::ARROW_W / 2;
        // Aims at the middle of a half: with top 100 and height 20, down presses at 115, and up or
        // a plain press at 105.
        const int y = down ? r.top() + 3 * r.height() / 4 : r.top() + r.height() / 4;
        if (o->press(x, y, 0))
            o->release(x, y);
        return true;
    }
    case GUI_DISPLAY:
        o->double_click(c.x(), c.y());
        return true;
    default:
        // Buttons, check boxes and edit boxes take a click at their centre, so press and toggle do
        // the same. The release is sent only if the press was taken.
        if (o->press(c.x(), c.y(), 0))
            o->release(c.x(), c.y());
        return true;
    }
}

bool tcBenchAccess::run_set_value(tcGuiObject* o, double value) {
    tcBench* b = o->bench();
    if (!b || !exposed(o))
        return false;
    if (o->type() != GUI_KNOB && o->type() != GUI_SLIDER && o->type() != GUI_KNOMBO &&
        o->type() != GUI_COMBO)
        return false;
    if (b->refuse_edit(o))
        return true;
    if (o->type() == GUI_COMBO) {
        // As a row picked in the pop-up list.
        auto* c = static_cast<tcGuiCombo*>(o);
        const long long i = std::llround(value);
        // A combo rejects an index outside its choices, whereas a knombo below moves to the
        // nearest end.
        if (c->mode() == tcGuiCombo::USER || i < 0 || i >= c->choices().size())
            return false;
        if (int(i) != c->index())
            c->choose(int(i));
        return true;
    }
    if (o->type() == GUI_KNOMBO) {
        auto* k = static_cast<tcGuiKnombo*>(o);
        const int n = k->count();
        if (n <= 0)
            return false;
        const long long want = std::llround(value);
        const int index = int(want < 0 ? 0 : want > n - 1 ? n - 1 : want);
        // step is relative to the preview, which may differ from the committed choice. With 5
        // choices, preview 1 and a request for 7, the index is limited to 4 and the step is 3.
        k->step(index - k->preview());
        k->commit(k->preview(), true);
        return true;
    }
    const tsAccessInfo i = info(o);
    int target;
    // A value in units goes to the describer, which answers the matching step or a negative number
    // when there is none. Without units, the value is itself a step and is limited to the object's
    // range.
    if (i.units && g_describer) {
        target = g_describer->step_for(o, value);
        if (target < 0)
            return false;
    } else {
        const long long want = std::llround(value);
        target = int(want < o->minimum()   ? o->minimum()
                     : want > o->maximum() ? o->maximum()
                                           : want);
    }
    if (o->type() == GUI_KNOB) {
        // The road of a turn of the knob: its value hook, the group, the door.
        static_cast<tcGuiKnob*>(o)->step(target - o->value());
        return true;
    }
    auto* s = static_cast<tcGuiSlider*>(o);
    // Walks one step at a time, at most one more than the range holds, and gives up when a move
    // changes nothing, so a slider that refuses to move cannot cause an endless loop.
    for (int guard = o->maximum() - o->minimum() + 1; guard > 0 && s->value() != target; --guard) {
        const int before = s->value();
        s->move(target > before ? 1 : -1, true);
        if (s->value() == before)
            break;
    }
    return true;
}

QAccessibleInterface* tcBenchAccess::interface_of(tcGuiObject* o) {
    return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
}

// --- tcGuiObjectAccessible --------------------------------------------------------------------

tcGuiObjectAccessible::tcGuiObjectAccessible(tcGuiObject* o) : m_o(o) {}

bool tcGuiObjectAccessible::isValid() const {
    return !m_o.isNull();
}

QObject* tcGuiObjectAccessible::object() const {
    return m_o.data();
}

QWindow* tcGuiObjectAccessible::window() const {
    QWidget* w = m_o ? m_o->widget() : nullptr;
    return w && w->window() ? w->window()->windowHandle() : nullptr;
}

// The parent is the bench widget, whose child list holds this object; both sides must agree for a
// reader to walk the tree.
QAccessibleInterface* tcGuiObjectAccessible::parent() const {
    QWidget* w = m_o ? m_o->widget() : nullptr;
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

QAccessibleInterface* tcGuiObjectAccessible::child(int) const {
    return nullptr;
}

QString tcGuiObjectAccessible::text(QAccessible::Text t) const {
    if (!m_o)
        return QString();
    switch (t) {
    case QAccessible::Name:
        return tcBenchAccess::name(m_o);
    case QAccessible::Value:
        return tcBenchAccess::value_text(m_o);
    case QAccessible::Description: {
        const tsAccessInfo i = tcBenchAccess::info(m_o);
        const QString name = tcBenchAccess::name(m_o);
        // name() may have fallen back on the description; answering it here as well would make the
        // reader say it twice.
        return i.description == name ? QString() : i.description;
    }
    default:
        return QString();
    }
}

// Scales bench coordinates to the widget, dropping fractions, then maps to the screen. At scale
// 1.5 a 30 by 15 object at (10, 20) becomes 45 by 22 at (15, 30).
QRect tcGuiObjectAccessible::rect() const {
    QWidget* w = m_o ? m_o->widget() : nullptr;
    if (!w || !m_o->bench())
        return QRect();
    const double sx = m_o->bench()->scale_x(), sy = m_o->bench()->scale_y();
    const QRect r = m_o->rect();
    const QPoint tl(int(r.x() * sx), int(r.y() * sy));
    return QRect(w->mapToGlobal(tl), QSize(int(r.width() * sx), int(r.height() * sy)));
}

QAccessible::Role tcGuiObjectAccessible::role() const {
    return m_o ? tcBenchAccess::role(m_o) : QAccessible::NoRole;
}

QAccessible::State tcGuiObjectAccessible::state() const {
    // A reader may hold this interface after the object has been deleted, for instance when a skin
    // is unloaded.
    if (!m_o) {
        QAccessible::State s;
        s.invalid = true;
        return s;
    }
    QAccessible::State s = state_of(m_o);
    if (!tcBenchAccess::exposed(m_o))
        s.invisible = true;
    return s;
}

bool tcGuiObjectAccessible::has_value() const {
    if (!m_o)
        return false;
    switch (m_o->type()) {
    case GUI_KNOB:
    case GUI_SLIDER:
    case GUI_KNOMBO:
    case GUI_METER:
        return true;
    case GUI_COMBO:
        return static_cast<const tcGuiCombo*>(m_o.data())->mode() != tcGuiCombo::USER;
    default:
        return false;
    }
}

// The casts matter: each base sits at its own address inside this object, and the caller turns the
// void pointer straight back into that base.
void* tcGuiObjectAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface && has_value())
        return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
}

// The type order and the units test must match those in maximumValue and minimumValue, or the
// value and its range would be on different scales. A meter gives the raw level of its first
// channel.
QVariant tcGuiObjectAccessible::currentValue() const {
    if (!m_o)
        return QVariant();
    if (m_o->type() == GUI_METER) {
        const auto* m = static_cast<const tcGuiMeter*>(m_o.data());
        return m->count() > 0 ? int(m->level(0)) : 0;
    }
    if (m_o->type() == GUI_KNOMBO)
        return static_cast<const tcGuiKnombo*>(m_o.data())->committed();
    if (m_o->type() == GUI_COMBO)
        return static_cast<const tcGuiCombo*>(m_o.data())->index();
    const tsAccessInfo i = tcBenchAccess::info(m_o);
    return i.units ? QVariant(i.num) : QVariant(m_o->value());
}

void tcGuiObjectAccessible::setCurrentValue(const QVariant& value) {
    if (!m_o || !value.canConvert<double>())
        return;
    const double v = value.toDouble();
    // Queued like doAction, so a refusal or failure in run_set_value does not reach the caller.
    queue(m_o, [v](tcGuiObject* o) { tcBenchAccess::run_set_value(o, v); });
}

QVariant tcGuiObjectAccessible::maximumValue() const {
    if (!m_o)
        return QVariant();
    if (m_o->type() == GUI_METER)
        return 255;
    if (m_o->type() == GUI_KNOMBO) {
        const int n = static_cast<const tcGuiKnombo*>(m_o.data())->count();
        return n > 0 ? n - 1 : 0;
    }
    if (m_o->type() == GUI_COMBO) {
        const int n = int(static_cast<const tcGuiCombo*>(m_o.data())->choices().size());
        return n > 0 ? n - 1 : 0;
    }
    const tsAccessInfo i = tcBenchAccess::info(m_o);
    return i.units ? QVariant(i.num_max) : QVariant(m_o->maximum());
}

QVariant tcGuiObjectAccessible::minimumValue() const {
    if (!m_o)
        return QVariant();
    if (m_o->type() == GUI_METER || m_o->type() == GUI_KNOMBO || m_o->type() == GUI_COMBO)
        return 0;
    const tsAccessInfo i = tcBenchAccess::info(m_o);
    return i.units ? QVariant(i.num_min) : QVariant(m_o->minimum());
}

QVariant tcGuiObjectAccessible::minimumStepSize() const {
    if (!m_o)
        return QVariant();
    const tsAccessInfo i = tcBenchAccess::info(m_o);
    return i.units ? QVariant(0.0) : QVariant(1);
}

// Positions count into the same string as characterCount. The end is exclusive, and a negative or
// too large one means the end of the text: in "12.5 dB", 0 to 4 gives "12.5" and 5 to -1 gives
// "dB".
QString tcGuiObjectAccessible::text(int start, int end) const {
    if (!m_o)
        return QString();
    const QString v = tcBenchAccess::value_text(m_o);
    if (end < 0 || end > v.size())
        end = v.size();
    return start < 0 || start >= end ? QString() : v.mid(start, end - start);
}

int tcGuiObjectAccessible::characterCount() const {
    return m_o ? tcBenchAccess::value_text(m_o).size() : 0;
}

QStringList tcGuiObjectAccessible::actionNames() const {
    return m_o ? tcBenchAccess::actions(m_o) : QStringList();
}

void tcGuiObjectAccessible::doAction(const QString& action) {
    if (!m_o)
        return;
    queue(m_o, [action](tcGuiObject* o) { tcBenchAccess::run_action(o, action); });
}

// --- tcBenchWidgetAccessible ------------------------------------------------------------------

tcBenchWidgetAccessible::tcBenchWidgetAccessible(QWidget* w)
    : QAccessibleWidget(w, w->isWindow() ? QAccessible::Window : QAccessible::Pane) {}

tcBench* tcBenchWidgetAccessible::bench() const {
    auto* w = qobject_cast<tcGQGuiWidget*>(widget());
    return w ? w->bench() : nullptr;
}

QString tcBenchWidgetAccessible::text(QAccessible::Text t) const {
    const tcBench* b = bench();
    // A name set on the widget itself takes precedence over the bench's context, and likewise for
    // the description below.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && b) {
        const QString c = tcBenchAccess::context(b);
        if (!c.isEmpty())
            return c;
    }
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
        return tcBenchAccess::last_announcement();
    return QAccessibleWidget::text(t);
}

// The skin objects come first and the real child widgets after them; child and indexOfChild rely
// on the same order.
int tcBenchWidgetAccessible::childCount() const {
    return int(tcBenchAccess::children(bench()).size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface* tcBenchWidgetAccessible::child(int index) const {
    const std::vector<tcGuiObject*> list = tcBenchAccess::children(bench());
    if (index < 0)
        return nullptr;
    if (index < int(list.size()))
        return QAccessible::queryAccessibleInterface(list[size_t(index)]);
    // With 10 skin objects, index 11 is the widget's own child 1; indexOfChild adds the 10 back.
    return QAccessibleWidget::child(index - int(list.size()));
}

int tcBenchWidgetAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    const std::vector<tcGuiObject*> list = tcBenchAccess::children(bench());
    const auto it = std::find(list.begin(), list.end(), child->object());
    if (it != list.end())
        return int(it - list.begin());
    const int i = QAccessibleWidget::indexOfChild(child);
    return i < 0 ? -1 : i + int(list.size());
}

QAccessibleInterface* tcBenchWidgetAccessible::childAt(int x, int y) const {
    const tcBench* b = bench();
    if (b) {
        // The position comes in screen pixels and the objects lie in unscaled bench coordinates,
        // so it is converted twice.
        const QPoint p = b->to_bench(widget()->mapFromGlobal(QPoint(x, y)));
        const std::vector<tcGuiObject*> list = tcBenchAccess::children(b);
        // Searched from the back, so where two objects overlap, the one later in reading order
        // answers.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if ((*it)->rect().contains(p))
                return QAccessible::queryAccessibleInterface(*it);
        }
    }
    return QAccessibleWidget::childAt(x, y);
}

QAccessibleInterface* tcBenchWidgetAccessible::focusChild() const {
    const tcBench* b = bench();
    tcGuiObject* f = b ? b->focus_object() : nullptr;
    // The bench may keep its focus mark on an object that an open dialog now covers; that one is
    // not offered.
    if (f && tcBenchAccess::exposed(f))
        return QAccessible::queryAccessibleInterface(f);
    return QAccessibleWidget::focusChild();
}
