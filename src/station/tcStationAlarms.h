#pragma once
// The alarm rules a station engineer watches one processor by: silence on the FM output, the
// HD output and the input, the processor's temperature, the test tone on air, meters that
// stopped and a link that is down or silent. The app, the command-line checks and the
// exporter feed the same rules, so that a banner in the app and a page from the monitoring
// system always mean the same thing.
//
// Feed it what arrives, in any order, as it arrives:
//
//   tcStationAlarms alarms;                     // or tcStationAlarms(config, clock) in tests
//   alarms.set_link(tcStationAlarms::LINK_UP);  // connected and answering
//   alarms.feed_meters(msg, length);            // every meter message
//   alarms.feed_global(0x0204, value);          // every global value ("FM TEST ")
//   alarms.evaluate();                          // now and then (timers), before reading
//   alarms.rule(tcStationAlarms::RULE_SILENCE_FM).state ...
//
// A silence rule looks at the louder channel of its meter pair. It turns WARNING once the
// level has stayed below silence_level_db for silence_warning_s and CRITICAL after
// silence_critical_s; it is over once the level has stayed at or above the threshold for
// recovery_s (a short burst of sound inside a silence does not end it). Time is counted only
// while meters arrive: once they stall, the silence rules hold where they were; once the link
// is down or switched off they are reset (nothing is known about the audio any more).
// Stalled meters count only while the link is up, from the newest message or the link's
// coming up, whichever is later.
//
// Each rule keeps its state, the time it entered it and the seconds spent in each state since
// construction; each silence rule also the current run and the total seconds below the level.
//
// No widgets, no threads, no allocation per message. Thread contract: not thread-safe; one
// owner thread calls every member (the clock is called on that thread too).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct tsMeterReading;

class tcStationAlarms {
public:
    enum teState : int { STATE_OK = 0, STATE_WARNING = 1, STATE_CRITICAL = 2 };
    static constexpr int STATES = 3;

    enum teRule : int {
        RULE_SILENCE_FM = 0,
        RULE_SILENCE_HD,
        RULE_SILENCE_INPUT,
        RULE_TEMPERATURE,
        RULE_TEST_TONE,
        RULE_METERS_STALLED,
        RULE_LINK_DOWN,
    };
    static constexpr int RULES = 7;
    // The silence rules come first, in the order of teOutput.
    enum teOutput : int { OUTPUT_FM = 0, OUTPUT_HD, OUTPUT_INPUT };
    static constexpr int OUTPUTS = 3;

    // What the owner knows of the connection.
    enum teLink : int {
        // Not meant to be connected (off line by choice, or a tool that only feeds meters):
        // the link and stall rules stay ok; whatever is fed is still judged.
        LINK_OFF = 0,
        LINK_DOWN,     // meant to be connected, but no connection: warning, then critical
        LINK_NO_REPLY, // connected, the processor says nothing: warning, then critical
        LINK_UP,       // connected and answering; meters are expected
    };

    // The global whose value "In" (non-zero) puts the test tone on air ("FM TEST ").
    static constexpr uint16_t GLOBAL_TEST_TONE = 0x0204;

    // Thresholds and times. Times in seconds; levels in dBFS; temperatures in degrees Celsius.
    struct tsConfig {
        double silence_level_db = -50;
        double silence_warning_s = 5;
        double silence_critical_s = 10;
        double recovery_s = 2;
        double temperature_warning_c = 70;
        double temperature_critical_c = 80; // the processor's own alarm flag is critical too
        double test_tone_critical_s = 60;   // warning at once, critical when on this long
        double stalled_warning_s = 2;       // no meter message while the link is up
        double stalled_critical_s = 10;
        double no_reply_critical_s = 10; // "No reply" is a warning, critical after this long
        double down_critical_s = 0;      // a link down is a warning until this long

        // Every value made sane: times >= 0, each critical time at least its warning time,
        // the critical temperature at least the warning one.
        tsConfig normalised() const;
    };

    struct tsRuleStatus {
        int state = STATE_OK;
        int64_t entered_ms = 0; // on the clock, when it entered its state
        // Seconds spent in each state (indexed by teState) up to the last evaluation.
        std::array<double, STATES> seconds{};
        // State changes into WARNING or CRITICAL since construction.
        uint64_t raised = 0;
    };

    struct tsSilenceStatus {
        bool silent = false;      // the level is below the threshold now (or recovering)
        int64_t run_start_ms = 0; // when the current run began (valid while silent)
        double run_s = 0;         // length of the current run; 0 when none
        double total_s = 0;       // seconds below the threshold since construction
        double last_run_s = 0;    // length of the last run that ended
        float level_db = -63.75f; // the newest level (louder channel)
    };

    // What the newest meter message said.
    struct tsLast {
        bool have_meters = false; // on this link
        int64_t meter_ms = 0;     // when the newest arrived
        float temperature_c = 0;
        bool temperature_alarm = false;
        bool test_tone = false;
        uint64_t messages = 0; // meter messages taken since construction
    };

    // One change of a rule's state, as the listener hears it.
    struct tsChange {
        int rule = RULE_SILENCE_FM;
        int from = STATE_OK;
        int to = STATE_OK;
        int64_t at_ms = 0;
        // For silence rules: the length of the run so far (or of the run that just ended).
        double run_s = 0;
    };

    using tfClock = std::function<int64_t()>; // milliseconds, never going back
    using tfListener = std::function<void(const tsChange&)>;

    // With the default thresholds and a monotonic clock of this machine.
    tcStationAlarms();
    // clock: null for a monotonic clock of this machine.
    explicit tcStationAlarms(const tsConfig& config, tfClock clock = nullptr);

    // ---- configuration ----
    // Takes new thresholds; the current runs are kept and judged by them from now on.
    void set_config(const tsConfig& config);
    const tsConfig& config() const { return m_cfg; }
    // Called for every state change, inside the call that caused it.
    void set_listener(tfListener listener) { m_listener = std::move(listener); }

    // ---- input ----
    // One meter message (the bytes as received); false when it is not one (nothing changes).
    bool feed_meters(const uint8_t* msg, int length);
    // The same for an already decoded message.
    void feed_reading(const tsMeterReading& reading);
    // Levels alone (dBFS, louder channel of each pair), and the temperature fields.
    void feed_levels(float fm_db, float hd_db, float input_db, float temperature_c,
                     bool temperature_alarm);
    // A global's value; only the test tone matters here.
    void feed_global(uint16_t id, int64_t value);
    void set_test_tone(bool on);
    void set_link(int link);
    int link() const { return m_link; }

    // Brings every rule up to the clock's now (times pass without input too).
    void evaluate();

    // ---- output (as of the last input or evaluation) ----
    const tsRuleStatus& rule(int rule) const;
    const tsSilenceStatus& silence(int output) const;
    const tsLast& last() const { return m_last; }
    // The worst state of all rules.
    int worst_state() const;
    // Milliseconds on the clock since the rule entered its state.
    int64_t in_state_ms(int rule) const;
    // Seconds since the newest meter message; negative when none arrived on this link.
    double meter_age_s() const;
    int64_t now_ms() const { return m_clock(); }

    // ---- names ----
    // Stable identifiers for labels and configuration: "silence_fm", "silence_hd",
    // "silence_input", "temperature", "test_tone", "meters_stalled", "link_down".
    static const char* rule_id(int rule);
    // -1 when none is called so.
    static int rule_from_id(const std::string& id);
    // For people: "Silence on FM output", ..., "Link down".
    static const char* rule_title(int rule);
    // "ok", "warning", "critical".
    static const char* state_name(int state);
    // Output identifiers "fm", "hd", "input" and titles "FM output", "HD output", "input".
    static const char* output_id(int output);
    static const char* output_title(int output);
    static int silence_rule(int output) { return RULE_SILENCE_FM + output; }
    static bool is_silence_rule(int rule) {
        return rule >= RULE_SILENCE_FM && rule <= RULE_SILENCE_INPUT;
    }
    // "0:07", "12:30", "1:02:03": a run's length for banners and log lines (whole seconds,
    // rounded down).
    static std::string duration_text(double seconds);

private:
    struct tsSilenceWork {
        bool below = false;       // the newest level is below the threshold
        int64_t above_since = -1; // inside a run: when the level came back (-1: it has not)
        int64_t counted_to = 0;   // total_s counted up to here
    };

    void take_levels(const float levels[OUTPUTS], float temperature_c, bool temperature_alarm);
    // Advances every rule to now.
    void run(int64_t now);
    void run_silence(int output, int64_t now);
    void set_state(int rule, int state, int64_t at, double run_s);
    // Moves a rule to target. warn_at and crit_at: when it reached each state on the way up;
    // down_at: when it fell back.
    void move(int rule, int target, int64_t warn_at, int64_t crit_at, int64_t down_at,
              double run_s);
    void count_to(int64_t now);
    void reset_silence(int64_t now);
    // The time up to which audio is known: now, or a little after the newest meter message
    // once they stop.
    int64_t audio_known_to(int64_t now) const;

    tsConfig m_cfg;
    tfClock m_clock;
    tfListener m_listener;
    int m_link = LINK_OFF;
    int64_t m_link_since = 0;
    int64_t m_counted_to = 0;                       // the last time run() reached
    std::array<int64_t, RULES> m_rule_counted_to{}; // each rule's seconds counted up to here
    int64_t m_tone_since = 0;
    std::array<tsRuleStatus, RULES> m_rules{};
    std::array<tsSilenceStatus, OUTPUTS> m_silence{};
    std::array<tsSilenceWork, OUTPUTS> m_work{};
    tsLast m_last;
};
