#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0x04C11DB7, initial 0xFFFFFFFF, final complement).
// zlib computes the same function; its table is built once by tcCrc32::build_tables().
// Every function is thread-safe once the tables exist.

#include <cstddef>
#include <cstdint>

class tcCrc32 {
public:
    // Builds the lookup tables; start-up calls this before any thread runs.
    static void build_tables();
    static void free_tables();

    // CRC of len bytes. Pass the previous result as crc to continue over several pieces;
    // 0 starts a new CRC.
    static uint32_t calc(const void* data, size_t len, uint32_t crc = 0);
    // Continues crc over value fed as four bytes, most significant first.
    static uint32_t calc_u32(uint32_t value, uint32_t crc = 0);
};
