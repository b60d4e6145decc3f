#pragma once
// Process-wide list of the synchronisation objects (threads, timers, locks, semaphores) for
// diagnostics: each has a kind, a serial number and a short state text.

#include <QStringList>
#include <cstdint>
#include <string>

enum teSyncKind { SYNC_THREAD = 0, SYNC_TIMER = 1, SYNC_LOCK = 2, SYNC_SEM = 3, SYNC_KIND_COUNT };

// Base of the four kinds; registers itself on construction and leaves on destruction.
class tcSyncObject {
public:
    explicit tcSyncObject(teSyncKind kind);
    virtual ~tcSyncObject();
    tcSyncObject(const tcSyncObject&) = delete;
    tcSyncObject& operator=(const tcSyncObject&) = delete;

    teSyncKind kind() const { return m_kind; }
    // The kind's creation counter when this object was made (1 for the first).
    int serial() const { return m_serial; }

    virtual std::string number_text() const;
    virtual std::string name_text() const { return {}; }
    virtual std::string state_text() const = 0;

private:
    teSyncKind m_kind;
    int m_serial;
};

class tcSyncRegistry {
public:
    // Number of objects of a kind created so far (the creation counter).
    static int created(teSyncKind kind);
    // Number of objects alive now.
    static int alive();
    // One line per live object: kind, number, name and state. Thread-safe.
    static QStringList describe();

private:
    friend class tcSyncObject;
    friend class tcThread;
    static int add(tcSyncObject* obj);
    static void remove(tcSyncObject* obj);
    // Creates the registry lock (also done on first use, from whatever thread registers first).
    static void ensure_lock();
};
