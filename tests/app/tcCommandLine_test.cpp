// The program's command line: help and version answer without a window, every option the
// README, the scripts and the tests use is accepted, anything else is refused with the usage.

#include "tcCommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct tsRun {
    int code = -1;
    QByteArray out, err;
};

// The real program with no display to start on: a run that made a window would fail.
tsRun run_n8remote(const QStringList& args) {
    QTemporaryDir tmp;
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(N8REMOTE_PATH, args);
    tsRun r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST(CommandLine, HelpAndVersionPrintAndExitWithoutAWindow) {
    for (const char* opt : {"--help", "-h"}) {
        SCOPED_TRACE(opt);
        const tsRun r = run_n8remote({"-data", "/nonexistent/never-made", opt});
        EXPECT_EQ(r.code, 0) << r.err.constData();
        EXPECT_TRUE(r.out.startsWith("Usage: n8remote")) << r.out.constData();
        // Every option of the table, each on its own line.
        for (const char* o :
             {"-data FOLDER", "-devname NAME", "-devip ADDRESS", "-nic ADDRESS", "--skin NAME",
              "--screen N", "--page P", "--analysis V", "--screenshot FILE.png",
              "--screenshots DIR", "--wait-online", "--coproc-port PORT", "--g2g-port PORT",
              "--exit-painted", "--exit-online-painted", "--diagnostics", "--debug", "--help",
              "--version"})
            EXPECT_TRUE(r.out.contains(QByteArray("\n  ") + o)) << o;
        EXPECT_EQ(r.err, "");
    }
    const tsRun v = run_n8remote({"--version"});
    EXPECT_EQ(v.code, 0) << v.err.constData();
    EXPECT_TRUE(v.out.startsWith("n8remote 1.2.0 (built ")) << v.out.constData();
    EXPECT_TRUE(v.out.endsWith("\n"));
    EXPECT_EQ(v.err, "");
}

TEST(CommandLine, UnknownOptionOrMissingValueIsRefusedWithTheUsage) {
    const struct {
        QStringList args;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "n8remote: unknown option --bogus\n"},
        {{"-data", "/tmp/x", "--screenshot"}, "n8remote: option --screenshot needs a value"},
        {{"-devname", "Sim", "stray"}, "n8remote: unexpected argument \"stray\""},
        {{"--wait-online", "-datafolder", "/tmp"}, "n8remote: unknown option -datafolder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const tsRun r = run_n8remote(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(c.why)) << r.err.constData();
        EXPECT_TRUE(r.err.contains("Usage: n8remote")) << r.err.constData();
        EXPECT_EQ(r.out, "");
    }
}

// What the README, bench/online.sh, the install checks and the tests pass, and Qt's own
// options, must all still start the program.
TEST(CommandLine, EveryOptionInUseIsAccepted) {
    const QStringList runs[] = {
        {"-data", "d", "-devname", "Simulator", "-devip", "127.0.0.1", "-nic", "127.0.0.1"},
        {"--screen", "4", "--page", "2", "--screenshot", "a.png", "--analysis", "none"},
        {"--screenshots", "shots", "--wait-online", "--coproc-port", "5000", "--skin", "compact"},
        {"--g2g-port", "52010", "--exit-painted", "--exit-online-painted", "--diagnostics",
         "--debug", "--analysis", "3"},
        {"-platform", "offscreen", "--platform=offscreen", "-style", "fusion", "-reverse",
         "-qwindowgeometry", "800x600", "-stylesheet=x.qss"},
        {"--screen", "-1"},
    };
    for (const QStringList& r : runs) {
        const tcCommandLine::tsResult res = tcCommandLine::check(QStringList{"n8remote"} + r);
        EXPECT_EQ(res.action, tcCommandLine::RUN)
            << r.join(' ').toStdString() << ": " << res.error.toStdString();
    }
    EXPECT_EQ(tcCommandLine::check({"n8remote"}).action, tcCommandLine::RUN);
}

} // namespace
