#pragma once
// What the processor interface needs from the program around it: the shared settings model,
// the preset summary table, the network records and the application-wide notifications. The
// application globals implement it; tests and tools supply their own.
//
// Thread contract: every member may be called from the interface's receive thread; an
// implementation guards its own state and reaches GUI objects only through queued signals.

#include "tsPresetSummary.h"

#include <cstdint>
#include <functional>

class GLOBALS;
class tcLiveSettings;
class tcLiveSettingsDirty;

// One front-panel GUI client as the processor's GUI table describes it.
struct tsGuiClient {
    uint8_t mac[6] = {};
    uint32_t ipv4 = 0; // as carried on the wire (little-endian u32)
    uint16_t version_major = 0;
    uint16_t version_minor = 0;
    uint16_t version_build = 0;
    char text1[20] = {}; // software date; the 20th byte is always 0
    char text2[20] = {}; // software time; the 20th byte is always 0
    uint8_t client_type = 0;
    uint8_t flag_b = 0;
    uint8_t flag_a = 0;
    uint32_t process_id = 0;
};

class tcApIfaceHost {
public:
    virtual ~tcApIfaceHost() = default;

    // True from the moment the application starts to close: nothing is sent any more and
    // receive handlers return at once.
    virtual bool shutting_down() const = 0;

    // The shared settings model (never null while the interface exists).
    virtual tcLiveSettings* live_settings() const = 0;
    virtual GLOBALS* globals_record() const = 0;
    // Values to send to the processor (the "map" dirty sets).
    virtual tcLiveSettingsDirty* map_settings_dirty() const = 0;
    virtual tcLiveSettingsDirty* map_globals_dirty() const = 0;

    // The processor's 160 preset summaries (the implementation locks them).
    virtual tsPresetSummary preset_summary(int slot) const = 0;
    virtual void set_preset_summary(int slot, const tsPresetSummary& summary) = 0;
    virtual void clear_preset_summaries() = 0;
    // Changes one summary in place under the table's lock (rename, lock, delete), so that a
    // GUI-thread write of the same slot is never lost between a read and a write.
    virtual void update_preset_summary(int slot,
                                       const std::function<void(tsPresetSummary&)>& edit) = 0;

    // The TCP link to the co-processor came up (true) or went (false).
    virtual void coproc_connected(bool up) = 0;
    // The processor's current settings changed their summary: (channel, map version).
    virtual void sgmap_version_update(int channel, int version) = 0;
    // The co-processor's MAC address (netinfo): store it under the globals' lock and hand it to
    // the GUI-to-GUI interface as the group MAC.
    virtual void set_coproc_mac(const uint8_t mac[6]) = 0;
    // A front-panel GUI of the processor: kind 0 left, 1 right.
    virtual void set_gui_client(int kind, const tsGuiClient& client) = 0;
    // Appends one line to the processor event log ("Connect to CoProcessor").
    virtual void add_event_log(const char* text) = 0;

    // Identity of this application for the GUI id message.
    virtual void local_mac(uint8_t mac[6]) const = 0;
    virtual uint32_t process_id() const = 0;
};
