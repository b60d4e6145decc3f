#pragma once
// A real OpenSSH server for the transport tests: 127.0.0.1 on a free high port, a throw-away
// host key, a throw-away user with a random password and a home folder in a temporary folder,
// and a client key that the server accepts. Needs root (the user is added and removed again)
// and /usr/sbin/sshd; start() says why when the server cannot run.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class tcSshd {
public:
    tcSshd();
    ~tcSshd();

    // Starts the server; false with the reason when it cannot run here.
    bool start(QString* why);
    void stop();
    // Kills the per-connection server processes (the children of the listener it started).
    void kill_sessions();
    // Stops, gives the server a new host key of that type ("ed25519", "ecdsa") and starts it
    // on the same port again.
    bool restart_with_new_key(const QString& type, QString* why);

    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString home() const { return m_home; }
    QString client_key() const { return m_dir.filePath("client_ed25519"); }
    QString dir() const { return m_dir.path(); }

private:
    bool make_host_key(const QString& type, QString* why);
    bool launch(QString* why);
    static bool run(const QString& program, const QStringList& args, QString* why,
                    const QByteArray& input = QByteArray());

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_sshd;
    QString m_user;
    QString m_password;
    QString m_home;
    int m_port = 0;
    bool m_user_added = false;
    qint64 m_pid = 0;
};
