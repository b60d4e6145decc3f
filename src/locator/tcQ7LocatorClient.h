#pragma once
// The application's locator: one process-wide client that owns the protocol client, keeps the
// list of devices heard from (keyed by sender address and record crc, in arrival order) and
// reports every change of that list through signals.
//
// Thread contract: get_locator_client(), configure(), ping() and clear_devices() on the GUI
// thread; find_device() and devices() from any thread. The receive threads change the list
// and ask for one coalesced call on the GUI thread, which compares the list with what it last
// announced and emits the differences (add, del, rep, in list order); so a flood of
// announcements costs at most one pending call, never a queue of signals. A change that a
// later one undoes before the call runs is never announced. sig_nochange_dev_info() carries
// the newest address heard again, coalesced the same way.

#include "tcCoalescedCall.h"
#include "tcCvipLocatorClient.h"
#include "tcMutex.h"

#include <QObject>
#include <QString>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class tcQ7LocatorClient : public QObject, public tcCvipLocatorClientHandler {
    Q_OBJECT
public:
    // A flood of announcements with ever new crcs stops adding entries here.
    static constexpr size_t MAX_DEVICES = 4096;

    struct tsEntry {
        uint32_t addr = 0;
        tsLocatorDevInfo rec;
    };

    // Where the singleton opens, read on its creation: the "NIC_Address" text (an IPv4
    // address; empty or "255.255.255.255" for any card) and the port. The application sets
    // these at start-up; tests use their own port.
    static void configure(const QString& nic_address, uint16_t port = IddCvipLocator::PORT);
    // The singleton, created and opened on first use.
    static tcQ7LocatorClient* get_locator_client();
    // Ends the singleton (tests; the application ends it when Qt shuts down).
    static void destroy();

    // The interface that owns this IPv4 address; empty when none does.
    static QString interface_for(const QString& address);

    // Emits sig_send_ping() when own is null, then sends a query.
    bool ping(const tsLocatorDevInfo* own = nullptr);
    bool find_device(uint32_t addr, uint32_t crc, tsLocatorDevInfo* out) const;
    void clear_devices();
    std::list<tsEntry> devices() const;

    bool bind_failed() const { return m_bind_failed; }
    // The card the endpoints are tied to; empty when they listen on every card.
    QString device() const { return m_device; }
    tcCvipLocatorClient& client() { return *m_client; }

    // tcCvipLocatorClientHandler (receive threads)
    void on_device_info(uint32_t addr, const tsLocatorDevInfo& rec, uint32_t old_crc) override;
    void on_device_removed(uint32_t addr, uint32_t crc) override;

signals:
    void sig_add_dev_info(quint32 ipaddr, quint32 crc);
    void sig_del_dev_info(quint32 ipaddr, quint32 crc);
    void sig_rep_dev_info(quint32 ipaddr, quint32 old_crc, quint32 new_crc);
    void sig_nochange_dev_info(quint32 ipaddr);
    void sig_send_ping();
    void sig_bind_failed();

private:
    tcQ7LocatorClient();
    ~tcQ7LocatorClient() override;
    void open();
    std::list<tsEntry>::iterator find_locked(uint32_t addr, uint32_t crc);
    // GUI thread: emits what changed since the last announcement.
    void announce();

    // What the GUI thread has announced, (address, crc) in list order. GUI thread only.
    std::vector<std::pair<uint32_t, uint32_t>> m_told;
    tcCoalescedCall m_list_note{[this] { announce(); }};
    tcCoalescedValue<uint32_t> m_same_note{
        [this](const uint32_t& addr) { emit sig_nochange_dev_info(addr); }};
    std::unique_ptr<tcCvipLocatorClient> m_client;
    mutable tcMutex m_list_lock;
    std::list<tsEntry> m_list; // guarded by m_list_lock
    bool m_bind_failed = false;
    QString m_device;
};
