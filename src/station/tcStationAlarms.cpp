/*
 * Inputs and timer ticks read the clock and pass through run(), which works out a target state for
 * each rule with the moments it was reached, hands them to move() and set_state(), and books the
 * elapsed time to the states. An input that changes something calls run() twice with the same
 * time: first to settle the past under the old facts, then to judge the new ones, and that order
 * must be kept. Silence needs extra memory in m_work, because a run outlives short bursts of
 * sound.
 */
#include "tcStationAlarms.h"

#include "tcMeterDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// Indexed by teRule, so the order must follow the enum. rule_from_id() searches the same table.
const char* const kRuleIds[tcStationAlarms::RULES] = {
    "silence_fm", "silence_hd",     "silence_input", "temperature",
    "test_tone",  "meters_stalled", "link_down",
};
const char* const kRuleTitles[tcStationAlarms::RULES] = {
    "Silence on FM output", "Silence on HD output", "Silence on input", "Temperature",
    "Test tone on air",     "Meters stalled",       "Link down",
};
const char* const kStateNames[tcStationAlarms::STATES] = {"ok", "warning", "critical"};
const char* const kOutputIds[tcStationAlarms::OUTPUTS] = {"fm", "hd", "input"};
const char* const kOutputTitles[tcStationAlarms::OUTPUTS] = {"FM output", "HD output", "input"};

// Rounds instead of truncating, so 1.005 s becomes 1005 ms even if the floating-point product
// lands just below it.
int64_t ms_of(double seconds) {
    return int64_t(std::llround(seconds * 1000.0));
}

double seconds_of(int64_t ms) {
    return double(ms) / 1000.0;
}

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The louder channel of a left/right pair.
float louder(const tsMeterBar& l, const tsMeterBar& r) {
    return std::max(l.level_db, r.level_db);
}

} // namespace

// NaN and infinity fall back to the default, negative times become 0, and a critical limit below
// its warning limit is raised to it. A silence warning at 20 s with critical at 10 s gives 20 and
// 20, and move() then skips WARNING.
tcStationAlarms::tsConfig tcStationAlarms::tsConfig::normalised() const {
    const tsConfig d;
    auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    auto time = [&](double v, double fallback) { return std::max(0.0, finite(v, fallback)); };
    tsConfig c;
    c.silence_level_db = finite(silence_level_db, d.silence_level_db);
    c.silence_warning_s = time(silence_warning_s, d.silence_warning_s);
    c.silence_critical_s =
        std::max(c.silence_warning_s, time(silence_critical_s, d.silence_critical_s));
    c.recovery_s = time(recovery_s, d.recovery_s);
    c.temperature_warning_c = finite(temperature_warning_c, d.temperature_warning_c);
    c.temperature_critical_c =
        std::max(c.temperature_warning_c, finite(temperature_critical_c, d.temperature_critical_c));
    c.test_tone_critical_s = time(test_tone_critical_s, d.test_tone_critical_s);
    c.stalled_warning_s = time(stalled_warning_s, d.stalled_warning_s);
    c.stalled_critical_s =
        std::max(c.stalled_warning_s, time(stalled_critical_s, d.stalled_critical_s));
    c.no_reply_critical_s = time(no_reply_critical_s, d.no_reply_critical_s);
    c.down_critical_s = time(down_critical_s, d.down_critical_s);
    return c;
}

tcStationAlarms::tcStationAlarms() : tcStationAlarms(tsConfig()) {}

tcStationAlarms::tcStationAlarms(const tsConfig& config, tfClock clock)
    : m_cfg(config.normalised()), m_clock(clock ? std::move(clock) : tfClock(&steady_ms)) {
    const int64_t now = m_clock();
    m_link_since = m_counted_to = m_tone_since = now;
    for (tsRuleStatus& r : m_rules)
        r.entered_ms = now;
    m_rule_counted_to.fill(now);
    for (tsSilenceWork& w : m_work)
        w.counted_to = now;
}

// The first run() settles the time so far under the old thresholds, the second judges at once by
// the new ones. A moment they place in the past is moved up in set_state().
void tcStationAlarms::set_config(const tsConfig& config) {
    run(m_clock());
    m_cfg = config.normalised();
    run(m_clock());
}

// ---------------------------------------------------------------- input

bool tcStationAlarms::feed_meters(const uint8_t* msg, int length) {
    tsMeterReading r;
    if (!tcMeterDecoder::decode(msg, length, &r))
        return false;
    feed_reading(r);
    return true;
}

void tcStationAlarms::feed_reading(const tsMeterReading& r) {
    // FM L/R, HD L/R; the input's peak pair.
    const float levels[OUTPUTS] = {louder(r.output[0], r.output[1]),
                                   louder(r.output[2], r.output[3]),
                                   louder(r.input[0], r.input[1])};
    take_levels(levels, r.temperature_c, r.temperature_alarm);
}

void tcStationAlarms::feed_levels(float fm_db, float hd_db, float input_db, float temperature_c,
                                  bool temperature_alarm) {
    const float levels[OUTPUTS] = {fm_db, hd_db, input_db};
    take_levels(levels, temperature_c, temperature_alarm);
}

void tcStationAlarms::take_levels(const float levels[OUTPUTS], float temperature_c,
                                  bool temperature_alarm) {
    const int64_t now = m_clock();
    // Settles the time before this message while m_last and the levels still describe the previous
    // one.
    run(now);
    m_last.have_meters = true;
    m_last.meter_ms = now;
    m_last.temperature_c = temperature_c;
    m_last.temperature_alarm = temperature_alarm;
    ++m_last.messages;
    for (int o = 0; o < OUTPUTS; ++o) {
        tsSilenceStatus& s = m_silence[size_t(o)];
        tsSilenceWork& w = m_work[size_t(o)];
        // A level that is not a number says nothing: treat it as the quietest reading.
        const float level = std::isnan(levels[o]) ? -1000.0f : levels[o];
        const bool below = double(level) < m_cfg.silence_level_db;
        s.level_db = level;
        if (below && !s.silent) {
            s.silent = true;
            s.run_start_ms = now;
            s.run_s = 0;
            w.above_since = -1;
        } else if (below) {
            w.above_since = -1; // back below before it recovered: the same run goes on
        } else if (s.silent && w.above_since < 0) {
            // Set by the first reading at or above the threshold and left alone by later ones, so
            // recovery_s is measured from when sound came back.
            w.above_since = now;
        }
        // With stalled_warning_s at 2, a quiet message at 0 s and the next at 5 s add 2 s to
        // total_s: the run() above counted up to 2 s, and counted_to then skips to 5 s.
        w.below = below;
        // A gap in the meters is not counted as silence.
        w.counted_to = now;
    }
    run(now);
}

void tcStationAlarms::feed_global(uint16_t id, int64_t value) {
    if (id == GLOBAL_TEST_TONE)
        set_test_tone(value != 0);
}

void tcStationAlarms::set_test_tone(bool on) {
    const int64_t now = m_clock();
    run(now);
    // A repeated value must not move m_tone_since, or a tone reported again and again would never
    // turn critical.
    if (on == m_last.test_tone)
        return;
    m_last.test_tone = on;
    m_tone_since = now;
    run(now);
}

// A value outside teLink counts as LINK_DOWN, so it raises the link rule instead of muting it. A
// repeated state returns early and keeps m_link_since, from which the time limits are measured.
void tcStationAlarms::set_link(int link) {
    if (link < LINK_OFF || link > LINK_UP)
        link = LINK_DOWN;
    const int64_t now = m_clock();
    run(now);
    if (link == m_link)
        return;
    m_link = link;
    m_link_since = now;
    if (link == LINK_OFF || link == LINK_DOWN) {
        // Nothing is known of the audio or the globals until the processor speaks again.
        m_last.have_meters = false;
        m_last.temperature_alarm = false;
        m_last.test_tone = false;
        reset_silence(now);
    }
    run(now);
}

// Ends runs without the recovery wait. A run() has to come just before, because run_s is taken as
// the final length; the states follow in the next run(), and total_s is kept.
void tcStationAlarms::reset_silence(int64_t now) {
    for (int o = 0; o < OUTPUTS; ++o) {
        tsSilenceStatus& s = m_silence[size_t(o)];
        tsSilenceWork& w = m_work[size_t(o)];
        if (s.silent)
            s.last_run_s = s.run_s;
        s.silent = false;
        w.below = false;
        w.above_since = -1;
        w.counted_to = now;
    }
}

void tcStationAlarms::evaluate() {
    run(m_clock());
}

// ---------------------------------------------------------------- the rules

int64_t tcStationAlarms::audio_known_to(int64_t now) const {
    if (!m_last.have_meters)
        return now;
    // With stalled_warning_s at 2 and the newest message at 10000 ms, this stays at 12000 however
    // late now is.
    return std::min(now, m_last.meter_ms + ms_of(m_cfg.stalled_warning_s));
}

// Books time exactly up to the change. With time counted to 4000 ms, a run at 7000 and a warning
// due at 5000, 1 s goes to OK here and count_to() later gives 2 s to WARNING. An earlier at is
// moved up, as that time is already booked.
void tcStationAlarms::set_state(int rule, int state, int64_t at, double run_s) {
    tsRuleStatus& r = m_rules[size_t(rule)];
    if (state == r.state)
        return;
    int64_t& counted = m_rule_counted_to[size_t(rule)];
    // Time before the change belongs to the old state.
    at = std::max(at, counted);
    r.seconds[size_t(r.state)] += seconds_of(at - counted);
    counted = at;
    const tsChange change{rule, r.state, state, at, run_s};
    if (state > r.state)
        ++r.raised;
    r.state = state;
    r.entered_ms = at;
    // Called last, so the listener finds this rule updated; rules that run() handles later in the
    // same pass still show their old state.
    if (m_listener)
        m_listener(change);
}

// A late run that finds a rule OK with warn_at 5000 and crit_at 10000 reports WARNING and then
// CRITICAL, each at its own moment. With equal moments it reports CRITICAL alone. A fall goes
// straight to the target.
void tcStationAlarms::move(int rule, int target, int64_t warn_at, int64_t crit_at, int64_t down_at,
                           double run_s) {
    const int current = m_rules[size_t(rule)].state;
    if (target > current) {
        // On the way up through WARNING when that came first.
        if (target == STATE_CRITICAL && current == STATE_OK && warn_at < crit_at)
            set_state(rule, STATE_WARNING, warn_at, run_s);
        set_state(rule, target, target == STATE_CRITICAL ? crit_at : warn_at, run_s);
    } else if (target < current) {
        set_state(rule, target, down_at, run_s);
    }
}

void tcStationAlarms::run(int64_t now) {
    now = std::max(now, m_counted_to);

    for (int o = 0; o < OUTPUTS; ++o)
        run_silence(o, now);

    // Temperature: the processor's own flag, or the reading against the thresholds.
    {
        int t = STATE_OK;
        if (m_last.have_meters) {
            const double c = double(m_last.temperature_c);
            if (m_last.temperature_alarm || c >= m_cfg.temperature_critical_c)
                t = STATE_CRITICAL;
            else if (c >= m_cfg.temperature_warning_c)
                t = STATE_WARNING;
        }
        // A reading does not tell when a limit was crossed, so now stands for all three moments.
        // From OK, 85 degrees against limits of 70 and 80 goes directly to CRITICAL.
        move(RULE_TEMPERATURE, t, now, now, now, 0.0);
    }

    // Test tone: a warning at once, critical when left on.
    {
        const int64_t crit_at = m_tone_since + ms_of(m_cfg.test_tone_critical_s);
        int t = STATE_OK;
        if (m_last.test_tone)
            t = now >= crit_at ? STATE_CRITICAL : STATE_WARNING;
        move(RULE_TEST_TONE, t, m_tone_since, crit_at, now, 0.0);
    }

    // Meters stalled: only while the link is up (otherwise the link rule says it).
    {
        int t = STATE_OK;
        // Counted from the newest message, or from the link's coming up when that is later
        // (a link back after "No reply" gets its moment to send meters again).
        const int64_t base =
            m_last.have_meters ? std::max(m_last.meter_ms, m_link_since) : m_link_since;
        // A last message at 10000 ms and a link up again at 20000 give a base of 20000: with the
        // default limits, warning at 22000 and critical at 30000.
        const int64_t warn_at = base + ms_of(m_cfg.stalled_warning_s);
        const int64_t crit_at = base + ms_of(m_cfg.stalled_critical_s);
        if (m_link == LINK_UP)
            t = now >= crit_at ? STATE_CRITICAL : now >= warn_at ? STATE_WARNING : STATE_OK;
        move(RULE_METERS_STALLED, t, warn_at, crit_at, now, 0.0);
    }

    // Link: "No reply" and a lost connection are warnings, critical when they last.
    {
        int t = STATE_OK;
        int64_t crit_at = now;
        if (m_link == LINK_NO_REPLY || m_link == LINK_DOWN) {
            // With down_critical_s at 0, crit_at equals m_link_since, so a lost link turns
            // CRITICAL without a WARNING change first.
            crit_at = m_link_since + ms_of(m_link == LINK_NO_REPLY ? m_cfg.no_reply_critical_s
                                                                   : m_cfg.down_critical_s);
            t = now >= crit_at ? STATE_CRITICAL : STATE_WARNING;
        }
        move(RULE_LINK_DOWN, t, m_link_since, crit_at, now, 0.0);
    }

    // Has to follow the rules: run earlier, it would book time after a change to the old state.
    count_to(now);
}

void tcStationAlarms::run_silence(int output, int64_t now) {
    tsSilenceStatus& s = m_silence[size_t(output)];
    tsSilenceWork& w = m_work[size_t(output)];
    const int rule = silence_rule(output);
    const int64_t known = audio_known_to(now);
    // Tests below and not silent, so the recovery phase of a run adds nothing to total_s.
    if (w.below && known > w.counted_to) {
        s.total_s += seconds_of(known - w.counted_to);
        w.counted_to = known;
    }
    if (!s.silent) {
        s.run_s = 0;
        // Changes something only after reset_silence() cut a run off; last_run_s then tells the
        // listener its length.
        move(rule, STATE_OK, now, now, now, s.last_run_s);
        return;
    }
    const int64_t warn_at = s.run_start_ms + ms_of(m_cfg.silence_warning_s);
    const int64_t crit_at = s.run_start_ms + ms_of(m_cfg.silence_critical_s);
    // For a run from 0 s with sound back at 12 s and 2 s of recovery, the run is 12 s long, yet
    // the rule turns OK at 14 s.
    if (w.above_since >= 0 && known - w.above_since >= ms_of(m_cfg.recovery_s)) {
        // Sound came back and stayed: the run ended when it came back.
        s.run_s = seconds_of(w.above_since - s.run_start_ms);
        s.last_run_s = s.run_s;
        s.silent = false;
        const int64_t ended = w.above_since + ms_of(m_cfg.recovery_s);
        move(rule, STATE_OK, warn_at, crit_at, ended, s.last_run_s);
        s.run_s = 0;
        w.above_since = -1;
        return;
    }
    // While it recovers the run stands still at the moment sound came back.
    const int64_t end = w.above_since >= 0 ? w.above_since : std::max(known, s.run_start_ms);
    s.run_s = seconds_of(end - s.run_start_ms);
    // Judged by end and not by now: a run that recovers after 7 s stays at WARNING even when 10 s
    // have passed since it began.
    const int t = end >= crit_at ? STATE_CRITICAL : end >= warn_at ? STATE_WARNING : STATE_OK;
    move(rule, t, warn_at, crit_at, now, s.run_s);
}

void tcStationAlarms::count_to(int64_t now) {
    for (int i = 0; i < RULES; ++i) {
        tsRuleStatus& r = m_rules[size_t(i)];
        int64_t& counted = m_rule_counted_to[size_t(i)];
        if (now > counted) {
            r.seconds[size_t(r.state)] += seconds_of(now - counted);
            counted = now;
        }
    }
    m_counted_to = std::max(m_counted_to, now);
}

// ---------------------------------------------------------------- output

const tcStationAlarms::tsRuleStatus& tcStationAlarms::rule(int rule) const {
    return m_rules[size_t(std::clamp(rule, 0, RULES - 1))];
}

const tcStationAlarms::tsSilenceStatus& tcStationAlarms::silence(int output) const {
    return m_silence[size_t(std::clamp(output, 0, OUTPUTS - 1))];
}

int tcStationAlarms::worst_state() const {
    // Relies on the teState values rising with severity.
    int worst = STATE_OK;
    for (const tsRuleStatus& r : m_rules)
        worst = std::max(worst, r.state);
    return worst;
}

int64_t tcStationAlarms::in_state_ms(int r) const {
    return std::max<int64_t>(0, m_clock() - rule(r).entered_ms);
}

double tcStationAlarms::meter_age_s() const {
    if (!m_last.have_meters)
        return -1;
    return seconds_of(std::max<int64_t>(0, m_clock() - m_last.meter_ms));
}

// ---------------------------------------------------------------- names

const char* tcStationAlarms::rule_id(int rule) {
    return rule >= 0 && rule < RULES ? kRuleIds[rule] : "";
}

int tcStationAlarms::rule_from_id(const std::string& id) {
    for (int r = 0; r < RULES; ++r) {
        if (id == kRuleIds[r])
            return r;
    }
    return -1;
}

const char* tcStationAlarms::rule_title(int rule) {
    return rule >= 0 && rule < RULES ? kRuleTitles[rule] : "";
}

const char* tcStationAlarms::state_name(int state) {
    return state >= 0 && state < STATES ? kStateNames[state] : "unknown";
}

const char* tcStationAlarms::output_id(int output) {
    return output >= 0 && output < OUTPUTS ? kOutputIds[output] : "";
}

const char* tcStationAlarms::output_title(int output) {
    return output >= 0 && output < OUTPUTS ? kOutputTitles[output] : "";
}

// 3723 s gives 1 h, 62 % 60 = 2 min and 3 s, so "1:02:03". Negative, infinite and NaN lengths show
// "0:00".
std::string tcStationAlarms::duration_text(double seconds) {
    const long long total = std::isfinite(seconds) && seconds > 0 ? (long long)(seconds) : 0;
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    char buf[48];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", m, s);
    return buf;
}
