/*
 * Drives a settings record through its writes, reads, texts, copies, resets and CRCs, starting
 * from newly built records that hold the defaults. Writes go through set and its typed forms,
 * which clamp the value, store it and report a change to a callback; the tests collect these
 * reports in a vector and compare them. SETTINGS adds texts for the lowest step to what tcSettings
 * does. The CRC test works out each class a second time, value by value, and builds the CRC tables
 * before it takes the first CRC.
 */
#include "tcCrc32.h"
#include "tcSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One report as the callback received it. The comparison operator lets whole vectors be compared,
// order included.
struct Change {
    uint16_t id;
    uint16_t slot;
    uint8_t source;
    bool operator==(const Change& o) const {
        return id == o.id && slot == o.slot && source == o.source;
    }
};

// A record whose callback logs every change.
class Recorded : public ::testing::Test {
protected:
    // ctx is the vector whose address the record was given at construction. The function is static
    // because a plain function pointer cannot carry an object.
    static int log_change(void* ctx, uint16_t id, uint16_t slot, uint8_t source) {
        static_cast<std::vector<Change>*>(ctx)->push_back({id, slot, source});
        return 0;
    }
    // Declared before rec, so it is built first and destroyed last; the record reports into it
    // through its address.
    std::vector<Change> changes;
    SETTINGS rec{&Recorded::log_change, &changes, 0};
};

TEST_F(Recorded, WritesClampNotifyOnceAndRefuseWrongKinds) {
    // Unchanged values notify nothing.
    EXPECT_EQ(rec.set(PARAM_FM_PILOT, rec.current(PARAM_FM_PILOT), SRC_LOCAL), 0);
    // 9 is the pilot's default, so nothing changes. A write answers 0 in that case, 1 when the
    // stored value changed and -1 when it was refused.
    EXPECT_EQ(rec.set_float(PARAM_FM_PILOT, 9.0f, SRC_LOCAL), 0);
    EXPECT_TRUE(changes.empty());

    // Out of range: the clamped value is stored and reported.
    EXPECT_EQ(rec.set_float(PARAM_FM_PILOT, 35.0f, SRC_LOCAL), 1);
    EXPECT_FLOAT_EQ(rec.float_value(PARAM_FM_PILOT), 20.0f);
    EXPECT_EQ(rec.set_int(PARAM_FM_EMPHASIS, 0, SRC_PROCESSOR), 0); // clamps to its default 2
    EXPECT_EQ(rec.set_bool(0x3108, true, SRC_BULK), 1);
    // set takes a step number, not a value in dB, and 9999 is cut to the last step, 164. SRC_QUIET
    // is handed to the callback like the other sources; it does not suppress the call.
    EXPECT_EQ(rec.set(0x3100, 9999, SRC_QUIET), 1);
    EXPECT_EQ(rec.current(0x3100), 164u);
    // Of the six writes so far three changed a value, and only those three were reported.
    EXPECT_EQ(changes,
              (std::vector<Change>{
                  {PARAM_FM_PILOT, 0, SRC_LOCAL}, {0x3108, 0, SRC_BULK}, {0x3100, 0, SRC_QUIET}}));

    // Wrong kinds and unknown ids change nothing.
    changes.clear();
    EXPECT_EQ(rec.set_float(PARAM_FM_EMPHASIS, 3.0f, SRC_LOCAL), -1);
    EXPECT_EQ(rec.set_int(PARAM_FM_PILOT, 3, SRC_LOCAL), -1);
    EXPECT_EQ(rec.set_bool(PARAM_FM_EMPHASIS, true, SRC_LOCAL), -1);
    EXPECT_EQ(rec.set(0x3102, 1, SRC_LOCAL), -1);
    EXPECT_EQ(rec.set(0x0200, 1, SRC_LOCAL), -1); // a global id
    EXPECT_TRUE(changes.empty());
}

TEST_F(Recorded, ReadsOfUnknownIdsAreZeroAndTheMaxIs255) {
    // No preset row has this id, so each accessor has to answer from its fallback.
    const uint16_t unknown = 0x3102;
    EXPECT_EQ(rec.current(unknown), 0u);
    EXPECT_EQ(rec.min(unknown), 0u);
    EXPECT_EQ(rec.max(unknown), 255u);
    EXPECT_EQ(rec.int_max(unknown), 255u);
    EXPECT_FLOAT_EQ(rec.float_value(unknown), 0.0f);
    EXPECT_FALSE(rec.bool_value(unknown));
    EXPECT_EQ(rec.map(unknown), nullptr);
    EXPECT_STREQ(rec.value_text(unknown, 0).c_str(), "????????");
    EXPECT_STREQ(rec.current_text(unknown).c_str(), "????????");
    EXPECT_STREQ(rec.map_name(unknown).c_str(), "???");
    EXPECT_STREQ(rec.table_name(unknown), "????????");

    // Known ids through every accessor kind.
    EXPECT_EQ(rec.max(0x3108), 1u);
    EXPECT_EQ(rec.int_default(PARAM_TWEEKER_00), 5u);
    EXPECT_EQ(rec.int_max(PARAM_FM_EMPHASIS), 4u);
    EXPECT_FLOAT_EQ(rec.float_default(0x3305), 100.0f);
    EXPECT_FLOAT_EQ(rec.float_min(0x3305), 50.0f);
    EXPECT_FLOAT_EQ(rec.float_max(0x3305), 500.0f);
    // The range of 0x3501 starts at -12 dB and goes up by 0.1, so 1.0 lies (1 + 12) / 0.1 = 130
    // steps above the minimum.
    EXPECT_EQ(rec.step_of(0x3501, 1.0f), 130u);
    EXPECT_TRUE(rec.bool_default(0x4208));

    char buf[6];
    // The result is the full length, 15, although only five characters and the terminating zero
    // fit. A result of sizeof buf or more therefore means that the text was cut.
    EXPECT_EQ(rec.copy_name(0x3100, buf, sizeof buf), std::strlen("Inp Analog Gain"));
    EXPECT_STREQ(buf, "Inp A");
    EXPECT_EQ(rec.copy_current_text(0x3100, buf, sizeof buf), 8u);
    EXPECT_STREQ(buf, "  0.0");
}

TEST_F(Recorded, OffTextsAtTheFloor) {
    // Output and injection levels read "OFF" at their min step: asked for that step, or as the
    // current value.
    for (uint16_t id : {PARAM_AGC_FRZ_THR, PARAM_FM_SCA1, PARAM_FM_SCA2, PARAM_FM_TX1, PARAM_FM_TX2,
                        PARAM_FM_AES_GAIN, PARAM_ANALOG_LR_GAIN, PARAM_HD_OUT_GAIN}) {
        SCOPED_TRACE(rec.table_name(id));
        const uint32_t lo = rec.min(id);
        // The default has to lie above the floor, or the current text would read OFF before the
        // write below.
        EXPECT_NE(rec.current(id), lo);
        // OFF is padded to eight characters, the same width as a text such as "-80.0 dB".
        EXPECT_STREQ(rec.value_text(id, lo).c_str(), "OFF     ");
        EXPECT_STRNE(rec.value_text(id, lo + 1).c_str(), "OFF     ");
        EXPECT_STRNE(rec.current_text(id).c_str(), "OFF     ");
        rec.set(id, lo, SRC_QUIET);
        EXPECT_STREQ(rec.current_text(id).c_str(), "OFF     ");
        // The text of another step does not depend on the current one.
        EXPECT_STRNE(rec.value_text(id, lo + 1).c_str(), "OFF     ");
    }
    // The fills and the band-0 limit read "OFF" only as the current value.
    for (uint16_t id : {PARAM_COMP_MSTR_FILL, PARAM_5BAND_LIM_BAND0}) {
        SCOPED_TRACE(rec.table_name(id));
        const uint32_t lo = rec.min(id);
        EXPECT_STRNE(rec.value_text(id, lo).c_str(), "OFF     ");
        rec.set(id, lo, SRC_QUIET);
        EXPECT_STREQ(rec.current_text(id).c_str(), "OFF     ");
    }
    // The record now stands at this floor, yet value_text still gives the number: step 0 of a
    // range that starts at -41.
    EXPECT_STREQ(rec.value_text(PARAM_COMP_MSTR_FILL, 0).c_str(), "  -41 dB");

    // The loops above left rec at its floors, so the default texts need a new record.
    SETTINGS fresh;
    EXPECT_STREQ(fresh.current_text(PARAM_FM_SCA1).c_str(), " +0.00dB");
    EXPECT_STREQ(fresh.current_text(PARAM_COMP_MSTR_FILL).c_str(), "  -18 dB");
    EXPECT_STREQ(fresh.current_text(0x3000).c_str(), "[5]");
    EXPECT_STREQ(fresh.current_text(PARAM_HD_PHASE).c_str(), "+");
    fresh.set_bool(PARAM_HD_PHASE, true, SRC_QUIET);
    EXPECT_STREQ(fresh.current_text(PARAM_HD_PHASE).c_str(), "-");

    // The plain record has no floor texts.
    tcSettings plain;
    plain.set(PARAM_FM_TX1, plain.min(PARAM_FM_TX1), SRC_QUIET);
    EXPECT_STREQ(plain.current_text(PARAM_FM_TX1).c_str(), "-80.0 dB");
}

TEST(tcSettings, CopyModesAndAssign) {
    // Four values differ from the defaults. The gain is in the input group, the pilot in the MPX
    // output group, and the drive and the Tweeker are in none. Hence the results below: 4 with an
    // empty mask, 3 with the input group held back, 2 with all groups held back.
    SETTINGS src;
    src.set_float(PARAM_INP_ANALOG_GAIN, -6.0f, SRC_QUIET);
    src.set_float(PARAM_FM_PILOT, 10.0f, SRC_QUIET);
    src.set_float(PARAM_MB_LIM_DRIVE, 2.5f, SRC_QUIET);
    src.set_int(PARAM_TWEEKER_00 + 1, 42, SRC_QUIET);

    std::vector<Change> changes;
    // Captures nothing, which is what allows a lambda to convert to a plain function pointer; the
    // vector comes in through ctx.
    auto log = [](void* ctx, uint16_t id, uint16_t slot, uint8_t source) {
        static_cast<std::vector<Change>*>(ctx)->push_back({id, slot, source});
        return 0;
    };
    struct Case {
        int mode;
        uint32_t follow;
        // The number of values that changed, or -1 for a refused copy. COPY_REFUSE wins when
        // COPY_FOLLOW is set beside it.
        int result;
        bool gain_copied;
        bool pilot_copied;
    } cases[] = {
        {COPY_FOLLOW, FOLLOW_INPUT, 3, false, true},
        {COPY_FOLLOW, 0, 4, true, true},
        {COPY_ALL, FOLLOW_INPUT, 4, true, true},
        {COPY_FOLLOW, 0xFFFFFFFF, 2, false, false},
        {COPY_REFUSE, 0, -1, false, false},
        {COPY_REFUSE | COPY_FOLLOW, 0, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        changes.clear();
        // Built anew for each case: values left by an earlier copy would already be equal and
        // would not be counted.
        SETTINGS dst(log, &changes, 0);
        EXPECT_EQ(tcSettings::copy(&dst, &src, c.mode, c.follow), c.result);
        EXPECT_EQ(dst.float_value(PARAM_INP_ANALOG_GAIN), c.gain_copied ? -6.0f : 0.0f);
        // The pilot moves in steps of 0.1, which a float cannot hold exactly, so a small tolerance
        // is allowed here.
        EXPECT_NEAR(dst.float_value(PARAM_FM_PILOT), c.pilot_copied ? 10.0f : 9.0f, 1e-4);
        EXPECT_EQ(int(changes.size()), c.result < 0 ? 0 : c.result);
        for (const Change& ch : changes)
            EXPECT_EQ(ch.source, SRC_BULK);
    }
    SETTINGS dst;
    EXPECT_EQ(tcSettings::copy(nullptr, &src, 0, 0), -1);
    EXPECT_EQ(tcSettings::copy(&dst, nullptr, 0, 0), -1);

    // assign copies everything, floats by value, and notifies nobody.
    changes.clear();
    SETTINGS target(log, &changes, 0);
    target.assign(src);
    EXPECT_TRUE(changes.empty());
    for (uint32_t i = 0; i < target.count(); i++)
        EXPECT_EQ(target.map_at(i)->get_value(), src.map_at(i)->get_value()) << i;
    // Assigning a record to itself must leave its values in place.
    target.assign(target);
    EXPECT_EQ(target.int_value(PARAM_TWEEKER_00 + 1), 42u);
}

TEST_F(Recorded, ResettingTweekersTouchesTheEvenOnesAndAnnouncesEach) {
    for (uint16_t id = PARAM_TWEEKER_00; id <= PARAM_TWEEKER_49; id++)
        rec.set_int(id, 50, SRC_QUIET);
    rec.set_int(PARAM_TWEEKER_00 + 2, 5, SRC_QUIET); // already at its default
    changes.clear();
    rec.reset_tweekers(SRC_LOCAL);
    // The 25 reports include Tweeker 02, which already held its default. The reset reports each
    // even Tweeker without comparing, unlike set; skipping unchanged ones would give 24.
    ASSERT_EQ(changes.size(), 25u);
    for (size_t i = 0; i < changes.size(); i++)
        EXPECT_EQ(changes[i], (Change{uint16_t(PARAM_TWEEKER_00 + 2 * i), 0, SRC_LOCAL}));
    for (uint16_t id = PARAM_TWEEKER_00; id <= PARAM_TWEEKER_49; id++)
        EXPECT_EQ(rec.int_value(id), (id - PARAM_TWEEKER_00) % 2 ? 50u : 5u) << id;
}

// The CRC a preset summary stores, computed the plain way: value by value.
uint32_t reference_crc(const tcSettings& s, int cls, int* count) {
    uint32_t crc = 0;
    *count = 0;
    for (uint32_t i = 0; i < s.count(); i++) {
        const PARAM_DEF& r = s.table().row(i);
        // The secret mark is tested first, and the mask 0x1F leaves out the insert group, 0x20.
        // Insert Enable therefore counts as normal, and 35 of the 36 followed rows make up the
        // follow class.
        const int c = r.secret ? 2 : ((r.follow & 0x1F) ? 1 : 0);
        if (c != cls)
            continue;
        crc = tcCrc32::calc_u32(s.map_at(i)->get_value(), crc);
        ++*count;
    }
    return crc;
}

TEST(tcSettings, CrcsCoverTheirClassesAndOnlyThem) {
    tcCrc32::build_tables();
    SETTINGS a, b;
    int n = 0, f = 0, s = 0, rn = 0;
    const uint32_t normal = a.normal_crc(&n);
    const uint32_t follow = a.follow_crc(&f);
    const uint32_t secret = a.secret_crc(&s);
    // 374 + 35 + 93 = 502, so the three classes together account for the whole preset table.
    EXPECT_EQ(n, 374);
    EXPECT_EQ(f, 35);
    EXPECT_EQ(s, 93);
    EXPECT_EQ(normal, reference_crc(a, 0, &rn));
    EXPECT_EQ(follow, reference_crc(a, 1, &rn));
    EXPECT_EQ(secret, reference_crc(a, 2, &rn));
    EXPECT_EQ(b.normal_crc(nullptr), normal); // defaults give the same CRCs every time
    EXPECT_NE(normal, follow);

    // One step of one parameter moves exactly the CRC of its class.
    struct Case {
        uint16_t id;
        int moved; // 0 normal, 1 follow, 2 secret
    } cases[] = {
        {PARAM_MB_LIM_DRIVE, 0},     {PARAM_TWEEKER_00, 0},     {PARAM_INSERT_ENABLE, 0},
        {PARAM_INP_ANALOG_GAIN, 1},  {PARAM_HD_PHASE, 1},       {PARAM_COMP_MSTR_FILL, 2},
        {PARAM_VOX_DETECTOR_ATK, 2}, {PARAM_31BAND_IN_CLIP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(b.table_name(c.id));
        SETTINGS x;
        // Goes up by one step, so the default must lie below the maximum; otherwise clamping would
        // keep the value and no CRC would move.
        x.set(c.id, x.current(c.id) + 1, SRC_QUIET);
        // The three CRCs come from one call here and are compared with those of the single calls
        // above, so both ways have to agree.
        const tsSettingsCrcs crcs = x.crcs();
        EXPECT_EQ(crcs.normal.crc != normal, c.moved == 0);
        EXPECT_EQ(crcs.follow.crc != follow, c.moved == 1);
        EXPECT_EQ(crcs.secret.crc != secret, c.moved == 2);
    }
}

} // namespace
