// The simulator's preset slots: the factory content, a store read back value for value, take
// with and without follow groups, and the housekeeping a locked slot refuses.
#include "n8sim_client_test.h"

#include "tcGlobals.h"
#include "tcParamTable.h"
#include "tcSimPresets.h"

#include <cstring>
#include <set>
#include <string>

using namespace tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

// Checks a simulator's numbered preset slots at two levels. The N8SimFactoryPresets cases call the
// factory list functions directly and need no running simulator; the fixture cases start one, open
// sessions a and b and drive it with frames. There the usual path is that a sends, a or b waits
// until its count of one message kind passes a baseline, and the parsed answer is compared with
// the state that proc() holds in the same process. A baseline therefore has to be read before the
// frame that raises it is sent. Settings records filled locally are the reference for both values
// and CRCs.
class N8SimPresets : public tcSimFixture {};

// The result is used both as list index and as slot number, since factory preset i sits in slot i.
// An unknown name records a failure without ending the test, and the caller carries on with preset
// 0, so later mismatches in the same test may only follow from that.
int factory_index(const char* name) {
    const auto& list = sim_factory_preset_list();
    for (size_t i = 0; i < list.size(); i++) {
        if (std::strcmp(list[i].name, name) == 0)
            return int(i);
    }
    ADD_FAILURE() << "no factory preset " << name;
    return 0;
}

// The rule for preset names that users type: 1 to 40 characters of letters, digits, spaces
// and "~!@#$%^&()_-+={}[];,", not starting or ending with a space.
bool valid_preset_name(const std::string& n) {
    // The empty test has to come first: front() and back() are undefined on an empty string.
    if (n.empty() || n.size() > 40 || n.front() == ' ' || n.back() == ' ')
        return false;
    for (char ch : n) {
        // The cast matters because isalnum is undefined for negative values other than EOF, which
        // is what a plain char above 127 becomes where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != ' ' &&
            !std::strchr("~!@#$%^&()_-+={}[];,", ch))
            return false;
    }
    return true;
}

// The buffer is one byte longer than NAME_LEN, which leaves room for a terminator behind a name
// that fills the whole field.
std::string name_of(const tsPresetSummary& s) {
    char text[tsPresetSummary::NAME_LEN + 1];
    s.name_text(text);
    return text;
}

// Reinterprets the bits of the raw value instead of converting the number: raw 0x3F800000 gives
// 1.0f. The memcpy does this without breaking the aliasing rules.
float float_of(const tsValueEntry& e) {
    float v;
    std::memcpy(&v, &e.raw, sizeof v);
    return v;
}

} // namespace

TEST(N8SimFactoryPresets, AreNamedLockedAndDistinctAsShipped) {
    const auto& list = sim_factory_preset_list();
    ASSERT_GE(list.size(), 30u);
    const std::vector<tsSimSlot> slots = sim_factory_slots();
    ASSERT_EQ(slots.size(), size_t(tsPresetSummary::NUM_SLOTS));

    // insert().second is false for an element already in the set, which is how a repeated name or
    // CRC is caught in a single pass.
    std::set<std::string> names;
    std::set<uint32_t> crcs;
    int locks[4] = {};
    for (size_t i = 0; i < list.size(); i++) {
        const tsSimSlot& slot = slots[i];
        EXPECT_TRUE(valid_preset_name(list[i].name)) << list[i].name;
        EXPECT_TRUE(names.insert(list[i].name).second) << "twice: " << list[i].name;
        EXPECT_GT(std::strlen(list[i].character), 10u);
        EXPECT_EQ(name_of(slot.summary), list[i].name);
        EXPECT_EQ(slot.summary.valid, 1);
        EXPECT_EQ(slot.summary.lock, list[i].lock);
        EXPECT_EQ(slot.summary.map_flag, list[i].map_flag);
        // This one is an ASSERT because the lock is the index into locks[4] on the next line; a
        // value of 4 or more would write past the array.
        ASSERT_LT(list[i].lock, 4);
        locks[list[i].lock]++;

        // The summary's CRCs are those the shared settings record computes from the values.
        tcSettings rec;
        // The record is new in each pass, so no value of the preset before can leak into the
        // comparison.
        sim_apply_factory_preset(int(i), rec);
        EXPECT_EQ(sim_values_of(rec), slot.values) << list[i].name;
        const tsSettingsCrcs c = rec.crcs();
        EXPECT_EQ(slot.summary.normal_crc, c.normal.crc);
        EXPECT_EQ(slot.summary.follow_crc, c.follow.crc);
        EXPECT_EQ(slot.summary.secret_crc, c.secret.crc);
        EXPECT_EQ(slot.summary.normal_count, c.normal.count);
        EXPECT_EQ(slot.summary.follow_count, c.follow.count);
        EXPECT_EQ(slot.summary.secret_count, c.secret.count);
        // Just the CRC over the normal values is entered, so two presets that differ only in
        // follow or secret values count as the same and fail here.
        EXPECT_TRUE(crcs.insert(c.normal.crc).second) << "same values as another: " << list[i].name;
    }
    // The first three are minimums, so presets can be added to the list without touching them. The
    // hidden count is exact: a second hidden preset fails.
    EXPECT_GE(locks[tsPresetSummary::UNLOCKED], 10);
    EXPECT_GE(locks[tsPresetSummary::LOCKED], 2);
    EXPECT_GE(locks[tsPresetSummary::FACTORY_LOCKED], 5);
    EXPECT_EQ(locks[tsPresetSummary::HIDDEN], 1);
    for (size_t i = list.size(); i < slots.size(); i++)
        EXPECT_EQ(slots[i].summary.valid, 0) << i;
}

TEST(N8SimFactoryPresets, FormatPresetsDifferWhereTheirFormatsDo) {
    // A few comparisons an engineer would make between the factory presets.
    tcSettings talk, classical, loud, smooth;
    sim_apply_factory_preset(factory_index("News Talk"), talk);
    sim_apply_factory_preset(factory_index("Classical Wide"), classical);
    sim_apply_factory_preset(factory_index("CHR Loud"), loud);
    sim_apply_factory_preset(factory_index("AC Smooth"), smooth);
    // The comparisons below look at the order of two presets and not at their figures, so a preset
    // can be retuned freely as long as the relation holds. The knee is the exception and is
    // compared exactly.
    const uint16_t width = 0x3408, hpf = 0x3112, drive = 0x340E, knee = 0x3502;
    EXPECT_LT(talk.float_value(width), classical.float_value(width));
    EXPECT_GT(talk.float_value(hpf), classical.float_value(hpf));
    EXPECT_GT(loud.float_value(drive), smooth.float_value(drive));
    EXPECT_GT(loud.float_value(PARAM_MB_LIM_DRIVE), classical.float_value(PARAM_MB_LIM_DRIVE));
    EXPECT_EQ(loud.int_value(knee), 1u);   // hard
    EXPECT_EQ(smooth.int_value(knee), 0u); // soft
}

TEST_F(N8SimPresets, AStoredPresetReadsBackWithEveryValueEqual) {
    start();
    auto a = session();
    auto b = session();
    const int slot = 100;
    // The slot has to start empty, or finding it valid afterwards would not prove that the store
    // did it.
    ASSERT_FALSE(proc().slot_summary(slot).valid);

    tcSettings rec;
    sim_apply_factory_preset(factory_index("Jazz Natural"), rec);
    // One float, one bool and one int are changed, so the round trip covers the three kinds of
    // value and an untouched copy of the factory preset would not do as the answer.
    rec.set_float(PARAM_INP_ANALOG_GAIN, -4.5f, SRC_QUIET);
    rec.set_bool(PARAM_INSERT_ENABLE, true, SRC_QUIET);
    rec.set_int(PARAM_TWEEKER_49, 77, SRC_QUIET);
    tsGenericMsg f{};
    // The values travel first, in two frames, and the summary follows as the frame that gets
    // answered. The callback sends each frame as it is built.
    EXPECT_EQ(build_pset_frames(f, rec, slot, [&](tsGenericMsg& m, int n) { a->send(m, n); }), 2);
    tsSlotSummary item;
    item.slot = slot;
    item.summary.set_name("Late Night Jazz");
    // The test sets just a name and a map flag here, yet checks the answer for valid 1 and for the
    // CRCs of the values sent before.
    item.summary.map_flag = tsPresetSummary::MAP_PRO;
    const int n = build_pset_sum(f, &item, 1);
    // Sessions may already have received slot summaries in their opening reports, so the waits
    // below count from here and not from zero.
    const size_t a_sums = a->count(MSG_PSET_SUM);
    const size_t b_sums = b->count(MSG_PSET_SUM);
    a->send(f, n);

    // The store is answered with the slot's summary, to its sender and to the others.
    ASSERT_TRUE(a->wait_count(MSG_PSET_SUM, a_sums + 1));
    ASSERT_TRUE(b->wait_count(MSG_PSET_SUM, b_sums + 1));
    tsPresetSummary back;
    ASSERT_EQ(pset_sum_at(*a->last(MSG_PSET_SUM), 0, &back), slot);
    EXPECT_EQ(name_of(back), "Late Night Jazz");
    EXPECT_EQ(back.valid, 1);
    EXPECT_EQ(back.map_flag, tsPresetSummary::MAP_PRO);
    EXPECT_EQ(back.normal_crc, rec.crcs().normal.crc);
    EXPECT_EQ(back.secret_crc, rec.crcs().secret.crc);
    EXPECT_TRUE(back == proc().slot_summary(slot));

    // Read back: every value as stored.
    const size_t before = a->count(MSG_PSET);
    a->send_built(build_pset_request, uint8_t(slot));
    ASSERT_TRUE(a->wait_count(MSG_PSET, before + 2));
    tcSettings got;
    const auto blocks = a->of(MSG_PSET);
    // Only frames that came after the request are read. Block numbers start at 1: with before = 0,
    // frames 0 and 1 must carry blocks 1 and 2.
    for (size_t i = before; i < blocks.size(); i++) {
        const tsPsetMsg m = parse_pset(*blocks[i]);
        EXPECT_EQ(m.slot, slot);
        EXPECT_EQ(m.block, i - before + 1);
        EXPECT_EQ(m.blocks, 2);
        // Both blocks are poured into one record, which starts from defaults; a value lost on the
        // way shows up wherever the stored preset differs from its default.
        apply_entries(*blocks[i], PSET_ENTRIES_OFS, m.entries, got, SRC_QUIET);
    }
    EXPECT_EQ(sim_values_of(got), sim_values_of(rec));
}

// A store is taken whatever the slot's lock (a factory install stores over factory presets and
// locks the slot afterwards); every client hears of the new content.
TEST_F(N8SimPresets, AStoreIntoALockedSlotIsTaken) {
    start();
    auto a = session();
    auto b = session();
    const int slot = factory_index("Rock Heavy");
    // Without this premise the test would prove nothing about locks.
    ASSERT_EQ(proc().slot_summary(slot).lock, tsPresetSummary::FACTORY_LOCKED);

    tcSettings rec; // defaults
    tsGenericMsg f{};
    build_pset_frames(f, rec, uint8_t(slot), [&](tsGenericMsg& m, int n) { a->send(m, n); });
    tsSlotSummary item;
    item.slot = uint8_t(slot);
    item.summary.set_name("Overwritten");
    item.summary.valid = 1;
    const int n = build_pset_sum(f, &item, 1);
    const size_t a_sums = a->count(MSG_PSET_SUM);
    const size_t b_sums = b->count(MSG_PSET_SUM);
    a->send(f, n);
    // Waiting for the answer also orders the direct reads of proc() below: the store has been
    // handled by then.
    ASSERT_TRUE(a->wait_count(MSG_PSET_SUM, a_sums + 1));
    tsPresetSummary back;
    pset_sum_at(*a->last(MSG_PSET_SUM), 0, &back);
    EXPECT_EQ(name_of(back), "Overwritten");
    EXPECT_EQ(name_of(proc().slot_summary(slot)), "Overwritten");
    // The CRC of the default record shows that the slot's values were replaced, not just its name.
    EXPECT_EQ(back.normal_crc, rec.crcs().normal.crc);
    ASSERT_TRUE(b->wait_count(MSG_PSET_SUM, b_sums + 1));
}

// A take loads the preset, but in follow mode a group whose flag is set keeps its live values. The
// input gain is the probe for a follow group, and the drive parameter the probe for a value that
// has to load in every case.
TEST_F(N8SimPresets, TakeHoldsTheFollowGroupsOnlyWhenAsked) {
    struct tsCase {
        uint16_t mode;
        uint32_t follow_flags;
        bool input_held;
    };
    // Row one holds the input group, row two flags a different group, and row three sets the input
    // flag but takes in a mode that ignores it.
    const tsCase cases[] = {
        {TAKE_MODE_FOLLOW, FOLLOW_INPUT, true},
        {TAKE_MODE_FOLLOW, FOLLOW_FM_OUT, false},
        {TAKE_MODE_ALL, FOLLOW_INPUT, false},
    };
    const int slot = factory_index("Rock Classic");
    tcSettings preset;
    sim_apply_factory_preset(slot, preset);
    const uint16_t drive = 0x340E; // "AGC/Comp Drv", a normal parameter
    for (const tsCase& tc : cases) {
        // Each row gets a fresh simulator, so neither the flags nor the edited gain of the row
        // before can decide the result.
        start();
        auto a = session();
        auto b = session();
        tsGenericMsg f{};
        GLOBALS g;
        g.set_int(GPARAM_FOLLOW_FLAGS, tc.follow_flags, SRC_QUIET);
        build_globals_frames(f, g, {GPARAM_FOLLOW_FLAGS},
                             [&](tsGenericMsg& m, int n) { a->send(m, n); });
        tcSettings edit;
        edit.set_float(PARAM_INP_ANALOG_GAIN, -10, SRC_QUIET); // follow group "Input"
        build_settings_frames(f, edit, {PARAM_INP_ANALOG_GAIN}, 0,
                              [&](tsGenericMsg& m, int n) { a->send(m, n); });
        // Syncing a makes sure that the flags and the edit have been handled before the take.
        // Syncing b lets the forwarded edit arrive now, so it is not counted among the settings
        // frames of the take.
        ASSERT_TRUE(a->sync());
        ASSERT_TRUE(b->sync());
        const float held = float_of(proc().live_entry(PARAM_INP_ANALOG_GAIN));
        // If the live gain equalled the preset's, holding it and loading it would look the same.
        ASSERT_NE(held, preset.float_value(PARAM_INP_ANALOG_GAIN));

        const size_t infos = b->count(MSG_SETTINGS_INFO);
        const size_t settings = b->count(MSG_SETTINGS);
        a->send_built(build_pset_take, tc.mode, uint16_t(slot), uint16_t(0));
        // Every client hears the new settings, then the summary of what now runs.
        ASSERT_TRUE(b->wait_count(MSG_SETTINGS_INFO, infos + 1));
        // No wait is needed for the two settings frames: they are sent ahead of the info frame, so
        // they must be in once that has been counted.
        EXPECT_EQ(b->count(MSG_SETTINGS), settings + 2);
        const tsSettingsInfoMsg info = parse_settings_info(*b->last(MSG_SETTINGS_INFO));
        EXPECT_EQ(name_of(info.summary), "Rock Classic");

        EXPECT_EQ(float_of(proc().live_entry(PARAM_INP_ANALOG_GAIN)),
                  tc.input_held ? held : preset.float_value(PARAM_INP_ANALOG_GAIN))
            << "mode " << tc.mode << ", follow flags " << tc.follow_flags;
        EXPECT_EQ(float_of(proc().live_entry(drive)), preset.float_value(drive));
        // The summary tells what runs: its CRCs are those of the live values.
        tcSettings live;
        // This replays the settings frames b has received since it connected, in order of arrival.
        // Later values overwrite earlier ones, so the record ends at what b believes is running.
        for (const tsGenericMsg* m : b->of(MSG_SETTINGS))
            apply_entries(*m, SETTINGS_ENTRIES_OFS, parse_settings(*m).entries, live, SRC_QUIET);
        EXPECT_EQ(info.summary.normal_crc, live.crcs().normal.crc);
        EXPECT_EQ(info.summary.follow_crc, live.crcs().follow.crc);
        m_sim->stop();
    }
}

TEST_F(N8SimPresets, HousekeepingIsForwardedAndRefusedForLockedSlots) {
    start();
    auto a = session();
    auto b = session();
    const int open = factory_index("Album Rock");
    const int locked = factory_index("Rock Heavy");
    ASSERT_EQ(proc().slot_summary(open).lock, tsPresetSummary::UNLOCKED);
    const std::string locked_name = name_of(proc().slot_summary(locked));

    // Each step: what a sends, what b is then sent, whether a gets the slot back (refusal).
    struct tsStep {
        const char* what;
        std::function<int(tsGenericMsg&)> build;
        uint16_t forwarded; // 0: nothing
        bool refused;
    };
    // The steps build on each other and cannot be reordered: the open slot is renamed, locked,
    // kept from deletion by that lock, unlocked and finally deleted.
    const tsStep steps[] = {
        {"rename open",
         [&](tsGenericMsg& m) { return build_pset_rename(m, uint8_t(open), "Album Rock 2"); },
         MSG_PSET_RENAME, false},
        {"rename locked",
         [&](tsGenericMsg& m) { return build_pset_rename(m, uint8_t(locked), "Mine now"); }, 0,
         true},
        {"lock open", [&](tsGenericMsg& m) { return build_pset_lock(m, uint8_t(open), 1); },
         MSG_PSET_LOCK, false},
        {"delete it locked",
         [&](tsGenericMsg& m) { return build_pset_delete(m, uint16_t(open), 1); }, 0, true},
        {"unlock", [&](tsGenericMsg& m) { return build_pset_lock(m, uint8_t(open), 0); },
         MSG_PSET_LOCK, false},
        {"delete it", [&](tsGenericMsg& m) { return build_pset_delete(m, uint16_t(open), 1); },
         MSG_PSET_DELETE, false},
        {"lock an empty slot", [&](tsGenericMsg& m) { return build_pset_lock(m, 150, 1); }, 0,
         true},
    };
    for (const tsStep& st : steps) {
        const size_t a_sums = a->count(MSG_PSET_SUM);
        const size_t b_frames = b->frames().size();
        tsGenericMsg f{};
        a->send(f, st.build(f));
        // The sync of a shows that the step has been handled, the one of b that its outcome has
        // arrived. Without both, a frame that is merely late would pass for one not sent.
        ASSERT_TRUE(a->sync()) << st.what;
        ASSERT_TRUE(b->sync()) << st.what;
        EXPECT_EQ(a->count(MSG_PSET_SUM), a_sums + (st.refused ? 1 : 0)) << st.what;
        bool forwarded = false;
        for (size_t i = b_frames; i < b->frames().size(); i++)
            forwarded = forwarded || (st.forwarded && b->frames()[i].msg_id() == st.forwarded);
        EXPECT_EQ(forwarded, st.forwarded != 0) << st.what;
    }
    EXPECT_EQ(name_of(proc().slot_summary(locked)), locked_name);
    EXPECT_FALSE(proc().slot_summary(open).valid);
    // Only the first step may reach b as a rename; had the refused one been forwarded, this would
    // read "Mine now". strnlen is used because a name filling the field need not be terminated.
    const tsPsetRenameMsg r = parse_pset_rename(*b->last(MSG_PSET_RENAME));
    EXPECT_EQ(std::string(r.name, strnlen(r.name, NAME_LEN)), "Album Rock 2");
}

TEST_F(N8SimPresets, TheRunningPresetReportIsForwarded) {
    start();
    auto a = session();
    auto b = session();
    tsPresetSummary s;
    s.set_name("From a file");
    s.map_flag = 7;
    // The opening reports already include a settings info, so one more than the present count is
    // awaited.
    const size_t before = b->count(MSG_SETTINGS_INFO);
    a->send_built(build_settings_info, uint8_t(0), s);
    ASSERT_TRUE(b->wait_count(MSG_SETTINGS_INFO, before + 1));
    EXPECT_EQ(name_of(parse_settings_info(*b->last(MSG_SETTINGS_INFO)).summary), "From a file");
    EXPECT_EQ(proc().current_summary().map_flag, 7);

    // The map version alone moves the running preset's map flag.
    a->send_built(build_sgmap_version, uint16_t(9));
    ASSERT_TRUE(b->wait_count(MSG_SGMAP_VERSION, 1));
    EXPECT_EQ(parse_sgmap_version(*b->last(MSG_SGMAP_VERSION)), 9);
    // The flag goes from the 7 of the report above to 9, without a new summary being sent.
    EXPECT_EQ(proc().current_summary().map_flag, 9);
}
