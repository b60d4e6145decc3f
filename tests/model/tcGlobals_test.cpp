/*
 * Checks the record of global parameters: its defaults and limits, the texts it shows, and the
 * change reports its setters make. Named accessors and table positions must lead to the same map
 * objects. Texts can be asked for a value given by the caller or for the value stored, and a
 * setter tells the handler the id and source only when it changes something.
 */
#include "tcGlobals.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(GLOBALS, StartsAtTheDefaultsOfTheGlobalTable) {
    GLOBALS g;
    EXPECT_EQ(g.count(), 23u);
    EXPECT_EQ(g.follow_flags()->get_value(), 0xFFFFFFFFu);
    EXPECT_EQ(g.fm_freq()->get_value(), 7u);
    EXPECT_EQ(g.fm_level()->get_value(), 25u);
    EXPECT_EQ(g.hd_sync_freq()->get_value(), 881u);
    EXPECT_EQ(g.hd_sync_speed()->get_value(), 2u);
    EXPECT_EQ(g.hd_sync_offset()->get_max(), 16u);
    EXPECT_EQ(g.rds_level()->get_max(), 100u);
    EXPECT_EQ(g.mpx_mc_addr()->get_value(), 0xEFC0BF00u);
    EXPECT_EQ(g.mpx_mc_port()->get_value(), 50100u);
    EXPECT_EQ(g.mpx_pkt_type()->get_value(), 100u);
    EXPECT_FALSE(g.fm_test()->get_value());
    // Every named map is the map of its id, in table order.
    const MAP_TYPE* named[] = {
        g.follow_flags(),   g.hdpn_src(),     g.fm_freq(),      g.fm_level(),
        g.fm_test(),        g.analysis(),     g.inp_fover(),    g.tx_vpp(),
        g.rmt_pw_in(),      g.rmt_pw_out(),   g.time_ampm(),    g.delay_enable(),
        g.delay_samples(),  g.hd_sync_mode(), g.hd_sync_freq(), g.hd_sync_speed(),
        g.hd_sync_offset(), g.rds_enable(),   g.rds_level(),    g.mpx_stream_enable(),
        g.mpx_mc_addr(),    g.mpx_mc_port(),  g.mpx_pkt_type()};
    // Compares addresses, not values, so two globals with equal defaults cannot stand in for each
    // other. A global added to the table needs its entry in the array at the same position.
    for (uint32_t i = 0; i < g.count(); i++)
        EXPECT_EQ(named[i], g.map_at(i)) << i;
}

TEST(GLOBALS, TextsOfTheSpecialGlobals) {
    GLOBALS g;
    struct Case {
        uint16_t id;
        // Raw value as stored, before scaling: 881 shows as 88.1 MHz, 35 as 3.5 %, and a sync
        // offset of 8 as 0. Delay and frequency values outside their range show the nearest limit,
        // so 900000 samples reads 480000.
        uint32_t v;
        const char* text;
    } cases[] = {
        {GPARAM_DELAY_SAMPLES, 0, "OFF"},
        {GPARAM_DELAY_SAMPLES, 1, "1"},
        {GPARAM_DELAY_SAMPLES, 479999, "479999"},
        {GPARAM_DELAY_SAMPLES, 480000, "480000"},
        {GPARAM_DELAY_SAMPLES, 900000, "480000"},
        {GPARAM_HD_SYNC_FREQ, 881, "88.1 MHz"},
        {GPARAM_HD_SYNC_FREQ, 1079, "107.9 MHz"},
        {GPARAM_HD_SYNC_FREQ, 5, "88.1 MHz"},
        {GPARAM_HD_SYNC_FREQ, 4000, "107.9 MHz"},
        {GPARAM_MPX_MC_ADDR, 0xEF000001, "EF000001"},
        {GPARAM_FOLLOW_FLAGS, 0x3F, "0000003F"},
        {GPARAM_RMT_PW_IN, 0xDEADBEEF, "DEADBEEF"},
        {GPARAM_MPX_MC_PORT, 50100, "50100"},
        {GPARAM_FM_FREQ, 12, "7.8k dev"},
        {GPARAM_HD_SYNC_OFFSET, 0, "-8"},
        {GPARAM_HD_SYNC_OFFSET, 8, "0"},
        {GPARAM_RDS_LEVEL, 35, "3.5 %"},
        {0x0204, 1, "In"},
        {0x0999, 0, "????????"},
    };
    // value_text formats the value it is handed, so no global has to be set first.
    for (const Case& c : cases)
        EXPECT_STREQ(g.value_text(c.id, c.v).c_str(), c.text) << c.id << " " << c.v;

    // The stored address shows in dotted form, while value_text above gives hex for the same id.
    // The default 0xEFC0BF00 splits into EF, C0, BF and 00, which are 239, 192, 191 and 0.
    EXPECT_STREQ(g.current_text(GPARAM_MPX_MC_ADDR).c_str(), "239.192.191.0");
    g.set_int(GPARAM_MPX_MC_ADDR, 0xEFFFFFFF, SRC_LOCAL); // clamps to .254
    EXPECT_STREQ(g.current_text(GPARAM_MPX_MC_ADDR).c_str(), "239.255.255.254");
    EXPECT_STREQ(g.current_text(GPARAM_HD_SYNC_FREQ).c_str(), "88.1 MHz");
    EXPECT_STREQ(g.map_name(0x0202).c_str(), "FM FREQ ");

    struct Time {
        uint32_t samples;
        const char* text;
    } times[] = {{0, "OFF"},
                 {1, "0.000021"},
                 {240000, "5.000000"},
                 {480000, "10.0000S"},
                 {480001, "10.0000S"}};
    // The times follow from 48000 samples a second: 240000 / 48000 is 5 seconds, and one sample is
    // about 0.000021. From ten seconds on, two decimals give way to the extra digit and the S,
    // which keeps the text at eight characters.
    for (const Time& t : times)
        EXPECT_STREQ(GLOBALS::delay_time_text(t.samples).c_str(), t.text) << t.samples;
}

TEST(GLOBALS, HandlerHearsChangesWithTheirSource) {
    // Declared before the globals because their handler holds a reference to it.
    std::vector<std::pair<uint16_t, uint8_t>> heard;
    GLOBALS g([&](uint16_t id, uint8_t source) {
        heard.emplace_back(id, source);
        return 0;
    });
    // The flags start with all bits set, so this write changes nothing: the setter answers 0 and
    // the handler stays silent. A change answers 1.
    EXPECT_EQ(g.set_int(GPARAM_FOLLOW_FLAGS, 0xFFFFFFFF, SRC_LOCAL), 0); // unchanged
    EXPECT_EQ(g.set_int(GPARAM_FOLLOW_FLAGS, 1, SRC_LOCAL), 1);
    EXPECT_EQ(g.set_float(GPARAM_RDS_LEVEL, 2.0f, SRC_PROCESSOR), 1);
    EXPECT_EQ(g.set_bool(0x1000, true, SRC_LOCAL), 1);
    EXPECT_EQ(g.set(0x3100, 1, SRC_LOCAL), -1); // a preset id
    // Five writes leave three entries, in call order and each with its caller's source. The
    // unchanged write and the refused preset id are absent.
    EXPECT_EQ(heard, (std::vector<std::pair<uint16_t, uint8_t>>{{GPARAM_FOLLOW_FLAGS, SRC_LOCAL},
                                                                {GPARAM_RDS_LEVEL, SRC_PROCESSOR},
                                                                {0x1000, SRC_LOCAL}}));
    EXPECT_FLOAT_EQ(g.float_value(GPARAM_RDS_LEVEL), 2.0f);
}

} // namespace
