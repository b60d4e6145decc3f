#pragma once
// Hand-offs from a receive thread to the GUI thread that a flooding peer cannot grow.
//
// A queued Qt signal costs one event per emit: a peer that sends the same news 100,000 times
// fills the GUI thread's queue with 100,000 events. These helpers keep at most one queued call
// per kind of news instead:
//
//   tcCoalescedCall     - "something changed": any number of requests while a call is pending
//                         become that one call.
//   tcCoalescedValue<T> - "the newest value": set() keeps only the latest value, the one
//                         pending call hands it over.
//   tcBoundedQueue<T>   - "every item matters": items wait in a queue of fixed capacity and
//                         one pending call drains them all; beyond the capacity items are
//                         dropped and counted, and the drain reports how many went.
//
//   tcCoalescedCall m_changed{[this] { emit sig_changed(); }};   // built on the GUI thread
//   m_changed.request();                                         // from any thread
//
// Thread contract: construct and destroy on the thread that runs the calls (the owner's
// thread, normally the GUI thread); destroying drops a pending call, so stop every thread
// that requests first. request(), set() and push() may be called from any thread; while a
// call is pending they take no allocation (set() and push() copy under a short lock). The
// callback runs on the owner's thread, after the pending mark is cleared, so news that arrives
// while it runs asks for one more call and is never lost.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class tcCoalescedCall {
public:
    explicit tcCoalescedCall(std::function<void()> fn);
    ~tcCoalescedCall();
    tcCoalescedCall(const tcCoalescedCall&) = delete;
    tcCoalescedCall& operator=(const tcCoalescedCall&) = delete;

    // Any thread: asks for one call. True when this request queued it, false when it was
    // merged into one already pending.
    bool request();
    bool pending() const { return m_pending.load(std::memory_order_acquire); }
    // Requests so far, and calls actually queued.
    uint64_t requests() const { return m_requests.load(std::memory_order_relaxed); }
    uint64_t queued() const { return m_queued.load(std::memory_order_relaxed); }

private:
    void run();

    QObject* m_context; // owned; lives on the owner's thread, the target of the queued calls
    std::function<void()> m_fn;
    std::atomic<bool> m_pending{false};
    std::atomic<uint64_t> m_requests{0};
    std::atomic<uint64_t> m_queued{0};
};

template <class T>
class tcCoalescedValue {
public:
    explicit tcCoalescedValue(std::function<void(const T&)> fn)
        : m_fn(std::move(fn)), m_call([this] { deliver(); }) {}

    // Any thread: the newest value; one call hands it over.
    void set(const T& value) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_value = value;
        }
        m_call.request();
    }
    const tcCoalescedCall& call() const { return m_call; }

private:
    void deliver() {
        T value;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            value = m_value;
        }
        m_fn(value);
    }

    std::function<void(const T&)> m_fn;
    std::mutex m_mutex;
    T m_value{};
    tcCoalescedCall m_call; // last: destroyed first, so no call runs on a half-gone object
};

template <class T>
class tcBoundedQueue {
public:
    // Which item a full queue lets go: the one being pushed, or the oldest waiting (when only
    // the newest items matter, as for a list that keeps the newest).
    enum teWhenFull { DROP_NEWEST, DROP_OLDEST };

    // drain(item) for each waiting item in arrival order, then dropped(n) once when n items
    // were dropped since the last drain (may be empty).
    tcBoundedQueue(size_t capacity, std::function<void(const T&)> drain,
                   std::function<void(uint64_t)> dropped = {}, teWhenFull when_full = DROP_NEWEST)
        : m_capacity(capacity), m_when_full(when_full), m_drain(std::move(drain)),
          m_dropped_fn(std::move(dropped)), m_call([this] { deliver(); }) {}

    // Any thread: false when the queue was full and an item was dropped.
    bool push(T item) {
        bool kept = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_items.size() >= m_capacity) {
                ++m_dropped;
                ++m_dropped_total;
                if (m_when_full == DROP_NEWEST || m_items.empty())
                    return false;
                m_items.pop_front();
                kept = false;
            }
            m_items.push_back(std::move(item));
        }
        m_call.request();
        return kept;
    }
    // Any thread: forgets what waits (a new transfer starts, the link went).
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }
    size_t capacity() const { return m_capacity; }
    size_t waiting() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }
    uint64_t dropped_total() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_dropped_total;
    }
    const tcCoalescedCall& call() const { return m_call; }

private:
    void deliver() {
        std::deque<T> items;
        uint64_t dropped = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            items.swap(m_items);
            dropped = m_dropped;
            m_dropped = 0;
        }
        for (const T& item : items)
            m_drain(item);
        if (dropped && m_dropped_fn)
            m_dropped_fn(dropped);
    }

    const size_t m_capacity;
    const teWhenFull m_when_full;
    std::function<void(const T&)> m_drain;
    std::function<void(uint64_t)> m_dropped_fn;
    mutable std::mutex m_mutex;
    std::deque<T> m_items;        // guarded by m_mutex
    uint64_t m_dropped = 0;       // since the last drain; guarded by m_mutex
    uint64_t m_dropped_total = 0; // guarded by m_mutex
    tcCoalescedCall m_call;       // last: destroyed first
};
