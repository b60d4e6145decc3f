#pragma once
// The frame builder's sending end: completes a frame's header and hands it to the transport
// (TCP connection 0 of the processor interface). Nothing is sent once the application is
// shutting down, and nothing longer than a frame may be.
//
// Thread contract: send_frame() and send_generic() may be called from any thread; the
// transport serialises whole frames (tcTcp::send holds its send lock per frame).

#include "tcIddApGui.h"

#include <cstdint>
#include <functional>

class tcTcp;

class tcFrameSender {
public:
    enum teResult {
        SEND_OK = 0,
        SEND_BAD_LENGTH = -1,    // outside 6..2048: refused, nothing sent
        SEND_SHUTTING_DOWN = -2, // the application is closing: nothing sent
        SEND_TRANSPORT = -3,     // the transport refused or failed (no connection, socket error)
    };

    // Sends bytes; 0 on success, negative on failure.
    using tfTransport = std::function<int(const uint8_t* bytes, int length)>;
    using tfShuttingDown = std::function<bool()>;

    tcFrameSender(tfTransport transport, tfShuttingDown shutting_down = {});
    // Sends on connection conn of a TCP object that outlives this sender.
    explicit tcFrameSender(tcTcp& tcp, int conn = 0, tfShuttingDown shutting_down = {});

    // Builder path: writes sync, the total length and the id into msg, then sends length bytes.
    int send_frame(uint16_t id, tcIddApGui::tsGenericMsg& msg, int length);
    // Generic path: sends a prepared frame of length bytes as it stands.
    int send_generic(const tcIddApGui::tsGenericMsg& msg, int length);

    void set_shutting_down(tfShuttingDown shutting_down) {
        m_shutting_down = std::move(shutting_down);
    }

private:
    tfTransport m_transport;
    tfShuttingDown m_shutting_down;
};
