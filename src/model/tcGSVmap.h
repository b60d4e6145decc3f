#pragma once
// The value door over the live records: preset ids read and write the live SETTINGS, global
// ids the GLOBALS record, and every write is an edit made here (source 2), so it is sent to
// the processor and redrawn.
//
// Thread contract: any thread; the records take their own locks.

#include "tcGSVmapBase.h"

class tcLiveSettings;
class GLOBALS;
class SETTINGS;

class tcGSVmap : public tcGSVmapBase {
public:
    // Non-owning: the application globals own both records and outlive this object.
    tcGSVmap(tcLiveSettings* live, GLOBALS* globals) : m_live(live), m_globals(globals) {}

    bool is_preset(uint16_t id) const override;
    bool is_global(uint16_t id) const override;
    uint16_t id_by_name(const char* /*name*/) const override { return NO_ID; }

    int preset_type(uint16_t id) const override;
    const char* preset_name(uint16_t id) const override;
    tcGString preset_text(uint16_t id) const override;
    uint32_t preset_int(uint16_t id) const override;
    uint32_t preset_min(uint16_t id) const override;
    uint32_t preset_max(uint16_t id) const override;
    int set_preset_int(uint16_t id, uint32_t value) override;
    float preset_float(uint16_t id) const override;
    float preset_float_min(uint16_t id) const override;
    float preset_float_max(uint16_t id) const override;
    int set_preset_float(uint16_t id, float value) override;
    bool preset_bool(uint16_t id) const override;
    int set_preset_bool(uint16_t id, bool value) override;
    uint32_t preset_current(uint16_t id) const override;
    int set_preset_current(uint16_t id, uint32_t value) override;

    int global_type(uint16_t id) const override;
    const char* global_name(uint16_t id) const override;
    tcGString global_text(uint16_t id) const override;
    tcGString preset_value_text(uint16_t id, uint32_t value) const override;
    tcGString global_value_text(uint16_t id, uint32_t value) const override;
    uint32_t global_int(uint16_t id) const override;
    uint32_t global_min(uint16_t id) const override;
    bool global_bool(uint16_t id) const override;
    int set_global_bool(uint16_t id, bool value) override;
    uint32_t global_current(uint16_t id) const override;
    uint32_t global_max(uint16_t id) const override;
    int set_global_current(uint16_t id, uint32_t value) override;

    int tweeker_page() const override { return 0; }

private:
    SETTINGS* live() const;

    tcLiveSettings* m_live;
    GLOBALS* m_globals;
};
