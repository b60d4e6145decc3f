/*
 * Derives a short key from a MAC address and a secret, and checks a typed key by deriving it
 * again. make puts the address through normalise_mac first, so different spellings of one address
 * give the same key.
 */
#include "tcSecurityKey.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <cstdint>

namespace tcSecurityKey {

QString normalise_mac(const QString& mac) {
    QString hex;
    for (const QChar c : mac) {
        if (c.isSpace() || c == QLatin1Char(':') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            continue;
        if (!(c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))))
            return QString();
        hex += c.toUpper();
    }
    if (hex.size() != 12)
        return QString();
    QString out;
    for (int i = 0; i < 12; i += 2) {
        if (i)
            out += QLatin1Char(':');
        out += hex.midRef(i, 2);
    }
    return out;
}

QString make(const QString& mac, const QByteArray& secret) {
    const QString norm = normalise_mac(mac);
    if (norm.isEmpty() || secret.isEmpty())
        return QString();
    const QByteArray mac_code =
        QMessageAuthenticationCode::hash(norm.toLatin1(), secret, QCryptographicHash::Sha256);
    // Forty bits, most significant first, five to a character.
    uint64_t bits = 0;
    for (int i = 0; i < 5; ++i)
        bits = (bits << 8) | uint8_t(mac_code[i]);
    QString key;
    // The first character takes bits 39 to 35, the last bits 4 to 0. If the code starts with byte
    // 0x08, its top five bits are 00001, index 1, and the key begins with '3'.
    for (int i = KEY_LEN - 1; i >= 0; --i)
        key += QLatin1Char(ALPHABET[(bits >> (5 * i)) & 31]);
    return key;
}

bool valid(const QString& key, const QString& mac, const QByteArray& secret) {
    const QString want = make(mac, secret);
    const QString got = key.trimmed().toUpper();
    // Without the test for empty, an invalid MAC would accept an empty key, since both texts would
    // have length 0.
    if (want.isEmpty() || got.size() != want.size())
        return false;
    // Compared in full whatever differs, so the time taken tells nothing.
    int diff = 0;
    for (int i = 0; i < want.size(); ++i)
        diff |= want[i].unicode() ^ got[i].unicode();
    return diff == 0;
}

} // namespace tcSecurityKey
