// Fuzzes the meter receiver's accept paths (the UDP filter and the TCP entry) with arbitrary
// messages. The first byte is the request tag the receiver expects; the rest is the message.
// Whatever is accepted must land in the hand-over buffer as exactly the bytes that arrived,
// never more than the message held, its analysis length claimed or the buffer holds.

#include "tcMeterRecv.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

tcMeterRecv& receiver() {
    static tcMeterRecv* r = [] {
        tcMeterRecv::tsConfig config;
        config.port_count = 0; // no socket: the accept paths only
        auto* made = new tcMeterRecv(config);
        made->set_processor_address(0x7F000001);
        return made;
    }();
    return *r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    tcMeterRecv& r = receiver();
    while (uint8_t(r.request_counter()) != data[0])
        r.next_request();
    const uint8_t* msg = data + 1;
    const int length = int(std::min<size_t>(size - 1, 4096));

    std::vector<uint8_t> out(tcMeterRecv::MSG_SIZE);
    r.take(out.data()); // start with nothing pending

    // Exactly one of the paths is taken per input, chosen by the message size as on the wire.
    const bool udp_size = length == tcMeterRecv::MSG_SIZE || length == tcMeterRecv::SHORT_MSG_SIZE;
    const int rc = udp_size ? r.accept_datagram(msg, length, 0x7F000001) : r.accept(msg, length);

    const bool taken = r.take(out.data()) == 0;
    check(taken == (rc == 0));
    if (rc != 0)
        return 0;
    check(length >= tcMeterRecv::FIXED_PART);
    check(std::memcmp(msg, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN) == 0);
    check(msg[tcMeterRecv::OFS_TAG] == data[0]);
    const int analysis =
        msg[tcMeterRecv::OFS_ANALYSIS_LEN] | (msg[tcMeterRecv::OFS_ANALYSIS_LEN + 1] << 8);
    const int copied =
        std::min({tcMeterRecv::FIXED_PART + analysis, length, tcMeterRecv::MSG_SIZE});
    check(std::memcmp(out.data(), msg, size_t(copied)) == 0);

    // A datagram from anyone but the processor is never taken.
    if (udp_size)
        check(r.accept_datagram(msg, length, 0x7F000002) != 0 && r.take(out.data()) != 0);
    return 0;
}
