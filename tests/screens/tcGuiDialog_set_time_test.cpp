// The clock dialog on a bench built from its own tables: the zone table and the nearest zone,
// the source chosen from what the processor reports, visibility by source, the PC clock label,
// the 12/24-hour switch, and the clock-set message for each source.

#include "screens_table_skin.h"
#include "tcGuiDialog_set_time.h"
#include "tcTouchy.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

using T = tcGuiDialog_set_time;

// Bench, dialog and fake processor for one test. A test fills proc and the map first, then calls
// start(), because pre_show() runs in there; after that it drives the dialog by calling its
// callbacks directly and reads the results from the bench's controls or from sent. The callbacks
// given to ctx and to the dialog capture this, so the fixture has to stay where it was built. dlg
// is declared after bench and ctx and is therefore destroyed before them.
struct tsClock {
    tcFakeMap map{{{T::GLOBAL_TIME_AMPM, global(0, 0, 1)}}};
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<T> dlg;
    tsScreenProcClockState proc;
    std::vector<tcApMessages::tsClockSet> sent;
    // The computer: 15 March 2026, 13:04:05 at UTC + 05:30.
    QDateTime pc{QDate(2026, 3, 15), QTime(13, 4, 5), Qt::OffsetFromUTC, 5 * 3600 + 30 * 60};

    // Returns false when the skin does not load, leaving dlg null, so callers wrap it in
    // ASSERT_TRUE.
    bool start() {
        ctx.map = &map;
        ctx.proc_clock_state = [this] { return proc; };
        ctx.send_clock_set = [this](const tcApMessages::tsClockSet& c) { sent.push_back(c); };
        bench = skin.load("<dialog id=\"set_time\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">" +
                          skin_from_tables(T::static_tables()) + "</dialog>");
        if (!bench)
            return false;
        dlg = std::make_unique<T>(*bench, *bench->find_dialog("set_time"), ctx);
        dlg->setup();
        // Set before pre_show(), so the fixed time is already in place when the dialog is first
        // filled. The lambda reads pc at each call, which lets a test move the computer's clock
        // later.
        dlg->set_pc_clock([this] { return pc; });
        dlg->pre_show();
        return true;
    }
    bool shown(const char* name) {
        return screentest::shown(*bench, (QByteArray("dialog.set_time.") + name).constData());
    }
    QString text(const char* name) {
        return text_of(*bench, (QByteArray("dialog.set_time.") + name).constData());
    }
};

} // namespace

TEST(ClockDialog, ZoneTableAndNearestZone) {
    // A zone is a signed number, hours times 100 plus minutes: 545 is 5 h 45 min, not 545 minutes.
    EXPECT_EQ(T::zone_text(545), "UTC + 05:45");
    EXPECT_EQ(T::zone_text(-930), "UTC - 09:30");
    EXPECT_EQ(T::zone_text(0), "UTC + 00:00");
    // Distance is taken between these numbers as they stand: 550 is 5 away from 545, and 610 is 10
    // away from 600. -4000 is 2800 away from -1200, beyond the limit, so it falls back to 0.
    const struct {
        int zone;
        int shown_as;
    } cases[] = {{545, 545},
                 {-330, -330},
                 {1400, 1400},
                 {-1200, -1200},
                 // not in the table: the nearest entry
                 {550, 545},
                 {-340, -330},
                 {1500, 1400},
                 {610, 600},
                 // nothing within 2400: UTC
                 {-4000, 0},
                 {9999, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(T::ZONE_TABLE[T::zone_index(c.zone)], c.shown_as) << c.zone;
    // Qt gives the offset in seconds: -18000 s is -5 h, hence -500. In the next case -12600 s is
    // -3 h 30 min and must give -330, not -350 for three and a half hours.
    EXPECT_EQ(T::pc_zone(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, -5 * 3600)),
              -500);
    EXPECT_EQ(T::pc_zone(
                  QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, -(3 * 3600 + 1800))),
              -330);
}

TEST(ClockDialog, StartsFromTheProcessorAndShowsBySource) {
    tsClock t;
    // Differs from the computer's 05:30, so the processor's zone and the PC label's zone can't be
    // mistaken for each other below.
    t.proc.time_zone = 545;
    ASSERT_TRUE(t.start());
    // Not synchronised: "PC Clock", which hides the date, time and zone knobs.
    EXPECT_EQ(t.dlg->source(), T::SRC_PC);
    EXPECT_EQ(t.text("SETTIME_TZONE_DSPY"), "UTC + 05:45");
    for (const char* n :
         {"SETTIME_MON_KNOB", "SETTIME_HOUR_KNOB", "SETTIME_TZONE_KNOB", "SETTIME_SNTPADDR_EDIT"})
        EXPECT_FALSE(t.shown(n)) << n;
    EXPECT_TRUE(t.shown("SETTIME_PC_TIME_LABEL"));
    EXPECT_EQ(t.text("SETTIME_PC_TIME_LABEL"), "Mar 15, 2026 13:04:05");
    EXPECT_EQ(t.text("SETTIME_PC_TZONE_LABEL"), "Time Zone: UTC + 05:30");
    // The label follows the computer's clock on every tick.
    t.pc = t.pc.addSecs(1);
    t.dlg->tick();
    EXPECT_EQ(t.text("SETTIME_PC_TIME_LABEL"), "Mar 15, 2026 13:04:06");

    // Each row gives a source and the control groups it shows; one or two controls stand for each
    // group. The zone knob has its own column because SNTP keeps it while hiding the date and time
    // knobs.
    const struct {
        int source;
        bool knobs, zone, sntp, pc;
    } rows[] = {{T::SRC_MANUAL, true, true, false, false},
                {T::SRC_SNTP, false, true, true, false},
                {T::SRC_PC, false, false, false, true}};
    for (const auto& r : rows) {
        t.dlg->knombo_select_callback(T::SETTIME_ADJ_KNOB, r.source);
        EXPECT_EQ(t.shown("SETTIME_DAY_KNOB"), r.knobs) << r.source;
        EXPECT_EQ(t.shown("SETTIME_SEC_DSPY"), r.knobs) << r.source;
        EXPECT_EQ(t.shown("SETTIME_TZONE_KNOB"), r.zone) << r.source;
        EXPECT_EQ(t.shown("SETTIME_SNTPADDR_LABEL"), r.sntp) << r.source;
        EXPECT_EQ(t.shown("SETTIME_PC_PROMPT_LABEL"), r.pc) << r.source;
    }
}

TEST(ClockDialog, TwelveHourSwitchKeepsTheHour) {
    tsClock t;
    t.proc.time = {26, 3, 1, 0, 0, 0};
    t.proc.time.hour = 13;
    ASSERT_TRUE(t.start());
    t.dlg->knombo_select_callback(T::SETTIME_ADJ_KNOB, T::SRC_MANUAL);
    EXPECT_EQ(t.text("SETTIME_HOUR_DSPY"), "13");
    // Index 0 of this knob is the 12-hour format, the reverse of the stored global, which is 1 for
    // it.
    t.dlg->knombo_select_callback(T::SETTIME_24HR_KNOB, 0);
    EXPECT_TRUE(t.dlg->twelve_hour());
    // The knob's display pads the hour with a blank, while the PC label below pads it with a zero.
    EXPECT_EQ(t.text("SETTIME_HOUR_DSPY"), " 1 pm");
    EXPECT_EQ(t.text("SETTIME_PC_TIME_LABEL"), "Mar 15, 2026 01:04:05 pm");
    // OK stores the clock format.
    t.dlg->button_push_callback(T::SETTIME_OKAY_BTN, QPoint());
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.map.value(T::GLOBAL_TIME_AMPM), 1u);
    // The message stays in 24-hour form: 13 goes out although the display reads 1 pm.
    EXPECT_EQ(t.sent[0].hour, 13);
}

TEST(ClockDialog, MessageForEachSource) {
    tsClock t;
    // Synchronised processor at 2026-07-04 23:59:58, UTC - 04:00, server 10.1.2.3.
    t.proc.time.year = 26;
    // The processor's year has two digits; 26 set above becomes 2026 in the message.
    t.proc.time.month = 7;
    t.proc.time.day = 4;
    t.proc.time.hour = 23;
    t.proc.time.minute = 59;
    t.proc.time.second = 58;
    t.proc.time_zone = -400;
    t.proc.synchronised = true;
    // The first octet sits in the highest byte: 0A 01 02 03 is 10.1.2.3.
    t.proc.sntp_server = 0x0A010203;
    ASSERT_TRUE(t.start());
    EXPECT_EQ(t.dlg->source(), T::SRC_SNTP);
    EXPECT_EQ(t.text("SETTIME_SNTPADDR_EDIT"), "10.1.2.3");
    t.dlg->editbox_enter_callback(T::SETTIME_SNTPADDR_EDIT, "192.168.1.300"); // refused
    // Blanks around the address are dropped and leading zeros removed, so 001 becomes 1.
    t.dlg->editbox_enter_callback(T::SETTIME_SNTPADDR_EDIT, " 192.168.001.20 ");
    EXPECT_EQ(t.text("SETTIME_SNTPADDR_EDIT"), "192.168.1.20");

    // SNTP: the processor's own time, synchronised, the server and the zone knob.
    tcApMessages::tsClockSet c = t.dlg->clock_set();
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.month, 7);
    EXPECT_EQ(c.day, 4);
    EXPECT_EQ(c.day_of_week, 6); // a Saturday
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.second, 58);
    EXPECT_EQ(c.sync_mode, 1);
    EXPECT_EQ(c.sync_value, 0xC0A80114u);
    EXPECT_EQ(c.time_zone, -400);

    // PC clock: the computer's time and its own zone, not synchronised.
    t.dlg->knombo_select_callback(T::SETTIME_ADJ_KNOB, T::SRC_PC);
    // clock_set() only builds the message; sent stays empty until OK is accepted, which the check
    // after the refusal relies on.
    c = t.dlg->clock_set();
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.hour, 13);
    EXPECT_EQ(c.sync_mode, 0);
    EXPECT_EQ(c.time_zone, 530);

    // Manual: what the knobs say, the zone from its knob; 31 February is refused on OK.
    std::vector<tcTouchy::tsRequest> boxes;
    // Answers message boxes in the user's place and records them. It is declared after boxes,
    // which it captures by reference, so it goes first.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    t.dlg->knombo_select_callback(T::SETTIME_ADJ_KNOB, T::SRC_MANUAL);
    // Knob indexes count from 0: month 1 is February and day 30 is the 31st.
    t.dlg->knombo_select_callback(T::SETTIME_MON_KNOB, 1);
    t.dlg->knombo_select_callback(T::SETTIME_DAY_KNOB, 30);
    // The zone knob takes a position in ZONE_TABLE, so the zone number is converted first.
    t.dlg->knombo_select_callback(T::SETTIME_TZONE_KNOB, T::zone_index(545));
    t.dlg->button_push_callback(T::SETTIME_OKAY_BTN, QPoint());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Entry Error");
    EXPECT_TRUE(t.sent.empty());
    // Index 27 is the 28th, which February 2026 has, so the same OK now sends one message.
    t.dlg->knombo_select_callback(T::SETTIME_DAY_KNOB, 27);
    t.dlg->button_push_callback(T::SETTIME_OKAY_BTN, QPoint());
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.sent[0].month, 2);
    EXPECT_EQ(t.sent[0].day, 28);
    EXPECT_EQ(t.sent[0].year, 2026);
    EXPECT_EQ(t.sent[0].sync_mode, 0);
    EXPECT_EQ(t.sent[0].time_zone, 545);
}
