#pragma once
// The one door through which every control reads and writes a parameter by id. Preset ids
// address the live preset record, global ids the global record; every write is an edit made
// in this application. tcGSVmap is the implementation over the live records; tests and tools
// supply their own.
//
// Every operation is pure, reads included: a door that wraps another (tcEditDoor) cannot be
// built until it passes each one on, so a read added here never silently answers empty
// through a wrapper. Keep it so: no default bodies.
//
// Thread contract: GUI thread (the live records take their own locks).

#include "tcGString.h"

#include <cstdint>

class tcGSVmapBase {
public:
    static constexpr uint16_t NO_ID = 0xFFFF;

    virtual ~tcGSVmapBase() = default;

    virtual bool is_preset(uint16_t id) const = 0; // also true for unknown ids
    virtual bool is_global(uint16_t id) const = 0;
    // Parameters are not looked up by name through the live door (it answers NO_ID).
    virtual uint16_t id_by_name(const char* name) const = 0;

    // Preset parameters. Failing setters return −1 (unknown id, wrong type), else 0.
    virtual int preset_type(uint16_t id) const = 0;
    virtual const char* preset_name(uint16_t id) const = 0;
    virtual tcGString preset_text(uint16_t id) const = 0;
    virtual uint32_t preset_int(uint16_t id) const = 0; // a bool reads 0/1
    virtual uint32_t preset_min(uint16_t id) const = 0; // step for floats
    virtual uint32_t preset_max(uint16_t id) const = 0; // step for floats
    virtual int set_preset_int(uint16_t id, uint32_t value) = 0;
    virtual float preset_float(uint16_t id) const = 0;
    virtual float preset_float_min(uint16_t id) const = 0;
    virtual float preset_float_max(uint16_t id) const = 0;
    virtual int set_preset_float(uint16_t id, float value) = 0;
    virtual bool preset_bool(uint16_t id) const = 0;
    virtual int set_preset_bool(uint16_t id, bool value) = 0;
    virtual uint32_t preset_current(uint16_t id) const = 0; // step for floats
    virtual int set_preset_current(uint16_t id, uint32_t value) = 0;

    // Global parameters.
    virtual int global_type(uint16_t id) const = 0;
    virtual const char* global_name(uint16_t id) const = 0;
    virtual tcGString global_text(uint16_t id) const = 0;
    virtual uint32_t global_int(uint16_t id) const = 0;
    virtual uint32_t global_min(uint16_t id) const = 0;
    virtual bool global_bool(uint16_t id) const = 0;
    virtual int set_global_bool(uint16_t id, bool value) = 0;
    virtual uint32_t global_current(uint16_t id) const = 0;
    virtual uint32_t global_max(uint16_t id) const = 0;
    virtual int set_global_current(uint16_t id, uint32_t value) = 0;

    // Display text of any value (a step for floats) as a display would show it, for reading
    // typed values back; empty where a door cannot tell.
    virtual tcGString preset_value_text(uint16_t id, uint32_t value) const = 0;
    virtual tcGString global_value_text(uint16_t id, uint32_t value) const = 0;

    virtual int tweeker_page() const = 0; // the live door: always 0
};
