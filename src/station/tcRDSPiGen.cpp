/*
 * Turns station data into a PI code, formatted by hex4(), or into "0000" for input it rejects.
 * Three call letters are looked up in a table; four go through base-26 arithmetic and two digit
 * rewrites. The other two functions place their arguments straight into the hex digits.
 */
#include "tcRDSPiGen.h"

#include <cstring>

namespace {
const struct {
    const char* call;
    unsigned pi;
} k_three_letter[] = {
    {"KBW", 0x99A5}, {"KCY", 0x99A6}, {"KDB", 0x9990}, {"KEX", 0x9950}, {"KFH", 0x9951},
    {"KFI", 0x9952}, {"KGA", 0x9953}, {"KGB", 0x9991}, {"KGO", 0x9954}, {"KGU", 0x9955},
    {"KGW", 0x9956}, {"KGY", 0x9957}, {"KHQ", 0x99AA}, {"KID", 0x9958}, {"KIT", 0x9959},
    {"KJR", 0x995A}, {"KLO", 0x995B}, {"KLZ", 0x995C}, {"KMA", 0x995D}, {"KMJ", 0x995E},
    {"KNX", 0x995F}, {"KOA", 0x9960}, {"KOB", 0x99AB}, {"KOY", 0x9992}, {"KPQ", 0x9993},
    {"KQV", 0x9964}, {"KSD", 0x9994}, {"KSL", 0x9965}, {"KUJ", 0x9966}, {"KUT", 0x9995},
    {"KVI", 0x9967}, {"KWG", 0x9968}, {"KXL", 0x9996}, {"KXO", 0x9997}, {"KYW", 0x996B},
    {"WBT", 0x9999}, {"WBZ", 0x996D}, {"WDZ", 0x996E}, {"WEW", 0x996F}, {"WGH", 0x999A},
    {"WGL", 0x9971}, {"WGN", 0x9972}, {"WGR", 0x9973}, {"WGY", 0x999B}, {"WHA", 0x9975},
    {"WHB", 0x9976}, {"WHK", 0x9977}, {"WHO", 0x9978}, {"WHP", 0x999C}, {"WIL", 0x999D},
    {"WIP", 0x997A}, {"WIS", 0x99B3}, {"WJR", 0x997B}, {"WJW", 0x99B4}, {"WJZ", 0x99B5},
    {"WKY", 0x997C}, {"WLS", 0x997D}, {"WLW", 0x997E}, {"WMC", 0x999E}, {"WMT", 0x999F},
    {"WOC", 0x9981}, {"WOI", 0x99A0}, {"WOL", 0x9983}, {"WOR", 0x9984}, {"WOW", 0x99A1},
    {"WRC", 0x99B9}, {"WRR", 0x99A2}, {"WSB", 0x99A3}, {"WSM", 0x99A4}, {"WWJ", 0x9988},
    {"WWL", 0x9989},
};

const QString k_none = QStringLiteral("0000");

QString hex4(unsigned v) {
    return QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}
} // namespace

QString tcRDSPiGen::from_call_letters(const QString& letters) {
    const QString up = letters.toUpper();
    // Only A to Z pass, so "KABC-FM" gives "0000"; empty text passes here and fails the length
    // tests below.
    for (const QChar c : up) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return k_none;
    }
    if (up.size() == 3) {
        const QByteArray key = up.toLatin1();
        for (const auto& row : k_three_letter) {
            if (std::strcmp(row.call, key.constData()) == 0)
                return hex4(row.pi);
        }
        return k_none;
    }
    if (up.size() != 4)
        return k_none;
    auto n = [&](int i) { return unsigned(up.at(i).unicode() - 'A'); };
    // The last three letters are base-26 digits: KAAA is 0 + 4096 = 0x1000, WXYZ is 15548 + 624 +
    // 25 + 21672 = 0x93ED.
    unsigned value = n(1) * 676 + n(2) * 26 + n(3);
    if (up.at(0) == QLatin1Char('K'))
        value += 4096;
    else if (up.at(0) == QLatin1Char('W'))
        value += 21672;
    QString code = hex4(value);
    // This rewrite must come first, as the next one works on its result: 1000 becomes A100 and
    // then AFA1, while 1001 stops at A101.
    if (code.at(1) == QLatin1Char('0')) {
        code[1] = code.at(0);
        code[0] = QLatin1Char('A');
    }
    if (code.at(2) == QLatin1Char('0') && code.at(3) == QLatin1Char('0'))
        code = QStringLiteral("AF") + code.left(2);
    return code;
}

QString tcRDSPiGen::from_area(int cc, int area, int reference) {
    if (cc < 1 || cc > 15 || area < 0 || area > 15 || reference < 1 || reference > 255)
        return k_none;
    // One hex digit each for cc and area, two for reference: 13, 3 and 18 give D312.
    return hex4(unsigned(cc * 4096 + area * 256 + reference));
}

QString tcRDSPiGen::low_power(int cc, bool af_list) {
    if (cc < 1 || cc > 15)
        return k_none;
    return hex4(unsigned(cc * 4096 + (af_list ? 256 : 0)));
}
