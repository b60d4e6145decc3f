#pragma once
// The processor's event log as this application sees it.
//
// tcApLogger keeps the entries received so far (at most 1024; one more pushes out the
// oldest) under its own lock and announces every change. tcApLoggerClient is this
// application's client: it reports events to the front-panel GUIs, which keep the log, asks
// them for the log and clears it everywhere; the entries come back as log replies.
//
//   client.add_event(tcActionLog::preset_take(slot, name), true);   // one call per event
//
// Thread contract: every member may be called from any thread (events come from the GUI
// thread and the processor interface's receive thread, replies from the GUI-to-GUI receive
// thread); construct and destroy on the GUI thread. sig_log_clear() is emitted on the calling
// thread; sig_log_event() on the thread that built the logger, from a queue that holds at most
// MAX_ENTRIES announcements (the list keeps no more either), drained by one pending call, so
// a peer flooding log replies cannot fill that thread's event queue. GUI receivers connect
// queued.

#include "tcCoalescedCall.h"
#include "tcMutex.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class tcGuiGuiIface;

struct tsLogEntry {
    quint32 flags = 0;
    QString date;
    QString time;
    QString text;
};

class tcApLogger : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_ENTRIES = 1024;

    explicit tcApLogger(QObject* parent = nullptr);
    ~tcApLogger() override;

    virtual int count() const;
    // Clears the log; this base clears only the local list.
    virtual void clear_all() { clear_local(); }
    // Asks for the log; nothing to ask in this base.
    virtual void request() {}
    // Reports an event; with attribution the text says who did it. Nothing in this base.
    virtual void add_event(const QString& text, bool attribution) {
        (void)text;
        (void)attribution;
    }

    // One received entry: appended (dropping the oldest beyond MAX_ENTRIES) and announced.
    void add_entry(quint32 flags, const QString& date, const QString& time, const QString& text);
    // Empties the local list and announces it.
    void clear_local();
    // A copy of the list, oldest first.
    std::vector<tsLogEntry> entries() const;

signals:
    void sig_log_event(quint32 flags, QString date, QString time, QString text);
    void sig_log_clear();

private:
    mutable tcMutex m_lock;
    std::deque<tsLogEntry> m_entries; // guarded by m_lock
    // Announcements not yet emitted; beyond the list's size the oldest are no longer in it.
    std::unique_ptr<tcBoundedQueue<tsLogEntry>> m_announce;
};

class tcApLoggerClient : public tcApLogger {
    Q_OBJECT
public:
    static constexpr const char* ORIGIN_NAME = "Remote App";
    static constexpr const char* LOG_CLEARED = "Log Cleared";

    // iface: the GUI-to-GUI interface (not owned; may be null, then nothing is sent). Its log
    // replies are added on its receive thread.
    explicit tcApLoggerClient(tcGuiGuiIface* iface, QObject* parent = nullptr);

    // Who did it in the attribution: the user, the address of the network card in use and the
    // host name. The owner calls it again when the card changes. Any thread.
    void set_origin(const QString& user_name, const QString& nic_address, const QString& host_name);
    // " by <user> @ <address> (<host>)"; "Remote App" stands in for an unknown user.
    QString attribution() const;

    // Sends the event (type 512, flags 0); it is not added locally, it comes back with the
    // next transfer of the log.
    void add_event(const QString& text, bool attribution) override;
    // Sends the log request (type 514).
    void request() override;
    // Sends the clear notice (type 513), empties the local list, reports "Log Cleared".
    void clear_all() override;

private:
    tcGuiGuiIface* m_iface;
    mutable tcMutex m_origin_lock;
    QString m_user_name;   // guarded by m_origin_lock
    QString m_nic_address; // guarded by m_origin_lock
    QString m_host_name;   // guarded by m_origin_lock
};
