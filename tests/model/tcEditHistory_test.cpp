// Undo history and the guarded value door: steps, merging, reports that overwrite a step,
// the cap, and a door that refuses while the link is down.

#include "tcEditDoor.h"
#include "tcEditHistory.h"
#include "tcGSVmap.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t A = 0x3100, B = 0x3101, C = 0x3102;

TEST(EditHistory, BurstOfOneParameterMergesWithinHalfASecond) {
    tcEditHistory h;
    // Steps of one turn 100 ms apart, each closed as the event loop would.
    for (uint32_t i = 0; i < 5; ++i) {
        h.record(A, false, 10 + i, 11 + i, "Gain", i * 100);
        h.close_step();
    }
    ASSERT_EQ(h.undo_count(), 1u);
    EXPECT_EQ(h.undo_steps().back().edits[0].before, 10u);
    EXPECT_EQ(h.undo_steps().back().edits[0].after, 15u);
    // 501 ms later the same knob makes a new step; another knob always does.
    h.record(A, false, 15, 16, "Gain", 400 + 501);
    h.close_step();
    h.record(B, false, 1, 2, "Other", 950);
    h.close_step();
    EXPECT_EQ(h.undo_count(), 3u);
    EXPECT_EQ(h.undo_label(), "Other");

    // A burst that returns to where it began leaves no step.
    tcEditHistory back;
    back.record(A, false, 5, 6, "Gain", 0);
    back.close_step();
    back.record(A, false, 6, 5, "Gain", 100);
    back.close_step();
    EXPECT_FALSE(back.can_undo());
}

TEST(EditHistory, OneActionOfSeveralParametersIsOneStepUndoneInReverse) {
    tcEditHistory h;
    // A tweeker position: its own parameter and two it drags along.
    h.record(A, false, 0, 1, "Tweeker", 0);
    h.record(B, false, 20, 22, "B", 0);
    h.record(C, false, 7, 5, "C", 0);
    h.close_step();
    ASSERT_EQ(h.undo_count(), 1u);
    EXPECT_EQ(h.undo_label(), "Tweeker");
    tcEditHistory::tsStep s;
    ASSERT_TRUE(h.take_undo(&s));
    EXPECT_EQ(s.edits.size(), 3u);
    EXPECT_TRUE(h.can_redo());
    EXPECT_EQ(h.redo_label(), "Tweeker");
    ASSERT_TRUE(h.take_redo(&s));
    EXPECT_EQ(h.undo_count(), 1u);
    // A new edit after an undo clears what could be redone.
    h.take_undo(&s);
    h.record(B, false, 20, 21, "B", 5000);
    h.close_step();
    EXPECT_FALSE(h.can_redo());
}

TEST(EditHistory, ProcessorReportDropsOnlyOverwrittenSteps) {
    tcEditHistory h;
    h.record(A, false, 1, 2, "A", 0);
    h.close_step();
    h.record(B, false, 1, 2, "B", 1000);
    h.close_step();
    h.record(A, false, 2, 3, "A", 2000);
    h.close_step();
    // A reconnect reports the values we left: nothing is dropped.
    h.reported(A, false, 3);
    h.reported(B, false, 2);
    h.reported(C, false, 99); // never edited here
    EXPECT_EQ(h.undo_count(), 3u);
    // Another GUI moves A: both steps holding A go, B stays.
    h.reported(A, false, 40);
    ASSERT_EQ(h.undo_count(), 1u);
    EXPECT_EQ(h.undo_label(), "B");
    // The same id as a global is another parameter.
    h.reported(B, true, 77);
    EXPECT_EQ(h.undo_count(), 1u);
    // An undone step is overwritten when the report differs from its "before".
    tcEditHistory::tsStep s;
    h.take_undo(&s);
    h.reported(B, false, 1);
    EXPECT_TRUE(h.can_redo());
    h.reported(B, false, 9);
    EXPECT_FALSE(h.can_redo());
}

TEST(EditHistory, HoldsTwoHundredStepsAndClears) {
    tcEditHistory h;
    for (uint32_t i = 0; i < 250; ++i) {
        h.record(uint16_t(A + (i % 2)), false, i, i + 1, "p", i * 1000);
        h.close_step();
    }
    EXPECT_EQ(h.undo_count(), tcEditHistory::MAX_STEPS);
    // The oldest went first.
    EXPECT_EQ(h.undo_steps().front().edits[0].before, 50u);
    h.clear();
    EXPECT_FALSE(h.can_undo());
    EXPECT_FALSE(h.can_redo());
}

TEST(EditDoor, RefusesWhileGuardedRecordsOtherwiseAndAppliesSteps) {
    tcLiveSettings live;
    GLOBALS globals;
    tcGSVmap inner(&live, &globals);
    tcEditHistory h;
    tcEditDoor door(inner, h);
    bool online = false;
    int refused = 0;
    door.set_guard([&] { return online; });
    door.set_refused_hook([&] { ++refused; });

    const uint32_t start = inner.preset_current(A);
    EXPECT_EQ(door.set_preset_current(A, start + 3), -1);
    EXPECT_EQ(inner.preset_current(A), start) << "a refused edit must not be stored";
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(h.step_open());

    online = true;
    ASSERT_EQ(door.set_preset_current(A, start + 3), 0);
    h.close_step();
    ASSERT_TRUE(h.can_undo());
    EXPECT_EQ(h.undo_label(), inner.preset_name(A));

    tcEditHistory::tsStep s;
    h.take_undo(&s);
    online = false;
    EXPECT_FALSE(door.apply(s, true));
    EXPECT_EQ(inner.preset_current(A), start + 3);
    online = true;
    EXPECT_TRUE(door.apply(s, true));
    EXPECT_EQ(inner.preset_current(A), start);
    EXPECT_FALSE(h.step_open()) << "applying a step is not a new edit";
}

} // namespace
