#pragma once
// The processor frame: a 6-byte header (sync A5 A5, u16 total length, u16 message id) and a
// payload whose layout depends on the id. Every multi-byte field is little-endian on the wire.
//
// tsGenericMsg keeps the frame as bytes and reads and writes fields at frame offsets with
// explicit little-endian accessors, so the same code is right on any host and needs no
// alignment: there is no separate host/wire conversion step.

#include <cstdint>
#include <cstring>

namespace tcIddApGui {

constexpr uint16_t SYNC = 0xA5A5;
constexpr uint8_t SYNC_BYTE = 0xA5;
constexpr int HEADER_LEN = 6;
constexpr int MAX_FRAME_LEN = 2048;
constexpr int MAX_PAYLOAD_LEN = MAX_FRAME_LEN - HEADER_LEN;

// Header field offsets.
constexpr int OFS_SYNC = 0;
constexpr int OFS_LENGTH = 2;
constexpr int OFS_MSG_ID = 4;
constexpr int OFS_PAYLOAD = 6;

struct tsGenericMsg {
    uint8_t bytes[MAX_FRAME_LEN];

    uint16_t sync() const { return get_u16(OFS_SYNC); }
    uint16_t length() const { return get_u16(OFS_LENGTH); }
    uint16_t msg_id() const { return get_u16(OFS_MSG_ID); }

    // Clears the frame and writes sync and id; the length is written by set_length() once the
    // payload is known.
    void begin(uint16_t id) {
        std::memset(bytes, 0, sizeof bytes);
        put_u16(OFS_SYNC, SYNC);
        put_u16(OFS_MSG_ID, id);
        put_u16(OFS_LENGTH, HEADER_LEN);
    }
    void set_length(uint16_t total) { put_u16(OFS_LENGTH, total); }

    // Field access at frame offsets. Callers keep offsets inside the frame; reads beyond the
    // frame's own length see what the buffer holds (zero after begin()).
    uint8_t get_u8(int ofs) const { return bytes[ofs]; }
    uint16_t get_u16(int ofs) const { return uint16_t(bytes[ofs] | (bytes[ofs + 1] << 8)); }
    uint32_t get_u32(int ofs) const {
        return uint32_t(bytes[ofs]) | (uint32_t(bytes[ofs + 1]) << 8) |
               (uint32_t(bytes[ofs + 2]) << 16) | (uint32_t(bytes[ofs + 3]) << 24);
    }
    int16_t get_i16(int ofs) const { return int16_t(get_u16(ofs)); }
    int32_t get_i32(int ofs) const { return int32_t(get_u32(ofs)); }
    float get_f32(int ofs) const {
        const uint32_t raw = get_u32(ofs);
        float v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }

    void put_u8(int ofs, uint8_t v) { bytes[ofs] = v; }
    void put_u16(int ofs, uint16_t v) {
        bytes[ofs] = uint8_t(v);
        bytes[ofs + 1] = uint8_t(v >> 8);
    }
    void put_u32(int ofs, uint32_t v) {
        bytes[ofs] = uint8_t(v);
        bytes[ofs + 1] = uint8_t(v >> 8);
        bytes[ofs + 2] = uint8_t(v >> 16);
        bytes[ofs + 3] = uint8_t(v >> 24);
    }
    void put_i16(int ofs, int16_t v) { put_u16(ofs, uint16_t(v)); }
    void put_i32(int ofs, int32_t v) { put_u32(ofs, uint32_t(v)); }
    void put_f32(int ofs, float v) {
        uint32_t raw;
        std::memcpy(&raw, &v, sizeof raw);
        put_u32(ofs, raw);
    }
    // Copies n bytes into the frame at ofs.
    void put_bytes(int ofs, const void* src, int n) { std::memcpy(bytes + ofs, src, size_t(n)); }
};

// True when a total frame length is one the receiver accepts: a whole header and at most
// MAX_FRAME_LEN bytes.
constexpr bool valid_length(int length) {
    return length >= HEADER_LEN && length <= MAX_FRAME_LEN;
}

} // namespace tcIddApGui
