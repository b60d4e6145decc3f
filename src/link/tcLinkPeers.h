#pragma once
// What the Link Status dialog reads about the GUI-to-GUI peers: who has been heard and how
// long ago. The GUI-to-GUI interface implements it; until one is given the dialog lists none.
//
// Thread contract: peers_heard() may be called from the GUI thread at any time and must not
// block the implementation's receive thread for longer than a copy.

#include <cstdint>
#include <string>
#include <vector>

struct tsLinkPeerSeen {
    std::string name;           // how the peer introduces itself (or its address)
    uint32_t last_heard_ms = 0; // milliseconds since its last message
};

class tcLinkPeers {
public:
    virtual ~tcLinkPeers() = default;
    virtual std::vector<tsLinkPeerSeen> peers_heard() const = 0;
    // The channel's own datagram counters as one line of text; empty when there is no channel.
    virtual std::string channel_figures() const { return {}; }
};
