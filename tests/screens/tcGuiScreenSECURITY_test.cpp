// The security screen: lamps, button and label visibility for every password state, the
// button captions, and which action each button asks the application for.

#include "screens_table_skin.h"
#include "tcGuiScreenSECURITY.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace screentest;

namespace {

using S = tcGuiScreenSECURITY;

// The arrays are indexed by password class: 1 is the processing password and 2 the output one. The
// callbacks read them at call time, so a test can change them while the screen is up.
struct tsSecurity {
    bool has[3] = {false, false, false};
    bool locked[3] = {false, false, false};
    std::vector<std::pair<int, int>> actions;
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<S> screen;

    tsSecurity() {
        // Indexes the array directly, so cls must be 0 to 2; class_locked below answers false for
        // a class other than 1 or 2.
        ctx.has_password = [this](int cls) { return has[cls]; };
        ctx.class_locked = [this](int cls) { return cls == 1 || cls == 2 ? locked[cls] : false; };
        ctx.security_action = [this](int action, int cls) { actions.emplace_back(action, cls); };
    }
    bool start() {
        bench = skin.load(skin_from_tables(S::static_tables()));
        if (!bench)
            return false;
        screen = std::make_unique<S>(*bench, ctx);
        screen->setup();
        screen->show(true);
        return true;
    }
};

TEST(SecurityScreen, ShowsEachPasswordsStateAndOnlyTheButtonsThatApply) {
    const struct {
        bool proc_has, proc_locked, outp_has, outp_locked;
    } rows[] = {
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, true},
    };
    tsSecurity t;
    ASSERT_TRUE(t.start());
    tcTestBench& b = *t.bench;
    // One screen goes through all the rows, so controls must also change back. access_changed()
    // makes it read the callbacks again.
    for (const auto& r : rows) {
        t.has[1] = r.proc_has;
        t.locked[1] = r.proc_locked;
        t.has[2] = r.outp_has;
        t.locked[2] = r.outp_locked;
        t.screen->access_changed();
        const std::string row = std::to_string(r.proc_has) + std::to_string(r.proc_locked) +
                                std::to_string(r.outp_has) + std::to_string(r.outp_locked);
        // The lamp shows 1 for unlocked, and that includes a class with no password, as in the
        // first row.
        EXPECT_EQ(state_of(b, "SECURITY_PROC_LAMP"), r.proc_locked ? 0 : 1) << row;
        EXPECT_EQ(state_of(b, "SECURITY_OUTP_LAMP"), r.outp_locked ? 0 : 1) << row;
        EXPECT_EQ(shown(b, "SECURITY_PROC_LOCK_BTN"), r.proc_has) << row;
        EXPECT_EQ(shown(b, "SECURITY_PROC_LOCK_LABEL"), r.proc_has) << row;
        EXPECT_EQ(shown(b, "SECURITY_OUTP_LOCK_BTN"), r.outp_has) << row;
        // One password of either class is enough for the clear button, since there is then
        // something to clear.
        EXPECT_EQ(shown(b, "SECURITY_CLEAR_BTN"), r.proc_has || r.outp_has) << row;
        EXPECT_EQ(shown(b, "SECURITY_CLEAR_LABEL"), r.proc_has || r.outp_has) << row;
        EXPECT_TRUE(shown(b, "SECURITY_PROC_SET_BTN")) << row;
        // The caption is checked even in the row where the button is hidden: not locked means
        // "LOCK".
        EXPECT_EQ(text_of(b, "SECURITY_PROC_LOCK_BTN"), r.proc_locked ? "UNLOCK" : "LOCK") << row;
    }
}

TEST(SecurityScreen, ButtonsAskForTheirAction) {
    tsSecurity t;
    t.has[1] = t.has[2] = true;
    ASSERT_TRUE(t.start());
    const struct {
        int id, action, cls;
    } rows[] = {
        {S::SECURITY_PROC_LOCK_BTN, SECURITY_LOCK, 1},
        {S::SECURITY_OUTP_LOCK_BTN, SECURITY_LOCK, 2},
        {S::SECURITY_PROC_SET_BTN, SECURITY_CHANGE, 1},
        {S::SECURITY_OUTP_SET_BTN, SECURITY_CHANGE, 2},
        {S::SECURITY_CLEAR_BTN, SECURITY_CLEAR, 0},
    };
    // The callbacks are called directly, in table order, so actions must come out in the same
    // order.
    for (const auto& r : rows)
        t.screen->button_push_callback(r.id, QPoint());
    // Must be an assertion that stops the test, because the loop below indexes actions. Clearing
    // is asked for with class 0, as it belongs to neither password alone.
    ASSERT_EQ(t.actions.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t.actions[i].first, rows[i].action) << i;
        EXPECT_EQ(t.actions[i].second, rows[i].cls) << i;
    }
}

} // namespace
