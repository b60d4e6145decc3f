/*
 * Converts text to and from RDS codes through one mapping, char_of(), which combines a few special
 * cases, the ASCII range and a table for the upper half. The reverse direction is a lookup array
 * filled by running char_of() over all 256 codes, so a change to the forward mapping reaches both
 * directions. Characters or codes without a partner are skipped, and carries() detects such a loss
 * by converting there and back.
 */
#include "tcRDSCharset.h"

#include <array>

namespace {
// Unicode of the codes 0x80..0xFF, row by row (0: no character).
const char16_t k_high[128] = {
    // 0x80
    0x00E1, 0x00E0, 0x00E9, 0x00E8, 0x00ED, 0x00EC, 0x00F3, 0x00F2, 0x00FA, 0x00F9, 0x00D1, 0x00C7,
    0x015E, 0x00DF, 0x00A1, 0x0132,
    // 0x90
    0x00E2, 0x00E4, 0x00EA, 0x00EB, 0x00EE, 0x00EF, 0x00F4, 0x00F6, 0x00FB, 0x00FC, 0x00F1, 0x00E7,
    0x015F, 0x011F, 0x0131, 0x0133,
    // 0xA0
    0x00AA, 0x03B1, 0x00A9, 0x2030, 0x011E, 0x011B, 0x0148, 0x0151, 0x03C0, 0x20AC, 0x00A3, 0x0024,
    0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00BA, 0x00B9, 0x00B2, 0x00B3, 0x00B1, 0x0130, 0x0144, 0x0171, 0x00B5, 0x00BF, 0x00F7, 0x00B0,
    0x00BC, 0x00BD, 0x00BE, 0x00A7,
    // 0xC0
    0x00C1, 0x00C0, 0x00C9, 0x00C8, 0x00CD, 0x00CC, 0x00D3, 0x00D2, 0x00DA, 0x00D9, 0x0158, 0x010C,
    0x0160, 0x017D, 0x00D0, 0x013F,
    // 0xD0
    0x00C2, 0x00C4, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00D4, 0x00D6, 0x00DB, 0x00DC, 0x0159, 0x010D,
    0x0161, 0x017E, 0x0111, 0x0140,
    // 0xE0
    0x00C3, 0x00C5, 0x00C6, 0x0152, 0x0177, 0x00DD, 0x00D5, 0x00D8, 0x00DE, 0x014A, 0x0154, 0x0106,
    0x015A, 0x0179, 0x0166, 0x00F0,
    // 0xF0
    0x00E3, 0x00E5, 0x00E6, 0x0153, 0x0175, 0x00FD, 0x00F5, 0x00F8, 0x00FE, 0x014B, 0x0155, 0x0107,
    0x015B, 0x017A, 0x0167, 0x0000};

// The character of one code, 0 when it has none.
char16_t char_of(uint8_t code) {
    // Zero can mean "no character" because no code maps to U+0000. These cases must come before
    // the ASCII range below, which would otherwise return 0x24 as '$'.
    switch (code) {
    case 10:
    case 13:
    case 31:
        return code;
    case 0x24:
        return 0x00A4; // currency sign; '$' lives at 0xAB
    case 0x5E:
        return 0x2015; // horizontal bar
    case 0x60:
        return 0x2016; // double vertical line
    case 0x7E:
        return 0x203E; // overline
    case 0x7F:
        return 0;
    default:
        break;
    }
    if (code >= 0x20 && code < 0x80)
        return code;
    if (code >= 0x80)
        return k_high[code - 0x80];
    // What remains are the control codes below 0x20 other than 10, 13 and 31.
    return 0;
}

// The reverse table, built once.
struct tsReverse {
    std::array<int, 0x10000> code;
    tsReverse() {
        code.fill(-1);
        // Counting down lets the lowest code win should two codes ever share a character.
        for (int c = 255; c >= 0; --c) {
            const char16_t u = char_of(uint8_t(c));
            if (u)
                code[u] = c;
        }
        // These two are one-way: code 13 reads back as a carriage return and 39 as an apostrophe,
        // so carries() is false for text holding either original.
        code[11] = 13;  // vertical tab
        code['`'] = 39; // grave accent
    }
};

const tsReverse& reverse() {
    static const tsReverse r;
    return r;
}
} // namespace

QByteArray tcRDSCharset::to_rds(const QString& text) {
    const tsReverse& r = reverse();
    QByteArray out;
    for (const QChar ch : text) {
        // The limit counts codes written, so dropped characters use up no room.
        if (out.size() >= MAX_CHARS)
            break;
        const int c = r.code[ch.unicode()];
        if (c >= 0)
            out.append(char(c));
    }
    return out;
}

QString tcRDSCharset::from_rds(const QByteArray& codes) {
    QString out;
    out.reserve(codes.size());
    for (const char b : codes) {
        const char16_t u = char_of(uint8_t(b));
        if (u)
            out.append(QChar(u));
    }
    return out;
}

bool tcRDSCharset::carries(const QString& text) {
    return from_rds(to_rds(text)) == text;
}
