#pragma once
// Runs an upgrade script: validates the whole file, parses it into blobs and steps, then runs
// the steps one after another against the front-panel computer through the SFTP transport.
// Nothing is sent before the whole file has validated. Log lines carry a flag: 0 detail
// (debug log only), 1 information, 2 error.
//
// Thread contract: GUI thread. start() validates and parses synchronously (keeping the event
// loop turning); the steps run from the event loop.

#include "tcLbnScript.h"

#include <QFile>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <atomic>
#include <memory>

class tcLbnSFtp;

// The record the dialog hands over when a run starts.
struct tsLbnSettings {
    QString host;
    QString file;
    QByteArray header = tcLbnScript::HEADER;
    QString user = QStringLiteral("root");
    QString password; // never logged or shown
    QString port_text = QStringLiteral("22");
    QString key_file;    // key login when set
    QString known_hosts; // the app's own known-hosts file
    QString save_root;   // SAVE writes only below this folder
    int timeout_s = 30;  // a silent front panel fails a call after this long
};

class tcLbnExecutive : public QObject {
    Q_OBJECT
public:
    static constexpr int MSG_DELAY_MS = 100;
    static constexpr int DELAY_TICK_MS = 500;

    explicit tcLbnExecutive(QObject* parent = nullptr);
    ~tcLbnExecutive() override;

    // 0 when the steps were started, -1 otherwise (a run already active, or the file could not
    // be opened, failed validation or was aborted).
    int start(const tsLbnSettings& settings);
    // Stops a validation at once. Once the steps run they run to the end (a script cut off
    // half way could leave the panel unbootable); the log says so.
    void abort();
    // True while the whole file is being checked, the only phase an abort ends.
    bool validating() const { return m_validating; }
    bool running() const { return m_running; }
    bool failed() const { return m_failed; }
    const QVector<QByteArray>& blobs() const { return m_blobs; }
    const QVector<tsLbnStep>& steps() const { return m_steps; }
    tcLbnSFtp* transport() const { return m_ftp.get(); }

    // Where a SAVE path lands below root; empty when it would leave root.
    static QString save_target(const QString& root, const QString& path);

signals:
    void sig_print(int flags, const QString& text);
    void sig_run_progress(int percent);
    void sig_step_progress(int percent);
    void sig_complete();
    void sig_error_occurred();

public slots:
    void slot_ftpCmndState(int state);
    void slot_ftpCmndDone(bool error);
    void slot_ftpCmndStart(int id);
    void slot_ftpCmndFinish(int id, bool error);
    void slot_ftpCmndProgress(qint64 done, qint64 total);
    void slot_msg_timer();
    void slot_delay_timer();

private:
    void print(int flags, const QString& text);
    void set_run_progress(int percent);
    void set_step_progress(int percent);
    void end_run_early();
    void next_step();
    void begin_step();
    void wait_for(int id);
    void end_step(bool error);
    void complete();
    void run_save(tsLbnStep& step);

    std::unique_ptr<tcLbnSFtp> m_ftp;
    tsLbnSettings m_settings;
    QFile m_file;
    QVector<QByteArray> m_blobs;
    QVector<tsLbnStep> m_steps;
    int m_index = 0;
    bool m_running = false;
    bool m_failed = false;
    bool m_waiting = false;    // a transport command of the current step is out
    bool m_step_error = false; // the link dropped under the current step
    bool m_validating = false;
    std::atomic<bool> m_abort{false};
    int m_delay_ticks = 0;
    int m_run_progress = -1;
    int m_step_progress = -1;
    QTimer m_msg_timer;
    QTimer m_delay_timer;
};
