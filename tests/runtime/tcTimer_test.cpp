#include "tcTick.h"
#include "tcTimer.h"

#include <gtest/gtest.h>

namespace {
// A system tick counter the test moves by hand.
uint32_t g_fake_now = 0;
uint32_t fake_source() {
    return g_fake_now;
}

class FakeClock : public ::testing::Test {
protected:
    void SetUp() override { set(0); }
    void TearDown() override { tc_tick_set_source_for_test(nullptr); }
    static void set(uint32_t system_ms) {
        g_fake_now = system_ms;
        tc_tick_set_source_for_test(&fake_source);
    }
};
} // namespace

TEST_F(FakeClock, TickBaseStartsAtZeroAndSurvivesTheWrap) {
    set(0xFFFFFF00u); // the system counter is about to wrap
    EXPECT_EQ(tc_tick_ms(), 0u);
    g_fake_now += 0x80;
    const uint32_t a = tc_tick_ms();
    g_fake_now += 0x100; // crosses 2^32
    const uint32_t b = tc_tick_ms();
    EXPECT_EQ(a, 0x80u);
    EXPECT_EQ(b, 0x180u);
    EXPECT_EQ(tc_tick_elapsed(a, b), 0x100u);
    EXPECT_EQ(tc_tick_elapsed(b, b), 0u);
    EXPECT_EQ(tc_tick_elapsed(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST_F(FakeClock, TimerExpiresAtItsDeadlineAndReportsRemaining) {
    tcTimer t;
    uint32_t left = 1;
    EXPECT_FALSE(t.expired(&left)) << "never started";
    EXPECT_EQ(left, 0u);

    t.start(1000);
    g_fake_now += 400;
    EXPECT_FALSE(t.expired(&left));
    EXPECT_EQ(left, 600u);
    g_fake_now += 600;
    EXPECT_TRUE(t.expired(&left));
    EXPECT_EQ(left, 0u);
    g_fake_now += 5000; // long past: the wrapped difference still reads as expired
    EXPECT_TRUE(t.expired());

    t.stop();
    EXPECT_FALSE(t.expired());
}

TEST_F(FakeClock, TimerPeriodIsClampedToOneDay) {
    tcTimer t;
    t.start(100000000u);
    EXPECT_EQ(t.period(), tcTimer::MAX_PERIOD_MS);
    g_fake_now += tcTimer::MAX_PERIOD_MS - 1;
    EXPECT_FALSE(t.expired());
    g_fake_now += 1;
    EXPECT_TRUE(t.expired());
}

TEST_F(FakeClock, TimerWorksAcrossTheCounterWrap) {
    (void)tc_tick_ms();            // base at system tick 0
    g_fake_now = 0xFFFFFFFFu - 10; // the program tick base is 11 ms from wrapping
    tcTimer t;
    t.start(100);
    g_fake_now += 50; // the deadline lies beyond the wrap
    EXPECT_FALSE(t.expired());
    g_fake_now += 50;
    EXPECT_TRUE(t.expired());
}
