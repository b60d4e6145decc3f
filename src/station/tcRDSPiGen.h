#pragma once
// The three ways the PI-code generator makes a programme identification code, as four
// upper-case hex digits ("0000" when the input is not usable).
//
// Thread contract: pure functions, any thread.

#include <QString>

namespace tcRDSPiGen {
// North American call letters (RBDS): four letters by the formula, three from the table.
QString from_call_letters(const QString& letters);
// Country code 1..15, area coverage 0..15, reference number 1..255.
QString from_area(int cc, int area, int reference);
// Low-power stations: country code 1..15, with or without an AF list.
QString low_power(int cc, bool af_list);
} // namespace tcRDSPiGen
