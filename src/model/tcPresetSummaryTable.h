#pragma once
// The processor's 160 preset summaries as a program around the processor interface keeps them:
// a locked table, so the receive thread's reports and a caller's edits never tear a summary.
//
// Thread contract: every member from any thread.

#include "tsPresetSummary.h"

#include <array>
#include <functional>
#include <mutex>

class tcPresetSummaryTable {
public:
    tcPresetSummaryTable() { clear(); }

    // An empty slot's summary for a slot outside 0..159.
    tsPresetSummary get(int slot) const;
    // A slot outside 0..159 is ignored.
    void set(int slot, const tsPresetSummary& summary);
    // Every slot empty.
    void clear();
    // Changes one summary in place under the lock.
    void update(int slot, const std::function<void(tsPresetSummary&)>& edit);

private:
    mutable std::mutex m_mutex;
    std::array<tsPresetSummary, tsPresetSummary::NUM_SLOTS> m_table;
};
