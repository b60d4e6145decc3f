#pragma once
// The bench to the desktop's accessibility layer (screen readers, automation). The bench paints
// its objects itself, so Qt sees one widget; here every visible object becomes a child
// interface of that widget, made when asked for (the objects are QObjects, so Qt's cache keeps
// one interface per object and drops it with the object).
//
// What each object shows: a role by its kind (dial, button, check box, combo box, list,
// progress bar, indicator, static text ...), a name (its own caption text, the label just
// above it, or what the owner's describer says), its value as its display shows it, a range,
// and actions (press, increase, decrease, set value, focus). Actions take the same road as
// the mouse and the keys (the stale-data refusal, the control group's edit door and on-air
// question); they run from the event loop, never inside the caller's request, so that a
// question never holds up the assistive technology that asked.
//
// Changes raise the matching events: shown and hidden objects, focus, values and states
// (a meter or lamp only while it has the focus, and at most a few times a second).
//
// Thread contract: GUI thread only.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class tcBench;
class tcGuiObject;
class QWidget;

// What the owner of an object adds to the skin's own description (all optional).
struct tsAccessInfo {
    QString name;        // empty: the skin's caption or text
    QString value;       // the value as the object's display shows it ("+ 3.5 dB")
    QString description; // the parameter's name
    // The value and range in the display's units, when the texts read as numbers.
    bool units = false;
    double num = 0.0, num_min = 0.0, num_max = 0.0;
};

// Filled in by the control-screen layer (the skin does not know parameters).
class tcBenchAccessDescriber {
public:
    virtual ~tcBenchAccessDescriber() = default;
    virtual void describe(const tcGuiObject* o, tsAccessInfo& info) const = 0;
    // The knob step whose display value lies nearest to value (display units), −1 when the
    // object's values are not in units.
    virtual int step_for(const tcGuiObject* o, double value) const = 0;
    // The screen and page the bench shows ("AGC, MASTER"), empty when unknown.
    virtual QString context(const tcBench* bench) const = 0;
};

class tcBenchAccess {
public:
    // Installs the interface factory and the change watcher (once; later calls do nothing).
    static void install();
    static bool installed();

    // Not owned; null removes it.
    static void set_describer(const tcBenchAccessDescriber* describer);

    // "Announce value changes": the screen, the page and the focused control's name and value
    // are announced when they change (and the focused control's value when it changes).
    // Mode −1 follows whether an assistive technology is active; 0 off, 1 on.
    static void set_announce(int mode);
    static bool announce();
    // Whether an assistive technology is listening now (or always_on).
    static bool active();
    // Follows changes and raises events even while nothing listens (tests, tools).
    static void set_always_on(bool on);
    // Sees every event raised here before Qt does (Qt hands events on only while a bridge
    // is active, which an off-screen test cannot make so).
    using tfEventSpy = void (*)(QAccessibleEvent* e);
    static void set_event_spy(tfEventSpy spy);

    // The screen and page the bench shows ("AGC, MASTER"), as the describer tells it: the
    // bench widget's name. Asked again whenever objects show, hide or light up; a change
    // raises a name change on the widget and is announced.
    static QString context(const tcBench* bench);
    static void update_context(tcBench* bench);
    // The last announcement (also the bench widget's description).
    static QString last_announcement();

    // --- what the interfaces say (also for tests) ----------------------------------------
    // The objects exposed as children of the bench widget, in reading order: visible, on the
    // open skin dialog if any, and of a kind that tells or takes something.
    static std::vector<tcGuiObject*> children(const tcBench* bench);
    static bool exposed(const tcGuiObject* o);
    static QAccessible::Role role(const tcGuiObject* o);
    // The visible label right above the object that spans its centre, or empty.
    static QString caption(const tcGuiObject* o);
    static tsAccessInfo info(const tcGuiObject* o);
    static QString name(const tcGuiObject* o);
    static QString value_text(const tcGuiObject* o);
    static QStringList actions(const tcGuiObject* o);
    // Runs an action now (the interfaces queue it to the event loop first). Answers whether
    // the object takes it.
    static bool run_action(tcGuiObject* o, const QString& action);
    // Sets a value now: a step (or an index), or in display units when info().units.
    static bool run_set_value(tcGuiObject* o, double value);

    // The interface of an object (Qt's cache keeps it), null when accessibility is off.
    static QAccessibleInterface* interface_of(tcGuiObject* o);
};

// One bench object.
class tcGuiObjectAccessible : public QAccessibleInterface,
                              public QAccessibleValueInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleTextInterface {
public:
    explicit tcGuiObjectAccessible(tcGuiObject* o);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // QAccessibleTextInterface, read only: the value as the display shows it.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    bool has_value() const;
    QPointer<tcGuiObject> m_o;
};

// The bench widget: its children are the bench's objects.
class tcBenchWidgetAccessible : public QAccessibleWidget {
public:
    explicit tcBenchWidgetAccessible(QWidget* w);
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    tcBench* bench() const;
};
