#pragma once
// The locator's protocol client: a main endpoint on the locator port and a reply endpoint on a
// port the system picks, a query sender, and the dispatch of received device-info and
// device-removed messages to one handler. Both endpoints feed the same dispatch, serialised
// by one lock.
//
// Thread contract: open(), ping() and the setters on the owner's thread (the GUI thread in
// the application); the handler is called on the endpoints' receive threads.

#include "iddCvipLocator.h"
#include "tcCvipLocatorUdp.h"
#include "tcMutex.h"

#include <memory>
#include <string>

class tcCvipLocatorClientHandler {
public:
    virtual ~tcCvipLocatorClientHandler() = default;
    virtual void on_device_info(uint32_t addr, const tsLocatorDevInfo& rec, uint32_t old_crc) = 0;
    virtual void on_device_removed(uint32_t addr, uint32_t crc) = 0;
};

class tcCvipLocatorClient : public tcCvipLocatorUdpHandler {
public:
    tcCvipLocatorClient(const char* name, bool print);
    ~tcCvipLocatorClient() override;
    tcCvipLocatorClient(const tcCvipLocatorClient&) = delete;
    tcCvipLocatorClient& operator=(const tcCvipLocatorClient&) = delete;

    // Opens both endpoints: 0, or the failing endpoint's result (-2 no socket, -3 bind failed).
    int open(uint32_t addr, uint16_t port, int priority);
    void close();
    void set_handler(tcCvipLocatorClientHandler* handler);
    // Sends a query (the empty record when own is null) from the reply endpoint to the
    // broadcast address. true when the whole datagram went out.
    bool ping(const tsLocatorDevInfo* own = nullptr);

    tcCvipLocatorUdp& main_endpoint() { return *m_main; }
    tcCvipLocatorUdp& reply_endpoint() { return *m_reply; }
    // Where queries go; tests on a private segment use their own.
    void set_query_dest(uint32_t addr) { m_query_dest = addr; }

    void on_locator_message(const IddCvipLocator::tsHeader& h, const uint8_t* payload, int len,
                            uint32_t from_addr) override;

private:
    tcMutex m_lock; // the dispatch of both endpoints and the handler
    tcCvipLocatorClientHandler* m_handler = nullptr;
    std::unique_ptr<tcCvipLocatorUdp> m_main;
    std::unique_ptr<tcCvipLocatorUdp> m_reply;
    uint32_t m_query_dest = IddCvipLocator::BROADCAST;
};
