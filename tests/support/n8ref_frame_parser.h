#pragma once
// The processor receive table read literally, one byte per step: the reference that the fast
// frame parser must match on any stream and any chunking. Shared by the parser tests and its
// fuzz target (which builds without the tests, so this header needs nothing but the library).

#include <cstdint>
#include <vector>

namespace n8test {

struct ReferenceParser {
    using Frame = std::vector<uint8_t>;

    int state = 0;
    int length = 0;
    int count = 0;
    uint8_t buf[2048] = {};
    std::vector<Frame> frames;

    void feed(const Frame& bytes) {
        for (uint8_t b : bytes)
            step(b);
    }
    void step(uint8_t b) {
        switch (state) {
        case 0:
            state = b == 0xA5 ? 1 : 0;
            break;
        case 1:
            state = b == 0xA5 ? 2 : 0;
            break;
        case 2:
            length = b;
            state = 3;
            break;
        case 3:
            length += 256 * b;
            if (length < 6 || length > 2048) {
                state = 0;
                break;
            }
            buf[0] = buf[1] = 0xA5;
            buf[2] = uint8_t(length);
            buf[3] = uint8_t(length >> 8);
            count = 4;
            state = 4;
            break;
        default:
            buf[count++] = b;
            if (count == length) {
                frames.emplace_back(buf, buf + length);
                state = 0;
            }
            break;
        }
    }
};

} // namespace n8test
