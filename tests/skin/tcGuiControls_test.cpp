// Buttons, check boxes, displays, edit boxes, combos, list boxes and sliders.
#include "skin_fixture.h"
#include "tcGuiButton.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiEditBox.h"
#include "tcGuiListbox.h"
#include "tcGuiSlider.h"

#include <gtest/gtest.h>

using namespace skintest;

namespace {
// One log shared by the tests in this file. The callbacks below append a line per event and the
// tests compare the whole list, so a missing, extra or misplaced report fails. It outlives a test,
// which is why make() empties it.
QStringList& hooks() {
    static QStringList l;
    return l;
}
void on_click(void*, int id, QPoint pt) {
    hooks() << QStringLiteral("click %1 %2,%3").arg(id).arg(pt.x()).arg(pt.y());
}
void on_value(void*, int id, int v) {
    hooks() << QStringLiteral("value %1 %2").arg(id).arg(v);
}
void on_select(void*, int id, int i) {
    hooks() << QStringLiteral("select %1 %2").arg(id).arg(i);
}
void on_dclick(void*, int id) {
    hooks() << QStringLiteral("dclick %1").arg(id);
}
void on_text(void*, int id, const char* t) {
    hooks() << QStringLiteral("text %1 %2").arg(id).arg(t);
}

// Builds a control with id 3, the first number in the expected log lines. The log is cleared last,
// so reports raised during setup do not count; making a second control therefore wipes what the
// first one logged.
template <class T>
std::unique_ptr<T> make(tcBench& b, QRect r) {
    auto o = std::make_unique<T>(&b, "O");
    o->set_x(r.x());
    o->set_y(r.y());
    o->set_w(r.width());
    o->set_h(r.height());
    o->set_owner(nullptr, 3);
    o->set_click_hook(on_click);
    o->set_value_hook(on_value);
    o->set_select_hook(on_select);
    o->set_dclick_hook(on_dclick);
    o->set_text_hook(on_text);
    o->show(true);
    hooks().clear();
    return o;
}
} // namespace

// The button covers x 10..49 and y 10..29. Leaving it while held only lifts the pressed state; the
// release position decides about the click, so coming back to (30, 25) still clicks. The hook gets
// bench coordinates, not ones relative to the button.
TEST(Button, ClickOnlyWhenReleasedInside) {
    tcTestBench b;
    auto btn = make<tcGuiButton>(b, QRect(10, 10, 40, 20));
    ASSERT_TRUE(btn->press(20, 20, 0));
    EXPECT_TRUE(btn->is_pressed());
    btn->drag(100, 100, 0);
    EXPECT_FALSE(btn->is_pressed());
    btn->release(100, 100);
    EXPECT_TRUE(hooks().isEmpty());

    btn->press(20, 20, 0);
    btn->drag(100, 100, 0);
    btn->drag(30, 25, 0); // back inside: pressed again
    btn->release(30, 25);
    EXPECT_EQ(hooks(), QStringList({"click 3 30,25"}));
    EXPECT_EQ(b.focus_object(), btn.get());
}

TEST(CheckBox, TogglesOnReleaseInside) {
    tcTestBench b;
    auto cb = make<tcGuiCheckBox>(b, QRect(0, 0, 20, 20));
    cb->press(5, 5, 0);
    cb->release(50, 50);
    EXPECT_EQ(cb->state(), 0);
    cb->press(5, 5, 0);
    cb->release(5, 5);
    cb->press(5, 5, 0);
    cb->release(5, 5);
    EXPECT_EQ(hooks(), QStringList({"value 3 1", "value 3 0"}));
}

TEST(EditBox, FormatsCutAndValidate) {
    tcTestBench b;
    auto e = make<tcGuiEditBox>(b, QRect(0, 0, 100, 20));
    ASSERT_TRUE(e->set_format("IPADDR"));
    // Nineteen characters go in and 15 remain, the length of four three-digit groups and three
    // dots.
    e->set_text("192.168.100.200.123");
    EXPECT_EQ(e->text().length(), 15u);
    EXPECT_EQ(e->text(), "192.168.100.200");
    // An unknown name is refused through the return value and the format in force stays.
    EXPECT_FALSE(e->set_format("NOPE"));
    EXPECT_EQ(e->format(), QStringLiteral("IPADDR"));
    struct {
        const char* format;
        const char* text;
        bool ok;
    } rows[] = {
        {"IPADDR", "10.0.0.1", true},
        {"IPADDR", "10.0.0", false},
        {"MACADDR", "00:1A:2B:3C:4D:5E", true},
        {"MACADDR", "00:1a:2b:3c:4d:5e", false},
        {"FLOAT", "12.5", true},
        {"FLOAT", "12", false},
        {"MULTIINT", "1 2 3", true},
        {"NUMERIC_ONLY", "12a", false},
        {"ALNUM_SP_US", "A b_9", true},
        {"HEXADECIMAL", "0123456789abcdef0", false},
    };
    // A new box per row keeps one format from leaking into the next. MACADDR refuses lower-case
    // digits, and FLOAT wants the decimal point, so "12" fails.
    for (const auto& r : rows) {
        tcGuiEditBox box(&b);
        ASSERT_TRUE(box.set_format(r.format));
        EXPECT_EQ(box.accepts(QString::fromLatin1(r.text)), r.ok) << r.format << " " << r.text;
    }
    tcGuiEditBox fresh(&b);
    EXPECT_EQ(fresh.format(), QStringLiteral("ALNUM_SP_US"));
    EXPECT_EQ(fresh.max_length(), 40);
}

TEST(EditBox, DoubleClickOpensTheEntryDialog) {
    tcTestBench b;
    auto e = make<tcGuiEditBox>(b, QRect(0, 0, 100, 20));
    e->set_title(QStringLiteral("Name"));
    e->set_text("old");
    tcGuiEditBox::tsEntryRequest seen;
    // The dialog is a static callback, not a member of e. Returning true accepts the text written
    // to out, which the box then takes and reports once. The lambda holds seen by reference, so it
    // must not stay installed after this test.
    tcGuiEditBox::set_entry_dialog([&](const tcGuiEditBox::tsEntryRequest& r, QString* out) {
        seen = r;
        *out = QStringLiteral("new text");
        return true;
    });
    e->double_click(5, 5);
    EXPECT_EQ(seen.title, QStringLiteral("Name"));
    EXPECT_EQ(seen.text, QStringLiteral("old"));
    EXPECT_EQ(e->text(), "new text");
    EXPECT_EQ(hooks(), QStringList({"text 3 new text"}));
    // Returning false counts as cancelled: the text stays and no hook runs.
    tcGuiEditBox::set_entry_dialog(
        [](const tcGuiEditBox::tsEntryRequest&, QString*) { return false; });
    hooks().clear();
    e->double_click(5, 5);
    EXPECT_EQ(e->text(), "new text");
    EXPECT_TRUE(hooks().isEmpty());
    tcGuiEditBox::set_entry_dialog(nullptr);
}

TEST(Display, MaxcharsPadAndMarquee) {
    tcTestBench b;
    auto d = make<tcGuiDisplay>(b, QRect(0, 0, 80, 20));
    d->set_text("ABCDEFGHIJKL");
    EXPECT_EQ(d->shown(), QStringLiteral("ABCDEFGH"));
    d->set_text("AB");
    d->set_pad(true);
    EXPECT_EQ(d->shown(), QStringLiteral("AB      "));

    d->set_pad(false);
    d->set_marquee(true);
    d->set_text("ABCDEFGHIJKL");
    const int before = 0;
    QStringList seen;
    // The window moves one character each third tick, so its start is ticks / 3: ticks 1 and 2
    // show position 0, 3 to 5 position 1, 6 to 8 position 2 and tick 9 position 3.
    for (int t = 1; t <= 9; ++t) {
        d->tick();
        seen << d->shown();
    }
    (void)before;
    EXPECT_EQ(seen, QStringList({"ABCDEFGH", "ABCDEFGH", "BCDEFGHI", "BCDEFGHI", "BCDEFGHI",
                                 "CDEFGHIJ", "CDEFGHIJ", "CDEFGHIJ", "DEFGHIJK"}));
    // After the text and the 7-character gap the window is back at the start.
    for (int t = 0; t < 3 * (12 + 7 - 3); ++t)
        d->tick();
    // Nine ticks plus 48 make 57, and 57 / 3 = 19 = 12 + 7, one full turn.
    EXPECT_EQ(d->shown(), QStringLiteral("ABCDEFGH"));
    // Thirty more ticks put the window at position 10: the last two letters, then six of the seven
    // gap characters.
    for (int t = 0; t < 3 * 10; ++t)
        d->tick();
    EXPECT_EQ(d->shown(), QStringLiteral("KL  ...  ").left(8));
}

// In ROLL mode the right-hand zones step the index on release, lower for next and upper for
// previous. The second upper click happens at index 0, which neither wraps nor reports, hence two
// log lines for three clicks.
TEST(Combo, RollZonesReverseAndAutorollSchedule) {
    tcTestBench b;
    auto c = make<tcGuiCombo>(b, QRect(0, 0, 100, 20));
    c->set_mode(tcGuiCombo::ROLL);
    c->set_choices(QStringList({"0", "1", "2", "3", "4", "5"}));
    EXPECT_FALSE(c->press(10, 10, 0)); // text part: no zone
    ASSERT_TRUE(c->press(95, 15, 0));  // lower zone
    c->release(95, 15);
    EXPECT_EQ(c->index(), 1);
    c->press(95, 2, 0); // upper zone
    c->release(95, 2);
    c->press(95, 2, 0);
    c->release(95, 2);
    EXPECT_EQ(c->index(), 0);
    EXPECT_EQ(hooks(), QStringList({"select 3 1", "select 3 0"}));

    // Autoroll: held on the lower zone for 3 s of ticks (100 ms each).
    tcGuiCombo big(&b, "C");
    big.set_w(100);
    big.set_h(20);
    big.show(true);
    big.set_mode(tcGuiCombo::ROLL);
    const char* mode[] = {"autoroll", "1", nullptr};
    big.xml_child(b, "mode", mode);
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many << QString::number(i);
    big.set_choices(many);
    ASSERT_TRUE(big.press(95, 15, 0));
    // at[t - 1] is the index after tick t: 10 after tick 14, 10 + 10 × 5 = 60 after tick 24 and 60
    // + 6 × 10 = 120 after tick 30. With 400 choices the end of the list does not limit the steps.
    std::vector<int> at;
    for (int t = 1; t <= 30; ++t) {
        big.tick();
        at.push_back(big.index());
    }
    // 0 for ticks 1..4, then 1 per tick for 5..14, 5 per tick for 15..24, 10 from 25.
    EXPECT_EQ(at[3], 0);
    EXPECT_EQ(at[4], 1);
    EXPECT_EQ(at[13], 10);
    EXPECT_EQ(at[14], 15);
    EXPECT_EQ(at[23], 60);
    EXPECT_EQ(at[24], 70);
    EXPECT_EQ(at[29], 120);
    big.release(95, 15); // held more than 5 counts: no extra step
    EXPECT_EQ(big.index(), 120);

    // USER reports steps (reversed here) and leaves the index alone.
    auto u = make<tcGuiCombo>(b, QRect(0, 0, 100, 20));
    u->set_mode(tcGuiCombo::USER);
    const char* rev[] = {"reverse", "1", nullptr};
    u->xml_child(b, "mode", rev);
    u->press(95, 15, 0);
    u->release(95, 15);
    EXPECT_EQ(hooks(), QStringList({"select 3 -1"}));
    EXPECT_EQ(u->index(), 0);
    EXPECT_EQ(tcGuiCombo::autoroll_size(4), 0);
    EXPECT_EQ(tcGuiCombo::autoroll_size(25), 10);
}

// No mode is chosen here, so a click on the arrows opens the list instead of stepping. Rows are 20
// px high: three give 60, and y = 45 falls in row 45 / 20 = 2. choose() sets the index, reports it
// and closes the pop-up.
TEST(Combo, DropOpensPopupAndChooses) {
    tcTestBench b;
    auto c = make<tcGuiCombo>(b, QRect(0, 0, 100, 20));
    c->set_choices(QStringList({"a", "b", "c"}));
    const char* dclick[] = {"dclickable", "1", nullptr};
    c->xml_child(b, "mode", dclick);
    c->press(95, 5, 0);
    c->release(95, 5);
    ASSERT_TRUE(c->popup());
    auto* pop = static_cast<tcComboPopup*>(c->popup());
    EXPECT_EQ(pop->visible_rows(), 3);
    EXPECT_EQ(pop->size(), QSize(100, 60));
    EXPECT_EQ(pop->row_at(QPoint(10, 45)), 2);
    c->choose(2);
    EXPECT_EQ(c->index(), 2);
    EXPECT_FALSE(c->popup());
    c->double_click(10, 10);
    c->double_click(95, 10); // on the arrows: nothing
    EXPECT_EQ(hooks(), QStringList({"select 3 2", "dclick 3"}));
}

// Ten of the 50 rows are visible, so a page is 10: row 3 goes to 13, and the first row becomes 13
// - 10 + 1 = 4 to keep it in view. set_selection() moves the selection without a report.
TEST(Listbox, SelectionRulesPageDownAndWheel) {
    tcTestBench b;
    auto l = make<tcGuiListbox>(b, QRect(0, 0, 200, 200));
    std::vector<QStringList> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({QString::number(i)});
    l->set_rows(rows);
    ASSERT_EQ(l->visible_rows(), 10);
    l->select(3, true);
    hooks().clear();
    l->key(0, 0, BKEY_PAGE_DOWN);
    EXPECT_EQ(l->selected(), 13);
    EXPECT_EQ(l->first_row(), 4);
    l->set_selection(3);
    l->wheel(-1, GMOD_SHIFT); // one notch towards the user with Shift
    EXPECT_EQ(l->selected(), 13);
    // Ctrl reduces the five notches to a single row, 13 to 12.
    l->wheel(5, GMOD_CTRL);
    EXPECT_EQ(l->selected(), 12);
    EXPECT_EQ(hooks(), QStringList({"select 3 13", "select 3 13", "select 3 12"}));

    // Without notify only the selected row clears the selection.
    hooks().clear();
    l->select(20, false);
    EXPECT_EQ(l->selected(), 12);
    l->select(12, false);
    EXPECT_EQ(l->selected(), -1);
    l->select(99, true);
    EXPECT_EQ(hooks(), QStringList({"select 3 -1"}));

    // A release selects the row under the pointer (not on the rail).
    l->set_selection(0);
    // y = 45 is row 45 / 20 = 2, while x = 195 is on the rail and leaves the selection alone. Page
    // up from row 2 stops at 0.
    l->press(10, 45, 0);
    l->release(10, 45);
    EXPECT_EQ(l->selected(), 2);
    l->press(195, 45, 0);
    l->release(195, 45);
    EXPECT_EQ(l->selected(), 2);
    l->key(0, 0, BKEY_PAGE_UP);
    EXPECT_EQ(l->selected(), 0);
}

// The height of 110 leaves 100 px of travel, so one pixel is one unit. Each drag counts from the
// previous pointer position: 40 to 38 is 2 px, and Ctrl moves one unit even for 38 px. thumb_pos()
// is measured from the low end, so it is 100 at the highest value.
TEST(Slider, DragWheelAndFineSteps) {
    tcTestBench b;
    auto s = make<tcGuiSlider>(b, QRect(0, 0, 20, 110)); // vertical, travel 100 px
    s->set_range(0, 100);
    s->set_value(50);
    EXPECT_EQ(s->travel(), 100);
    EXPECT_EQ(s->thumb_pos(), 50);
    s->press(10, 50, 0);
    s->drag(10, 40, 0); // up 10 px
    EXPECT_EQ(s->value(), 60);
    s->drag(10, 38, GMOD_SHIFT); // up 2 px × 5
    EXPECT_EQ(s->value(), 70);
    s->drag(10, 0, GMOD_CTRL); // fine: one step
    EXPECT_EQ(s->value(), 71);
    // A plain notch is three units, 71 to 68.
    s->wheel(-1, 0);
    EXPECT_EQ(s->value(), 68);
    s->wheel(10, GMOD_SHIFT);
    EXPECT_EQ(s->value(), 100);
    EXPECT_EQ(s->thumb_pos(), 100);
    hooks().clear();
    s->wheel(1, 0); // at the top: nothing reported
    EXPECT_TRUE(hooks().isEmpty());
    s->key(0, 0, BKEY_DOWN);
    EXPECT_EQ(s->value(), 100);
}

// Covers the order of destruction between widget, pop-up and combo. The pop-up dies with the
// widget, so the combo has to notice this instead of keeping a dangling pointer.
TEST(Combo, PopupMayOutliveNeitherWidgetNorCombo) {
    tsSkinDir dir;
    auto b = load(dir, "<combo id=\"C\"><pos w=\"100\" h=\"20\"/></combo>");
    auto* w = new QWidget;
    b->set_widget(w);
    auto* c = static_cast<tcGuiCombo*>(b->find_object("C"));
    c->show(true);
    c->set_choices(QStringList({"a", "b"}));
    c->press(95, 5, 0);
    c->release(95, 5);
    ASSERT_TRUE(c->popup());
    // The bench is detached first so that it holds no pointer to a widget about to be deleted.
    b->set_widget(nullptr);
    delete w; // takes the pop-up with it
    EXPECT_FALSE(c->popup());
    b->unload(); // the combo goes without touching the deleted pop-up
}
