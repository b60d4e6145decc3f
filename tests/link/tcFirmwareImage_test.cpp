/*
 * Runs tsFirmwareHeader::parse over a table of small images built in memory and compares the
 * result code and two header fields for each. The fields are compared on failure too, because a
 * rejected image still reports what was read from it. The first image is then parsed again to pin
 * where the body starts and what verify_text returns.
 */
#include "tcCrc32.h"
#include "tcFirmwareImage.h"

#include <gtest/gtest.h>

namespace {

// The checksum covers the body alone, not the header lines. It is written as eight upper-case hex
// digits, padded with leading zeros.
QByteArray with_crc(const QByteArray& head, const QByteArray& body) {
    return head + "CRC:" +
           QByteArray::number(tcCrc32::calc(body.constData(), size_t(body.size())), 16)
               .rightJustified(8, '0')
               .toUpper() +
           "\nENDHEADER\n" + body;
}

} // namespace

TEST(tsFirmwareHeader, ReadsVersionsAndChecksSignatureAndCrc) {
    const QByteArray sig = "TARVEN N8 UPGRADE\n";
    // The explicit length is needed because the first byte is zero and would end a C string at
    // once. 12 counts the 11 written bytes and the literal's terminating zero.
    const QByteArray body("\x00\x01\x02\xFF binary", 12);
    const struct {
        const char* what;
        QByteArray image;
        tsFirmwareHeader::teResult rc;
        const char* dsp;
        const char* signature;
    } cases[] = {
        {"plain",
         sig + "APVER:3.2.7\nDSPVER:5.10\nMCSVER:2.12\nBUILD:Dec 1 2026\nENDHEADER\n" + body,
         tsFirmwareHeader::IMAGE_OK, "5.10", "TARVEN N8 UPGRADE"},
        // The alternative key is tested first, so its value is not cut at "DSPVER:".
        {"adspver", sig + "ADSPVER:2.5\nENDHEADER\n", tsFirmwareHeader::IMAGE_OK, "2.5",
         "TARVEN N8 UPGRADE"},
        {"carriage returns", "TARVEN N8 UPGRADE\r\nDSPVER:7\r\nENDHEADER\r\n" + body,
         tsFirmwareHeader::IMAGE_OK, "7", "TARVEN N8 UPGRADE"},
        {"no end of header", sig + "DSPVER:5.10\n" + body, tsFirmwareHeader::IMAGE_NO_ENDHEADER,
         "5.10", "TARVEN N8 UPGRADE"},
        {"empty file", QByteArray(), tsFirmwareHeader::IMAGE_NO_ENDHEADER, "???", "???"},
        {"ENDHEADER inside a line", sig + "xENDHEADER\n", tsFirmwareHeader::IMAGE_NO_ENDHEADER,
         "???", "TARVEN N8 UPGRADE"},
        {"other product", "BRACKMOORE N9 UPGRADE\nENDHEADER\n" + body,
         tsFirmwareHeader::IMAGE_BAD_SIGNATURE, "???", "BRACKMOORE N9 UPGRADE"},
        {"no signature", "DSPVER:1\nENDHEADER\n" + body, tsFirmwareHeader::IMAGE_BAD_SIGNATURE, "1",
         "???"},
        {"right crc", with_crc(sig, body), tsFirmwareHeader::IMAGE_OK, "???", "TARVEN N8 UPGRADE"},
        {"wrong crc", with_crc(sig, body) + "x", tsFirmwareHeader::IMAGE_BAD_CRC, "???",
         "TARVEN N8 UPGRADE"},
        {"unreadable crc", sig + "CRC:12G4\nENDHEADER\n" + body, tsFirmwareHeader::IMAGE_BAD_CRC,
         "???", "TARVEN N8 UPGRADE"},
    };
    for (const auto& c : cases) {
        tsFirmwareHeader h;
        EXPECT_EQ(tsFirmwareHeader::parse(c.image, &h), c.rc) << c.what;
        EXPECT_EQ(h.dspver, QString::fromLatin1(c.dsp)) << c.what;
        EXPECT_EQ(h.signature, QString::fromLatin1(c.signature)) << c.what;
    }
    tsFirmwareHeader h;
    ASSERT_EQ(tsFirmwareHeader::parse(cases[0].image, &h), tsFirmwareHeader::IMAGE_OK);
    // The header lines of this image add up to 18 + 12 + 12 + 12 + 17 + 10 = 81 bytes, so the body
    // starts at offset 81.
    EXPECT_EQ(h.body_offset, cases[0].image.size() - body.size());
    EXPECT_EQ(h.verify_text(), "TARVEN N8 UPGRADE\nCoProcessor Version: 3.2.7\nDSP Version: 5.10\n"
                               "FPGA Version: 2.12\nBuild Date: Dec 1 2026");
}
