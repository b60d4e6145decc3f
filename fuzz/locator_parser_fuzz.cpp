// Fuzzes the locator's receive side without sockets: the bytes are one datagram cut into
// messages by the byte-wise parser; each device-info payload goes through the record reader
// and each removal through the old-crc scan. A record that was read must write and read back
// to the same contents and crc.

#include "iddCvipLocator.h"
#include "tcCrc32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace IddCvipLocator;

namespace {
struct tsSink : tcRxParser::tcSink {
    void on_message(const tsHeader& h, const uint8_t* payload, int len, uint32_t) override {
        if (len < 0 || len > MAX_PAYLOAD || len != h.payload_len)
            std::abort();
        if (h.type == MSG_DEVICE_REMOVED) {
            (void)tsLocatorDevInfo::find_old_crc(payload, size_t(len));
            return;
        }
        tsLocatorDevInfo rec;
        uint32_t old = 0;
        if (!tsLocatorDevInfo::read_items(payload, size_t(len), &rec, &old))
            return;
        const std::vector<uint8_t> items = rec.items();
        tsLocatorDevInfo back;
        if (!tsLocatorDevInfo::read_items(items.data(), items.size(), &back, nullptr))
            std::abort();
        if (back.crc != rec.crc || back.compute_crc() != rec.compute_crc() ||
            back.details != rec.details)
            std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool tables = (tcCrc32::build_tables(), true);
    (void)tables;
    tsSink sink;
    tcRxParser parser(&sink);
    parser.parse(data, size, 0x7F000001u);
    if (parser.messages() > size / HEADER_LEN + 1)
        std::abort();
    return 0;
}
