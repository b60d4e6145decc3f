/*
 * Checks a frame's length, stamps the header if asked to, and passes the bytes to a replaceable
 * transport function. send_frame() ends in send_generic(), so both paths share the shutdown test
 * and the result codes.
 */
#include "tcFrameSender.h"

#include "tcTcp.h"

using tcIddApGui::tsGenericMsg;

tcFrameSender::tcFrameSender(tfTransport transport, tfShuttingDown shutting_down)
    : m_transport(std::move(transport)), m_shutting_down(std::move(shutting_down)) {}

tcFrameSender::tcFrameSender(tcTcp& tcp, int conn, tfShuttingDown shutting_down)
    : m_transport(
          [&tcp, conn](const uint8_t* bytes, int length) { return tcp.send(conn, bytes, length); }),
      m_shutting_down(std::move(shutting_down)) {}

int tcFrameSender::send_frame(uint16_t id, tsGenericMsg& msg, int length) {
    if (!tcIddApGui::valid_length(length))
        return SEND_BAD_LENGTH;
    msg.put_u16(tcIddApGui::OFS_SYNC, tcIddApGui::SYNC);
    msg.put_u16(tcIddApGui::OFS_LENGTH, uint16_t(length));
    msg.put_u16(tcIddApGui::OFS_MSG_ID, id);
    return send_generic(msg, length);
}

int tcFrameSender::send_generic(const tsGenericMsg& msg, int length) {
    // Checked again because callers may come here directly, without send_frame().
    if (!tcIddApGui::valid_length(length))
        return SEND_BAD_LENGTH;
    if (m_shutting_down && m_shutting_down())
        return SEND_SHUTTING_DOWN;
    // A sender built with an empty transport reports the same result as a failed send.
    if (!m_transport || m_transport(msg.bytes, length) != 0)
        return SEND_TRANSPORT;
    return SEND_OK;
}
