#include "tcCrc32.h"

#include <zlib.h>

void tcCrc32::build_tables() {
    // zlib builds its tables on first use; asking for them once makes that happen at start-up.
    (void)get_crc_table();
}

void tcCrc32::free_tables() {
    // zlib's tables are static; nothing to release.
}

uint32_t tcCrc32::calc(const void* data, size_t len, uint32_t crc) {
    return uint32_t(crc32_z(crc, static_cast<const Bytef*>(data), len));
}

uint32_t tcCrc32::calc_u32(uint32_t value, uint32_t crc) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return uint32_t(crc32_z(crc, bytes, sizeof bytes));
}
