#pragma once
// The seven binding tables of a control screen. Each screen supplies static arrays of these
// rows; every array ends with a row whose first integer is CTRL_END (the name table: a row
// with a null name). Control ids are unique across the application; 0 means "no control".

#include <cstdint>

constexpr int32_t CTRL_END = -1;
constexpr uint16_t CTRL_NO_PARAM = 0;

// A control name: "AGC_DRIVE_KNOB", or a region "AGC_MASTER_DRAW" (names ending "_DRAW").
struct tsCtrlName {
    int32_t id;
    const char* name; // null ends the table
};

// A check box bound to a preset setting or to a global (0 = none; both 0: the screen's own).
struct tsCtrlCheck {
    int32_t id;
    uint16_t preset_id;
    uint16_t global_id;
};

// Combo modes (as tcGuiCombo's): 0 drop-down list, 1 rolling list, 2 steps left to the screen.
enum teCtrlComboMode : int32_t { CTRL_COMBO_DROP = 0, CTRL_COMBO_ROLL = 1, CTRL_COMBO_USER = 2 };

struct tsCtrlCombo {
    int32_t id;
    uint16_t param;
    int32_t mode; // teCtrlComboMode
    const char* text;
};

// A knob (or slider) with its value display; param 0 = handled by the screen's own code.
struct tsCtrlKnob {
    int32_t knob_id;
    int32_t display_id;
    uint32_t param;
    const char* units; // informational: "dB", "mS", "%", "Hz", "MHz", "V P-P"
};

// A knob stepping through a list of choices: value = the parameter's minimum + index.
struct tsCtrlKnombo {
    int32_t knombo_id;
    int32_t display_id;
    uint16_t preset_id;
    uint16_t global_id;
};

// An edit box with its validator: "IPADDR" or "NUMERIC_ONLY".
struct tsCtrlEdit {
    int32_t id;
    const char* validator;
};

// A tweeker: a macro knob (or knombo) whose positions set several parameters at once.
struct tsCtrlTweeker {
    int32_t number; // 1-based
    int32_t knob_id;
    int32_t display_id;
    int32_t label_id;
    int32_t param; // always 0x3000 + number - 1
};

// The seven table pointers a screen sets in setup(); any may be null (no rows).
struct tsCtrlTables {
    const tsCtrlName* names = nullptr;
    const tsCtrlCheck* checks = nullptr;
    const tsCtrlCombo* combos = nullptr;
    const tsCtrlKnob* knobs = nullptr;
    const tsCtrlKnombo* knombos = nullptr;
    const tsCtrlEdit* edits = nullptr;
    const tsCtrlTweeker* tweekers = nullptr;
};
