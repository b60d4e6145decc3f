#pragma once
// What the processor interface needs around it in the command-line tool: the live settings and
// globals with the dirty sets a set command sends from, and the locked slot table. Nothing is
// shown, so the screen sets of the application are not kept.
//
// Thread contract: every member may be called from the interface's receive thread; the table
// has its own lock, the records the records' lock.

#include "tcApIfaceHost.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcPresetSummaryTable.h"

#include <atomic>

class tcCtlHost : public tcApIfaceHost {
public:
    tcCtlHost();

    bool shutting_down() const override { return closing.load(); }
    tcLiveSettings* live_settings() const override { return &m_live; }
    GLOBALS* globals_record() const override { return &m_globals; }
    tcLiveSettingsDirty* map_settings_dirty() const override { return &m_map_settings; }
    tcLiveSettingsDirty* map_globals_dirty() const override { return &m_map_globals; }

    tsPresetSummary preset_summary(int slot) const override { return m_table.get(slot); }
    void set_preset_summary(int slot, const tsPresetSummary& summary) override {
        m_table.set(slot, summary);
    }
    void clear_preset_summaries() override { m_table.clear(); }
    void update_preset_summary(int slot,
                               const std::function<void(tsPresetSummary&)>& edit) override {
        m_table.update(slot, edit);
    }

    void coproc_connected(bool) override {}
    void sgmap_version_update(int, int) override {}
    void set_coproc_mac(const uint8_t*) override {}
    void set_gui_client(int, const tsGuiClient&) override {}
    void add_event_log(const char*) override {}
    void local_mac(uint8_t mac[6]) const override;
    uint32_t process_id() const override;

    std::atomic<bool> closing{false};

private:
    mutable tcLiveSettingsDirty m_map_settings;
    mutable tcLiveSettingsDirty m_map_globals;
    mutable tcLiveSettings m_live;
    mutable GLOBALS m_globals;
    tcPresetSummaryTable m_table;
};
