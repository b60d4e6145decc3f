/*
 * Runs a private sshd for the tests, with its own user, keys, config and port. start() checks what
 * the machine offers, adds the user, makes the keys, picks a port and ends in launch(), which
 * writes the config and waits until the server listens. restart_with_new_key() goes through
 * stop(), make_host_key() and launch(), so it depends on the port, user and folder that start()
 * left in the members. The destructor stops the server before it removes the user.
 */
#include "tcSshd.h"

#include "n8test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <csignal>
#include <unistd.h>

namespace {
const char* SSHD = "/usr/sbin/sshd";
const char* USER_PREFIX = "n8lbn";

// Users left behind by a test process that died before removing its own.
void remove_stale_users() {
    QFile passwd(QStringLiteral("/etc/passwd"));
    if (!passwd.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : passwd.readAll().split('\n')) {
        const QByteArray name = line.left(line.indexOf(':'));
        if (!name.startsWith(USER_PREFIX))
            continue;
        bool ok = false;
        // The rest of the name is the process id that start() put there. The user n8lbn4711 is
        // removed if /proc/4711 does not exist; a name with anything but a number after the
        // prefix, or one whose process still runs, is kept.
        const qint64 pid = name.mid(int(strlen(USER_PREFIX))).toLongLong(&ok);
        if (ok && pid != getpid() && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            QProcess::execute(QStringLiteral("userdel"),
                              {QStringLiteral("-f"), QString::fromLatin1(name)});
    }
}
} // namespace

tcSshd::tcSshd() = default;

tcSshd::~tcSshd() {
    stop();
    if (m_user_added)
        QProcess::execute(QStringLiteral("userdel"), {QStringLiteral("-f"), m_user});
}

bool tcSshd::run(const QString& program, const QStringList& args, QString* why,
                 const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *why = QStringLiteral("cannot run %1").arg(program);
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // Ends the program's input. chpasswd reads to the end of input and would otherwise wait until
    // the 30 seconds are over.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("%1 %2 failed: %3")
                   .arg(program, args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool tcSshd::make_host_key(const QString& type, QString* why) {
    const QString key = m_dir.filePath(QStringLiteral("host_key"));
    // ssh-keygen asks before it overwrites a file, so the old pair has to go first. The file name
    // is the same for each type, so the config need not change.
    QFile::remove(key);
    QFile::remove(key + ".pub");
    return run(QStringLiteral("ssh-keygen"),
               {"-q", "-t", type, "-N", "", "-C", "n8lbn-test-host", "-f", key}, why);
}

bool tcSshd::start(QString* why) {
    if (geteuid() != 0) {
        *why = QStringLiteral("the sshd tests need root: they add a throw-away user");
        return false;
    }
    if (!QFileInfo(QString::fromLatin1(SSHD)).isExecutable()) {
        *why = QStringLiteral("%1 is not installed (Debian package openssh-server)").arg(SSHD);
        return false;
    }
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    remove_stale_users();
    // The user must reach its home inside the temporary folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    m_home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(m_home);
    m_user = QStringLiteral("%1%2").arg(QLatin1String(USER_PREFIX)).arg(getpid());
    // Base 36 gives digits and lower-case letters, and the ending adds an upper-case one: 35 would
    // become zAa1. No colon can occur that would confuse chpasswd's user:password line.
    m_password = QString::number(QRandomGenerator::global()->generate64(), 36) + "Aa1";
    if (!run(QStringLiteral("useradd"), {"-M", "-d", m_home, "-s", "/bin/sh", m_user}, why))
        return false;
    // Set at once, so that the destructor removes the user even if a later step of start() fails.
    m_user_added = true;
    if (!run(QStringLiteral("chpasswd"), {}, why, (m_user + ":" + m_password + "\n").toUtf8()) ||
        !run(QStringLiteral("chown"), {m_user, m_home}, why))
        return false;
    if (!make_host_key(QStringLiteral("ed25519"), why))
        return false;
    if (!run(QStringLiteral("ssh-keygen"),
             {"-q", "-t", "ed25519", "-N", "", "-C", "n8lbn-test-client", "-f", client_key()}, why))
        return false;
    QFile::copy(client_key() + ".pub", m_dir.filePath(QStringLiteral("authorized_keys")));
    // Privilege separation wants this folder; the package's service would make it at boot.
    QDir().mkpath(QStringLiteral("/run/sshd"));
    // Port 0 lets the system choose a free port. The probe has to close before sshd can listen
    // there, and m_port keeps the number for restarts.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        *why = QStringLiteral("no free port");
        return false;
    }
    m_port = probe.serverPort();
    probe.close();
    return launch(why);
}

bool tcSshd::launch(QString* why) {
    const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
    // StrictModes is off because authorized_keys lies below a temporary folder, whose parent is
    // commonly writable by all users, and sshd would refuse the key for that. internal-sftp runs
    // inside sshd, so no separate SFTP program is needed.
    const QString text = QStringLiteral("Port %1\n"
                                        "ListenAddress 127.0.0.1\n"
                                        "HostKey %2\n"
                                        "PidFile %3\n"
                                        "AuthorizedKeysFile %4\n"
                                        "PasswordAuthentication yes\n"
                                        "KbdInteractiveAuthentication no\n"
                                        "PubkeyAuthentication yes\n"
                                        "UsePAM no\n"
                                        "StrictModes no\n"
                                        "PermitRootLogin no\n"
                                        "AllowUsers %5\n"
                                        "Subsystem sftp internal-sftp\n"
                                        "MaxStartups 50\n"
                                        "LogLevel VERBOSE\n")
                             .arg(m_port)
                             .arg(m_dir.filePath(QStringLiteral("host_key")),
                                  m_dir.filePath(QStringLiteral("sshd.pid")),
                                  m_dir.filePath(QStringLiteral("authorized_keys")), m_user);
    if (!n8test::write_file(config, text.toUtf8())) {
        *why = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    m_sshd = std::make_unique<QProcess>();
    m_sshd->setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray err;
    // -D keeps sshd in the foreground, so the process id taken below is the listener's; -e sends
    // the log to stderr, where the wait reads it.
    m_sshd->start(QString::fromLatin1(SSHD), {"-D", "-e", "-f", config});
    // Ready once it says it listens; the message arrives on stderr.
    const bool up = n8test::wait_until(
        [&] {
            // The message can arrive in pieces, so the output is collected. An sshd that exits
            // also ends the wait, which is why the text is checked again afterwards.
            err += m_sshd->readAllStandardError();
            return err.contains("Server listening") || m_sshd->state() == QProcess::NotRunning;
        },
        15000);
    m_pid = m_sshd->processId();
    if (!up || !err.contains("Server listening")) {
        *why = QStringLiteral("sshd did not start: %1").arg(QString::fromLocal8Bit(err));
        stop();
        return false;
    }
    return true;
}

void tcSshd::kill_sessions() {
    // Pid 0 is the parent of init, so a search from 0 would take in the whole system.
    if (m_pid <= 0)
        return;
    // Every process below the listener: each connection's monitor and its unprivileged child.
    QMap<qint64, qint64> parent_of;
    for (const QString& p : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the parent follows the closing parenthesis.
        const QByteArray text = stat.readAll();
        // The name may itself hold spaces and parentheses, hence the last one. In "4711 (sshd) S
        // 4700 1" the text after it splits into S, 4700 and 1, so rest[1] is the parent 4700.
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parent_of[pid] = rest[1].toLongLong();
    }
    QSet<qint64> below{m_pid};
    // One pass can miss a process, as the map runs in order of pid. With listener 100, its child
    // 120 and that child's child 110, the first pass adds 120 and the second 110; a pass that adds
    // nothing ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parent_of.cbegin(); it != parent_of.cend(); ++it)
            if (below.contains(it.value()) && !below.contains(it.key())) {
                below.insert(it.key());
                grew = true;
            }
    }
    below.remove(m_pid);
    for (qint64 pid : below)
        ::kill(pid_t(pid), SIGKILL);
}

// Does nothing if no server was launched or it is already stopped. The sessions are killed first
// because they are found through the listener: once it is gone they get another parent, and
// kill_sessions() could not trace them.
void tcSshd::stop() {
    if (!m_sshd)
        return;
    // Sessions outlive their listener; none may be left behind with the throw-away user.
    kill_sessions();
    m_sshd->terminate();
    if (!m_sshd->waitForFinished(5000)) {
        m_sshd->kill();
        m_sshd->waitForFinished(5000);
    }
    m_sshd.reset();
}

bool tcSshd::restart_with_new_key(const QString& type, QString* why) {
    stop();
    return make_host_key(type, why) && launch(why);
}
