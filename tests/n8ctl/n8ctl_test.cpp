// n8ctl end to end: the program as a script runs it, against simulators in this process.

#include "n8catalogue_peer.h"
#include "n8sim_client_test.h"
#include "n8test.h"
#include "tcPresetBackup.h"
#include "tcPresetFile.h"
#include "tcPresetPackage.h"
#include "tcPresetReport.h"
#include "tcSettings.h"
#include "tcSimServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Outcome of one finished n8ctl run. The tests hold the program to these exit codes: 0 done, 1
// wrong usage, 2 no connection or no answer, 3 refused (password, value, lock, empty slot, or a
// "no" at the prompt), 4 unreadable or damaged file.
struct tsRun {
    // -1 stands for a run that did not exit normally. No test expects it, so a crash cannot pass
    // for one of the program's own exit codes.
    int rc = -1;
    QString out, err;
};

// Gives each test its own simulators and its own temporary directory. Simulators are addressed by
// their index in m_sims: host() turns the index into the --host argument, and proc() reaches the
// processor's state directly, so a test can compare what n8ctl claims with what the processor
// really holds.
class tcN8ctlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the simulators and the preset and package readers used by the tests
        // run in this process, not in n8ctl.
        tcCrc32::build_tables();
        ASSERT_TRUE(m_tmp.isValid());
    }
    void TearDown() override {
        // A test may already have stopped one of these to get a dead port, so stop() has to
        // tolerate a second call.
        for (auto& s : m_sims)
            s->stop();
    }

    // Starts a simulator on a free port; returns its index.
    int start_sim(const std::string& password = std::string()) {
        tsSimOptions o = sim_test_options();
        if (!password.empty()) {
            o.has_access_password = true;
            o.access_password = password;
        }
        return start_sim(o);
    }
    // Takes the options by value, because gui_peers is forced off here whatever the caller set.
    int start_sim(tsSimOptions o) {
        o.gui_peers = false;
        m_sims.push_back(std::make_unique<tcSimServer>(o));
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void. A
        // failed start is reported and the index is still returned.
        EXPECT_EQ(m_sims.back()->start(), 0) << m_sims.back()->error();
        return int(m_sims.size()) - 1;
    }
    // The port is read from the running simulator, so a test that wants the address of a stopped
    // one takes it before calling stop().
    QString host(int sim) const { return QString("127.0.0.1:%1").arg(m_sims[size_t(sim)]->port()); }
    tcSimProcessor& proc(int sim) { return m_sims[size_t(sim)]->processor(); }
    QString path(const QString& name) const { return QDir(m_tmp.path()).filePath(name); }

    // Runs n8ctl with args; env adds variables.
    tsRun run(const QStringList& args, const QStringList& env = {}, const QByteArray& input = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // A password set in the developer's shell would otherwise decide the access tests. It is
        // removed before env is applied, so a test can still put its own in.
        e.remove("N8CTL_PASSWORD");
        // Points the user data directory into the temporary one, so a run neither reads nor
        // changes the data of whoever runs the tests.
        e.insert("XDG_DATA_HOME", path("data"));
        for (const QString& kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
        p.start(N8CTL_BIN, args);
        EXPECT_TRUE(p.waitForStarted());
        if (!input.isEmpty())
            p.write(input);
        // Ends standard input even when nothing was written, so a command that prompts sees end of
        // file instead of waiting for an answer.
        p.closeWriteChannel();
        // Well above the timeouts the tests give n8ctl, so reaching it means a hang.
        EXPECT_TRUE(p.waitForFinished(60000));
        tsRun r;
        r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Runs against simulator sim.
    tsRun ctl(int sim, QStringList args, const QStringList& env = {}) {
        args.prepend(host(sim));
        args.prepend("--host");
        return run(args, env);
    }

    // Fingerprint of a slot for before and after comparisons: the valid flag and three checksums.
    // Name and lock state are not in it, so tests that care check those separately. The slot
    // counts from 0 here, while n8ctl counts from 1.
    std::vector<uint32_t> crcs(int sim, int slot) {
        const tsPresetSummary s = proc(sim).slot_summary(slot);
        return {s.valid, s.normal_crc, s.follow_crc, s.secret_crc};
    }

    // Held by pointer, so references returned by proc() stay good when a later start_sim() makes
    // the vector grow.
    std::vector<std::unique_ptr<tcSimServer>> m_sims;
    QTemporaryDir m_tmp;
};

// No simulator is started: each of these mistakes has to be found from the arguments or the files
// alone. The slot ranges probe both ends, since slots run from 1 to 160: "0-3" starts too low and
// "150-161" ends one too high.
TEST_F(tcN8ctlTest, UsageAndFileErrorsExitOneAndFour) {
    ASSERT_TRUE(n8test::write_file(path("junk.solvanen8"), "not a preset at all"));
    ASSERT_TRUE(n8test::write_file(path("junk.pkg"), QByteArray(40, '\x11')));
    const struct {
        QStringList args;
        int rc;
        const char* says;
    } cases[] = {
        {{}, 1, "no command"},
        {{"frobnicate"}, 1, "unknown command"},
        {{"take"}, 1, "operands"},
        {{"backup", "x.pkg", "--slots", "0-3"}, 1, "--slots"},
        {{"backup", "x.pkg", "--slots", "150-161"}, 1, "--slots"},
        {{"--port", "70000", "slots"}, 1, "--port"},
        {{"--host", "a", "--host", "b", "take", "3"}, 1, "one host"},
        {{"--password", "x", "--password-file", "f", "slots"}, 1, "not both"},
        {{"csv", path("missing.solvanen8")}, 4, "cannot read"},
        {{"csv", path("junk.solvanen8")}, 4, "not a preset"},
        {{"diff", path("junk.pkg") + ":3", path("junk.pkg") + ":4"}, 4, "junk.pkg"},
        {{"slots", "--meters"}, 1, "watch only"},
        {{"watch", "--interval", "100"}, 1, "watch --meters"},
        {{"watch", "--meters", "--interval", "-1"}, 1, "--interval"},
        {{"watch", "--meters", "--meter-port", "0"}, 1, "--meter-port"},
        {{"watch", "--meter-port", "60002"}, 1, "watch --meters"},
    };
    // Each row checks three things: the exit code, a telling fragment on standard error, and an
    // empty standard output, so that a script piping the output never takes an error for data.
    for (const auto& c : cases) {
        const tsRun r = run(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
    const tsRun help = run({"--help"});
    // Help that was asked for is a success and goes to standard output, unlike the usage errors
    // above.
    EXPECT_EQ(help.rc, 0);
    EXPECT_TRUE(help.out.contains("restore FILE.pkg"));
}

// Covers the three ways to give the password and which one wins. In the third row the file holds a
// wrong password and the environment the right one, and exit 3 shows that the file takes
// precedence.
TEST_F(tcN8ctlTest, AccessPasswordFromOptionFileOrEnvironmentAndNeverPrinted) {
    const int sim = start_sim("Tr4nsm1t");
    // The trailing newline is what an editor or echo leaves. It must not count as part of the
    // password, or the --password-file row expecting 0 would fail.
    ASSERT_TRUE(n8test::write_file(path("pw"), "Tr4nsm1t\n"));
    ASSERT_TRUE(n8test::write_file(path("wrong"), "guess\n"));
    const struct {
        QStringList args;
        QStringList env;
        int rc;
    } cases[] = {
        {{"slots"}, {}, 3},
        {{"--password", "guess", "slots"}, {}, 3},
        {{"--password-file", path("wrong"), "slots"}, {"N8CTL_PASSWORD=Tr4nsm1t"}, 3},
        {{"--password", "Tr4nsm1t", "slots"}, {}, 0},
        {{"--password-file", path("pw"), "slots"}, {}, 0},
        {{"slots"}, {"N8CTL_PASSWORD=Tr4nsm1t"}, 0},
    };
    for (const auto& c : cases) {
        const tsRun r = ctl(sim, c.args, c.env);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        // Checked for failures as well as successes, and for the wrong guess too: a mistyped
        // password is often close to the real one, and error output tends to end up in logs.
        EXPECT_FALSE(r.out.contains("Tr4nsm1t") || r.err.contains("Tr4nsm1t"));
        EXPECT_FALSE(r.out.contains("guess") || r.err.contains("guess"));
        if (c.rc == 0) {
            // A listed preset name proves that the login gave access to data, not just a zero exit
            // code.
            EXPECT_TRUE(r.out.contains("Rock Heavy"));
        }
    }
}

TEST_F(tcN8ctlTest, SetValueTextsRoundTripThroughGetAndReachTheProcessor) {
    const int sim = start_sim();
    // A float by its text and by a bare number, a named int value (in another case), a
    // switch by id, a global.
    SETTINGS rec;
    // The expected text is taken from the parameter table, as the text of the highest allowed
    // value, so the test does not depend on how that value is worded. It is trimmed because get's
    // output is trimmed before the comparison.
    const QString emphasis =
        QString::fromLatin1(rec.value_text(PARAM_FM_EMPHASIS, rec.max(PARAM_FM_EMPHASIS)).c_str())
            .trimmed();
    const struct {
        QString name, set, shown;
    } cases[] = {
        {"FM Pilot", "10.5 %", "10.5 %"},
        {"Inp Analog Gain", "-3", "- 3.0 dB"},
        {"fm emphasis", emphasis.toUpper(), emphasis},
        {"0x3A03", "In", "In"},
        {"hd sync freq", "98.1 MHz", "98.1 MHz"},
    };
    // Checks that get works with --json before anything is set, so a failure in the loop points at
    // set or at the value texts.
    const tsRun before = ctl(sim, {"--json", "get", "FM Pilot"});
    ASSERT_EQ(before.rc, 0) << before.err.toStdString();
    for (const auto& c : cases) {
        // Setting and getting are separate runs on separate connections, so get can only show what
        // the processor kept.
        const tsRun w = ctl(sim, {"set", QString("%1=%2").arg(c.name, c.set)});
        ASSERT_EQ(w.rc, 0) << c.name.toStdString() << ": " << w.err.toStdString();
        const tsRun g = ctl(sim, {"get", c.name});
        ASSERT_EQ(g.rc, 0) << g.err.toStdString();
        // Only the end of the line is compared. The name may be given in another case or as an id,
        // and the test does not fix how get spells it back.
        EXPECT_TRUE(g.out.trimmed().endsWith("=" + c.shown))
            << c.name.toStdString() << ": " << g.out.toStdString();
    }
    // What get --raw prints is what set --raw takes, and the processor holds the change.
    const tsRun raw = ctl(sim, {"get", "--raw", "FM Pilot"});
    // Takes what follows the first equals sign, that is, the bare number from "FM Pilot=number".
    const QString number = raw.out.trimmed().section('=', 1);
    // Moves the value away first. Without this step the next set would write what is already
    // there, and a set --raw that did nothing would pass.
    EXPECT_EQ(ctl(sim, {"set", "--raw", "FM Pilot=0"}).rc, 0);
    EXPECT_EQ(ctl(sim, {"set", "--raw", "FM Pilot=" + number}).rc, 0);
    EXPECT_EQ(ctl(sim, {"get", "FM Pilot"}).out.trimmed(), "FM Pilot=10.5 %");
}

// A set with several values is all or nothing. Most rows with a bad value put a good "FM Pilot=12
// %" in front of it: if values were sent as they are parsed, the 12 % would already be on air when
// the second one is refused.
TEST_F(tcN8ctlTest, SetChecksEveryValueBeforeSendingAny) {
    const int sim = start_sim();
    // Ids 0x3717 and 0x3100 are read straight from the simulator, so the check at the end does not
    // rely on n8ctl's own get.
    const tcApMessages::tsValueEntry pilot = proc(sim).live_entry(0x3717);
    const tcApMessages::tsValueEntry gain = proc(sim).live_entry(0x3100);
    const struct {
        QStringList args;
        int rc;
        const char* says;
    } cases[] = {
        {{"set", "FM Pilot=12 %", "FM Pilot=99"}, 3, "out of range"},
        {{"set", "FM Pilot=12 %", "FM Emphasis=banana"}, 3, "not a value"},
        {{"set", "Inp Analog Gain=-2 Hz"}, 3, "not in the unit"},
        {{"set", "FM Pilot=12 %", "Inp Analog Gain=-2 kdB"}, 3, "not in the unit"},
        {{"set", "FM Pilot=12 dB"}, 3, "not in the unit"},
        {{"set", "--raw", "FM Pilot=12", "FM Pilot=100000"}, 3, "out of range"},
        {{"set", "FM Pilot=12 %", "No Such Thing=1"}, 1, "no parameter"},
        {{"set", "FM Pilot"}, 1, "NAME=VALUE"},
    };
    // A value that does not fit its parameter exits 3; an unknown name or a missing equals sign
    // exits 1. The "kdB" row makes sure a unit is matched whole and not just by its ending.
    for (const auto& c : cases) {
        const tsRun r = ctl(sim, c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // Nothing of a refused set reached the processor.
    EXPECT_EQ(proc(sim).live_entry(0x3717).raw, pilot.raw);
    EXPECT_EQ(proc(sim).live_entry(0x3100).raw, gain.raw);
    // The unit may be left out or given in any case.
    const tsRun ok = ctl(sim, {"set", "Inp Analog Gain=-2 db", "FM Pilot=9"});
    EXPECT_EQ(ok.rc, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains("Inp Analog Gain=- 2.0 dB")) << ok.out.toStdString();
}

// Follows a preset through list, take, edit and save, then tries the refusals. Slot numbers differ
// by one between the two sides: "take 3" is slot_summary(2) and "save 150" is slot_summary(149).
TEST_F(tcN8ctlTest, SlotsTakeAndSaveWithTheirRefusals) {
    const int sim = start_sim();
    const tsRun listed = ctl(sim, {"--json", "slots"});
    ASSERT_EQ(listed.rc, 0);
    const QJsonArray table =
        QJsonDocument::fromJson(listed.out.toUtf8()).object()["result"].toArray();
    // Empty slots are listed too, with valid false, so the position in the array can be used as
    // the slot index.
    ASSERT_EQ(table.size(), tsPresetSummary::NUM_SLOTS);
    EXPECT_EQ(table[0].toObject()["name"].toString(), "Rock Heavy");
    EXPECT_EQ(table[0].toObject()["lock"].toString(), "factory");
    EXPECT_FALSE(table[159].toObject()["valid"].toBool());

    EXPECT_EQ(ctl(sim, {"take", "3"}).rc, 0);
    // Equal checksums show that the current preset became slot 3's content, which exit code 0
    // alone would not.
    EXPECT_EQ(proc(sim).current_summary().normal_crc, proc(sim).slot_summary(2).normal_crc);
    ASSERT_EQ(ctl(sim, {"set", "FM Pilot=11 %"}).rc, 0);
    const tsRun saved = ctl(sim, {"save", "150", "Night Shift"});
    EXPECT_EQ(saved.rc, 0) << saved.err.toStdString();
    const tsPresetSummary s = proc(sim).slot_summary(149);
    EXPECT_TRUE(s.valid);
    EXPECT_STREQ(s.name, "Night Shift");

    // Exit 3 marks a well-formed command that the state of the slots rules out; exit 1 marks
    // arguments that are wrong for any processor, such as slot 0 or a name with a leading space.
    const struct {
        QStringList args;
        int rc;
    } refused[] = {
        {{"take", "160"}, 3},        // empty
        {{"save", "1", "Mine"}, 3},  // factory locked
        {{"save", "0", "Mine"}, 1},  // no such slot
        {{"save", "5", " Mine"}, 1}, // the name rule
        {{"diff", "SLOT:160", "live"}, 3},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ctl(sim, c.args).rc, c.rc) << c.args.join(' ').toStdString();
    // The refused save to slot 1 must not have renamed it.
    EXPECT_STREQ(proc(sim).slot_summary(0).name, "Rock Heavy");
}

// Backs up, changes slots, then tries restore three ways: declined at the prompt, refused for
// locked slots, and carried out. The steps build on each other, because the tweaked slots have to
// survive the first two attempts for the third to prove anything.
TEST_F(tcN8ctlTest, BackupThenRestoreOfChangedSlotsIsBitExact) {
    const int sim = start_sim();
    // Fingerprints of all slots, not just those to be changed, so the final loop also notices a
    // restore that writes outside its range.
    std::vector<std::vector<uint32_t>> before;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot)
        before.push_back(crcs(sim, slot));
    const QString pkg = path("nightly.pkg");
    const tsRun b = ctl(sim, {"backup", pkg});
    ASSERT_EQ(b.rc, 0) << b.err.toStdString();

    // Someone "just tweaks" two unlocked slots and fills an empty one.
    ASSERT_EQ(ctl(sim, {"set", "FM Pilot=7 %", "Inp Analog Gain=-6"}).rc, 0);
    ASSERT_EQ(ctl(sim, {"save", "3", "Album Rock"}).rc, 0);
    ASSERT_EQ(ctl(sim, {"save", "4", "Tweaked"}).rc, 0);
    ASSERT_EQ(ctl(sim, {"save", "100", "Extra"}).rc, 0);
    // Guards the test itself: if the edits had not changed these slots, the comparison after the
    // restore would succeed without any restore.
    ASSERT_NE(crcs(sim, 2), before[2]);
    ASSERT_NE(crcs(sim, 3), before[3]);

    // The difference shows against the package, by slot number.
    const tsRun d = ctl(sim, {"diff", pkg + ":4", "SLOT:4"});
    ASSERT_EQ(d.rc, 0) << d.err.toStdString();
    EXPECT_TRUE(d.out.contains("FM Pilot")) << d.out.toStdString();
    EXPECT_TRUE(d.out.contains("Tweaked"));

    // Without --yes it asks; anything but yes restores nothing.
    tsRun no = run({"--host", host(sim), "restore", pkg, "--slots", "3-4"}, {}, "n\n");
    EXPECT_EQ(no.rc, 3);
    EXPECT_NE(crcs(sim, 3), before[3]);

    // The range mixes locked slots with the unlocked 3, 4 and 5. One locked slot is enough to
    // refuse the whole command, so slot 4 is still the tweaked one afterwards.
    const tsRun r =
        ctl(sim, {"restore", pkg, "--slots", "1-10", "--yes", "--backup-dir", path("auto")});
    // Slots 1, 2, 6, 8 and 9 are factory locked: refused before anything is sent.
    EXPECT_EQ(r.rc, 3);
    EXPECT_TRUE(r.err.contains("1,2,6,8,9")) << r.err.toStdString();
    EXPECT_NE(crcs(sim, 3), before[3]);

    const tsRun ok =
        ctl(sim, {"restore", pkg, "--slots", "3-5", "--yes", "--backup-dir", path("auto")});
    ASSERT_EQ(ok.rc, 0) << ok.err.toStdString();
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        // Index 99 is slot 100, which was filled after the backup and lies outside the restored
        // range 3-5. It keeps "Extra" and so differs from before.
        if (slot == 99)
            continue;
        EXPECT_EQ(crcs(sim, slot), before[size_t(slot)]) << "slot " << slot + 1;
    }
    // The name is not part of the fingerprint, so it is checked on its own: restoring has to
    // replace "Tweaked" as well.
    EXPECT_STREQ(proc(sim).slot_summary(3).name, "Alternative Edge");
    // The package holds no lock state: the restored slots stay as they were, unlocked.
    for (int slot : {2, 3, 4})
        EXPECT_EQ(proc(sim).slot_summary(slot).lock, tsPresetSummary::UNLOCKED) << slot + 1;

    // The automatic backup holds what the restore overwrote: the tweaked slots.
    const QStringList autos = QDir(path("auto")).entryList({"*.pkg"});
    // Both restores with --yes were given this directory. A single file means that the refused one
    // stopped before making a backup.
    ASSERT_EQ(autos.size(), 1);
    EXPECT_TRUE(autos[0].contains("before nightly"));
    QVector<tcPresetBackup::tsEntry> saved;
    QString why;
    ASSERT_TRUE(tcPresetBackup::read(QDir(path("auto")).filePath(autos[0]), &saved,
                                     tcPresetFile::default_key(), &why))
        << why.toStdString();
    // One entry for each slot in 3-5, including slot 5, which nobody had changed. saved[1] is
    // therefore slot 4.
    ASSERT_EQ(saved.size(), 3);
    EXPECT_STREQ(saved[1].summary.name, "Tweaked");
}

// Compares the program's CSV with the one tcPresetReport makes in this process from the same
// record, both with and without the guru option, so the two cannot drift apart.
TEST_F(tcN8ctlTest, CsvIsThePresetViewExport) {
    const int sim = start_sim();
    const QString pkg = path("two.pkg");
    ASSERT_EQ(ctl(sim, {"backup", pkg, "--slots", "3,5"}).rc, 0);
    QVector<tcPresetBackup::tsEntry> entries;
    QString why;
    ASSERT_TRUE(tcPresetBackup::read(pkg, &entries, tcPresetFile::default_key(), &why));
    ASSERT_EQ(entries.size(), 2);
    // The package holds slots 3 and 5, so entry 1 has the zero-based slot 4. Below, ":5" picks it
    // by slot number; as a position in the package, 5 would not exist.
    EXPECT_EQ(entries[1].slot, 4);
    for (bool guru : {false, true}) {
        QStringList args = {"csv", pkg + ":5"};
        if (guru)
            args << "--guru";
        // No --host is given: a preset inside a package can be exported without any processor.
        const tsRun r = run(args);
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toUtf8(), tcPresetReport::csv(*entries[1].record, nullptr, guru));
    }
}

// One unreachable host must neither stop the others nor be hidden by their success: all are tried
// in the order given, and the exit code still tells the script that something failed.
TEST_F(tcN8ctlTest, HostListWithADeadHostExitsTwoAndStillReportsTheLiveOnes) {
    const int a = start_sim();
    const int b = start_sim();
    // A port nobody listens on any more.
    const int gone = start_sim();
    const QString dead = host(gone);
    m_sims[size_t(gone)]->stop();
    // Gives B a preset that A lacks, so the sections below can be told apart by content and not
    // just by their headings.
    ASSERT_EQ(ctl(b, {"save", "150", "Only On B"}).rc, 0);

    const tsRun r =
        run({"--timeout", "2", "--host", host(a), "--host", dead, "--host", host(b), "slots"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.err.contains(dead)) << r.err.toStdString();
    // Each host's section starts with "== " and its address. Splitting there leaves one piece in
    // front of the first heading, so three hosts give four pieces and the sections are 1 to 3.
    const QStringList sections = r.out.split("== ");
    ASSERT_EQ(sections.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(sections[1].startsWith(host(a)) && sections[1].contains("Rock Heavy"));
    EXPECT_FALSE(sections[1].contains("Only On B"));
    EXPECT_TRUE(sections[2].startsWith(dead) && !sections[2].contains("Rock Heavy"));
    EXPECT_TRUE(sections[3].startsWith(host(b)) && sections[3].contains("Only On B"));

    // JSON: one object per host with its own exit code.
    const tsRun j =
        run({"--timeout", "2", "--json", "--host", host(a), "--host", dead, "get", "FM Pilot"});
    EXPECT_EQ(j.rc, 2);
    // With several hosts the top level is an array; with one host, as in the slots test, it is a
    // single object.
    const QJsonArray docs = QJsonDocument::fromJson(j.out.toUtf8()).array();
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0].toObject()["exit"].toInt(), 0);
    EXPECT_EQ(docs[1].toObject()["exit"].toInt(), 2);

    // A backup across hosts writes one verified package per host.
    const tsRun bk = run({"--host", host(a), "--host", host(b), "backup", path("fleet.pkg")});
    ASSERT_EQ(bk.rc, 0) << bk.err.toStdString();
    for (int sim : {a, b}) {
        const QString file =
            path(QString("fleet-127.0.0.1_%1.pkg").arg(m_sims[size_t(sim)]->port()));
        QVector<tcPresetBackup::tsEntry> entries;
        QString why;
        ASSERT_TRUE(tcPresetBackup::read(file, &entries, tcPresetFile::default_key(), &why))
            << file.toStdString() << ": " << why.toStdString();
        // The two sides must agree: slot 150 (index 149) is the last entry in B's package and must
        // not be in A's. This catches packages that were swapped or written twice from one host.
        EXPECT_EQ(entries.last().slot == 149, sim == b);
    }
}

// The edit comes from another n8ctl run on its own connection, so the watcher can learn of it only
// through what the processor reports.
TEST_F(tcN8ctlTest, WatchSeesAnEditMadeByASecondClient) {
    const int sim = start_sim();
    QProcess watch;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("N8CTL_PASSWORD");
    watch.setProcessEnvironment(e);
    watch.start(N8CTL_BIN, {"--host", host(sim), "--json", "watch"});
    ASSERT_TRUE(watch.waitForStarted());
    // The watcher says when it watches; an edit before that would be part of its reports.
    QByteArray told;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            // Output arrives in arbitrary pieces, so it is collected across polls; a single read
            // could hold half of the phrase.
            told += watch.readAllStandardError();
            return told.contains(": watching\n");
        },
        10000))
        << told.toStdString();
    ASSERT_EQ(ctl(sim, {"set", "FM Pilot=13 %"}).rc, 0);
    QByteArray seen;
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            seen += watch.readAllStandardOutput();
            return seen.contains("\"FM Pilot\"");
        },
        10000))
        << seen.toStdString();
    // Taking the first line also checks that nothing was printed ahead of the edit: values that
    // were already set when watching began are not reported as changes.
    const QJsonObject line = QJsonDocument::fromJson(seen.split('\n').first()).object();
    EXPECT_EQ(line["name"].toString(), "FM Pilot");
    EXPECT_EQ(line["value"].toString(), "13.0 %");
    ::kill(pid_t(watch.processId()), SIGINT);
    ASSERT_TRUE(watch.waitForFinished(10000));
    // An interrupt is the normal way to end watch, so it has to exit with 0 and not die from the
    // signal.
    EXPECT_EQ(watch.exitCode(), 0);
}

// Runs watch twice against one simulator. The first pass reads text output and gets meters as
// datagrams; the second reads JSON and gets them over the connection. Each pass thus covers one
// output format and one transport.
TEST_F(tcN8ctlTest, WatchMetersPrintsTheLevelsTheProcessorSendsBesideValueChanges) {
    // A steady -12 dBFS test tone: every level byte and gain-reduction byte is 207.
    tsSimOptions o = sim_test_options();
    o.meter_rate = 50;
    o.meter_test = true;
    o.meter_test_db = -12;
    // Chosen before the simulator starts, because the processor has to know the port it sends to
    // and the first watch has to listen on the same one.
    o.meter_port = n8test::free_loopback_port(SOCK_DGRAM);
    const int sim = start_sim(o);
    for (bool json : {false, true}) {
        QProcess watch;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("N8CTL_PASSWORD");
        watch.setProcessEnvironment(e);
        // First as datagrams to the port listened on; then the port the processor sends to
        // is closed, the host says so, and the processor turns to the connection.
        const uint16_t listen = json ? n8test::free_loopback_port(SOCK_DGRAM) : o.meter_port;
        QStringList args = {"--host",     host(sim), "watch",        "--meters",
                            "--interval", "0",       "--meter-port", QString::number(listen)};
        if (json)
            args.prepend("--json");
        watch.start(N8CTL_BIN, args);
        ASSERT_TRUE(watch.waitForStarted());
        QByteArray seen;
        // Searches everything collected so far each time it is called, since it holds seen by
        // reference. The same helper serves the polling and the checks after exit.
        auto lines_with = [&](const QByteArray& what) {
            QList<QByteArray> found;
            for (const QByteArray& l : seen.split('\n')) {
                if (l.contains(what))
                    found << l;
            }
            return found;
        };
        ASSERT_TRUE(n8test::wait_until(
            [&] {
                // There is no event loop here, so this call is what lets QProcess take in output;
                // it also paces the polling.
                watch.waitForReadyRead(100);
                seen += watch.readAllStandardOutput();
                // Two matching lines show that the meters keep coming. They also mean the first
                // one is complete, because the second can start only after its newline, and the
                // first is the one examined below.
                return lines_with("meters").size() >= 2;
            },
            10000))
            << seen.toStdString();
        // A value change still shows, between the meter lines.
        if (json) {
            ASSERT_EQ(ctl(sim, {"set", "FM Pilot=12 %"}).rc, 0);
            ASSERT_TRUE(n8test::wait_until(
                [&] {
                    watch.waitForReadyRead(100);
                    seen += watch.readAllStandardOutput();
                    return !lines_with("\"FM Pilot\"").isEmpty();
                },
                10000))
                << seen.toStdString();
        }
        ::kill(pid_t(watch.processId()), SIGINT);
        ASSERT_TRUE(watch.waitForFinished(10000));
        EXPECT_EQ(watch.exitCode(), 0);
        // Collects what was still in the pipe at exit, so the last line is whole before each line
        // is parsed as JSON.
        seen += watch.readAllStandardOutput();
        // Standard error names the path.
        const QString told = QString::fromUtf8(watch.readAllStandardError());
        EXPECT_TRUE(
            told.contains(json ? QString("meters arrive as frames on the connection")
                               : QString("meters arrive as datagrams on UDP port %1").arg(listen)))
            << told.toStdString();

        // Expected numbers for the -12 dB tone: the wideband AGC shows half of it, -6. A plain
        // fifth for the clipper would be -2.4, but it is expected at -2.25, which is nine
        // quarter-decibel steps.
        const QByteArray line = lines_with("meters").first();
        if (!json) {
            // Levels and holds in dBFS; the wideband AGC bar at half scale and the clipper
            // five times coarser, as the meters show them; 12 dB of limiting lights every
            // band lamp as heavy.
            for (const char* field :
                 {" input_peak=-12/-12,-12/-12 ", " input_vu=-12/-12,-12/-12 ",
                  " fm=-12/-12,-12/-12 ", " hd=-12/-12,-12/-12 ", " analog_out=-12/-12,-12/-12 ",
                  " loop_send=-12/-12,-12/-12 ", " loop_return=-12/-12,-12/-12 ",
                  " agc=-6,-12/-12,-12/-12,-12/-12,-12/-12,-12/-12,-12 ",
                  " final=-12,-2.25,-12,-12,-12,-12 ", " analog=on(active) ", " aoip=connected ",
                  " temp=40.0C "})
                EXPECT_TRUE(line.contains(field)) << field << "\n" << line.toStdString();
            // The space after the digits matters: with it the match means exactly 31 lamps, while
            // without it a line with 32 would pass too.
            EXPECT_TRUE(line.contains(" lamps=" + QByteArray(31, '2') + ' '));
            continue;
        }
        // Meter lines and value changes are mixed in this output, and each line has to be a JSON
        // document of its own so that a reader can process the stream line by line.
        for (const QByteArray& l : seen.split('\n')) {
            if (l.isEmpty())
                continue;
            QJsonParseError err{};
            QJsonDocument::fromJson(l, &err);
            EXPECT_EQ(err.error, QJsonParseError::NoError) << l.toStdString();
        }
        const QJsonObject m = QJsonDocument::fromJson(line).object()["meters"].toObject();
        // Looks at the second entry of the array, so a value filled in for the first channel alone
        // would be noticed.
        const QJsonObject fm = m["output"].toObject()["fm"].toArray()[1].toObject();
        EXPECT_EQ(fm["level"].toDouble(), -12.0);
        EXPECT_EQ(fm["hold"].toDouble(), -12.0);
        EXPECT_EQ(m["agc"].toObject()["wideband"].toDouble(), -6.0);
        EXPECT_EQ(m["final"].toObject()["clipper"].toDouble(), -2.25);
        EXPECT_EQ(m["temperature"].toDouble(), 40.0);
        EXPECT_TRUE(m["inputs"].toObject()["analog"].toObject()["active"].toBool());
        EXPECT_EQ(m["band_lamps"].toArray().size(), 31);
    }
}

// Damages one good preset in three ways (half of it missing, three bytes missing, a foreign header
// line) and feeds the results to restore, csv and diff. Each must refuse before printing or
// sending anything.
TEST_F(tcN8ctlTest, CutOrBrokenPresetsAreRefusedWithExitFourAndNothingIsSent) {
    const int sim = start_sim();
    const QString pkg = path("three.pkg");
    ASSERT_EQ(ctl(sim, {"backup", pkg, "--slots", "3"}).rc, 0);
    QVector<tcPresetPackage::tsEntry> entries;
    ASSERT_EQ(tcPresetPackage::read_all(n8test::read_file(pkg), &entries), tcPresetPackage::PKG_OK);
    ASSERT_EQ(entries.size(), 2);
    // Makes sure that the entry about to be damaged is the preset of slot 3 and not the package's
    // other entry.
    ASSERT_TRUE(entries[0].path.startsWith("003 "));
    const QByteArray whole = entries[0].data;
    // Everything after the header line. Put behind another header below, it gives a file whose
    // body is complete and whose first line alone is wrong.
    const QByteArray body = whole.mid(whole.indexOf('\n') + 1);
    entries[0].data = whole.left(whole.size() / 2);
    // Packed again after the cut, so the package itself is well formed and the fault can be found
    // only by checking the preset inside it.
    ASSERT_TRUE(n8test::write_file(path("half.pkg"), tcPresetPackage::pack(entries)));
    ASSERT_TRUE(n8test::write_file(path("half.solvanen8"), whole.left(whole.size() / 2)));
    ASSERT_TRUE(n8test::write_file(path("cut.solvanen8"), whole.chopped(3)));
    ASSERT_TRUE(
        n8test::write_file(path("header.solvanen8"), "TARVEN N6 SG PRESET:Album Rock\n" + body));
    // What a push of the cut preset would change.
    ASSERT_EQ(ctl(sim, {"set", "FM Pilot=7 %"}).rc, 0);
    ASSERT_EQ(ctl(sim, {"save", "3", "Album Rock"}).rc, 0);
    const std::vector<uint32_t> before = crcs(sim, 2);

    const QStringList cases[] = {
        {"restore", path("half.pkg"), "--yes", "--backup-dir", path("auto")},
        {"csv", path("half.pkg") + ":3"},
        {"csv", path("half.solvanen8")},
        {"csv", path("header.solvanen8")},
        {"diff", path("cut.solvanen8"), "SLOT:3"},
        {"diff", "SLOT:3", path("half.pkg") + ":3"},
    };
    for (const QStringList& args : cases) {
        const tsRun r = ctl(sim, args);
        EXPECT_EQ(r.rc, 4) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("damaged")) << r.err.toStdString();
        // Not even a partial export may appear: a script could store the first half of a CSV as if
        // it were the whole.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).toStdString();
        EXPECT_EQ(crcs(sim, 2), before) << args.join(' ').toStdString();
    }
    // The directory for automatic backups was never created, so restore found the damage before it
    // started on its backup.
    EXPECT_FALSE(QFileInfo::exists(path("auto")));
}

// Uses a peer that sends its version and nothing more, one that sends nothing, and a closed port.
// A missing report has to end in exit 2, as showing it as empty slots or zero values would look
// like real data.
TEST_F(tcN8ctlTest, APeerThatSendsNoReportsIsNoAnswerNeverEmptyData) {
    const int good = start_sim();
    const QString pkg = path("three.pkg");
    // This package comes from a working simulator, so restore and diff below have a sound file and
    // can fail only because of the processor.
    ASSERT_EQ(ctl(good, {"backup", pkg, "--slots", "3"}).rc, 0);
    tsSimOptions o = sim_test_options();
    o.versions_only = true;
    const int versions = start_sim(o);
    // Starts again from fresh options, so versions_only does not carry over into the silent peer.
    o = sim_test_options();
    o.silent = true;
    const int silent = start_sim(o);
    const int gone = start_sim();
    const QString dead = host(gone);
    m_sims[size_t(gone)]->stop();

    const struct {
        QString host;
        QStringList args;
        const char* says;
    } cases[] = {
        {host(versions), {"slots"}, "no answer from the processor"},
        {host(versions), {"get", "Inp Analog Gain"}, "no answer from the processor"},
        {host(versions), {"params"}, "no answer from the processor"},
        {host(versions), {"set", "FM Pilot=9"}, "no answer from the processor"},
        {host(versions), {"take", "3"}, "no answer from the processor"},
        {host(versions), {"save", "3", "Nothing"}, "no answer from the processor"},
        {host(versions), {"backup", path("none.pkg")}, "no answer from the processor"},
        {host(versions), {"restore", pkg, "--yes"}, "no answer from the processor"},
        {host(versions), {"csv", "live"}, "no answer from the processor"},
        {host(versions), {"diff", "live", pkg + ":3"}, "no answer from the processor"},
        // Connected, but not even a version: still no answer; nothing listening: no connection.
        {host(silent), {"slots"}, "no answer from the processor"},
        {dead, {"slots"}, "cannot connect"},
    };
    for (const auto& c : cases) {
        // The one-second timeout keeps the test short, as most of these rows have to wait for an
        // answer that never comes.
        const tsRun r = run(QStringList{"--timeout", "1", "--host", c.host} + c.args);
        EXPECT_EQ(r.rc, 2) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).toStdString();
    }
    // A backup without data must not leave a file behind that could later be taken for a good one.
    EXPECT_FALSE(QFileInfo::exists(path("none.pkg")));
}

TEST_F(tcN8ctlTest, ABackupStagesNothingOnDiskAndPacksAsItsFolderWould) {
    const int sim = start_sim();
    const QString tmp = path("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString pkg = path("whole.pkg");
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("XDG_DATA_HOME", path("data"));
    // Sends temporary files to a directory that starts out empty, so anything found there was put
    // there by this run.
    e.insert("TMPDIR", tmp);
    p.setProcessEnvironment(e);
    p.start(N8CTL_BIN, {"--host", host(sim), "backup", pkg});
    ASSERT_TRUE(p.waitForStarted());
    // Whatever it stages would be left behind by a kill: kill it the moment it does.
    const auto staged = [&] {
        // Hidden entries are included, since temporary files often have names that start with a
        // dot.
        return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    bool killed = false;
    // Looks at the directory about every 5 ms while the program runs. waitForFinished() also lets
    // QProcess notice the exit; without it state() would not change and the loop would not end.
    while (p.state() != QProcess::NotRunning) {
        if (!killed && !staged().isEmpty()) {
            ::kill(pid_t(p.processId()), SIGKILL);
            killed = true;
        }
        p.waitForFinished(5);
    }
    EXPECT_FALSE(killed) << staged().join(", ").toStdString();
    EXPECT_TRUE(staged().isEmpty());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // The package is byte for byte what packing its own unpacked folder gives.
    ASSERT_TRUE(QDir().mkpath(path("unpacked")));
    // Unpacks into a subfolder named "B", which is then the folder that build() packs again.
    ASSERT_EQ(tcPresetPackage::unpack(pkg, path("unpacked"), "B"), tcPresetPackage::PKG_OK);
    ASSERT_EQ(tcPresetPackage::build(path("again.pkg"), path("unpacked/B")),
              tcPresetPackage::PKG_OK);
    // Equality of whole files covers the order of the entries and their headers as well as the
    // preset data.
    EXPECT_EQ(n8test::read_file(path("again.pkg")), n8test::read_file(pkg));
    QVector<tcPresetBackup::tsEntry> entries;
    QString why;
    ASSERT_TRUE(tcPresetBackup::read(pkg, &entries, tcPresetFile::default_key(), &why));
    // Makes sure the comparison was made on a full backup and not on a nearly empty package, which
    // would match easily.
    EXPECT_GT(entries.size(), 20);
}

// The simulator answers normally at first and then stops partway through a frame. The timeout
// therefore has to guard the transfer of presets too, and not just the connection and the first
// reports.
TEST_F(tcN8ctlTest, AProcessorThatStopsAnsweringInAGrabIsNoAnswerWithinTheTimeout) {
    tsSimOptions o = sim_test_options();
    // A simulator with the same options but without the stall, used just to count the filled
    // slots. The stall point has to be known before the second one starts.
    const int probe = start_sim(o);
    // The number of summary frames depends on this count, rounded up to whole frames. If 23 slots
    // were filled and a frame held 10, (23 + 9) / 10 gives 3 frames, and the stall would be set to
    // 7 + 3 + 2 + 10 + 1 = 23.
    int used = 0;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot)
        used += proc(probe).slot_summary(slot).valid;
    // The reports (version, netinfo, GUI table, settings info, two settings frames, globals,
    // the summaries) and two round trips go whole; the stall comes some grabs later.
    o.stall_mid_frame =
        7 + (used + tcApMessages::PSET_SUM_MAX - 1) / tcApMessages::PSET_SUM_MAX + 2 + 2 * 5 + 1;
    const int sim = start_sim(o);
    const tsRun r = run({"--timeout", "2", "--host", host(sim), "backup", path("stalled.pkg")});
    EXPECT_EQ(r.rc, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no answer from the processor")) << r.err.toStdString();
    // The grabs that did succeed must not be written out as a package that looks complete.
    EXPECT_FALSE(QFileInfo::exists(path("stalled.pkg")));
}

// The peer records the message ids it receives, so this checks what n8ctl sends as well as what it
// prints.
TEST_F(tcN8ctlTest, WatchMetersFromAProcessorKnowingOnlyTheCatalogue) {
    // Meters come as meters frames; the request is the catalogue's, and nothing else
    // a processor would not know is sent.
    n8test::tcCataloguePeer peer;
    QProcess watch;
    watch.start(N8CTL_BIN, {"--host", QString("127.0.0.1:%1").arg(peer.port()), "watch", "--meters",
                            "--interval", "0", "--meter-port",
                            QString::number(n8test::free_loopback_port(SOCK_DGRAM))});
    ASSERT_TRUE(watch.waitForStarted());
    QByteArray seen;
    EXPECT_TRUE(n8test::wait_until(
        [&] {
            // The peer runs on the test's own thread and does its work in this call, so it has to
            // be inside the polling loop; waiting for output alone would never end.
            peer.serve_meters();
            seen += watch.readAllStandardOutput();
            return seen.count("meters ") >= 3;
        },
        10000))
        << seen.toStdString();
    ::kill(pid_t(watch.processId()), SIGINT);
    ASSERT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitCode(), 0);
    const QString err = QString::fromUtf8(watch.readAllStandardError());
    EXPECT_TRUE(err.contains("meters arrive as frames on the connection")) << err.toStdString();
    // One request is enough for a continuing stream: three or more meter lines arrived, and id
    // 0x1101 was still received just once.
    EXPECT_EQ(peer.count(0x1101), 1);
    // An empty list means that the peer saw no id outside the catalogue.
    EXPECT_EQ(peer.foreign_ids(), std::vector<uint16_t>());
}

// With meters arriving by neither path, watch has to name the cause instead of staying quiet. Two
// messages are expected: one about the port in use and one once the timeout has passed without
// meters.
TEST_F(tcN8ctlTest, WatchMetersSaysWhyNoneArrive) {
    // The port the processor sends to is in use here and it does not use the connection.
    tsSimOptions o = sim_test_options();
    o.meter_rate = 50;
    // Occupies a UDP port for the length of the test. SOCK_CLOEXEC keeps n8ctl from inheriting the
    // socket when it is started as a child process.
    const int held = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sa has port 0, so the system picks a free one; getsockname() below then tells which. The
    // port is taken from the start, with no gap in which another program could claim it.
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&sa), &len);
    o.meter_port = ntohs(sa.sin_port);
    const int sim = start_sim(o);
    QProcess watch;
    // The timeout of 1 also appears in the expected text "in 1 s" below, so the two have to be
    // changed together.
    watch.start(N8CTL_BIN, {"--host", host(sim), "--timeout", "1", "watch", "--meters",
                            "--meter-port", QString::number(o.meter_port)});
    ASSERT_TRUE(watch.waitForStarted());
    QByteArray err;
    EXPECT_TRUE(n8test::wait_until(
        [&] {
            err += watch.readAllStandardError();
            return err.contains("no meter messages");
        },
        10000))
        << err.toStdString();
    ::kill(pid_t(watch.processId()), SIGINT);
    ASSERT_TRUE(watch.waitForFinished(10000));
    // Adds what was written between the last poll and the exit, so both messages are looked for in
    // the complete text.
    err += watch.readAllStandardError();
    const QString want = QString("UDP port %1 is in use here; meters can only come as frames on "
                                 "the connection")
                             .arg(o.meter_port);
    EXPECT_TRUE(QString::fromUtf8(err).contains(want)) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(err).contains(
        QString("has sent no meter messages in 1 s, on the connection (UDP port %1 is in use "
                "here)")
            .arg(o.meter_port)))
        << err.toStdString();
    ::close(held);
}

// An existing package may be replaced only by a finished one. The first backup makes a good file,
// and the second one, to the same path, loses its connection midway.
TEST_F(tcN8ctlTest, LinkDroppedDuringABackupExitsTwoAndKeepsTheOldPackage) {
    const int sim = start_sim();
    const QString pkg = path("keep.pkg");
    ASSERT_EQ(ctl(sim, {"backup", pkg, "--slots", "3"}).rc, 0);
    const QByteArray old = n8test::read_file(pkg);
    // Close each connection a little way into the grabs.
    m_sims[0]->stop();
    // Clearing the list lets the new simulator take index 0, which is the index ctl() is given
    // below.
    m_sims.clear();
    tsSimOptions o = sim_test_options();
    o.gui_peers = false;
    o.drop_after = 60;
    m_sims.push_back(std::make_unique<tcSimServer>(o));
    ASSERT_EQ(m_sims.back()->start(), 0);
    // Without --slots the backup covers all filled slots and so has far more to fetch than the
    // first one, which gives the connection time to drop midway.
    const tsRun r = ctl(0, {"backup", pkg});
    EXPECT_EQ(r.rc, 2) << r.err.toStdString();
    // Compared byte for byte: a truncated file or one replaced by the partial backup would both
    // show up here.
    EXPECT_EQ(n8test::read_file(pkg), old);
}

} // namespace
