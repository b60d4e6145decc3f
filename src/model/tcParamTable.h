#pragma once
// The compiled-in definition tables: 502 preset parameters (what a preset stores) and 23 global
// parameters (box-wide settings), each row giving id, type, name, default, range, scale and
// text, follow groups and the secret mark. Table order is significant: settings records keep
// one value map per row in this order, and iteration follows it.
// Read-only constant data; every function here is safe from any thread.

#include "tcValueTexts.h"

#include <cstdint>
#include <vector>

// Type codes, as exchanged with the processor and printed in exports.
enum teParamType : uint8_t {
    PARAM_TYPE_FLOAT = 1, // held as a step index, exchanged as an IEEE float
    PARAM_TYPE_INT = 2,   // unsigned 32-bit
    PARAM_TYPE_BOOL = 3,  // one byte, 0 or 1
};

// "Follow I/O" groups: a copy with follow mode leaves these parameters alone when their group
// is set in the global "FOLLOW FLAGS".
enum teFollowGroup : uint32_t {
    NO_GROUP = 0,
    FOLLOW_INPUT = 0x01,
    FOLLOW_MPX_OUT = 0x02,
    FOLLOW_FM_OUT = 0x04,
    FOLLOW_HD_OUT = 0x08,
    FOLLOW_ANALOG_LR = 0x10,
    FOLLOW_INSERT = 0x20,
};
// Groups that the follow-group CRC covers; "Insert Point" counts as a normal parameter there.
constexpr uint32_t FOLLOW_CRC_GROUPS = 0x1F;

// How a float parameter maps steps to values.
enum teScaleKind : uint8_t {
    SCALE_NONE = 0,   // int and bool rows
    SCALE_TABLE = 1,  // one step per entry of a value-text table
    SCALE_LINEAR = 2, // equal steps of a given size
    SCALE_LOG = 3,    // a given number of equal ratios
};

constexpr uint16_t PARAM_ID_NONE = 0xFFFF;
constexpr uint32_t SECRET = 1;

// Copy modes of settings records.
enum teCopyMode : int {
    COPY_ALL = 0x00,
    COPY_REFUSE = 0x01, // never copies; kept because callers pass it through
    COPY_FOLLOW = 0x02, // skip parameters whose groups are set in "FOLLOW FLAGS"
};

// Ids that code refers to by name.
enum teParamId : uint16_t {
    PARAM_TWEEKER_00 = 0x3000,
    PARAM_TWEEKER_49 = 0x3031,
    PARAM_INP_ANALOG_GAIN = 0x3100,
    PARAM_COMP_MSTR_FILL = 0x3402,
    PARAM_AGC_FRZ_THR = 0x3438,
    PARAM_MB_LIM_DRIVE = 0x3501,
    PARAM_FM_ST_W_LIMITER = 0x3713,
    PARAM_FM_EMPHASIS = 0x3716,
    PARAM_FM_PILOT = 0x3717,
    PARAM_FM_SCA1 = 0x3718,
    PARAM_FM_SCA2 = 0x3719,
    PARAM_FM_TX1 = 0x371A,
    PARAM_FM_TX2 = 0x371B,
    PARAM_FM_AES_GAIN = 0x371D,
    PARAM_ANALOG_LR_GAIN = 0x372C,
    PARAM_HD_OUT_GAIN = 0x3801,
    PARAM_HD_PHASE = 0x3804,
    PARAM_5BAND_LIM_BAND0 = 0x391A,
    PARAM_INSERT_ENABLE = 0x3A03,
    PARAM_31BAND_IN_CLIP = 0x4029,
    PARAM_VOX_DETECTOR_ATK = 0x40C2,

    GPARAM_FOLLOW_FLAGS = 0x0200,
    GPARAM_FM_FREQ = 0x0202,
    GPARAM_RMT_PW_IN = 0x0400,
    GPARAM_RMT_PW_OUT = 0x0401,
    GPARAM_DELAY_SAMPLES = 0x1001,
    GPARAM_HD_SYNC_FREQ = 0x1003,
    GPARAM_HD_SYNC_OFFSET = 0x1005,
    GPARAM_RDS_LEVEL = 0x1101,
    GPARAM_MPX_MC_ADDR = 0x1201,
    GPARAM_MPX_MC_PORT = 0x1202,
    GPARAM_MPX_PKT_TYPE = 0x1203,
};

// One row of a definition table. The first fields are those every user of the table reads;
// the scale fields tell a settings record how to build the row's value map.
struct PARAM_DEF {
    uint16_t id = PARAM_ID_NONE;
    uint8_t type = 0; // teParamType
    const char* name = nullptr;
    uint8_t bool_default = 0;
    uint32_t int_default = 0, int_min = 0, int_max = 0;
    float float_default = 0.0f, float_min = 0.0f, float_max = 0.0f;
    uint32_t follow = NO_GROUP; // teFollowGroup bits; always 0 in the global table
    uint32_t secret = 0;        // non-zero: engineering parameter; always 0 in the global table

    uint8_t scale = SCALE_NONE;              // teScaleKind (floats)
    const tsValueTextTable* table = nullptr; // SCALE_TABLE floats, or an int with a text table
    float step = 0.0f;                       // SCALE_LINEAR
    uint32_t log_steps = 0;                  // SCALE_LOG
    const char* format = nullptr;            // printf format of the value; null: the default
    const tsValueList* list = nullptr;       // ints with named values
    const tsBoolLabels* labels = nullptr;    // bools; null means "Out" / "In"
};

// A definition table with the lookups of the Part. Two exist: presets() and globals().
class tcParamTable {
public:
    static const tcParamTable& presets();
    static const tcParamTable& globals();

    uint32_t count() const { return m_count; }
    const PARAM_DEF& row(uint32_t index) const { return m_rows[index]; }
    const PARAM_DEF* begin() const { return m_rows; }
    const PARAM_DEF* end() const { return m_rows + m_count; }

    // Position of id in table order, or -1. Uses the index built from the table.
    int index_of(uint16_t id) const;
    // The same answer by scanning the rows in order; the reference for the index.
    int scan_index_of(uint16_t id) const;
    const PARAM_DEF* find(uint16_t id) const;
    bool contains(uint16_t id) const { return index_of(id) >= 0; }

    // Iteration in table order: first id, then next id until PARAM_ID_NONE.
    uint16_t first_id() const { return m_count ? m_rows[0].id : PARAM_ID_NONE; }
    // PARAM_ID_NONE after the last row or for an unknown id.
    uint16_t next_id(uint16_t id) const;

    // Type code, or -1 for an unknown id.
    int type(uint16_t id) const;
    uint32_t follow_groups(uint16_t id) const;
    bool is_secret(uint16_t id) const;
    // Display name, or "????????" for an unknown id.
    const char* name(uint16_t id) const;
    // False when mode has COPY_FOLLOW and the parameter's groups intersect follow_mask (the
    // current "FOLLOW FLAGS"); true otherwise, including for unknown ids.
    bool copy_test(uint16_t id, int mode, uint32_t follow_mask) const;

    // Builds the id index over the span of ids the rows use.
    tcParamTable(const PARAM_DEF* rows, uint32_t count);

private:
    const PARAM_DEF* m_rows;
    uint32_t m_count;
    uint16_t m_id_base = 0;
    // Position by (id - m_id_base); -1 where no row has that id.
    std::vector<int16_t> m_index;
};

// The word printed for a type code ("float", "int", "bool"), or "?".
const char* param_type_word(int type);
// Name of one follow-group bit ("Input", "MPX Output", ...), or null for any other value.
const char* follow_group_name(uint32_t bit);

constexpr uint32_t PRESET_PARAM_COUNT = 502;
constexpr uint32_t GLOBAL_PARAM_COUNT = 23;
