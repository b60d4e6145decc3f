#pragma once
// A dirty set: one byte per parameter of a definition table, by table position, marking
// values still to be handled. The application keeps four: values to send to the processor
// ("map" sets) and controls to redraw ("screen" sets), for the presets and for the globals.
// A byte stays set until a walk takes it, so any number of edits of one parameter before the
// walk runs send one value (the value current at the walk).
// Thread contract: each set has its own lock, held only for a mark, a clear, a test or one walk;
// any thread may call any function. There is one slot, 0; any other slot is refused.

#include "tcMutex.h"
#include "tcParamTable.h"

#include <cstdint>
#include <vector>

// Which queued signals a change handler must emit.
enum teDirtySignals : int {
    DIRTY_SIGNAL_NONE = 0,
    DIRTY_SIGNAL_MAP = 0x01, // sig_map_settings_dirty(slot) / sig_map_globals_dirty()
    DIRTY_SIGNAL_GUI = 0x02, // sig_gui_settings_dirty(slot) / sig_gui_globals_dirty()
};

class tcLiveSettingsDirty {
public:
    static constexpr uint16_t SLOT_COUNT = 1;

    // A set over the rows of table (tcParamTable::presets() or tcParamTable::globals()).
    explicit tcLiveSettingsDirty(const tcParamTable& table);
    tcLiveSettingsDirty(const tcLiveSettingsDirty&) = delete;
    tcLiveSettingsDirty& operator=(const tcLiveSettingsDirty&) = delete;

    const tcParamTable& table() const { return m_table; }

    // 1 when the byte was clear before, 0 when it was already set; -1 for a bad slot or id.
    int mark(uint16_t slot, uint16_t id);
    // 0, or -1 for a bad slot or id.
    int clear(uint16_t slot, uint16_t id);
    // 1 set, 0 clear, -1 for a bad slot or id.
    int test(uint16_t slot, uint16_t id) const;
    // The walk: clears every set byte and returns those ids in table order. Read each value
    // after this returns, so that an edit racing the walk is either taken now with its new
    // value or marks the byte again for the next walk.
    std::vector<uint16_t> take_all(uint16_t slot);

    // The settings change rule of the live presets record: sources SRC_LOCAL and SRC_BULK mark
    // both sets and need both signals; SRC_PROCESSOR marks the screen set only and needs the
    // screen signal; other sources change nothing. Returns teDirtySignals bits, or -1 for a
    // bad slot or id (nothing marked).
    static int route_settings_change(tcLiveSettingsDirty& map_set, tcLiveSettingsDirty& gui_set,
                                     uint16_t id, uint16_t slot, uint8_t source);
    // The same rule for the globals record: SRC_LOCAL marks both sets (map signal, then screen
    // signal); SRC_PROCESSOR marks the screen set; other sources change nothing.
    static int route_globals_change(tcLiveSettingsDirty& map_set, tcLiveSettingsDirty& gui_set,
                                    uint16_t id, uint8_t source);

private:
    const tcParamTable& m_table;
    mutable tcMutex m_lock;
    std::vector<uint8_t> m_dirty;
};
