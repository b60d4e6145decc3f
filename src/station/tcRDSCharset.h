#pragma once
// The basic RDS character set (the G0 code table of IEC 62106) and the conversions of text
// to and from it.
//
// Thread contract: pure functions, any thread.

#include <QByteArray>
#include <QString>

namespace tcRDSCharset {
constexpr int MAX_CHARS = 128;
// Each character to its code; line feed, carriage return and the unit separator keep their
// codes, a vertical tab becomes a carriage return and the grave accent the apostrophe;
// characters without a code are dropped; at most MAX_CHARS codes.
QByteArray to_rds(const QString& text);
// Each code to its character (codes without a character are dropped).
QString from_rds(const QByteArray& codes);
// True when the text survives the round trip unchanged.
bool carries(const QString& text);
} // namespace tcRDSCharset
