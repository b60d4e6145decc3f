// The message catalogue without sockets: wire layouts at their offsets, batching sizes, and
// frames that claim more than they hold.

#include "tcApMessages.h"
#include "tcSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tcApMessages;

namespace {

// A record over a synthetic table of n int parameters, for batch sizes the real tables cannot
// reach (256 globals, 508 preset parameters).
class tcIntRecord : public tcParamRecord {
public:
    // All instances share one function-local static mutex, so records over different tables still
    // lock each other out. It outlives each record made inside a test.
    explicit tcIntRecord(const tcParamTable& table) : tcParamRecord(table, lock_instance()) {}

protected:
    // Changes to a synthetic record are reported to nobody, as the tests only read its values.
    void changed(uint16_t, uint8_t) override {}

private:
    static tcMutex& lock_instance() {
        static tcMutex m;
        return m;
    }
};

// Owns the rows, the table over them and the record over the table. The member order matters:
// destruction runs backwards, so the record goes before the table and the table before the rows.
// The rows must not be added to or removed once the table has been given their address.
struct tsIntTable {
    explicit tsIntTable(int n) : rows(size_t(n)) {
        for (int i = 0; i < n; ++i) {
            PARAM_DEF& r = rows[size_t(i)];
            // Ids run without gaps from 0x5000, so 256 rows end at 0x50FF and 508 rows at 0x51FB.
            r.id = uint16_t(0x5000 + i);
            r.type = PARAM_TYPE_INT;
            r.name = "Test";
            // Each row gets its own index as default, which stays below the maximum of 100000 for
            // the sizes used here.
            r.int_default = uint32_t(i);
            r.int_max = 100000;
        }
        // The rows are complete at this point. The table gets a bare pointer and a count, so it
        // must be built after the loop and before the record that refers to it.
        table = std::make_unique<tcParamTable>(rows.data(), uint32_t(n));
        record = std::make_unique<tcIntRecord>(*table);
    }
    std::vector<uint16_t> ids() const {
        std::vector<uint16_t> out;
        for (const PARAM_DEF& r : rows)
            out.push_back(r.id);
        return out;
    }
    std::vector<PARAM_DEF> rows;
    std::unique_ptr<tcParamTable> table;
    std::unique_ptr<tcIntRecord> record;
};

// The two vectors run in parallel: lengths[i] is the length the builder reported for frames[i].
struct tsBuilt {
    std::vector<int> lengths;
    std::vector<std::vector<uint8_t>> frames;
};

// The returned callback holds a reference to b, so b must outlive the build call. It copies the
// bytes out because a builder works in the one message it was given, and the next frame would
// overwrite them.
tfFrameOut collect(tsBuilt& b) {
    return [&b](tsGenericMsg& msg, int length) {
        b.lengths.push_back(length);
        b.frames.emplace_back(msg.bytes, msg.bytes + length);
    };
}

// Ids come in table order, which lets the tests work out which row opens a later frame. n must not
// exceed the number of preset rows.
std::vector<uint16_t> first_preset_ids(int n) {
    std::vector<uint16_t> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(tcParamTable::presets().row(uint32_t(i)).id);
    return ids;
}

// Reads low byte first, so bytes 34 12 give 0x1234. The caller must make sure that o + 1 is still
// inside the frame.
uint16_t u16(const std::vector<uint8_t>& f, size_t o) {
    return uint16_t(f[o] | (f[o + 1] << 8));
}

// The search takes the first match in table order, and PARAM_ID_NONE says that the table has no
// row of that type.
uint16_t first_id_of_type(int type) {
    for (const PARAM_DEF& r : tcParamTable::presets())
        if (r.type == type)
            return r.id;
    return PARAM_ID_NONE;
}

} // namespace

// Each entry takes 8 bytes. Settings have an 8-byte header and stop at 254 entries, so 300 split
// into 8 + 8 * 254 = 2040 and 8 + 8 * 46 = 376 bytes. Globals take 255 entries after 8 bytes and
// so fill 2048 exactly; the 256th goes alone into a frame of 16. Preset blocks have a 12-byte
// header and 254 entries at most.
TEST(tcApMessages, BatchesSplitAtTheFrameLimits) {
    SETTINGS live;
    tsIntTable globals256(256), presets508(508);
    tsGenericMsg msg;
    struct Case {
        const char* what;
        std::function<int(tsBuilt&)> build;
        std::vector<int> lengths;
    };
    // The builders capture msg, live and the synthetic tables by reference, so these are declared
    // before the cases. The exact fits, 254 settings, 255 globals and 508 parameters, show that a
    // full last frame is not followed by an empty one.
    const Case cases[] = {
        {"300 settings",
         [&](tsBuilt& b) {
             return build_settings_frames(msg, live, first_preset_ids(300), 0, collect(b));
         },
         {2040, 376}},
        {"254 settings",
         [&](tsBuilt& b) {
             return build_settings_frames(msg, live, first_preset_ids(254), 0, collect(b));
         },
         {2040}},
        {"no settings",
         [&](tsBuilt& b) { return build_settings_frames(msg, live, {}, 0, collect(b)); },
         {}},
        {"255 globals",
         [&](tsBuilt& b) {
             auto ids = globals256.ids();
             // Dropping the last of the 256 ids leaves 255, the largest batch that still fits one
             // frame.
             ids.pop_back();
             return build_globals_frames(msg, *globals256.record, ids, collect(b));
         },
         {2048}},
        {"256 globals",
         [&](tsBuilt& b) {
             return build_globals_frames(msg, *globals256.record, globals256.ids(), collect(b));
         },
         {2048, 16}},
        {"502 preset parameters",
         [&](tsBuilt& b) { return build_pset_frames(msg, live, 7, collect(b)); },
         {12 + 8 * 254, 12 + 8 * 248}},
        {"508 parameters",
         [&](tsBuilt& b) { return build_pset_frames(msg, *presets508.record, 7, collect(b)); },
         {12 + 8 * 254, 12 + 8 * 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tsBuilt b;
        // A builder returns the number of frames it handed to the callback, which is 0 for an
        // empty id list.
        EXPECT_EQ(c.build(b), int(c.lengths.size()));
        EXPECT_EQ(b.lengths, c.lengths);
        for (size_t i = 0; i < b.frames.size(); ++i)
            EXPECT_EQ(u16(b.frames[i], 2), b.lengths[i]); // the header carries the length
    }

    // Pset blocks number from 1 and carry slot, block count and their own count.
    tsBuilt b;
    build_pset_frames(msg, live, 7, collect(b));
    // Stops the test here if the split is wrong, since the loop below indexes both frames.
    ASSERT_EQ(b.frames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& f = b.frames[size_t(i)];
        EXPECT_EQ(u16(f, 4), MSG_PSET);
        EXPECT_EQ(f[8], 7);
        // Block numbers start at 1 while the vector index starts at 0.
        EXPECT_EQ(f[9], i + 1);
        EXPECT_EQ(f[10], 2);
        EXPECT_EQ(f[11], i == 0 ? 254 : 248);
    }
    // The second block starts with the 255th parameter of the table.
    EXPECT_EQ(u16(b.frames[1], 12), tcParamTable::presets().row(254).id);
    // The settings count byte of the 300-entry batch: 254 then 46, channel at +6.
    tsBuilt s;
    build_settings_frames(msg, live, first_preset_ids(300), 0, collect(s));
    EXPECT_EQ(s.frames[0][7], 254);
    EXPECT_EQ(s.frames[1][7], 46);
    // Entries start at +8 in a settings frame. The first frame took rows 0 to 253, so row 254
    // opens the second.
    EXPECT_EQ(u16(s.frames[1], 8), tcParamTable::presets().row(254).id);
    // The globals count is a u16: 255 fits.
    tsBuilt g;
    build_globals_frames(msg, *globals256.record, globals256.ids(), collect(g));
    EXPECT_EQ(u16(g.frames[0], 6), 255);
    EXPECT_EQ(u16(g.frames[1], 6), 1);
}

// An entry is a 2-byte id, two zero bytes and a 4-byte value. With three entries after the 8-byte
// header, the ids sit at 8, 16 and 24 and the values at 12, 20 and 28.
TEST(tcApMessages, ValueEntriesFollowTheParameterType) {
    const uint16_t fid = first_id_of_type(PARAM_TYPE_FLOAT);
    const uint16_t iid = first_id_of_type(PARAM_TYPE_INT);
    const uint16_t bid = first_id_of_type(PARAM_TYPE_BOOL);
    SETTINGS src;
    src.set(fid, src.max(fid), SRC_QUIET);
    src.set_int(iid, src.int_max(iid), SRC_QUIET);
    // The opposite of the default, so a record that merely kept its default cannot pass the
    // comparison after the transfer.
    src.set_bool(bid, !src.bool_default(bid), SRC_QUIET);

    tsGenericMsg msg;
    tsBuilt b;
    build_settings_frames(msg, src, {fid, iid, bid, 0x0001 /* unknown: skipped */}, 0, collect(b));
    // The unknown fourth id takes no room: three entries give 32 bytes, and the count byte says 3
    // as well.
    ASSERT_EQ(b.lengths, std::vector<int>{8 + 3 * 8});
    const auto& f = b.frames[0];
    EXPECT_EQ(f[7], 3);
    float fv;
    // Copied rather than cast, since the bytes of a vector must not be read through a float
    // pointer.
    std::memcpy(&fv, &f[12], 4);
    EXPECT_EQ(fv, src.float_value(fid)); // the float value of the step, not the step
    EXPECT_EQ(f[10] | f[11], 0);         // two zero bytes after each id
    uint32_t iv;
    std::memcpy(&iv, &f[20], 4);
    EXPECT_EQ(iv, src.int_value(iid));
    // A bool fills only the first of its four value bytes; the other three are checked to be zero.
    EXPECT_EQ(f[28], src.bool_value(bid) ? 1 : 0);
    EXPECT_EQ(f[29] | f[30] | f[31], 0);

    // Applied into a fresh record, every value arrives; a bool reads only its own byte.
    SETTINGS dst;
    // The parsers read from a message, so the collected frame, header included, goes back into one
    // first.
    std::memcpy(msg.bytes, f.data(), f.size());
    const tsSettingsMsg m = parse_settings(msg);
    // The return value is the number of entries applied, and the parsed count bounds how many are
    // read.
    EXPECT_EQ(apply_entries(msg, SETTINGS_ENTRIES_OFS, m.entries, dst, SRC_QUIET), 3);
    // Compares the stored step, where the wire carried the float value, so the conversion back
    // must land on the same step.
    EXPECT_EQ(dst.current(fid), src.current(fid));
    EXPECT_EQ(dst.int_value(iid), src.int_value(iid));
    EXPECT_EQ(dst.bool_value(bid), src.bool_value(bid));
    // The low byte of 0xFFFFFF00 is 0, so the result is false although the whole word is not zero.
    // In 0x00000101 the low byte is 1, which gives true.
    EXPECT_GE(apply_entry(dst, {bid, 0xFFFFFF00u}, SRC_QUIET), 0);
    EXPECT_FALSE(dst.bool_value(bid));
    EXPECT_GE(apply_entry(dst, {bid, 0x00000101u}, SRC_QUIET), 0);
    EXPECT_TRUE(dst.bool_value(bid));
    // An unknown id gives -1, while the successful calls above give 0 or more.
    EXPECT_EQ(apply_entry(dst, {0x0001, 5}, SRC_QUIET), -1);
}

// The accepted count is the smaller of what the frame claims and what its length holds in whole
// entries. A settings frame of 37 bytes has 29 after its header, so 29 / 8 gives 3 and the 5 spare
// bytes are ignored. A preset sum of 428 bytes has 420 left, which is 2 whole records of 160.
// Events also have a fixed cap of 128.
TEST(tcApMessages, CountsPastTheFrameYieldOnlyWholeEntries) {
    struct Case {
        const char* what;
        uint16_t id;
        int length;     // the frame's own length
        uint16_t count; // what it claims
        std::function<int(const tsGenericMsg&)> parse;
        int expected;
    };
    const Case cases[] = {
        {"settings, 3 whole of 254", MSG_SETTINGS, 8 + 8 * 3 + 5, 254,
         [](const tsGenericMsg& m) { return parse_settings(m).entries; }, 3},
        {"settings shorter than its header", MSG_SETTINGS, 6, 254,
         [](const tsGenericMsg& m) { return parse_settings(m).entries; }, 0},
        {"settings, count below what it holds", MSG_SETTINGS, 8 + 8 * 10, 2,
         [](const tsGenericMsg& m) { return parse_settings(m).entries; }, 2},
        {"globals claiming 65535", MSG_GLOBALS, 2048, 0xFFFF,
         [](const tsGenericMsg& m) { return parse_globals(m).entries; }, 255},
        {"pset, 1 whole of 254", MSG_PSET, 12 + 8 + 7, 254,
         [](const tsGenericMsg& m) { return parse_pset(m).entries; }, 1},
        {"pset sum, 2 whole of 5", MSG_PSET_SUM, 8 + 160 * 2 + 100, 5,
         [](const tsGenericMsg& m) { return parse_pset_sum_count(m); }, 2},
        {"events, at most 128", MSG_EVENTS, 2048, 300,
         [](const tsGenericMsg& m) { return parse_events(m).entries; }, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tsGenericMsg msg;
        msg.begin(c.id);
        // The fill starts behind the 6-byte header to keep the id and sync bytes. It must come
        // before the counts are written, because it covers their offsets too.
        std::memset(msg.bytes + 6, 0x5A, sizeof msg.bytes - 6);
        // Only the length field shrinks. The buffer behind it stays full of 0x5A, so a parser has
        // to go by the length to find the end.
        msg.set_length(uint16_t(c.length));
        // Each layout keeps its count in a different place.
        if (c.id == MSG_SETTINGS) {
            // The channel byte would otherwise keep the fill value 0x5A.
            msg.put_u8(6, 0);
            msg.put_u8(7, uint8_t(c.count));
        } else if (c.id == MSG_PSET) {
            msg.put_u8(11, uint8_t(c.count));
        } else if (c.id == MSG_EVENTS) {
            msg.put_u16(10, c.count);
        } else {
            // Globals and the preset sum both keep a 16-bit count at +6.
            msg.put_u16(6, c.count);
        }
        EXPECT_EQ(c.parse(msg), c.expected);
    }
}

// One record takes 160 bytes: slot at 0, name from 1 to 40, the valid and lock bytes at 41 and 42,
// checksums from 44, counts from 60, zeros from 68 to 155 and the map flag at 156.
TEST(tcApMessages, WireSummaryPutsTheSlotFirstAndDropsTheTail) {
    tsPresetSummary s;
    s.clear_slot();
    s.set_name("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"); // 40: no terminator on the wire
    s.valid = 1;
    s.lock = 2;
    s.normal_crc = 0x11223344;
    s.follow_crc = 0x55667788;
    s.secret_crc = 0x99AABBCC;
    s.fourth_crc = 0xDDEEFF00;
    s.normal_count = 400;
    // A negative count travels as its two's complement, so -2 is expected as 0xFFFE at offset 62.
    s.follow_count = -2;
    s.secret_count = 77;
    s.fourth_count = 0xBEEF;
    s.map_flag = 0x0123;
    std::memset(s.reserved2, 0xEE, sizeof s.reserved2); // the in-memory tail is not sent

    // Left without initial values on purpose of the checks: the zero bytes expected below have to
    // be written by summary_to_wire.
    uint8_t w[WIRE_SUMMARY_LEN];
    summary_to_wire(s, 159, w);
    EXPECT_EQ(w[0], 159);
    // The length is given because a name of 40 characters leaves no terminator before the valid
    // byte at 41.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(w + 1), 40),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    EXPECT_EQ(w[41], 1);
    EXPECT_EQ(w[42], 2);
    EXPECT_EQ(w[43], 0);
    const struct {
        int ofs;
        uint32_t value;
        int width;
    } fields[] = {{44, 0x11223344, 4}, {48, 0x55667788, 4}, {52, 0x99AABBCC, 4},
                  {56, 0xDDEEFF00, 4}, {60, 400, 2},        {62, 0xFFFE, 2},
                  {64, 77, 2},         {66, 0xBEEF, 2},     {156, 0x0123, 2}};
    for (const auto& f : fields) {
        // Cleared for each field, so that a 2-byte copy leaves the upper half zero and can be
        // compared with the 32-bit value.
        uint32_t v = 0;
        std::memcpy(&v, w + f.ofs, size_t(f.width));
        EXPECT_EQ(v, f.value) << "offset " << f.ofs;
    }
    for (int i = 68; i < 156; ++i)
        ASSERT_EQ(w[i], 0) << "reserved byte " << i;
    EXPECT_EQ(w[158] | w[159], 0);

    tsPresetSummary back;
    EXPECT_EQ(summary_from_wire(w, &back), 159);
    // The tail never went over the wire, so it is cleared in the source before the two summaries
    // are compared.
    std::memset(s.reserved2, 0, sizeof s.reserved2);
    EXPECT_EQ(back, s);
    // Compares the raw bytes too, so the result does not rest on the equality operator alone.
    EXPECT_EQ(std::memcmp(back.bytes(), s.bytes(), sizeof s), 0);

    // Settings info carries one summary with slot byte 0 behind the channel.
    tsGenericMsg msg;
    EXPECT_EQ(build_settings_info(msg, 0, s), LEN_SETTINGS_INFO);
    EXPECT_EQ(msg.get_u8(8), 0);
    EXPECT_EQ(parse_settings_info(msg).summary, s);
    // A pset sum holds at most what fits a frame.
    std::vector<tsSlotSummary> many(20);
    // Twenty records would need 8 + 160 * 20 = 3208 bytes, more than a frame holds, so the builder
    // stops at PSET_SUM_MAX and returns the length of what it wrote.
    EXPECT_EQ(build_pset_sum(msg, many.data(), 20), 8 + 160 * PSET_SUM_MAX);
    EXPECT_EQ(parse_pset_sum_count(msg), PSET_SUM_MAX);
}

TEST(tcApMessages, FixedLayoutsOfTheSmallMessages) {
    tsGenericMsg msg;
    // Open interface: the name padded to 32 bytes, +38 and +39 zero; a long text is cut.
    std::memset(msg.bytes, 0x77, sizeof msg.bytes);
    // The length is the 6-byte header, 32 name bytes and 2 zero bytes. The 0x77 fill beforehand
    // means that padding the builder failed to write would show up as nonzero.
    EXPECT_EQ(build_open_iface(msg, PRODUCT_NAME), 40);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(msg.bytes + 6)), "solvanen8");
    // Starts at the byte after the nine characters of the name, so the terminator is checked along
    // with the padding.
    for (int i = 6 + 9; i < 40; ++i)
        ASSERT_EQ(msg.bytes[i], 0);
    build_incorrect_device(msg, "0123456789012345678901234567890123456789");
    // Overwrites both bytes after the 32-byte text at 6 to 37. The parser must end the text
    // itself, giving 32 of the 40 digits.
    std::memset(msg.bytes + 38, 'X', 2); // a processor may not terminate it
    EXPECT_EQ(std::string(parse_product_text(msg).text), "01234567890123456789012345678901");

    // Rename: slot, 40 name bytes, zero at +47; stray bytes after a terminator are cleared.
    EXPECT_EQ(build_pset_rename(msg, 12, "Morning Drive"), 48);
    EXPECT_EQ(msg.get_u8(6), 12);
    // Index 20 of the name lies past the 13 characters and their terminator, so the parser should
    // clear this byte.
    msg.put_u8(7 + 20, 'Z');
    const tsPsetRenameMsg r = parse_pset_rename(msg);
    // strnlen bounds the read at 40, as a name of full length has no terminator.
    EXPECT_EQ(std::string(r.name, strnlen(r.name, 40)), "Morning Drive");
    EXPECT_EQ(r.name[20], 0);

    // Take, delete, lock, access, meters, map version, RDS: offsets and lengths.
    EXPECT_EQ(build_pset_take(msg, TAKE_MODE_FOLLOW, 11, 0), 12);
    EXPECT_EQ(msg.get_u16(6), 2);
    EXPECT_EQ(msg.get_u16(8), 11);
    EXPECT_EQ(build_pset_delete(msg, 158, 5), 10);
    EXPECT_EQ(parse_pset_delete(msg).number, 5);
    EXPECT_EQ(build_pset_lock(msg, 3, 2), 8);
    EXPECT_EQ(msg.get_u8(7), 2);
    EXPECT_EQ(build_access_request(msg, 0xCAFEBABE), 12);
    EXPECT_EQ(msg.get_u16(6), 0);
    EXPECT_EQ(msg.get_u32(8), 0xCAFEBABEu);
    EXPECT_EQ(build_meters_request(msg, 256), 8);
    // 256 does not fit in one byte, so this also shows that the field is 16 bits wide.
    EXPECT_EQ(msg.get_u16(6), 256);
    EXPECT_EQ(build_sgmap_version(msg, 0x0FFF), 8);
    EXPECT_EQ(parse_sgmap_version(msg), 0x0FFF);
    EXPECT_EQ(build_rds_pkts(msg, 0x01020304), 12);
    EXPECT_EQ(msg.get_u32(8), 0x01020304u);

    // Clock set: year modulo 256 from 2000, time zone signed.
    tsClockSet c;
    c.year = 2025;
    c.month = 12;
    c.day = 31;
    c.day_of_week = 3;
    c.hour = 23;
    c.minute = 59;
    c.second = 58;
    c.sync_mode = 1;
    c.sync_value = 7;
    c.time_zone = -500;
    EXPECT_EQ(build_clock_set(msg, c), 28);
    // The year goes out as 2025 - 2000 = 25, and parsing adds the 2000 again.
    EXPECT_EQ(msg.get_u8(6), 25);
    EXPECT_EQ(msg.get_u8(17), 1);
    EXPECT_EQ(msg.get_i32(24), -500);
    // These are the gaps between the fields, and the builder has to write them as zero.
    for (int i : {13, 14, 15, 16, 18, 19})
        EXPECT_EQ(msg.get_u8(i), 0);
    const tsClockSet back = parse_clock_set(msg);
    EXPECT_EQ(back.year, 2025);
    EXPECT_EQ(back.second, 58);

    // GUI id: client type 3, MAC at +9, version 1.2.0, texts terminated at their 20th byte.
    tsGuiIdent id;
    const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(id.mac, mac, 6);
    // Fills the whole field and leaves no terminator, so the zero at 22 + 19 below must come from
    // the builder.
    std::memset(id.build_date, 'D', sizeof id.build_date);
    id.process_id = 0x01020304;
    EXPECT_EQ(build_gui_id(msg, id), 72);
    EXPECT_EQ(msg.get_u8(6), 3);
    EXPECT_EQ(std::memcmp(msg.bytes + 9, mac, 6), 0);
    EXPECT_EQ(msg.get_u16(16), 1);
    EXPECT_EQ(msg.get_u16(18), 2);
    EXPECT_EQ(msg.get_u16(20), 0);
    EXPECT_EQ(msg.get_u8(22 + 18), 'D');
    EXPECT_EQ(msg.get_u8(22 + 19), 0);
    EXPECT_EQ(msg.get_u32(64), 0x01020304u);

    // A software block longer than 1024 bytes is not built.
    std::vector<uint8_t> data(1025, 1);
    // The limit counts data bytes only. With 1024 of them the frame is 12 + 1024 = 1036 bytes
    // long, and one more gives -1.
    EXPECT_EQ(build_software_block(msg, 1, 1, data.data(), 1025), -1);
    EXPECT_EQ(build_software_block(msg, 1, 1, data.data(), 1024), 1036);
}

// Both parsers must go by the length field. Shortening a built frame leaves the old bytes in the
// buffer, so a parser that ignored the length would still return them.
TEST(tcApMessages, VersionReplyAndGuiTableReadOnlyTheFrameItself) {
    tsVersionInfo v;
    v.major = 3;
    v.minor = 1;
    v.build = 77;
    std::strcpy(v.text[0], "Main");
    // Uses all 32 wire bytes, so no terminator is sent and the parser has to supply one.
    std::memset(v.text[2], 'T', 32); // a full text: terminated on reading
    v.boot_major = 1;
    v.boot_minor = 4;
    v.boot_u32 = 0xABCDEF;
    v.boot_u16 = 0x1234;
    tsGenericMsg msg;
    ASSERT_EQ(build_version_reply(msg, v), LEN_VERSION_REPLY);
    tsVersionInfo back = parse_version_reply(msg);
    EXPECT_EQ(back.build, 77);
    EXPECT_STREQ(back.text[0], "Main");
    EXPECT_EQ(std::string(back.text[2]), std::string(32, 'T'));
    EXPECT_EQ(back.boot_u32, 0xABCDEFu);
    EXPECT_EQ(back.boot_u16, 0x1234);
    // A 12-byte reply: the texts and bootloader fields read as zero whatever the buffer holds.
    msg.set_length(12);
    // The build number lies within the 12 bytes and is kept, while the texts and bootloader fields
    // lie behind them.
    back = parse_version_reply(msg);
    EXPECT_EQ(back.build, 77);
    EXPECT_STREQ(back.text[0], "");
    EXPECT_EQ(back.boot_major, 0);

    // GUI table: the last record sits at the end of the 1328 bytes.
    tsGuiTableRecord recs[20];
    // Each field is derived from the index, so a record read from the wrong place shows wrong
    // numbers. The last record should give build 119, process 1019, flag 20 and a text of the
    // letter t.
    for (int i = 0; i < 20; ++i) {
        recs[i].kind = uint8_t(i);
        recs[i].client.version_build = uint16_t(100 + i);
        recs[i].client.process_id = uint32_t(1000 + i);
        recs[i].client.flag_b = uint8_t(i + 1);
        recs[i].client.ipv4 = 0x0100007F;
        std::memset(recs[i].client.text1, 'a' + i, 19);
    }
    ASSERT_EQ(build_gui_table(msg, recs, 20), LEN_GUI_TABLE);
    auto table = parse_gui_table(msg);
    // Checked before the indexing below, which needs all 20 records.
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(table[19].kind, 19);
    EXPECT_EQ(table[19].client.flag_b, 20);
    EXPECT_EQ(table[19].client.process_id, 1019u);
    EXPECT_EQ(table[19].client.version_build, 119);
    EXPECT_EQ(std::string(table[19].client.text1), std::string(19, char('a' + 19)));
    // Cut to 300 bytes: the records' later fields read as zero.
    msg.set_length(300);
    // The kind of record 1 lies inside the first 300 bytes and survives, but its build and process
    // id lie behind them.
    table = parse_gui_table(msg);
    EXPECT_EQ(table[1].kind, 1);
    EXPECT_EQ(table[1].client.version_build, 0);
    EXPECT_EQ(table[1].client.process_id, 0u);
}

// No entries still give one frame with count 0, unlike settings, where an empty list gives none.
// Each frame has the full length LEN_EVENTS however few entries it holds.
TEST(tcApMessages, EventsGoInFixedFramesOf128) {
    tsGenericMsg msg;
    struct Case {
        size_t n;
        std::vector<int> counts;
    };
    for (const Case& c : {Case{0, {0}}, Case{128, {128}}, Case{130, {128, 2}}}) {
        SCOPED_TRACE(c.n);
        std::vector<tsEventEntry> entries;
        for (size_t i = 0; i < c.n; ++i)
            entries.push_back({uint32_t(i), uint32_t(i * 3)});
        tsBuilt b;
        EXPECT_EQ(build_events_frames(msg, entries, collect(b)), int(c.counts.size()));
        ASSERT_EQ(b.frames.size(), c.counts.size());
        for (size_t f = 0; f < b.frames.size(); ++f) {
            EXPECT_EQ(b.lengths[f], LEN_EVENTS);
            std::memcpy(msg.bytes, b.frames[f].data(), size_t(LEN_EVENTS));
            const tsEventsMsg m = parse_events(msg);
            // Blocks count from 1, and each frame also carries the total.
            EXPECT_EQ(m.block, f + 1);
            EXPECT_EQ(m.blocks, c.counts.size());
            EXPECT_EQ(m.entries, c.counts[f]);
            // Entries beyond the count are zero.
            for (int i = m.entries; i < EVENTS_MAX_ENTRIES; ++i)
                ASSERT_EQ(event_at(msg, i), (tsEventEntry{0, 0}));
        }
        if (c.n == 130) {
            std::memcpy(msg.bytes, b.frames[1].data(), size_t(LEN_EVENTS));
            // Entry 1 of the second frame is number 128 + 1 = 129 overall, and its second value is
            // 129 * 3 = 387.
            EXPECT_EQ(event_at(msg, 1), (tsEventEntry{129, 387}));
        }
    }
}
