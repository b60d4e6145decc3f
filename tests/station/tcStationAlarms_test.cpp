// The alarm rules on a test clock: silence runs from tables of level sequences (gaps, bursts,
// recovery, exact thresholds), stalled meters holding a run, the temperature, test tone and
// link rules, meter messages as bytes, the seconds kept per state, and the names and texts
// that the app and the monitoring tools print.

#include "tcStationAlarms.h"

#include "tcMeterDecoder.h"
#include "tcMeterRecv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using A = tcStationAlarms;

namespace {

constexpr int kFrameMs = 50; // 20 meter messages a second, as a processor sends them
constexpr float kMusic = -18.0f;

// A piece of programme: this long at this level on the FM output.
struct tsStep {
    double seconds;
    float fm_db;
};

struct tsSeen {
    int rule, from, to;
    double at_s; // since the sequence began
    double run_s;
    bool operator==(const tsSeen& o) const {
        return rule == o.rule && from == o.from && to == o.to && std::abs(at_s - o.at_s) < 1e-6 &&
               std::abs(run_s - o.run_s) < 1e-6;
    }
};

std::ostream& operator<<(std::ostream& os, const tsSeen& s) {
    return os << A::rule_id(s.rule) << ' ' << A::state_name(s.from) << "->" << A::state_name(s.to)
              << " at " << s.at_s << " s, run " << s.run_s << " s";
}

class StationAlarmsTest : public ::testing::Test {
protected:
    void make(const A::tsConfig& cfg = A::tsConfig()) {
        m_alarms = std::make_unique<A>(cfg, [this] { return m_now; });
        m_start = m_now;
        m_seen.clear();
        m_alarms->set_listener([this](const A::tsChange& c) {
            m_seen.push_back({c.rule, c.from, c.to, double(c.at_ms - m_start) / 1000.0, c.run_s});
        });
    }
    // Meter frames every 50 ms: FM at the step's level, HD and input with music.
    void play(const std::vector<tsStep>& steps) {
        for (const tsStep& s : steps) {
            const int frames = int(std::lround(s.seconds * 1000 / kFrameMs));
            for (int i = 0; i < frames; ++i) {
                m_alarms->feed_levels(s.fm_db, kMusic, kMusic, 41.0f, false);
                m_now += kFrameMs;
            }
        }
        m_alarms->evaluate();
    }
    void advance(double seconds) {
        m_now += int64_t(std::llround(seconds * 1000));
        m_alarms->evaluate();
    }
    std::vector<tsSeen> seen_of(int rule) const {
        std::vector<tsSeen> out;
        for (const tsSeen& s : m_seen)
            if (s.rule == rule)
                out.push_back(s);
        return out;
    }

    int64_t m_now = 1'000'000;
    int64_t m_start = 0;
    std::unique_ptr<A> m_alarms;
    std::vector<tsSeen> m_seen;
};

constexpr int OK = A::STATE_OK, WARN = A::STATE_WARNING, CRIT = A::STATE_CRITICAL;
constexpr int FM = A::RULE_SILENCE_FM;

} // namespace

TEST_F(StationAlarmsTest, SilenceRunsFromLevelSequences) {
    struct tsRow {
        const char* what;
        std::vector<tsStep> steps;
        int state;
        double run_s, total_s, last_run_s;
        std::vector<tsSeen> changes;
    };
    const std::vector<tsRow> rows = {
        {"music throughout", {{20, kMusic}}, OK, 0, 0, 0, {}},
        {"a gap between songs is counted, never raised",
         {{3, kMusic}, {1, -70}, {3, kMusic}},
         OK,
         0,
         1,
         1,
         {}},
        {"the threshold itself is sound", {{3, kMusic}, {15, -50.0f}}, OK, 0, 0, 0, {}},
        {"one step below the threshold is silence",
         {{3, kMusic}, {6, -50.25f}},
         WARN,
         6,
         6,
         0,
         {{FM, OK, WARN, 8, 5}}},
        {"warning after 5 s, critical after 10 s",
         {{3, kMusic}, {12, -70}},
         CRIT,
         12,
         12,
         0,
         {{FM, OK, WARN, 8, 5}, {FM, WARN, CRIT, 13, 10}}},
        {"sound back for less than the recovery time: still critical, the run stands still",
         {{3, kMusic}, {12, -70}, {1.5, kMusic}},
         CRIT,
         12,
         12,
         0,
         {{FM, OK, WARN, 8, 5}, {FM, WARN, CRIT, 13, 10}}},
        {"recovered: over two seconds after the sound came back, the run was 12 s",
         {{3, kMusic}, {12, -70}, {3, kMusic}},
         OK,
         0,
         12,
         12,
         {{FM, OK, WARN, 8, 5}, {FM, WARN, CRIT, 13, 10}, {FM, CRIT, OK, 17, 12}}},
        {"a burst inside a silence does not end it",
         {{3, kMusic}, {8, -70}, {1, kMusic}, {4, -70}},
         CRIT,
         13,
         12,
         0,
         {{FM, OK, WARN, 8, 5}, {FM, WARN, CRIT, 13, 10}}},
        {"two separate silences: each its own run",
         {{1, kMusic}, {6, -70}, {4, kMusic}, {3, -70}},
         OK,
         3,
         9,
         6,
         {{FM, OK, WARN, 6, 5}, {FM, WARN, OK, 9, 6}}},
        {"a level that is no number counts as silence",
         {{1, kMusic}, {6, std::numeric_limits<float>::quiet_NaN()}},
         WARN,
         6,
         6,
         0,
         {{FM, OK, WARN, 6, 5}}},
    };
    for (const tsRow& row : rows) {
        SCOPED_TRACE(row.what);
        make();
        play(row.steps);
        const A::tsSilenceStatus& s = m_alarms->silence(A::OUTPUT_FM);
        EXPECT_EQ(m_alarms->rule(FM).state, row.state);
        EXPECT_NEAR(s.run_s, row.run_s, 1e-6);
        EXPECT_NEAR(s.total_s, row.total_s, 1e-6);
        EXPECT_NEAR(s.last_run_s, row.last_run_s, 1e-6);
        EXPECT_EQ(seen_of(FM), row.changes);
        // The other outputs had music all along.
        EXPECT_EQ(m_alarms->rule(A::RULE_SILENCE_HD).state, OK);
        EXPECT_EQ(m_alarms->silence(A::OUTPUT_INPUT).total_s, 0);
    }
}

TEST_F(StationAlarmsTest, SecondsInEachStateAddUpToTheTimeWatched) {
    make();
    play({{3, kMusic}, {12, -70}, {3, kMusic}, {2, kMusic}});
    const A::tsRuleStatus& r = m_alarms->rule(FM);
    // 3 + 5 s ok, 5 s warning, 2 + 2 s critical (12 s of silence and the 2 s of recovery), then
    // 3 s ok again.
    EXPECT_NEAR(r.seconds[OK], 11, 1e-6);
    EXPECT_NEAR(r.seconds[WARN], 5, 1e-6);
    EXPECT_NEAR(r.seconds[CRIT], 4, 1e-6);
    EXPECT_EQ(r.raised, 2u);
    EXPECT_EQ(r.entered_ms, m_start + 17'000);
    for (int rule = 0; rule < A::RULES; ++rule) {
        const auto& sec = m_alarms->rule(rule).seconds;
        EXPECT_NEAR(sec[OK] + sec[WARN] + sec[CRIT], 20, 1e-6) << A::rule_id(rule);
    }
}

TEST_F(StationAlarmsTest, TimePassesWithoutFramesButNotPastStalledMeters) {
    make();
    m_alarms->set_link(A::LINK_UP);
    play({{1, kMusic}, {4, -70}});
    // The newest message came at 4.95 s; the run is known up to 2 s after it.
    advance(1);
    EXPECT_EQ(m_alarms->rule(FM).state, WARN);
    EXPECT_NEAR(m_alarms->silence(A::OUTPUT_FM).run_s, 5, 1e-6);
    advance(20);
    EXPECT_NEAR(m_alarms->silence(A::OUTPUT_FM).run_s, 5.95, 1e-6);
    EXPECT_NEAR(m_alarms->silence(A::OUTPUT_FM).total_s, 5.95, 1e-6);
    EXPECT_EQ(m_alarms->rule(FM).state, WARN) << "no critical silence made of missing meters";
    // The stall is its own rule: warning 2 s, critical 10 s after the newest message.
    EXPECT_EQ(seen_of(A::RULE_METERS_STALLED),
              (std::vector<tsSeen>{{A::RULE_METERS_STALLED, OK, WARN, 6.95, 0},
                                   {A::RULE_METERS_STALLED, WARN, CRIT, 14.95, 0}}));
    // A link back after "No reply" gets its moment before its meters count as stalled.
    m_alarms->set_link(A::LINK_NO_REPLY);
    EXPECT_EQ(m_alarms->rule(A::RULE_METERS_STALLED).state, OK);
    advance(5);
    m_alarms->set_link(A::LINK_UP);
    EXPECT_EQ(m_alarms->rule(A::RULE_METERS_STALLED).state, OK);
    advance(2);
    EXPECT_EQ(m_alarms->rule(A::RULE_METERS_STALLED).state, WARN);
    // Meters again: the stall ends, the gap is not silence, the run goes on from here.
    play({{6, -70}});
    EXPECT_EQ(m_alarms->rule(A::RULE_METERS_STALLED).state, OK);
    EXPECT_EQ(m_alarms->rule(FM).state, CRIT);
    EXPECT_NEAR(m_alarms->silence(A::OUTPUT_FM).total_s, 5.95 + 6, 1e-6);
}

TEST_F(StationAlarmsTest, LinkStatesAndWhatALostLinkForgets) {
    make();
    struct tsRow {
        int link;
        double after_s;
        int link_state, stalled_state;
    };
    // Up with no meters yet: stalled counts from the link's start.
    const std::vector<tsRow> rows = {
        {A::LINK_OFF, 30, OK, OK},         {A::LINK_UP, 1, OK, OK},
        {A::LINK_UP, 1.5, OK, WARN},       {A::LINK_NO_REPLY, 9.9, WARN, OK},
        {A::LINK_NO_REPLY, 0.1, CRIT, OK}, {A::LINK_DOWN, 0, CRIT, OK},
        {A::LINK_OFF, 0, OK, OK},          {99, 0, CRIT, OK}, // nonsense counts as down
    };
    for (const tsRow& r : rows) {
        m_alarms->set_link(r.link);
        advance(r.after_s);
        SCOPED_TRACE(testing::Message() << "link " << r.link << " +" << r.after_s << " s");
        EXPECT_EQ(m_alarms->rule(A::RULE_LINK_DOWN).state, r.link_state);
        EXPECT_EQ(m_alarms->rule(A::RULE_METERS_STALLED).state, r.stalled_state);
    }

    // A critical silence and the test tone, then the link goes: both are forgotten, and the
    // silence's end reports its length.
    m_alarms->set_link(A::LINK_UP);
    m_alarms->set_test_tone(true);
    play({{11, -70}});
    m_alarms->feed_levels(-70, -70, -70, 90, true);
    ASSERT_EQ(m_alarms->rule(FM).state, CRIT);
    ASSERT_EQ(m_alarms->rule(A::RULE_TEMPERATURE).state, CRIT);
    m_seen.clear();
    m_alarms->set_link(A::LINK_DOWN);
    EXPECT_EQ(m_alarms->rule(FM).state, OK);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEST_TONE).state, OK);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEMPERATURE).state, OK);
    EXPECT_EQ(m_alarms->meter_age_s(), -1);
    ASSERT_FALSE(seen_of(FM).empty());
    EXPECT_NEAR(seen_of(FM).back().run_s, 11, 1e-6);
    EXPECT_EQ(m_alarms->worst_state(), CRIT); // the link itself
}

TEST_F(StationAlarmsTest, TemperatureFromTheReadingAndTheProcessorsFlag) {
    struct tsRow {
        float celsius;
        bool flag;
        int state;
    };
    const std::vector<tsRow> rows = {
        {41.5f, false, OK},
        {69.9f, false, OK},
        {70, false, WARN},
        {79.9f, false, WARN},
        {80, false, CRIT},
        {41.5f, true, CRIT},
        {std::numeric_limits<float>::quiet_NaN(), false, OK},
        {41.5f, false, OK},
    };
    make();
    for (const tsRow& r : rows) {
        m_alarms->feed_levels(kMusic, kMusic, kMusic, r.celsius, r.flag);
        EXPECT_EQ(m_alarms->rule(A::RULE_TEMPERATURE).state, r.state)
            << r.celsius << " C, flag " << r.flag;
    }
    // Before any meter message nothing is known, so nothing is wrong.
    make();
    EXPECT_EQ(m_alarms->rule(A::RULE_TEMPERATURE).state, OK);
}

TEST_F(StationAlarmsTest, TestToneWarnsAtOnceAndIsCriticalWhenLeftOn) {
    make();
    m_alarms->feed_global(0x0203, 1); // another global
    EXPECT_EQ(m_alarms->rule(A::RULE_TEST_TONE).state, OK);
    m_alarms->feed_global(A::GLOBAL_TEST_TONE, 1);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEST_TONE).state, WARN);
    advance(59.9);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEST_TONE).state, WARN);
    m_alarms->feed_global(A::GLOBAL_TEST_TONE, 1); // the same value again changes nothing
    advance(0.1);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEST_TONE).state, CRIT);
    m_alarms->feed_global(A::GLOBAL_TEST_TONE, 0);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEST_TONE).state, OK);
    EXPECT_EQ(seen_of(A::RULE_TEST_TONE),
              (std::vector<tsSeen>{{A::RULE_TEST_TONE, OK, WARN, 0, 0},
                                   {A::RULE_TEST_TONE, WARN, CRIT, 60, 0},
                                   {A::RULE_TEST_TONE, CRIT, OK, 60, 0}}));
    // Critical at once where no grace is given.
    A::tsConfig c;
    c.test_tone_critical_s = 0;
    make(c);
    m_alarms->set_test_tone(true);
    EXPECT_EQ(seen_of(A::RULE_TEST_TONE),
              (std::vector<tsSeen>{{A::RULE_TEST_TONE, OK, CRIT, 0, 0}}));
}

TEST_F(StationAlarmsTest, MeterMessagesAsReceived) {
    make();
    std::vector<uint8_t> msg(tcMeterRecv::SHORT_MSG_SIZE, 0);
    std::memcpy(msg.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    msg[tcMeterDecoder::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    // Input and HD with sound on one channel only; FM silent on both (byte 0 is -63.75 dBFS).
    msg[tcMeterDecoder::OFS_INPUT + 1] = 200;
    msg[tcMeterDecoder::OFS_OUTPUT + 4] = 180;
    msg[tcMeterDecoder::OFS_TEMP_ALARM] = 1;
    const float celsius = 52.5f;
    std::memcpy(&msg[tcMeterDecoder::OFS_TEMPERATURE], &celsius, 4); // little-endian machine
    for (int i = 0; i < 240; ++i) {
        ASSERT_TRUE(m_alarms->feed_meters(msg.data(), int(msg.size())));
        m_now += kFrameMs;
    }
    m_alarms->evaluate();
    EXPECT_EQ(m_alarms->rule(A::RULE_SILENCE_FM).state, CRIT);
    EXPECT_EQ(m_alarms->rule(A::RULE_SILENCE_HD).state, OK);
    EXPECT_EQ(m_alarms->rule(A::RULE_SILENCE_INPUT).state, OK);
    EXPECT_FLOAT_EQ(m_alarms->silence(A::OUTPUT_FM).level_db, -63.75f);
    EXPECT_FLOAT_EQ(m_alarms->silence(A::OUTPUT_INPUT).level_db, 200 * 0.25f - 63.75f);
    EXPECT_EQ(m_alarms->rule(A::RULE_TEMPERATURE).state, CRIT);
    EXPECT_FLOAT_EQ(m_alarms->last().temperature_c, 52.5f);
    EXPECT_EQ(m_alarms->last().messages, 240u);

    // Anything else is refused and changes nothing.
    const uint64_t before = m_alarms->last().messages;
    msg[tcMeterDecoder::OFS_VERSION] = 3;
    EXPECT_FALSE(m_alarms->feed_meters(msg.data(), int(msg.size())));
    EXPECT_FALSE(m_alarms->feed_meters(msg.data(), 100));
    EXPECT_FALSE(m_alarms->feed_meters(nullptr, 0));
    EXPECT_EQ(m_alarms->last().messages, before);
}

TEST_F(StationAlarmsTest, NewThresholdsJudgeTheRunningSilence) {
    make();
    play({{1, kMusic}, {7, -70}});
    ASSERT_EQ(m_alarms->rule(FM).state, WARN);
    A::tsConfig c;
    c.silence_critical_s = 6;
    m_alarms->set_config(c);
    EXPECT_EQ(m_alarms->rule(FM).state, CRIT);
    c.silence_level_db = -80; // now -70 is sound: recovery begins with the next frame
    m_alarms->set_config(c);
    play({{2.5, -70}});
    EXPECT_EQ(m_alarms->rule(FM).state, OK);
}

TEST(tcStationAlarms, ConfigIsMadeSane) {
    A::tsConfig c;
    c.silence_warning_s = 12;
    c.silence_critical_s = 3; // below its warning: raised to it
    c.recovery_s = -1;        // negative: none
    c.temperature_warning_c = 90;
    c.temperature_critical_c = 85;
    c.stalled_warning_s = std::numeric_limits<double>::quiet_NaN(); // the default
    const A::tsConfig n = c.normalised();
    EXPECT_EQ(n.silence_critical_s, 12);
    EXPECT_EQ(n.recovery_s, 0);
    EXPECT_EQ(n.temperature_critical_c, 90);
    EXPECT_EQ(n.stalled_warning_s, A::tsConfig().stalled_warning_s);
    A alarms(c);
    EXPECT_EQ(alarms.config().silence_critical_s, 12);
}

TEST(tcStationAlarms, NamesAndDurations) {
    for (int r = 0; r < A::RULES; ++r) {
        EXPECT_EQ(A::rule_from_id(A::rule_id(r)), r);
        EXPECT_STRNE(A::rule_title(r), "");
    }
    EXPECT_EQ(A::rule_from_id("silence"), -1);
    EXPECT_STREQ(A::rule_id(A::RULE_SILENCE_FM), "silence_fm");
    EXPECT_STREQ(A::rule_title(A::RULE_SILENCE_FM), "Silence on FM output");
    EXPECT_STREQ(A::state_name(CRIT), "critical");
    EXPECT_STREQ(A::output_id(A::OUTPUT_HD), "hd");
    const std::vector<std::pair<double, const char*>> durations = {
        {0, "0:00"},     {12.9, "0:12"},
        {59.99, "0:59"}, {60, "1:00"},
        {750, "12:30"},  {3723, "1:02:03"},
        {-5, "0:00"},    {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& [s, text] : durations)
        EXPECT_EQ(A::duration_text(s), text) << s;
}
