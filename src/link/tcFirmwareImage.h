#pragma once
// A co-processor firmware image (".vbn"): text header lines up to a line that is exactly
// "ENDHEADER", then the binary; the whole file is what the processor receives. The header
// names the versions inside and carries the signature "TARVEN N8 UPGRADE". A "CRC:" line, when
// present, is the CRC-32 (8 hex digits) of every byte after the ENDHEADER line, so that a
// damaged file is refused before anything is sent.
//
// Thread contract: none (plain data and pure functions).

#include <QByteArray>
#include <QString>
#include <cstdint>

struct tsFirmwareHeader {
    static constexpr const char* SIGNATURE = "TARVEN N8 UPGRADE";

    QString build = QStringLiteral("???");
    QString dspver = QStringLiteral("???");
    QString mcsver = QStringLiteral("???");
    QString apver = QStringLiteral("???");
    QString signature = QStringLiteral("???");
    bool has_crc = false;
    uint32_t crc = 0;
    int body_offset = -1; // first byte after the ENDHEADER line; -1: no ENDHEADER

    enum teResult {
        IMAGE_OK = 0,
        IMAGE_NO_ENDHEADER = -1, // the file ends before "ENDHEADER"
        IMAGE_BAD_SIGNATURE = -2,
        IMAGE_BAD_CRC = -3, // a "CRC:" line that does not match (or is not 8 hex digits)
    };

    // Reads the header of a whole image and checks signature and CRC, in that order.
    static teResult parse(const QByteArray& image, tsFirmwareHeader* out);
    // What the confirmation shows: signature, then the four versions.
    QString verify_text() const;
};
