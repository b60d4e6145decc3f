// The step runner without a reachable front panel: what stops a run before anything is sent,
// hosts that refuse or never answer, aborts, SAVE's folder and steps without arguments.

#include "lbn_run.h"
#include "tcLbnScript.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using S = tcLbnScript;

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
    QTcpServer probe;
    // Port 0 lets the system choose. The probe stops listening when it is destroyed on return, so
    // a later connection to that port is refused at once.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Settings that keep every file of a run inside the temporary folder. The script file is left
// unset, for lbn_run or the test to fill in. The password is a distinctive text, so that a test
// can search the logs for it.
tsLbnSettings base(const QTemporaryDir& dir, int port) {
    tsLbnSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port_text = QString::number(port);
    s.password = QStringLiteral("secret-not-shown");
    s.known_hosts = dir.filePath("ssh/known_hosts");
    s.save_root = dir.filePath("data");
    s.timeout_s = 2;
    return s;
}

} // namespace

TEST(LbnExecutive, InvalidScriptsEndBeforeAnythingIsSent) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray text;
        const char* line;
    } cases[] = {
        {"header plus a space", "SOLVANE N8 LBN UPGRADE \n", "line 1"},
        {"end of file in a block", S::header_line() + "MKDIR\n/opt\n", "line 3"},
        {"SAVE before BLOB", S::header_line() + S::block("SAVE", {"a"}), "line 2"},
    };
    for (const auto& c : cases) {
        const tsLbnRun r = lbn_run(dir, c.text, base(dir, closed_port()));
        EXPECT_EQ(r.rc, -1) << c.name;
        // The completion signal must come even though start() returned -1, or a caller that waits
        // for it would hang until its timeout.
        EXPECT_TRUE(r.complete && r.failed && r.errors >= 1) << c.name;
        EXPECT_TRUE(r.logged(QStringLiteral("Invalid file %1 %2")
                                 .arg(dir.filePath("test.lbn"), QLatin1String(c.line))))
            << c.name << ": " << r.log.join('|').toStdString();
        // Without a "Connecting" line the run ended before its first network step.
        EXPECT_FALSE(r.logged_start("Connecting")) << c.name;
    }
    // This case calls start() directly, because lbn_run would create the missing file before
    // running it.
    tsLbnSettings s = base(dir, closed_port());
    s.file = dir.filePath("missing.lbn");
    tcLbnExecutive ex;
    QStringList log;
    QObject::connect(&ex, &tcLbnExecutive::sig_print,
                     [&](int, const QString& text) { log.append(text); });
    EXPECT_EQ(ex.start(s), -1);
    EXPECT_TRUE(log.contains("Failed to open file " + s.file));
}

TEST(LbnExecutive, RefusingHostFailsEveryNetworkStepAndTheRunEnds) {
    QTemporaryDir dir;
    // MKDIR needs the panel, while MSG and SAVE work locally. The mix shows that a failed
    // connection fails the first kind only.
    const QByteArray script = S::header_line() + S::block("MKDIR", {"/opt/a"}) +
                              S::block("MSG", {"hello"}) + S::blob_block("abc") +
                              S::block("SAVE", {"out/abc.bin"});
    const tsLbnRun r = lbn_run(dir, script, base(dir, closed_port()));
    // The script itself is valid, so start() reports success; the refused connection shows up
    // later, in failed() and in the log.
    EXPECT_EQ(r.rc, 0);
    ASSERT_TRUE(r.complete);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.logged(QStringLiteral("Connecting Secure FTP 127.0.0.1")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Connect failed")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Mkdir failed")));
    EXPECT_TRUE(r.logged_start(QStringLiteral("Error connecting to host: ")));
    // Local steps still run; the run says it failed rather than completed.
    EXPECT_TRUE(r.logged(QStringLiteral("  hello")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Save Complete")));
    EXPECT_EQ(QFile(dir.filePath("data/out/abc.bin")).size(), 3);
    EXPECT_TRUE(r.logged(QStringLiteral("Upgrade Failed")));
    EXPECT_FALSE(r.logged(QStringLiteral("Upgrade Completed")));
    EXPECT_EQ(r.last_run_progress, 100);
    // Step 0 is the connect that parsing adds in front, step 1 is MKDIR and step 2 is MSG, the
    // first one that needs no connection.
    EXPECT_TRUE(r.steps[0].error && r.steps[1].error && !r.steps[2].error);
    // Both logs are searched, since a password in the debug lines would be as much of a leak as
    // one shown by the loader.
    EXPECT_FALSE((r.log + r.debug).join('\n').contains(QStringLiteral("secret-not-shown")));
}

TEST(LbnExecutive, SilentHostTimesOutAndTheRunEnds) {
    QTemporaryDir dir;
    QTcpServer silent; // accepts and never says a word
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held.append(s);
    });
    tsLbnSettings s = base(dir, silent.serverPort());
    // One second for the host against thirty for the whole run leaves room for the timeout to end
    // it, even on a slow machine.
    s.timeout_s = 1;
    const tsLbnRun r = lbn_run(dir, S::header_line() + S::block("MKDIR", {"/x"}), s, 30000);
    ASSERT_TRUE(r.complete) << r.log.join('|').toStdString();
    EXPECT_TRUE(r.logged(QStringLiteral("  Connect failed")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Mkdir failed")));
    // A connection did arrive, so the failure came from the host's silence and not from a refusal.
    EXPECT_FALSE(held.isEmpty());
}

// Once the steps run, Cancel does not cut them off: the log says so and the run goes on to
// its end (a script stopped half way could leave the panel with half its files).
TEST(LbnExecutive, CancelDuringTheStepsRunsThemToTheEnd) {
    QTemporaryDir dir;
    const QByteArray script = S::header_line() + S::block("DELAY", {"1"}) + S::blob_block("abc") +
                              S::block("SAVE", {"kept.bin"});
    tsLbnSettings s = base(dir, closed_port());
    s.file = dir.filePath("cancel.lbn");
    n8test::write_file(s.file, script);
    // The executive is driven directly because this test must call abort() in the middle of a run,
    // and lbn_run returns only afterwards.
    tcLbnExecutive ex;
    QStringList log;
    bool complete = false;
    QObject::connect(&ex, &tcLbnExecutive::sig_print, [&](int, const QString& t) {
        log.append(t);
        // Aborting from inside the print signal hits the moment the delay step announces itself,
        // so the steps have certainly begun and no timer is needed.
        if (t == QLatin1String("  Delay: 1 seconds"))
            ex.abort();
    });
    QObject::connect(&ex, &tcLbnExecutive::sig_complete, [&] { complete = true; });
    ASSERT_EQ(ex.start(s), 0);
    ASSERT_TRUE(n8test::wait_until([&] { return complete; }, 20000)) << log.join('|').toStdString();
    EXPECT_TRUE(log.contains("Cancel: the upgrade steps have started and run to the end"));
    EXPECT_FALSE(log.contains("Aborting..."));
    EXPECT_FALSE(log.contains("Upgrade Aborted"));
    EXPECT_TRUE(log.contains("  Delay Complete"));
    EXPECT_TRUE(log.contains("  Save Complete"));
    // The SAVE comes after the delay, so its three bytes on disk prove that the steps behind the
    // cancelled one ran as well.
    EXPECT_EQ(QFile(dir.filePath("data/kept.bin")).size(), 3);
}

TEST(LbnExecutive, StepsWithoutArgumentsAndEditsEndCleanly) {
    QTemporaryDir dir;
    // A missing argument must not end the run or index an empty list: DELAY counts as 0 seconds,
    // EXEC reports what it lacks, and the final MSG shows that the runner got past all of them.
    const QByteArray script = S::header_line() + S::block("FEDIT", {"/etc/x", "s/a/b/"}) +
                              S::block("DELAY", {}) + S::block("MSG", {}) + S::block("EXEC", {}) +
                              S::block("MSG", {"last"});
    const tsLbnRun r = lbn_run(dir, script, base(dir, closed_port()));
    ASSERT_TRUE(r.complete);
    EXPECT_TRUE(r.logged(QStringLiteral("  Delay: 0 seconds")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Delay Complete")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Exec: missing argument")));
    EXPECT_TRUE(r.logged(QStringLiteral("  last")));
}

TEST(LbnExecutive, SaveStaysBelowTheDataFolder) {
    QTemporaryDir dir;
    const QString root = dir.filePath("data");
    QDir().mkpath(root + "/inner");
    QDir().mkpath(dir.filePath("outside"));
    // The path escape/a.bin looks as if it were below the root, but the link leads to the outside
    // folder. Comparing cleaned path text alone would accept it.
    QFile::link(dir.filePath("outside"), root + "/escape");
    // Climbing is fine as long as the result stays below the root: inner/../b.bin ends at
    // data/b.bin, whereas inner/../../a.bin ends beside data. The folder inner/deeper does not
    // exist yet and is still allowed.
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"a.bin", true},
        {"inner/deeper/a.bin", true},
        {"inner/../b.bin", true},
        {"../a.bin", false},
        {"inner/../../a.bin", false},
        {"/etc/passwd", false},
        {"escape/a.bin", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // An empty string is how a refused path is reported.
        const QString t = tcLbnExecutive::save_target(root, QString::fromLatin1(c.path));
        EXPECT_EQ(!t.isEmpty(), c.allowed) << c.path << " -> " << t.toStdString();
    }
    // An absolute path is accepted when it lies below the root.
    EXPECT_FALSE(tcLbnExecutive::save_target(root, root + "/ok.bin").isEmpty());
    // This path starts with the same characters as the root (data against datax) but is a sibling
    // folder, so the comparison has to respect the separator.
    EXPECT_TRUE(tcLbnExecutive::save_target(root, root + "x/no.bin").isEmpty());
}
