#pragma once
// A processor that knows the message catalogue and nothing else: it answers version requests,
// ignores every id it does not know, and, once asked for meters, sends them as meters frames on
// the connection whenever the test calls serve_meters(). It keeps every id it received, so
// that a test can tell whether the other end ever sent an id a processor would not know.

#include "tcScriptedPeer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

namespace n8test {

// The ids the catalogue lets an application send (to the processor, or both ways).
inline const std::set<uint16_t>& catalogue_ids_to_processor() {
    static const std::set<uint16_t> ids = {
        0x0001, 0x0003, 0x0011, 0x0014, 0x0015, 0x1101, 0x1103, 0x1200, 0x1201, 0x1202, 0x2000,
        0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2007, 0x3001, 0x4000, 0x4001, 0x5000, 0x6003};
    return ids;
}

class tcCataloguePeer {
public:
    tcCataloguePeer() {
        m_peer.set_script([this](tcScriptedPeer& p, const tcIddApGui::tsGenericMsg& msg) {
            switch (msg.msg_id()) {
            case 0x0001: { // version reply: 1.0.0, the rest empty
                std::vector<uint8_t> payload(110, 0);
                payload[0] = 1;
                p.send_frame(0x0002, payload);
                break;
            }
            case 0x1101: // a new request: the stream answers its tag from now on
                m_tag.store(msg.get_u16(6) & 0xFF);
                break;
            default:
                break; // anything else: nothing, as a processor does with what it ignores
            }
        });
    }

    uint16_t port() const { return m_peer.port(); }
    tcScriptedPeer& peer() { return m_peer; }
    // Whether meters were asked for; the tag of the latest request.
    bool metering() const { return m_tag.load() >= 0; }
    // One meter message as a meters frame, once meters were asked for and at most one every
    // 20 ms (a test calls it from its wait loop).
    bool serve_meters(int size = 1168) {
        const int tag = m_tag.load();
        const auto now = std::chrono::steady_clock::now();
        if (tag < 0 || now - m_sent < std::chrono::milliseconds(20))
            return false;
        m_sent = now;
        return m_peer.send_meters_tcp(tcScriptedPeer::meter_msg(uint8_t(tag), size));
    }
    // Ids received that the catalogue does not have, each once.
    std::vector<uint16_t> foreign_ids() {
        std::vector<uint16_t> out;
        for (const tcScriptedPeer::tsFrame& f : m_peer.frames()) {
            if (!catalogue_ids_to_processor().count(f.id) &&
                std::find(out.begin(), out.end(), f.id) == out.end())
                out.push_back(f.id);
        }
        return out;
    }
    int count(uint16_t id) {
        int n = 0;
        for (const tcScriptedPeer::tsFrame& f : m_peer.frames())
            n += f.id == id;
        return n;
    }

private:
    std::atomic<int> m_tag{-1}; // before the peer, whose thread reads it until it ends
    std::chrono::steady_clock::time_point m_sent{};
    tcScriptedPeer m_peer;
};

} // namespace n8test
