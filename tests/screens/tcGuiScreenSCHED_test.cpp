// The scheduler screen and its two event dialogs on benches built from their own tables: the
// list by mode and day filter, the limit of 1000 on add, edits and deletes on duplicates, the
// 12-hour texts, and what the dialogs check and store on OK.

#include "screens_table_skin.h"
#include "tcEventScheduler.h"
#include "tcGuiDialog_sched.h"
#include "tcGuiListbox.h"
#include "tcGuiScreenSCHED.h"
#include "tcTouchy.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <gtest/gtest.h>

using namespace screentest;

namespace {

using S = tcGuiScreenSCHED;
using W = tcGuiDialog_sched_week;
using D = tcGuiDialog_sched_long;
using ES = tcEventScheduler;
using tsEntry = ES::tsEntry;

// Packs a weekly event. The day mask goes in above the low byte of a, bit 0 being Sunday and bit 6
// Saturday, so 0x02 is Monday and 0x40 Saturday. In b the low bits hold the stored preset number
// and the top byte the data set: 3 | (2u << 24) is preset 3 with data set 2.
tsEntry week(uint32_t days, int h, int m, int s, uint32_t b) {
    return {ES::with_week_time(ES::KIND_WEEK | (days << 8), {h, m, s}), b};
}

// A dialog's objects from its tables, with its preset list, inside a "dialog" element.
QByteArray dialog_skin(const char* name, const tsCtrlTables& t, const char* list) {
    // The objects inside are found on the bench as "dialog.<name>.<object>", which is the form the
    // tests use. The preset list is added by hand beside the objects made from the tables.
    return QByteArray("<dialog id=\"") + name + "\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">" +
           skin_from_tables(t) +
           obj("listbox", list, QRect(10, 200, 300, 90), "<column width=\"280\"/>") + "</dialog>";
}

// Member order matters: the screen is built on the bench and the context, and the context points
// at map and sched. Destruction runs upwards from the last member, so the screen goes before the
// things it uses.
struct tsSched {
    // The clock parameter starts at 0, the 24-hour clock; a test that wants 12-hour texts sets it
    // to 1 before start().
    tcFakeMap map{{{S::GLOBAL_TIME_AMPM, global(0, 0, 1)}}};
    ES sched;
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<S> screen;
    int sent = 0;

    tsSched() {
        ctx.map = &map;
        ctx.scheduler = &sched;
        // Slots 1..10 hold presets "P1".."P10"; the rest are empty.
        ctx.preset_name = [](int slot, QString* name) {
            if (slot < 1 || slot > 10)
                return false;
            *name = QStringLiteral("P%1").arg(slot);
            return true;
        };
        // The first function counts sends, so sent tells how often a change made on the screen was
        // passed on. Events that a test appends directly to sched do not add to it.
        sched.set_link([this](const std::vector<tsEntry>&) { return ++sent; }, [] { return 0; });
    }
    // Events and clock settings made before this call appear in the first listing, because
    // show(true) comes last. Returns false if the skin does not load, and then screen stays null.
    bool start() {
        QByteArray body = skin_from_tables(S::static_tables());
        // The four columns take days or date, time, data set and preset. The header "x" is a
        // placeholder that the screen must overwrite, so a header check cannot pass on the skin's
        // own text.
        body += obj("listbox", "SCHED_LIST", QRect(0, 200, 400, 100),
                    "<column width=\"80\" header=\"x\"/><column width=\"80\"/><column "
                    "width=\"40\"/><column width=\"180\"/>");
        body += dialog_skin("sched_week", W::static_tables(), "SCHED_WEEK_PSET_LIST");
        body += dialog_skin("sched_long", D::static_tables(), "SCHED_LONG_PSET_LIST");
        bench = skin.load(body);
        if (!bench)
            return false;
        screen = std::make_unique<S>(*bench, ctx);
        screen->setup();
        screen->show(true);
        return true;
    }
    tcGuiListbox* list() { return dynamic_cast<tcGuiListbox*>(find(*bench, "SCHED_LIST")); }
    std::vector<QStringList> rows() {
        std::vector<QStringList> r;
        for (int i = 0; i < list()->row_count(); ++i)
            r.push_back(list()->row(i));
        return r;
    }
};

// Runs f inside the next modal dialog's loop, then closes the dialog if f left it open.
void in_next_dialog(const std::function<void(QDialog*)>& f) {
    // A zero timer fires once an event loop runs, which here is the loop of the dialog opened
    // next. So this must be called before the push that opens the dialog, and f is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [f] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d) << "no modal dialog is running";
        f(d);
        // A dialog left open would keep its modal loop running and the test would hang.
        if (d->isVisible())
            d->reject();
    });
}

// A bench press and release on the middle of a named object.
void click(tcBench& b, const char* name) {
    // Goes through the bench's pointer handling, so the press has to find the object by position;
    // calling button_push_callback skips that step.
    const QPoint c = find(b, name)->rect().center();
    b.pointer_press(c.x(), c.y(), 0);
    b.pointer_release(c.x(), c.y());
}

} // namespace

TEST(SchedScreen, ListsByModeAndDayWithTheirTexts) {
    tsSched t;
    // The three weekly events differ in what the last two columns must show: a named preset with a
    // data set, a preset number without a name, and a data set with no preset at all.
    const tsEntry sat = week(0x40, 13, 5, 0, 3 | (2u << 24));
    const tsEntry empty_slot = week(0x02, 0, 0, 0, 40);
    const tsEntry rds_only = week(0x03, 12, 0, 0, ES::NO_PRESET_BIT | (7u << 24));
    const tsEntry feb31{ES::with_date(ES::DATE_DEFAULT_A, 2, 31), 1};
    for (const tsEntry& e : {sat, empty_slot, rds_only, feb31})
        t.sched.append(e);
    t.map.set_global_current(S::GLOBAL_TIME_AMPM, 1); // 12-hour clock
    ASSERT_TRUE(t.start());
    EXPECT_EQ(t.list()->header(0), "Day(s)");
    // The list prints the stored preset number plus one but looks the name up by the stored
    // number, so 3 gives "004 - P3". Hour 0 reads 12 am, hour 12 reads 12 pm and 13:05 reads 01:05
    // pm. The date event is absent in weekly mode.
    EXPECT_EQ(t.rows(), (std::vector<QStringList>{
                            {"______S", "01:05:00 pm", "2", "004 - P3"},
                            {"_M_____", "12:00:00 am", "---", "041 - ????"},
                            {"SM_____", "12:00:00 pm", "7", "--- None ---"},
                        }));
    EXPECT_EQ(state_of(*t.bench, "SCHED_ALL_BTN"), 1);

    // The Saturday event shows under SAT and ALL, not under SUN.
    const struct {
        int button;
        size_t rows;
    } filters[] = {
        {S::SCHED_SAT_BTN, 1}, {S::SCHED_SUN_BTN, 1}, {S::SCHED_MON_BTN, 2}, {S::SCHED_ALL_BTN, 3}};
    // The masks are 0x40, 0x02 and 0x03. Saturday matches the first, Sunday the third, Monday the
    // second and third, and ALL takes the three of them.
    for (const auto& f : filters) {
        t.screen->button_push_callback(f.button, QPoint());
        EXPECT_EQ(t.screen->row_events().size(), f.rows) << f.button;
    }
    t.screen->button_push_callback(S::SCHED_SAT_BTN, QPoint());
    // Saturday and Sunday both leave one row, so the count cannot tell them apart; the contents
    // must be compared too.
    EXPECT_EQ(t.screen->row_events(), std::vector<tsEntry>{sat});
    t.screen->button_push_callback(S::SCHED_SUN_BTN, QPoint());
    EXPECT_EQ(t.screen->row_events(), std::vector<tsEntry>{rds_only});
    EXPECT_EQ(state_of(*t.bench, "SCHED_SUN_BTN"), 1);
    EXPECT_EQ(state_of(*t.bench, "SCHED_ALL_BTN"), 0);

    // Date mode: every date event, whatever the day filter; the day buttons are out of use.
    t.screen->button_push_callback(S::SCHED_LONG_BTN, QPoint());
    EXPECT_EQ(t.list()->header(0), "Date");
    // 31 February is shown as stored, not moved into March. The time comes from DATE_DEFAULT_A,
    // since with_date replaces just month and day.
    EXPECT_EQ(t.rows(), (std::vector<QStringList>{{"Feb 31", "06:00:00 am", "---", "002 - P1"}}));
    EXPECT_EQ(state_of(*t.bench, "SCHED_LONG_BTN"), 1);
    EXPECT_EQ(state_of(*t.bench, "SCHED_SUN_BTN"), 0);
}

TEST(SchedScreen, AddStopsAtTheLimitAndEditAndDeleteNeedARow) {
    tsSched t;
    ASSERT_TRUE(t.start());
    std::vector<tcTouchy::tsRequest> boxes;
    // Records each message box and answers it with accept, so no box waits for a user while the
    // guard lives.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    for (int i = 0; i < 999; ++i)
        t.sched.append(week(0x02, 1, 0, 0, uint32_t(i % 10)));
    // With 999 the dialog opens; OK with a preset chosen makes the new event the 1000th.
    in_next_dialog([&](QDialog*) {
        // The rows start at slot 1, as slot 0 has no preset here, so row 2 stands for preset 3,
        // the number expected in the new entry below.
        static_cast<tcGuiListbox*>(find(*t.bench, "dialog.sched_week.SCHED_WEEK_PSET_LIST"))
            ->select(2, true);
        click(*t.bench, "dialog.sched_week.SCHED_WEEK_OKAY_BTN");
    });
    t.screen->button_push_callback(S::SCHED_ADD_BTN, QPoint());
    ASSERT_EQ(t.sched.get(), 1000);
    // New events go to the end. The days and time were not touched in the dialog, so the default a
    // is stored unchanged.
    EXPECT_EQ(t.sched.entry(999), (tsEntry{ES::WEEK_DEFAULT_A, 3}));
    EXPECT_EQ(t.sent, 1);
    EXPECT_TRUE(boxes.empty());
    // The new event is the selected row.
    ASSERT_GE(t.screen->selected_row(), 0);
    // A row number is a position in the filtered list, not an index in the scheduler, so it is
    // translated through row_events().
    EXPECT_EQ(t.screen->row_events()[size_t(t.screen->selected_row())], t.sched.entry(999));

    // No handler is queued for a dialog this time: at 1000 events the limit is checked before a
    // dialog opens, and one box is the whole answer.
    t.screen->button_push_callback(S::SCHED_ADD_BTN, QPoint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Event Scheduler");
    EXPECT_EQ(boxes[0].text, "You have already defined the maximum number of scheduled events.");
    EXPECT_EQ(t.sched.get(), 1000);

    // With the scheduler emptied and the list refreshed no row is selected, so both buttons answer
    // with a box and no dialog opens.
    t.sched.empty_notice();
    t.screen->refresh_list();
    boxes.clear();
    t.screen->button_push_callback(S::SCHED_EDIT_BTN, QPoint());
    t.screen->button_push_callback(S::SCHED_DEL_BTN, QPoint());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "No Event Selected");
    EXPECT_EQ(boxes[0].text, "You must select an event to edit.");
    EXPECT_EQ(boxes[1].text, "You must select an event to delete.");
}

TEST(SchedScreen, DeleteAndEditActOnEveryCopy) {
    tsSched t;
    const tsEntry a = week(0x02, 6, 0, 0, 1), b = week(0x04, 7, 0, 0, 2);
    for (const tsEntry& e : {a, b, a})
        t.sched.append(e);
    ASSERT_TRUE(t.start());
    t.list()->select(0, true);
    // Editing: one more day, same preset; both copies change.
    in_next_dialog([&](QDialog*) {
        // The dialog opens with the event's own days set, so one click adds Saturday to Monday:
        // mask 0x02 becomes 0x42.
        click(*t.bench, "dialog.sched_week.SCHED_WEEK_SAT_BTN");
        click(*t.bench, "dialog.sched_week.SCHED_WEEK_OKAY_BTN");
    });
    t.screen->button_push_callback(S::SCHED_EDIT_BTN, QPoint());
    const tsEntry a2{a.a | (0x40u << 8), a.b};
    // The copies are replaced where they stand; b keeps its place between them.
    EXPECT_EQ(t.sched.entries(), (std::vector<tsEntry>{a2, b, a2}));
    // The edited event stays selected; deleting it removes both copies.
    t.screen->button_push_callback(S::SCHED_DEL_BTN, QPoint());
    EXPECT_EQ(t.sched.entries(), std::vector<tsEntry>{b});
    // One send for the edit and one for the delete, however many copies changed.
    EXPECT_EQ(t.sent, 2);
}

TEST(SchedDialogs, HourTextsOnBothClocks) {
    const QStringList h12 = tcGuiDialog_sched::hour_texts(true);
    const QStringList h24 = tcGuiDialog_sched::hour_texts(false);
    // The index is the hour itself, 0 to 23, on both clocks, which lets a knob position be used as
    // the hour.
    ASSERT_EQ(h12.size(), 24);
    ASSERT_EQ(h24.size(), 24);
    const struct {
        int hour;
        const char *twelve, *twenty_four;
    } cases[] = {{0, "12 am", "00"},
                 {1, " 1 am", "  01 "},
                 {12, "12 pm", "  12 "},
                 {13, " 1 pm", "  13 "},
                 {23, "11 pm", "  23 "}};
    for (const auto& c : cases) {
        EXPECT_EQ(h12[c.hour], c.twelve);
        EXPECT_EQ(h24[c.hour], c.twenty_four);
    }
}

TEST(SchedDialogs, WeeklyChecksAndStoresTheAction) {
    tsSched t;
    ASSERT_TRUE(t.start());
    std::vector<tcTouchy::tsRequest> boxes;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    // The dialog is driven through its callbacks without a modal loop, so in_next_dialog is not
    // needed and a refused OK can be followed by further input.
    W dlg(*t.bench, *t.bench->find_dialog("sched_week"), t.ctx);
    dlg.setup();
    tcGuiDialogData_sched_week data;
    data.twelve_hour = true;
    dlg.set_data(&data);
    // pre_show fills the controls from the data, so set_data has to come first.
    dlg.pre_show();
    EXPECT_EQ(text_of(*t.bench, "dialog.sched_week.SCHED_WEEK_SUMMARY_LABEL"),
              "_MTWTF_ 06:00:00 am");
    EXPECT_EQ(text_of(*t.bench, "dialog.sched_week.SCHED_WEEK_HOUR_DSPY"), " 6 am");
    dlg.knombo_select_callback(W::SCHED_WEEK_HOUR_KNOB, 13);
    EXPECT_EQ(dlg.summary(), "_MTWTF_ 01:00:00 pm");

    // No preset chosen: refused; no day: refused first.
    dlg.button_push_callback(W::SCHED_WEEK_OKAY_BTN, QPoint());
    // Relies on the ids from MON to FRI being consecutive. Each push turns off one of the five
    // default days, leaving none.
    for (int d = W::SCHED_WEEK_MON_BTN; d <= W::SCHED_WEEK_FRI_BTN; ++d)
        dlg.button_push_callback(d, QPoint());
    dlg.button_push_callback(W::SCHED_WEEK_OKAY_BTN, QPoint());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Entry Error");
    EXPECT_EQ(boxes[0].text, "You must select an event to edit.");
    EXPECT_EQ(boxes[1].text, "You must select one or more days.");

    // "RDS Only" needs no preset: the no-preset bit and the data set are stored.
    dlg.button_push_callback(W::SCHED_WEEK_SAT_BTN, QPoint());
    dlg.knombo_select_callback(W::SCHED_WEEK_TYPE_KNOB, tcGuiDialogData_sched::RDS_ONLY);
    // Knob positions count from 0 and data sets from 1, so position 252 is stored as 253.
    dlg.knombo_select_callback(W::SCHED_WEEK_DSN_KNOB, 252);
    dlg.button_push_callback(W::SCHED_WEEK_OKAY_BTN, QPoint());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(data.event.b, ES::NO_PRESET_BIT | (253u << 24));
    EXPECT_EQ(ES::kind(data.event), ES::KIND_WEEK);
    EXPECT_EQ(ES::days_text(data.event.a), "______S");
    // The hour turned to before the two refusals is still there: a refused OK does not reset the
    // dialog.
    EXPECT_EQ(ES::week_time(data.event.a).hour, 13);
}

TEST(SchedDialogs, DateKeeps31FebruaryAndPresetAndRds) {
    tsSched t;
    ASSERT_TRUE(t.start());
    D dlg(*t.bench, *t.bench->find_dialog("sched_long"), t.ctx);
    dlg.setup();
    tcGuiDialogData_sched_long data;
    data.event.b = 5; // slot 6, shown selected
    dlg.set_data(&data);
    dlg.pre_show();
    EXPECT_EQ(dlg.selected_preset(), 5);
    // Month and day positions also count from 0: 1 is February and 30 is the 31st.
    dlg.knombo_select_callback(D::SCHED_LONG_MON_KNOB, 1);
    dlg.knombo_select_callback(D::SCHED_LONG_DAY_KNOB, 30);
    dlg.knombo_select_callback(D::SCHED_LONG_TYPE_KNOB, tcGuiDialogData_sched::PSET_AND_RDS);
    EXPECT_EQ(dlg.summary(), "Feb 31 06:00:00");
    dlg.button_push_callback(D::SCHED_LONG_OKAY_BTN, QPoint());
    EXPECT_EQ(ES::date_month(data.event.a), 2);
    EXPECT_EQ(ES::date_day(data.event.a), 31);
    EXPECT_EQ(ES::kind(data.event), ES::KIND_DATE);
    // The data set knob was not turned, so its first position, data set 1, goes into the top byte
    // beside preset 5.
    EXPECT_EQ(data.event.b, 5u | (1u << 24));
}
