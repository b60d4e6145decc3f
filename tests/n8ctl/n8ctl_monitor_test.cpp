// n8ctl check and exporter end to end: the built program against simulators in this process,
// and for the exporter a real Prometheus server scraping it.

#include "n8sim_client_test.h"
#include "n8test.h"
#include "tcSimServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Outcome of one finished n8ctl run. The code is -1 if the program crashed or was ended by a
// signal, so it cannot pass for an expected exit code.
struct tsRun {
    int rc = -1;
    QString out, err;
};

// A tool from a Debian package the tests need (./go installs it): its path, or a failure
// that says which package is missing.
QString tool(const QString& name, const char* package) {
    // Searches fixed directories in this order and does not consult PATH; the first executable
    // found wins.
    for (const QString& dir : {QString("/usr/bin"), QString("/usr/local/bin"), QString("/bin")}) {
        const QString p = QDir(dir).filePath(name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    ADD_FAILURE() << name.toStdString() << " is missing: install the Debian package " << package
                  << " (./go installs it)";
    // ADD_FAILURE records the failure but does not leave the test, so the caller has to check for
    // an empty path before starting anything.
    return QString();
}

// Owns whatever a test starts: simulators running inside this process, child processes and a
// temporary directory. start_sim and spawn append to the lists that TearDown empties of running
// work. Simulators and n8ctl meet on one meter port picked for each test, so a test does not
// depend on a fixed port being free.
class tcN8ctlMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        tcCrc32::build_tables();
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a directory that was not created.
        ASSERT_TRUE(m_tmp.isValid());
        m_meter_port = n8test::free_loopback_port(SOCK_DGRAM);
    }
    void TearDown() override {
        // Also runs after a failed ASSERT has cut the test body short, so an exporter or
        // Prometheus does not outlive its test.
        for (QProcess* p : m_procs) {
            // A child the test has already ended itself only needs deleting. One still running is
            // killed and then waited for, so that it is gone before its QProcess is deleted.
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
        for (auto& s : m_sims)
            s->stop();
    }

    // Meters at the real rate, to this test's meter port.
    tsSimOptions sim_options() const {
        tsSimOptions o = sim_test_options();
        o.gui_peers = false;
        o.meter_rate = 20;
        o.meter_port = m_meter_port;
        o.ping_ms = 4000;
        return o;
    }
    QString start_sim(const tsSimOptions& o) {
        m_sims.push_back(std::make_unique<tcSimServer>(o));
        EXPECT_EQ(m_sims.back()->start(), 0) << m_sims.back()->error();
        // The port is asked for only after start, when it is settled.
        return QString("127.0.0.1:%1").arg(m_sims.back()->port());
    }
    QString path(const QString& name) const { return QDir(m_tmp.path()).filePath(name); }

    // Runs n8ctl with this test's meter port unless told not to add it.
    tsRun run(QStringList args, bool meter_port = true) {
        // Appended at the very end, behind the command and its own options, so each caller's
        // arguments stay in the order it wrote them.
        if (meter_port)
            args << "--meter-port" << QString::number(m_meter_port);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // A password set in the tester's own environment would be passed on to the child and could
        // spoil the case that expects a locked processor to refuse it.
        e.remove("N8CTL_PASSWORD");
        p.setProcessEnvironment(e);
        p.start(N8CTL_BIN, args);
        EXPECT_TRUE(p.waitForStarted());
        // Puts a bound on a hanging program; the samples taken in these tests last only a few
        // seconds.
        EXPECT_TRUE(p.waitForFinished(60000));
        tsRun r;
        // An exit code has no meaning after a crash, so it is read only for a normal exit.
        r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Starts a program that keeps running beside the test. The pointer goes into m_procs before
    // the start, and TearDown deletes it, so callers use it but must not delete it.
    QProcess* spawn(const QString& program, const QStringList& args) {
        auto* p = new QProcess;
        m_procs.push_back(p);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted()) << program.toStdString();
        return p;
    }

    // Held by pointer so that one can be swapped for a new simulator in place, as the reconnect
    // test does with the first.
    std::vector<std::unique_ptr<tcSimServer>> m_sims;
    std::vector<QProcess*> m_procs;
    QTemporaryDir m_tmp;
    // Zero until SetUp picks a free UDP port; sim_options and run read it, so neither may be used
    // earlier.
    uint16_t m_meter_port = 0;
};

// Every state a processor can be in, as the monitoring system sees it: status word, text and
// exit code.
TEST_F(tcN8ctlMonitorTest, CheckGivesEveryPluginStateAndExitCode) {
    // Every variant starts from the same options and changes only what its case is about, so an
    // unexpected status points to that one change.
    const auto base = [this] { return sim_options(); };
    tsSimOptions tone = base();
    tone.test_tone = true;
    tsSimOptions warm = base();
    warm.temperature_set = true;
    // Chosen to lie inside the default warning range. The same 74.5 is below the 80 of the case
    // with its own thresholds, which must therefore report OK.
    warm.temperature_c = 74.5f;
    tsSimOptions hot_flag = base();
    hot_flag.temperature_set = true;
    // Only the flag is raised. The expected text shows 40.0 C, far below the 74.5 that merely
    // warns, so the critical result can come from nothing but the flag.
    hot_flag.temperature_alarm = true;
    // Used by three cases. Two seconds of silence pass a warning time of 1 s but not a critical
    // time of 30 s, giving code 1; with 0.5 and 1 both are passed, giving 2. With the silence
    // level lowered to -63.75 the same signal no longer counts as silence, giving 0.
    tsSimOptions dead_air = base();
    dead_air.silence_after_s = 0; // silent from the first message on
    tsSimOptions no_meters = base();
    no_meters.meter_rate = 0;
    tsSimOptions locked = base();
    locked.has_access_password = true;
    locked.access_password = "Tr4nsm1t";

    // A port that was free a moment ago and on which the test starts nothing, so a connection
    // attempt finds no listener.
    const QString closed = QString("127.0.0.1:%1").arg(n8test::free_loopback_port(SOCK_STREAM));
    const QStringList quick = {"--sample", "2"};
    const struct {
        const char* name;
        tsSimOptions sim;
        // When set, no simulator is started and the closed port is used; the sim member is then
        // ignored.
        bool dead;
        QStringList args;
        // 0 is OK, 1 WARNING, 2 CRITICAL and 3 UNKNOWN, matching the word in the status line.
        int rc;
        // Only the beginning of the output is compared, since what follows can vary from run to
        // run, such as the simulator's port.
        const char* says;
    } cases[] = {
        {"on air", base(), false, quick, 0, "N8 OK - Rock Heavy on air, FM -"},
        {"test tone", tone, false, quick, 1, "N8 WARNING - Test tone on air, Rock Heavy on air"},
        {"warm", warm, false, quick, 1, "N8 WARNING - Temperature 74.5 C"},
        {"warm, own thresholds", warm, false, quick + QStringList{"--temperature", "80,90"}, 0,
         "N8 OK"},
        {"over-temperature flag", hot_flag, false, quick, 2,
         "N8 CRITICAL - Temperature 40.0 C (the processor's alarm)"},
        {"dead air, short", dead_air, false, quick + QStringList{"--silence-time", "1,30"}, 1,
         "N8 WARNING - Silence on FM output 0:0"},
        {"dead air", dead_air, false, quick + QStringList{"-w", "0.5", "-c", "1"}, 2,
         "N8 CRITICAL - Silence on FM output 0:0"},
        {"dead air above the level", dead_air, false,
         quick + QStringList{"--silence-level", "-63.75", "-c", "1"}, 0, "N8 OK"},
        {"no meters", no_meters, false, quick, 3, "N8 UNKNOWN - no meter messages in 2 s"},
        {"no password", locked, false, quick, 3, "N8 UNKNOWN - 127.0.0.1:"},
        {"nothing there",
         base(),
         true,
         {"--timeout", "2"},
         3,
         "N8 UNKNOWN - cannot connect to 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        // Each case gets its own simulator. Those of earlier cases keep running until TearDown,
        // with the same meter port set, so a check has to judge only the processor it was pointed
        // at.
        const QString host = c.dead ? closed : start_sim(c.sim);
        const tsRun r = run(QStringList{"--host", host, "check"} + c.args);
        EXPECT_EQ(r.rc, c.rc) << c.name << "\n" << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(c.says)) << c.name << "\n" << r.out.toStdString();
        // One status line; performance data with it whenever meters came.
        EXPECT_EQ(r.out.count('\n'), 1) << c.name;
        // An UNKNOWN result is left out because it may have no measurements to report.
        if (c.rc != 3) {
            // Nagios reads what follows the bar as label=value;warning;critical;minimum;maximum.
            // The level leaves both thresholds empty and gives its scale as -63.75 to 0, while the
            // temperature carries its two thresholds.
            EXPECT_TRUE(r.out.contains(QRegularExpression(
                " \\| fm_dbfs=-?\\d+\\.\\d;;;-63\\.75;0 hd_dbfs=\\S+ input_dbfs=\\S+ "
                "temperature=\\d+\\.\\d;\\d+;\\d+ silence_fm=\\d+\\.\\ds;")))
                << c.name << "\n"
                << r.out.toStdString();
        }
    }
}

// A bad option must look like a plugin result too: a status line on standard output and code 3. An
// ordinary usage code of 1 would be taken by the monitoring system for a WARNING about the
// processor.
TEST_F(tcN8ctlMonitorTest, CheckUsageErrorsAreUnknown) {
    const struct {
        // "90,80" puts the warning above the critical value, and -70 lies below the -63.75 that
        // the performance data gives as the bottom of the scale. --listen is an option of the
        // exporter, not of check.
        QStringList args;
        const char* says;
    } cases[] = {
        {{"check", "--sample", "0"}, "--sample"},
        {{"check", "--temperature", "90,80"}, "--temperature"},
        {{"check", "--silence-level", "-70"}, "--silence-level"},
        {{"check", "--listen", "127.0.0.1:9868"}, "--listen"},
        {{"check", "--silence-time", "x"}, "--silence-time"},
    };
    for (const auto& c : cases) {
        // No --host is given, yet the message has to name the wrong option, so that complaint must
        // come before any about a missing processor.
        const tsRun r = run(c.args);
        EXPECT_EQ(r.rc, 3) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.startsWith("N8 UNKNOWN - ")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(c.says)) << r.out.toStdString();
    }
    // The other commands keep their own usage code.
    const tsRun other = run({"slots", "--sample", "3"}, false);
    // Here the error goes to standard error and names check, the command that --sample belongs to.
    // The meter port was left off so that --sample is the only option in question.
    EXPECT_EQ(other.rc, 1);
    EXPECT_TRUE(other.err.contains("check")) << other.err.toStdString();
}

TEST_F(tcN8ctlMonitorTest, CheckAFleetOneLinePerProcessorAndTheWorstCode) {
    tsSimOptions tone = sim_options();
    tone.test_tone = true;
    // A second processor behind the same address, and one with its meters in frames on the
    // connection.
    tsSimOptions framed = sim_options();
    framed.meters_over_tcp = true;
    const QString a = start_sim(sim_options());
    const QString b = start_sim(tone);
    const QString c = start_sim(framed);
    const QString dead = QString("127.0.0.1:%1").arg(n8test::free_loopback_port(SOCK_STREAM));
    // One processor per line, the address first and then an optional name that may hold blanks;
    // the line starting with # is skipped. The third has no name, so its status line must fall
    // back to the address.
    ASSERT_TRUE(n8test::write_file(path("fleet"), QString("# the fleet\n%1 Studio A\n%2 Studio B\n"
                                                          "%3\n%4 Spare\n")
                                                      .arg(a, b, c, dead)
                                                      .toUtf8()));
    const tsRun r = run({"--hosts", path("fleet"), "--timeout", "3", "check", "--sample", "2"});
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Has to be an ASSERT, because the checks below index the list. The lines follow the order of
    // the hosts file.
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("N8 OK - Studio A: Rock Heavy on air")) << r.out.toStdString();
    // A performance data label that holds blanks needs single quotes around it.
    EXPECT_TRUE(lines[0].contains("'Studio A fm_dbfs'=")) << r.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith("N8 WARNING - Studio B: Test tone on air"))
        << r.out.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QString("N8 OK - %1: Rock Heavy on air").arg(c)))
        << r.out.toStdString();
    EXPECT_TRUE(lines[3].startsWith("N8 UNKNOWN - Spare: cannot connect")) << r.out.toStdString();
    // CRITICAL before WARNING before UNKNOWN before OK.
    EXPECT_EQ(r.rc, 1);
    // Only OK and UNKNOWN remain here, so the code is 3. The run above had 0, 1, 0 and 3 and ended
    // with 1, which shows that the worst state is not simply the largest number.
    const tsRun unknown_only =
        run({"--host", a, "--host", dead, "--timeout", "2", "check", "--sample", "1"});
    EXPECT_EQ(unknown_only.rc, 3) << unknown_only.out.toStdString();
}

// The exporter, two processors on one address (told apart on the shared meter socket), a real
// Prometheus scraping it with the shipped configuration and alert rules.
TEST_F(tcN8ctlMonitorTest, ExporterFeedsPrometheusAndTheSilenceAlertFires) {
    const QString promtool = tool("promtool", "prometheus");
    const QString prometheus = tool("prometheus", "prometheus");
    // Stops before anything is started when either tool is missing; tool has already reported
    // which.
    ASSERT_FALSE(promtool.isEmpty() || prometheus.isEmpty());

    // Studio A: a steady -12 dBFS that goes silent 6 s into its stream; Studio B: -20 dBFS.
    tsSimOptions a = sim_options();
    a.meter_test = true;
    a.meter_test_db = -12;
    a.silence_after_s = 6;
    tsSimOptions b = sim_options();
    b.meter_test = true;
    // Different from Studio A's -12, so levels credited to the wrong processor would show.
    b.meter_test_db = -20;
    const QString host_a = start_sim(a);
    const QString host_b = start_sim(b);
    ASSERT_TRUE(n8test::write_file(
        path("hosts"), QString("%1 Studio A\n%2 Studio B\n").arg(host_a, host_b).toUtf8()));
    // Port 0 lets the system choose a free one, which the exporter then tells on standard error.
    // The silence times of 1 and 2 s make the alarm critical soon after Studio A falls silent.
    QProcess* exporter =
        spawn(N8CTL_BIN, {"--hosts", path("hosts"), "exporter", "--listen", "127.0.0.1:0",
                          "--meter-port", QString::number(m_meter_port), "--silence-time", "1,2"});
    int port = 0;
    QByteArray told;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            // No event loop runs here, so this call is what lets QProcess take in output; its 50
            // ms also pace the polling.
            exporter->waitForReadyRead(50);
            // Collected over the rounds, because the line may arrive in pieces and a single read
            // might hold only part of it.
            told += exporter->readAllStandardError();
            const QRegularExpressionMatch m =
                QRegularExpression("serving http://127\\.0\\.0\\.1:(\\d+)/metrics for 2 processors")
                    .match(QString::fromUtf8(told));
            port = m.hasMatch() ? m.captured(1).toInt() : 0;
            return port != 0;
        },
        10000))
        << told.toStdString();

    httplib::Client http("127.0.0.1", port);
    std::string metrics;
    // Fetches the page and keeps it in metrics for the failure messages. A failed request leaves
    // an empty text, in which no series is found, so a surrounding wait simply tries again.
    const auto scrape = [&] {
        const httplib::Result res = http.Get("/metrics");
        metrics = res && res->status == 200 ? res->body : std::string();
        return QString::fromStdString(metrics);
    };
    // Looks up the value of one series, or an empty string if it is absent. The name and labels
    // are escaped because braces and the dots of an address mean something in a pattern, and the
    // multiline option ties ^ and $ to single lines.
    const auto sample = [](const QString& text, const QString& series) {
        const QRegularExpressionMatch m =
            QRegularExpression("^" + QRegularExpression::escape(series) + " (\\S+)$",
                               QRegularExpression::MultilineOption)
                .match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // The labels are matched as text, so their order here must be the order in which the exporter
    // writes them.
    const QString la = QString("processor=\"Studio A\",address=\"%1\"").arg(host_a);
    const QString lb = QString("processor=\"Studio B\",address=\"%1\"").arg(host_b);
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            const QString t = scrape();
            // A link can be up before its first meter message has come, so the levels are waited
            // for as well.
            return sample(t, "n8_up{" + la + "}") == "1" && sample(t, "n8_up{" + lb + "}") == "1" &&
                   !sample(t, "n8_level_dbfs{" + lb + ",meter=\"fm_left\"}").isEmpty() &&
                   !sample(t, "n8_level_dbfs{" + la + ",meter=\"fm_left\"}").isEmpty();
        },
        10000))
        << metrics;
    {
        // Works on the very text that ended the wait. Another scrape could fall after Studio A has
        // gone silent and give neither -12 nor a quiet alarm.
        const QString t = QString::fromStdString(metrics);
        // Each processor's own meters, though both send from one address to one socket.
        EXPECT_EQ(sample(t, "n8_level_dbfs{" + la + ",meter=\"fm_left\"}"), "-12") << metrics;
        EXPECT_EQ(sample(t, "n8_level_dbfs{" + lb + ",meter=\"fm_left\"}"), "-20") << metrics;
        EXPECT_EQ(sample(t, "n8_temperature_celsius{" + lb + "}"), "40");
        EXPECT_EQ(sample(t, "n8_preset_info{" + la + ",slot=\"1\",name=\"Rock Heavy\"}"), "1");
        EXPECT_EQ(sample(t, "n8_alarm{" + la + ",rule=\"silence_fm\"}"), "0") << metrics;
        // The first connection does not count as a reconnect.
        EXPECT_EQ(sample(t, "n8_reconnects_total{" + la + "}"), "0");
    }

    // The text format passes Prometheus's own check.
    {
        QProcess check;
        check.start(promtool, {"check", "metrics"});
        ASSERT_TRUE(check.waitForStarted());
        check.write(QByteArray::fromStdString(metrics));
        // promtool reads standard input to its end, so without this it would wait for more until
        // the time limit.
        check.closeWriteChannel();
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString() << metrics;
    }
    // The shipped rules are valid; Prometheus runs the shipped configuration, with this test's
    // exporter and short intervals.
    const QDir examples(N8_EXAMPLES_DIR);
    {
        QProcess check;
        check.start(promtool, {"check", "rules", examples.filePath("n8-alerts.yml")});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
    QString config = QString::fromUtf8(n8test::read_file(examples.filePath("prometheus.yml")));
    // A replace that finds nothing changes nothing. This makes an altered example fail here,
    // rather than as a puzzling time-out when Prometheus scrapes the wrong port.
    ASSERT_TRUE(config.contains("\"127.0.0.1:9868\""));
    config.replace("\"127.0.0.1:9868\"", QString("\"127.0.0.1:%1\"").arg(port));
    // The captured word is put back, so a scrape_interval of any number of seconds becomes
    // "scrape_interval: 1s", and evaluation_interval likewise.
    config.replace(QRegularExpression("(scrape|evaluation)_interval: \\d+s"), "\\1_interval: 1s");
    ASSERT_TRUE(n8test::write_file(path("prometheus.yml"), config.toUtf8()));
    // Prometheus looks up relative rule file names from the directory of its configuration, so the
    // rules are copied next to it.
    ASSERT_TRUE(QFile::copy(examples.filePath("n8-alerts.yml"), path("n8-alerts.yml")));
    // Chosen beforehand, as the test needs the number for its own queries.
    const int prom_port = n8test::free_loopback_port(SOCK_STREAM);
    QProcess* prom =
        spawn(prometheus,
              {"--config.file=" + path("prometheus.yml"), "--storage.tsdb.path=" + path("tsdb"),
               QString("--web.listen-address=127.0.0.1:%1").arg(prom_port), "--log.level=warn"});
    httplib::Client api("127.0.0.1", prom_port);
    // Runs an instant query and returns its result list. The expression is percent-encoded because
    // it holds braces, quotes and equals signs. A failed request gives an empty list, which is to
    // be expected while Prometheus is still starting.
    const auto query = [&](const QString& q) {
        const std::string url = "/api/v1/query?query=" + QUrl::toPercentEncoding(q).toStdString();
        const httplib::Result res = api.Get(url.c_str());
        if (!res || res->status != 200)
            return QJsonArray();
        return QJsonDocument::fromJson(QByteArray::fromStdString(res->body))
            .object()["data"]
            .toObject()["result"]
            .toArray();
    };
    // Each result carries a pair of time stamp and value, with the value as a string, hence at(1)
    // and comparisons with "1" instead of a number. A processor without a series gives an empty
    // string.
    const auto value_of = [](const QJsonArray& result, const QString& processor) {
        for (const QJsonValue& v : result) {
            if (v.toObject()["metric"].toObject()["processor"].toString() == processor)
                return v.toObject()["value"].toArray().at(1).toString();
        }
        return QString();
    };
    QJsonArray up;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            up = query("n8_up");
            return value_of(up, "Studio A") == "1" && value_of(up, "Studio B") == "1";
        },
        30000))
        << QJsonDocument(up).toJson().toStdString() << prom->readAllStandardError().toStdString();

    // Studio A goes silent: the rule turns critical after the silence time and the shipped
    // alert fires; Studio B stays on air.
    QJsonArray silence;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            silence = query("n8_alarm{rule=\"silence_fm\"}");
            return value_of(silence, "Studio A") == "2";
        },
        30000))
        << QJsonDocument(silence).toJson().toStdString();
    // Taken from the same answer that showed Studio A critical, so both values belong to one
    // moment.
    EXPECT_EQ(value_of(silence, "Studio B"), "0");
    QJsonObject alert;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            const httplib::Result res = api.Get("/api/v1/rules?type=alert");
            if (!res || res->status != 200)
                return false;
            const QJsonArray groups = QJsonDocument::fromJson(QByteArray::fromStdString(res->body))
                                          .object()["data"]
                                          .toObject()["groups"]
                                          .toArray();
            // The alert may stand in any group, so all are searched; the found rule is kept
            // outside the wait for the label checks below.
            for (const QJsonValue& g : groups) {
                for (const QJsonValue& r : g.toObject()["rules"].toArray()) {
                    if (r.toObject()["name"].toString() == "N8SilenceOnAir")
                        alert = r.toObject();
                }
            }
            // Prometheus reports an alert as pending while its condition has not held long enough,
            // so only "firing" ends the wait.
            return alert["state"].toString() == "firing";
        },
        30000))
        << QJsonDocument(alert).toJson().toStdString();
    // FM and HD fell silent together; only Studio A's.
    QStringList fired;
    // One rule holds an entry for each series that matches it, here one per silent output.
    for (const QJsonValue& f : alert["alerts"].toArray()) {
        const QJsonObject labels = f.toObject()["labels"].toObject();
        EXPECT_EQ(labels["processor"].toString(), "Studio A");
        EXPECT_EQ(labels["severity"].toString(), "critical");
        fired << labels["rule"].toString();
    }
    // Sorted so that the comparison does not hang on the order in which Prometheus lists the
    // alerts.
    fired.sort();
    EXPECT_EQ(fired, QStringList({"silence_fm", "silence_hd"}));
    EXPECT_GT(sample(scrape(), "n8_silence_seconds_total{" + la + ",output=\"fm\"}").toDouble(),
              1.0)
        << metrics;

    // Both end on a signal, the exporter with code 0.
    ::kill(pid_t(exporter->processId()), SIGTERM);
    ASSERT_TRUE(exporter->waitForFinished(10000));
    // The exit must be an orderly one: a program that SIGTERM simply kills would not report a
    // normal exit with code 0.
    EXPECT_EQ(exporter->exitCode(), 0);
    ::kill(pid_t(prom->processId()), SIGTERM);
    EXPECT_TRUE(prom->waitForFinished(20000));
}

TEST_F(tcN8ctlMonitorTest, ExporterListensOnLoopbackUnlessToldAndSaysWhenItCannot) {
    const QString host = start_sim(sim_options());
    // A bare port is a loopback port.
    QProcess* first = spawn(N8CTL_BIN, {"--host", host, "exporter", "--listen", "0", "--meter-port",
                                        QString::number(m_meter_port)});
    QByteArray told;
    int port = 0;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            first->waitForReadyRead(50);
            told += first->readAllStandardError();
            const QRegularExpressionMatch m =
                QRegularExpression(
                    "serving http://127\\.0\\.0\\.1:(\\d+)/metrics for 1 processor\\n")
                    .match(QString::fromUtf8(told));
            port = m.hasMatch() ? m.captured(1).toInt() : 0;
            return port != 0;
        },
        10000))
        << told.toStdString();
    // A second exporter on the same port is refused, never sharing it.
    const tsRun second =
        run({"--host", host, "exporter", "--listen", QString("127.0.0.1:%1").arg(port)});
    // Code 2 stands for an address that cannot be used at run time; the malformed --listen further
    // down gives the usage code 1.
    EXPECT_EQ(second.rc, 2) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QString("cannot listen on 127.0.0.1:%1").arg(port)))
        << second.err.toStdString();
    // Only /metrics and the page that links to it.
    httplib::Client http("127.0.0.1", port);
    const httplib::Result page = http.Get("/");
    // The result is empty when the request itself failed, and it is dereferenced next, so this has
    // to stop the test.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("/metrics"), std::string::npos);
    const httplib::Result other = http.Get("/../etc/passwd");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    const httplib::Result metrics = http.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->get_header_value("Content-Type"),
              "text/plain; version=0.0.4; charset=utf-8");
    const tsRun bad = run({"--host", host, "exporter", "--listen", "localhost:x"});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_TRUE(bad.err.contains("--listen")) << bad.err.toStdString();
}

// A processor that restarts is reconnected as the app does; one that accepts and says nothing
// or is not there at all never holds a scrape up.
TEST_F(tcN8ctlMonitorTest, ExporterReconnectsAndNeverWaitsForAProcessor) {
    tsSimOptions o = sim_options();
    const QString restarting = start_sim(o);
    // Fixes the port the first simulator got, so that its replacement later appears at the address
    // the exporter already knows.
    o.port = m_sims.back()->port();
    tsSimOptions mute = sim_options();
    mute.silent = true;
    const QString silent = start_sim(mute);
    const QString dead = QString("127.0.0.1:%1").arg(n8test::free_loopback_port(SOCK_STREAM));
    // The processors are given without names, so the exporter uses the address for the processor
    // label as well.
    QProcess* exporter = spawn(N8CTL_BIN, {"--host", restarting, "--host", silent, "--host", dead,
                                           "exporter", "--listen", "127.0.0.1:0", "--meter-port",
                                           QString::number(m_meter_port)});
    QByteArray told;
    int port = 0;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            exporter->waitForReadyRead(50);
            told += exporter->readAllStandardError();
            const QRegularExpressionMatch m =
                QRegularExpression("serving http://127\\.0\\.0\\.1:(\\d+)/metrics")
                    .match(QString::fromUtf8(told));
            port = m.hasMatch() ? m.captured(1).toInt() : 0;
            return port != 0;
        },
        10000))
        << told.toStdString();
    httplib::Client http("127.0.0.1", port);
    // Long enough for any machine, far shorter than the link's own time-outs.
    http.set_read_timeout(5, 0);
    QString text;
    // Reads one value from text, which the latest scrape filled. Both labels hold the same
    // address, and extra adds further labels before the closing brace, so it has to begin with a
    // comma.
    const auto value = [&](const QString& host, const QString& metric, const QString& extra = {}) {
        const QRegularExpressionMatch m =
            QRegularExpression("^" + QRegularExpression::escape(metric) +
                                   QRegularExpression::escape(
                                       QString("{processor=\"%1\",address=\"%1\"").arg(host)) +
                                   QRegularExpression::escape(extra) + "} (\\S+)$",
                               QRegularExpression::MultilineOption)
                .match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // Scrapes until the condition holds or 20 s have passed. The text is replaced before the
    // condition is asked, so value sees the new page.
    const auto scrape_until = [&](const std::function<bool()>& done) {
        return n8test::wait_until(
            [&] {
                const httplib::Result res = http.Get("/metrics");
                // Each failed scrape fails the test even if a later one works, which is how a
                // processor that holds the exporter up gets noticed.
                EXPECT_TRUE(res) << "a scrape failed or timed out";
                text = res ? QString::fromStdString(res->body) : QString();
                return res && done();
            },
            20000);
    };
    ASSERT_TRUE(scrape_until([&] {
        return value(restarting, "n8_up") == "1" && value(silent, "n8_up") == "0" &&
               value(dead, "n8_up") == "0" && value(dead, "n8_alarm", ",rule=\"link_down\"") == "2";
    })) << text.toStdString();
    EXPECT_EQ(value(restarting, "n8_reconnects_total"), "0");
    // No frozen levels for a processor that sends none.
    EXPECT_FALSE(text.contains(QString("n8_level_dbfs{processor=\"%1\"").arg(silent)));
    // No meter message has ever come from this processor, so its age has no finite value.
    EXPECT_EQ(value(silent, "n8_meter_age_seconds"), "+Inf");

    // The first simulator started is the one called restarting. Stopping it also frees its port
    // for the replacement.
    m_sims[0]->stop();
    ASSERT_TRUE(scrape_until([&] {
        return value(restarting, "n8_up") == "0" &&
               value(restarting, "n8_alarm", ",rule=\"link_down\"") == "2";
    })) << text.toStdString();
    // Its last levels must vanish from the page with the link and not stay at their old values.
    EXPECT_FALSE(text.contains(QString("n8_level_dbfs{processor=\"%1\"").arg(restarting)));
    // The port is taken only by start, so the new object can be built while the old, stopped one
    // still exists; the assignment then destroys the old one.
    m_sims[0] = std::make_unique<tcSimServer>(o);
    ASSERT_EQ(m_sims[0]->start(), 0) << m_sims[0]->error();
    // Success needs all of it together: the link up, exactly one reconnect counted, fresh levels
    // and the alarm back at 0.
    ASSERT_TRUE(scrape_until([&] {
        return value(restarting, "n8_up") == "1" &&
               value(restarting, "n8_reconnects_total") == "1" &&
               !value(restarting, "n8_level_dbfs", ",meter=\"fm_left\"").isEmpty() &&
               value(restarting, "n8_alarm", ",rule=\"link_down\"") == "0";
    })) << text.toStdString();
}

} // namespace
