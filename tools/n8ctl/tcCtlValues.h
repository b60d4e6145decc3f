#pragma once
// Parameters by name or id, and values by the text the screens show, for get and set.
//
// Thread contract: any thread; records take their own lock.

#include <QString>
#include <cstdint>

class tcParamRecord;

struct tsCtlParam {
    const tcParamRecord* rec = nullptr; // the live settings or the globals
    uint16_t id = 0;
    bool global = false;
};

class tcCtlValues {
public:
    // "0x3100" or "12544" as an id, else a name (case and surrounding blanks ignored), among
    // the preset parameters first, then the globals. false when none matches.
    static bool find(const tcParamRecord& presets, const tcParamRecord& globals,
                     const QString& what, tsCtlParam* out);

    enum teParse { VALUE_OK = 0, VALUE_UNKNOWN, VALUE_OUT_OF_RANGE, VALUE_WRONG_UNIT };
    // The stored value (a step for floats) that text stands for: with raw the stored number;
    // else the value text as shown (blanks and case ignored), or a number in the parameter's
    // own unit (the unit may be left out, another one is VALUE_WRONG_UNIT), or for switches
    // 0/1, on/off, in/out, true/false.
    static teParse parse(const tsCtlParam& p, const QString& text, bool raw, uint32_t* value);
};
