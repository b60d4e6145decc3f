#include "tcCoalescedCall.h"

#include <QMetaObject>

tcCoalescedCall::tcCoalescedCall(std::function<void()> fn)
    : m_context(new QObject), m_fn(std::move(fn)) {}

tcCoalescedCall::~tcCoalescedCall() {
    // Deleting the context takes its pending call out of the event queue.
    delete m_context;
}

bool tcCoalescedCall::request() {
    m_requests.fetch_add(1, std::memory_order_relaxed);
    if (m_pending.exchange(true, std::memory_order_acq_rel))
        return false;
    m_queued.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(
        m_context, [this] { run(); }, Qt::QueuedConnection);
    return true;
}

void tcCoalescedCall::run() {
    // Cleared first: a request that comes while fn runs queues the next call.
    m_pending.store(false, std::memory_order_release);
    if (m_fn)
        m_fn();
}
