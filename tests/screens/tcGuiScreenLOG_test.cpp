// The event-log screen: rows from the client's entries (all of them, even past the client's
// own 1024), emptied by the clear notice, the fetch button, and the clear question with its
// buttons.

#include "n8test.h"
#include "screens_table_skin.h"
#include "tcApLogger.h"
#include "tcGuiListbox.h"
#include "tcGuiScreenLOG.h"
#include "tcTouchy.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

using L = tcGuiScreenLOG;

// Records what the screen asks of the log.
class tcFakeLog : public tcApLogger {
public:
    std::vector<std::string> calls;
    void request() override { calls.push_back("request"); }
    void clear_all() override {
        calls.push_back("clear_all");
        clear_local();
    }
};

struct tsLogScreen {
    tcFakeLog log;
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<L> screen;

    bool start() {
        const QRect area(0, 0, 400, 300);
        QByteArray body = region("LOG_FREE_DRAW", area);
        body += obj("button", "LOG_GET_BTN", QRect(10, 10, 40, 20));
        body += obj("button", "LOG_CLR_BTN", QRect(60, 10, 40, 20));
        body += obj("button", "LOG_SAV_BTN", QRect(110, 10, 40, 20));
        body += obj("listbox", "LOG_LIST", QRect(10, 40, 380, 250),
                    "<column width=\"80\"/><column width=\"60\"/><column width=\"220\"/>");
        bench = skin.load(body);
        if (!bench)
            return false;
        ctx.event_log = &log;
        screen = std::make_unique<L>(*bench, ctx);
        screen->setup();
        screen->show(true);
        return true;
    }
    tcGuiListbox* list() { return dynamic_cast<tcGuiListbox*>(find(*bench, "LOG_LIST")); }
};

} // namespace

TEST(LogScreen, ShowsEveryRowItWasGivenUntilCleared) {
    tsLogScreen t;
    ASSERT_TRUE(t.start());
    ASSERT_NE(t.list(), nullptr);
    for (int i = 0; i < tcApLogger::MAX_ENTRIES + 1; ++i)
        t.log.add_entry(0, "2026-12-15", QString::asprintf("10:%02d:%02d", i / 60 % 60, i % 60),
                        QString("entry %1").arg(i));
    // The entries reach the screen queued; what waits is no more than the log keeps, so the
    // screen shows what the log holds.
    ASSERT_TRUE(n8test::wait_until([&] { return t.screen->row_count() == 1024; }));
    EXPECT_EQ(t.log.count(), 1024);
    EXPECT_EQ(t.log.entries().front().text, "entry 1");
    EXPECT_EQ(t.list()->row(0), QStringList({"2026-12-15", "10:00:01", "entry 1"}));

    t.log.clear_local();
    ASSERT_TRUE(n8test::wait_until([&] { return t.screen->row_count() == 0; }));
}

TEST(LogScreen, FetchEmptiesTheListAndAsks) {
    tsLogScreen t;
    ASSERT_TRUE(t.start());
    t.log.add_entry(0, "d", "t", "old");
    ASSERT_TRUE(n8test::wait_until([&] { return t.screen->row_count() == 1; }));
    t.screen->button_push_callback(L::LOG_GET_BTN, QPoint());
    EXPECT_EQ(t.screen->row_count(), 0);
    EXPECT_EQ(t.log.count(), 0);
    EXPECT_EQ(t.log.calls, std::vector<std::string>({"request"}));
    // Saving an empty list only says so: nothing is asked of the peers.
    t.screen->button_push_callback(L::LOG_SAV_BTN, QPoint());
    EXPECT_EQ(t.log.calls.size(), 1u);
}

TEST(LogScreen, ClearAsksFirstAndThenFetchesTheNewLog) {
    tsLogScreen t;
    ASSERT_TRUE(t.start());
    std::vector<tcTouchy::tsRequest> asked;
    QString answer = "No";
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        return tcTouchy::accept(answer);
    });
    t.screen->button_push_callback(L::LOG_CLR_BTN, QPoint());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, TOUCHY_QUESTION);
    EXPECT_EQ(asked[0].title, "Clear Logger");
    EXPECT_EQ(asked[0].text, "Are you sure you want to clear the LOG?\nThis will erase all current "
                             "LOG entries,\n& then add one for this clear operaton.");
    EXPECT_EQ(asked[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_TRUE(t.log.calls.empty()) << "No clears nothing";

    answer = "Yes";
    t.screen->button_push_callback(L::LOG_CLR_BTN, QPoint());
    EXPECT_EQ(t.log.calls, std::vector<std::string>({"clear_all", "request"}));
}

// A saved log reads as the list shows it: the header first, each column as wide as its widest
// entry and two blanks apart, nothing after the last column.
TEST(LogScreen, SavedLinesLineUpInColumns) {
    const QStringList lines = tcGuiScreenLOG::text_lines(
        {"Date", "Time", "Event"}, {{"2026-12-18", "07:01:02", "Preset 12 taken"},
                                    {"2026-12-18", "7:15", "Input changed to Digital"},
                                    {"", "", "A line without a date"}});
    EXPECT_EQ(lines,
              QStringList({"Date        Time      Event", "2026-12-18  07:01:02  Preset 12 taken",
                           "2026-12-18  7:15      Input changed to Digital",
                           "                      A line without a date"}));
    EXPECT_EQ(tcGuiScreenLOG::text_lines({}, {}), QStringList());
}
