/*
 * Checks the value and text tables by shape, by sampled entries and by the rules their numbers
 * follow. The first test confirms counts, text widths, rising values and the point where fillers
 * begin. The second pins single entries, among them those where the step size changes. The third
 * recomputes the FREQ_256 and RATIO_256 progressions and leans on the first, because counting
 * round values only works when no value occurs twice.
 */
#include "tcValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

bool is_filler(const VALUE_TEXT& e) {
    return e.text[0] == '?' || e.text[0] == 'x';
}

// Size, width of the texts, where the fillers start, and that the real entries rise.
TEST(tcValueTexts, TablesHaveTheirSizesWidthsAndFillers) {
    struct Case {
        const tsValueTextTable* t;
        uint32_t count;
        size_t width;
        uint32_t first_filler; // == count when none
    } cases[] = {
        {&LEVEL_DB_256, 256, 8, 256}, {&LEVEL_FS_256, 256, 8, 141}, {&TIME_256, 256, 8, 256},
        {&FREQ_256, 256, 8, 255},     {&OCTAVE_128, 128, 8, 128},   {&RATIO_256, 256, 8, 152},
        {&FREQ_32, 32, 9, 30},        {&FREQ_16, 16, 6, 11},        {&FM_TEST_FREQ_21, 21, 8, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t->name);
        // Stops the test on a wrong size, because the loop below indexes up to the expected count
        // and could run past a shorter table.
        ASSERT_EQ(c.t->count, c.count);
        for (uint32_t i = 0; i < c.count; i++) {
            const VALUE_TEXT& e = c.t->entries[i];
            EXPECT_EQ(std::strlen(e.text), c.width) << i;
            // FREQ_32 repeats its last real value as filler, so it is not marked in the text.
            const bool filler = c.t == &FREQ_32 ? i >= c.first_filler : is_filler(e);
            EXPECT_EQ(filler, i >= c.first_filler) << i;
            if (i > 0 && i < c.first_filler) {
                EXPECT_GT(e.value, c.t->entries[i - 1].value) << i;
            }
            // The first filler is compared with the last real entry. Fillers may repeat a value
            // but not fall, so the whole table stays in ascending order.
            if (i >= c.first_filler) {
                EXPECT_GE(e.value, c.t->entries[i - 1].value) << i;
            }
        }
    }
}

// The build rules at their joints, and the texts the screens show there.
TEST(tcValueTexts, BuildRulesHoldAtTheJoints) {
    // LEVEL_DB_256 shows how the rows work: 20 entries lead from -80 to -60, which is 1 dB each,
    // and entry 21 at -59.5 starts the half-dB part. The 120 half steps after entry 20 then give 0
    // dB at entry 140.
    struct Case {
        const tsValueTextTable* t;
        uint32_t index;
        float value;
        const char* text;
    } cases[] = {
        {&LEVEL_DB_256, 0, -80, "-80.0 dB"},
        {&LEVEL_DB_256, 20, -60, "-60.0 dB"},
        {&LEVEL_DB_256, 21, -59.5, "-59.5 dB"},
        {&LEVEL_DB_256, 139, -0.5, "- 0.5 dB"},
        {&LEVEL_DB_256, 140, 0, "  0.0 dB"},
        {&LEVEL_DB_256, 141, 0.5, "+ 0.5 dB"},
        {&LEVEL_DB_256, 255, 57.5, "+57.5 dB"},
        {&LEVEL_FS_256, 0, -80, "-80.0 FS"},
        {&LEVEL_FS_256, 139, -0.5, "- 0.5 FS"},
        {&LEVEL_FS_256, 140, 0, "  0.0 FS"},
        {&LEVEL_FS_256, 141, 100, "????????"},
        {&TIME_256, 0, 0, "  0.0 mS"},
        {&TIME_256, 50, 5, "  5.0 mS"},
        {&TIME_256, 51, 5.2f, "  5.2 mS"},
        {&TIME_256, 75, 10, " 10.0 mS"},
        {&TIME_256, 115, 50, " 50.0 mS"},
        {&TIME_256, 140, 100, "100.0 mS"},
        {&TIME_256, 180, 500, "500.0 mS"},
        {&TIME_256, 205, 1000, "1.000 S "},
        {&TIME_256, 245, 5000, "5.000 S "},
        {&TIME_256, 255, 7000, "7.000 S "},
        {&FREQ_256, 0, 16, " 16.0 Hz"},
        {&FREQ_256, 1, 16.08f, " 16.1 Hz"},
        {&FREQ_256, 149, 1155, "1.16 kHz"},
        {&FREQ_256, 254, 23969, "24.0 kHz"},
        {&OCTAVE_128, 0, 0.1f, "0.10 oct"},
        {&OCTAVE_128, 40, 0.5f, "0.50 oct"},
        {&OCTAVE_128, 50, 0.7f, "0.70 oct"},
        {&OCTAVE_128, 53, 0.8f, "0.80 oct"},
        {&OCTAVE_128, 127, 4.5f, "4.50 oct"},
        {&RATIO_256, 0, 1, "1.00 : 1"},
        {&RATIO_256, 1, 1.02f, "1.02 : 1"},
        {&RATIO_256, 50, 2.69f, "2.69 : 1"},
        {&RATIO_256, 115, 9.75f, "9.75 : 1"},
        {&RATIO_256, 120, 10.7f, "10.7 : 1"},
        {&RATIO_256, 150, 19.4f, "19.4 : 1"},
        {&RATIO_256, 151, 20, "20.0 : 1"},
        {&FREQ_32, 0, 200, "  200  Hz"},
        {&FREQ_32, 8, 400, "  400  Hz"},
        {&FREQ_32, 21, 1050, " 1050  Hz"},
        {&FREQ_32, 29, 2000, " 2000  Hz"},
        {&FREQ_32, 31, 10000, "10000  Hz"},
        {&FREQ_16, 1, 63.5f, " 63 Hz"},
        {&FREQ_16, 8, 323, "320 Hz"},
        {&FREQ_16, 10, 500, "500 Hz"},
        {&FREQ_16, 15, 1000, "xxxxxx"},
        {&FM_TEST_FREQ_21, 0, 50, "  50  Hz"},
        {&FM_TEST_FREQ_21, 7, 1000, " 1.0 kHz"},
        {&FM_TEST_FREQ_21, 12, 7800, "7.8k dev"},
        {&FM_TEST_FREQ_21, 17, 31190, "Bessel  "},
        {&FM_TEST_FREQ_21, 20, 80000, "80.0 kHz"},
    };
    for (const Case& c : cases) {
        const VALUE_TEXT& e = c.t->entries[c.index];
        // Value and text are checked apart because the text is the coarser one: FREQ_256 entry 149
        // holds 1155 and shows "1.16 kHz", FREQ_16 entry 8 holds 323 and shows "320 Hz".
        EXPECT_FLOAT_EQ(e.value, c.value) << c.t->name << "[" << c.index << "]";
        EXPECT_STREQ(e.text, c.text) << c.t->name << "[" << c.index << "]";
    }
}

TEST(tcValueTexts, FrequencyGridIsATwentyFourthOfAnOctaveWithRoundValuesInIt) {
    // Neighbours on the grid differ by 2^(1/24), except where a round frequency took the
    // place of a grid point (within 1.5 % of it).
    const double r = std::pow(2.0, 1.0 / 24.0);
    int round_values = 0;
    // Starts at 2 because the step from 16 to 16.08 is only 1.005, far from the grid's 1.029, and
    // stops before the filler at 255.
    for (uint32_t i = 2; i < 255; i++) {
        const double ratio = FREQ_256.entries[i].value / FREQ_256.entries[i - 1].value;
        EXPECT_NEAR(ratio, r, 0.016) << i;
    }
    for (float f : {20.f, 50.f, 60.f, 80.f, 120.f, 180.f, 290.f, 300.f, 780.f, 800.f, 2800.f,
                    2900.f, 20000.f}) {
        // Counts exact matches. Values rise strictly up to entry 254, so each frequency can match
        // at most once, and a total of 13 means that all 13 are present.
        for (uint32_t i = 0; i < 255; i++)
            round_values += FREQ_256.entries[i].value == f;
    }
    EXPECT_EQ(round_values, 13);
    // Ratios rise by about 2 % and hold the round ratios exactly.
    for (uint32_t i = 1; i < 152; i++) {
        const double ratio = RATIO_256.entries[i].value / RATIO_256.entries[i - 1].value;
        EXPECT_GT(ratio, 1.005) << i;
        EXPECT_LT(ratio, 1.035) << i;
    }
    // Each entry is 1.02^n cut to what its text shows, unless a round ratio took its place.
    for (uint32_t i = 0; i < 151; i++) {
        // Entry 151 is left out of this loop: it holds 20, while 1.02^151 is about 19.89 and would
        // be cut to 19.8.
        const double exact = std::pow(1.02, double(i));
        // Cuts downwards rather than rounding: 1.02^120 is about 10.77 and gives 10.7, with one
        // decimal from 10 up and two below it.
        const double cut = exact < 10 ? std::floor(exact * 100) / 100 : std::floor(exact * 10) / 10;
        const float v = RATIO_256.entries[i].value;
        if (v == 2.f || v == 3.f || v == 4.f || v == 10.f)
            continue;
        EXPECT_FLOAT_EQ(v, float(cut)) << i;
    }
    for (const char* text : {"2.00 : 1", "3.00 : 1", "4.00 : 1", "10.0 : 1"}) {
        bool found = false;
        for (uint32_t i = 0; i < 152; i++)
            found |= std::strcmp(RATIO_256.entries[i].text, text) == 0;
        EXPECT_TRUE(found) << text;
    }
}

} // namespace
