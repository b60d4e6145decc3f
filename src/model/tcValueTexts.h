#pragma once
// Value-text tables and value lists: the fixed display texts of parameters whose values come
// from a table (one step per entry) or from a short list of named choices.
// All of them are compiled-in constant data; any thread may read them at any time.

#include <cstdint>

// One entry of a value-text table. Tables are ascending by value.
struct VALUE_TEXT {
    float value;
    const char* text;
};

struct tsValueTextTable {
    const char* name;
    const VALUE_TEXT* entries;
    uint32_t count;
};

// Float scales. Entries past the last real one are fillers (a large value and a marker text)
// that pad the table to a power of two; no parameter's range reaches them.
extern const tsValueTextTable LEVEL_DB_256; // -80 .. +57.5 dB, 0 dB at 140
extern const tsValueTextTable LEVEL_FS_256; // -80 .. 0 dBFS at 140, fillers from 141
extern const tsValueTextTable TIME_256;     // 0 ms .. 7 s
extern const tsValueTextTable FREQ_256;     // 16 Hz .. 24 kHz, 1/24 octave, filler at 255
extern const tsValueTextTable OCTAVE_128;   // 0.10 .. 4.50 octaves
extern const tsValueTextTable RATIO_256;    // 1.00 .. 20.0 : 1, fillers from 152
extern const tsValueTextTable FREQ_32;      // 200 Hz .. 2 kHz, fillers at 30 and 31
extern const tsValueTextTable FREQ_16;      // 50 Hz .. 500 Hz, fillers from 11
// Text table of the global int "FM FREQ ": the test-tone frequency by index 0..20.
extern const tsValueTextTable FM_TEST_FREQ_21;

// Texts of an int parameter's values: entry v names value v.
struct tsValueList {
    const char* name;
    const char* const* texts;
    uint32_t count;
};

extern const tsValueList LIST_PEQ_POSITION;
extern const tsValueList LIST_FREEZE_MODE; // "IAGC Frz Mode", "AGC Frz Mode"
extern const tsValueList LIST_KNEE;        // "MB Lim Knee", "LFE Knee"
extern const tsValueList LIST_MB_LIM_COUPLE;
extern const tsValueList LIST_FM_MULTIPLEXER;
extern const tsValueList LIST_MPX_PROCESS;
extern const tsValueList LIST_FM_ST_W_LIMITER;
extern const tsValueList LIST_FM_EMPHASIS; // five entries; the parameter reaches 2..4
extern const tsValueList LIST_ANALOG_LR_SOURCE;
extern const tsValueList LIST_FM_SIDEBAND_MODE;
extern const tsValueList LIST_FM_DIGITAL;
extern const tsValueList LIST_LFE_BANDS;
extern const tsValueList LIST_IAGC_PREPROC_MODE;
extern const tsValueList LIST_INP_SOURCE;
extern const tsValueList LIST_DIG_SOURCE;

// Labels of a bool: text for 0 and for 1.
struct tsBoolLabels {
    const char* off;
    const char* on;
};

extern const tsBoolLabels LABELS_OUT_IN;   // "Out" / "In", every bool unless given others
extern const tsBoolLabels LABELS_POLARITY; // "+" / "-" ("HD Phase")
