// End to end against a real OpenSSH server on 127.0.0.1: every transport step, host keys as
// accept-new, wrong passwords, key login and a server that drops mid-transfer.

#include "lbn_run.h"
#include "tcLbnScript.h"
#include "tcSshd.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using S = tcLbnScript;

// The length is also the seed, so the same n gives the same bytes on each run and a failed
// comparison can be reproduced.
QByteArray random_bytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(n);
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// gtest builds a new fixture for each test, so each test has its own server, user and known_hosts.
// When start() fails, the test is skipped, and the destructor of m_sshd removes a user that was
// already added.
class LbnSshd : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!m_sshd.start(&why))
            GTEST_SKIP() << "sshd cannot start on this machine, so the SFTP steps are not "
                            "tested end to end: "
                         << why.toStdString();
    }
    // Calls within one test give the same known_hosts path, so a host key stored by one run is
    // there for the next.
    tsLbnSettings settings() const {
        tsLbnSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port_text = QString::number(m_sshd.port());
        s.user = m_sshd.user();
        s.password = m_sshd.password();
        s.known_hosts = m_tmp.filePath("ssh/known_hosts");
        s.save_root = m_tmp.filePath("data");
        s.timeout_s = 10;
        return s;
    }
    QString remote(const QString& rel) const { return m_sshd.home() + "/" + rel; }
    QByteArray r8(const QString& rel) const { return remote(rel).toUtf8(); }

    tcSshd m_sshd;
    QTemporaryDir m_tmp;
};

} // namespace

TEST_F(LbnSshd, EveryStepAgainstARealServer) {
    // 300 * 1024 + 7 is 307207 bytes, so the payload does not end on a 1024-byte boundary and a
    // lost or padded tail would show in the comparison.
    const QByteArray payload = random_bytes(300 * 1024 + 7);
    // The steps build on each other: MKDIR makes the folder that FPUT needs, EXEC reads back the
    // mode CHMOD set, and FDEL empties the folder because RMDIR takes an empty one. The embedded
    // payload is blob #0, and FGET adds the copy from the server as blob #1.
    const QByteArray script =
        S::header_line() + S::block("MSG", {"Test upgrade"}) + S::block("MKDIR", {r8("up")}) +
        S::blob_block(payload) + S::block("FPUT", {r8("up/blob.bin")}) +
        S::block("CHMOD", {"640", r8("up/blob.bin")}) + S::block("FGET", {r8("up/blob.bin")}) +
        S::block("SAVE", {"fetched/blob.bin"}) +
        S::block("EXEC", {"stat -c mode=%a " + r8("up/blob.bin")}) +
        S::block("FDEL", {r8("up/blob.bin")}) + S::block("RMDIR", {r8("up")});
    const tsLbnRun r = lbn_run(m_tmp, script, settings());
    ASSERT_TRUE(r.complete);
    EXPECT_FALSE(r.failed) << r.log.join('\n').toStdString();
    for (const char* line :
         {"  Test upgrade", "  Mkdir Complete", "  Put Complete", "  Chmod Complete",
          "  Get Complete blob #1", "  Save Complete", "  Exec Complete", "    > mode=640",
          "  Del Complete", "  Rmdir Complete", "Upgrade Completed",
          "Reboot the device for the changes to take effect",
          "The server is unknown. Do you trust the host key?", "Answering YES"})
        EXPECT_TRUE(r.logged(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(r.debug.contains(QStringLiteral("  Logged on")));
    ASSERT_EQ(r.blobs.size(), 2);
    EXPECT_EQ(r.blobs[1], payload);
    EXPECT_EQ(n8test::read_file(m_tmp.filePath("data/fetched/blob.bin")), payload);
    EXPECT_FALSE(QFileInfo::exists(remote("up")));
    EXPECT_FALSE((r.log + r.debug).join('\n').contains(m_sshd.password()));

    // The key is known now: the second run trusts it without asking.
    const tsLbnRun again = lbn_run(m_tmp, S::header_line(), settings());
    EXPECT_FALSE(again.failed) << again.log.join('\n').toStdString();
    EXPECT_FALSE(again.logged_start(QStringLiteral("The server is unknown")));
}

// A command that exits with a status ran: the step completes and says with what status; the
// upgrade does not fail for it.
TEST_F(LbnSshd, ExecWithAnExitStatusCompletes) {
    // The output line and the status come from the first command; true exits with 0, and its
    // completion line names no status.
    const QByteArray script =
        S::header_line() + S::block("EXEC", {"echo checked; exit 3"}) + S::block("EXEC", {"true"});
    const tsLbnRun r = lbn_run(m_tmp, script, settings());
    ASSERT_TRUE(r.complete);
    EXPECT_FALSE(r.failed) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.logged(QStringLiteral("  Exec Complete, exit status 3")));
    EXPECT_TRUE(r.logged(QStringLiteral("    > checked")));
    EXPECT_TRUE(r.logged(QStringLiteral("  Exec Complete")));
    EXPECT_FALSE(r.logged(QStringLiteral("  Exec failed")));
    EXPECT_TRUE(r.logged(QStringLiteral("Upgrade Completed")));
}

// The first run stores the ed25519 key that start() made. Each restart keeps the port and
// known_hosts, so the client meets a different key at an address it already knows: a new ed25519
// key counts as changed, an ecdsa key as another type.
TEST_F(LbnSshd, ChangedOrOtherTypeHostKeysAreRefused) {
    ASSERT_FALSE(lbn_run(m_tmp, S::header_line(), settings()).failed);
    const struct {
        const char* type;
        const char* says;
    } cases[] = {
        {"ed25519", "++ Host key for server changed. ++"},
        {"ecdsa", "The host key for this server was not found but an other type of key exists."},
    };
    for (const auto& c : cases) {
        QString why;
        ASSERT_TRUE(m_sshd.restart_with_new_key(QString::fromLatin1(c.type), &why))
            << why.toStdString();
        // MKDIR shows that a refused key stops the script's work as well: the step must fail and
        // leave no folder on the server.
        const tsLbnRun r =
            lbn_run(m_tmp, S::header_line() + S::block("MKDIR", {r8("nope")}), settings());
        EXPECT_TRUE(r.failed) << c.type;
        EXPECT_TRUE(r.logged(QString::fromLatin1(c.says))) << r.log.join('\n').toStdString();
        EXPECT_TRUE(r.logged(QStringLiteral("  Connect failed")));
        EXPECT_TRUE(r.logged(QStringLiteral("  Mkdir failed")));
        EXPECT_FALSE(QFileInfo::exists(remote("nope")));
        // Both fingerprints, and they differ.
        QString known, offered;
        // The fingerprint is the last word of its line. If a line is missing, its string stays
        // empty and the SHA256 check below fails.
        for (const QString& l : r.log) {
            if (l.startsWith("Known key:"))
                known = l.section(' ', -1);
            if (l.startsWith("Offered key:"))
                offered = l.section(' ', -1);
        }
        EXPECT_TRUE(known.startsWith("SHA256:")) << c.type;
        EXPECT_TRUE(offered.startsWith("SHA256:")) << c.type;
        EXPECT_NE(known, offered);
    }
}

TEST_F(LbnSshd, WrongPasswordIsRefusedAndKeyLoginWorks) {
    tsLbnSettings s = settings();
    s.password = QStringLiteral("not-the-password");
    const tsLbnRun bad = lbn_run(m_tmp, S::header_line() + S::block("MKDIR", {r8("a")}), s);
    EXPECT_TRUE(bad.failed);
    EXPECT_TRUE(bad.logged_start(QStringLiteral("Error authenticating with password: ")));
    EXPECT_TRUE(bad.logged(QStringLiteral("  Connect failed")));
    EXPECT_FALSE(QFileInfo::exists(remote("a")));
    EXPECT_FALSE((bad.log + bad.debug).join('\n').contains(s.password));

    // The wrong password stays in s, so a successful login here can come from the key alone.
    s.key_file = m_sshd.client_key();
    const tsLbnRun key = lbn_run(m_tmp, S::header_line() + S::block("MKDIR", {r8("k")}), s);
    EXPECT_FALSE(key.failed) << key.log.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(remote("k")).isDir());
}

// Drives tcLbnExecutive directly instead of through lbn_run(), because the test has to act while
// the transfer is under way.
TEST_F(LbnSshd, ServerDroppingMidTransferFailsThatStepAndTheRunEnds) {
    // 24 << 20 is 25165824 bytes (24 MiB), meant to keep the upload running when progress passes
    // 5. The MKDIR after it shows how a later step ends without a server.
    const QByteArray script = S::header_line() + S::blob_block(random_bytes(24 << 20)) +
                              S::block("FPUT", {r8("big.bin")}) + S::block("MKDIR", {r8("after")});
    tsLbnSettings s = settings();
    s.file = m_tmp.filePath("drop.lbn");
    n8test::write_file(s.file, script);
    tcLbnExecutive ex;
    QStringList log;
    bool complete = false, dropped = false;
    QObject::connect(&ex, &tcLbnExecutive::sig_print,
                     [&](int f, const QString& t) { (f ? log.append(t) : void()); });
    QObject::connect(&ex, &tcLbnExecutive::sig_step_progress, [&](int p) {
        // The signal carries just a number, so the log must already name the upload. The flag
        // makes the cut happen once, and it is set before the calls that block.
        if (!dropped && p > 5 &&
            log.contains(QStringLiteral("  Putting blob #0 to: ") + remote("big.bin"))) {
            dropped = true;
            // Killing the sessions cuts the open connection; stopping the listener then keeps the
            // client from connecting again.
            m_sshd.kill_sessions();
            m_sshd.stop();
        }
    });
    QObject::connect(&ex, &tcLbnExecutive::sig_complete, [&] { complete = true; });
    ASSERT_EQ(ex.start(s), 0);
    ASSERT_TRUE(n8test::wait_until([&] { return complete; }, 60000))
        << log.join('\n').toStdString();
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(log.contains(QStringLiteral("  Put failed"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("  Mkdir failed")));
    EXPECT_TRUE(ex.failed());
}
