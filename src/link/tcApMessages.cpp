/*
 * Lays out processor messages at fixed byte offsets in a tsGenericMsg and reads them back from the
 * same offsets. A builder starts with begin(), puts its fields and ends in finish(). Lists too
 * long for one frame (settings, globals, psets, events) are split, and each frame goes to a
 * callback in the same reused buffer before the next one overwrites it. Parameter values travel
 * between a tcParamRecord and the wire as tsValueEntry, with the record's table choosing the type.
 * On the way in, frame_length() and whole_entries() limit counted data to what the frame holds. No
 * state is kept between calls, so joining the blocks of a split message is up to the caller.
 */
#include "tcApMessages.h"

#include "tcParamRecord.h"

#include <algorithm>
#include <cstring>

using tcIddApGui::HEADER_LEN;
using tcIddApGui::MAX_FRAME_LEN;

namespace tcApMessages {

namespace {

// Stores the total length in the header and hands it back, so a builder can end with "return
// finish(...)". The length includes the 6 header bytes: a ping, which has no fields, is 6 long.
int finish(tsGenericMsg& msg, int length) {
    msg.set_length(uint16_t(length));
    return length;
}

// Copies at most n characters of text (stopping at its end) into the frame; the rest of the
// field stays zero from begin().
void put_text(tsGenericMsg& msg, int ofs, const char* text, int n) {
    // A null text leaves the field as begin() left it, which reads back as an empty string.
    if (!text)
        return;
    // strnlen stops at n, so text needs no terminator within its first n characters. A text that
    // fills the field goes out without one, and the parsers have to allow for that.
    msg.put_bytes(ofs, text, int(strnlen(text, size_t(n))));
}

// Copies a fixed text field of n bytes out of the frame and terminates it at n.
void get_text(const tsGenericMsg& msg, int ofs, char* out, int n) {
    // out must have room for n + 1 bytes; the extra one takes the terminator when the field is
    // full.
    std::memcpy(out, msg.bytes + ofs, size_t(n));
    out[n] = '\0';
}

// Frame length clamped to what the parser can deliver.
int frame_length(const tsGenericMsg& msg) {
    // The header length is a 16-bit number from the wire and can exceed the buffer. Bounds in the
    // parsers are computed from this clamped value, not from msg.length().
    return std::min<int>(msg.length(), MAX_FRAME_LEN);
}

// Packs the ids into as few frames as max_entries allows. With 300 known settings ids the first
// frame takes 254 entries (8 + 8 x 254 = 2040 bytes) and the second 46 (376 bytes), and 2 is
// returned. header is a plain function pointer, so whatever it needs comes through ctx. out gets
// the shared msg, which is cleared for the next frame, so it must use or copy the bytes before it
// returns.
int batch_frames(tsGenericMsg& msg, const tcParamRecord& rec, const std::vector<uint16_t>& ids,
                 uint16_t id, int max_entries, int entries_ofs,
                 void (*header)(tsGenericMsg&, int count, const void* ctx), const void* ctx,
                 const tfFrameOut& out) {
    int frames = 0;
    int count = 0;
    // The header fields are written last because the count is known only when the frame is full or
    // the ids run out.
    auto flush = [&]() {
        header(msg, count, ctx);
        const int length = entries_ofs + VALUE_ENTRY_LEN * count;
        finish(msg, length);
        if (out)
            out(msg, length);
        ++frames;
        count = 0;
    };
    // Leaves msg as an empty frame of this id even when no id yields an entry; in that case out is
    // not called and 0 is returned.
    msg.begin(id);
    for (uint16_t pid : ids) {
        tsValueEntry e;
        if (!entry_from_record(rec, pid, &e))
            continue;
        // Starts a frame only when there is an entry to put in it. This also clears the previous
        // frame's entries, which would otherwise remain behind a shorter last frame.
        if (count == 0)
            msg.begin(id);
        put_value_entry(msg, entries_ofs + VALUE_ENTRY_LEN * count, e);
        if (++count == max_entries)
            flush();
    }
    // Sends the partly filled last frame. When the entries divide evenly, the loop has already
    // flushed and count is 0, so no empty frame follows.
    if (count > 0)
        flush();
    return frames;
}

} // namespace

// ---- value entries ----

tsValueEntry read_value_entry(const tsGenericMsg& msg, int ofs) {
    tsValueEntry e;
    e.id = msg.get_u16(ofs);
    e.raw = msg.get_u32(ofs + 4);
    return e;
}

// Entry layout: id at +0, two zero bytes at +2, value at +4. The zeros are written explicitly, so
// the entry is complete whatever the frame held there before.
void put_value_entry(tsGenericMsg& msg, int ofs, const tsValueEntry& entry) {
    msg.put_u16(ofs, entry.id);
    msg.put_u16(ofs + 2, 0);
    msg.put_u32(ofs + 4, entry.raw);
}

// The id is stored before the type is checked, so after a false return only raw is unchanged.
// Callers must drop the entry on false.
bool entry_from_record(const tcParamRecord& rec, uint16_t id, tsValueEntry* out) {
    out->id = id;
    switch (rec.table().type(id)) {
    case PARAM_TYPE_FLOAT: {
        const float v = rec.float_value(id);
        // Copies the bit pattern and does not convert the number: 1.0f travels as 0x3F800000.
        // apply_entry() reverses it the same way.
        std::memcpy(&out->raw, &v, sizeof v);
        return true;
    }
    case PARAM_TYPE_INT:
        out->raw = rec.int_value(id);
        return true;
    case PARAM_TYPE_BOOL:
        out->raw = rec.bool_value(id) ? 1u : 0u;
        return true;
    default:
        return false;
    }
}

// The type comes from the receiving record's table, since the wire entry does not carry one. Both
// sides must therefore agree on the type of each id.
int apply_entry(tcParamRecord& rec, const tsValueEntry& entry, uint8_t source) {
    switch (rec.table().type(entry.id)) {
    case PARAM_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, &entry.raw, sizeof v);
        return rec.set_float(entry.id, v, source);
    }
    case PARAM_TYPE_INT:
        return rec.set_int(entry.id, entry.raw, source);
    case PARAM_TYPE_BOOL:
        // One byte on the wire; the other three are padding.
        return rec.set_bool(entry.id, (entry.raw & 0xFFu) != 0, source);
    default:
        return -1;
    }
}

// Example: a 100-byte frame that claims 20 entries from offset 8 has room for 92 bytes, so 92 / 8
// = 11 entries count and the 4 left over are ignored.
int whole_entries(const tsGenericMsg& msg, int ofs, int count) {
    // Can be negative when the frame ends before the entries start. Without the check below, the
    // division could return a negative count.
    const int room = frame_length(msg) - ofs;
    if (room <= 0 || count <= 0)
        return 0;
    return std::min(count, room / VALUE_ENTRY_LEN);
}

// Does no bounds check of its own: n must come from whole_entries() for the same ofs. Unknown ids
// (-1) and unchanged values (0) are passed over without stopping the loop, so the result can be
// lower than n.
int apply_entries(const tsGenericMsg& msg, int ofs, int n, tcParamRecord& rec, uint8_t source) {
    int changed = 0;
    for (int i = 0; i < n; ++i)
        if (apply_entry(rec, read_value_entry(msg, ofs + VALUE_ENTRY_LEN * i), source) > 0)
            ++changed;
    return changed;
}

// ---- settings / globals / pset ----

int build_settings_frames(tsGenericMsg& msg, const tcParamRecord& rec,
                          const std::vector<uint16_t>& ids, uint8_t channel,
                          const tfFrameOut& out) {
    // The lambda captures nothing, so it converts to the function pointer that batch_frames()
    // takes. The address of channel stays valid because every frame is built before this call
    // returns.
    return batch_frames(
        msg, rec, ids, MSG_SETTINGS, SETTINGS_MAX_ENTRIES, SETTINGS_ENTRIES_OFS,
        [](tsGenericMsg& m, int count, const void* ctx) {
            m.put_u8(6, *static_cast<const uint8_t*>(ctx));
            m.put_u8(7, uint8_t(count));
        },
        &channel, out);
}

// Differs from settings in having no channel byte: the count takes bytes 6 and 7 as a 16-bit
// number.
int build_globals_frames(tsGenericMsg& msg, const tcParamRecord& rec,
                         const std::vector<uint16_t>& ids, const tfFrameOut& out) {
    return batch_frames(
        msg, rec, ids, MSG_GLOBALS, GLOBALS_MAX_ENTRIES, GLOBALS_ENTRIES_OFS,
        [](tsGenericMsg& m, int count, const void*) { m.put_u16(6, uint16_t(count)); }, nullptr,
        out);
}

int build_pset_frames(tsGenericMsg& msg, const tcParamRecord& rec, uint8_t slot,
                      const tfFrameOut& out) {
    const tcParamTable& table = rec.table();
    const int n = int(table.count());
    // Rounds up: 600 parameters give (600 + 253) / 254 = 3 blocks of 254, 254 and 92, while 508
    // give exactly 2. An empty table gives 0 blocks, and out is not called.
    const int blocks = (n + PSET_MAX_ENTRIES - 1) / PSET_MAX_ENTRIES;
    for (int b = 0; b < blocks; ++b) {
        const int first = b * PSET_MAX_ENTRIES;
        const int count = std::min(PSET_MAX_ENTRIES, n - first);
        msg.begin(MSG_PSET);
        msg.put_u8(8, slot);
        // Blocks are numbered from 1, so the last one has block equal to blocks.
        msg.put_u8(9, uint8_t(b + 1));
        msg.put_u8(10, uint8_t(blocks));
        msg.put_u8(11, uint8_t(count));
        for (int i = 0; i < count; ++i) {
            tsValueEntry e;
            // Every row of the table has a known type, so the entry is always there; an
            // unknown one stays a zero entry rather than shifting the block.
            if (entry_from_record(rec, table.row(uint32_t(first + i)).id, &e))
                put_value_entry(msg, PSET_ENTRIES_OFS + VALUE_ENTRY_LEN * i, e);
        }
        const int length = finish(msg, PSET_ENTRIES_OFS + VALUE_ENTRY_LEN * count);
        if (out)
            out(msg, length);
    }
    return blocks;
}

tsSettingsMsg parse_settings(const tsGenericMsg& msg) {
    tsSettingsMsg m;
    m.channel = msg.get_u8(6);
    m.claimed = msg.get_u8(7);
    // claimed keeps the sender's count and entries the usable one; entries below claimed means
    // that the frame was cut short. Loops over the frame must run to entries.
    m.entries = whole_entries(msg, SETTINGS_ENTRIES_OFS, m.claimed);
    return m;
}

tsGlobalsMsg parse_globals(const tsGenericMsg& msg) {
    tsGlobalsMsg m;
    m.claimed = msg.get_u16(6);
    m.entries = whole_entries(msg, GLOBALS_ENTRIES_OFS, m.claimed);
    return m;
}

tsPsetMsg parse_pset(const tsGenericMsg& msg) {
    tsPsetMsg m;
    m.slot = msg.get_u8(8);
    m.block = msg.get_u8(9);
    m.blocks = msg.get_u8(10);
    m.claimed = msg.get_u8(11);
    m.entries = whole_entries(msg, PSET_ENTRIES_OFS, m.claimed);
    return m;
}

// ---- summaries ----

void summary_to_wire(const tsPresetSummary& s, uint8_t slot, uint8_t* w) {
    // Clears the whole 160 bytes first, because 43, 68 to 155 and 158 to 159 are not assigned
    // below and would otherwise carry whatever the buffer held.
    std::memset(w, 0, WIRE_SUMMARY_LEN);
    w[0] = slot;
    std::memcpy(w + 1, s.name, NAME_LEN);
    w[41] = s.valid;
    w[42] = s.lock;
    // Writes byte by byte, lowest first, so the result does not depend on the host's byte order:
    // 0x12345678 goes out as 78 56 34 12.
    auto put32 = [w](int ofs, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w[ofs + i] = uint8_t(v >> (8 * i));
    };
    auto put16 = [w](int ofs, uint16_t v) {
        w[ofs] = uint8_t(v);
        w[ofs + 1] = uint8_t(v >> 8);
    };
    put32(44, s.normal_crc);
    put32(48, s.follow_crc);
    put32(52, s.secret_crc);
    put32(56, s.fourth_crc);
    put16(60, s.normal_count);
    // The follow and secret counts are signed in memory. The cast keeps their bits, so -1 travels
    // as 0xFFFF and summary_from_wire() turns it back into -1 through int16_t.
    put16(62, uint16_t(s.follow_count));
    put16(64, uint16_t(s.secret_count));
    put16(66, s.fourth_count);
    put16(156, s.map_flag);
}

uint8_t summary_from_wire(const uint8_t* w, tsPresetSummary* out) {
    // Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    auto get32 = [w](int ofs) {
        return uint32_t(w[ofs]) | (uint32_t(w[ofs + 1]) << 8) | (uint32_t(w[ofs + 2]) << 16) |
               (uint32_t(w[ofs + 3]) << 24);
    };
    auto get16 = [w](int ofs) { return uint16_t(w[ofs] | (w[ofs + 1] << 8)); };
    // Must come before the assignments below, which fill the cleared summary; the wire form does
    // not carry every field it has in memory.
    out->clear_slot();
    std::memcpy(out->name, w + 1, NAME_LEN);
    out->valid = w[41];
    out->lock = w[42];
    out->normal_crc = get32(44);
    out->follow_crc = get32(48);
    out->secret_crc = get32(52);
    out->fourth_crc = get32(56);
    out->normal_count = get16(60);
    out->follow_count = int16_t(get16(62));
    out->secret_count = int16_t(get16(64));
    out->fourth_count = get16(66);
    out->map_flag = get16(156);
    return w[0];
}

int build_pset_sum(tsGenericMsg& msg, const tsSlotSummary* items, int count) {
    // A negative count becomes 0 and a large one is cut to PSET_SUM_MAX, without a signal to the
    // caller. Sending all 160 slots therefore takes 14 calls: 13 frames of 12 and one of 4.
    count = std::max(0, std::min(count, PSET_SUM_MAX));
    msg.begin(MSG_PSET_SUM);
    msg.put_u16(6, uint16_t(count));
    for (int i = 0; i < count; ++i)
        summary_to_wire(items[i].summary, items[i].slot,
                        msg.bytes + PSET_SUM_OFS + WIRE_SUMMARY_LEN * i);
    return finish(msg, PSET_SUM_OFS + WIRE_SUMMARY_LEN * count);
}

int parse_pset_sum_count(const tsGenericMsg& msg, int* claimed) {
    const int c = msg.get_u16(6);
    if (claimed)
        *claimed = c;
    // Example: a 500-byte frame claiming 5 summaries has 492 bytes after the offset, so 492 / 160
    // = 3 are returned while claimed still reports 5.
    const int room = frame_length(msg) - PSET_SUM_OFS;
    return room <= 0 ? 0 : std::min(c, room / WIRE_SUMMARY_LEN);
}

// index must be below the result of parse_pset_sum_count(), since it is not checked here. The
// returned slot is the raw byte, 0 to 255, so compare it with NUM_SLOTS before using it as an
// index.
uint8_t pset_sum_at(const tsGenericMsg& msg, int index, tsPresetSummary* out) {
    return summary_from_wire(msg.bytes + PSET_SUM_OFS + WIRE_SUMMARY_LEN * index, out);
}

int build_settings_info(tsGenericMsg& msg, uint8_t channel, const tsPresetSummary& s) {
    msg.begin(MSG_SETTINGS_INFO);
    msg.put_u8(6, channel);
    // These are a channel's current settings and not a stored preset, so the slot byte is sent as
    // 0 and parse_settings_info() ignores it.
    summary_to_wire(s, 0, msg.bytes + 8);
    return finish(msg, LEN_SETTINGS_INFO);
}

tsSettingsInfoMsg parse_settings_info(const tsGenericMsg& msg) {
    tsSettingsInfoMsg m;
    m.channel = msg.get_u8(6);
    summary_from_wire(msg.bytes + 8, &m.summary);
    return m;
}

// ---- preset management ----

int build_pset_request(tsGenericMsg& msg, uint8_t slot) {
    msg.begin(MSG_PSET_REQUEST);
    msg.put_u8(6, slot);
    return finish(msg, LEN_PSET_REQUEST);
}

uint8_t parse_pset_request(const tsGenericMsg& msg) {
    return msg.get_u8(6);
}

int build_pset_rename(tsGenericMsg& msg, uint8_t slot, const char* name) {
    msg.begin(MSG_PSET_RENAME);
    msg.put_u8(6, slot);
    // The name takes bytes 7 to 46. A full 40-character name has no terminator inside that field,
    // which is why parse_pset_rename() measures it with strnlen.
    put_text(msg, 7, name, NAME_LEN);
    return finish(msg, LEN_PSET_RENAME);
}

tsPsetRenameMsg parse_pset_rename(const tsGenericMsg& msg) {
    tsPsetRenameMsg m;
    m.slot = msg.get_u8(6);
    std::memcpy(m.name, msg.bytes + 7, NAME_LEN);
    // Zero-pad after the first terminator so that stray bytes never survive into a name.
    const size_t n = strnlen(m.name, NAME_LEN);
    std::memset(m.name + n, 0, NAME_LEN - n);
    return m;
}

int build_pset_delete(tsGenericMsg& msg, uint16_t first, uint16_t number) {
    msg.begin(MSG_PSET_DELETE);
    msg.put_u16(6, first);
    msg.put_u16(8, number);
    return finish(msg, LEN_PSET_DELETE);
}

tsPsetDeleteMsg parse_pset_delete(const tsGenericMsg& msg) {
    // The braces fill the struct in the order its members are declared. Both are uint16_t, so
    // reordering them in the header would swap first and number without a compile error; the lock
    // and take parsers depend on order in the same way.
    return {msg.get_u16(6), msg.get_u16(8)};
}

int build_pset_lock(tsGenericMsg& msg, uint8_t slot, uint8_t state) {
    msg.begin(MSG_PSET_LOCK);
    msg.put_u8(6, slot);
    msg.put_u8(7, state);
    return finish(msg, LEN_PSET_LOCK);
}

tsPsetLockMsg parse_pset_lock(const tsGenericMsg& msg) {
    return {msg.get_u8(6), msg.get_u8(7)};
}

int build_pset_take(tsGenericMsg& msg, uint16_t mode, uint16_t slot, uint16_t channel) {
    msg.begin(MSG_PSET_TAKE);
    msg.put_u16(6, mode);
    msg.put_u16(8, slot);
    msg.put_u16(10, channel);
    return finish(msg, LEN_PSET_TAKE);
}

tsPsetTakeMsg parse_pset_take(const tsGenericMsg& msg) {
    return {msg.get_u16(6), msg.get_u16(8), msg.get_u16(10)};
}

// ---- identification and access ----

int build_version_request(tsGenericMsg& msg) {
    msg.begin(MSG_VERSION_REQUEST);
    return finish(msg, LEN_VERSION_REQUEST);
}

int build_open_iface(tsGenericMsg& msg, const char* product) {
    msg.begin(MSG_OPEN_IFACE);
    put_text(msg, 6, product, PRODUCT_TEXT_LEN);
    return finish(msg, LEN_OPEN_IFACE);
}

// Shares id and layout with open interface, so only the direction tells the two apart, and
// parse_product_text() reads either.
int build_incorrect_device(tsGenericMsg& msg, const char* product_text) {
    return build_open_iface(msg, product_text);
}

tsProductText parse_product_text(const tsGenericMsg& msg) {
    tsProductText t;
    get_text(msg, 6, t.text, PRODUCT_TEXT_LEN);
    return t;
}

int build_access_request(tsGenericMsg& msg, uint32_t password) {
    msg.begin(MSG_ACCESS);
    // Request and reply share MSG_ACCESS but not their layout: the password is a u32 at 8, the
    // status a u16 at 6. The receiver must choose the parser by direction, not by id.
    msg.put_u32(8, password);
    return finish(msg, LEN_ACCESS_REQUEST);
}

uint32_t parse_access_request(const tsGenericMsg& msg) {
    return msg.get_u32(8);
}

int build_access_reply(tsGenericMsg& msg, uint16_t status) {
    msg.begin(MSG_ACCESS);
    msg.put_u16(6, status);
    return finish(msg, LEN_ACCESS_REPLY);
}

uint16_t parse_access_reply(const tsGenericMsg& msg) {
    return msg.get_u16(6);
}

int build_ping(tsGenericMsg& msg) {
    msg.begin(MSG_PING);
    return finish(msg, LEN_PING);
}

int build_version_reply(tsGenericMsg& msg, const tsVersionInfo& v) {
    msg.begin(MSG_VERSION_REPLY);
    msg.put_u16(6, v.major);
    msg.put_u16(8, v.minor);
    msg.put_u16(10, v.build);
    // The texts start at 12, 44 and 76 and end where boot_u32 begins at 108. A 32-character text
    // fills its field without a terminator; the parser adds one at index 32.
    for (int i = 0; i < 3; ++i)
        put_text(msg, 12 + 32 * i, v.text[i], 32);
    msg.put_u32(108, v.boot_u32);
    msg.put_u8(112, v.boot_major);
    msg.put_u8(113, v.boot_minor);
    msg.put_u16(114, v.boot_u16);
    return finish(msg, LEN_VERSION_REPLY);
}

tsVersionInfo parse_version_reply(const tsGenericMsg& msg) {
    // Only the frame's own bytes count: anything past its length reads as zero.
    uint8_t b[LEN_VERSION_REPLY] = {};
    // The smaller of the two lengths keeps a longer frame from overrunning b and a shorter one
    // from bringing in bytes beyond its end. The last read below, the u16 at 114, ends exactly at
    // byte 115.
    std::memcpy(b, msg.bytes, size_t(std::min(frame_length(msg), LEN_VERSION_REPLY)));
    auto u16 = [&b](int o) { return uint16_t(b[o] | (b[o + 1] << 8)); };
    tsVersionInfo v;
    v.major = u16(6);
    v.minor = u16(8);
    v.build = u16(10);
    for (int i = 0; i < 3; ++i) {
        std::memcpy(v.text[i], b + 12 + 32 * i, 32);
        v.text[i][32] = '\0';
    }
    v.boot_u32 = uint32_t(b[108]) | (uint32_t(b[109]) << 8) | (uint32_t(b[110]) << 16) |
                 (uint32_t(b[111]) << 24);
    v.boot_major = b[112];
    v.boot_minor = b[113];
    v.boot_u16 = u16(114);
    return v;
}

int build_gui_id(tsGenericMsg& msg, const tsGuiIdent& id) {
    msg.begin(MSG_GUI_ID);
    msg.put_u8(6, id.client_type);
    msg.put_u8(8, 0);
    // The MAC starts at the odd offset 9, with a zero byte before it and another after it at 15.
    msg.put_bytes(9, id.mac, 6);
    msg.put_u16(16, id.version_major);
    msg.put_u16(18, id.version_minor);
    msg.put_u16(20, id.version_build);
    // At most 19 characters are copied, so the 20th byte of each 20-byte field stays zero.
    // parse_gui_id() also copies only 19 and gets its terminator from the struct's zero
    // initialiser.
    put_text(msg, 22, id.build_date, 19);
    put_text(msg, 42, id.build_time, 19);
    msg.put_u32(64, id.process_id);
    return finish(msg, LEN_GUI_ID);
}

tsGuiIdent parse_gui_id(const tsGenericMsg& msg) {
    tsGuiIdent id;
    id.client_type = msg.get_u8(6);
    std::memcpy(id.mac, msg.bytes + 9, 6);
    id.version_major = msg.get_u16(16);
    id.version_minor = msg.get_u16(18);
    id.version_build = msg.get_u16(20);
    std::memcpy(id.build_date, msg.bytes + 22, 19);
    std::memcpy(id.build_time, msg.bytes + 42, 19);
    id.process_id = msg.get_u32(64);
    return id;
}

// The table is stored by column: each field is an array of 20 values, and one client is spread
// over all of them. Record 2, for example, has its kind at 8, its IPv4 address at 76, its MAC at
// 160 and its first text at 428.
int build_gui_table(tsGenericMsg& msg, const tsGuiTableRecord* records, int count) {
    msg.begin(MSG_GUI_TABLE);
    count = std::max(0, std::min(count, GUI_TABLE_RECORDS));
    // Marks all 20 records as free before the used ones are filled in. A kind left at 0 would read
    // as the left front-panel GUI, which tcApIfaceN8::process_gui_table() accepts.
    for (int i = 0; i < GUI_TABLE_RECORDS; ++i)
        msg.put_u8(6 + i, 0xFF);
    for (int i = 0; i < count; ++i) {
        const tsGuiClient& c = records[i].client;
        msg.put_u8(6 + i, records[i].kind);
        msg.put_u32(68 + 4 * i, c.ipv4);
        msg.put_bytes(148 + 6 * i, c.mac, 6);
        msg.put_u16(268 + 2 * i, c.version_major);
        msg.put_u16(308 + 2 * i, c.version_minor);
        msg.put_u16(348 + 2 * i, c.version_build);
        msg.put_bytes(388 + 20 * i, c.text1, 19);
        msg.put_bytes(788 + 20 * i, c.text2, 19);
        msg.put_u8(1188 + i, c.flag_a);
        msg.put_u8(1208 + i, c.client_type);
        msg.put_u32(1228 + 4 * i, c.process_id);
        msg.put_u8(1308 + i, c.flag_b);
    }
    return finish(msg, LEN_GUI_TABLE);
}

std::vector<tsGuiTableRecord> parse_gui_table(const tsGenericMsg& in) {
    // A copy zero-extended to the table's size, so a short frame reads as zeros.
    tsGenericMsg msg;
    // Only the first 1328 bytes of the copy are cleared, so the reads below must stay inside them.
    // The furthest is flag_b of record 19, at 1308 + 19 = 1327.
    std::memset(msg.bytes, 0, LEN_GUI_TABLE);
    std::memcpy(msg.bytes, in.bytes, size_t(std::min(frame_length(in), LEN_GUI_TABLE)));
    std::vector<tsGuiTableRecord> out(GUI_TABLE_RECORDS);
    for (int i = 0; i < GUI_TABLE_RECORDS; ++i) {
        tsGuiTableRecord& r = out[size_t(i)];
        tsGuiClient& c = r.client;
        r.kind = msg.get_u8(6 + i);
        std::memcpy(c.mac, msg.bytes + 148 + 6 * i, 6);
        c.ipv4 = msg.get_u32(68 + 4 * i);
        c.version_major = msg.get_u16(268 + 2 * i);
        c.version_minor = msg.get_u16(308 + 2 * i);
        c.version_build = msg.get_u16(348 + 2 * i);
        std::memcpy(c.text1, msg.bytes + 388 + 20 * i, 20);
        c.text1[19] = '\0';
        std::memcpy(c.text2, msg.bytes + 788 + 20 * i, 20);
        c.text2[19] = '\0';
        c.client_type = msg.get_u8(1208 + i);
        c.flag_b = msg.get_u8(1308 + i);
        c.flag_a = msg.get_u8(1188 + i);
        c.process_id = msg.get_u32(1228 + 4 * i);
    }
    return out;
}

// ---- status ----

int build_sgmap_version(tsGenericMsg& msg, uint16_t version) {
    msg.begin(MSG_SGMAP_VERSION);
    msg.put_u16(6, version);
    return finish(msg, LEN_SGMAP_VERSION);
}

uint16_t parse_sgmap_version(const tsGenericMsg& msg) {
    return msg.get_u16(6);
}

int build_netinfo(tsGenericMsg& msg, const uint8_t mac[6]) {
    msg.begin(MSG_NETINFO);
    // mac must point to 6 readable bytes. They fill 6 to 11, and the frame ends with two zero
    // bytes.
    msg.put_bytes(6, mac, 6);
    return finish(msg, LEN_NETINFO);
}

void parse_netinfo(const tsGenericMsg& msg, uint8_t mac[6]) {
    std::memcpy(mac, msg.bytes + 6, 6);
}

int build_rds_pkts(tsGenericMsg& msg, uint32_t value) {
    msg.begin(MSG_RDS_PKTS);
    msg.put_u32(8, value);
    return finish(msg, LEN_RDS_PKTS);
}

uint32_t parse_rds_pkts(const tsGenericMsg& msg) {
    return msg.get_u32(8);
}

// ---- meters ----

int build_meters_request(tsGenericMsg& msg, uint16_t counter) {
    msg.begin(MSG_METERS_REQUEST);
    msg.put_u16(6, counter);
    return finish(msg, LEN_METERS_REQUEST);
}

uint16_t parse_meters_request(const tsGenericMsg& msg) {
    return msg.get_u16(6);
}

int build_meters_ack(tsGenericMsg& msg) {
    msg.begin(MSG_METERS_ACK);
    return finish(msg, LEN_METERS_ACK);
}

int build_meters(tsGenericMsg& msg, const uint8_t* meter_msg, int length) {
    msg.begin(MSG_METERS);
    // Cuts the message to the room after the 8-byte start, so the copy cannot pass the end of the
    // frame; a negative length becomes 0.
    length = std::max(0, std::min(length, MAX_FRAME_LEN - METERS_PAYLOAD_OFS));
    // With a null meter_msg the copy is skipped but length still counts, so the payload goes out
    // as the zeros left by begin().
    if (meter_msg && length > 0)
        msg.put_bytes(METERS_PAYLOAD_OFS, meter_msg, length);
    return finish(msg, METERS_PAYLOAD_OFS + length);
}

const uint8_t* meters_payload(const tsGenericMsg& msg, int* length) {
    *length = std::max(0, frame_length(msg) - METERS_PAYLOAD_OFS);
    // Points into msg and copies nothing: it is valid only as long as msg exists and is not reused
    // for another frame. Check length before reading, as the pointer is not null for an empty
    // payload.
    return msg.bytes + METERS_PAYLOAD_OFS;
}

// ---- clock and events ----

int build_clock_set(tsGenericMsg& msg, const tsClockSet& c) {
    msg.begin(MSG_CLOCK_SET);
    // year - 2000 modulo 256; the same as year + 48 modulo 256.
    msg.put_u8(6, uint8_t((c.year + 48) & 0xFF));
    msg.put_u8(7, c.month);
    msg.put_u8(8, c.day);
    msg.put_u8(9, c.day_of_week);
    msg.put_u8(10, c.hour);
    msg.put_u8(11, c.minute);
    msg.put_u8(12, c.second);
    // Bytes 13 to 16 and 18 to 19 are not written and go out as the zeros from begin().
    msg.put_u8(17, c.sync_mode);
    msg.put_u32(20, c.sync_value);
    msg.put_i32(24, c.time_zone);
    return finish(msg, LEN_CLOCK_SET);
}

tsClockSet parse_clock_set(const tsGenericMsg& msg) {
    tsClockSet c;
    // One byte covers 2000 to 2255. 2024 is sent as (2024 + 48) & 0xFF = 24 and comes back as
    // 2024, but 1999 is sent as 255 and comes back as 2255.
    c.year = 2000 + msg.get_u8(6);
    c.month = msg.get_u8(7);
    c.day = msg.get_u8(8);
    c.day_of_week = msg.get_u8(9);
    c.hour = msg.get_u8(10);
    c.minute = msg.get_u8(11);
    c.second = msg.get_u8(12);
    c.sync_mode = msg.get_u8(17);
    c.sync_value = msg.get_u32(20);
    c.time_zone = msg.get_i32(24);
    return c;
}

int build_events_request(tsGenericMsg& msg) {
    msg.begin(MSG_EVENTS_REQUEST);
    return finish(msg, LEN_EVENTS_REQUEST);
}

int build_events_frames(tsGenericMsg& msg, const std::vector<tsEventEntry>& entries,
                        const tfFrameOut& out) {
    const int n = int(entries.size());
    // Rounds up as the pset blocks do, so 300 entries give blocks of 128, 128 and 44. The minimum
    // of 1 makes an empty list produce a frame, which tells the receiver that there are no events.
    const int blocks = std::max(1, (n + EVENTS_MAX_ENTRIES - 1) / EVENTS_MAX_ENTRIES);
    for (int b = 0; b < blocks; ++b) {
        const int first = b * EVENTS_MAX_ENTRIES;
        const int count = std::max(0, std::min(EVENTS_MAX_ENTRIES, n - first));
        msg.begin(MSG_EVENTS);
        msg.put_u16(6, uint16_t(b + 1));
        msg.put_u16(8, uint16_t(blocks));
        msg.put_u16(10, uint16_t(count));
        for (int i = 0; i < count; ++i) {
            msg.put_u32(12 + 8 * i, entries[size_t(first + i)].a);
            msg.put_u32(16 + 8 * i, entries[size_t(first + i)].b);
        }
        // The length is fixed, unlike that of pset frames: 12 + 8 x 128 = 1036. Places without an
        // entry stay zero, so the receiver must go by the count and not by the length.
        finish(msg, LEN_EVENTS);
        if (out)
            out(msg, LEN_EVENTS);
    }
    return blocks;
}

tsEventsMsg parse_events(const tsGenericMsg& msg) {
    tsEventsMsg m;
    m.block = msg.get_u16(6);
    m.blocks = msg.get_u16(8);
    m.claimed = msg.get_u16(10);
    // whole_entries() can be reused because an event, two u32 values, is as long as a value entry.
    // The second limit matters for a frame longer than 1036 bytes: a claim of 200 that fits such a
    // frame is still cut to 128.
    m.entries = std::min(whole_entries(msg, 12, m.claimed), EVENTS_MAX_ENTRIES);
    return m;
}

// index must be below the entries count from parse_events(); it is not checked here.
tsEventEntry event_at(const tsGenericMsg& msg, int index) {
    return {msg.get_u32(12 + 8 * index), msg.get_u32(16 + 8 * index)};
}

// ---- firmware ----

int build_software_block(tsGenericMsg& msg, uint16_t block, uint16_t blocks, const uint8_t* data,
                         int length) {
    // Refuses instead of cutting, so that no part of the data is lost unnoticed. The check comes
    // before begin(), so on -1 msg still holds its former content and must not be sent as this
    // block.
    if (length < 0 || length > SOFTWARE_BLOCK_MAX_DATA)
        return -1;
    msg.begin(MSG_SOFTWARE_BLOCK);
    msg.put_u16(6, block);
    msg.put_u16(8, blocks);
    msg.put_u16(10, uint16_t(length));
    if (data && length > 0)
        msg.put_bytes(12, data, length);
    // The frame is always 1036 bytes, also for a short last block; the length field at 10 says how
    // many of the data bytes count.
    return finish(msg, LEN_SOFTWARE_BLOCK);
}

tsSoftwareBlockMsg parse_software_block(const tsGenericMsg& msg) {
    tsSoftwareBlockMsg m;
    m.block = msg.get_u16(6);
    m.blocks = msg.get_u16(8);
    const int room = std::max(0, frame_length(msg) - 12);
    // Takes the smallest of the claimed length, the 1024 limit and what the frame holds: a claim
    // of 1024 in a 500-byte frame gives 488. The explicit int lets the uint16_t and int values
    // share one list.
    m.length = uint16_t(std::min<int>({msg.get_u16(10), SOFTWARE_BLOCK_MAX_DATA, room}));
    // Points into msg, so the data must be used or copied before the frame is reused.
    m.data = msg.bytes + 12;
    return m;
}

int build_software_ack(tsGenericMsg& msg, uint16_t block, uint16_t count, uint16_t status,
                       const char* text) {
    msg.begin(MSG_SOFTWARE_ACK);
    msg.put_u16(6, block);
    msg.put_u16(8, count);
    msg.put_u16(12, status);
    // The 15 bytes held back are the 14 before the text and its terminator. A null text counts as
    // empty; "OK" gives a frame of 14 + 2 + 1 = 17 bytes.
    const int n = text ? int(strnlen(text, size_t(MAX_FRAME_LEN - 15))) : 0;
    put_text(msg, 14, text, n);
    // The text goes out with its terminator.
    return finish(msg, 14 + n + 1);
}

tsSoftwareAckMsg parse_software_ack(const tsGenericMsg& msg) {
    tsSoftwareAckMsg m;
    m.block = msg.get_u16(6);
    m.count = msg.get_u16(8);
    m.status = msg.get_u16(12);
    const int room = std::max(0, frame_length(msg) - 14);
    // The search stops at the end of the frame, so a text without a terminator is still read
    // correctly. The longest possible one, MAX_FRAME_LEN - 14 characters, fits m.text with one
    // byte left for the terminator.
    const size_t n = strnlen(reinterpret_cast<const char*>(msg.bytes + 14), size_t(room));
    std::memcpy(m.text, msg.bytes + 14, n);
    m.text[n] = '\0';
    return m;
}

// Returns string literals, which stay valid and must not be freed. Because the switch is on a
// plain uint16_t, the compiler does not warn about a missing enumerator: a new teMsgId needs its
// case added here by hand. Callers must test for null before printing.
const char* msg_name(uint16_t id) {
    switch (id) {
    case MSG_NONE:
        return "none";
    case MSG_VERSION_REQUEST:
        return "version request";
    case MSG_VERSION_REPLY:
        return "version reply";
    case MSG_OPEN_IFACE:
        return "open interface";
    case MSG_SOFTWARE_BLOCK:
        return "software block";
    case MSG_SOFTWARE_ACK:
        return "software ack";
    case MSG_ACCESS:
        return "access";
    case MSG_PING:
        return "ping";
    case MSG_METERS_REQUEST:
        return "meters request";
    case MSG_METERS:
        return "meters";
    case MSG_METERS_ACK:
        return "meters ack";
    case MSG_CLOCK_SET:
        return "clock set";
    case MSG_EVENTS_REQUEST:
        return "events request";
    case MSG_EVENTS:
        return "events";
    case MSG_PSET_REQUEST:
        return "pset request";
    case MSG_PSET:
        return "pset";
    case MSG_PSET_SUM:
        return "pset sum";
    case MSG_PSET_RENAME:
        return "pset rename";
    case MSG_PSET_DELETE:
        return "pset delete";
    case MSG_PSET_LOCK:
        return "pset lock";
    case MSG_PSET_TAKE:
        return "pset take";
    case MSG_GLOBALS:
        return "globals";
    case MSG_SETTINGS:
        return "settings";
    case MSG_SETTINGS_INFO:
        return "settings info";
    case MSG_SGMAP_VERSION:
        return "SGMAP_VERSION_MSG";
    case MSG_NETINFO:
        return "netinfo";
    case MSG_GUI_ID:
        return "GUI id";
    case MSG_GUI_TABLE:
        return "GUI table";
    case MSG_RDS_PKTS:
        return "RDS packets";
    case MSG_IGNORED_6800:
        return "ignored";
    default:
        return nullptr;
    }
}

} // namespace tcApMessages
