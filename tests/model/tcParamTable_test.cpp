/*
 * Pins the parameter tables row by row and in bulk, so that a changed id, type, follow group,
 * secret mark or name in the preset listing makes a test fail. Totals and a CRC catch a change
 * anywhere in those fields, and exact copies of chosen rows then show which field differs. Further
 * tests check rules that preset and global rows must both keep, then the lookups by id and the
 * copy test. The parameter tables are only read, so no test depends on another having run; the CRC
 * test builds the CRC tables before it uses them.
 */
#include "tcCrc32.h"
#include "tcParamTable.h"
#include "tcValueMaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

const tcParamTable& presets() {
    return tcParamTable::presets();
}

// Every id, type, follow group, secret mark and name of the preset listing, in order, folded
// into one CRC. The constant was computed from the listing itself, outside this code.
TEST(tcParamTable, PresetRowsMatchTheListingInOrder) {
    tcCrc32::build_tables();
    uint32_t crc = 0;
    for (const PARAM_DEF& r : presets()) {
        // Each call takes the CRC so far as its seed, so the result depends on the order of the
        // rows as well as on their content: two swapped rows give another CRC.
        crc = tcCrc32::calc_u32(r.id, crc);
        crc = tcCrc32::calc_u32(r.type, crc);
        crc = tcCrc32::calc_u32(r.follow, crc);
        crc = tcCrc32::calc_u32(r.secret, crc);
        // The + 1 folds in the terminating zero, which marks where this name ends and the next
        // row's id begins.
        crc = tcCrc32::calc(r.name, std::strlen(r.name) + 1, crc);
    }
    // Checked apart from the CRC, so that an added or dropped row shows up as a plain count.
    EXPECT_EQ(presets().count(), 502u);
    EXPECT_EQ(crc, 0x2543AE05u);
}

TEST(tcParamTable, ScaleKindTotalsHold) {
    // Keyed by the table's name and not its address, so a failed comparison prints which table
    // gained or lost rows.
    std::map<std::string, int> tables;
    int linear = 0, log = 0, numeric_ints = 0, list_ints = 0, bools = 0;
    for (const PARAM_DEF& r : presets()) {
        switch (r.type) {
        case PARAM_TYPE_FLOAT:
            // The exact rows further down expect a null table on linear and log scales, so the
            // scale is tested before the name is read through the pointer.
            if (r.scale == SCALE_TABLE)
                tables[r.table->name]++;
            linear += r.scale == SCALE_LINEAR;
            log += r.scale == SCALE_LOG;
            break;
        case PARAM_TYPE_INT:
            (r.list ? list_ints : numeric_ints)++;
            break;
        case PARAM_TYPE_BOOL:
            bools++;
            break;
        // A row of another type would drop out of all the totals unnoticed, so it fails here by
        // name.
        default:
            ADD_FAILURE() << r.name << " has type " << int(r.type);
        }
    }
    // The totals add up to the whole listing: 242 table rows, 97 linear and 6 log make 345 floats,
    // which with 70 ints and 87 bools give 502. A row moved from one scale to another keeps that
    // sum but breaks two of the totals.
    const std::map<std::string, int> expected = {
        {"TIME_256", 121}, {"LEVEL_DB_256", 78}, {"FREQ_256", 17}, {"OCTAVE_128", 10},
        {"RATIO_256", 7},  {"LEVEL_FS_256", 5},  {"FREQ_32", 3},   {"FREQ_16", 1}};
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(linear, 97);
    EXPECT_EQ(log, 6);
    EXPECT_EQ(numeric_ints, 53);
    EXPECT_EQ(list_ints, 17);
    EXPECT_EQ(bools, 87);
}

TEST(tcParamTable, FollowGroupsAndSecretMarksAreThoseNamed) {
    const std::map<uint32_t, std::set<std::string>> groups = {
        {FOLLOW_INPUT,
         {"Inp Analog Gain", "Inp Gain Offset", "Inp Digital Gain", "Inp HPF Stereo", "InpSourc",
          "DigSourc"}},
        {FOLLOW_MPX_OUT,
         {"Inp SCA Analysis", "FM Multiplexer", "FM Pilot Phase", "FM Pilot Only", "FM Pilot",
          "FM SCA1", "FM SCA2", "FM TX1", "FM TX2", "FM BS412 In", "FM TX1 V P-P", "FM TX2 V P-P",
          "MPX Limiter THR", "MPX Limiter ATK", "MPX Limiter RLS"}},
        {FOLLOW_FM_OUT,
         {"FM AES PreDelay", "FM BS412 Level", "FM Emphasis", "FM AES Gain", "FM AES DeEmph",
          "FM Digital", "DSB/SSB"}},
        {FOLLOW_HD_OUT, {"HD Out Gain", "HD Phase", "HD L R Swap"}},
        {FOLLOW_ANALOG_LR,
         {"Analog L/R Source", "Analog L/R Gain", "Analog L/R DeEmph", "Analog L/R PDelay"}},
        {FOLLOW_INSERT, {"Insert Enable"}},
    };
    // Below 0x4000 the secret rows have to be listed by name. With each name used once, these 17
    // leave 76 of the 93 secret rows to the ids from 0x4000 up.
    const std::set<std::string> secret_below_4000 = {
        "STEREO/Matrix",   "Comp Mstr Fill",    "Comp Band1 Fill", "Comp Band2 Fill",
        "Comp Band3 Fill", "Comp Band4 Fill",   "Comp Band5 Fill", "Comp Out 1 Zero",
        "Comp Out 2 Zero", "Comp Out 3 Zero",   "Comp Out 4 Zero", "Comp Out 5 Zero",
        "FM BS412 Cal",    "Preproc Threshold", "Preproc Freeze",  "Preproc Fill",
        "Preproc Makeup"};

    std::map<uint32_t, std::set<std::string>> found;
    int secrets = 0;
    for (const PARAM_DEF& r : presets()) {
        // The whole follow field is the key, so a row that carried two group bits would land under
        // a key of its own and fail the comparison below.
        if (r.follow)
            found[r.follow].insert(r.name);
        // From 0x4000 up a row is secret unless it is PARAM_31BAND_IN_CLIP; below that it is
        // secret only if its name is in the list.
        const bool want_secret =
            r.id >= 0x4000 ? r.id != PARAM_31BAND_IN_CLIP : secret_below_4000.count(r.name) > 0;
        EXPECT_EQ(r.secret != 0, want_secret) << r.name;
        secrets += r.secret != 0;
        // The CRC classes of a settings record divide the rows by these two marks, so a row must
        // not carry both.
        EXPECT_FALSE(r.secret && r.follow) << r.name;
    }
    // Comparing the complete maps works in both directions: a name missing from its group fails,
    // and so does a row that joined a group without being listed.
    EXPECT_EQ(found, groups);
    EXPECT_EQ(secrets, 93);
    for (const PARAM_DEF& r : tcParamTable::globals())
        EXPECT_TRUE(r.follow == 0 && r.secret == 0) << r.name;
}

// The rows the product's behaviour is defined by, field by field.
TEST(tcParamTable, TellingRowsAreExact) {
    // One expected row. The numbers are held as double whatever the row's type and are narrowed to
    // that type when compared. Type 1 is float, 2 is int and 3 is bool; for bool rows lo and hi
    // are not compared.
    struct Row {
        uint16_t id;
        const char* name;
        uint8_t type;
        double lo, hi, def;
        // Scale 1 is a value table, 2 linear and 3 logarithmic. Int and bool rows leave it 0, and
        // it is not compared for them.
        uint8_t scale;
        const tsValueTextTable* table;
        double step_or_count; // linear step size or log step count
        const char* format;
        // Follow bits as plain numbers: 1 input, 2 MPX output, 4 FM output, 8 HD output, 0x20
        // insert.
        uint32_t groups;
        bool secret;
    };
    const Row rows[] = {
        {0x3000, "Tweeker 00", 2, 0, 100, 5, 0, nullptr, 0, "[%d]", 0, false},
        {0x3100, "Inp Analog Gain", 1, -36, 12, 0, 1, &LEVEL_DB_256, 0, nullptr, 1, false},
        {0x3108, "Inp HPF Stereo", 3, 0, 1, 0, 0, nullptr, 0, nullptr, 1, false},
        {0x3112, "HPF Freq", 1, 20, 300, 30, 1, &FREQ_256, 0, nullptr, 0, false},
        {0x3113, "HPF LFM Freq", 1, 50, 500, 250, 1, &FREQ_16, 0, nullptr, 0, false},
        {0x3207, "PEQ 2 Freq", 1, 20, 20000, 800, 1, &FREQ_256, 0, nullptr, 0, false},
        {0x320B, "PEQ 2 BW", 1, 0.2, 3, 0.5, 1, &OCTAVE_128, 0, nullptr, 0, false},
        {0x3305, "IAGC Frz Delay", 1, 50, 500, 100, 1, &TIME_256, 0, nullptr, 0, false},
        {0x330B, "IAGC Window", 1, 0, 8, 4, 2, nullptr, 1, "% +6.1fdB", 0, false},
        {0x3402, "Comp Mstr Fill", 1, -41, 0, -18, 2, nullptr, 1, "% 5.0f dB", 0, true},
        {0x3410, "Comp 1 Thr", 1, -70, -50, -65, 1, &LEVEL_FS_256, 0, nullptr, 0, false},
        {0x3415, "Comp 1 Rat", 1, 2, 20, 4, 1, &RATIO_256, 0, nullptr, 0, false},
        {0x341A, "Comp 1 Atk", 1, 10, 1000, 10, 1, &TIME_256, 0, nullptr, 0, false},
        {0x3438, "AGC Frz Thr", 1, -80, -20, -40, 1, &LEVEL_DB_256, 0, nullptr, 0, false},
        {0x3501, "MB Lim Drive", 1, -12, 12, 0, 2, nullptr, 0.1, "%3.1f dB", 0, false},
        {0x3507, "TBMS Freq", 1, 40, 200, 80, 2, nullptr, 5, "%3.0f Hz", 0, false},
        {0x3508, "TBMS Texture", 1, 0, 50, 10, 2, nullptr, 1, "%3.1f %%", 0, false},
        {0x350F, "Bass Meter", 2, 0, 3, 0, 0, nullptr, 0, "%d", 0, false},
        {0x3525, "BC80 Freq", 1, 200, 2000, 500, 1, &FREQ_32, 0, nullptr, 0, false},
        {0x3710, "FM Pilot Phase", 1, -22.5, 22.5, 0, 2, nullptr, 0.5, "% +5.1f", 2, false},
        {0x3713, "FM St W Limiter", 2, 0, 20, 0, 0, nullptr, 0, nullptr, 0, false},
        {0x3716, "FM Emphasis", 2, 2, 4, 2, 0, nullptr, 0, nullptr, 4, false},
        {0x3717, "FM Pilot", 1, 0, 20, 9, 2, nullptr, 0.1, "% 5.1f %%", 2, false},
        {0x3718, "FM SCA1", 1, -40.1, 10, 0, 2, nullptr, 0.1, "% +6.2fdB", 2, false},
        {0x371D, "FM AES Gain", 1, -80, 0, -12, 2, nullptr, 0.05, "% +6.2fdB", 4, false},
        {0x372F, "FM TX1 V P-P", 1, 1, 20, 3.5, 2, nullptr, 0.02, "% +6.2fV P-P", 2, false},
        {0x3804, "HD Phase", 3, 0, 1, 0, 0, nullptr, 0, nullptr, 8, false},
        {0x3905, "Preproc Speed", 1, -6, 6, 0, 2, nullptr, 1, "% 5.0f", 0, false},
        {0x391A, "5Band Lim Band0", 1, -60.5, 0, -20, 2, nullptr, 0.5, "% +6.1fdB", 0, false},
        {0x3A03, "Insert Enable", 3, 0, 1, 0, 0, nullptr, 0, nullptr, 0x20, false},
        {0x4001, "Loud Base", 1, -10, 10, 0.5, 2, nullptr, 0.25, "% +5.2fdB", 0, true},
        {0x40C2, "VOX Detector Atk", 1, 5, 500, 20, 3, nullptr, 30, "%0.1f mS", 0, true},
        {0x4202, "FM BS412 agc_rel", 1, 1000, 20000, 18000, 3, nullptr, 20, "% +6.0f mS", 0, true},
        {0x4206, "FM BS412 divider", 1, 0.25, 3000, 3000, 3, nullptr, 50, "% +6.2f mS", 0, true},
        {0x4208, "FM BS412 A / b", 3, 0, 1, 1, 0, nullptr, 0, nullptr, 0, true},
    };
    for (const Row& w : rows) {
        SCOPED_TRACE(w.name);
        const PARAM_DEF* r = presets().find(w.id);
        // Ends the whole test, since the lines below read through the pointer; the rows after a
        // missing one are then not checked.
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->name, w.name);
        EXPECT_EQ(r->type, w.type);
        EXPECT_EQ(r->follow, w.groups);
        EXPECT_EQ(r->secret != 0, w.secret);
        // EXPECT_STREQ tells a null pointer from an empty string, so both sides turn null into ""
        // first and a row without a format matches either way.
        EXPECT_STREQ(r->format ? r->format : "", w.format ? w.format : "");
        if (w.type == PARAM_TYPE_FLOAT) {
            // The expected value is narrowed to float first: 0.2, the low end of PEQ 2 BW, is
            // rounded differently as a double than as a float.
            EXPECT_FLOAT_EQ(r->float_min, float(w.lo));
            EXPECT_FLOAT_EQ(r->float_max, float(w.hi));
            EXPECT_FLOAT_EQ(r->float_default, float(w.def));
            EXPECT_EQ(r->scale, w.scale);
            // Compares addresses, so the row must point to the shared table itself; a copy with
            // equal entries would fail.
            EXPECT_EQ(r->table, w.table);
            // step and log_steps are each compared only on the scale that uses them, which is why
            // one expected number can serve both. On table rows neither is looked at.
            if (w.scale == SCALE_LINEAR) {
                EXPECT_FLOAT_EQ(r->step, float(w.step_or_count));
            }
            if (w.scale == SCALE_LOG) {
                EXPECT_EQ(r->log_steps, uint32_t(w.step_or_count));
            }
        } else if (w.type == PARAM_TYPE_INT) {
            // The int fields are unsigned, so expected int rows must keep lo, hi and def at zero
            // or above: converting a negative double to an unsigned type is undefined.
            EXPECT_EQ(r->int_min, uint32_t(w.lo));
            EXPECT_EQ(r->int_max, uint32_t(w.hi));
            EXPECT_EQ(r->int_default, uint32_t(w.def));
        } else {
            EXPECT_EQ(r->bool_default, uint8_t(w.def));
        }
    }
    // All fifty Tweekers alike; the value-list rows carry their lists.
    for (uint16_t id = PARAM_TWEEKER_00; id <= PARAM_TWEEKER_49; id++) {
        const PARAM_DEF* r = presets().find(id);
        // The loop counts ids upwards, so a gap between the first and the last Tweeker would end
        // the test here.
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->int_min == 0 && r->int_max == 100 && r->int_default == 5) << r->name;
        EXPECT_STREQ(r->format, "[%d]");
    }
    // These ids are among the rows that passed ASSERT_NE above, so find cannot return null for
    // them.
    EXPECT_EQ(presets().find(0x3713)->list, &LIST_FM_ST_W_LIMITER);
    EXPECT_EQ(presets().find(0x3716)->list, &LIST_FM_EMPHASIS);
    EXPECT_EQ(presets().find(0x3804)->labels, &LABELS_POLARITY);
}

// What a station engineer would call a sane row: a default inside its range, a format that
// takes the row's value, a list long enough for the range, a table that reaches the range
// without touching its fillers, and units in the texts of the families.
TEST(tcParamTable, EveryRowIsUsable) {
    for (const tcParamTable* t : {&tcParamTable::presets(), &tcParamTable::globals()}) {
        // Starts empty for each table, so an id has to be unique within its own table, not across
        // the two.
        std::set<uint16_t> ids;
        for (const PARAM_DEF& r : *t) {
            SCOPED_TRACE(r.name);
            EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id";
            if (r.type == PARAM_TYPE_FLOAT) {
                EXPECT_LT(r.float_min, r.float_max);
                EXPECT_GE(r.float_default, r.float_min);
                EXPECT_LE(r.float_default, r.float_max);
                if (r.scale == SCALE_TABLE) {
                    // The low end is compared with entry 0 alone, while the high end needs a
                    // search for a real entry. A range of 50 to 500 passes if an entry that is not
                    // a filler has a value of 500 or more.
                    const VALUE_TEXT* e = r.table->entries;
                    // The range ends inside the real entries.
                    EXPECT_GE(r.float_min, e[0].value);
                    bool inside = false;
                    for (uint32_t i = 0; i < r.table->count; i++) {
                        // The first character of the text marks a filler, whatever value the entry
                        // carries. Without this test a filler with a large value would let a table
                        // pass that is too short for the range.
                        const bool filler = e[i].text[0] == '?' || e[i].text[0] == 'x';
                        if (!filler && e[i].value >= r.float_max)
                            inside = true;
                    }
                    EXPECT_TRUE(inside);
                }
                if (r.scale == SCALE_LINEAR) {
                    // A step of zero could not lead from the minimum to any other value.
                    EXPECT_GT(r.step, 0.0f);
                }
                if (r.scale == SCALE_LOG) {
                    // Logarithms exist only above zero, so a range on this scale cannot start at
                    // zero or below.
                    EXPECT_GT(r.float_min, 0.0f);
                }
                if (r.format) {
                    // The second argument is true for float rows and false for int rows. A printf
                    // conversion that does not match its argument's type has undefined results.
                    EXPECT_TRUE(value_format_is_valid(r.format, true));
                }
            } else if (r.type == PARAM_TYPE_INT) {
                EXPECT_LE(r.int_min, r.int_max);
                EXPECT_GE(r.int_default, r.int_min);
                EXPECT_LE(r.int_default, r.int_max);
                if (r.list) {
                    // The check takes the value itself as the index, not its distance from the
                    // minimum: FM Emphasis runs from 2 to 4 and so needs a list of at least five
                    // entries.
                    EXPECT_LT(r.int_max, r.list->count);
                }
                if (r.table) {
                    EXPECT_LT(r.int_max, r.table->count);
                }
                if (r.format) {
                    EXPECT_TRUE(value_format_is_valid(r.format, false));
                }
            } else {
                ASSERT_EQ(r.type, PARAM_TYPE_BOOL);
                EXPECT_LE(r.bool_default, 1);
            }
        }
    }
    // Families: times in ms on TIME_256 unless named otherwise, gains and trims in dB.
    for (const PARAM_DEF& r : presets()) {
        const std::string n = r.name;
        // The match is by letter case: "Comp 1 Atk" counts as a time, "MPX Limiter ATK" does not.
        const bool time =
            n.find(" Atk") != std::string::npos || n.find(" Rls") != std::string::npos ||
            n.find("Delay") != std::string::npos || n.find("Creep") != std::string::npos;
        if (r.type != PARAM_TYPE_FLOAT || !time)
            continue;
        // With start position 0, rfind can match only at the beginning of the name, so this is a
        // prefix test. Rows with these prefixes must have a format, because a std::string cannot
        // be built from null.
        const bool own_scale = n.rfind("BC", 0) == 0 || n.rfind("VOX", 0) == 0;
        if (own_scale) {
            EXPECT_NE(std::string(r.format).find("mS"), std::string::npos) << n;
        } else
            EXPECT_EQ(r.table, &TIME_256) << n;
    }
}

TEST(tcParamTable, LookupsAndIterationFollowTableOrder) {
    const tcParamTable& t = presets();
    // Every possible id: the index agrees with a scan of the rows.
    for (uint32_t id = 0; id <= 0xFFFF; id++)
        ASSERT_EQ(t.index_of(uint16_t(id)), t.scan_index_of(uint16_t(id))) << id;

    // Iteration visits every row once, in table order (which is not numeric order).
    int n = 0;
    // Each call starts from the id just returned, and PARAM_ID_NONE ends the walk. n runs along to
    // check that the id reached is the one in the row at that position.
    for (uint16_t id = t.first_id(); id != PARAM_ID_NONE; id = t.next_id(id))
        ASSERT_EQ(t.row(uint32_t(n++)).id, id);
    EXPECT_EQ(n, 502);
    // The table goes from 0x4033 to the block that starts at 0x40C0, and from 0x40C8 back to
    // 0x4050. Counting ids upwards would therefore visit the rows in another order.
    EXPECT_EQ(t.next_id(0x4033), 0x40C0);
    EXPECT_EQ(t.next_id(0x40C8), 0x4050);
    EXPECT_EQ(t.next_id(0x420F), PARAM_ID_NONE);
    // The sum is 0x3102, which no preset row has. The answer is the same as after the last row, so
    // a caller cannot tell an unknown id from the end of the table by it.
    EXPECT_EQ(t.next_id(0x3002 + 0x100), PARAM_ID_NONE); // unknown id

    EXPECT_EQ(tcParamTable::globals().count(), 23u);
    EXPECT_EQ(tcParamTable::globals().first_id(), 0x0200);
    EXPECT_EQ(tcParamTable::globals().next_id(0x1203), PARAM_ID_NONE);

    EXPECT_EQ(t.type(0x3100), PARAM_TYPE_FLOAT);
    EXPECT_EQ(t.type(0x3102), -1);
    EXPECT_EQ(t.type(PARAM_ID_NONE), -1);
    EXPECT_EQ(t.type(0x0200), -1); // a global id is not a preset id
    // For an unknown id the name is a printable text, the groups are 0 and the secret mark is
    // false. Only type(), with its -1, shows that the row does not exist.
    EXPECT_STREQ(t.name(0x3102), "????????");
    EXPECT_EQ(t.follow_groups(0x3102), 0u);
    EXPECT_FALSE(t.is_secret(0x3102));
    EXPECT_STREQ(param_type_word(t.type(0x3804)), "bool");
    EXPECT_STREQ(follow_group_name(FOLLOW_ANALOG_LR), "Analog L/R");
}

TEST(tcParamTable, CopyTestSkipsFollowedGroupsOnlyInFollowMode) {
    const tcParamTable& t = presets();
    // One call of copy_test. The pilot belongs to the MPX output group, so a mask with only the
    // input group lets it through. MB Lim Drive has no group and copies even under a full mask.
    struct Case {
        uint16_t id;
        int mode;
        uint32_t mask;
        bool copies;
    } cases[] = {
        {PARAM_INP_ANALOG_GAIN, COPY_FOLLOW, FOLLOW_INPUT, false},
        {PARAM_FM_PILOT, COPY_FOLLOW, FOLLOW_INPUT, true},
        {PARAM_INP_ANALOG_GAIN, COPY_FOLLOW, 0, true},
        {PARAM_INP_ANALOG_GAIN, COPY_ALL, 0xFFFFFFFF, true},
        {PARAM_INSERT_ENABLE, COPY_FOLLOW, FOLLOW_INSERT, false},
        {PARAM_MB_LIM_DRIVE, COPY_FOLLOW, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.copy_test(c.id, c.mode, c.mask), c.copies) << t.name(c.id) << " " << c.mode;
}

} // namespace
