/*
 * Feeds received datagrams to one long-lived parser, on the receive thread, and passes each
 * message it completes to the handler, if one is set.
 */
#include "tcCvipLocatorUdp.h"

void tcCvipLocatorUdp::udp_rx_func(const uint8_t* data, int length, uint32_t from_addr,
                                   uint16_t from_port) {
    (void)from_port;
    m_parser.parse(data, size_t(length), from_addr);
}

void tcCvipLocatorUdp::on_message(const IddCvipLocator::tsHeader& h, const uint8_t* payload,
                                  int len, uint32_t from_addr) {
    if (m_handler)
        m_handler->on_locator_message(h, payload, len, from_addr);
}
