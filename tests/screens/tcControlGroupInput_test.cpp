// The input screen: source selector and on-air lamps, follow checks on global 512, and the
// status lamps that change on every sixth meter message only.

#include "screens_table_skin.h"
#include "tcControlGroupInput.h"
#include "tcGuiKnob.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

using I = tcControlGroupInput;

struct tsInput {
    tcFakeMap map{{{I::PARAM_INPUT_DIGITAL, preset(0, 0, 2)},
                   {I::PARAM_INSERT, preset(0, 0, 1)},
                   {I::PARAM_INPUT_AOIP, preset(0, 0, 2)},
                   {0x3103, preset(0, 0, 1)},
                   {0x3100, preset(50, 0, 100)},
                   {0x3104, preset(50, 0, 100)},
                   {0x3101, preset(50, 0, 100)},
                   {0x0206, global(0, 0, 1)},
                   {0x0200, global(0, 0, 0xFFFFFFFF)}}};
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<I> screen;

    tsInput() {
        ctx.map = &map;
        bench = skin.load(skin_from_tables(I::static_tables()));
        if (!bench)
            return;
        screen = std::make_unique<I>(*bench, ctx);
        screen->setup();
        screen->show(true);
    }
    void select_source(int index) {
        static_cast<tcGuiKnombo*>(find(*bench, "INP_SRC_KNOB"))->commit(index, true);
    }
    // The three on-air lamps' states: analog, AES/EBU, Corvonet.
    std::vector<int> onair() const {
        return {state_of(*bench, "INP_STAT_ANA_ONAIR_LAMP"),
                state_of(*bench, "INP_STAT_DIG_ONAIR_LAMP"),
                state_of(*bench, "INP_STAT_CVIP_ONAIR_LAMP")};
    }
};

} // namespace

// Each source stores its pair of settings; the knombo, its display and the on-air lamps then
// show it. Corvonet is digital with the network input.
TEST(InputScreen, SourceSelectorStoresBothSettings) {
    tsInput t;
    ASSERT_TRUE(t.bench);
    EXPECT_EQ(t.onair(), (std::vector<int>{0, 2, 2})) << "analog at start";

    const struct {
        int index;
        uint32_t digital, aoip;
        const char* text;
        std::vector<int> lamps;
    } rows[] = {
        {I::SRC_AOIP, 1, 1, "Corvonet", {2, 2, 0}},
        {I::SRC_ANALOG, 0, 1, "Analog", {0, 2, 2}}, // leaves the network choice alone
        {I::SRC_AES, 1, 0, "AES/EBU", {2, 0, 2}},
    };
    for (const auto& r : rows) {
        t.select_source(r.index);
        EXPECT_EQ(t.map.value(I::PARAM_INPUT_DIGITAL), r.digital) << r.text;
        EXPECT_EQ(t.map.value(I::PARAM_INPUT_AOIP), r.aoip) << r.text;
        EXPECT_EQ(t.screen->source_index(), r.index) << r.text;
        EXPECT_EQ(static_cast<tcGuiKnombo*>(find(*t.bench, "INP_SRC_KNOB"))->committed(), r.index);
        EXPECT_EQ(text_of(*t.bench, "INP_SRC_DSPY"), r.text);
        EXPECT_EQ(t.onair(), r.lamps) << r.text;
    }
}

// The shown source is read back from the settings as the processor reports them; every pair
// they can hold is shown as itself, and a pair that names none of the three inputs lights no
// on-air lamp.
TEST(InputScreen, SourceShownFromReportedSettings) {
    tsInput t;
    ASSERT_TRUE(t.bench);
    const struct {
        uint32_t digital, aoip;
        int index;
        const char* text;
    } rows[] = {{0, 1, I::SRC_ANALOG, "Analog"}, {2, 1, I::SRC_INPUT_OTHER, "AES"},
                {1, 0, I::SRC_AES, "AES/EBU"},   {1, 2, I::SRC_DIGITAL_OTHER, "Auto"},
                {1, 1, I::SRC_AOIP, "Corvonet"}, {2, 0, I::SRC_INPUT_OTHER, "AES"}};
    for (const auto& r : rows) {
        t.map.m_p[I::PARAM_INPUT_DIGITAL].value = r.digital;
        t.map.m_p[I::PARAM_INPUT_AOIP].value = r.aoip;
        const int writes = t.map.writes;
        t.bench->setting_changed(I::PARAM_INPUT_AOIP, 0);
        EXPECT_EQ(static_cast<tcGuiKnombo*>(find(*t.bench, "INP_SRC_KNOB"))->committed(), r.index)
            << r.digital << "/" << r.aoip;
        EXPECT_EQ(text_of(*t.bench, "INP_SRC_DSPY"), r.text);
        for (int lamp = 0; lamp < 3; ++lamp)
            EXPECT_EQ(t.onair()[size_t(lamp)], lamp == r.index ? 0 : 2) << r.text;
        EXPECT_EQ(t.map.writes, writes) << "a report is shown, never echoed";
    }
}

// A ticked follow check is a clear bit of global 512; each box edits its own bit only, and a
// change of the global from elsewhere redraws both.
TEST(InputScreen, FollowChecksEditTheirBits) {
    tsInput t;
    ASSERT_TRUE(t.bench);
    t.map.m_p[0x0200].value = 0x0E;
    t.bench->global_changed(0x0200);
    EXPECT_EQ(state_of(*t.bench, "INP_FOLLOW_CHK"), 1);
    EXPECT_EQ(state_of(*t.bench, "INSRT_FOLLOW_CHK"), 1);

    t.screen->checkbox_toggle_callback(I::INP_FOLLOW_CHK, 0);
    EXPECT_EQ(t.map.value(0x0200), 0x0Fu);
    EXPECT_EQ(state_of(*t.bench, "INP_FOLLOW_CHK"), 0);
    EXPECT_EQ(state_of(*t.bench, "INSRT_FOLLOW_CHK"), 1);
    t.screen->checkbox_toggle_callback(I::INSRT_FOLLOW_CHK, 0);
    EXPECT_EQ(t.map.value(0x0200), 0x2Fu);
    t.screen->checkbox_toggle_callback(I::INP_FOLLOW_CHK, 1);
    EXPECT_EQ(t.map.value(0x0200), 0x2Eu);

    t.map.m_p[0x0200].value = 0x01;
    t.bench->global_changed(0x0200);
    EXPECT_EQ(state_of(*t.bench, "INP_FOLLOW_CHK"), 0);
    EXPECT_EQ(state_of(*t.bench, "INSRT_FOLLOW_CHK"), 1);

    // The bound checks keep their own parameters.
    t.screen->checkbox_toggle_callback(I::INP_FAILOVER_CHK, 1);
    t.screen->checkbox_toggle_callback(I::INP_INSERT_CHK, 1);
    EXPECT_EQ(t.map.value(0x0206), 1u);
    EXPECT_EQ(t.map.value(I::PARAM_INSERT), 1u);
    EXPECT_EQ(t.map.value(0x0200), 0x01u);
}

// Status lamp text and state for each input-state byte.
TEST(InputScreen, StatusLampMapping) {
    const struct {
        uint8_t s;
        const char* text;
        int state;
    } rows[] = {{0, "Analog (active)", 1}, {1, "Analog", 1}, {2, "Analog (active)", 0},
                {3, "Analog", 0},          {4, "Analog", 2}, {255, "Analog", 2}};
    for (const auto& r : rows) {
        const auto l = I::status_lamp("Analog", r.s);
        EXPECT_EQ(l.text, r.text) << int(r.s);
        EXPECT_EQ(l.state, r.state) << int(r.s);
    }
}

// The lamps follow the meter messages on every sixth one only; a reset shows plain texts in
// the unknown state.
TEST(InputScreen, StatusLampsChangeOnEverySixthMessage) {
    tsInput t;
    ASSERT_TRUE(t.bench);
    EXPECT_EQ(text_of(*t.bench, "INP_STAT_INSERT_LAMP"), "Insert Return");
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_ANA_LAMP"), 2);

    uint8_t msg[MOFS_FIXED_END] = {};
    msg[MOFS_ANALOG_STATE] = 0;
    msg[MOFS_DIGITAL_STATE] = 3;
    msg[MOFS_INSERT_STATE] = 9;
    for (int i = 1; i <= 5; ++i) {
        t.bench->status_update(msg);
        EXPECT_EQ(state_of(*t.bench, "INP_STAT_ANA_LAMP"), 2) << "message " << i;
        EXPECT_EQ(text_of(*t.bench, "INP_STAT_ANA_LAMP"), "Analog") << "message " << i;
    }
    t.bench->status_update(msg);
    EXPECT_EQ(text_of(*t.bench, "INP_STAT_ANA_LAMP"), "Analog (active)");
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_ANA_LAMP"), 1);
    EXPECT_EQ(text_of(*t.bench, "INP_STAT_DIG_LAMP"), "Digital");
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_DIG_LAMP"), 0);
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_INSERT_LAMP"), 2);

    msg[MOFS_ANALOG_STATE] = 3;
    for (int i = 1; i <= 5; ++i)
        t.bench->status_update(msg);
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_ANA_LAMP"), 1) << "five after the sixth: unchanged";
    t.bench->status_update(msg);
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_ANA_LAMP"), 0);
    EXPECT_EQ(text_of(*t.bench, "INP_STAT_ANA_LAMP"), "Analog");

    t.bench->bench_reset();
    EXPECT_EQ(state_of(*t.bench, "INP_STAT_DIG_LAMP"), 2);
    EXPECT_EQ(text_of(*t.bench, "INP_STAT_DIG_LAMP"), "Digital");
}
