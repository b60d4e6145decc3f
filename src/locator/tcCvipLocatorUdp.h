#pragma once
// One locator endpoint: a UDP socket whose receive thread runs the locator's byte-wise parser
// and hands each whole message to a handler.
//
// Thread contract: open/close/send as tcUdp; the handler is called on the receive thread.

#include "iddCvipLocator.h"
#include "tcUdp.h"

// Receives the messages of one or more endpoints.
class tcCvipLocatorUdpHandler {
public:
    virtual ~tcCvipLocatorUdpHandler() = default;
    // One message; payload valid for the call only. Receive thread.
    virtual void on_locator_message(const IddCvipLocator::tsHeader& h, const uint8_t* payload,
                                    int len, uint32_t from_addr) = 0;
};

class tcCvipLocatorUdp : public tcUdp, private IddCvipLocator::tcRxParser::tcSink {
public:
    tcCvipLocatorUdp(const char* name, bool print, tcCvipLocatorUdpHandler* handler)
        : tcUdp(name, print, false), m_parser(this), m_handler(handler) {}
    ~tcCvipLocatorUdp() override { stop_thread(); }

    // Set before open(); the endpoint that replies go to leaves it at the port of the query.
    void set_dest_port(uint16_t port) { m_dest_port = port; }
    uint16_t dest_port() const { return m_dest_port; }
    uint64_t bad_bytes() const { return m_parser.bad(); }

protected:
    void udp_rx_func(const uint8_t* data, int length, uint32_t from_addr,
                     uint16_t from_port) override;

private:
    void on_message(const IddCvipLocator::tsHeader& h, const uint8_t* payload, int len,
                    uint32_t from_addr) override;

    IddCvipLocator::tcRxParser m_parser; // receive thread only
    tcCvipLocatorUdpHandler* m_handler;
    uint16_t m_dest_port = IddCvipLocator::PORT;
};
