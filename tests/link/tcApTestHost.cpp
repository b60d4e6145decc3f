/*
 * Stores what the interface reports and lets a test read it back from another thread. Changes to
 * the live settings and globals run through callbacks into the dirty sets, summaries go to their
 * own table, and other notifications become short strings in one ordered log. A notification that
 * carries data stores it first and logs it second, so a test that sees the entry can read the
 * data.
 */
#include "tcApTestHost.h"

#include <cstdio>

// The callbacks capture this and use the dirty sets, which are declared before the live records
// and so exist first and are destroyed last.
tcApTestHost::tcApTestHost()
    : m_map_settings(tcParamTable::presets()), m_gui_settings(tcParamTable::presets()),
      m_map_globals(tcParamTable::globals()), m_gui_globals(tcParamTable::globals()),
      m_live([this](uint16_t id, uint16_t slot, uint8_t source) {
          tcLiveSettingsDirty::route_settings_change(m_map_settings, m_gui_settings, id, slot,
                                                     source);
          return 0;
      }),
      m_globals([this](uint16_t id, uint8_t source) {
          tcLiveSettingsDirty::route_globals_change(m_map_globals, m_gui_globals, id, source);
          return 0;
      }) {}

tsPresetSummary tcApTestHost::preset_summary(int slot) const {
    return m_table.get(slot);
}

void tcApTestHost::set_preset_summary(int slot, const tsPresetSummary& summary) {
    m_table.set(slot, summary);
}

void tcApTestHost::clear_preset_summaries() {
    m_table.clear();
    // Counted after the clear, so whoever sees the new count finds the clear already done.
    ++m_clears;
}

void tcApTestHost::update_preset_summary(int slot,
                                         const std::function<void(tsPresetSummary&)>& edit) {
    m_table.update(slot, edit);
}

void tcApTestHost::coproc_connected(bool up) {
    note(up ? "coproc 1" : "coproc 0");
}

void tcApTestHost::sgmap_version_update(int channel, int version) {
    note("sgmap " + std::to_string(channel) + " " + std::to_string(version));
}

void tcApTestHost::set_coproc_mac(const uint8_t mac[6]) {
    {
        // The inner block releases the mutex before note() locks it again; it is not recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::copy(mac, mac + 6, m_mac.begin());
    }
    note("mac");
}

void tcApTestHost::set_gui_client(int kind, const tsGuiClient& client) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Other kinds are logged but not stored.
        if (kind == 0 || kind == 1) {
            m_gui[kind] = client;
            m_gui_set[kind] = true;
        }
    }
    note("gui " + std::to_string(kind));
}

void tcApTestHost::add_event_log(const char* text) {
    note(std::string("log ") + text);
}

void tcApTestHost::local_mac(uint8_t mac[6]) const {
    const uint8_t m[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::copy(m, m + 6, mac);
}

std::vector<std::string> tcApTestHost::calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

size_t tcApTestHost::call_count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}

std::array<uint8_t, 6> tcApTestHost::coproc_mac() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mac;
}

// Returns false and leaves out untouched for a kind out of range or not yet set.
bool tcApTestHost::gui_client(int kind, tsGuiClient* out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (kind < 0 || kind > 1 || !m_gui_set[kind])
        return false;
    *out = m_gui[kind];
    return true;
}

void tcApTestHost::note(std::string call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
}

// Every grab shares one record, which this object keeps owning. Other slots get null.
tcSettings* tcTestPresetWaits::grab_record(int slot) {
    return m_grab_slot.load() == slot ? &record : nullptr;
}

void tcTestPresetWaits::grab_complete(int slot) {
    // The waiting slot is not cleared, so grab_record keeps answering for it until wait_grab
    // changes it.
    grab_done.store(slot);
}

void tcTestPresetWaits::summary_arrived(int slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_summaries.push_back(slot);
}

std::vector<int> tcTestPresetWaits::summaries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_summaries;
}
