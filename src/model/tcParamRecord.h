#pragma once
// What the preset record (tcSettings) and the globals record (tcGlobals) share: one value map
// per row of a definition table, in table order, and the per-id operations on them.
// Thread contract: every per-id operation holds the record family's process-wide lock for its
// whole duration, including the change notification, so any thread may call them. Raw map
// pointers (map(), map_at()) are only safe while the caller holds lock().

#include "tcGString.h"
#include "tcMutex.h"
#include "tcParamTable.h"
#include "tcValueMaps.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Who made a write; the live records' change handlers decide from it what to mark dirty.
enum teWriteSource : uint8_t {
    SRC_QUIET = 0,     // working record being filled (a preset grabbed from the processor)
    SRC_LOCAL = 2,     // an edit made in this application
    SRC_PROCESSOR = 3, // a value the processor reported
    SRC_BULK = 4,      // a preset recalled or loaded into the record
};

class tcParamRecord {
public:
    virtual ~tcParamRecord() = default;
    tcParamRecord(const tcParamRecord&) = delete;
    tcParamRecord& operator=(const tcParamRecord&) = delete;

    const tcParamTable& table() const { return m_table; }
    // The lock of this record family (shared by all records of the family).
    tcMutex& lock() const { return m_lock; }
    uint32_t count() const { return uint32_t(m_maps.size()); }

    // ---- writes: 1 changed (and notified), 0 unchanged, -1 unknown id or wrong kind ----
    // Float: the step v; int: the value v; bool: v != 0.
    int set(uint16_t id, uint32_t v, uint8_t source);
    // Floats only: the step nearest to x.
    int set_float(uint16_t id, float x, uint8_t source);
    // Ints and bools.
    int set_int(uint16_t id, uint32_t v, uint8_t source);
    // Bools only.
    int set_bool(uint16_t id, bool b, uint8_t source);

    // ---- reads: 0 for an unknown id or a map of another kind; a missing max reads 255 ----
    // Step for floats, value for ints, 0/1 for bools.
    uint32_t current(uint16_t id) const;
    uint32_t min(uint16_t id) const;
    uint32_t max(uint16_t id) const;
    float float_value(uint16_t id) const;
    float float_default(uint16_t id) const;
    float float_min(uint16_t id) const;
    float float_max(uint16_t id) const;
    uint32_t int_value(uint16_t id) const;
    uint32_t int_default(uint16_t id) const;
    uint32_t int_min(uint16_t id) const;
    uint32_t int_max(uint16_t id) const;
    bool bool_value(uint16_t id) const;
    bool bool_default(uint16_t id) const;
    // Step of a float value, changing nothing.
    uint32_t step_of(uint16_t id, float x) const;
    // Name from the definition table, "????????" when unknown.
    const char* table_name(uint16_t id) const { return m_table.name(id); }

    // ---- texts ----
    // Text of value v (a step for floats) of id; "????????" when id has no map.
    virtual tcGString value_text(uint16_t id, uint32_t v) const;
    // Text of the current value of id; "????????" when id has no map.
    virtual tcGString current_text(uint16_t id) const;
    // current_text into buf (always terminated, cut to fit); returns the text's full length.
    size_t copy_current_text(uint16_t id, char* buf, size_t size) const;
    // Name held by the map of id, "???" when id has no map.
    tcGString map_name(uint16_t id) const;
    size_t copy_name(uint16_t id, char* buf, size_t size) const;

    // ---- maps (hold lock() while using them) ----
    MAP_TYPE* map(uint16_t id) const;
    MAP_FLOAT* float_map(uint16_t id) const;
    MAP_INT* int_map(uint16_t id) const;
    MAP_BOOL* bool_map(uint16_t id) const;
    MAP_TYPE* map_at(uint32_t index) const { return m_maps[index].get(); }

protected:
    tcParamRecord(const tcParamTable& table, tcMutex& lock);
    // Called under the lock after a write changed the value of id.
    virtual void changed(uint16_t id, uint8_t source) = 0;
    // Writes without notifying; the caller holds the lock. Returns as the set functions.
    int store(MAP_TYPE* m, uint32_t v);

private:
    const tcParamTable& m_table;
    tcMutex& m_lock;
    std::vector<std::unique_ptr<MAP_TYPE>> m_maps;
};

// Copies text into buf of size bytes, always terminated; returns strlen(text).
size_t tc_copy_text(const tcGString& text, char* buf, size_t size);
