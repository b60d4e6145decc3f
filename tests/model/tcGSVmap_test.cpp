/*
 * Checks the value door over real live settings and globals: it picks the record by id, passes
 * writes on as local edits and carries a tweeker's linked moves. A write goes from the door to the
 * live record, whose change handler logs id and source in a list shared by the fixture. The tests
 * then compare that list, and the values read back through the same door.
 */
#include "tcGSVmap.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcParamTable.h"
#include "tcSgMaps.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Write {
    uint16_t id;
    uint8_t source;
};

// Live records whose change handlers log what was written and by whom.
class GSVmapTest : public ::testing::Test {
protected:
    // The handlers capture this and append to writes. The door gets the addresses of the two
    // records, so it reads and changes the same objects the handlers watch.
    GSVmapTest()
        : live([this](uint16_t id, uint16_t, uint8_t source) {
              writes.push_back({id, source});
              return 0;
          }),
          globals([this](uint16_t id, uint8_t source) {
              writes.push_back({id, source});
              return 0;
          }),
          door(&live, &globals) {}

    // Declared before the records so that it is built before their handlers can run and destroyed
    // after them.
    std::vector<Write> writes;
    tcLiveSettings live;
    GLOBALS globals;
    tcGSVmap door;
};
} // namespace

TEST_F(GSVmapTest, RoutesPresetAndGlobalIdsAndWritesAsLocalEdits) {
    EXPECT_TRUE(door.is_global(GPARAM_FOLLOW_FLAGS));
    EXPECT_FALSE(door.is_preset(GPARAM_FOLLOW_FLAGS));
    EXPECT_TRUE(door.is_preset(0x3100));
    EXPECT_TRUE(door.is_preset(0x7777)) << "unknown ids count as preset ids";
    EXPECT_EQ(door.id_by_name("Inp Analog Gain"), tcGSVmapBase::NO_ID);
    EXPECT_STREQ(door.preset_name(0x3100), "Inp Analog Gain");
    EXPECT_EQ(door.preset_type(0x3100), PARAM_TYPE_FLOAT);

    ASSERT_EQ(door.set_preset_float(0x3100, 3.0f), 0);
    EXPECT_FLOAT_EQ(door.preset_float(0x3100), 3.0f);
    // Writing the opposite of the current value makes this a real change whatever the default is.
    ASSERT_EQ(door.set_preset_bool(0x3103, !door.preset_bool(0x3103)), 0);
    ASSERT_EQ(door.set_global_current(GPARAM_FOLLOW_FLAGS, 5), 0);
    EXPECT_EQ(door.global_current(GPARAM_FOLLOW_FLAGS), 5u);
    ASSERT_EQ(writes.size(), 3u);
    for (const Write& w : writes)
        EXPECT_EQ(w.source, SRC_LOCAL);
    EXPECT_EQ(writes[2].id, GPARAM_FOLLOW_FLAGS);

    // Writes the records refuse stay refused through the door.
    EXPECT_EQ(door.set_preset_float(0x7777, 1.0f), -1);
    EXPECT_EQ(door.set_preset_bool(0x3100, true), -1) << "a float is not a bool";
}

TEST_F(GSVmapTest, TweekerMovesLinkedParametersThroughTheLiveRecord) {
    tsSgMap entry;
    entry.numsteps = 3;
    // With these relative offsets, position 2 puts the gain 2 above where it stood at position 0:
    // 3.0 becomes 5.0, and going back to 0 restores 3.0.
    entry.links.push_back(tcSgMaps::build_link(0x3100, "relative", "0,1,2", 0, 0, "", 0, 3));
    ASSERT_EQ(door.set_preset_float(0x3100, 3.0f), 0);
    ASSERT_EQ(door.set_preset_int(tcSgMaps::tweeker_param(1), 0), 0);

    ASSERT_EQ(tcSgMaps::apply(entry, 1, 2, door), 0);
    EXPECT_FLOAT_EQ(door.preset_float(0x3100), 5.0f);
    EXPECT_EQ(door.preset_int(0x3000), 2u);
    ASSERT_EQ(tcSgMaps::apply(entry, 1, 0, door), 0);
    EXPECT_FLOAT_EQ(door.preset_float(0x3100), 3.0f);

    // Near the top of the gain range the move is refused and nothing changes.
    const float top = door.preset_float_max(0x3100);
    // One below the top, the offset of 2 would overshoot by 1. The tweeker's own position must
    // then stay at 0 too, so it never disagrees with the gain.
    ASSERT_EQ(door.set_preset_float(0x3100, top - 1.0f), 0);
    EXPECT_EQ(tcSgMaps::apply(entry, 1, 2, door), -1);
    EXPECT_FLOAT_EQ(door.preset_float(0x3100), top - 1.0f);
    EXPECT_EQ(door.preset_int(0x3000), 0u);
}
