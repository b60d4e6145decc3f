/*
 * Keeps the summaries behind one mutex: readers get a copy and never a reference into the table,
 * and writers replace or edit an entry while the lock is held.
 */
#include "tcPresetSummaryTable.h"

namespace {
bool in_range(int slot) {
    return slot >= 0 && slot < tsPresetSummary::NUM_SLOTS;
}
} // namespace

tsPresetSummary tcPresetSummaryTable::get(int slot) const {
    tsPresetSummary s;
    s.clear_slot();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (in_range(slot))
        s = m_table[size_t(slot)];
    return s;
}

void tcPresetSummaryTable::set(int slot, const tsPresetSummary& summary) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (in_range(slot))
        m_table[size_t(slot)] = summary;
}

void tcPresetSummaryTable::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (tsPresetSummary& s : m_table)
        s.clear_slot();
}

void tcPresetSummaryTable::update(int slot, const std::function<void(tsPresetSummary&)>& edit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The edit runs with the non-recursive mutex held, so it must not call back into this table.
    if (in_range(slot) && edit)
        edit(m_table[size_t(slot)]);
}
