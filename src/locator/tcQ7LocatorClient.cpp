/*
 * Keeps the list of devices heard on the network and signals its changes. The callbacks
 * on_device_info and on_device_removed edit m_list under m_list_lock and then request a note
 * instead of emitting the list signals themselves. announce compares the list with m_told, the
 * keys already signalled, and emits the difference, so several edits between two runs merge into
 * one result. configure has to come before the first get_locator_client, which opens the client
 * with the stored card and port.
 */
#include "tcQ7LocatorClient.h"

#include "tcTcp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {
tcQ7LocatorClient* g_client = nullptr;
QString g_nic;
uint16_t g_port = IddCvipLocator::PORT;
} // namespace

// Only stores the values; a client that is already open keeps its card and port.
void tcQ7LocatorClient::configure(const QString& nic_address, uint16_t port) {
    g_nic = nic_address;
    g_port = port;
}

// The instance is created and opened on first use. The pointer is tested and set without a lock,
// so first calls must not overlap. Qt runs the post routine when the application object is
// destroyed.
tcQ7LocatorClient* tcQ7LocatorClient::get_locator_client() {
    if (!g_client) {
        g_client = new tcQ7LocatorClient;
        g_client->open();
        // The receive threads must end before Qt goes.
        qAddPostRoutine(&tcQ7LocatorClient::destroy);
    }
    return g_client;
}

void tcQ7LocatorClient::destroy() {
    delete g_client;
    g_client = nullptr;
}

tcQ7LocatorClient::tcQ7LocatorClient()
    : m_client(std::make_unique<tcCvipLocatorClient>("Cvip Locator Client", true)) {
    // Set before open, so the handler is in place when the first packet arrives.
    m_client->set_handler(this);
}

tcQ7LocatorClient::~tcQ7LocatorClient() {
    m_client.reset(); // ends the receive threads before the list goes
}

QString tcQ7LocatorClient::interface_for(const QString& address) {
    const QHostAddress wanted(address);
    if (wanted.protocol() != QAbstractSocket::IPv4Protocol)
        return QString();
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& e : nic.addressEntries())
            if (e.ip() == wanted)
                return nic.name();
    return QString();
}

void tcQ7LocatorClient::open() {
    // A card of its own: the endpoints are tied to that interface, so the query leaves through
    // that card only, never through every card of the PC. Without a known card (or where the
    // system refuses the tie) they bind to the address as given.
    uint32_t addr = 0;
    const bool any = g_nic.isEmpty() || g_nic == QLatin1String("255.255.255.255");
    if (!any)
        addr = tc_ipv4_from_text(g_nic.toLatin1().constData());
    m_device = any ? QString() : interface_for(g_nic);
    // Reached when the text gave no address, as with "eth0". If no such interface with an IPv4
    // address exists, addr stays 0 and m_device empty, as for any card.
    if (!any && addr == 0) {
        // The setting may name the interface itself.
        const QNetworkInterface nic = QNetworkInterface::interfaceFromName(g_nic);
        for (const QNetworkAddressEntry& e : nic.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                addr = e.ip().toIPv4Address();
                m_device = nic.name();
                break;
            }
        }
    }
    for (tcUdp* ep : {static_cast<tcUdp*>(&m_client->main_endpoint()),
                      static_cast<tcUdp*>(&m_client->reply_endpoint())}) {
        ep->set_fallback_any(true);
        ep->set_device(m_device.toStdString());
    }
    int rc = m_client->open(addr, g_port, 0);
    // The open can succeed although the tie was refused. If even one endpoint is untied, both are
    // closed and opened again without a device, so that they work alike.
    if (rc == 0 && !m_device.isEmpty() &&
        !(m_client->main_endpoint().device_tied() && m_client->reply_endpoint().device_tied())) {
        m_client->close();
        m_device.clear();
        for (tcUdp* ep : {static_cast<tcUdp*>(&m_client->main_endpoint()),
                          static_cast<tcUdp*>(&m_client->reply_endpoint())})
            ep->set_device(std::string());
        // The loopback destination set after this, 0x7FFFFFFF, is 127.255.255.255.
        rc = m_client->open(addr, g_port, 0);
        // Untied, a query for the loopback card would follow the default route out of the
        // machine; the loopback's own broadcast address keeps it here.
        if ((addr >> 24) == 127)
            m_client->set_query_dest(0x7FFFFFFFu);
    }
    // During the first get_locator_client no caller has the pointer yet to connect to this signal,
    // so the failure is also kept in m_bind_failed.
    if (rc == -3) {
        m_bind_failed = true;
        emit sig_bind_failed();
    }
}

bool tcQ7LocatorClient::ping(const tsLocatorDevInfo* own) {
    if (!own)
        emit sig_send_ping();
    return m_client->ping(own);
}

// The caller must hold m_list_lock for as long as it uses the iterator.
std::list<tcQ7LocatorClient::tsEntry>::iterator tcQ7LocatorClient::find_locked(uint32_t addr,
                                                                               uint32_t crc) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
        if (it->addr == addr && it->rec.crc == crc)
            return it;
    return m_list.end();
}

// Copies the record out under the lock. On a miss *out is reset, so no earlier content remains; a
// null out just asks whether the device is listed.
bool tcQ7LocatorClient::find_device(uint32_t addr, uint32_t crc, tsLocatorDevInfo* out) const {
    tcMutexLocker guard(m_list_lock);
    for (const tsEntry& e : m_list) {
        if (e.addr == addr && e.rec.crc == crc) {
            if (out)
                *out = e.rec;
            return true;
        }
    }
    if (out)
        *out = tsLocatorDevInfo();
    return false;
}

void tcQ7LocatorClient::clear_devices() {
    {
        // The scope ends before announce, which takes the lock itself.
        tcMutexLocker guard(m_list_lock);
        m_list.clear();
    }
    // Everything announced goes now, in list order.
    announce();
}

// Example: told (A, 5), (A, 6), (B, 1) and now (A, 7), (B, 1), (C, 2). The crc 5 of A is replaced
// by 7, the 6 of A finds no new partner and is deleted, (C, 2) is added, and (B, 1) gives no
// signal.
void tcQ7LocatorClient::announce() {
    std::vector<std::pair<uint32_t, uint32_t>> now;
    {
        // Only the keys are copied under the lock. The signals go out after its release, so slots
        // can call find_device or devices without holding up the callbacks.
        tcMutexLocker guard(m_list_lock);
        now.reserve(m_list.size());
        for (const tsEntry& e : m_list)
            now.emplace_back(e.addr, e.rec.crc);
    }
    const auto key = [](const std::pair<uint32_t, uint32_t>& k) {
        // Address in the upper 32 bits and crc in the lower: different pairs never share a key.
        return (uint64_t(k.first) << 32) | k.second;
    };
    std::unordered_set<uint64_t> told_keys, now_keys;
    for (const auto& k : m_told)
        told_keys.insert(key(k));
    for (const auto& k : now)
        now_keys.insert(key(k));
    // New entries per address, in list order: a gone entry of the same address was replaced.
    std::unordered_map<uint32_t, std::deque<uint32_t>> added;
    for (const auto& k : now)
        if (!told_keys.count(key(k)))
            added[k.first].push_back(k.second);
    std::unordered_set<uint64_t> replaced;
    for (const auto& k : m_told) {
        if (now_keys.count(key(k)))
            continue;
        auto it = added.find(k.first);
        if (it != added.end() && !it->second.empty()) {
            const uint32_t n = it->second.front();
            // Taken off the queue so that one new entry replaces no more than one old entry.
            it->second.pop_front();
            replaced.insert(key({k.first, n}));
            emit sig_rep_dev_info(k.first, k.second, n);
        } else {
            emit sig_del_dev_info(k.first, k.second);
        }
    }
    // Entries already reported as replacements are left out, or they would be announced twice.
    for (const auto& k : now)
        if (!told_keys.count(key(k)) && !replaced.count(key(k)))
            emit sig_add_dev_info(k.first, k.second);
    m_told.swap(now);
}

std::list<tcQ7LocatorClient::tsEntry> tcQ7LocatorClient::devices() const {
    tcMutexLocker guard(m_list_lock);
    return m_list;
}

// An old_crc of 0 means there is no earlier record to replace. Otherwise, with old_crc 5 and a
// record of crc 7, a listed (addr, 5) takes the new record; if only (addr, 7) is listed, nothing
// changes; if neither is, the record is appended.
void tcQ7LocatorClient::on_device_info(uint32_t addr, const tsLocatorDevInfo& rec,
                                       uint32_t old_crc) {
    bool changed = false;
    bool same = false; // heard again, nothing new
    {
        tcMutexLocker guard(m_list_lock);
        const uint32_t n = rec.crc;
        const auto with_new = find_locked(addr, n);
        auto append = [&] {
            // A full list drops the newcomer; changed and same both stay false, so no note goes
            // out.
            if (m_list.size() >= MAX_DEVICES)
                return;
            m_list.push_back({addr, rec});
            changed = true;
        };
        if (old_crc == 0) {
            if (with_new == m_list.end())
                append();
            else
                same = true;
        } else {
            const auto with_old = find_locked(addr, old_crc);
            if (with_old == m_list.end() && with_new == m_list.end()) {
                append();
            } else if (with_old == m_list.end()) {
                same = true; // the new record is listed already
            } else if (with_new == m_list.end()) {
                // Overwriting in place keeps the device's position, and announce works in list
                // order.
                with_old->rec = rec;
                changed = true;
            } else {
                m_list.erase(with_old);
                changed = true;
            }
        }
    }
    // Done after the lock is released; a change to the list takes precedence over the note that a
    // device was merely heard again.
    if (changed)
        m_list_note.request();
    else if (same)
        m_same_note.set(addr);
}

void tcQ7LocatorClient::on_device_removed(uint32_t addr, uint32_t crc) {
    {
        tcMutexLocker guard(m_list_lock);
        const auto it = find_locked(addr, crc);
        // An entry that is not listed leaves nothing to announce, so no note is requested.
        if (it == m_list.end())
            return;
        m_list.erase(it);
    }
    m_list_note.request();
}
