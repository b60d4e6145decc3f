/*
 * Keeps a list of live synchronisation objects and a creation counter per kind, both under one
 * recursive lock. The tcSyncObject constructor adds the object and takes its serial number from
 * the counter, and the destructor removes it. describe() walks the list and asks each object for
 * its texts through the virtual methods.
 */
#include "tcSyncRegistry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {
struct Registry {
    int counters[SYNC_KIND_COUNT] = {};
    std::vector<tcSyncObject*> objects;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::atomic<std::recursive_mutex*> g_lock{nullptr};

std::recursive_mutex* the_lock() {
    if (std::recursive_mutex* l = g_lock.load(std::memory_order_acquire))
        return l;
    // Created once and kept for the life of the process: objects may be destroyed during
    // static destruction, after any owner of the lock would be gone.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    // The release store pairs with the acquire load above, so a thread that sees the pointer also
    // sees a fully constructed mutex.
    g_lock.store(lock, std::memory_order_release);
    return lock;
}

// Holds the registry lock, creating it on first use: threads that are not ours (QThread,
// several sessions of a tool) register objects too.
class Guard {
public:
    Guard() : m_lock(the_lock()) { m_lock->lock(); }
    ~Guard() { m_lock->unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::recursive_mutex* m_lock;
};

const char* kind_name(teSyncKind kind) {
    switch (kind) {
    case SYNC_THREAD:
        return "thread";
    case SYNC_TIMER:
        return "timer";
    case SYNC_LOCK:
        return "lock";
    case SYNC_SEM:
        return "semaphore";
    default:
        return "?";
    }
}
} // namespace

// add() reads kind(), so m_kind must be set before m_serial; the order of the members in the class
// ensures this.
tcSyncObject::tcSyncObject(teSyncKind kind) : m_kind(kind), m_serial(tcSyncRegistry::add(this)) {}

tcSyncObject::~tcSyncObject() {
    tcSyncRegistry::remove(this);
}

std::string tcSyncObject::number_text() const {
    return std::to_string(m_serial);
}

void tcSyncRegistry::ensure_lock() {
    the_lock();
}

int tcSyncRegistry::add(tcSyncObject* obj) {
    Guard guard;
    Registry& r = registry();
    // Removal does not lower the counter, so a serial number is not given again to a later object
    // of the kind.
    const int serial = ++r.counters[obj->kind()];
    r.objects.push_back(obj);
    return serial;
}

void tcSyncRegistry::remove(tcSyncObject* obj) {
    Guard guard;
    auto& list = registry().objects;
    auto it = std::find(list.begin(), list.end(), obj);
    if (it != list.end())
        list.erase(it);
}

int tcSyncRegistry::created(teSyncKind kind) {
    Guard guard;
    return (kind >= 0 && kind < SYNC_KIND_COUNT) ? registry().counters[kind] : 0;
}

int tcSyncRegistry::alive() {
    Guard guard;
    return int(registry().objects.size());
}

QStringList tcSyncRegistry::describe() {
    // Held for the whole walk, so no object can leave the list while it is being described. A
    // state_text() may take its object's own lock inside this one, as tcSem does.
    Guard guard;
    QStringList lines;
    for (const tcSyncObject* obj : registry().objects) {
        lines << QString("%1 %2 %3 %4")
                     .arg(kind_name(obj->kind()))
                     .arg(QString::fromStdString(obj->number_text()))
                     .arg(QString::fromStdString(obj->name_text()))
                     .arg(QString::fromStdString(obj->state_text()));
    }
    return lines;
}
