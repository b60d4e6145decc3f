// The floor of a slot backup: the fewest steps any client needs to fetch every preset slot of a
// processor, with nothing but sockets. It connects, identifies itself, asks for the version (the
// processor's reports follow it and are read past), then requests each slot in turn and reads
// until the slot's last block arrives. bench/ times it as a process against `n8ctl backup` of the
// same processor in the same run.
//   n8backupfloor ADDRESS PORT [SLOTS]     exit 0 when every slot arrived whole
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr uint16_t MSG_VERSION_REQUEST = 0x0001;
constexpr uint16_t MSG_VERSION_REPLY = 0x0002;
constexpr uint16_t MSG_OPEN_IFACE = 0x0003;
constexpr uint16_t MSG_PSET_REQUEST = 0x2000;
constexpr uint16_t MSG_PSET = 0x2001;
constexpr int HEADER_LEN = 6;
constexpr int MAX_FRAME_LEN = 2048;

int g_sock = -1;
std::vector<uint8_t> g_in; // received, not yet parsed
size_t g_at = 0;

bool send_frame(uint16_t id, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(HEADER_LEN + payload.size());
    const size_t len = f.size();
    f[0] = f[1] = 0xA5;
    f[2] = uint8_t(len);
    f[3] = uint8_t(len >> 8);
    f[4] = uint8_t(id);
    f[5] = uint8_t(id >> 8);
    std::memcpy(f.data() + HEADER_LEN, payload.data(), payload.size());
    return ::send(g_sock, f.data(), f.size(), MSG_NOSIGNAL) == ssize_t(f.size());
}

// The next whole frame; false when the connection ends or the stream is not frames.
bool next_frame(std::vector<uint8_t>& frame) {
    for (;;) {
        const size_t have = g_in.size() - g_at;
        if (have >= HEADER_LEN) {
            const uint8_t* p = g_in.data() + g_at;
            if (p[0] != 0xA5 || p[1] != 0xA5)
                return false;
            const size_t len = size_t(p[2] | (p[3] << 8));
            if (len < HEADER_LEN || len > MAX_FRAME_LEN)
                return false;
            if (have >= len) {
                frame.assign(p, p + len);
                g_at += len;
                return true;
            }
        }
        if (g_at > 0) {
            g_in.erase(g_in.begin(), g_in.begin() + long(g_at));
            g_at = 0;
        }
        uint8_t buf[65536];
        const ssize_t n = ::recv(g_sock, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        g_in.insert(g_in.end(), buf, buf + n);
    }
}

uint16_t id_of(const std::vector<uint8_t>& f) {
    return uint16_t(f[4] | (f[5] << 8));
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: n8backupfloor ADDRESS PORT [SLOTS]\n");
        return 2;
    }
    const int slots = argc > 3 ? std::atoi(argv[3]) : 160;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(std::atoi(argv[2])));
    if (inet_pton(AF_INET, argv[1], &addr.sin_addr) != 1)
        return 2;
    g_sock = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(g_sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(g_sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("connect");
        return 1;
    }
    std::vector<uint8_t> open(40 - HEADER_LEN, 0);
    std::memcpy(open.data(), "solvanen8", 9);
    if (!send_frame(MSG_OPEN_IFACE, open) || !send_frame(MSG_VERSION_REQUEST, {}))
        return 1;
    std::vector<uint8_t> f;
    do {
        if (!next_frame(f))
            return 1;
    } while (id_of(f) != MSG_VERSION_REPLY);
    for (int slot = 0; slot < slots; ++slot) {
        std::vector<uint8_t> req{uint8_t(slot), 0};
        if (!send_frame(MSG_PSET_REQUEST, req))
            return 1;
        for (;;) {
            if (!next_frame(f))
                return 1;
            // A pset frame: slot, block (from 1) and block count at offsets 8, 9 and 10.
            if (id_of(f) == MSG_PSET && f.size() > 10 && f[8] == slot && f[9] == f[10])
                break;
        }
    }
    ::close(g_sock);
    return 0;
}
