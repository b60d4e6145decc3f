#pragma once
// Reads a typed value back into a parameter's step: the text is read in the parameter's own
// units as its display shows them ("+3.5 dB", "3.5", "-0,5dB" all read), the nearest step is
// taken, and a value outside the range is refused with the range in the error.
//
// Thread contract: none (pure functions).

#include <QString>
#include <cstdint>
#include <functional>

class tcValueEntry {
public:
    enum teResult {
        ENTRY_OK = 0,
        ENTRY_NOT_A_NUMBER = -1,
        ENTRY_WRONG_UNIT = -2,
        ENTRY_OUT_OF_RANGE = -3,
        ENTRY_NO_NUMBERS = -4
    };

    // The display text of a step.
    using tfStepText = std::function<QString(uint32_t step)>;

    // Parses typed for a parameter of steps min..max whose display texts text_of gives. On
    // ENTRY_OK *step is the step whose display value lies nearest. *error is the message for
    // the user on any other answer.
    static int parse(const QString& typed, uint32_t min, uint32_t max, const tfStepText& text_of,
                     uint32_t* step, QString* error);

    // The first number of a text (sign, digits, a "." or "," fraction); the rest after it
    // goes to *rest. False when the text holds no number before other characters.
    static bool leading_number(const QString& text, double* value, QString* rest = nullptr);

    // Above this many steps the search assumes that values rise or fall with the step.
    static constexpr uint32_t SCAN_LIMIT = 4096;
};
