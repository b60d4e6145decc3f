// Fuzzes the frame parser with an arbitrary byte stream cut into arbitrary chunks. The first
// byte seeds the chunk sizes; the rest is the stream. Every delivered frame must be one the
// receive table allows (sync A5 A5, length 6..2048, zero past its end), and the parser must
// deliver exactly what the table read one byte at a time delivers, however the stream is cut.

#include "tcCmndRecvState.h"

#include "n8ref_frame_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Frame = std::vector<uint8_t>;

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    uint32_t chunk_seed = data[0] * 2654435761u + 1;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    std::vector<Frame> frames;
    tcIddApGui::tcCmndRecvState parser([&](int conn, const tcIddApGui::tsGenericMsg& msg) {
        check(conn == 7);
        const int len = msg.length();
        check(msg.sync() == 0xA5A5 && len >= 6 && len <= 2048);
        for (int i = len; i < tcIddApGui::MAX_FRAME_LEN; ++i)
            check(msg.bytes[i] == 0);
        frames.emplace_back(msg.bytes, msg.bytes + len);
    });
    parser.reset(7);
    size_t at = 0;
    while (at < length) {
        chunk_seed = chunk_seed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(length - at, 1 + (chunk_seed >> 16) % 2048);
        parser.feed(stream + at, chunk);
        at += chunk;
    }

    n8test::ReferenceParser ref;
    for (size_t i = 0; i < length; ++i)
        ref.step(stream[i]);
    check(frames == ref.frames);
    check(parser.state() == ref.state);
    check(parser.frames_delivered() == ref.frames.size());
    return 0;
}
