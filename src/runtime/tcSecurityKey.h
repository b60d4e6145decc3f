#pragma once
// The security key of the password clear: a service desk reads the co-processor's MAC address
// from the caller and answers with this key, which the application checks against the same
// MAC. It is the HMAC-SHA-256 of the normalised MAC text under a service secret that only the
// service desk and the station's configuration hold, cut to eight characters of an alphabet
// without look-alikes (no 0/O, no 1/I), five bits each.
//
// Thread contract: none (pure functions).

#include <QByteArray>
#include <QString>

namespace tcSecurityKey {

constexpr int KEY_LEN = 8;
constexpr const char* ALPHABET = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// "00:1a:2B-..." or "001A2B..." -> "00:1A:2B:3C:4D:5E"; empty when it is not six hex bytes.
QString normalise_mac(const QString& mac);
// The key of a MAC; empty when the MAC is not valid or the secret is empty.
QString make(const QString& mac, const QByteArray& secret);
// Whether key (case and surrounding blanks ignored) is the key of mac. An empty secret or an
// invalid MAC never validates anything.
bool valid(const QString& key, const QString& mac, const QByteArray& secret);

} // namespace tcSecurityKey
