/*
 * Runs the station alarm rules for one processor and copies their outcome into its snapshot.
 * config merges the command line's thresholds into the defaults once, at construction; update then
 * feeds link state, test tone and meters, evaluates, and writes rule states, texts and silence
 * times.
 */
#include "tcCtlRules.h"

#include "tcCtlWatched.h"

#include <QString>

// Critical times go in first so that a warning given explicitly has the last word. With a default
// warning of 5 s, a critical time of 3 alone pulls the warning down to 3; adding a warning of 2
// makes it 2.
tcStationAlarms::tsConfig tcCtlRules::config(const tsCtlMonitorOptions& o) {
    tcStationAlarms::tsConfig c;
    if (o.silence_level_db <= 0)
        c.silence_level_db = o.silence_level_db;
    // A critical time alone below the default warning time moves the warning with it.
    if (o.silence_critical_s >= 0) {
        c.silence_critical_s = o.silence_critical_s;
        c.silence_warning_s = std::min(c.silence_warning_s, o.silence_critical_s);
    }
    if (o.silence_warning_s >= 0)
        c.silence_warning_s = o.silence_warning_s;
    if (o.temperature_critical_c > -1000) {
        c.temperature_critical_c = o.temperature_critical_c;
        c.temperature_warning_c = std::min(c.temperature_warning_c, o.temperature_critical_c);
    }
    if (o.temperature_warning_c > -1000)
        c.temperature_warning_c = o.temperature_warning_c;
    return c.normalised();
}

tcCtlRules::tcCtlRules(const tsCtlMonitorOptions& options, tcStationAlarms::tfClock clock)
    : m_alarms(config(options), std::move(clock)) {}

void tcCtlRules::update(tcCtlWatched& w, uint32_t, tsCtlSnapshot& s) {
    int link = tcStationAlarms::LINK_DOWN;
    // "No reply" is matched as text, so the state must keep exactly this wording; otherwise the
    // link counts as down.
    if (s.up)
        link = tcStationAlarms::LINK_UP;
    else if (s.state == "No reply")
        link = tcStationAlarms::LINK_NO_REPLY;
    m_alarms.set_link(link);
    if (link == tcStationAlarms::LINK_UP) {
        // Tone and meters are fed only while the link is up, and before evaluate(), so that the
        // rules judge this tick's values.
        m_alarms.set_test_tone(s.test_tone);
        if (w.took_reading())
            m_alarms.feed_reading(w.reading());
    }
    m_alarms.evaluate();

    s.rules.resize(tcStationAlarms::RULES);
    for (int r = 0; r < tcStationAlarms::RULES; ++r) {
        const tcStationAlarms::tsRuleStatus& st = m_alarms.rule(r);
        tsCtlRuleState& out = s.rules[size_t(r)];
        out.rule = tcStationAlarms::rule_id(r);
        out.state = st.state;
        out.in_state_s = double(m_alarms.in_state_ms(r)) / 1000.0;
        // The snapshot may carry the text of an earlier tick; a rule that is OK must show none.
        out.text.clear();
        if (st.state == tcStationAlarms::STATE_OK)
            continue;
        out.text = tcStationAlarms::rule_title(r);
        if (tcStationAlarms::is_silence_rule(r)) {
            // Relies on the silence rules being numbered in the order of the outputs, starting
            // with FM.
            const int o = r - tcStationAlarms::RULE_SILENCE_FM;
            out.text += ' ' + QString::fromStdString(
                                  tcStationAlarms::duration_text(m_alarms.silence(o).run_s));
        } else if (r == tcStationAlarms::RULE_TEMPERATURE) {
            out.text += QString(" %1 C").arg(double(m_alarms.last().temperature_c), 0, 'f', 1);
            if (m_alarms.last().temperature_alarm)
                out.text += " (the processor's alarm)";
        } else if (r == tcStationAlarms::RULE_LINK_DOWN) {
            out.text += QString(" (%1)").arg(s.state);
        }
    }
    s.silence.resize(tcStationAlarms::OUTPUTS);
    for (int o = 0; o < tcStationAlarms::OUTPUTS; ++o) {
        const tcStationAlarms::tsSilenceStatus& st = m_alarms.silence(o);
        tsCtlSilence& out = s.silence[size_t(o)];
        out.output = tcStationAlarms::output_id(o);
        out.current_s = st.silent ? st.run_s : 0;
        out.total_s = st.total_s;
    }
}
