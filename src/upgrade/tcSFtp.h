#pragma once
// SFTP and SSH client on libssh, working on its own thread "SFTP". Commands are queued from
// the GUI thread (at most QUEUE_MAX at a time) and run one by one; their outcome comes back only
// through the signals, which receivers connect queued.
//
// Host keys are trusted on first use and recorded in the known-hosts file named by the options
// (as OpenSSH's accept-new); a changed key, or a key of another type than the recorded one, is
// refused and both fingerprints are reported. Passwords are never logged.
//
// Thread contract: public methods GUI thread (the owner's); signals come from the worker.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class tcSFtpSession;

class tcSFtp : public QObject {
    Q_OBJECT
public:
    enum teState {
        STATE_UNCONNECTED = 0,
        STATE_CONNECTING = 2,
        STATE_CONNECTED = 3,
        STATE_LOGGED_IN = 4,
    };
    enum teCmnd {
        CMND_CONNECT = 1,
        CMND_DISCONNECT,
        CMND_MKDIR,
        CMND_RMDIR,
        CMND_CHMOD,
        CMND_EXEC,
        CMND_DEL,
        CMND_PUT,
        CMND_GET,
    };
    static constexpr int QUEUE_MAX = 32;
    static constexpr int DEFAULT_PORT = 22;

    struct tsOptions {
        QString known_hosts;  // the app's own known-hosts file
        QString key_file;     // private key for key login; empty: password only
        int timeout_s = 30;   // a silent peer fails a call after this long
        qint64 chunk = 65536; // bytes per SFTP read or write request
    };

    explicit tcSFtp(QObject* parent = nullptr);
    ~tcSFtp() override;

    void set_options(const tsOptions& options);

    // Each returns the command's id, or -1 when the queue is full.
    int cmnd_connect(const QString& host, const QString& user, const QString& password,
                     const QString& port_text);
    int cmnd_disconnect();
    int cmnd_mkdir(const QString& path);
    int cmnd_rmdir(const QString& path);
    int cmnd_chmod(const QString& path, unsigned mode);
    int cmnd_exec(const QString& command);
    int cmnd_del(const QString& path);
    int cmnd_put(const QString& path, const QByteArray& data);
    int cmnd_get(const QString& path);

    int state() const { return m_state.load(); }
    // The exit status of the last command run (0 before any). A command that ran and exited
    // with a status is not a failed call: what the status means is the script's business.
    int last_exit_status() const { return m_exit_status.load(); }
    // Cuts the connection under a blocked call, so that it returns at once; the queue empties.
    void cancel();

signals:
    void sig_state(int state);
    void sig_done(bool error);
    void sig_cmnd_start(int id);
    void sig_cmnd_finish(int id, bool error);
    void sig_data_prog(qint64 done, qint64 total);
    // A get's bytes, sent just before its finish.
    void sig_get_data(int id, const QByteArray& data);
    // Every status text (also written to the debug log), without a trailing line end.
    void sig_status(const QString& text);

protected:
    struct tsCmnd {
        teCmnd kind = CMND_DISCONNECT;
        int id = 0;
        QStringList args;
        QByteArray data;
    };

private:
    int enqueue(teCmnd kind, const QStringList& args, const QByteArray& data = QByteArray());
    void worker();
    bool run(tsCmnd& cmnd);
    bool run_connect(tsCmnd& cmnd);
    int open_socket(const QByteArray& host, int port, int timeout_ms, QString* why);
    bool verify_host();
    bool run_exec(const QString& command);
    bool run_put(const QString& path, const QByteArray& data);
    bool run_get(int id, const QString& path);
    void drop_session();
    void set_state(teState state);
    void status(const QString& text);
    bool logged_in();

    static std::atomic<int> s_next_id;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<tsCmnd> m_queue;
    tsOptions m_options;
    bool m_stop = false;
    std::atomic<int> m_state{STATE_UNCONNECTED};
    std::atomic<int> m_exit_status{0};
    std::atomic<int> m_fd{-1};      // the session's socket while connected
    tcSFtpSession* m_ssh = nullptr; // worker thread only
    std::thread m_thread;
};
