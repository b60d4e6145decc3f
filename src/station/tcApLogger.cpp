/*
 * Keeps a bounded copy of the event log and passes events between this application and the
 * GUI-to-GUI interface. add_entry() stores a received entry under m_lock, then queues its
 * announcement, which the queue's callback turns into sig_log_event(). The client sends its own
 * events out without storing them, so the list fills only from log replies. The origin strings
 * have a lock of their own, so building an attribution never waits for the list.
 */
#include "tcApLogger.h"

#include "tcGuiGuiIface.h"

int tcApLogger::count() const {
    tcMutexLocker guard(m_lock);
    return int(m_entries.size());
}

tcApLogger::tcApLogger(QObject* parent)
    : QObject(parent),
      m_announce(std::make_unique<tcBoundedQueue<tsLogEntry>>(
          size_t(MAX_ENTRIES),
          [this](const tsLogEntry& e) { emit sig_log_event(e.flags, e.date, e.time, e.text); },
          std::function<void(uint64_t)>(), tcBoundedQueue<tsLogEntry>::DROP_OLDEST)) {}

// The queue's callback emits through this object, so the queue goes first, while the logger is
// still whole.
tcApLogger::~tcApLogger() {
    m_announce.reset();
}

void tcApLogger::add_entry(quint32 flags, const QString& date, const QString& time,
                           const QString& text) {
    {
        tcMutexLocker guard(m_lock);
        m_entries.push_back({flags, date, time, text});
        while (int(m_entries.size()) > MAX_ENTRIES)
            m_entries.pop_front();
    }
    // A full queue lets the oldest announcement go, as the list lets the oldest entry go.
    m_announce->push({flags, date, time, text});
}

void tcApLogger::clear_local() {
    {
        tcMutexLocker guard(m_lock);
        m_entries.clear();
        // Entries not yet announced are gone from the list too.
        m_announce->clear();
    }
    // Emitted after m_lock is released, so a directly connected receiver runs without this call
    // holding the list.
    emit sig_log_clear();
}

std::vector<tsLogEntry> tcApLogger::entries() const {
    tcMutexLocker guard(m_lock);
    return std::vector<tsLogEntry>(m_entries.begin(), m_entries.end());
}

tcApLoggerClient::tcApLoggerClient(tcGuiGuiIface* iface, QObject* parent)
    : tcApLogger(parent), m_iface(iface) {
    // A direct connection runs add_entry() on the emitting thread, so replies reach the bounded
    // queue without first piling up in an event queue.
    if (m_iface)
        connect(m_iface, &tcGuiGuiIface::sig_log_reply, this, &tcApLogger::add_entry,
                Qt::DirectConnection);
}

void tcApLoggerClient::set_origin(const QString& user_name, const QString& nic_address,
                                  const QString& host_name) {
    tcMutexLocker guard(m_origin_lock);
    m_user_name = user_name;
    m_nic_address = nic_address;
    m_host_name = host_name;
}

QString tcApLoggerClient::attribution() const {
    tcMutexLocker guard(m_origin_lock);
    const QString who = m_user_name.isEmpty() ? QString::fromLatin1(ORIGIN_NAME) : m_user_name;
    // The three-argument arg() fills all places in one pass, so a user name containing "%2" stays
    // as typed.
    return QString(" by %1 @ %2 (%3)").arg(who, m_nic_address, m_host_name);
}

void tcApLoggerClient::add_event(const QString& text, bool with_attribution) {
    if (m_iface)
        m_iface->send_log_event(with_attribution ? text + attribution() : text);
}

void tcApLoggerClient::request() {
    if (m_iface)
        m_iface->send_log_request();
}

void tcApLoggerClient::clear_all() {
    if (m_iface)
        m_iface->send_log_clear();
    // The clear notice goes out before the "Log Cleared" event; in the other order the clearing
    // could take that event with it.
    clear_local();
    add_event(QString::fromLatin1(LOG_CLEARED), true);
}
