/*
 * Carries out queued remote commands over one SSH connection, with blocking libssh calls kept on a
 * single worker thread. A command enters through enqueue(), is taken by worker(), and run() sends
 * it to the matching handler; results leave as signals. The queue, the options and the stop flag
 * are shared under m_lock, while m_fd is atomic so that cancel() can shut the socket while the
 * worker is blocked on it. A connect has to reach STATE_LOGGED_IN before file or exec commands do
 * anything, and it gets there through the socket, the key exchange, the host key check, the login
 * and the SFTP start, in that order. A failure at one of these steps, other than a key login that
 * can fall back to the password, drops the session.
 */
#include "tcSFtp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Shared by the objects of this class, so ids do not repeat between two clients. Ids are
// pre-incremented: the first is 1, and -1 stays free to mean a full queue.
std::atomic<int> tcSFtp::s_next_id{0};

// Owns the libssh handles of one connection. Deleting it is how the worker closes the connection,
// whatever stage it had reached; a handle still null is skipped.
class tcSFtpSession {
public:
    ~tcSFtpSession() {
        // The SFTP session runs on a channel of the SSH session, so it must be freed while that
        // session still exists.
        if (sftp)
            sftp_free(sftp);
        if (ssh) {
            ssh_disconnect(ssh);
            ssh_free(ssh);
        }
    }
    ssh_session ssh = nullptr;
    sftp_session sftp = nullptr;
    // Host and port are kept because verify_host() builds the known-hosts name from them after the
    // connect.
    QString host;
    int port = tcSFtp::DEFAULT_PORT;
};

namespace {

QString ssh_error_text(ssh_session s) {
    return s ? QString::fromUtf8(ssh_get_error(s)) : QStringLiteral("no session");
}

// "SHA256:..." of a key, as OpenSSH prints it.
QString fingerprint(ssh_key key) {
    // The hash and the text are separate libssh allocations, each released by its own function. A
    // null key, or one that cannot be hashed, gives "(none)", so callers can always print the
    // result.
    unsigned char* hash = nullptr;
    size_t len = 0;
    if (!key || ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &len) != SSH_OK)
        return QStringLiteral("(none)");
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, len);
    const QString out = text ? QString::fromUtf8(text) : QStringLiteral("(none)");
    ssh_string_free_char(text);
    ssh_clean_pubkey_hash(&hash);
    return out;
}

// The same SHA-256 hash as fingerprint(), but as hexadecimal text, used in the message about an
// unknown server. It returns an empty string when there is no hash.
QString hex_hash(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t len = 0;
    if (!key || ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &len) != SSH_OK)
        return QString();
    char* text = ssh_get_hexa(hash, len);
    const QString out = QString::fromUtf8(text);
    ssh_string_free_char(text);
    ssh_clean_pubkey_hash(&hash);
    return out;
}

// The name a host has in a known-hosts file: "host", or "[host]:port" off the standard port.
QByteArray known_name(const QString& host, int port) {
    return port == tcSFtp::DEFAULT_PORT ? host.toUtf8()
                                        : QStringLiteral("[%1]:%2").arg(host).arg(port).toUtf8();
}

// The outcome of a lookup. KNOWN_OK lets the connection go on, KNOWN_UNKNOWN and KNOWN_NO_FILE let
// it go on once the key has been recorded, and the other three refuse it.
enum teKnown { KNOWN_OK, KNOWN_CHANGED, KNOWN_OTHER, KNOWN_UNKNOWN, KNOWN_NO_FILE, KNOWN_ERROR };

// Looks the offered key up in our own known-hosts file (plain "name[,name] type base64" lines,
// as we write them). known: "type SHA256:..." of every key recorded for the host.
teKnown check_known(const QString& file, const QByteArray& name, ssh_key offered,
                    QStringList* known) {
    QFile f(file);
    if (!f.exists())
        return KNOWN_NO_FILE;
    if (!f.open(QIODevice::ReadOnly))
        return KNOWN_ERROR;
    bool same_type = false, other_type = false;
    while (!f.atEnd()) {
        const QList<QByteArray> fields = f.readLine(65536).simplified().split(' ');
        // Names are compared whole and as plain text, so a pattern or a hashed name in the file
        // does not match. The name may be one of several: "a,[b]:2222" matches the name
        // "[b]:2222".
        if (fields.size() < 3 || fields[0].startsWith('#') || !fields[0].split(',').contains(name))
            continue;
        ssh_key key = nullptr;
        const enum ssh_keytypes_e type = ssh_key_type_from_name(fields[1].constData());
        // An entry that cannot be decoded is skipped and sets neither flag, so it counts as if the
        // host had no such line.
        if (type == SSH_KEYTYPE_UNKNOWN ||
            ssh_pki_import_pubkey_base64(fields[2].constData(), type, &key) != SSH_OK)
            continue;
        // Added before the comparison, so that a refusal can list the recorded keys that disagree
        // with the offered one.
        known->append(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(fields[1]), fingerprint(key)));
        if (ssh_key_type(key) == ssh_key_type(offered)) {
            if (ssh_key_cmp(key, offered, SSH_KEY_CMP_PUBLIC) == 0) {
                ssh_key_free(key);
                // One equal key is enough, even if an earlier line for this host held a different
                // key of the same type.
                return KNOWN_OK;
            }
            same_type = true;
        } else {
            other_type = true;
        }
        ssh_key_free(key);
    }
    // A different key of the same type outweighs a key of another type. With only an ed25519 key
    // recorded, an offered RSA key gives KNOWN_OTHER; with an older RSA key recorded as well, it
    // gives KNOWN_CHANGED.
    return same_type ? KNOWN_CHANGED : other_type ? KNOWN_OTHER : KNOWN_UNKNOWN;
}

// Appends the host's key to the file, which only its owner may read or write.
bool record_known(const QString& file, const QByteArray& name, ssh_key key, QString* why) {
    char* b64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK) {
        *why = QStringLiteral("cannot export the key");
        return false;
    }
    // The field order, name, type, base64, is the one check_known() splits on; change both
    // together.
    const QByteArray line = name + ' ' + QByteArray(ssh_key_type_to_char(ssh_key_type(key))) + ' ' +
                            QByteArray(b64) + '\n';
    ssh_string_free_char(b64);
    // A first run may have no settings directory yet, and opening the file does not create one.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // Append keeps the hosts already recorded. The flush brings out a write error here, while it
    // can still be reported, and not when the file closes.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line) != line.size() ||
        !f.flush()) {
        *why = f.errorString();
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

namespace {
void ssh_log_to_debug(int priority, const char* function, const char* buffer, void*) {
    qDebug().noquote() << "libssh" << priority << function << buffer;
}
} // namespace

tcSFtp::tcSFtp(QObject* parent) : QObject(parent) {
    // Started in the constructor body, when the lock, the queue and the flags that worker() uses
    // have all been initialised.
    m_thread = std::thread([this] { worker(); });
}

tcSFtp::~tcSFtp() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Set under the lock so that the worker cannot test the flag, miss the change and then
        // sleep through the notify.
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // A command may be blocked on the network. Shutting its socket makes the call fail, so the
    // join below does not have to wait for the far end.
    cancel();
    m_thread.join();
}

// The worker reads the options when it needs them: a change takes effect at the next connect, and
// the chunk size at the next put.
void tcSFtp::set_options(const tsOptions& options) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_options = options;
}

void tcSFtp::cancel() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Commands dropped here never started, so they get neither a start nor a finish signal. A
        // caller waiting for their ids must forget them itself.
        m_queue.clear();
    }
    const int fd = m_fd.load();
    // The socket is shut down and not closed: the descriptor still belongs to the session, which
    // the worker alone may free.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

int tcSFtp::enqueue(teCmnd kind, const QStringList& args, const QByteArray& data) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Counts waiting commands only. The one being run has already left the queue, so 32 can wait
    // behind it.
    if (int(m_queue.size()) >= QUEUE_MAX)
        return -1;
    tsCmnd c;
    c.kind = kind;
    c.id = ++s_next_id;
    c.args = args;
    c.data = data;
    m_queue.push_back(std::move(c));
    m_wake.notify_one();
    // Read while the lock is still held; once it is released the worker may already have removed
    // the entry.
    return m_queue.back().id;
}

int tcSFtp::cmnd_connect(const QString& host, const QString& user, const QString& password,
                         const QString& port_text) {
    return enqueue(CMND_CONNECT, {host, user, password, port_text});
}
int tcSFtp::cmnd_disconnect() {
    return enqueue(CMND_DISCONNECT, {});
}
int tcSFtp::cmnd_mkdir(const QString& path) {
    return enqueue(CMND_MKDIR, {path});
}
int tcSFtp::cmnd_rmdir(const QString& path) {
    return enqueue(CMND_RMDIR, {path});
}
int tcSFtp::cmnd_chmod(const QString& path, unsigned mode) {
    // The mode travels as octal text and run() reads it back in base 8: 0755 becomes "755" and
    // then 493 again.
    return enqueue(CMND_CHMOD, {path, QString::asprintf("%o", mode)});
}
int tcSFtp::cmnd_exec(const QString& command) {
    return enqueue(CMND_EXEC, {command});
}
int tcSFtp::cmnd_del(const QString& path) {
    return enqueue(CMND_DEL, {path});
}
int tcSFtp::cmnd_put(const QString& path, const QByteArray& data) {
    return enqueue(CMND_PUT, {path}, data);
}
int tcSFtp::cmnd_get(const QString& path) {
    return enqueue(CMND_GET, {path});
}

void tcSFtp::status(const QString& text) {
    QString t = text;
    // Some messages end with a line feed and some do not, so both forms come out alike in the log
    // and the signal.
    while (t.endsWith('\n'))
        t.chop(1);
    qDebug().noquote() << "tcSFtp:" << t;
    emit sig_status(t);
}

void tcSFtp::set_state(teState state) {
    // The exchange makes repeated calls silent. drop_session() relies on this, since it often runs
    // when the state is already STATE_UNCONNECTED.
    if (m_state.exchange(state) != state)
        emit sig_state(state);
}

void tcSFtp::worker() {
    pthread_setname_np(pthread_self(), "SFTP");
    // libssh keeps its log callback per thread.
    ssh_set_log_callback(ssh_log_to_debug);
    // Collects failures over a run of commands until the queue is empty. If a mkdir fails and a
    // queued exec then succeeds, sig_done still reports an error.
    bool error = false;
    while (true) {
        tsCmnd cmnd;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // The condition is tested before sleeping, so a command queued before the thread got
            // here is not missed.
            m_wake.wait(hold, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                break;
            cmnd = std::move(m_queue.front());
            m_queue.pop_front();
        }
        emit sig_cmnd_start(cmnd.id);
        // Runs without the lock, so the owner can queue, cancel or change options during a long
        // transfer.
        const bool ok = run(cmnd);
        // Nothing of a password outlives its command.
        cmnd.args.clear();
        error = error || !ok;
        // A call that failed because the link went away leaves nothing to talk to.
        if (!ok && m_ssh && !ssh_is_connected(m_ssh->ssh)) {
            status(QStringLiteral("Connection lost"));
            drop_session();
        }
        emit sig_cmnd_finish(cmnd.id, !ok);
        bool idle;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            idle = m_queue.empty();
        }
        // The queue is looked at after the finish signal. Commands added one at a time, each after
        // the last has ended, therefore give one sig_done each, while a batch queued together
        // gives a single one.
        if (idle) {
            emit sig_done(error);
            error = false;
        }
    }
    drop_session();
}

void tcSFtp::drop_session() {
    // Cleared before the delete closes the socket. Otherwise cancel() could pick up a descriptor
    // number that the system has since given to something else.
    m_fd.store(-1);
    delete m_ssh;
    m_ssh = nullptr;
    set_state(STATE_UNCONNECTED);
}

// Guards the handlers, which use m_ssh and its SFTP handle without testing them. The state is
// tested too because the handle exists before sftp_init() has succeeded.
bool tcSFtp::logged_in() {
    if (m_ssh && m_ssh->sftp && m_state.load() == STATE_LOGGED_IN)
        return true;
    status(QStringLiteral("Not connected"));
    return false;
}

bool tcSFtp::run(tsCmnd& c) {
    // The first argument is a path for the file commands, the command line for an exec and the
    // host for a connect. A disconnect has no arguments, and value() then gives an empty string.
    const QString path = c.args.value(0);
    const QByteArray p = path.toUtf8();
    switch (c.kind) {
    case CMND_CONNECT:
        return run_connect(c);
    case CMND_DISCONNECT:
        drop_session();
        return true;
    case CMND_MKDIR:
        if (!logged_in())
            return false;
        // The new directory is requested with access for its owner only; a later chmod command can
        // widen it.
        if (sftp_mkdir(m_ssh->sftp, p.constData(), S_IRWXU) != SSH_OK) {
            status(QString::asprintf("Can't create directory: %s\n",
                                     qPrintable(ssh_error_text(m_ssh->ssh))));
            return false;
        }
        return true;
    case CMND_RMDIR:
        if (!logged_in())
            return false;
        if (sftp_rmdir(m_ssh->sftp, p.constData()) != SSH_OK) {
            status(QString::asprintf("Can't remove directory: %s\n",
                                     qPrintable(ssh_error_text(m_ssh->ssh))));
            return false;
        }
        return true;
    case CMND_CHMOD: {
        if (!logged_in())
            return false;
        bool ok = false;
        const unsigned mode = c.args.value(1).toUInt(&ok, 8);
        // Text that is not octal is refused before anything is sent, and the message below then
        // avoids the libssh error, which would be about some earlier call.
        if (!ok || sftp_chmod(m_ssh->sftp, p.constData(), mode) != SSH_OK) {
            status(QString::asprintf("Can't change mode: %s\n",
                                     ok ? qPrintable(ssh_error_text(m_ssh->ssh))
                                        : "not an octal mode"));
            return false;
        }
        return true;
    }
    case CMND_EXEC:
        return logged_in() && run_exec(path);
    case CMND_DEL:
        if (!logged_in())
            return false;
        if (sftp_unlink(m_ssh->sftp, p.constData()) != SSH_OK) {
            status(QString::asprintf("Can't delete file: %s\n",
                                     qPrintable(ssh_error_text(m_ssh->ssh))));
            return false;
        }
        return true;
    case CMND_PUT:
        return logged_in() && run_put(path, c.data);
    case CMND_GET:
        return logged_in() && run_get(c.id, path);
    }
    return false;
}

bool tcSFtp::run_connect(tsCmnd& c) {
    // A connect always starts afresh, so connecting while logged in replaces the old session.
    drop_session();
    tsOptions opt;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        opt = m_options;
    }
    const QByteArray host = c.args.value(0).toUtf8();
    const QByteArray user = c.args.value(1).toUtf8();
    bool port_ok = false;
    int port = c.args.value(3).trimmed().toInt(&port_ok);
    // Empty, non-numeric or out-of-range text falls back to the standard port: "" and "70000" both
    // give 22, while " 2222 " is trimmed and used.
    if (!port_ok || port <= 0 || port > 65535)
        port = DEFAULT_PORT;

    auto* s = new tcSFtpSession;
    s->ssh = ssh_new();
    if (!s->ssh) {
        delete s;
        status(QStringLiteral("Failure initialize a new SSH session"));
        return false;
    }
    s->host = QString::fromUtf8(host);
    s->port = port;
    // From here on the session belongs to m_ssh, so each failure below can clean up with
    // drop_session() alone.
    m_ssh = s;
    const long timeout = opt.timeout_s > 0 ? opt.timeout_s : 30;
    const int verbosity = SSH_LOG_WARNING;
    const int strict = 0; // checked by verify_host, with our own answers
    ssh_options_set(s->ssh, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(s->ssh, SSH_OPTIONS_PORT, &port);
    ssh_options_set(s->ssh, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(s->ssh, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
    ssh_options_set(s->ssh, SSH_OPTIONS_STRICTHOSTKEYCHECK, &strict);
    ssh_options_set(s->ssh, SSH_OPTIONS_TIMEOUT, &timeout);
    // Only the app's own file decides which keys are known; never ~/.ssh or /etc/ssh.
    const QByteArray known = QFile::encodeName(opt.known_hosts);
    ssh_options_set(s->ssh, SSH_OPTIONS_KNOWNHOSTS, known.constData());
    ssh_options_set(s->ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, known.constData());
    const int no_config = 0;
    // Without this libssh would read the SSH configuration files during the connect and could
    // apply settings from them.
    ssh_options_set(s->ssh, SSH_OPTIONS_PROCESS_CONFIG, &no_config);

    set_state(STATE_CONNECTING);
    // Our own socket, so that cancel() can cut even the connect and the key exchange short.
    QString why;
    // Seconds become milliseconds: the default of 30 gives 30000.
    const int fd = open_socket(host, port, int(timeout) * 1000, &why);
    if (fd < 0) {
        status(QString::asprintf("Error connecting to host: %s", qPrintable(why)));
        drop_session();
        return false;
    }
    // Hands the connected socket to libssh, which then uses it instead of opening its own. m_fd
    // keeps the number so that cancel() can reach it.
    ssh_options_set(s->ssh, SSH_OPTIONS_FD, &fd);
    if (ssh_connect(s->ssh) != SSH_OK) {
        status(
            QString::asprintf("Error connecting to host: %s", qPrintable(ssh_error_text(s->ssh))));
        drop_session();
        return false;
    }
    set_state(STATE_CONNECTED);
    // Must come before the login: a password may not be sent to a host whose key was refused.
    if (!verify_host()) {
        drop_session();
        return false;
    }

    // The key is tried first if one is set. An unreadable or rejected key is reported but is not
    // fatal, as the password is tried next.
    bool authed = false;
    if (!opt.key_file.isEmpty()) {
        ssh_key key = nullptr;
        const QByteArray kf = QFile::encodeName(opt.key_file);
        if (ssh_pki_import_privkey_file(kf.constData(), nullptr, nullptr, nullptr, &key) !=
            SSH_OK) {
            status(QStringLiteral("Cannot read the key file %1").arg(opt.key_file));
        } else {
            authed = ssh_userauth_publickey(s->ssh, nullptr, key) == SSH_AUTH_SUCCESS;
            if (!authed)
                status(QString::asprintf("Error authenticating with key: %s",
                                         qPrintable(ssh_error_text(s->ssh))));
        }
        // Also reached when the import failed; the key is then still null, which ssh_key_free()
        // accepts.
        ssh_key_free(key);
    }
    if (!authed) {
        QByteArray pw = c.args.value(2).toUtf8();
        authed = ssh_userauth_password(s->ssh, nullptr, pw.constData()) == SSH_AUTH_SUCCESS;
        // Overwrites this UTF-8 copy straight after use; worker() clears the command's own
        // arguments later.
        pw.fill('\0');
        if (!authed) {
            status(QString::asprintf("Error authenticating with password: %s",
                                     qPrintable(ssh_error_text(s->ssh))));
            drop_session();
            return false;
        }
    }

    s->sftp = sftp_new(s->ssh);
    if (!s->sftp) {
        status(QString::asprintf("Error allocating SFTP session: %s\n",
                                 qPrintable(ssh_error_text(s->ssh))));
        drop_session();
        return false;
    }
    if (sftp_init(s->sftp) != SSH_OK) {
        status(QString::asprintf("Error initializing SFTP session: %s.\n",
                                 qPrintable(ssh_error_text(s->ssh))));
        drop_session();
        return false;
    }
    // Set only now, because logged_in() takes this state to mean that the SFTP session is ready
    // for requests.
    set_state(STATE_LOGGED_IN);
    return true;
}

int tcSFtp::open_socket(const QByteArray& host, int port, int timeout_ms, QString* why) {
    addrinfo hints{};
    // Allows both IPv4 and IPv6, so one name can yield several addresses to try.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc =
        getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &list);
    if (rc != 0) {
        *why = QString::fromUtf8(gai_strerror(rc));
        return -1;
    }
    int fd = -1;
    *why = QStringLiteral("no address");
    // Addresses are tried in order until one connects. Each has the full timeout to itself, and if
    // all fail the caller gets the text of the last failure.
    for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        // Published before the connect starts, so that cancel() can end the wait below.
        m_fd.store(fd);
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                // Short slices, so that a cancel (which shuts the socket) ends the wait at once.
                pollfd p{fd, POLLOUT, 0};
                int waited = 0, n = 0;
                // With timeout_ms at 30000 this makes at most 300 polls of 100 ms. It ends with n
                // at 0 for a timeout, below 0 for an error and above 0 when the socket has an
                // outcome.
                while ((n = ::poll(&p, 1, 100)) == 0 && (waited += 100) < timeout_ms)
                    p.revents = 0;
                // A finished poll does not mean a connection: a refused one wakes it too. SO_ERROR
                // replaces EINPROGRESS in err with the real result, and 0 means connected.
                socklen_t len = sizeof err;
                if (n <= 0)
                    err = n == 0 ? ETIMEDOUT : errno;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
        // m_fd is cleared before the close, for the same reason as in drop_session(). Setting fd
        // back to -1 is what lets the loop go on to the next address.
        if (err != 0) {
            *why = QString::fromLocal8Bit(strerror(err));
            m_fd.store(-1);
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(list);
    if (fd >= 0) {
        // Non-blocking mode was needed only for the timed connect. This removes that one flag and
        // keeps the others.
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Requests wait for their replies: without this each small packet waits for an ACK.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

bool tcSFtp::verify_host() {
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(m_ssh->ssh, &key) != SSH_OK) {
        status(QString::asprintf("Error %s", qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    QString known_file;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        known_file = m_options.known_hosts;
    }
    const QByteArray name = known_name(m_ssh->host, m_ssh->port);
    QStringList known;
    // With no file name set there is nowhere to look up or record a key, so this counts as an
    // error and the connection is refused.
    const teKnown state =
        known_file.isEmpty() ? KNOWN_ERROR : check_known(known_file, name, key, &known);
    auto report_keys = [&] {
        for (const QString& k : known)
            status(QStringLiteral("Known key:   %1").arg(k));
        status(
            QStringLiteral("Offered key: %1 %2")
                .arg(QString::fromUtf8(ssh_key_type_to_char(ssh_key_type(key))), fingerprint(key)));
    };
    // Stays false unless a case below sets it, so a changed key, a key of another type and an
    // unreadable file all refuse the host.
    bool ok = false;
    switch (state) {
    case KNOWN_OK:
        ok = true;
        break;
    case KNOWN_CHANGED:
        status(QStringLiteral("++++++++++++++++++++++++++++++++++"));
        status(QStringLiteral("++ Host key for server changed. ++"));
        status(QStringLiteral("++++++++++++++++++++++++++++++++++"));
        report_keys();
        break;
    case KNOWN_OTHER:
        status(QStringLiteral("The host key for this server was not found but an other type of "
                              "key exists."));
        status(QStringLiteral("An attacker might change the default server key to confuse your "
                              "client into thinking the key does not exist."));
        report_keys();
        break;
    case KNOWN_NO_FILE:
        status(QStringLiteral("Could not find known host file."));
        status(QStringLiteral("The file will be automatically created."));
        [[fallthrough]];
    case KNOWN_UNKNOWN: {
        status(QStringLiteral("The server is unknown. Do you trust the host key?"));
        status(QStringLiteral("Public key hash: %1").arg(hex_hash(key)));
        status(QStringLiteral("Answering YES"));
        QString why;
        // The host is accepted only if its key was really written. If the file cannot be written
        // the connect fails, because the next connect would have nothing to compare with.
        ok = record_known(known_file, name, key, &why);
        if (!ok)
            status(QStringLiteral("ssh_write_knownhost Error %1").arg(why));
        break;
    }
    case KNOWN_ERROR:
        status(QStringLiteral("Error %1")
                   .arg(known_file.isEmpty() ? QStringLiteral("no known-hosts file is set")
                                             : QStringLiteral("cannot read ") + known_file));
        break;
    }
    ssh_key_free(key);
    return ok;
}

bool tcSFtp::run_exec(const QString& command) {
    // Reset first, so that a command that fails to start does not leave the status of the one
    // before it.
    m_exit_status.store(0);
    ssh_channel ch = ssh_channel_new(m_ssh->ssh);
    if (!ch) {
        status(
            QString::asprintf("Can't open a channel: %s", qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    bool ok = ssh_channel_open_session(ch) == SSH_OK;
    const QByteArray cmd = command.toUtf8();
    if (ok)
        ok = ssh_channel_request_exec(ch, cmd.constData()) == SSH_OK;
    if (!ok)
        status(QString::asprintf("Can't run command: %s", qPrintable(ssh_error_text(m_ssh->ssh))));
    QByteArray out;
    char buf[4096];
    const int wait_ms = 200;
    while (ok) {
        // Reads standard output with a short wait; the inner loop then takes whatever has arrived
        // on standard error. Both go into one buffer, so their relative order is only approximate.
        const int n = ssh_channel_read_timeout(ch, buf, sizeof buf, 0, wait_ms);
        if (n < 0) {
            ok = false;
            status(QString::asprintf("Error while reading command output: %s",
                                     qPrintable(ssh_error_text(m_ssh->ssh))));
            break;
        }
        out.append(buf, n);
        int m;
        while ((m = ssh_channel_read_nonblocking(ch, buf, sizeof buf, 1)) > 0)
            out.append(buf, m);
        // An empty read alone does not end the loop, since a command may be silent for a while;
        // the channel must also report end of file. A closed channel ends it in either case.
        if ((n == 0 && ssh_channel_is_eof(ch)) || !ssh_channel_is_open(ch))
            break;
    }
    // The command's output, line by line, for the log.
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            status(QStringLiteral("    > %1").arg(QString::fromUtf8(line)));
    if (ok) {
        ssh_channel_send_eof(ch);
        ssh_channel_close(ch);
        const int code = ssh_channel_get_exit_status(ch);
        // libssh gives -1 when the server sent no status, and that is stored as 0. A command that
        // exits with 3 stores 3 and is reported, yet the method still returns true.
        m_exit_status.store(code > 0 ? code : 0);
        if (code > 0)
            status(QString::asprintf("Command exited with status %d", code));
    }
    ssh_channel_free(ch);
    return ok;
}

bool tcSFtp::run_put(const QString& path, const QByteArray& data) {
    const QByteArray p = path.toUtf8();
    // An existing file is emptied at once, so a transfer that fails later leaves a partial file on
    // the server. A file that is created is requested with mode 0644.
    sftp_file f = sftp_open(m_ssh->sftp, p.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                            S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (!f) {
        status(QString::asprintf("Can't open file for writing: %s\n",
                                 qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    const qint64 total = data.size();
    qint64 chunk;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        chunk = m_options.chunk > 0 ? m_options.chunk : 65536;
    }
    qint64 done = 0;
    emit sig_data_prog(0, total);
    while (done < total) {
        // The last request is cut to what remains: 150000 bytes in chunks of 65536 go as 65536,
        // 65536 and 18928. Empty data skips the loop and leaves an empty file.
        const qint64 n = std::min(chunk, total - done);
        const ssize_t w = sftp_write(f, data.constData() + done, size_t(n));
        // Zero counts as a failure too, because without progress the loop would never end.
        if (w <= 0) {
            status(QString::asprintf("Can't write data to file: %s\n",
                                     qPrintable(ssh_error_text(m_ssh->ssh))));
            sftp_close(f);
            return false;
        }
        // Advances by what was accepted, which may be less than n; the next round sends the rest.
        done += w;
        emit sig_data_prog(done, total);
    }
    // The server may report a write problem only at the close, so the put does not succeed until
    // this does.
    if (sftp_close(f) != SSH_OK) {
        status(QString::asprintf("Can't close the written file: %s\n",
                                 qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    return true;
}

bool tcSFtp::run_get(int id, const QString& path) {
    const QByteArray p = path.toUtf8();
    sftp_attributes attr = sftp_stat(m_ssh->sftp, p.constData());
    if (!attr) {
        status(QString::asprintf("Can't stat file: %s: \"%s\"\n", p.constData(),
                                 qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    // The size serves only the progress figures and the reservation. The read loop goes on to end
    // of file, so a file that has changed size since is still read to its end.
    const qint64 total = qint64(attr->size);
    sftp_attributes_free(attr);
    sftp_file f = sftp_open(m_ssh->sftp, p.constData(), O_RDONLY, 0);
    if (!f) {
        status(QString::asprintf("Can't open file for reading: %s\n",
                                 qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    QByteArray data;
    // Capped at 256 MiB, so a huge reported size does not claim that much memory up front; the
    // array still grows if more data arrives.
    data.reserve(int(std::min<qint64>(total, 256 * 1024 * 1024)));
    QByteArray buf(65536, Qt::Uninitialized);
    emit sig_data_prog(0, total);
    while (true) {
        const ssize_t n = sftp_read(f, buf.data(), size_t(buf.size()));
        if (n < 0) {
            status(QString::asprintf("Error while reading file: %s\n",
                                     qPrintable(ssh_error_text(m_ssh->ssh))));
            sftp_close(f);
            return false;
        }
        if (n == 0)
            break;
        data.append(buf.constData(), int(n));
        // The total is raised if the file outgrows its reported size: at 1500 bytes read of a
        // stated 1000 the signal carries 1500 and 1500, never more than the whole.
        emit sig_data_prog(data.size(), std::max<qint64>(total, data.size()));
    }
    if (sftp_close(f) != SSH_OK) {
        status(QString::asprintf("Can't close the read file: %s\n",
                                 qPrintable(ssh_error_text(m_ssh->ssh))));
        return false;
    }
    // Sent only after a complete read and a clean close, so a receiver never gets part of a file
    // from a failed get.
    emit sig_get_data(id, data);
    return true;
}
