/*
 * Routes each read and write by id to the record that holds it, without keeping any value itself.
 * Preset calls fetch the live record anew through live(), global calls use the pointer given at
 * construction, and types and names come from the static parameter tables, so they work with no
 * record at all. When a record is absent, reads give neutral values and setters give −1, which
 * keeps callers free of null checks.
 */
#include "tcGSVmap.h"

#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcParamTable.h"

namespace {
// Setters answer 0 for a write made or not needed, −1 for a refused one.
int result(int rc) {
    // Folds any non-negative code of the record into 0, so callers only need to test the sign.
    return rc < 0 ? -1 : 0;
}
} // namespace

// Null when there is no live settings object or it has no record to give; the preset methods that
// use it test for that.
SETTINGS* tcGSVmap::live() const {
    return m_live ? m_live->settings(0) : nullptr;
}

bool tcGSVmap::is_global(uint16_t id) const {
    return tcParamTable::globals().find(id) != nullptr;
}

// Defined as the opposite of is_global(), so an id in neither table counts as preset and each id
// gets exactly one answer.
bool tcGSVmap::is_preset(uint16_t id) const {
    return !is_global(id);
}

int tcGSVmap::preset_type(uint16_t id) const {
    return tcParamTable::presets().type(id);
}

const char* tcGSVmap::preset_name(uint16_t id) const {
    return tcParamTable::presets().name(id);
}

tcGString tcGSVmap::preset_text(uint16_t id) const {
    SETTINGS* s = live();
    // The placeholder shows that no value is known, where an empty text could pass for a real one.
    return s ? s->current_text(id) : tcGString("????????");
}

uint32_t tcGSVmap::preset_int(uint16_t id) const {
    SETTINGS* s = live();
    return s ? s->current(id) : 0;
}

uint32_t tcGSVmap::preset_min(uint16_t id) const {
    SETTINGS* s = live();
    return s ? s->min(id) : 0;
}

uint32_t tcGSVmap::preset_max(uint16_t id) const {
    SETTINGS* s = live();
    return s ? s->max(id) : 0;
}

int tcGSVmap::set_preset_int(uint16_t id, uint32_t value) {
    SETTINGS* s = live();
    // A missing record fails like a refused write, so tcEditDoor, which tests for a negative
    // result, records nothing.
    return s ? result(s->set_int(id, value, SRC_LOCAL)) : -1;
}

float tcGSVmap::preset_float(uint16_t id) const {
    SETTINGS* s = live();
    return s ? s->float_value(id) : 0.0f;
}

float tcGSVmap::preset_float_min(uint16_t id) const {
    SETTINGS* s = live();
    return s ? s->float_min(id) : 0.0f;
}

float tcGSVmap::preset_float_max(uint16_t id) const {
    SETTINGS* s = live();
    return s ? s->float_max(id) : 0.0f;
}

int tcGSVmap::set_preset_float(uint16_t id, float value) {
    SETTINGS* s = live();
    return s ? result(s->set_float(id, value, SRC_LOCAL)) : -1;
}

bool tcGSVmap::preset_bool(uint16_t id) const {
    SETTINGS* s = live();
    return s && s->bool_value(id);
}

int tcGSVmap::set_preset_bool(uint16_t id, bool value) {
    SETTINGS* s = live();
    return s ? result(s->set_bool(id, value, SRC_LOCAL)) : -1;
}

uint32_t tcGSVmap::preset_current(uint16_t id) const {
    // Both names read the record's current(); for a float that is the step, not the float value.
    return preset_int(id);
}

int tcGSVmap::set_preset_current(uint16_t id, uint32_t value) {
    SETTINGS* s = live();
    // Takes the raw value as preset_current() returns it, whatever the parameter's type. Undo
    // depends on this pair: a value read by one can be written back by the other.
    return s ? result(s->set(id, value, SRC_LOCAL)) : -1;
}

int tcGSVmap::global_type(uint16_t id) const {
    return tcParamTable::globals().type(id);
}

const char* tcGSVmap::global_name(uint16_t id) const {
    return tcParamTable::globals().name(id);
}

tcGString tcGSVmap::global_text(uint16_t id) const {
    return m_globals ? m_globals->current_text(id) : tcGString("????????");
}

tcGString tcGSVmap::preset_value_text(uint16_t id, uint32_t value) const {
    SETTINGS* s = live();
    // Empty, not the placeholder of preset_text(), because callers match typed input against this
    // text.
    return s ? s->value_text(id, value) : tcGString();
}

tcGString tcGSVmap::global_value_text(uint16_t id, uint32_t value) const {
    return m_globals ? m_globals->value_text(id, value) : tcGString();
}

uint32_t tcGSVmap::global_int(uint16_t id) const {
    return m_globals ? m_globals->current(id) : 0;
}

uint32_t tcGSVmap::global_min(uint16_t id) const {
    return m_globals ? m_globals->min(id) : 0;
}

bool tcGSVmap::global_bool(uint16_t id) const {
    // Reads false both for a stored false and for an absent record.
    return m_globals && m_globals->bool_value(id);
}

int tcGSVmap::set_global_bool(uint16_t id, bool value) {
    return m_globals ? result(m_globals->set_bool(id, value, SRC_LOCAL)) : -1;
}

uint32_t tcGSVmap::global_current(uint16_t id) const {
    return global_int(id);
}

uint32_t tcGSVmap::global_max(uint16_t id) const {
    return m_globals ? m_globals->max(id) : 0;
}

int tcGSVmap::set_global_current(uint16_t id, uint32_t value) {
    // The global counterpart of set_preset_current(): raw value in, no conversion by type here.
    return m_globals ? result(m_globals->set(id, value, SRC_LOCAL)) : -1;
}
