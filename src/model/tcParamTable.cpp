/*
 * Holds the fixed definitions of the preset and global parameters and answers questions about them
 * by id. Small compile-time builders fill one definition per row, each setting just the fields its
 * kind of parameter needs. The two tables are built on first use; the constructor makes an array
 * from id to row position, and the lookups by id go through index_of() and that array. Row order
 * matters beyond this code, because value maps and dirty flags are stored by row position. After
 * construction nothing is written, so lookups need no lock.
 */
#include "tcParamTable.h"

#include <iterator>

namespace {

// Row builders: one readable line per parameter below. Arguments run in the order of the
// definition: id, name, min, max, default, then the scale or text, then the follow group and
// the secret mark.
constexpr PARAM_DEF row(uint16_t id, uint8_t type, const char* name, uint32_t groups,
                        uint32_t secret) {
    // Fields that no builder assigns keep the values PARAM_DEF gives them by itself. The tables
    // are constexpr, so a field left without any value would stop the compilation.
    PARAM_DEF d;
    d.id = id;
    // The type decides which group of limits is filled in by the calling builder: float_min and
    // its companions, int_min and its companions, or bool_default. Code that reads a row has to
    // look at the type before it reads any of them.
    d.type = type;
    // Just the pointer is kept. The rows pass string literals, which live as long as the program,
    // so names can be handed out without copying.
    d.name = name;
    // A bit mask of follow groups, not a number of a group: copy_test() compares it with the
    // caller's mask bit by bit.
    d.follow = groups;
    // Used as a yes or no mark; is_secret() accepts any non-zero value as yes.
    d.secret = secret;
    return d;
}

// Common part of the three float builders. The limits and the default are given in the parameter's
// own unit, such as dB, Hz or ms, not as step numbers. Groups and secret have no default values
// here, so a builder that forgets to pass them on does not compile.
constexpr PARAM_DEF f_row(uint16_t id, const char* name, float lo, float hi, float def,
                          uint32_t groups, uint32_t secret) {
    PARAM_DEF d = row(id, PARAM_TYPE_FLOAT, name, groups, secret);
    // Row literals such as 0.1 are doubles and become the nearest float when they are passed in,
    // so a fraction is stored with a tiny error. Code that compares a limit should compare it with
    // the float and not with the double literal.
    d.float_min = lo;
    d.float_max = hi;
    // The default is a value and not a step: -45 in the row of 0x3304 means -45 dB within -80 to
    // -20. It is stored as given, without clamping to the two limits.
    d.float_default = def;
    return d;
}

// A float whose positions come from a shared value table. Groups and secret come last with
// defaults, so an ordinary row stops after the table. A secret row without a group has to write
// NO_GROUP first, as 0x3906 does, because arguments cannot be skipped.
constexpr PARAM_DEF f_tab(uint16_t id, const char* name, float lo, float hi, float def,
                          const tsValueTextTable* table, uint32_t groups = NO_GROUP,
                          uint32_t secret = 0) {
    PARAM_DEF d = f_row(id, name, lo, hi, def, groups, secret);
    // The scale tells a reader which of the float fields are meaningful. With SCALE_TABLE it is
    // the table pointer, and step, log_steps and format are left alone.
    d.scale = SCALE_TABLE;
    // One table serves rows with different limits: LEVEL_DB_256 is used for -36 to 12 at 0x3100
    // and for -80 to 6 at 0x371A. A change to a shared table therefore reaches every row that
    // points to it, while the limits of a row concern that row alone.
    d.table = table;
    return d;
}

// A float with evenly spaced positions. The spacing is an amount in the parameter's unit: at
// 0x3101 the range -6 to 6 with 0.1 gives 12 / 0.1 = 120 intervals, so 121 positions, and the
// default 0 lies 60 intervals above the minimum.
constexpr PARAM_DEF f_lin(uint16_t id, const char* name, float lo, float hi, float def, float step,
                          const char* format, uint32_t groups = NO_GROUP, uint32_t secret = 0) {
    PARAM_DEF d = f_row(id, name, lo, hi, def, groups, secret);
    d.scale = SCALE_LINEAR;
    // The number of positions follows from the limits and this value together, so changing either
    // one renumbers the steps. A range may need more than a byte: 0x371D runs from -80 to 0 by
    // 0.05, which is 1600 intervals.
    d.step = step;
    // A printf format for one floating-point number. At 0x3101 the format asks for a sign, a width
    // of 5 and one decimal, so 0.5 reads as " +0.5dB". A percent sign in the text has to be
    // doubled, as in the rows that end in "%%".
    d.format = format;
    return d;
}

// A float with logarithmic spacing. The argument after the default is a whole number of steps,
// where f_lin() takes a step size in the same place. Swapping the two builders still compiles, and
// a size such as 0.1 would be converted to 0 here.
constexpr PARAM_DEF f_log(uint16_t id, const char* name, float lo, float hi, float def,
                          uint32_t steps, const char* format, uint32_t groups = NO_GROUP,
                          uint32_t secret = 0) {
    PARAM_DEF d = f_row(id, name, lo, hi, def, groups, secret);
    // A logarithm needs limits above zero, and the rows built this way keep to that: the lowest
    // minimum among them is 0.25, at 0x4206. A range that includes 0 or negative values belongs to
    // f_lin() or f_tab().
    d.scale = SCALE_LOG;
    // Kept apart from d.step, which stays untouched, so a reader must look at the scale before
    // choosing between the two. The row of 0x40C2 gives 30 here for a range of 5 to 500, a ratio
    // of 100 between its ends.
    d.log_steps = steps;
    d.format = format;
    return d;
}

// Common part of the three integer builders. Limits and default are unsigned 32-bit numbers, so a
// row can use the full range: 0x0200 goes up to 0xFFFFFFFF, and the addresses at 0x1201 lie above
// 0x7FFFFFFF, where a signed int would turn negative.
constexpr PARAM_DEF i_row(uint16_t id, const char* name, uint32_t lo, uint32_t hi, uint32_t def,
                          uint32_t groups, uint32_t secret) {
    PARAM_DEF d = row(id, PARAM_TYPE_INT, name, groups, secret);
    // The lower limit need not be 0: 0x3716 runs from 2 to 4 and starts at 2. The stored number is
    // the value itself and not an offset from this limit.
    d.int_min = lo;
    // The upper limit is itself an allowed value. Both limits may be equal, which pins the
    // parameter: 0x1202 has 50100 as minimum, maximum and default.
    d.int_max = hi;
    d.int_default = def;
    return d;
}

// An integer shown as a number. The list and table pointers are not set, so the format alone
// describes the text.
constexpr PARAM_DEF i_num(uint16_t id, const char* name, uint32_t lo, uint32_t hi, uint32_t def,
                          const char* format, uint32_t groups = NO_GROUP, uint32_t secret = 0) {
    PARAM_DEF d = i_row(id, name, lo, hi, def, groups, secret);
    // The format may be null, as at 0x0201 and 0x1001, so a reader has to test it before printing.
    // When present it is a printf format for one integer: "[%d]" shows 5 as "[5]", and "%08X"
    // shows 0xEFC0BF00 as "EFC0BF00".
    d.format = format;
    return d;
}

// An integer whose values stand for named choices. The limits in the row still state which values
// are allowed, separately from the list, so adding a choice means changing the list and the
// maximum together.
constexpr PARAM_DEF i_list(uint16_t id, const char* name, uint32_t lo, uint32_t hi, uint32_t def,
                           const tsValueList* list, uint32_t groups = NO_GROUP,
                           uint32_t secret = 0) {
    PARAM_DEF d = i_row(id, name, lo, hi, def, groups, secret);
    // Several rows may share a list: 0x3502 and 0x3901 both point to LIST_KNEE, and 0x3306 and
    // 0x343A to LIST_FREEZE_MODE. An edit to the wording of one shows up in the other as well.
    d.list = list;
    return d;
}

// An integer that selects an entry of a value table. It takes no group and no secret mark, unlike
// the other integer builders, and passes neutral values for both. The row at 0x0202 uses it with
// the range 0 to 20, which is 21 positions, and starts at position 7.
constexpr PARAM_DEF i_tab(uint16_t id, const char* name, uint32_t lo, uint32_t hi, uint32_t def,
                          const tsValueTextTable* table) {
    PARAM_DEF d = i_row(id, name, lo, hi, def, NO_GROUP, 0);
    // The same field that f_tab() fills, but here the row is of integer type, so the parameter's
    // value is the position and not the number found in the table. A reader tells the two apart by
    // the type.
    d.table = table;
    return d;
}

// An on/off parameter. The labels come last, after groups and secret, so a row that wants its own
// wording has to spell out both: 0x3804 passes FOLLOW_HD_OUT and 0 before &LABELS_POLARITY.
constexpr PARAM_DEF b_row(uint16_t id, const char* name, uint8_t def, uint32_t groups = NO_GROUP,
                          uint32_t secret = 0, const tsBoolLabels* labels = nullptr) {
    PARAM_DEF d = row(id, PARAM_TYPE_BOOL, name, groups, secret);
    // No limits are stored for this type, so int_min and int_max of such a row say nothing about
    // it. The rows give 0 or 1.
    d.bool_default = def;
    // Null for a row without wording of its own, so a reader needs a fallback text for on and off.
    d.labels = labels;
    return d;
}

// clang-format off

// The preset parameters in table order. Ranges and defaults are those a station engineer
// expects: levels in dB on LEVEL_DB_256 (whose floor of -80 dB reads as "off" where a row
// allows it), compressor thresholds in dBFS, attack, release, delay and creep times on
// TIME_256, equaliser, shelf and crossover frequencies on FREQ_256, bandwidths in octaves.
constexpr PARAM_DEF k_preset_rows[] = {
    i_num(0x3000, "Tweeker 00",             0, 100, 5, "[%d]"),
    i_num(0x3001, "Tweeker 01",             0, 100, 5, "[%d]"),
    i_num(0x3002, "Tweeker 02",             0, 100, 5, "[%d]"),
    i_num(0x3003, "Tweeker 03",             0, 100, 5, "[%d]"),
    i_num(0x3004, "Tweeker 04",             0, 100, 5, "[%d]"),
    i_num(0x3005, "Tweeker 05",             0, 100, 5, "[%d]"),
    i_num(0x3006, "Tweeker 06",             0, 100, 5, "[%d]"),
    i_num(0x3007, "Tweeker 07",             0, 100, 5, "[%d]"),
    i_num(0x3008, "Tweeker 08",             0, 100, 5, "[%d]"),
    i_num(0x3009, "Tweeker 09",             0, 100, 5, "[%d]"),
    i_num(0x300A, "Tweeker 10",             0, 100, 5, "[%d]"),
    i_num(0x300B, "Tweeker 11",             0, 100, 5, "[%d]"),
    i_num(0x300C, "Tweeker 12",             0, 100, 5, "[%d]"),
    i_num(0x300D, "Tweeker 13",             0, 100, 5, "[%d]"),
    i_num(0x300E, "Tweeker 14",             0, 100, 5, "[%d]"),
    i_num(0x300F, "Tweeker 15",             0, 100, 5, "[%d]"),
    i_num(0x3010, "Tweeker 16",             0, 100, 5, "[%d]"),
    i_num(0x3011, "Tweeker 17",             0, 100, 5, "[%d]"),
    i_num(0x3012, "Tweeker 18",             0, 100, 5, "[%d]"),
    i_num(0x3013, "Tweeker 19",             0, 100, 5, "[%d]"),
    i_num(0x3014, "Tweeker 20",             0, 100, 5, "[%d]"),
    i_num(0x3015, "Tweeker 21",             0, 100, 5, "[%d]"),
    i_num(0x3016, "Tweeker 22",             0, 100, 5, "[%d]"),
    i_num(0x3017, "Tweeker 23",             0, 100, 5, "[%d]"),
    i_num(0x3018, "Tweeker 24",             0, 100, 5, "[%d]"),
    i_num(0x3019, "Tweeker 25",             0, 100, 5, "[%d]"),
    i_num(0x301A, "Tweeker 26",             0, 100, 5, "[%d]"),
    i_num(0x301B, "Tweeker 27",             0, 100, 5, "[%d]"),
    i_num(0x301C, "Tweeker 28",             0, 100, 5, "[%d]"),
    i_num(0x301D, "Tweeker 29",             0, 100, 5, "[%d]"),
    i_num(0x301E, "Tweeker 30",             0, 100, 5, "[%d]"),
    i_num(0x301F, "Tweeker 31",             0, 100, 5, "[%d]"),
    i_num(0x3020, "Tweeker 32",             0, 100, 5, "[%d]"),
    i_num(0x3021, "Tweeker 33",             0, 100, 5, "[%d]"),
    i_num(0x3022, "Tweeker 34",             0, 100, 5, "[%d]"),
    i_num(0x3023, "Tweeker 35",             0, 100, 5, "[%d]"),
    i_num(0x3024, "Tweeker 36",             0, 100, 5, "[%d]"),
    i_num(0x3025, "Tweeker 37",             0, 100, 5, "[%d]"),
    i_num(0x3026, "Tweeker 38",             0, 100, 5, "[%d]"),
    i_num(0x3027, "Tweeker 39",             0, 100, 5, "[%d]"),
    i_num(0x3028, "Tweeker 40",             0, 100, 5, "[%d]"),
    i_num(0x3029, "Tweeker 41",             0, 100, 5, "[%d]"),
    i_num(0x302A, "Tweeker 42",             0, 100, 5, "[%d]"),
    i_num(0x302B, "Tweeker 43",             0, 100, 5, "[%d]"),
    i_num(0x302C, "Tweeker 44",             0, 100, 5, "[%d]"),
    i_num(0x302D, "Tweeker 45",             0, 100, 5, "[%d]"),
    i_num(0x302E, "Tweeker 46",             0, 100, 5, "[%d]"),
    i_num(0x302F, "Tweeker 47",             0, 100, 5, "[%d]"),
    i_num(0x3030, "Tweeker 48",             0, 100, 5, "[%d]"),
    i_num(0x3031, "Tweeker 49",             0, 100, 5, "[%d]"),

    f_tab(0x3100, "Inp Analog Gain",        -36, 12, 0, &LEVEL_DB_256, FOLLOW_INPUT),
    f_lin(0x3101, "Inp Gain Offset",        -6, 6, 0, 0.1, "% +5.1fdB", FOLLOW_INPUT),
    b_row(0x3103, "Inp Symmetry",           0),
    f_tab(0x3104, "Inp Digital Gain",       -36, 12, 0, &LEVEL_DB_256, FOLLOW_INPUT),
    b_row(0x3108, "Inp HPF Stereo",         0, FOLLOW_INPUT),
    b_row(0x310D, "Inp SCA Analysis",       0, FOLLOW_MPX_OUT),
    b_row(0x3110, "HPF Enable",             1),
    b_row(0x3111, "HPF LFM Enable",         0),
    f_tab(0x3112, "HPF Freq",               20, 300, 30, &FREQ_256),
    f_tab(0x3113, "HPF LFM Freq",           50, 500, 250, &FREQ_16),

    i_list(0x3200, "PEQ Position",           0, 1, 0, &LIST_PEQ_POSITION),
    b_row(0x3201, "PEQ Mstr In",            0),
    f_tab(0x3207, "PEQ 2 Freq",             20, 20000, 800, &FREQ_256),
    f_tab(0x3208, "PEQ 3 Freq",             20, 20000, 2800, &FREQ_256),
    f_tab(0x320B, "PEQ 2 BW",               0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x320C, "PEQ 3 BW",               0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x320F, "PEQ 2 Lift",             -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3210, "PEQ 3 Lift",             -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3214, "SEQ Lo Freq",            20, 800, 120, &FREQ_256),
    f_tab(0x3215, "SEQ Lo Lift",            -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3216, "SEQ Hi Freq",            1000, 20000, 2900, &FREQ_256),
    f_tab(0x3217, "SEQ Hi Lift",            -12, 12, 0, &LEVEL_DB_256),

    b_row(0x3300, "IAGC Creep",             1),
    b_row(0x3301, "STEREO/Matrix",          0, NO_GROUP, SECRET),
    b_row(0x3302, "LINEAR/Adaptive",        1),
    b_row(0x3303, "Key-Only",               0),
    f_tab(0x3304, "IAGC Gate Thr",          -80, -20, -45, &LEVEL_DB_256),
    f_tab(0x3305, "IAGC Frz Delay",         50, 500, 100, &TIME_256),
    i_list(0x3306, "IAGC Frz Mode",          0, 1, 0, &LIST_FREEZE_MODE),
    f_tab(0x3307, "IAGC A Creep Up",        1000, 7000, 3000, &TIME_256),
    f_tab(0x3308, "IAGC A Creep Dn",        1000, 7000, 5000, &TIME_256),
    f_tab(0x3309, "IAGC A Speed Atk",       100, 5000, 1000, &TIME_256),
    f_tab(0x330A, "IAGC A Speed Rls",       500, 7000, 3000, &TIME_256),
    f_lin(0x330B, "IAGC Window",            0, 8, 4, 1, "% +6.1fdB"),
    f_tab(0x330C, "IAGC Window Thr",        -30, 0, -10, &LEVEL_DB_256),
    f_tab(0x330D, "IAGC Minimum",           -24, 0, -12, &LEVEL_DB_256),
    f_tab(0x330E, "IAGC Maximum",           0, 24, 12, &LEVEL_DB_256),
    b_row(0x33FE, "Comp LR Mode",           0),
    f_tab(0x33FF, "L+R Output",             -12, 12, 0, &LEVEL_DB_256),

    b_row(0x3400, "AGC In",                 1),
    b_row(0x3401, "Comp In",                1),
    f_lin(0x3402, "Comp Mstr Fill",         -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_lin(0x3403, "Comp Band1 Fill",        -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_lin(0x3404, "Comp Band2 Fill",        -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_lin(0x3405, "Comp Band3 Fill",        -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_lin(0x3406, "Comp Band4 Fill",        -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_lin(0x3407, "Comp Band5 Fill",        -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_tab(0x3408, "L-R Drive",              -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3409, "AGC/Comp Makeup",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x340A, "AGC/Comp Xovr1",         50, 16000, 120, &FREQ_256),
    f_tab(0x340B, "AGC/Comp Xovr2",         50, 16000, 300, &FREQ_256),
    f_tab(0x340C, "AGC/Comp Xovr3",         50, 16000, 780, &FREQ_256),
    f_tab(0x340D, "AGC/Comp Xovr4",         50, 16000, 2900, &FREQ_256),
    f_tab(0x340E, "AGC/Comp Drv",           -12, 24, 0, &LEVEL_DB_256),
    f_tab(0x340F, "L-R Output",             -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3410, "Comp 1 Thr",             -70, -50, -65, &LEVEL_FS_256),
    f_tab(0x3411, "Comp 2 Thr",             -70, -50, -65, &LEVEL_FS_256),
    f_tab(0x3412, "Comp 3 Thr",             -70, -50, -65, &LEVEL_FS_256),
    f_tab(0x3413, "Comp 4 Thr",             -70, -50, -65, &LEVEL_FS_256),
    f_tab(0x3414, "Comp 5 Thr",             -70, -50, -65, &LEVEL_FS_256),
    f_tab(0x3415, "Comp 1 Rat",             2, 20, 4, &RATIO_256),
    f_tab(0x3416, "Comp 2 Rat",             2, 20, 4, &RATIO_256),
    f_tab(0x3417, "Comp 3 Rat",             2, 20, 4, &RATIO_256),
    f_tab(0x3418, "Comp 4 Rat",             2, 20, 4, &RATIO_256),
    f_tab(0x3419, "Comp 5 Rat",             2, 20, 4, &RATIO_256),
    f_tab(0x341A, "Comp 1 Atk",             10, 1000, 10, &TIME_256),
    f_tab(0x341B, "Comp 2 Atk",             10, 1000, 10, &TIME_256),
    f_tab(0x341C, "Comp 3 Atk",             10, 1000, 10, &TIME_256),
    f_tab(0x341D, "Comp 4 Atk",             10, 1000, 10, &TIME_256),
    f_tab(0x341E, "Comp 5 Atk",             10, 1000, 10, &TIME_256),
    f_tab(0x341F, "Comp 1 Rls",             50, 5000, 1000, &TIME_256),
    f_tab(0x3420, "Comp 2 Rls",             50, 5000, 700, &TIME_256),
    f_tab(0x3421, "Comp 3 Rls",             50, 5000, 500, &TIME_256),
    f_tab(0x3422, "Comp 4 Rls",             50, 5000, 300, &TIME_256),
    f_tab(0x3423, "Comp 5 Rls",             50, 5000, 200, &TIME_256),
    f_tab(0x3424, "Comp Out 1 Trim",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3425, "Comp Out 2 Trim",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3426, "Comp Out 3 Trim",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3427, "Comp Out 4 Trim",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3428, "Comp Out 5 Trim",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3429, "Comp Diff 1 Trim",       -6, 6, 0, &LEVEL_DB_256),
    f_tab(0x342A, "Comp Diff 2 Trim",       -6, 6, 0, &LEVEL_DB_256),
    f_tab(0x342B, "Comp Diff 3 Trim",       -6, 6, 0, &LEVEL_DB_256),
    f_tab(0x342C, "Comp Diff 4 Trim",       -6, 6, 0, &LEVEL_DB_256),
    f_tab(0x342D, "Comp Diff 5 Trim",       -6, 6, 0, &LEVEL_DB_256),
    f_tab(0x342E, "AGC 1 Atk",              100, 5000, 1000, &TIME_256),
    f_tab(0x342F, "AGC 2 Atk",              100, 5000, 1000, &TIME_256),
    f_tab(0x3430, "AGC 3 Atk",              100, 5000, 1000, &TIME_256),
    f_tab(0x3431, "AGC 4 Atk",              100, 5000, 1000, &TIME_256),
    f_tab(0x3432, "AGC 5 Atk",              100, 5000, 1000, &TIME_256),
    f_tab(0x3433, "AGC 1 Rls",              500, 7000, 3000, &TIME_256),
    f_tab(0x3434, "AGC 2 Rls",              500, 7000, 3000, &TIME_256),
    f_tab(0x3435, "AGC 3 Rls",              500, 7000, 3000, &TIME_256),
    f_tab(0x3436, "AGC 4 Rls",              500, 7000, 3000, &TIME_256),
    f_tab(0x3437, "AGC 5 Rls",              500, 7000, 3000, &TIME_256),
    f_tab(0x3438, "AGC Frz Thr",            -80, -20, -40, &LEVEL_DB_256),
    f_tab(0x3439, "AGC Frz Delay",          50, 500, 200, &TIME_256),
    i_list(0x343A, "AGC Frz Mode",           0, 1, 0, &LIST_FREEZE_MODE),
    f_lin(0x343B, "AGC 1 Frz Offset",       -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x343C, "AGC 2 Frz Offset",       -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x343D, "AGC 3 Frz Offset",       -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x343E, "AGC 4 Frz Offset",       -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x343F, "AGC 5 Frz Offset",       -12, 12, 0, 0.5, "% +6.1fdB"),
    b_row(0x3440, "AGC Cpl KeyBand3",       0),
    f_lin(0x3441, "AGC Cpl Band 1",         0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3442, "AGC Cpl Band 2",         0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3443, "AGC Cpl Band 3",         0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3444, "AGC Cpl Band 4",         0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3445, "AGC Cpl Band 5",         0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3446, "AGC Density 1",          0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3447, "AGC Density 2",          0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3448, "AGC Density 3",          0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x3449, "AGC Density 4",          0, 100, 50, 1, "%3.0f %%"),
    f_lin(0x344A, "AGC Density 5",          0, 100, 50, 1, "%3.0f %%"),
    b_row(0x344B, "Comp Out 1 Zero",        0, NO_GROUP, SECRET),
    b_row(0x344C, "Comp Out 2 Zero",        0, NO_GROUP, SECRET),
    b_row(0x344D, "Comp Out 3 Zero",        0, NO_GROUP, SECRET),
    b_row(0x344E, "Comp Out 4 Zero",        0, NO_GROUP, SECRET),
    b_row(0x344F, "Comp Out 5 Zero",        0, NO_GROUP, SECRET),

    b_row(0x3500, "MB Lim In",              1),
    f_lin(0x3501, "MB Lim Drive",           -12, 12, 0, 0.1, "%3.1f dB"),
    i_list(0x3502, "MB Lim Knee",            0, 1, 0, &LIST_KNEE),
    i_list(0x3503, "MB Lim Couple",          0, 3, 0, &LIST_MB_LIM_COUPLE),
    f_lin(0x3507, "TBMS Freq",              40, 200, 80, 5, "%3.0f Hz"),
    f_lin(0x3508, "TBMS Texture",           0, 50, 10, 1, "%3.1f %%"),
    b_row(0x3509, "TBMS Sub In",            0),
    f_tab(0x350A, "TBMS Sub Trim",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x350B, "TBMS Sub Rng",           0, 24, 12, &LEVEL_DB_256),
    b_row(0x350C, "TBMS Sub On",            0),
    b_row(0x350D, "TBMS Cpl Link",          1),
    i_num(0x350F, "Bass Meter",             0, 3, 0, "%d"),
    b_row(0x3510, "Bass Agile",             0),
    f_tab(0x3520, "BC80 Drv",               -12, 24, 0, &LEVEL_DB_256),
    f_tab(0x3521, "BC80 Thr",               -24, 0, -6, &LEVEL_DB_256),
    f_lin(0x3522, "BC80 Atk",               0.1, 50, 1, 0.1, "%1.1f mS"),
    f_lin(0x3523, "BC80 Rls",               1, 500, 100, 0.5, "%1.1f mS"),
    f_tab(0x3524, "BC80 Trim",              -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3525, "BC80 Freq",              200, 2000, 500, &FREQ_32),
    f_tab(0x3526, "BC80 Out",               -12, 12, 0, &LEVEL_DB_256),
    b_row(0x3527, "BC80 Hard",              0),
    f_tab(0x3530, "BC250 Drv",              -12, 24, 0, &LEVEL_DB_256),
    f_tab(0x3531, "BC250 Thr",              -24, 0, -6, &LEVEL_DB_256),
    f_lin(0x3532, "BC250 Atk",              0.1, 50, 1, 0.1, "%1.1f mS"),
    f_lin(0x3533, "BC250 Rls",              1, 500, 100, 0.5, "%1.1f mS"),
    f_tab(0x3534, "BC250 Trim",             -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3535, "BC250 Freq",             200, 2000, 800, &FREQ_32),
    f_tab(0x3536, "BC250 Out",              -12, 12, 0, &LEVEL_DB_256),
    b_row(0x3537, "BC250 Hard",             0),
    f_tab(0x3540, "BCALL Drv",              -12, 24, 0, &LEVEL_DB_256),
    f_tab(0x3541, "BCALL Thr",              -24, 0, -6, &LEVEL_DB_256),
    f_lin(0x3542, "BCALL Atk",              0.1, 50, 1, 0.1, "%1.1f mS"),
    f_lin(0x3543, "BCALL Rls",              1, 500, 100, 0.5, "%1.1f mS"),
    f_tab(0x3544, "BCALL Trim",             -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3545, "BCALL Freq",             200, 2000, 1100, &FREQ_32),
    f_tab(0x3546, "BCALL Out",              -12, 12, 0, &LEVEL_DB_256),
    b_row(0x3547, "BCALL Hard",             0),

    f_lin(0x3600, "MB 01 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3601, "MB 02 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3602, "MB 03 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3603, "MB 04 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3604, "MB 05 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3605, "MB 06 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3606, "MB 07 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3607, "MB 08 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3608, "MB 09 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3609, "MB 10 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x360A, "MB 11 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x360B, "MB 12 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x360C, "MB 13 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x360D, "MB 14 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x360E, "MB 15 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x360F, "MB 16 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3610, "MB 17 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3611, "MB 18 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3612, "MB 19 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3613, "MB 20 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3614, "MB 21 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3615, "MB 22 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3616, "MB 23 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3617, "MB 24 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3618, "MB 25 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x3619, "MB 26 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x361A, "MB 27 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x361B, "MB 28 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x361C, "MB 29 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x361D, "MB 30 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_lin(0x361E, "MB 31 Lim Thr",          -12, 12, 0, 0.5, "% +6.1fdB"),
    f_tab(0x361F, "MB 01 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3620, "MB 02 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3621, "MB 03 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3622, "MB 04 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3623, "MB 05 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3624, "MB 06 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3625, "MB 07 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3626, "MB 08 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3627, "MB 09 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3628, "MB 10 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3629, "MB 11 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x362A, "MB 12 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x362B, "MB 13 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x362C, "MB 14 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x362D, "MB 15 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x362E, "MB 16 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x362F, "MB 17 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3630, "MB 18 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3631, "MB 19 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3632, "MB 20 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3633, "MB 21 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3634, "MB 22 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3635, "MB 23 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3636, "MB 24 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3637, "MB 25 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3638, "MB 26 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x3639, "MB 27 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x363A, "MB 28 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x363B, "MB 29 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x363C, "MB 30 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x363D, "MB 31 Atk",              0.5, 50, 5, &TIME_256),
    f_tab(0x363E, "MB 01 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x363F, "MB 02 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3640, "MB 03 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3641, "MB 04 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3642, "MB 05 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3643, "MB 06 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3644, "MB 07 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3645, "MB 08 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3646, "MB 09 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3647, "MB 10 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3648, "MB 11 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3649, "MB 12 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x364A, "MB 13 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x364B, "MB 14 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x364C, "MB 15 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x364D, "MB 16 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x364E, "MB 17 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x364F, "MB 18 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3650, "MB 19 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3651, "MB 20 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3652, "MB 21 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3653, "MB 22 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3654, "MB 23 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3655, "MB 24 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3656, "MB 25 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3657, "MB 26 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3658, "MB 27 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x3659, "MB 28 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x365A, "MB 29 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x365B, "MB 30 Rls",              10, 1000, 100, &TIME_256),
    f_tab(0x365C, "MB 31 Rls",              10, 1000, 100, &TIME_256),
    b_row(0x365D, "MB 01 Timbral",          0),
    b_row(0x365E, "MB 02 Timbral",          0),
    b_row(0x365F, "MB 03 Timbral",          0),
    b_row(0x3660, "MB 04 Timbral",          0),
    b_row(0x3661, "MB 05 Timbral",          0),
    b_row(0x3662, "MB 06 Timbral",          0),
    b_row(0x3663, "MB 07 Timbral",          0),
    b_row(0x3664, "MB 08 Timbral",          0),
    b_row(0x3665, "MB 09 Timbral",          0),
    b_row(0x3666, "MB 10 Timbral",          0),
    b_row(0x3667, "MB 11 Timbral",          0),
    b_row(0x3668, "MB 12 Timbral",          0),
    b_row(0x3669, "MB 13 Timbral",          0),
    b_row(0x366A, "MB 14 Timbral",          0),
    b_row(0x366B, "MB 15 Timbral",          0),
    b_row(0x366C, "MB 16 Timbral",          0),
    b_row(0x366D, "MB 17 Timbral",          0),
    b_row(0x366E, "MB 18 Timbral",          0),
    b_row(0x366F, "MB 19 Timbral",          0),
    b_row(0x3670, "MB 20 Timbral",          0),
    b_row(0x3671, "MB 21 Timbral",          0),
    b_row(0x3672, "MB 22 Timbral",          0),
    b_row(0x3673, "MB 23 Timbral",          0),
    b_row(0x3674, "MB 24 Timbral",          0),
    b_row(0x3675, "MB 25 Timbral",          0),
    b_row(0x3676, "MB 26 Timbral",          0),
    b_row(0x3677, "MB 27 Timbral",          0),
    b_row(0x3678, "MB 28 Timbral",          0),
    b_row(0x3679, "MB 29 Timbral",          0),
    b_row(0x367A, "MB 30 Timbral",          0),
    b_row(0x367B, "MB 31 Timbral",          0),

    f_tab(0x3700, "FM PEQ 1 Freq",          20, 20000, 60, &FREQ_256),
    f_tab(0x3701, "FM PEQ 2 Freq",          20, 20000, 290, &FREQ_256),
    f_tab(0x3702, "FM PEQ 3 Freq",          20, 20000, 2800, &FREQ_256),
    f_tab(0x3703, "FM PEQ 4 Freq",          20, 20000, 8000, &FREQ_256),
    f_tab(0x3704, "FM PEQ 1 BW",            0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x3705, "FM PEQ 2 BW",            0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x3706, "FM PEQ 3 BW",            0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x3707, "FM PEQ 4 BW",            0.2, 3, 1, &OCTAVE_128),
    f_tab(0x3708, "FM PEQ 1 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3709, "FM PEQ 2 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x370A, "FM PEQ 3 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x370B, "FM PEQ 4 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x370C, "FM Lim Clip Drv",        -6, 6, 0, &LEVEL_DB_256),
    i_list(0x370D, "FM Multiplexer",         0, 1, 0, &LIST_FM_MULTIPLEXER, FOLLOW_MPX_OUT),
    i_list(0x370F, "MPX Process",            0, 1, 0, &LIST_MPX_PROCESS),
    f_lin(0x3710, "FM Pilot Phase",         -22.5, 22.5, 0, 0.5, "% +5.1f", FOLLOW_MPX_OUT),
    b_row(0x3711, "FM AES PreDelay",        0, FOLLOW_FM_OUT),
    b_row(0x3712, "FM Pilot Only",          0, FOLLOW_MPX_OUT),
    i_list(0x3713, "FM St W Limiter",        0, 20, 0, &LIST_FM_ST_W_LIMITER),
    f_lin(0x3714, "FM BS412 Level",         -12, 12, 0, 0.1, "% +5.1fdBr", FOLLOW_FM_OUT),
    f_tab(0x3715, "MPX Drive",              -6, 6, 0, &LEVEL_DB_256),
    i_list(0x3716, "FM Emphasis",            2, 4, 2, &LIST_FM_EMPHASIS, FOLLOW_FM_OUT),
    f_lin(0x3717, "FM Pilot",               0, 20, 9, 0.1, "% 5.1f %%", FOLLOW_MPX_OUT),
    f_lin(0x3718, "FM SCA1",                -40.1, 10, 0, 0.1, "% +6.2fdB", FOLLOW_MPX_OUT),
    f_lin(0x3719, "FM SCA2",                -40.1, 10, 0, 0.1, "% +6.2fdB", FOLLOW_MPX_OUT),
    f_tab(0x371A, "FM TX1",                 -80, 6, 0, &LEVEL_DB_256, FOLLOW_MPX_OUT),
    f_tab(0x371B, "FM TX2",                 -80, 6, 0, &LEVEL_DB_256, FOLLOW_MPX_OUT),
    i_list(0x371C, "Analog L/R Source",      0, 2, 0, &LIST_ANALOG_LR_SOURCE, FOLLOW_ANALOG_LR),
    f_lin(0x371D, "FM AES Gain",            -80, 0, -12, 0.05, "% +6.2fdB", FOLLOW_FM_OUT),
    b_row(0x371E, "FM AES DeEmph",          0, FOLLOW_FM_OUT),
    i_list(0x371F, "FM Sideband Mode",       0, 1, 0, &LIST_FM_SIDEBAND_MODE),
    b_row(0x3720, "FM BS412 In",            0, FOLLOW_MPX_OUT),
    i_list(0x3724, "FM Digital",             0, 2, 0, &LIST_FM_DIGITAL, FOLLOW_FM_OUT),
    f_lin(0x3725, "FM BS412 Cal",           -3, 3, 0, 0.01, "% +6.2fdB", NO_GROUP, SECRET),
    i_num(0x372B, "DSB/SSB",                0, 1, 0, "%d", FOLLOW_FM_OUT),
    f_tab(0x372C, "Analog L/R Gain",        -80, 12, 0, &LEVEL_DB_256, FOLLOW_ANALOG_LR),
    b_row(0x372D, "Analog L/R DeEmph",      1, FOLLOW_ANALOG_LR),
    b_row(0x372E, "Analog L/R PDelay",      0, FOLLOW_ANALOG_LR),
    f_lin(0x372F, "FM TX1 V P-P",           1, 20, 3.5, 0.02, "% +6.2fV P-P", FOLLOW_MPX_OUT),
    f_lin(0x3730, "FM TX2 V P-P",           1, 20, 3.5, 0.02, "% +6.2fV P-P", FOLLOW_MPX_OUT),
    f_lin(0x3731, "MPX Limiter THR",        -6, 6, 0, 0.1, "% +5.1fdB", FOLLOW_MPX_OUT),
    f_tab(0x3732, "MPX Limiter ATK",        0.1, 10, 1, &TIME_256, FOLLOW_MPX_OUT),
    f_tab(0x3733, "MPX Limiter RLS",        10, 1000, 100, &TIME_256, FOLLOW_MPX_OUT),
    f_tab(0x37F0, "HD PEQ 1 Freq",          20, 20000, 50, &FREQ_256),
    f_tab(0x37F1, "HD PEQ 2 Freq",          20, 20000, 180, &FREQ_256),
    f_tab(0x37F2, "HD PEQ 3 Freq",          20, 20000, 2900, &FREQ_256),
    f_tab(0x37F3, "HD PEQ 4 Freq",          20, 20000, 8000, &FREQ_256),
    f_tab(0x37F4, "HD PEQ 1 BW",            0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x37F5, "HD PEQ 2 BW",            0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x37F6, "HD PEQ 3 BW",            0.2, 3, 0.5, &OCTAVE_128),
    f_tab(0x37F7, "HD PEQ 4 BW",            0.2, 3, 1, &OCTAVE_128),
    f_tab(0x37F8, "HD PEQ 1 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x37F9, "HD PEQ 2 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x37FA, "HD PEQ 3 Lift",          -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x37FB, "HD PEQ 4 Lift",          -12, 12, 0, &LEVEL_DB_256),

    f_tab(0x3800, "HD Lim Clip Drv",        -6, 6, 0, &LEVEL_DB_256),
    f_tab(0x3801, "HD Out Gain",            -80, 6, 0, &LEVEL_DB_256, FOLLOW_HD_OUT),
    b_row(0x3802, "HD Lim In",              1),
    f_tab(0x3803, "HD Lim Atk",             0.1, 50, 1, &TIME_256),
    b_row(0x3804, "HD Phase",               0, FOLLOW_HD_OUT, 0, &LABELS_POLARITY),
    b_row(0x3805, "HD Lim Linked",          1),
    b_row(0x3806, "HD L R Swap",            0, FOLLOW_HD_OUT),
    f_tab(0x3807, "HD Lim Release",         10, 1000, 100, &TIME_256),
    f_tab(0x3808, "HD Lim Long Rls",        100, 5000, 1000, &TIME_256),
    b_row(0x3809, "HD Lim Long In",         0),

    b_row(0x3900, "LFE Enable",             0),
    i_list(0x3901, "LFE Knee",               0, 1, 0, &LIST_KNEE),
    i_list(0x3902, "LFE Bands",              0, 1, 0, &LIST_LFE_BANDS),
    f_tab(0x3903, "LFE Backoff",            -12, 0, -3, &LEVEL_DB_256),
    i_list(0x3904, "iAgc/Preproc Mode",      0, 3, 0, &LIST_IAGC_PREPROC_MODE),
    f_lin(0x3905, "Preproc Speed",          -6, 6, 0, 1, "% 5.0f"),
    f_tab(0x3906, "Preproc Threshold",      -40, 0, -20, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x3907, "Preproc Freeze",         -80, -20, -45, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_lin(0x3908, "Preproc Fill",           -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_tab(0x3909, "Preproc Makeup",         0, 12, 0, &LEVEL_DB_256, NO_GROUP, SECRET),
    b_row(0x390A, "5Band Lim Enable",       1),
    f_tab(0x390B, "5Band Lim 1 Thr",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x390C, "5Band Lim 2 Thr",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x390D, "5Band Lim 3 Thr",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x390E, "5Band Lim 4 Thr",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x390F, "5Band Lim 5 Thr",        -12, 12, 0, &LEVEL_DB_256),
    f_tab(0x3910, "5Band Lim 1 Atk",        0.5, 50, 5, &TIME_256),
    f_tab(0x3911, "5Band Lim 2 Atk",        0.5, 50, 5, &TIME_256),
    f_tab(0x3912, "5Band Lim 3 Atk",        0.5, 50, 5, &TIME_256),
    f_tab(0x3913, "5Band Lim 4 Atk",        0.5, 50, 5, &TIME_256),
    f_tab(0x3914, "5Band Lim 5 Atk",        0.5, 50, 5, &TIME_256),
    f_tab(0x3915, "5Band Lim 1 Rls",        10, 1000, 100, &TIME_256),
    f_tab(0x3916, "5Band Lim 2 Rls",        10, 1000, 100, &TIME_256),
    f_tab(0x3917, "5Band Lim 3 Rls",        10, 1000, 100, &TIME_256),
    f_tab(0x3918, "5Band Lim 4 Rls",        10, 1000, 100, &TIME_256),
    f_tab(0x3919, "5Band Lim 5 Rls",        10, 1000, 100, &TIME_256),
    f_lin(0x391A, "5Band Lim Band0",        -60.5, 0, -20, 0.5, "% +6.1fdB"),

    i_list(0x3A02, "InpSourc",               0, 2, 0, &LIST_INP_SOURCE, FOLLOW_INPUT),
    b_row(0x3A03, "Insert Enable",          0, FOLLOW_INSERT),
    i_list(0x3A04, "DigSourc",               0, 2, 0, &LIST_DIG_SOURCE, FOLLOW_INPUT),

    f_lin(0x4000, "Loud Scale",             0, 2, 1, 0.01, "%4.2f", NO_GROUP, SECRET),
    f_lin(0x4001, "Loud Base",              -10, 10, 0.5, 0.25, "% +5.2fdB", NO_GROUP, SECRET),
    f_tab(0x4002, "Crip Output",            -12, 12, 0, &LEVEL_DB_256, NO_GROUP, SECRET),
    b_row(0x4018, "Mask 0",                 0, NO_GROUP, SECRET),
    b_row(0x4019, "Mask 1",                 0, NO_GROUP, SECRET),
    b_row(0x401A, "Mask 2",                 0, NO_GROUP, SECRET),
    b_row(0x401B, "Mask 3",                 0, NO_GROUP, SECRET),
    b_row(0x401C, "Bit B",                  0, NO_GROUP, SECRET),
    b_row(0x401D, "Bit C",                  0, NO_GROUP, SECRET),
    b_row(0x401E, "Bit A",                  0, NO_GROUP, SECRET),
    b_row(0x4029, "31Band In Clip",         0),
    f_lin(0x402A, "Diddle DSP A",           0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    f_lin(0x402B, "Diddle DSP B",           0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    i_num(0x402C, "Diddle DSP C",           0, 15, 0, "%d", NO_GROUP, SECRET),
    f_lin(0x402D, "Diddle DSP D",           0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    f_lin(0x402E, "Diddle DSP E",           0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    f_lin(0x402F, "Diddle DSP F",           0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    b_row(0x4030, "Diddle DSP G",           0, NO_GROUP, SECRET),
    b_row(0x4031, "Diddle DSP H",           0, NO_GROUP, SECRET),
    b_row(0x4032, "Diddle MuteBass",        0, NO_GROUP, SECRET),
    b_row(0x4033, "Diddle MuteRest",        0, NO_GROUP, SECRET),
    b_row(0x40C0, "VOX Enable",             0, NO_GROUP, SECRET),
    f_tab(0x40C1, "VOX Sidechain Gain",     -12, 12, 0, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_log(0x40C2, "VOX Detector Atk",       5, 500, 20, 30, "%0.1f mS", NO_GROUP, SECRET),
    f_log(0x40C3, "VOX Detector Rls",       20, 2000, 200, 30, "%0.1f mS", NO_GROUP, SECRET),
    f_tab(0x40C4, "VOX Stereo Thresh",      -40, 0, -20, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_lin(0x40C5, "VOX Voice Distort",      0, 100, 0, 1, "%3.0f %%", NO_GROUP, SECRET),
    f_tab(0x40C6, "VOX Bass Duck",          -12, 0, -3, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_lin(0x40C7, "VOX Slew Rate",          1, 100, 20, 1, "%3.0f dB/S", NO_GROUP, SECRET),
    f_lin(0x40C8, "VOX Bass Rate",          1, 100, 10, 1, "%3.0f dB/S", NO_GROUP, SECRET),
    f_tab(0x4050, "Loze Comp Thr",          -40, 0, -20, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4051, "Loze Comp Rat",          1, 10, 3, &RATIO_256, NO_GROUP, SECRET),
    f_tab(0x4052, "Loze Comp Atk",          1, 100, 10, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4053, "Loze Comp Rls",          50, 2000, 300, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4054, "Loze AGC Atk",           100, 5000, 1000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4055, "Loze AGC Rls",           500, 7000, 3000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4056, "Loze AGC FrzThr",        -80, -20, -45, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4057, "Loze AGC BackOff",       -12, 0, -3, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4060, "Hize Comp Thr",          -40, 0, -20, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4061, "Hize Comp Rat",          1, 10, 3, &RATIO_256, NO_GROUP, SECRET),
    f_tab(0x4062, "Hize Comp Atk",          1, 100, 10, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4063, "Hize Comp Rls",          50, 2000, 300, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4064, "Hize AGC Atk",           100, 5000, 1000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4065, "Hize AGC Rls",           500, 7000, 3000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4066, "Hize AGC FrzThr",        -80, -20, -45, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4067, "Hize AGC BackOff",       -12, 0, -3, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_lin(0x4070, "Crash Lim Thr",          -6, 6, 0, 0.1, "% +5.1fdB", NO_GROUP, SECRET),
    f_tab(0x4071, "Crash Lim Atk",          0.1, 10, 0.5, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4072, "Crash Lim Rls",          10, 500, 50, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4081, "MultiPath Lim Atk",      0.5, 100, 5, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4082, "MultiPath Lim Rls",      10, 2000, 200, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4090, "WinLev Lo Sigpres",      -80, -20, -50, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4091, "WinLev Hi Sigpres",      -80, -20, -50, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x4092, "WinLev Lo Detector",     1, 100, 10, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4093, "WinLev Hi Detector",     1, 100, 10, &TIME_256, NO_GROUP, SECRET),
    f_lin(0x4094, "WinLev Lo Win Width",    0, 12, 6, 0.5, "%4.1f dB", NO_GROUP, SECRET),
    f_lin(0x4095, "WinLev Hi Win Width",    0, 12, 6, 0.5, "%4.1f dB", NO_GROUP, SECRET),
    f_tab(0x4096, "WinLev Lo Win Atk",      100, 5000, 1000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4097, "WinLev Hi Win Atk",      100, 5000, 1000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4098, "WinLev Lo Win Rls",      500, 7000, 2000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x4099, "WinLev Hi Win Rls",      500, 7000, 2000, &TIME_256, NO_GROUP, SECRET),
    f_tab(0x409A, "WinLev Lo Op Lev",       -30, 0, -12, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_tab(0x409B, "WinLev Hi Op Lev",       -30, 0, -12, &LEVEL_DB_256, NO_GROUP, SECRET),
    f_lin(0x409C, "WinLev Lo Coupling",     0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    f_lin(0x409D, "WinLev Hi Coupling",     0, 100, 50, 1, "%3.0f %%", NO_GROUP, SECRET),
    f_lin(0x409E, "WinLev Lo Fill",         -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    f_lin(0x409F, "WinLev Hi Fill",         -41, 0, -18, 1, "% 5.0f dB", NO_GROUP, SECRET),
    b_row(0x40A0, "WinLev 200/500 Hz",      0, NO_GROUP, SECRET),

    f_log(0x4201, "FM BS412 agc att",       100, 10000, 1000, 20, "% +6.0f mS", NO_GROUP, SECRET),
    f_log(0x4202, "FM BS412 agc_rel",       1000, 20000, 18000, 20, "% +6.0f mS", NO_GROUP, SECRET),
    f_lin(0x4203, "FM BS412 agc backoff",   -6, 0, -0.5, 0.1, "% +5.1fdB", NO_GROUP, SECRET),
    f_lin(0x4204, "FM BS412 detector",      1, 1000, 100, 1, "% +6.1f mS", NO_GROUP, SECRET),
    f_log(0x4205, "FM BS412 integrator",    1000, 60000, 60000, 20, "% +6.0f mS", NO_GROUP, SECRET),
    f_log(0x4206, "FM BS412 divider",       0.25, 3000, 3000, 50, "% +6.2f mS", NO_GROUP, SECRET),
    f_lin(0x4207, "FM BS412 freeze thr",    -60, -20, -40, 1, "% +6.1fdB", NO_GROUP, SECRET),
    b_row(0x4208, "FM BS412 A / b",         1, NO_GROUP, SECRET),
    f_lin(0x420F, "GorbanzoKlipper HiDrive", 0, 12, 0, 0.1, "%3.1f dB", NO_GROUP, SECRET),
};

// The global parameters in table order. "FM FREQ " and "FM TEST " end in a blank.
constexpr PARAM_DEF k_global_rows[] = {
    i_num(0x0200, "FOLLOW FLAGS",           0, 0xFFFFFFFF, 0xFFFFFFFF, "%08X"),
    i_num(0x0201, "HDPN SRC",               0, 6, 0, nullptr),
    i_tab(0x0202, "FM FREQ ",               0, 20, 7, &FM_TEST_FREQ_21),
    i_num(0x0203, "FM LEVEL",               0, 100, 25, nullptr),
    b_row(0x0204, "FM TEST ",               0),
    i_num(0x0205, "Analysis",               0, 16, 0, nullptr),
    b_row(0x0206, "InpFOver",               0),
    b_row(0x0207, "TX V P-P",               0),
    i_num(0x0400, "RmtPwIn",                0, 0xFFFFFFFF, 0, "%08X"),
    i_num(0x0401, "RmtPwOut",               0, 0xFFFFFFFF, 0, "%08X"),
    b_row(0x0500, "TIME AM/PM",             0),
    b_row(0x1000, "Delay Enable",           0),
    i_num(0x1001, "Delay Samples",          0, 480000, 0, nullptr),
    i_num(0x1002, "HD Sync Mode",           0, 2, 0, nullptr),
    i_num(0x1003, "HD Sync Freq",           881, 1079, 881, nullptr),
    i_num(0x1004, "HD Sync Speed",          0, 4, 2, nullptr),
    f_lin(0x1005, "HD Sync Offset",         -8, 8, 0, 1, "%0.0f"),
    b_row(0x1100, "RDS Enable",             0),
    f_lin(0x1101, "RDS Level",              0, 10, 0, 0.1, "%0.1f %%"),
    b_row(0x1200, "MPX Stream Enable",      0),
    // 239.0.0.0 .. 239.255.255.254, default 239.192.191.0; first octet in the top byte.
    i_num(0x1201, "MPX Stream MC ADDR",     0xEF000000, 0xEFFFFFFE, 0xEFC0BF00, "%08X"),
    i_num(0x1202, "MPX Stream MC PORT",     50100, 50100, 50100, "%d"),
    i_num(0x1203, "MPX Stream PktType",     100, 100, 100, "%d"),
};

// clang-format on

static_assert(std::size(k_preset_rows) == PRESET_PARAM_COUNT, "preset table size");
// Like the preset check above, this stops the build when a row is added or removed without
// changing the count constant. It compares numbers of rows and nothing else: a repeated id or two
// exchanged rows would pass.
static_assert(std::size(k_global_rows) == GLOBAL_PARAM_COUNT, "global table size");

} // namespace

// Keeps the pointer to the rows and copies none of them, so the array has to outlive the table;
// the two arrays here last for the whole run. An empty table returns early with an empty index,
// and index_of() then answers -1 for every id.
tcParamTable::tcParamTable(const PARAM_DEF* rows, uint32_t count) : m_rows(rows), m_count(count) {
    // A direct index over the id span: a settings frame applies up to 254 values by id, and
    // a scan of up to 502 rows for each one was most of the work.
    if (!count)
        return;
    // Starting from the first row is possible because an empty table has already returned.
    uint16_t lo = rows[0].id;
    uint16_t hi = rows[0].id;
    // The whole table is searched for its lowest and highest id because rows are not sorted by id:
    // in the presets the block at 0x40C0 stands before the one at 0x4050. Taking the first and
    // last row as the ends would work only as long as nobody moves a block.
    for (uint32_t i = 1; i < count; i++) {
        lo = rows[i].id < lo ? rows[i].id : lo;
        hi = rows[i].id > hi ? rows[i].id : hi;
    }
    // Position 0 of the index stands for this id. For the presets it is 0x3000, for the globals
    // 0x0200.
    m_id_base = lo;
    // One entry for each id from lowest to highest, gaps included, and -1 marks an id that no row
    // uses. The presets span 0x3000 to 0x420F, which makes 0x1210 = 4624 entries of two bytes. The
    // + 1 keeps the highest id inside the array. The difference is taken as int, so even a span of
    // all 65536 ids would not wrap. Positions are stored as int16_t, which limits a table to 32768
    // rows.
    m_index.assign(size_t(hi - lo) + 1, int16_t(-1));
    // Backwards, so that a duplicated id would resolve to its first row as a scan does.
    for (uint32_t i = count; i-- > 0;)
        m_index[size_t(rows[i].id - lo)] = int16_t(i);
}

// The local static is built on the first call, and the language makes other threads that arrive
// meanwhile wait until it is ready. Later calls return the same object, so callers may keep the
// reference, as the records and the dirty sets do.
const tcParamTable& tcParamTable::presets() {
    // The row count is taken from the array itself, so it cannot drift from the rows.
    static const tcParamTable table(k_preset_rows, uint32_t(std::size(k_preset_rows)));
    return table;
}

// Works as presets() does, with its own object and index. The two tables know nothing of each
// other's ids: 0x3100 is unknown here and 0x0200 is unknown there, so a caller must pick the table
// that fits the record.
const tcParamTable& tcParamTable::globals() {
    // The index costs 4100 entries for a small number of rows, because the ids run from 0x0200 to
    // 0x1203 with wide gaps. In return a lookup takes the same time as in the preset table.
    static const tcParamTable table(k_global_rows, uint32_t(std::size(k_global_rows)));
    return table;
}

// Row position of an id in constant time, or -1. In the presets 0x3100 gives slot 0x100 = 256, and
// the entry there is 50, as fifty rows come before it. 0x3102 falls inside the span at slot 258,
// but no row uses it, so the entry itself is -1.
int tcParamTable::index_of(uint16_t id) const {
    // Computed without sign, so an id below the base wraps to a very large number: 0x2FFF in the
    // presets becomes 0xFFFFFFFF. The value is not used as an index until the next test has
    // passed.
    const uint32_t slot = uint32_t(id) - m_id_base;
    // Refuses ids on both sides of the span before the array is read. At the upper end 0x5000
    // gives slot 8192, beyond the 4624 entries of the presets.
    if (id < m_id_base || slot >= m_index.size())
        return -1;
    // The entry may still be -1 for a gap in the ids, so callers have to test the result even for
    // an id inside the span.
    return m_index[slot];
}

// Finds the same position by walking the rows, without the index. It takes time in proportion to
// the table, so it suits a comparison with index_of() rather than frequent lookups.
int tcParamTable::scan_index_of(uint16_t id) const {
    // The walk ends at the row count or at a row whose id is PARAM_ID_NONE, whichever comes first.
    // Such a row is a terminator: it is never matched itself, and rows after it are not found. The
    // count is tested first, so no row past the end is read.
    for (uint32_t i = 0; i < m_count && m_rows[i].id != PARAM_ID_NONE; i++) {
        // The first match wins when an id occurs twice, which is the rule the index keeps by being
        // filled from the back.
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

// Gives access to the whole definition of an id, or null when the table has no such row. The
// pointer leads into the fixed row array, not to a copy, so it stays valid and must not be freed.
// The small queries below are built on it, each with its own answer for null.
const PARAM_DEF* tcParamTable::find(uint16_t id) const {
    const int i = index_of(id);
    return i < 0 ? nullptr : &m_rows[i];
}

// Steps to the following row, so a caller can go through a table by id, starting from its first.
// The order is that of the rows and not of the numbers: in the presets 0x4033 is followed by
// 0x40C0, and 0x40C8 by 0x4050.
uint16_t tcParamTable::next_id(uint16_t id) const {
    const int i = index_of(id);
    // The negative test has to come first: -1 turned into an unsigned number plus 1 is 0, which
    // would pass as a valid position. An unknown id and the last row give the same answer, so a
    // walk ends in both cases and the caller cannot tell them apart.
    if (i < 0 || uint32_t(i) + 1 >= m_count)
        return PARAM_ID_NONE;
    return m_rows[i + 1].id;
}

// The result is an int so that -1 can mean an unknown id beside the unsigned type codes of the
// rows. param_type_word() turns that -1 into "?", so the two can be chained without a test.
int tcParamTable::type(uint16_t id) const {
    const PARAM_DEF* d = find(id);
    return d ? d->type : -1;
}

// The mask may be 0 for two reasons: the id is unknown, or its row has no group bit. Where the
// difference matters, find() has to be asked.
uint32_t tcParamTable::follow_groups(uint16_t id) const {
    const PARAM_DEF* d = find(id);
    return d ? d->follow : 0;
}

// An unknown id answers false, the same as an ordinary parameter. Code that hides secret
// parameters and may meet foreign ids needs a separate check that the id exists. As an example,
// 0x3402 carries the mark and 0x3401 does not.
bool tcParamTable::is_secret(uint16_t id) const {
    const PARAM_DEF* d = find(id);
    // The pointer is tested first, and the && keeps the field from being read through null.
    return d && d->secret != 0;
}

// Never null, so the result can go straight into a text. The placeholder has eight question marks,
// while map_name() of a record uses three, so the two are not interchangeable in a comparison.
// Some names end in a blank, such as that of 0x0202, which matters when they are compared with
// typed text.
const char* tcParamTable::name(uint16_t id) const {
    const PARAM_DEF* d = find(id);
    return d ? d->name : "????????";
}

// Tells whether a copy between records should take this parameter along. In follow mode a
// parameter stays behind when at least one of its groups is in the caller's mask. For 0x3100,
// which belongs to FOLLOW_INPUT, a mask with that bit gives false and a mask of 0 gives true.
bool tcParamTable::copy_test(uint16_t id, int mode, uint32_t follow_mask) const {
    // Just this one bit of the mode is looked at, so other bits may be set beside it. Without it
    // everything is copied, and neither the mask nor the id is examined.
    if (!(mode & COPY_FOLLOW))
        return true;
    // One shared bit is enough to hold the parameter back. An unknown id has the mask 0, shares no
    // bit with any caller's mask and therefore passes, so this test does not replace a check that
    // the id exists.
    return (follow_groups(id) & follow_mask) == 0;
}

// Turns a type code into a word for display. The words are string literals, so the caller neither
// copies nor frees them.
const char* param_type_word(int type) {
    switch (type) {
    case PARAM_TYPE_FLOAT:
        return "float";
    case PARAM_TYPE_INT:
        return "int";
    case PARAM_TYPE_BOOL:
        return "bool";
    // Covers the -1 that type() returns for an unknown id, and any code outside the three kinds,
    // so the result is never null.
    default:
        return "?";
    }
}

// Display name for a single follow group. A caller that has a mask from follow_groups() must split
// it into bits and ask for each one in turn.
const char* follow_group_name(uint32_t bit) {
    // The comparison is for equality and not a bit test, so a mask that joins two groups, such as
    // FOLLOW_INPUT with FOLLOW_MPX_OUT, matches no case.
    switch (bit) {
    case FOLLOW_INPUT:
        return "Input";
    case FOLLOW_MPX_OUT:
        return "MPX Output";
    case FOLLOW_FM_OUT:
        return "FM Output";
    case FOLLOW_HD_OUT:
        return "HD Output";
    case FOLLOW_ANALOG_LR:
        return "Analog L/R";
    case FOLLOW_INSERT:
        return "Insert Point";
    default:
        // Null instead of a placeholder, unlike name() and param_type_word(), so a caller running
        // through all 32 bits can skip those without a group. The result has to be tested before
        // it is used as text.
        return nullptr;
    }
}
