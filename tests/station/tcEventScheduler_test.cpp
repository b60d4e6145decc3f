// The mirrored event list: receiving with the first/last flags and the 1000-entry limit, the
// empty-list notice, edits on duplicates, the day test, sending in blocks, and the list texts.

#include "tcEventScheduler.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using E = tcEventScheduler;
using tsEntry = E::tsEntry;

namespace {

tsEntry week(uint32_t days, int h, int m, int s, uint32_t b = 0) {
    return {E::with_week_time(E::KIND_WEEK | (days << 8), {h, m, s}), b};
}

} // namespace

TEST(tcEventScheduler, ReceiveReplacesTheListAndStopsAtTheLimit) {
    E sched;
    QSignalSpy spy(&sched, &E::sig_new_events);
    sched.append(week(1, 1, 0, 0));
    sched.append(week(2, 2, 0, 0));
    // A new transfer empties the list at its first entry; 1005 entries keep the first 1000.
    for (int i = 0; i < 1005; ++i)
        sched.receive({uint32_t(i), 7}, i == 0, i == 1004);
    EXPECT_EQ(sched.get(), 1000);
    EXPECT_EQ(sched.entry(999).a, 999u);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(sched.append(week(1, 0, 0, 0)));
    // Outside the count every index reads as the empty slot.
    for (int index : {-1, 1000, 5000})
        EXPECT_EQ(sched.entry(index), (tsEntry{E::EMPTY_A, 0})) << index;

    sched.empty_notice();
    EXPECT_EQ(sched.get(), 0);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(sched.entry(0), (tsEntry{E::EMPTY_A, 0}));
}

TEST(tcEventScheduler, EditsActOnEveryCopyAndCloseUp) {
    E sched;
    const tsEntry a = week(0x02, 6, 0, 0, 3), b = week(0x40, 7, 0, 0, 4);
    // The same time word with another preset is a different event.
    const tsEntry a_other = {a.a, 9};
    for (const tsEntry& e : {a, b, a, a_other, b})
        sched.append(e);
    const tsEntry a2 = week(0x02, 6, 30, 0, 3);
    EXPECT_EQ(sched.replace(a, a2), 2);
    EXPECT_EQ(sched.entry(0), a2);
    EXPECT_EQ(sched.entry(2), a2);
    EXPECT_EQ(sched.entry(3), a_other);

    EXPECT_EQ(sched.remove(b), 2);
    ASSERT_EQ(sched.get(), 3);
    EXPECT_EQ(sched.entries(), (std::vector<tsEntry>{a2, a2, a_other}));
    EXPECT_EQ(sched.entry(3), (tsEntry{E::EMPTY_A, 0}));
}

TEST(tcEventScheduler, DayTestAndSending) {
    const tsEntry saturday = week(0x40, 12, 0, 0);
    EXPECT_TRUE(E::day_test(E::ALL_DAYS, saturday));
    EXPECT_TRUE(E::day_test(64, saturday));
    EXPECT_FALSE(E::day_test(1, saturday));

    E sched;
    std::vector<std::vector<tsEntry>> sent;
    sched.set_link(
        [&](const std::vector<tsEntry>& list) {
            sent.push_back(list);
            return 0;
        },
        nullptr);
    EXPECT_EQ(sched.send_list(), 0); // an empty list still goes out
    sched.append(saturday);
    sched.send_list();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].empty());
    EXPECT_EQ(sent[1], std::vector<tsEntry>{saturday});
    EXPECT_LT(sched.request_list(), 0); // no link to ask
}

TEST(tcEventScheduler, ListTexts) {
    const auto name = [](int slot, QString* out) {
        if (slot != 4)
            return false;
        *out = QStringLiteral("Morning Drive");
        return true;
    };
    const uint32_t nopreset = E::NO_PRESET_BIT;
    const struct {
        tsEntry e;
        bool twelve;
        QStringList texts;
    } cases[] = {
        {{E::WEEK_DEFAULT_A, 4 | (2u << 24)},
         false,
         {"_MTWTF_", "06:00:00", "2", "005 - Morning Drive"}},
        {week(0x41, 0, 5, 9, 7), true, {"S_____S", "12:05:09 am", "---", "008 - ????"}},
        {week(0x7F, 12, 0, 0, nopreset | (3u << 24)),
         true,
         {"SMTWTFS", "12:00:00 pm", "3", "--- None ---"}},
        {week(0x01, 13, 1, 2, 4), true, {"S______", "01:01:02 pm", "---", "005 - Morning Drive"}},
        {{E::with_date(E::DATE_DEFAULT_A, 2, 31), 4},
         false,
         {"Feb 31", "06:00:00", "---", "005 - Morning Drive"}},
        {{E::with_date_time(E::with_date(E::DATE_DEFAULT_A, 12, 24), {23, 59, 58}), 159},
         true,
         {"Dec 24", "11:59:58 pm", "---", "160 - ????"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(E::entry_texts(c.e, c.twelve, name), c.texts) << c.texts.join(' ').toStdString();
    // The date defaults carry the kind and 1 January 06:00:00.
    EXPECT_EQ(E::date_month(E::DATE_DEFAULT_A), 1);
    EXPECT_EQ(E::date_day(E::DATE_DEFAULT_A), 1);
    EXPECT_EQ(E::date_time(E::DATE_DEFAULT_A).hour, 6);
}
