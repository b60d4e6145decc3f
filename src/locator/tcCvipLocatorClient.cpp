#include "tcCvipLocatorClient.h"

using namespace IddCvipLocator;

tcCvipLocatorClient::tcCvipLocatorClient(const char* name, bool print) {
    const std::string reply_name = std::string(name) + " ephemeral";
    m_main = std::make_unique<tcCvipLocatorUdp>(name, print, this);
    m_reply = std::make_unique<tcCvipLocatorUdp>(reply_name.c_str(), print, this);
}

tcCvipLocatorClient::~tcCvipLocatorClient() {
    // The endpoints' threads call back into this object: end them first.
    m_main->stop_thread();
    m_reply->stop_thread();
}

int tcCvipLocatorClient::open(uint32_t addr, uint16_t port, int priority) {
    // A main endpoint tied to a card listens on the wildcard address: bound to the card's own
    // address it would hear none of the segment's broadcasts. The reply endpoint keeps the
    // address, so that queries carry it as their source.
    const int rc = m_main->open(m_main->device_wanted() ? 0 : addr, port, priority);
    if (rc != 0)
        return rc;
    m_reply->set_dest_port(port);
    const int rc2 = m_reply->open(addr, 0, priority);
    if (rc2 != 0) {
        m_main->close();
        return rc2;
    }
    return 0;
}

void tcCvipLocatorClient::close() {
    m_main->close();
    m_reply->close();
}

void tcCvipLocatorClient::set_handler(tcCvipLocatorClientHandler* handler) {
    tcMutexLocker guard(m_lock);
    m_handler = handler;
}

bool tcCvipLocatorClient::ping(const tsLocatorDevInfo* own) {
    const std::vector<uint8_t> query = build_query(m_reply->bound_port(), own);
    const int sent =
        m_reply->send(m_query_dest, m_reply->dest_port(), query.data(), int(query.size()));
    return sent == int(query.size());
}

void tcCvipLocatorClient::on_locator_message(const tsHeader& h, const uint8_t* payload, int len,
                                             uint32_t from_addr) {
    tcMutexLocker guard(m_lock);
    if (!m_handler)
        return;
    if (h.type == MSG_DEVICE_INFO) {
        tsLocatorDevInfo rec;
        uint32_t old_crc = 0;
        if (tsLocatorDevInfo::read_items(payload, size_t(len), &rec, &old_crc))
            m_handler->on_device_info(from_addr, rec, old_crc);
    } else if (h.type == MSG_DEVICE_REMOVED) {
        m_handler->on_device_removed(from_addr,
                                     tsLocatorDevInfo::find_old_crc(payload, size_t(len)));
    }
}
