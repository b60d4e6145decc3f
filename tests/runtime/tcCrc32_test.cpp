/*
 * Checks a CRC-32 and an RC4 stream cipher against known results, and checks that both can work
 * piece by piece. The CRC carries its state in the value passed from call to call, while the
 * cipher keeps its state in the object.
 */
#include "tcCrc32.h"
#include "tcRc4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(tcCrc32, MatchesTheIeeeCheckValue) {
    tcCrc32::build_tables();
    EXPECT_EQ(tcCrc32::calc("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(tcCrc32::calc("", 0), 0u);
}

TEST(tcCrc32, ContinuesAcrossPiecesAndFeedsWordsMostSignificantFirst) {
    const uint32_t whole = tcCrc32::calc("123456789", 9);
    // The CRC of the first piece is passed in as the starting value for the second.
    EXPECT_EQ(tcCrc32::calc("6789", 4, tcCrc32::calc("12345", 5)), whole);

    const unsigned char be[8] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x01};
    // The word 0x12345678 must count as the bytes 12 34 56 78, whatever the machine's byte order.
    uint32_t crc = tcCrc32::calc_u32(0x12345678u);
    crc = tcCrc32::calc_u32(1u, crc);
    EXPECT_EQ(crc, tcCrc32::calc(be, sizeof be));
}

TEST(tcRc4, MatchesPublishedVectorsAndContinuesOneKeystream) {
    // Test vectors from the original RC4 publication ("Key"/"Plaintext", "Wiki"/"pedia").
    struct Case {
        const char* key;
        const char* plain;
        std::vector<uint8_t> cipher;
    } cases[] = {
        {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
    };
    for (const auto& c : cases) {
        tcRc4 rc4(reinterpret_cast<const uint8_t*>(c.key), std::strlen(c.key));
        // A copy is needed because transform overwrites its input.
        std::vector<uint8_t> data(c.plain, c.plain + std::strlen(c.plain));
        // Two calls must equal one: the keystream continues.
        rc4.transform(data.data(), 2);
        rc4.transform(data.data() + 2, data.size() - 2);
        EXPECT_EQ(data, c.cipher) << c.key;
    }
}

TEST(tcRc4, EmptyKeyCopies) {
    tcRc4 rc4(nullptr, 0);
    uint8_t data[3] = {1, 2, 3};
    rc4.transform(data, 3);
    EXPECT_FALSE(rc4.keyed());
    EXPECT_EQ(data[2], 3);
}
