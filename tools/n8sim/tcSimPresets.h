#pragma once
// The simulator's preset store: 160 slots, each a summary and the values of every preset
// parameter, and the factory content a new processor ships with.
//
// Values are kept as the settings record's "current" numbers in table order (the step for
// floats, the value for ints, 0/1 for bools), so a slot costs 2 KB rather than a record of
// 502 maps; a scratch SETTINGS converts to and from the wire's float values.

#include "tcSettings.h"
#include "tsPresetSummary.h"

#include <cstdint>
#include <vector>

struct tsSimSlot {
    tsPresetSummary summary; // valid = 0 for an empty slot
    std::vector<uint32_t> values;
};

// One factory preset as the note lists it.
struct tsFactoryPresetInfo {
    const char* name;
    uint8_t lock;          // tsPresetSummary::teLock
    uint16_t map_flag;     // MAP_FACTORY, or MAP_PRO for the station's own presets
    const char* character; // one line for the people who pick it
};

// The factory presets in slot order, from slot 0.
const std::vector<tsFactoryPresetInfo>& sim_factory_preset_list();

// Writes factory preset index (of the list above) into rec, starting from the defaults.
void sim_apply_factory_preset(int index, tcSettings& rec);

// 160 slots: the factory presets from slot 0 with their CRCs, the rest empty (default values).
std::vector<tsSimSlot> sim_factory_slots();

// rec -> the current numbers in table order, and back (quietly, without notifying).
std::vector<uint32_t> sim_values_of(const tcSettings& rec);
void sim_load_values(tcSettings& rec, const std::vector<uint32_t>& values);

// The three CRCs and counts of rec into s, as the settings record computes them; the fourth
// pair is not ours to fill and stays 0.
void sim_fill_crcs(tsPresetSummary* s, const tcSettings& rec);
