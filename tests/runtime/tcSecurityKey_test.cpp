#include "tcSecurityKey.h"

#include <gtest/gtest.h>

// Keys computed independently (Python's hmac module) for the same scheme: HMAC-SHA-256 of the
// upper-case colon-separated MAC, first 40 bits, five per character.
TEST(tcSecurityKey, MatchesIndependentlyComputedKeys) {
    EXPECT_EQ(tcSecurityKey::make("00:1A:2B:3C:4D:5E", "station secret"), "BSWEYMGT");
    EXPECT_EQ(tcSecurityKey::make("02:4E:38:00:DA:A7", "Night desk 7"), "H73KM9CJ");
}

TEST(tcSecurityKey, MacSpellingsNormaliseToOneText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"00:1a:2b:3c:4d:5e", "00:1A:2B:3C:4D:5E"},
        {"00-1A-2B-3C-4D-5E", "00:1A:2B:3C:4D:5E"},
        {" 001a2b3c4d5e ", "00:1A:2B:3C:4D:5E"},
        {"00:1A:2B:3C:4D", ""},       // five bytes
        {"00:1A:2B:3C:4D:5E:6F", ""}, // seven
        {"00:1A:2B:3C:4D:5G", ""},    // not hex
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tcSecurityKey::normalise_mac(c.in), QString::fromLatin1(c.out)) << c.in;
    // So a key made from one spelling is valid for another.
    EXPECT_TRUE(tcSecurityKey::valid("BSWEYMGT", "00-1a-2b-3c-4d-5e", "station secret"));
}

TEST(tcSecurityKey, OnlyTheRightKeyForTheRightMacAndSecretIsValid) {
    const QString mac = "00:1A:2B:3C:4D:5E";
    const QByteArray secret = "station secret";
    const struct {
        const char* key;
        const char* mac;
        const char* secret;
        bool valid;
    } cases[] = {
        {"BSWEYMGT", "00:1A:2B:3C:4D:5E", "station secret", true},
        {" bsweymgt ", "00:1A:2B:3C:4D:5E", "station secret", true}, // typed loosely
        {"BSWEYMGU", "00:1A:2B:3C:4D:5E", "station secret", false},
        {"BSWEYMG", "00:1A:2B:3C:4D:5E", "station secret", false},   // short
        {"BSWEYMGTT", "00:1A:2B:3C:4D:5E", "station secret", false}, // long
        {"BSWEYMGT", "00:1A:2B:3C:4D:5F", "station secret", false},  // another processor
        {"BSWEYMGT", "00:1A:2B:3C:4D:5E", "station secreT", false},  // another secret
        {"BSWEYMGT", "00:1A:2B:3C:4D:5E", "", false},                // no secret: nothing
        {"", "", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tcSecurityKey::valid(c.key, c.mac, c.secret), c.valid)
            << c.key << " / " << c.mac << " / " << c.secret;
    EXPECT_TRUE(tcSecurityKey::make(mac, "").isEmpty());
    // Every key is eight characters of the alphabet without look-alikes.
    for (const char* m : {"00:00:00:00:00:00", "FF:FF:FF:FF:FF:FF", "12:34:56:78:9A:BC"}) {
        const QString k = tcSecurityKey::make(m, secret);
        ASSERT_EQ(k.size(), tcSecurityKey::KEY_LEN);
        for (QChar ch : k)
            EXPECT_TRUE(QString::fromLatin1(tcSecurityKey::ALPHABET).contains(ch)) << m;
        for (QChar bad : {QChar('0'), QChar('O'), QChar('1'), QChar('I')})
            EXPECT_FALSE(k.contains(bad));
    }
}
