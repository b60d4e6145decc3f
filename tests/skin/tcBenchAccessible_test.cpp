// The bench's objects as the accessibility layer shows them: role, name, value, range and
// actions of each kind, the actions' road through the objects' own input, and the events.
#include "n8test.h"
#include "skin_fixture.h"
#include "tcBenchAccessible.h"
#include "tcGQGuiWidget.h"
#include "tcGuiButton.h"
#include "tcGuiCombo.h"
#include "tcGuiKnob.h"
#include "tcGuiListbox.h"
#include "tcGuiMeter.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace skintest;

namespace {

// The hooks below are free functions with no fixture to write to, so they share this list. SetUp
// empties it last, so each test starts without the calls its own preparation caused.
QStringList& hooks() {
    static QStringList l;
    return l;
}
void on_click(void*, int id, QPoint) {
    hooks() << QStringLiteral("click %1").arg(id);
}
void on_value(void*, int id, int v) {
    hooks() << QStringLiteral("value %1 %2").arg(id).arg(v);
}
void on_select(void*, int id, int i) {
    hooks() << QStringLiteral("select %1 %2").arg(id).arg(i);
}

struct tsEvent {
    QObject* object;
    QAccessible::Event type;
};
// Events are kept as object pointer and type, in the order they were raised. The pointers are only
// compared, so an entry stays usable as long as nothing follows it to its object.
std::vector<tsEvent>& seen() {
    static std::vector<tsEvent> e;
    return e;
}
void record(QAccessibleEvent* e) {
    seen().push_back({e->object(), e->type()});
}
// Adds one for each entry where both object and type match. It counts from the end of SetUp, so a
// test that waits for a second event of one kind has to expect 2, not 1.
int count(QObject* o, QAccessible::Event type) {
    int n = 0;
    for (const tsEvent& e : seen())
        n += e.object == o && e.type == type;
    return n;
}

// One object of every kind, a caption above the knob; y rows so that reading order is fixed.
const char* const k_skin =
    "<label id=\"CAP\"><pos x=\"0\" y=\"0\" w=\"60\" h=\"14\"/><text value=\"Drive\"/></label>"
    "<knob id=\"DRIVE_KNOB\"><pos x=\"10\" y=\"16\" w=\"40\" h=\"40\"/></knob>"
    "<knob id=\"BAND2_RATIO_KNOB\"><pos x=\"100\" y=\"16\" w=\"40\" h=\"40\"/></knob>"
    "<knombo id=\"MODE_KNOB\" needack=\"1\"><pos x=\"150\" y=\"16\" w=\"40\" h=\"40\"/></knombo>"
    "<button id=\"GO_BTN\"><pos x=\"0\" y=\"70\" w=\"40\" h=\"20\"/><text value=\"GO\"/></button>"
    "<checkbox id=\"MONO_CHK\"><pos x=\"50\" y=\"70\" w=\"40\" h=\"20\"/>"
    "<text value=\"Mono\"/></checkbox>"
    "<combo id=\"VIEW_COMBO\"><pos x=\"100\" y=\"70\" w=\"80\" h=\"20\"/></combo>"
    "<listbox id=\"LOG_LIST\"><pos x=\"0\" y=\"100\" w=\"100\" h=\"60\"/></listbox>"
    "<meter id=\"IN_METER\"><pos x=\"110\" y=\"100\" w=\"10\" h=\"60\"/></meter>"
    "<lamp id=\"CLIP_LAMP\"><pos x=\"130\" y=\"100\" w=\"10\" h=\"10\"/></lamp>"
    "<display id=\"DRIVE_DSPY\"><pos x=\"150\" y=\"100\" w=\"40\" h=\"20\"/></display>"
    "<frame id=\"BOX\"><pos x=\"0\" y=\"0\" w=\"200\" h=\"200\"/></frame>";

// Puts one bench with an object of each kind under a real widget and routes hooks and
// accessibility events into the two lists above. The settings of tcBenchAccess are static and
// outlive a test, so SetUp sets them anew and TearDown takes the spy and the always-on switch
// back.
class BenchAccessible : public ::testing::Test {
protected:
    void SetUp() override {
        tcBenchAccess::install();
        tcBenchAccess::set_describer(nullptr);
        tcBenchAccess::set_always_on(true);
        tcBenchAccess::set_event_spy(record);
        m_bench = load(m_dir, k_skin, nullptr, QSize(200, 200));
        ASSERT_TRUE(m_bench);
        m_widget = std::make_unique<tcGQGuiWidget>(m_bench.get());
        m_widget->resize(200, 200);
        for (tcGuiObject* o : m_bench->objects()) {
            // All objects share the id 7, so a hook line such as "value 7 5" tells the action and
            // its value but not the object; the tests act on one object at a time.
            o->set_owner(nullptr, 7);
            o->set_click_hook(on_click);
            o->set_value_hook(on_value);
            o->set_select_hook(on_select);
            o->show(true);
        }
        obj<tcGuiKnob>("DRIVE_KNOB")->set_range(0, 10);
        obj<tcGuiKnob>("DRIVE_KNOB")->set_value(4);
        obj<tcGuiKnombo>("MODE_KNOB")->set_choices({"Slow", "Hold", "Fast"});
        // Commits choice 1, "Hold", as the starting point: the later step to choice 2 is then a
        // real change.
        obj<tcGuiKnombo>("MODE_KNOB")->commit(1, false);
        obj<tcGuiCombo>("VIEW_COMBO")->set_choices({"FFT", "Scope", "Loudness"});
        obj<tcGuiListbox>("LOG_LIST")->set_rows({{"09:00", "Boot"}, {"09:05", "Preset 3"}});
        obj<tcGuiListbox>("LOG_LIST")->set_selection(1);
        obj<tcGuiObject>("DRIVE_DSPY")->set_text("+ 3.5 dB");
        // Events still queued by the preparation are delivered first and the lists cleared after.
        // The other way round, they would arrive during the test and spoil its counts.
        QCoreApplication::processEvents();
        hooks().clear();
        seen().clear();
    }
    void TearDown() override {
        // The spy goes first so that the teardown itself is not recorded. The widget was built on
        // a plain pointer to the bench, so it is destroyed before the bench.
        tcBenchAccess::set_event_spy(nullptr);
        tcBenchAccess::set_always_on(false);
        m_widget.reset();
        m_bench.reset();
    }
    // The cast is unchecked: T must fit the element that k_skin declares under this name. An
    // unknown name gives null.
    template <class T>
    T* obj(const char* name) {
        return static_cast<T*>(m_bench->find_object(QString::fromLatin1(name)));
    }
    QAccessibleInterface* iface(const char* name) {
        return QAccessible::queryAccessibleInterface(obj<tcGuiObject>(name));
    }
    // Declared first and so destroyed last: the skin folder is still there while bench and widget
    // go.
    tsSkinDir m_dir;
    std::unique_ptr<tcTestBench> m_bench;
    std::unique_ptr<tcGQGuiWidget> m_widget;
};

} // namespace

// The expected names show where a name comes from: the caption above the knob ("Drive"), the
// object's own text ("GO"), or else the id without its last part and with blanks for underscores,
// as BAND2_RATIO_KNOB gives "BAND2 RATIO".
TEST_F(BenchAccessible, EachKindHasItsRoleNameValueAndActions) {
    const QString up = QAccessibleActionInterface::increaseAction();
    const QString down = QAccessibleActionInterface::decreaseAction();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString focus = QAccessibleActionInterface::setFocusAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    struct tsRow {
        const char* object;
        QAccessible::Role role;
        QString name, value;
        bool has_value;
        QStringList actions;
    } rows[] = {
        {"DRIVE_KNOB", QAccessible::Dial, "Drive", "4", true, {up, down, focus}},
        {"BAND2_RATIO_KNOB", QAccessible::Dial, "BAND2 RATIO", "0", true, {up, down, focus}},
        {"MODE_KNOB", QAccessible::ComboBox, "MODE", "Hold", true, {up, down, focus}},
        {"GO_BTN", QAccessible::Button, "GO", "", false, {press, focus}},
        {"MONO_CHK", QAccessible::CheckBox, "Mono", "", false, {toggle, press, focus}},
        {"VIEW_COMBO", QAccessible::ComboBox, "VIEW", "FFT", true, {press, up, down, focus}},
        {"LOG_LIST", QAccessible::List, "LOG", "09:05, Preset 3", false, {up, down, focus}},
        {"IN_METER", QAccessible::ProgressBar, "IN", "-63.8 dB, -63.8 dB", true, {focus}},
        {"CLIP_LAMP", QAccessible::Indicator, "CLIP", "off", false, {focus}},
        {"DRIVE_DSPY", QAccessible::StaticText, "DRIVE", "+ 3.5 dB", false, {}},
        {"CAP", QAccessible::StaticText, "Drive", "Drive", false, {}},
    };
    for (const tsRow& r : rows) {
        SCOPED_TRACE(r.object);
        QAccessibleInterface* i = iface(r.object);
        ASSERT_TRUE(i && i->isValid());
        EXPECT_EQ(i->role(), r.role);
        EXPECT_EQ(i->text(QAccessible::Name), r.name);
        EXPECT_EQ(i->text(QAccessible::Value), r.value);
        ASSERT_TRUE(i->textInterface());
        // An end offset of -1 asks for the text up to its end, which must equal the value text.
        EXPECT_EQ(i->textInterface()->text(0, -1), r.value);
        // A value text alone does not bring a value interface: the list reports its selected row
        // as text but offers no numeric value.
        EXPECT_EQ(i->valueInterface() != nullptr, r.has_value);
        ASSERT_TRUE(i->actionInterface());
        EXPECT_EQ(i->actionInterface()->actionNames(), r.actions);
        EXPECT_EQ(i->parent()->object(), m_widget.get());
    }
    QAccessibleValueInterface* knob = iface("DRIVE_KNOB")->valueInterface();
    EXPECT_EQ(knob->minimumValue().toInt(), 0);
    EXPECT_EQ(knob->maximumValue().toInt(), 10);
    EXPECT_EQ(knob->currentValue().toInt(), 4);
    // The value of a choice control is its index, so three choices run from 0 to 2.
    EXPECT_EQ(iface("MODE_KNOB")->valueInterface()->maximumValue().toInt(), 2);
    EXPECT_EQ(iface("IN_METER")->valueInterface()->maximumValue().toInt(), 255);

    obj<tcGuiStated>("MONO_CHK")->set_state(1);
    EXPECT_TRUE(iface("MONO_CHK")->state().checkable);
    EXPECT_TRUE(iface("MONO_CHK")->state().checked);
    EXPECT_TRUE(iface("DRIVE_DSPY")->state().readOnly);
}

// The order goes by rows from the top and from left to right within a row, whatever the kind. The
// skin declares twelve objects; the frame BOX is left out, which leaves eleven children.
TEST_F(BenchAccessible, TheWidgetListsVisibleObjectsInReadingOrder) {
    QAccessibleInterface* w = QAccessible::queryAccessibleInterface(m_widget.get());
    ASSERT_TRUE(w);
    QStringList names;
    for (int i = 0; i < w->childCount(); ++i)
        names << static_cast<tcGuiObject*>(w->child(i)->object())->name();
    EXPECT_EQ(names, QStringList({"CAP", "DRIVE_KNOB", "BAND2_RATIO_KNOB", "MODE_KNOB", "GO_BTN",
                                  "MONO_CHK", "VIEW_COMBO", "LOG_LIST", "IN_METER", "CLIP_LAMP",
                                  "DRIVE_DSPY"}));
    // The index counts from 0 in the same order: CAP and the three controls of the second row come
    // before GO_BTN.
    EXPECT_EQ(w->indexOfChild(iface("GO_BTN")), 4);
    // Hidden objects and frames are not there; the focused object is the focus child.
    obj<tcGuiObject>("GO_BTN")->hide();
    // Hiding takes the button out of the eleven children, yet its interface can still be queried
    // directly and then reports itself invisible.
    EXPECT_EQ(w->childCount(), 10);
    EXPECT_TRUE(iface("GO_BTN")->state().invisible);
    m_bench->set_focus_object(obj<tcGuiObject>("DRIVE_KNOB"));
    ASSERT_TRUE(w->focusChild());
    EXPECT_EQ(w->focusChild()->object(), obj<tcGuiObject>("DRIVE_KNOB"));
    EXPECT_TRUE(iface("DRIVE_KNOB")->state().focused);
}

// Each step waits for the exact content of the hook list and then clears it, so an action that
// fired twice or reached a second hook would not match.
TEST_F(BenchAccessible, ActionsTakeTheObjectsOwnInputRoadFromTheEventLoop) {
    QAccessibleInterface* knob = iface("DRIVE_KNOB");
    // The knob stands at 4 and goes up by one step, which gives "value 7 5".
    knob->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // Queued: the caller's request returns before anything happens.
    EXPECT_TRUE(hooks().isEmpty());
    EXPECT_TRUE(n8test::wait_until([&] { return hooks() == QStringList({"value 7 5"}); }));
    hooks().clear();
    knob->valueInterface()->setCurrentValue(9);
    EXPECT_TRUE(n8test::wait_until([&] { return hooks() == QStringList({"value 7 9"}); }));
    hooks().clear();

    iface("GO_BTN")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(n8test::wait_until([&] { return hooks() == QStringList({"click 7"}); }));
    hooks().clear();
    iface("MONO_CHK")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(n8test::wait_until([&] { return hooks() == QStringList({"value 7 1"}); }));
    hooks().clear();
    // A knombo that waits for confirmation is confirmed: one choice, committed.
    iface("MODE_KNOB")->valueInterface()->setCurrentValue(2);
    EXPECT_TRUE(n8test::wait_until([&] { return hooks() == QStringList({"select 7 2"}); }));
    EXPECT_EQ(obj<tcGuiKnombo>("MODE_KNOB")->committed(), 2);
    hooks().clear();
    // The combo starts at index 0, "FFT", so one increase selects index 1.
    iface("VIEW_COMBO")->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(n8test::wait_until([&] { return hooks() == QStringList({"select 7 1"}); }));
    hooks().clear();

    // While the values are stale an edit is refused as the mouse's is.
    int refused = 0;
    m_bench->set_edit_refused_hook([&] { ++refused; });
    // Stale values disable the knob. The request for 2 still travels through the queue and ends in
    // the refusal hook; no value hook runs and the knob keeps the 9 set earlier.
    m_bench->set_stale(true, false);
    EXPECT_TRUE(knob->state().disabled);
    knob->valueInterface()->setCurrentValue(2);
    EXPECT_TRUE(n8test::wait_until([&] { return refused == 1; }));
    EXPECT_TRUE(hooks().isEmpty());
    EXPECT_EQ(obj<tcGuiObject>("DRIVE_KNOB")->value(), 9);
}

// Knob and display report without having the focus, whereas lamp and meter need it. The tests wait
// for exact counts, so a doubled event is a failure as much as a missing one.
TEST_F(BenchAccessible, ChangesRaiseEventsMetersOnlyWhenFocusedAndAtMostAFewASecond) {
    tcGuiObject* knob = obj<tcGuiObject>("DRIVE_KNOB");
    obj<tcGuiKnob>("DRIVE_KNOB")->set_value(6);
    EXPECT_TRUE(n8test::wait_until([&] { return count(knob, QAccessible::ValueChanged) == 1; }));
    obj<tcGuiObject>("DRIVE_DSPY")->set_text("+ 4.0 dB");
    // A changed display text is raised as a change of name, not of value, although the text is
    // also what the object gives as its value.
    EXPECT_TRUE(n8test::wait_until(
        [&] { return count(obj<tcGuiObject>("DRIVE_DSPY"), QAccessible::NameChanged) == 1; }));
    obj<tcGuiObject>("GO_BTN")->hide();
    EXPECT_TRUE(n8test::wait_until(
        [&] { return count(obj<tcGuiObject>("GO_BTN"), QAccessible::ObjectHide) == 1; }));

    // A lamp that nobody follows says nothing.
    auto* lamp = obj<tcGuiStated>("CLIP_LAMP");
    // On and off again without focus: the events are processed before counting, so that a queued
    // one would have been seen.
    lamp->set_state(1);
    lamp->set_state(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(count(lamp, QAccessible::ValueChanged), 0);

    // A focused meter is sampled: many level changes, one event per sample.
    auto* meter = obj<tcGuiMeter>("IN_METER");
    m_bench->set_focus_object(meter);
    QCoreApplication::processEvents(); // the focus is seen
    // Fifty updates with levels 100 to 149 follow each other without the event loop running in
    // between. One event results, and the value read afterwards is the last one, 149.
    for (int i = 0; i < 50; ++i) {
        const uint8_t l[2] = {uint8_t(100 + i), uint8_t(100 + i)}, z[2] = {0, 0};
        meter->set_levels(l, l, z);
    }
    EXPECT_TRUE(n8test::wait_until([&] { return count(meter, QAccessible::ValueChanged) == 1; }));
    EXPECT_EQ(iface("IN_METER")->valueInterface()->currentValue().toInt(), 149);
}

// Announcements are spoken as name and value, "Drive 4". They are switched on here explicitly, so
// the result does not depend on the default.
TEST_F(BenchAccessible, FocusAndAnnouncements) {
    tcBenchAccess::set_announce(1);
    m_widget->show();
    // hasFocus() is true only in the active window, so the window is activated before the focus is
    // requested.
    QApplication::setActiveWindow(m_widget.get());
    m_widget->setFocus();
    EXPECT_TRUE(n8test::wait_until([&] { return m_widget->hasFocus(); }));
    m_bench->set_focus_object(obj<tcGuiObject>("DRIVE_KNOB"));
    EXPECT_TRUE(n8test::wait_until(
        [&] { return count(obj<tcGuiObject>("DRIVE_KNOB"), QAccessible::Focus) == 1; }));
    EXPECT_EQ(tcBenchAccess::last_announcement(), QStringLiteral("Drive 4"));
    obj<tcGuiKnob>("DRIVE_KNOB")->set_value(5);
    EXPECT_TRUE(n8test::wait_until(
        [&] { return tcBenchAccess::last_announcement() == QStringLiteral("Drive 5"); }));
    // Off: nothing more is said.
    tcBenchAccess::set_announce(0);
    obj<tcGuiKnob>("DRIVE_KNOB")->set_value(6);
    // Counts both changes since SetUp, to 5 and to 6. Waiting for the second event shows that the
    // change went through, so the unchanged announcement below is silence and not mere delay.
    EXPECT_TRUE(n8test::wait_until(
        [&] { return count(obj<tcGuiObject>("DRIVE_KNOB"), QAccessible::ValueChanged) == 2; }));
    EXPECT_EQ(tcBenchAccess::last_announcement(), QStringLiteral("Drive 5"));
    // The setting is static, so it is put back for the tests that follow.
    tcBenchAccess::set_announce(-1);
}
