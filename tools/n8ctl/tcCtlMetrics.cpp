/*
 * Builds one Prometheus text page from a list of processor snapshots. The page goes metric by
 * metric and loops over the processors inside each, because the format wants a metric's samples
 * together below its HELP and TYPE lines. A small writer appends everything to one string and
 * reuses label text prepared per processor. Values that are not known are mostly left out, so a
 * missing series means "no data" and not zero.
 */
#include "tcCtlMetrics.h"

#include <cmath>
#include <cstdio>

namespace {

// The level bars by their label: input peaks, FM, HD and analog outputs.
struct tsLevel {
    const char* meter;
    // Chooses the array that bar indexes: the reading's input bars when true, its output bars when
    // false.
    bool input;
    int bar;
};
// "hd_left" is therefore output[2]. Input bars 2 and 3, the VU pair, are not exported.
const tsLevel LEVELS[] = {
    {"input_left", true, 0},   {"input_right", true, 1},   {"fm_left", false, 0},
    {"fm_right", false, 1},    {"hd_left", false, 2},      {"hd_right", false, 3},
    {"analog_left", false, 4}, {"analog_right", false, 5},
};

// Gain reduction by stage: the AGC bars, then the final limiters and clippers.
struct tsStage {
    const char* stage;
    bool agc;
    int bar;
};
// Bar 6 of the AGC array is the multiband limiter, while bar 0 of the final array is the final
// limiter. The final array's bar 5, the width, has no row here.
const tsStage STAGES[] = {
    {"agc_wideband", true, 0},      {"agc_band1", true, 1},      {"agc_band2", true, 2},
    {"agc_band3", true, 3},         {"agc_band4", true, 4},      {"agc_band5", true, 5},
    {"multiband_limiter", true, 6}, {"final_limiter", false, 0}, {"clipper", false, 1},
    {"bass_clipper", false, 2},     {"hd_limiter", false, 3},    {"mpx_limiter", false, 4},
};

// Keeps a reference to the output and a pointer into the snapshot list, so both must outlive the
// writer and the list must not be resized meanwhile.
class tcWriter {
public:
    // The stored text opens the brace but does not close it, so that sample() can append further
    // labels first.
    tcWriter(std::string& out, const std::vector<tsCtlSnapshot>& ps) : m_out(out) {
        // Each processor's labels, escaped once per page rather than once per sample.
        for (const tsCtlSnapshot& p : ps)
            m_labels.push_back("{processor=\"" + tcCtlMetrics::escape(p.processor) +
                               "\",address=\"" + tcCtlMetrics::escape(p.address) + '"');
        m_first = ps.empty() ? nullptr : &ps.front();
    }
    // The help text is written as it is, so it must not contain a line break or a backslash.
    void family(const char* name, const char* type, const char* help) {
        m_out += "# HELP ";
        m_out += name;
        m_out += ' ';
        m_out += help;
        m_out += "\n# TYPE ";
        m_out += name;
        m_out += ' ';
        m_out += type;
        m_out += '\n';
    }
    // One sample of processor p (an element of the page's list); extra is "key=\"value\""
    // pairs already escaped, or empty.
    void sample(const char* name, const tsCtlSnapshot& p, const std::string& extra, double v) {
        m_out += name;
        // The label text is found by the snapshot's position in the list; a copy of a snapshot
        // would give a meaningless index.
        m_out += m_labels[size_t(&p - m_first)];
        if (!extra.empty()) {
            m_out += ',';
            m_out += extra;
        }
        m_out += "} ";
        m_out += tcCtlMetrics::number(v);
        m_out += '\n';
    }

private:
    std::string& m_out;
    std::vector<std::string> m_labels;
    const tsCtlSnapshot* m_first = nullptr;
};

// Does not escape: callers pass free text through escape() first, while the fixed words of the
// tables need none.
std::string label(const char* key, const std::string& value) {
    return std::string(key) + "=\"" + value + '"';
}

} // namespace

// One pass over the bytes, so a backslash added here is not escaped again: a"b becomes a\"b. Bytes
// of multi-byte UTF-8 characters never equal the three tested ones and pass unchanged.
std::string tcCtlMetrics::escape(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    std::string out;
    out.reserve(size_t(utf8.size()));
    for (char c : utf8) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Not-a-number and infinity are spelled out because printf would write "nan" and "inf" instead of
// the format's usual spellings.
std::string tcCtlMetrics::number(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    char buf[32];
    // Fifteen significant digits print whole counts below 10^15 in full, without an exponent; the
    // longest result fits the buffer.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string tcCtlMetrics::render(const std::vector<tsCtlSnapshot>& ps) {
    std::string out;
    // Only an estimate to save reallocations, 16384 bytes for two processors; a longer page still
    // grows as needed.
    out.reserve(4096 + ps.size() * 6144);
    tcWriter w(out, ps);

    w.family("n8_up", "gauge", "1 while the processor answers on its link, else 0.");
    for (const tsCtlSnapshot& p : ps)
        w.sample("n8_up", p, {}, p.up ? 1 : 0);

    // A negative round trip means none was measured, and the sample is skipped.
    w.family("n8_link_round_trip_seconds", "gauge",
             "The last round trip of a version request on the link.");
    for (const tsCtlSnapshot& p : ps) {
        if (p.rtt_s >= 0)
            w.sample("n8_link_round_trip_seconds", p, {}, p.rtt_s);
    }

    w.family("n8_reconnects_total", "counter", "Connections made after the first one.");
    for (const tsCtlSnapshot& p : ps)
        w.sample("n8_reconnects_total", p, {}, p.reconnects);

    // The value is a constant 1 and the labels carry the information, so a preset change starts a
    // new series. Slots count from 0 inside and from 1 on the page: slot 0 is shown as "1", a
    // negative slot as an empty label.
    w.family("n8_preset_info", "gauge",
             "The preset on air: its slot (empty when no slot holds it) and name.");
    for (const tsCtlSnapshot& p : ps) {
        if (p.has_preset)
            w.sample("n8_preset_info", p,
                     label("slot", p.slot >= 0 ? std::to_string(p.slot + 1) : std::string()) + ',' +
                         label("name", escape(p.preset)),
                     1);
    }

    w.family("n8_preset_modified", "gauge",
             "1 when the running values differ from the preset on air.");
    for (const tsCtlSnapshot& p : ps) {
        if (p.has_preset)
            w.sample("n8_preset_modified", p, {}, p.modified ? 1 : 0);
    }

    w.family("n8_meter_messages_total", "counter", "Meter messages taken from the processor.");
    for (const tsCtlSnapshot& p : ps)
        w.sample("n8_meter_messages_total", p, {}, double(p.meters_total));

    // A negative age stands for "no message yet". Reporting it as +Inf lets an alert such as "age
    // above 10" fire in that case too.
    w.family("n8_meter_age_seconds", "gauge",
             "Age of the newest meter message; +Inf when none has arrived.");
    for (const tsCtlSnapshot& p : ps)
        w.sample("n8_meter_age_seconds", p, {}, p.meter_age_s < 0 ? INFINITY : p.meter_age_s);

    // Old readings are withheld so that a stalled processor does not show its last levels as if
    // they were current.
    w.family("n8_level_dbfs", "gauge", "Meter levels in dBFS (only while meters are fresh).");
    for (const tsCtlSnapshot& p : ps) {
        if (!p.meters_fresh)
            continue;
        for (const tsLevel& l : LEVELS) {
            const tsMeterBar& b = l.input ? p.reading.input[l.bar] : p.reading.output[l.bar];
            w.sample("n8_level_dbfs", p, label("meter", l.meter), double(b.level_db));
        }
    }

    w.family("n8_gain_reduction_db", "gauge",
             "Gain reduction by stage in dB, 0 none, negative reduced (only while meters are "
             "fresh).");
    for (const tsCtlSnapshot& p : ps) {
        if (!p.meters_fresh)
            continue;
        for (const tsStage& s : STAGES) {
            const tsMeterBar& b = s.agc ? p.reading.agc[s.bar] : p.reading.final_gr[s.bar];
            w.sample("n8_gain_reduction_db", p, label("stage", s.stage), double(b.level_db));
        }
    }

    w.family("n8_temperature_celsius", "gauge",
             "The processor's temperature (only while meters are fresh).");
    for (const tsCtlSnapshot& p : ps) {
        if (p.meters_fresh)
            w.sample("n8_temperature_celsius", p, {}, double(p.reading.temperature_c));
    }
    // Not tied to fresh meters: a rule's state is exported whenever the snapshot lists the rule,
    // even while the level series are absent.
    w.family("n8_alarm", "gauge", "State of each alarm rule: 0 ok, 1 warning, 2 critical.");
    for (const tsCtlSnapshot& p : ps) {
        for (const tsCtlRuleState& r : p.rules)
            w.sample("n8_alarm", p, label("rule", escape(r.rule)), r.state);
    }

    // Carries the same labels as n8_alarm, so a query can match state and duration one to one.
    w.family("n8_alarm_state_seconds", "gauge",
             "Seconds since each alarm rule entered its current state.");
    for (const tsCtlSnapshot& p : ps) {
        for (const tsCtlRuleState& r : p.rules)
            w.sample("n8_alarm_state_seconds", p, label("rule", escape(r.rule)), r.in_state_s);
    }

    w.family("n8_silence_seconds", "gauge",
             "Length of the current silence on each output, 0 when there is sound.");
    for (const tsCtlSnapshot& p : ps) {
        for (const tsCtlSilence& si : p.silence)
            w.sample("n8_silence_seconds", p, label("output", escape(si.output)), si.current_s);
    }

    // Being a counter, it suits rate(): 6 seconds of silence within a minute give 0.1, the silent
    // share of that time, even if scrapes miss the silence itself.
    w.family("n8_silence_seconds_total", "counter",
             "Seconds of silence on each output since the exporter started.");
    for (const tsCtlSnapshot& p : ps) {
        for (const tsCtlSilence& si : p.silence)
            w.sample("n8_silence_seconds_total", p, label("output", escape(si.output)), si.total_s);
    }
    return out;
}
