/*
 * Runs a one-shot monitoring check over the given hosts and prints one status line for each. All
 * hosts are watched at once through one shared meter receiver, and a timer drives them until each
 * has failed, timed out or been sampled long enough. Every host's rules are updated through a
 * callback while it is watched. Afterwards the snapshots are turned into a state, a text and
 * performance data, and the worst state becomes the return value.
 */
#include "tcCtlCheck.h"

#include "tcCtlMeterDemux.h"
#include "tcCtlRules.h"
#include "tcCtlSession.h"
#include "tcCtlWatched.h"
#include "tcTick.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Deadlines are only looked at on a tick, so a host can finish about this much late.
constexpr int TICK_MS = 100;

// A perfdata label: quoted when it holds anything but letters, digits and '_'.
QString perf_label(const QString& prefix, const char* name) {
    // The space after a prefix forces quotes: "Studio" and "fm_dbfs" give 'Studio fm_dbfs', while
    // without a prefix fm_dbfs stays bare. Quotes inside the label are doubled.
    const QString l = prefix.isEmpty() ? QString(name) : prefix + ' ' + name;
    for (QChar c : l) {
        if (!(c.isLetterOrNumber() || c == '_'))
            return "'" + QString(l).replace('\'', "''") + "'";
    }
    return l;
}

QString db_text(double v) {
    // QString::number ignores the locale, so the decimal sign stays a point, as perfdata needs.
    return QString::number(v, 'f', 1);
}

// The louder channel of a pair of bars.
double pair_db(const tsMeterBar* bars) {
    return std::max(double(bars[0].level_db), double(bars[1].level_db));
}

// The state of one host during the check, at the same index as in the host list. online_at means
// something only once was_online is set, and was_online is not cleared if the link drops later.
struct tsHostRun {
    std::unique_ptr<tcCtlWatched> watched;
    std::unique_ptr<tcCtlRules> rules;
    uint32_t online_at = 0;
    bool was_online = false;
    bool done = false;
    QString failed; // why it could not start
};
} // namespace

int tcCtlCheck::worse(int a, int b) {
    // Unknown ranks above ok but below warning, so a host that cannot be judged does not hide
    // another's alarm: worse(WARNING, UNKNOWN) stays WARNING.
    static const int rank[] = {0, 2, 3, 1}; // by state: ok, warning, critical, unknown
    return rank[b] > rank[a] ? b : a;
}

const char* tcCtlCheck::state_word(int state) {
    switch (state) {
    case OK:
        return "OK";
    case WARNING:
        return "WARNING";
    case CRITICAL:
        return "CRITICAL";
    default:
        return "UNKNOWN";
    }
}

int tcCtlCheck::run() {
    const tsCtlMonitorOptions& m = m_opt.monitor;
    // Declared before runs, and so destroyed after the watchers that were given its address.
    tcCtlMeterDemux demux(uint16_t(m_opt.meter_port), 0);
    std::vector<tsHostRun> runs(size_t(m_opt.hosts.size()));
    for (int i = 0; i < m_opt.hosts.size(); ++i) {
        tsHostRun& r = runs[size_t(i)];
        r.watched = std::make_unique<tcCtlWatched>(m_opt, m_opt.hosts[i], &demux);
        r.rules = std::make_unique<tcCtlRules>(m);
        // The callback keeps a plain pointer, which stays valid because the run owns the rules
        // until the report is done.
        tcCtlRules* rules = r.rules.get();
        r.watched->rules = [rules](tcCtlWatched& w, uint32_t now, tsCtlSnapshot& s) {
            rules->update(w, now, s);
        };
        if (!r.watched->start()) {
            // A host that cannot start counts as done, so it does not hold up the others, but it
            // still gets its line in the report.
            r.failed = r.watched->why();
            r.done = true;
        }
    }
    // Each processor: connect within the time-out, then sample its meters for the sample
    // time from the moment it answered.
    const uint32_t start = tc_tick_ms();
    const uint32_t connect_ms = uint32_t(m_opt.timeout_s) * 1000;
    const uint32_t sample_ms = uint32_t(m.sample_s) * 1000;
    QTimer tick;
    bool all_done = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const uint32_t now = tc_tick_ms();
        all_done = true;
        for (tsHostRun& r : runs) {
            if (r.done)
                continue;
            r.watched->tick(now);
            if (r.watched->online() && !r.was_online) {
                r.was_online = true;
                r.online_at = now;
            }
            // The conditional binds looser than ||, so a refusal or the connect limit ends only a
            // host that has not yet answered. With 5 s to connect and 10 s to sample, a host that
            // answers after 2 s is done at about 12 s.
            if (r.was_online ? tc_tick_elapsed(r.online_at, now) >= sample_ms
                             : tc_tick_elapsed(start, now) >= connect_ms || r.watched->refused())
                r.done = true;
            all_done = all_done && r.done;
        }
    });
    tick.start(TICK_MS);
    // A stop request ends the wait early, and the report is then made from what has arrived so
    // far.
    while (!all_done && !tcCtlSession::stop.load()) {
        // Sleeps until an event (at the latest the next tick): the timed overload ignores
        // WaitForMoreEvents and would spin.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    tick.stop();

    int worst = OK;
    const bool fleet = runs.size() > 1;
    for (int i = 0; i < int(runs.size()); ++i) {
        const tsHostRun& r = runs[size_t(i)];
        const tsCtlSnapshot s = r.watched->snapshot();
        const QString who = fleet ? s.processor + ": " : QString();
        int state = OK;
        QString text, perf;
        // The order of the cases matters: a host that failed to start was never online either, and
        // its own reason is the more exact one.
        if (!r.failed.isEmpty()) {
            state = UNKNOWN;
            text = r.failed;
        } else if (!r.was_online) {
            state = UNKNOWN;
            if (s.state == "Offline")
                text = QString("cannot connect to %1").arg(s.address);
            else if (s.state == "Trying" || s.state == "No reply")
                text = QString("no answer from %1").arg(s.address);
            else
                text = QString("%1: %2").arg(s.address, s.state);
        } else if (s.meters_total == 0) {
            // Without a meter message there is no reading to judge, so the result is unknown, not
            // ok.
            state = UNKNOWN;
            text = QString("no meter messages in %1 s").arg(m.sample_s);
        } else {
            QStringList alarms;
            for (const tsCtlRuleState& rule : s.rules) {
                if (rule.state == 0)
                    continue;
                state = worse(state, rule.state == 2 ? CRITICAL : WARNING);
                alarms << rule.text;
            }
            const tsMeterReading& rd = s.reading;
            QString on_air = s.has_preset ? QString("%1 on air").arg(s.preset) : "no preset on air";
            if (s.has_preset && s.modified)
                on_air += " (modified)";
            text = (alarms.isEmpty() ? QString() : alarms.join(", ") + ", ") + on_air +
                   QString(", FM %1 dBFS").arg(db_text(pair_db(rd.output)));
            const QString p = fleet ? s.processor : QString();
            const tcStationAlarms::tsConfig t = tcCtlRules::config(m);
            // Perfdata fields run value;warning;critical;minimum;maximum. Levels leave both limits
            // empty, as in fm_dbfs=-12.3;;;-63.75;0.
            const QString level_range = QString(";;;-63.75;0");
            perf = perf_label(p, "fm_dbfs") + '=' + db_text(pair_db(rd.output)) + level_range +
                   ' ' + perf_label(p, "hd_dbfs") + '=' + db_text(pair_db(rd.output + 2)) +
                   level_range + ' ' + perf_label(p, "input_dbfs") + '=' +
                   db_text(pair_db(rd.input)) + level_range + ' ' + perf_label(p, "temperature") +
                   '=' + QString::number(double(rd.temperature_c), 'f', 1) +
                   QString(";%1;%2").arg(t.temperature_warning_c).arg(t.temperature_critical_c);
            for (const tsCtlSilence& sil : s.silence) {
                const QString name = QString("silence_%1").arg(sil.output);
                // The temporary Latin-1 array lives until the end of this statement, so its
                // pointer holds for the call.
                perf += ' ' + perf_label(p, name.toLatin1().constData()) + '=' +
                        QString::number(sil.current_s, 'f', 1) + "s;" +
                        QString("%1;%2;0").arg(t.silence_warning_s).arg(t.silence_critical_s);
            }
        }
        worst = worse(worst, state);
        // The three values go in with one arg() call, so a "%1" inside a preset or processor name
        // is not replaced in turn.
        QString line = QString("N8 %1 - %2%3").arg(state_word(state), who, text);
        if (!perf.isEmpty())
            line += " | " + perf;
        out += (line + '\n').toUtf8();
    }
    return worst;
}
