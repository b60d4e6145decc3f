#include "tcValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

template <class M>
std::unique_ptr<M> map_of(uint16_t id) {
    const PARAM_DEF* row = tcParamTable::presets().find(id);
    if (!row)
        row = tcParamTable::globals().find(id);
    EXPECT_NE(row, nullptr) << id;
    return std::make_unique<M>(*row);
}

PARAM_DEF float_row(float lo, float hi, float def, teScaleKind scale, float step = 0,
                    uint32_t steps = 0, const char* format = nullptr) {
    PARAM_DEF r;
    r.id = 0x7777;
    r.type = PARAM_TYPE_FLOAT;
    r.name = "Test";
    r.float_min = lo;
    r.float_max = hi;
    r.float_default = def;
    r.scale = scale;
    r.step = step;
    r.log_steps = steps;
    r.format = format;
    return r;
}

TEST(MAP_FLOAT, TableStepOfTakesTheNearestEntryTheLowerOnATieAndClamps) {
    auto gain = map_of<MAP_FLOAT>(0x3100); // "Inp Analog Gain", -36 .. 12 dB on LEVEL_DB_256
    const uint32_t min_step = 68, zero = 140, max_step = 164;
    struct Case {
        float x;
        uint32_t step;
    } cases[] = {
        {-36.0f, min_step},
        {0.0f, zero},
        {0.25f, zero}, // tie: the lower index
        {0.2501f, zero + 1},
        {-0.25f, zero - 1}, // tie below zero
        {12.0f, max_step},
        {-80.0f, min_step},
        {57.5f, max_step},
        {-std::numeric_limits<float>::infinity(), min_step},
        {std::numeric_limits<float>::quiet_NaN(), min_step},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gain->step_of(c.x), c.step) << c.x;
    EXPECT_EQ(gain->get_min(), min_step);
    EXPECT_EQ(gain->get_max(), max_step);
    EXPECT_EQ(gain->get_value(), zero);
    EXPECT_FLOAT_EQ(gain->value_of(0), -36.0f); // steps clamp too
    EXPECT_FLOAT_EQ(gain->value_of(999), 12.0f);
    EXPECT_STREQ(gain->value_text(0).c_str(), "-36.0 dB");

    // A tie in the 1 dB part of the table, and a default that is not a table value.
    auto frz = map_of<MAP_FLOAT>(0x3438); // "AGC Frz Thr", -80 .. -20 dB
    EXPECT_EQ(frz->step_of(-70.5f), 9u);
    EXPECT_EQ(frz->step_of(-70.4f), 10u);
    auto rat = map_of<MAP_FLOAT>(0x3415); // "Comp 1 Rat", 2 .. 20
    EXPECT_STREQ(rat->current_text().c_str(), "4.00 : 1");
    EXPECT_STREQ(rat->value_text(rat->get_min()).c_str(), "2.00 : 1");
    EXPECT_STREQ(rat->value_text(rat->get_max()).c_str(), "20.0 : 1");
}

TEST(MAP_FLOAT, LinearScaleHasRoundedStepCountAndCentre) {
    auto drive = map_of<MAP_FLOAT>(0x3501); // "MB Lim Drive", -12 .. 12 by 0.1
    EXPECT_EQ(drive->get_min(), 0u);
    EXPECT_EQ(drive->get_max(), 240u);
    EXPECT_EQ(drive->get_value(), 120u);
    EXPECT_FLOAT_EQ(drive->value_of(120), 0.0f);
    EXPECT_STREQ(drive->value_text(120).c_str(), "0.0 dB");
    EXPECT_STREQ(drive->value_text(0).c_str(), "-12.0 dB");
    EXPECT_STREQ(drive->value_text(240).c_str(), "12.0 dB");
    EXPECT_EQ(drive->step_of(-100.0f), 0u);
    EXPECT_EQ(drive->step_of(100.0f), 240u);
    EXPECT_EQ(drive->step_of(1.0f), 130u);

    struct Case {
        uint16_t id;
        uint32_t max_step;
        uint32_t default_step;
        const char* default_text;
    } cases[] = {
        {0x371D, 1600, 1360, "-12.00dB"},  // "FM AES Gain" by 0.05
        {0x372F, 950, 125, " +3.50V P-P"}, // "FM TX1 V P-P" by 0.02
        {0x3710, 90, 45, " +0.0"},         // "FM Pilot Phase" by 0.5
        {0x3717, 200, 90, "  9.0 %"},      // "FM Pilot" by 0.1
        {0x3507, 32, 8, " 80 Hz"},         // "TBMS Freq" by 5
        {0x391A, 121, 81, " -20.0dB"},     // "5Band Lim Band0" by 0.5
    };
    for (const Case& c : cases) {
        auto m = map_of<MAP_FLOAT>(c.id);
        EXPECT_EQ(m->get_max(), c.max_step) << m->name().c_str();
        EXPECT_EQ(m->get_value(), c.default_step) << m->name().c_str();
        EXPECT_STREQ(m->current_text().c_str(), c.default_text) << m->name().c_str();
    }
}

TEST(MAP_FLOAT, LogScaleSpreadsEqualRatios) {
    auto atk = map_of<MAP_FLOAT>(0x40C2); // "VOX Detector Atk", 5 .. 500 ms in 30 steps
    EXPECT_EQ(atk->get_max(), 30u);
    EXPECT_FLOAT_EQ(atk->value_of(0), 5.0f);
    EXPECT_NEAR(atk->value_of(30), 500.0f, 1e-3);
    EXPECT_NEAR(atk->value_of(15), 50.0f, 1e-4);
    EXPECT_EQ(atk->step_of(50.0f), 15u);
    EXPECT_STREQ(atk->value_text(15).c_str(), "50.0 mS");
    EXPECT_STREQ(atk->value_text(0).c_str(), "5.0 mS");
    EXPECT_EQ(atk->get_value(), atk->step_of(20.0f));
    EXPECT_EQ(atk->step_of(1.0f), 0u);
    EXPECT_EQ(atk->step_of(9999.0f), 30u);

    auto div = map_of<MAP_FLOAT>(0x4206); // "FM BS412 divider", 0.25 .. 3000 in 50 steps
    EXPECT_EQ(div->get_value(), 50u);
    EXPECT_STREQ(div->current_text().c_str(), "+3000.00 mS");
}

TEST(MAP_FLOAT, DegenerateRowsStayDefined) {
    // No format: "%+4.1f". A range of one point: a single step.
    MAP_FLOAT plain(float_row(-1, 1, 0, SCALE_LINEAR, 0.5f));
    EXPECT_EQ(plain.get_max(), 4u);
    EXPECT_STREQ(plain.value_text(0).c_str(), "-1.0");
    EXPECT_STREQ(plain.value_text(3).c_str(), "+0.5");

    MAP_FLOAT point(float_row(3, 3, 3, SCALE_LINEAR, 1));
    EXPECT_EQ(point.get_max(), 0u);
    EXPECT_EQ(point.step_of(3), 0u);
    EXPECT_FLOAT_EQ(point.value_of(7), 3.0f);

    MAP_FLOAT no_step(float_row(0, 10, 5, SCALE_LINEAR, 0));
    EXPECT_EQ(no_step.get_max(), 0u);
    EXPECT_FLOAT_EQ(no_step.get_float(), 0.0f);

    // A log row needs a positive floor; from 0 it keeps its steps on a straight line.
    MAP_FLOAT log0(float_row(0, 0, 0, SCALE_LOG, 0, 0));
    EXPECT_EQ(log0.get_max(), 1u);
    EXPECT_EQ(log0.step_of(0), 0u);
    MAP_FLOAT logz(float_row(0, 100, 50, SCALE_LOG, 0, 10));
    EXPECT_EQ(logz.get_max(), 10u);
    EXPECT_EQ(logz.get_value(), 5u);

    // A default outside the range is clamped in.
    MAP_FLOAT wild(float_row(-6, 6, 40, SCALE_LINEAR, 1));
    EXPECT_EQ(wild.get_value(), 12u);
}

TEST(MAP_INT, ClampsUnsignedAndRendersListTableOrFormat) {
    auto emph = map_of<MAP_INT>(0x3716); // "FM Emphasis", 2 .. 4 of a five-entry list
    EXPECT_EQ(emph->get_value(), 2u);
    EXPECT_STREQ(emph->current_text().c_str(), "Flat    ");
    EXPECT_FALSE(emph->set_value(0)); // clamps to 2, which it already is
    EXPECT_EQ(emph->get_value(), 2u);
    EXPECT_STREQ(emph->value_text(0).c_str(), "Flat    ");
    EXPECT_TRUE(emph->set_value(0xFFFFFFFF)); // unsigned: the top, not below the bottom
    EXPECT_EQ(emph->get_value(), 4u);
    EXPECT_STREQ(emph->current_text().c_str(), "pre 75uS");

    auto width = map_of<MAP_INT>(0x3713); // "FM St W Limiter"
    EXPECT_STREQ(width->value_text(0).c_str(), " Off");
    EXPECT_STREQ(width->value_text(20).c_str(), " Off");
    EXPECT_STREQ(width->value_text(1).c_str(), "100%");
    EXPECT_STREQ(width->value_text(19).c_str(), " 10%");
    EXPECT_STREQ(width->value_text(500).c_str(), " Off");

    auto fm_freq = map_of<MAP_INT>(0x0202); // global "FM FREQ ": a text table
    EXPECT_STREQ(fm_freq->current_text().c_str(), " 1.0 kHz");
    EXPECT_STREQ(fm_freq->value_text(17).c_str(), "Bessel  ");

    auto tweeker = map_of<MAP_INT>(0x3001);
    EXPECT_STREQ(tweeker->current_text().c_str(), "[5]");
    EXPECT_STREQ(tweeker->value_text(101).c_str(), "[100]");

    auto flags = map_of<MAP_INT>(0x0200); // "FOLLOW FLAGS": the whole u32 range
    EXPECT_EQ(flags->get_value(), 0xFFFFFFFFu);
    EXPECT_STREQ(flags->value_text(0x21).c_str(), "00000021");

    PARAM_DEF bare;
    bare.id = 0x7778;
    bare.type = PARAM_TYPE_INT;
    bare.name = "Bare";
    bare.int_min = 881;
    bare.int_max = 1079;
    bare.int_default = 5; // below the range
    MAP_INT freq(bare);
    EXPECT_EQ(freq.get_value(), 881u);
    EXPECT_STREQ(freq.value_text(1000).c_str(), "1000"); // "%d" when nothing else is given
    EXPECT_TRUE(freq.set_value(0xFFFFFFFF));
    EXPECT_EQ(freq.get_value(), 1079u);
}

TEST(MAP_BOOL, StoresNonZeroAsOneAndUsesItsLabels) {
    auto hpf = map_of<MAP_BOOL>(0x3108);
    EXPECT_EQ(hpf->get_value(), 0u);
    EXPECT_TRUE(hpf->set_value(7));
    EXPECT_EQ(hpf->get_value(), 1u);
    EXPECT_FALSE(hpf->set_value(1));
    EXPECT_STREQ(hpf->value_text(0).c_str(), "Out");
    EXPECT_STREQ(hpf->value_text(9).c_str(), "In");
    EXPECT_EQ(hpf->get_max(), 1u);

    auto phase = map_of<MAP_BOOL>(0x3804); // "HD Phase"
    EXPECT_STREQ(phase->current_text().c_str(), "+");
    phase->set_value(1);
    EXPECT_STREQ(phase->current_text().c_str(), "-");

    auto ab = map_of<MAP_BOOL>(0x4208); // "FM BS412 A / b", default In
    EXPECT_EQ(ab->get_value(), 1u);
}

TEST(MAP_TYPE, NotifiesOnlyRealChanges) {
    struct Log {
        int calls = 0;
        uint16_t id = 0;
    } log;
    auto pilot = map_of<MAP_FLOAT>(0x3717);
    pilot->set_change_callback(
        [](void* ctx, uint16_t id) {
            auto* l = static_cast<Log*>(ctx);
            l->calls++;
            l->id = id;
        },
        &log);
    EXPECT_FALSE(pilot->set_value(pilot->get_value()));
    EXPECT_FALSE(pilot->set_default());
    EXPECT_EQ(log.calls, 0);
    EXPECT_TRUE(pilot->set_value(5000)); // clamped to 200, a change
    EXPECT_EQ(pilot->get_value(), 200u);
    EXPECT_FALSE(pilot->set_value(201)); // clamps to the same
    EXPECT_TRUE(pilot->set_default());
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.id, 0x3717);
}

TEST(MAP_TYPE, RefusesFormatsThatDoNotTakeOneValueOfItsKind) {
    auto drive = map_of<MAP_FLOAT>(0x3501);
    for (const char* bad : {"%s", "%d", "%f %f", "%n", "%*f", "%lf", "no value", "%"})
        EXPECT_FALSE(drive->set_format(bad)) << bad;
    EXPECT_STREQ(drive->value_text(120).c_str(), "0.0 dB"); // unchanged
    EXPECT_TRUE(drive->set_format("%%%+05.2f%%"));
    EXPECT_STREQ(drive->value_text(120).c_str(), "%+0.00%");
    EXPECT_TRUE(drive->set_format(nullptr));
    EXPECT_STREQ(drive->value_text(120).c_str(), "+0.0");

    auto meter = map_of<MAP_INT>(0x350F);
    EXPECT_FALSE(meter->set_format("%f"));
    EXPECT_TRUE(meter->set_format("<%02X>"));
    EXPECT_STREQ(meter->value_text(3).c_str(), "<03>");
}

} // namespace
