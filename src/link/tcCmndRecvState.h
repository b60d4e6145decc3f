#pragma once
// The receive parser that cuts the TCP byte stream from the processor back into frames.
//
// One state per position in the header (hunt, second sync byte, length low, length high) and
// one for the body. Hunting skips to the next A5 with memchr and a body is copied in bulk once
// its length is known, so the parser runs close to memcpy speed. A length outside 6..2048 is
// dropped without a report and hunting resumes with the next byte: shorter lengths cannot hold
// the header, so they are refused like over-long ones.
//
// Runs on one thread (the TCP receive thread); no lock. The owner resets it on every connect
// and disconnect and receives each complete frame through deliver().

#include "tcIddApGui.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tcIddApGui {

class tcCmndRecvState {
public:
    enum teState {
        ST_HUNT = 0,      // looking for the first A5
        ST_SYNC2 = 1,     // expecting the second A5
        ST_LENGTH_LO = 2, // next byte is the length's low byte
        ST_LENGTH_HI = 3, // next byte is the length's high byte
        ST_BODY = 4,      // copying the rest of the frame
    };

    // Receives every complete frame with the connection index given to reset(). The frame
    // reads zero past its own length, so handlers may read fixed offsets of short frames.
    using tfFrameSink = std::function<void(int conn, const tsGenericMsg& msg)>;

    explicit tcCmndRecvState(tfFrameSink sink = {});
    virtual ~tcCmndRecvState() = default;
    tcCmndRecvState(const tcCmndRecvState&) = delete;
    tcCmndRecvState& operator=(const tcCmndRecvState&) = delete;

    // Forgets any partial frame and records the connection the next bytes come from.
    void reset(int conn);
    // Parses one received chunk of any size; returns the number of frames delivered from it.
    int feed(const uint8_t* data, size_t length);

    int state() const { return m_state; }
    int expected_length() const { return m_length; }
    int count() const { return m_count; }
    int conn() const { return m_conn; }
    // Totals since construction, for diagnostics and tests.
    uint64_t frames_delivered() const { return m_delivered; }
    uint64_t frames_dropped() const { return m_dropped; }

protected:
    // Hands one complete frame on; the default calls the sink. The frame is only valid
    // during the call.
    virtual void deliver(int conn, const tsGenericMsg& msg);

private:
    void complete_frame();

    tfFrameSink m_sink;
    int m_conn = 0;
    int m_state = ST_HUNT;
    int m_length = 0;
    int m_count = 0;
    // End of the bytes written since the buffer was last zeroed past a frame's length.
    int m_dirty_end = 0;
    uint64_t m_delivered = 0;
    uint64_t m_dropped = 0;
    tsGenericMsg m_frame{};
};

} // namespace tcIddApGui
