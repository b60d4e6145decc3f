#pragma once
// A program around the processor interface for tests, benchmarks and fuzzing: the live
// settings wired to the four dirty sets as the application wires them, a locked preset summary
// table, and a record of every notification. Thread-safe like the real host.

#include "tcApIface.h"
#include "tcApIfaceHost.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcPresetSummaryTable.h"
#include "tcSettings.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class tcApTestHost : public tcApIfaceHost {
public:
    tcApTestHost();

    bool shutting_down() const override { return closing.load(); }
    tcLiveSettings* live_settings() const override { return &m_live; }
    GLOBALS* globals_record() const override { return &m_globals; }
    tcLiveSettingsDirty* map_settings_dirty() const override { return &m_map_settings; }
    tcLiveSettingsDirty* map_globals_dirty() const override { return &m_map_globals; }
    tcLiveSettingsDirty* gui_settings_dirty() const { return &m_gui_settings; }
    tcLiveSettingsDirty* gui_globals_dirty() const { return &m_gui_globals; }

    tsPresetSummary preset_summary(int slot) const override;
    void set_preset_summary(int slot, const tsPresetSummary& summary) override;
    void clear_preset_summaries() override;
    void update_preset_summary(int slot,
                               const std::function<void(tsPresetSummary&)>& edit) override;

    void coproc_connected(bool up) override;
    void sgmap_version_update(int channel, int version) override;
    void set_coproc_mac(const uint8_t mac[6]) override;
    void set_gui_client(int kind, const tsGuiClient& client) override;
    void add_event_log(const char* text) override;
    void local_mac(uint8_t mac[6]) const override;
    uint32_t process_id() const override { return 4242; }

    // What the interface told the host, in order ("coproc 1", "sgmap 0 12", "mac ...", ...).
    std::vector<std::string> calls() const;
    size_t call_count() const;
    std::array<uint8_t, 6> coproc_mac() const;
    bool gui_client(int kind, tsGuiClient* out) const;
    int summary_clears() const { return m_clears.load(); }

    std::atomic<bool> closing{false};

private:
    void note(std::string call);

    mutable tcLiveSettingsDirty m_map_settings;
    mutable tcLiveSettingsDirty m_gui_settings;
    mutable tcLiveSettingsDirty m_map_globals;
    mutable tcLiveSettingsDirty m_gui_globals;
    mutable tcLiveSettings m_live;
    mutable GLOBALS m_globals;

    tcPresetSummaryTable m_table;
    mutable std::mutex m_mutex; // guards everything below
    std::vector<std::string> m_calls;
    std::array<uint8_t, 6> m_mac{};
    tsGuiClient m_gui[2];
    bool m_gui_set[2] = {false, false};
    std::atomic<int> m_clears{0};
};

// Grab and push waits as the preset transfer code keeps them: one grab slot at a time.
class tcTestPresetWaits : public tcPresetWaits {
public:
    // -1: no grab waits.
    void wait_grab(int slot) { m_grab_slot.store(slot); }
    tcSettings* grab_record(int slot) override;
    void grab_complete(int slot) override;
    void summary_arrived(int slot) override;

    SETTINGS record;
    std::atomic<int> grab_done{-1};
    std::vector<int> summaries() const;

private:
    std::atomic<int> m_grab_slot{-1};
    mutable std::mutex m_mutex;
    std::vector<int> m_summaries;
};
