#pragma once
// The 200-byte preset summary: what the processor reports for each of its 160 slots and what
// a preset file says of itself. The layout is the file layout (little-endian); on the wire a
// summary is 160 bytes with a slot byte first (see tcApMessages).

#include <cstddef>
#include <cstdint>
#include <cstring>

struct tsPresetSummary {
    static constexpr int NAME_LEN = 40;
    static constexpr int NUM_SLOTS = 160;
    static constexpr uint16_t MAP_LEGACY = 0;
    static constexpr uint16_t MAP_PRO = 0xFFFE;
    static constexpr uint16_t MAP_FACTORY = 0xFFFF;

    enum teLock : uint8_t { UNLOCKED = 0, LOCKED = 1, FACTORY_LOCKED = 2, HIDDEN = 3 };

    char name[NAME_LEN]; // zero-padded; not terminated when 40 characters long
    uint8_t valid;       // 1: the slot or file holds a preset
    uint8_t lock;        // teLock
    uint8_t reserved0[2];
    uint32_t normal_crc;
    uint32_t follow_crc;
    uint32_t secret_crc;
    uint32_t fourth_crc; // as reported by the processor; 0 for files
    uint16_t normal_count;
    int16_t follow_count;
    int16_t secret_count;
    uint16_t fourth_count; // as reported by the processor; 0 for files
    uint8_t reserved1[88];
    uint16_t map_flag; // 0 legacy, 0xFFFF factory, 0xFFFE "Pro", 1..4095 map version
    uint8_t reserved2[42];

    // A fresh summary: all zero, valid, factory map flag.
    tsPresetSummary() { reset(); }
    void reset() {
        std::memset(this, 0, sizeof *this);
        valid = 1;
        map_flag = MAP_FACTORY;
    }
    // An empty processor slot.
    void clear_slot() { std::memset(this, 0, sizeof *this); }

    // Copies at most 40 characters and zero-fills the rest.
    void set_name(const char* text) {
        std::memset(name, 0, sizeof name);
        if (text)
            std::memcpy(name, text, strnlen(text, sizeof name));
    }
    // The name as a terminated text (at most 40 characters). out must hold 41 bytes.
    void name_text(char (&out)[NAME_LEN + 1]) const {
        std::memcpy(out, name, NAME_LEN);
        out[NAME_LEN] = '\0';
    }

    // Equal when every field from the name to the map flag is equal; the names compare over at
    // most 40 characters, stopping at the first zero.
    bool operator==(const tsPresetSummary& o) const {
        return std::strncmp(name, o.name, NAME_LEN) == 0 && valid == o.valid && lock == o.lock &&
               normal_crc == o.normal_crc && follow_crc == o.follow_crc &&
               secret_crc == o.secret_crc && fourth_crc == o.fourth_crc &&
               normal_count == o.normal_count && follow_count == o.follow_count &&
               secret_count == o.secret_count && fourth_count == o.fourth_count &&
               map_flag == o.map_flag;
    }
    bool operator!=(const tsPresetSummary& o) const { return !(*this == o); }

    // Raw bytes in the wire/file layout (this host is little-endian, as the format).
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    void from_bytes(const uint8_t* data) { std::memcpy(this, data, sizeof *this); }
};

static_assert(sizeof(tsPresetSummary) == 200, "the summary is 200 bytes on the wire");
static_assert(offsetof(tsPresetSummary, normal_crc) == 44, "summary layout");
static_assert(offsetof(tsPresetSummary, normal_count) == 60, "summary layout");
static_assert(offsetof(tsPresetSummary, map_flag) == 156, "summary layout");

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "tsPresetSummary is used as its little-endian wire layout"
#endif
