/*
 * Builds clipboard data in two steps: the base class writes type, IP and MAC, then the subclass
 * adds its own formats.
 */
#include "tcMimeBrackmoore.h"

#include <QMimeData>
#include <cstring>

void tcMimeBrackmoore::set_mac(const uint8_t mac[6]) {
    std::memcpy(m_mac.data(), mac, 6);
    m_has_mac = true;
}

QMimeData* tcMimeBrackmoore::mime_data() const {
    auto* data = new QMimeData;
    data->setData(FMT_MIMETYPE, class_name().toLatin1());
    // The address is an integer with its first octet in the top byte. An unset value gets no
    // format at all, so zero stays distinct from unknown.
    if (m_has_ip)
        data->setData(FMT_IPADDR, QString::asprintf("%u.%u.%u.%u", m_ip >> 24, (m_ip >> 16) & 0xFF,
                                                    (m_ip >> 8) & 0xFF, m_ip & 0xFF)
                                      .toLatin1());
    // Two upper-case hex digits per byte: 10 becomes "0A".
    if (m_has_mac)
        data->setData(FMT_MACADDR,
                      QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", m_mac[0], m_mac[1],
                                        m_mac[2], m_mac[3], m_mac[4], m_mac[5])
                          .toLatin1());
    add_formats(data);
    return data;
}

void tcMimeModlet::add_formats(QMimeData* data) const {
    if (m_has_id)
        data->setData(FMT_ID, QByteArray::number(m_id));
    if (m_has_name)
        data->setData(FMT_NAME, m_name.toLatin1());
}

void tcMimeSurface::add_formats(QMimeData* data) const {
    if (m_has_name)
        data->setData(FMT_NAME, m_name.toLatin1());
}
