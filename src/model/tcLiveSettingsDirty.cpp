/*
 * Keeps one flag byte per table row and turns a change with its source into marks and signal bits.
 * A change handler calls a route function, which marks one or both sets and says which signals to
 * emit; the receiver later calls take_all() to collect and clear the marked ids. Ids become row
 * positions through the table, which is read without the lock because it does not change.
 */
#include "tcLiveSettingsDirty.h"

#include "tcParamRecord.h"

tcLiveSettingsDirty::tcLiveSettingsDirty(const tcParamTable& table)
    : m_table(table), m_dirty(table.count(), 0) {}

int tcLiveSettingsDirty::mark(uint16_t slot, uint16_t id) {
    const int i = m_table.index_of(id);
    if (slot >= SLOT_COUNT || i < 0)
        return -1;
    tcMutexLocker hold(m_lock);
    // Read before the byte is set, under the same lock, so of two threads marking one clear id
    // just one gets 1.
    const int was_clear = m_dirty[size_t(i)] == 0;
    m_dirty[size_t(i)] = 1;
    return was_clear;
}

int tcLiveSettingsDirty::clear(uint16_t slot, uint16_t id) {
    const int i = m_table.index_of(id);
    if (slot >= SLOT_COUNT || i < 0)
        return -1;
    tcMutexLocker hold(m_lock);
    m_dirty[size_t(i)] = 0;
    return 0;
}

int tcLiveSettingsDirty::test(uint16_t slot, uint16_t id) const {
    const int i = m_table.index_of(id);
    if (slot >= SLOT_COUNT || i < 0)
        return -1;
    tcMutexLocker hold(m_lock);
    return m_dirty[size_t(i)] != 0;
}

std::vector<uint16_t> tcLiveSettingsDirty::take_all(uint16_t slot) {
    std::vector<uint16_t> ids;
    if (slot >= SLOT_COUNT)
        return ids;
    tcMutexLocker hold(m_lock);
    for (size_t i = 0; i < m_dirty.size(); i++) {
        if (m_dirty[i]) {
            // Cleared in the same locked pass that collects the id, so a mark made after the walk
            // stays for the next one.
            m_dirty[i] = 0;
            ids.push_back(m_table.row(uint32_t(i)).id);
        }
    }
    return ids;
}

int tcLiveSettingsDirty::route_settings_change(tcLiveSettingsDirty& map_set,
                                               tcLiveSettingsDirty& gui_set, uint16_t id,
                                               uint16_t slot, uint8_t source) {
    switch (source) {
    case SRC_LOCAL:
    case SRC_BULK:
        // With both sets built over the same table, a bad id fails at the first mark and the
        // second set is not touched.
        if (map_set.mark(slot, id) < 0 || gui_set.mark(slot, id) < 0)
            return -1;
        return DIRTY_SIGNAL_MAP | DIRTY_SIGNAL_GUI;
    case SRC_PROCESSOR:
        // The processor already has this value: redraw only, never echo it back.
        if (gui_set.mark(slot, id) < 0)
            return -1;
        return DIRTY_SIGNAL_GUI;
    default:
        return DIRTY_SIGNAL_NONE;
    }
}

int tcLiveSettingsDirty::route_globals_change(tcLiveSettingsDirty& map_set,
                                              tcLiveSettingsDirty& gui_set, uint16_t id,
                                              uint8_t source) {
    switch (source) {
    // SRC_BULK has no case here, so for globals it falls to the default and marks nothing.
    case SRC_LOCAL:
        if (map_set.mark(0, id) < 0 || gui_set.mark(0, id) < 0)
            return -1;
        return DIRTY_SIGNAL_MAP | DIRTY_SIGNAL_GUI;
    case SRC_PROCESSOR:
        if (gui_set.mark(0, id) < 0)
            return -1;
        return DIRTY_SIGNAL_GUI;
    default:
        return DIRTY_SIGNAL_NONE;
    }
}
