#pragma once
// The live settings: the one SETTINGS record that mirrors what the processor runs, and the
// summary of the preset it came from. Every change of a live value is forwarded to the
// application's change handler, which marks the value dirty (tcLiveSettingsDirty) and raises
// the queued signals.
// Thread contract: the record follows tcSettings (one process-wide lock); the summary is
// guarded by the same lock. The handler runs under that lock on the writing thread.
// There is one slot, 0; any other slot is refused.

#include "tcSettings.h"
#include "tsPresetSummary.h"

#include <cstdint>
#include <functional>

class tcLiveSettings {
public:
    static constexpr uint16_t SLOT_COUNT = 1;

    // (id, slot, source); returns 0 when the source was handled, non-zero otherwise.
    using tfChangeHandler = std::function<int(uint16_t id, uint16_t slot, uint8_t source)>;

    explicit tcLiveSettings(tfChangeHandler handler = {});
    tcLiveSettings(const tcLiveSettings&) = delete;
    tcLiveSettings& operator=(const tcLiveSettings&) = delete;

    // Set it before other threads write the live record.
    void set_change_handler(tfChangeHandler handler);

    // The live record of slot 0; null for any other slot.
    SETTINGS* settings(uint16_t slot);
    const SETTINGS* settings(uint16_t slot) const;

    // Copies the summary out: 0, or -1 for a bad slot.
    int get_summary(uint16_t slot, tsPresetSummary* out) const;
    // Replaces the summary: 0, or -1 for a bad slot or a summary equal to the stored one.
    int set_summary(uint16_t slot, const tsPresetSummary& summary);

    // The settings-to-GUI map version last stored: reported by the processor or announced to
    // it. Replacing the summary leaves it alone, so that a new summary's map flag can be
    // compared with it. 0 for a bad slot.
    uint16_t map_version(uint16_t slot) const;
    // Stores a map version, also as the summary's map flag: 1 when it changed (the processor
    // must be told), 0 when it was already stored, -1 for a bad slot.
    int store_map_version(uint16_t slot, uint16_t version);

private:
    // The live record's change callback: passes (id, slot, source) to the handler.
    static int forward(void* context, uint16_t id, uint16_t slot, uint8_t source);

    tfChangeHandler m_handler;
    tsPresetSummary m_summary;
    uint16_t m_map_version = 0;
    SETTINGS m_settings;
};
