/*
 * Keeps a half-received frame between calls, so one frame may arrive over several chunks and one
 * chunk may hold several frames. feed() moves m_state, m_length and m_count forward,
 * complete_frame() clears stale bytes, and deliver() passes on the single buffer that the next
 * frame will overwrite.
 */
#include "tcCmndRecvState.h"

#include <algorithm>
#include <cstring>

namespace tcIddApGui {

tcCmndRecvState::tcCmndRecvState(tfFrameSink sink) : m_sink(std::move(sink)) {}

void tcCmndRecvState::reset(int conn) {
    // m_dirty_end stays as it is: the buffer still holds the abandoned frame's bytes, and a later,
    // shorter frame must zero them.
    m_conn = conn;
    m_state = ST_HUNT;
    m_length = 0;
    m_count = 0;
}

void tcCmndRecvState::deliver(int conn, const tsGenericMsg& msg) {
    if (m_sink)
        m_sink(conn, msg);
}

void tcCmndRecvState::complete_frame() {
    // Zero what an earlier, longer frame left behind, so the frame reads zero past its end.
    if (m_dirty_end > m_length)
        std::memset(m_frame.bytes + m_length, 0, size_t(m_dirty_end - m_length));
    // After a 100-byte frame, a 20-byte one zeroes bytes 20 to 99 and the mark drops to 20.
    m_dirty_end = m_length;
    m_state = ST_HUNT;
    ++m_delivered;
    deliver(m_conn, m_frame);
}

int tcCmndRecvState::feed(const uint8_t* data, size_t length) {
    if (!data)
        return 0;
    const uint8_t* p = data;
    const uint8_t* const end = data + length;
    int frames = 0;
    while (p < end) {
        switch (m_state) {
        case ST_HUNT: {
            const void* sync = std::memchr(p, SYNC_BYTE, size_t(end - p));
            if (!sync) {
                p = end;
                break;
            }
            p = static_cast<const uint8_t*>(sync) + 1;
            m_state = ST_SYNC2;
            break;
        }
        case ST_SYNC2:
            // A byte other than A5 here is not taken as a new first sync byte.
            m_state = (*p++ == SYNC_BYTE) ? ST_LENGTH_LO : ST_HUNT;
            break;
        case ST_LENGTH_LO:
            m_length = *p++;
            m_state = ST_LENGTH_HI;
            break;
        case ST_LENGTH_HI:
            // Low byte first: 0x10 then 0x02 gives 0x0210, or 528.
            m_length |= int(*p++) << 8;
            if (!valid_length(m_length)) {
                ++m_dropped;
                m_state = ST_HUNT;
                break;
            }
            // The four bytes parsed so far were never stored, so they are written here and counted
            // in m_count.
            m_frame.put_u16(OFS_SYNC, SYNC);
            m_frame.put_u16(OFS_LENGTH, uint16_t(m_length));
            m_count = 4;
            m_state = ST_BODY;
            break;
        case ST_BODY: {
            // Stops at the frame's end, leaving the next frame's bytes to the hunt.
            const size_t n = std::min(size_t(end - p), size_t(m_length - m_count));
            std::memcpy(m_frame.bytes + m_count, p, n);
            p += n;
            m_count += int(n);
            m_dirty_end = std::max(m_dirty_end, m_count);
            if (m_count == m_length) {
                ++frames;
                complete_frame();
            }
            break;
        }
        default:
            m_state = ST_HUNT;
            break;
        }
    }
    return frames;
}

} // namespace tcIddApGui
