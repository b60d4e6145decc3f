// PI codes from call letters, from country/area/reference, and for low-power stations; the
// RDS character set.

#include "tcRDSCharset.h"
#include "tcRDSPiGen.h"

#include <gtest/gtest.h>

// Compares fixed inputs with exact results for PI codes and for RDS text. A PI code is checked as
// four uppercase hex digits, and 0000 is the answer for input that yields no code. The charset
// test covers both directions of conversion and the check for texts the set can carry.
TEST(tcRDSPiGen, CallLetters) {
    // Four letters count in base 26 from a start per prefix: wabc is 21672 + 0*676 + 1*26 + 2 =
    // 21700, hex 54C4. KAAA gives 1000, whose zeros are remapped to A100, then AFA1.
    const struct {
        const char* letters;
        const char* pi;
    } rows[] = {
        {"WAAA", "54A8"}, {"wabc", "54C4"}, {"KAAA", "AFA1"}, {"KBW", "99A5"},
        {"kbw", "99A5"},  {"WWL", "9989"},  {"KZZ", "0000"},  {"KZZZZ", "0000"},
        {"", "0000"},     {"K1AB", "0000"}, {"KZZZ", "54A7"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(tcRDSPiGen::from_call_letters(r.letters), r.pi) << r.letters;
}

TEST(tcRDSPiGen, AreaAndLowPower) {
    EXPECT_EQ(tcRDSPiGen::from_area(3, 2, 255), "32FF");
    EXPECT_EQ(tcRDSPiGen::from_area(0, 2, 255), "0000");
    EXPECT_EQ(tcRDSPiGen::from_area(15, 15, 1), "FF01");
    // The reference runs from 1 to 255; outside it there is no code, not a wrapped one.
    EXPECT_EQ(tcRDSPiGen::from_area(3, 2, 256), "0000");
    EXPECT_EQ(tcRDSPiGen::from_area(3, 2, 0), "0000");
    EXPECT_EQ(tcRDSPiGen::low_power(3, false), "3000");
    EXPECT_EQ(tcRDSPiGen::low_power(3, true), "3100");
    EXPECT_EQ(tcRDSPiGen::low_power(0, true), "0000");
}

TEST(tcRDSCharset, BasicTableAndRoundTrip) {
    EXPECT_EQ(tcRDSCharset::to_rds("$"), QByteArray("\xAB"));
    EXPECT_EQ(tcRDSCharset::to_rds(QString::fromUtf8("¤áàé")), QByteArray("\x24\x80\x81\x82"));
    // Seven characters give four bytes: some are replaced, others vanish without a placeholder.
    EXPECT_EQ(tcRDSCharset::to_rds("a\x0B`^~\x01z"), QByteArray("a\x0D\x27z"));
    EXPECT_EQ(tcRDSCharset::from_rds(QByteArray("\x0D\x27\x0A\x1F")), QString("\r'\n\x1F"));
    const struct {
        const char* text;
        bool ok;
    } rows[] = {
        {"Radio Solvane 98.1 $ & \"quotes\"", true},
        {"caf\xC3\xA9 \xE2\x82\xAC 5", true},
        {"line\nend\r", true},
        {"unit\x1Fsep", true},
        {"vertical\x0Btab", false},
        {"grave`", false},
        {"caret^", false},
        {"tilde~", false},
        {"\xE4\xB8\xAD", false}, // not in the table
    };
    for (const auto& r : rows)
        EXPECT_EQ(tcRDSCharset::carries(QString::fromUtf8(r.text)), r.ok) << r.text;
    EXPECT_TRUE(tcRDSCharset::carries(QString(128, 'a')));
    EXPECT_FALSE(tcRDSCharset::carries(QString(129, 'a')));
}
