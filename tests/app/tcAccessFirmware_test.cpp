// The access passwords and the co-processor update end to end: the main window against the
// simulator, every prompt and box answered by a script.

#include "tcAPBench.h"
#include "tcAccessControl.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcCrc32.h"
#include "tcPresetPackageActions.h"
#include "tcPrintHooks.h"
#include "tcPswdEntryDlg.h"
#include "tcSimServer.h"
#include "tcTouchy.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The number that global 0x0400 holds for a password, in the app's record as well as in the
// simulator.
uint32_t crc(const char* text) {
    return tcCrc32::calc(text, qstrlen(text));
}

// Each test runs the real main window against a simulator in the same process. start() brings up
// the simulator and then the app, m_guard answers the dialogs, and TearDown() takes the app down
// before the simulator.
class AccessFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt then uses separate test locations for its standard paths, so the settings of the user
        // running the tests are left alone.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        // Files written with a relative path land in the temporary directory too, where the login
        // test searches them.
        QDir::setCurrent(m_tmp.path());
    }
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
        // Null when a test failed before it reached start().
        if (m_sim)
            m_sim->stop();
        // Leaves the temporary directory before m_tmp, destroyed after this method, tries to
        // remove it.
        QDir::setCurrent(m_old_cwd);
    }

    // Takes the options by value: what a test set, such as a password or a failing block, is kept,
    // while the port and the timings are overwritten here. The short flash and reboot times keep
    // the update tests quick.
    tcApWidget& start(tsSimOptions o) {
        o.port = 0;
        o.quiet = true;
        o.meters_over_tcp = true;
        o.meter_rate = 10;
        o.report_wait_ms = 50;
        o.ping_ms = 1000;
        o.flash_ms = 300;
        o.flash_steps = 2;
        o.reboot_ms = 300;
        m_sim = std::make_unique<tcSimServer>(o);
        // The simulator must be listening first, because the app is given its port below. EXPECT
        // is used since ASSERT cannot leave a function that returns a reference.
        EXPECT_EQ(m_sim->start(), 0) << m_sim->error();
        const QStringList args{"/opt/n8/n8remote",
                               "-data",
                               m_tmp.filePath("data"),
                               "-nic",
                               "127.0.0.1",
                               "-devname",
                               "Sim",
                               "-devip",
                               "127.0.0.1"};
        n8test::start_app(m_globals, m_window, args, m_sim->port());
        EXPECT_EQ(m_window->load_skin(N8_FIXTURE_SKIN, false), 0);
        return *m_window;
    }
    // Gives the result back instead of asserting, so that a caller can tidy up before it fails.
    bool online() {
        return n8test::wait_until([&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; },
                                  10000);
    }
    // Every prompt takes the next scripted text (none left: cancel); every question "Yes".
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        // Only this kind is listed, so the prompts of locked screens do not mix with the count of
        // login dialogs.
        if (r.kind == TOUCHY_PSWD_ENTRY)
            m_entries << r.title;
        if (r.kind == TOUCHY_PASSWORD || r.kind == TOUCHY_STR_ENTRY ||
            r.kind == TOUCHY_PSWD_ENTRY) {
            if (m_typed.empty())
                return tcTouchy::reject();
            const QString t = m_typed.front();
            m_typed.pop_front();
            return tcTouchy::accept(t);
        }
        // Questions are recorded here as well, which is how the update test finds "Verify
        // Download" among the boxes.
        m_boxes << r.title + ": " + r.text;
        return tcTouchy::accept(r.kind == TOUCHY_QUESTION ? "Yes" : QString());
    }};

    // Writes the header, a CRC line, the end mark and the body. The header must end with its own
    // newline, as the CRC line is joined straight on.
    QString write_image(const QByteArray& header, int body_size) {
        QByteArray body(body_size, '\0');
        // A varied but repeatable body: 5, 18, 31 and so on, starting over after 256 bytes.
        for (int i = 0; i < body_size; ++i)
            body[i] = char(i * 13 + 5);
        // The CRC covers the body alone and is padded to eight hex digits, so 0x1a2b would be
        // written as 00001a2b.
        const QByteArray crc_line =
            "CRC:" +
            QByteArray::number(tcCrc32::calc(body.constData(), size_t(body.size())), 16)
                .rightJustified(8, '0') +
            "\n";
        // The update test expects this base name in the name of the backup package. A second call
        // in the same test overwrites the file.
        const QString path = m_tmp.filePath("n8_update.vbn");
        EXPECT_TRUE(n8test::write_file(path, header + crc_line + "ENDHEADER\n" + body));
        return path;
    }

    // Declared ahead of the simulator and the app objects, so the directory outlives them.
    QTemporaryDir m_tmp;
    QString m_old_cwd;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
    std::deque<QString> m_typed;
    QStringList m_boxes;
    QStringList m_entries; // titles of the password entry dialogs shown
};

// Everything the app logs, by both roads (print hooks and Qt messages).
QByteArray g_logged;
// Installed as a plain function pointer, which can carry no fixture, hence the global g_logged.
void log_hook(const char*, char* text) {
    g_logged += text;
    g_logged += '\n';
}
void log_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_logged += text.toUtf8() + '\n';
}

// A wrong login is refused by the processor and asked for again; the right one logs in. Neither
// text reaches a log or a file.
TEST_F(AccessFirmwareTest, AWrongLoginIsAskedAgainAndTheTypedTextsAreWrittenNowhere) {
    tsSimOptions o;
    o.has_access_password = true;
    o.access_password = "Kestrel 77";
    m_typed = {"Heron 12", "Kestrel 77"};
    g_logged.clear();
    // Both roads are tapped before start(), so the whole login is recorded.
    tc_print_hooks_install(&log_hook);
    const QtMessageHandler old = qInstallMessageHandler(log_message);
    start(o);
    // Only kept here and asserted after both handlers are put back. A failing ASSERT at this point
    // would leave the test with them still installed.
    const bool on = online();
    qInstallMessageHandler(old);
    tc_print_hooks_install(nullptr);
    ASSERT_TRUE(on);
    EXPECT_TRUE(m_typed.empty());
    EXPECT_EQ(m_entries, QStringList({"Login Password", "Login Password"}));
    // The refused attempt must not count as a session.
    EXPECT_EQ(m_sim->processor().granted_sessions(), 1);

    m_window.reset();
    m_globals.reset(); // its files written and closed
    for (const QByteArray& typed : {QByteArray("Heron 12"), QByteArray("Kestrel 77")}) {
        EXPECT_FALSE(g_logged.contains(typed)) << typed.constData();
        // Covers the data directory as well as anything written to the current directory, since
        // both lie under m_tmp.
        for (const QString& f : n8test::tree(m_tmp.path()))
            EXPECT_FALSE(n8test::read_file(m_tmp.filePath(f)).contains(typed))
                << typed.constData() << " in " << f.toStdString();
    }
}

// The hide box of the entry dialog follows the "dialog_hide_pswd" option and keeps it.
TEST_F(AccessFirmwareTest, HidePasswordIsKeptInTheOption) {
    tcApWidget& w = start(tsSimOptions());
    ASSERT_TRUE(m_globals->options().hide_pswd) << "hidden by default";
    // The caller owns the dialog that make_pswd_entry() returns.
    std::unique_ptr<tcPswdEntryDlg> first(w.make_pswd_entry(0));
    EXPECT_TRUE(first->hide_box()->isChecked());
    // The click alone changes the option; the dialog is still open and has not been accepted.
    first->hide_box()->click();
    EXPECT_FALSE(m_globals->options().hide_pswd);
    std::unique_ptr<tcPswdEntryDlg> second(w.make_pswd_entry(1, true));
    EXPECT_FALSE(second->hide_box()->isChecked());
    EXPECT_EQ(second->field(tcPswdEntryDlg::FIELD_VERIFY)->echoMode(), QLineEdit::Normal);
    // Cancelling does not take the option back: the third dialog, after the restart, still finds
    // the box off.
    second->reject();
    // Both dialogs go before the window that made them.
    first.reset();
    second.reset();

    // The next start reads it back.
    m_window.reset();
    m_globals.reset();
    m_sim->stop();
    // Uses the same data directory as the first start, and that is how the option survives.
    tcApWidget& again = start(tsSimOptions());
    std::unique_ptr<tcPswdEntryDlg> third(again.make_pswd_entry(0));
    EXPECT_FALSE(third->hide_box()->isChecked());
    third->hide_box()->click();
    EXPECT_TRUE(m_globals->options().hide_pswd);
}

TEST_F(AccessFirmwareTest, LockedScreensRefuseTheRightPasswordOpensAndAChangeReachesTheProcessor) {
    tsSimOptions o;
    o.has_access_password = true;
    o.access_password = "Studio 4";
    m_typed = {"Studio 4"}; // the login
    tcApWidget& w = start(o);
    ASSERT_TRUE(online());
    // The processor's processing password arrives with its globals and locks that class.
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_globals->globals_record()->int_value(0x0400) == crc("Studio 4"); }));
    m_typed = {"guess"};
    // The login used the same password, yet it does not open the class: that has to be unlocked on
    // its own.
    EXPECT_FALSE(w.access_granted(1, 0));
    EXPECT_EQ(m_boxes.back(), "Device Access: Incorrect Password");
    // The script is used up, so a prompt here would be cancelled and the check would fail.
    EXPECT_TRUE(w.access_granted(2, 0)) << "no output password";
    m_typed = {"Studio 4"};
    EXPECT_TRUE(w.access_granted(1, 0));

    // A locked class takes its screen away from the user.
    w.ap_bench()->show_screen(8);
    ASSERT_EQ(w.ap_bench()->current_screen(), 8);
    w.security_action(SECURITY_LOCK, 1);
    // The bench must leave screen 8 for screen 7 by itself. The test waits, as the switch need not
    // have happened when security_action() returns.
    ASSERT_TRUE(n8test::wait_until([&] { return w.ap_bench()->current_screen() == 7; }));

    // The change goes to the processor, which asks for the new one at the next login.
    m_typed = {"Studio 4", "Night", "Night"};
    // Class 1 is still locked from the step above, so the access checked further down comes from
    // this change. The script holds the current password, the new one and its repeat.
    w.security_action(SECURITY_CHANGE, 1);
    EXPECT_EQ(m_boxes.back(), "Device Access: Password Changed");
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_sim->processor().global_entry(0x0400).raw == crc("Night"); }));
    EXPECT_TRUE(w.access_granted(1, 0)) << "the one who changed it keeps access";

    // A lost link forgets the entered password: the next connection must be unlocked again.
    m_sim->stop();
    // The app needs a moment to notice the lost link, and the lock is looked at only after that.
    ASSERT_TRUE(n8test::wait_until([&] { return w.conn_state() != tcApWidget::CONN_ONLINE; }));
    EXPECT_TRUE(m_globals->access()->locked(1));
}

TEST_F(AccessFirmwareTest, AnUpdateBacksUpThePresetsThenRunsToTheRestart) {
    tcApWidget& w = start(tsSimOptions());
    ASSERT_TRUE(online());
    // Presets arrive after the link is up. Waiting for the first summary gives the backup
    // something to hold.
    ASSERT_TRUE(n8test::wait_until([&] { return m_globals->preset_summary(0).valid != 0; }));
    // The APVER line is what the last wait looks for: 3.2.7 must come back as major 3, minor 2,
    // build 7.
    const QString path = write_image("TARVEN N8 UPGRADE\nAPVER:3.2.7\nDSPVER:5.10.2\n"
                                     "MCSVER:2.12\nBUILD:Dec 1 2026\n",
                                     2049);
    // Returns after the transfer has ended, so the package and the success box can be checked at
    // once.
    EXPECT_EQ(w.firmware_download(path), 0);
    const QString backups = QDir(m_globals->pset_dir()).filePath(tcPresetPackageActions::BACKUPS);
    const QStringList pkgs = QDir(backups).entryList({"*.pkg"}, QDir::Files);
    ASSERT_EQ(pkgs.size(), 1) << backups.toStdString();
    EXPECT_TRUE(pkgs[0].endsWith(" before n8_update.pkg")) << pkgs[0].toStdString();
    // Asked first, the backup told, then the processor's success.
    ASSERT_GE(m_boxes.size(), 3);
    EXPECT_TRUE(m_boxes[m_boxes.size() - 3].startsWith(
        "Verify Download: TARVEN N8 UPGRADE\nCoProcessor Version: 3.2.7"));
    EXPECT_TRUE(m_boxes[m_boxes.size() - 2].contains(pkgs[0]));
    EXPECT_EQ(m_boxes.back(),
              "Download Success: Reboot the SolvaneN8 for the changes to take effect.");
    // The processor restarts and comes back with the new software.
    ASSERT_TRUE(n8test::wait_until([&] { return m_sim->processor().upgrades() == 1; }));
    // The version is read from the app, so this passes only once the window has connected again.
    // The longer limit leaves room for the restart.
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            const auto& v = w.version_info();
            return v.major == 3 && v.minor == 2 && v.build == 7;
        },
        15000));
}

TEST_F(AccessFirmwareTest, RefusedImagesAndFailedUpdatesSayWhy) {
    tsSimOptions o;
    // Matters only for the last download, since the images before it never reach the processor.
    o.firmware_fail_block = 2;
    tcApWidget& w = start(o);
    ASSERT_TRUE(online());
    const QString backups = QDir(m_globals->pset_dir()).filePath(tcPresetPackageActions::BACKUPS);
    // Refused by the window: nothing asked, backed up or sent.
    const struct {
        QByteArray bytes;
        const char* box;
    } bad[] = {
        {"", "Error: This does not appear to be an SolvaneN8 file."},
        {"TARVEN N9 UPGRADE\nENDHEADER\nxx",
         "Error: This does not appear to be an SolvaneN8 file!\n\nSignature wanted: TARVEN N8 "
         "UPGRADE\nSignature found: TARVEN N9 UPGRADE"},
        {"TARVEN N8 UPGRADE\nCRC:00000000\nENDHEADER\nxx",
         "Error: This SolvaneN8 file is damaged: its contents do not match the CRC in its "
         "header.\nNothing was sent."},
    };
    for (const auto& b : bad) {
        const QString path = m_tmp.filePath("bad.vbn");
        ASSERT_TRUE(n8test::write_file(path, b.bytes));
        m_boxes.clear();
        EXPECT_EQ(w.firmware_download(path), -1);
        // A single box means the refusal came before the "Verify Download" question.
        ASSERT_EQ(m_boxes.size(), 1);
        EXPECT_EQ(m_boxes[0], b.box);
    }
    m_boxes.clear();
    EXPECT_EQ(w.firmware_download(m_tmp.filePath("missing.vbn")), -1);
    EXPECT_EQ(m_boxes, QStringList{"Error: File open failed"});
    // Must stand ahead of the next download, because an image that passes the window's checks
    // leads to a backup.
    EXPECT_FALSE(QDir(backups).exists());

    // Refused by the processor at block 2: its words, and no restart.
    m_boxes.clear();
    // The signature and a matching CRC are enough to get past the window; the version lines are
    // not needed.
    EXPECT_EQ(w.firmware_download(write_image("TARVEN N8 UPGRADE\n", 4000)), -1);
    ASSERT_FALSE(m_boxes.isEmpty());
    EXPECT_EQ(m_boxes.back(), "Download Error: Error: Flash buffer error at block 2")
        << m_boxes.join(" | ").toStdString();
    EXPECT_EQ(m_sim->processor().upgrades(), 0);
    // A failed update must leave the link up, as the processor did not restart.
    EXPECT_EQ(w.conn_state(), tcApWidget::CONN_ONLINE);
}

} // namespace
