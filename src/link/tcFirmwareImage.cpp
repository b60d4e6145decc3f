/*
 * Splits the image into lines, picks version fields and signature out of them until the end
 * marker, then judges the result. Unknown lines are skipped, and fields that no line names keep
 * their defaults. All verdicts come after the scan, so the caller gets whatever was read even when
 * the image is refused.
 */
#include "tcFirmwareImage.h"

#include "tcCrc32.h"

tsFirmwareHeader::teResult tsFirmwareHeader::parse(const QByteArray& image, tsFirmwareHeader* out) {
    tsFirmwareHeader h;
    QString crc_text;
    bool crc_line = false;
    int pos = 0;
    while (pos < image.size()) {
        int end = image.indexOf('\n', pos);
        const bool last = end < 0;
        if (last)
            end = image.size();
        QByteArray line = image.mid(pos, end - pos);
        // A final line without a newline puts pos at the image's size, which ends the loop.
        pos = last ? image.size() : end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromLatin1(line);
        if (text == QLatin1String("ENDHEADER")) {
            h.body_offset = pos;
            break;
        }
        // Tested in this order, so that "ADSPVER:" is never read as "DSPVER:".
        static const struct {
            const char* key;
            QString tsFirmwareHeader::*field;
        } keys[] = {
            {"BUILD:", &tsFirmwareHeader::build},   {"ADSPVER:", &tsFirmwareHeader::dspver},
            {"DSPVER:", &tsFirmwareHeader::dspver}, {"MCSVER:", &tsFirmwareHeader::mcsver},
            {"APVER:", &tsFirmwareHeader::apver},
        };
        bool matched = false;
        for (const auto& k : keys) {
            if (text.contains(QLatin1String(k.key))) {
                // The key is removed wherever it stands and the rest is kept untrimmed. Were
                // "DSPVER:" tried first, "ADSPVER:1.2" would give "A1.2".
                h.*k.field = QString(text).remove(QLatin1String(k.key));
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if ((text.contains(QLatin1String("TARVEN ")) ||
             text.contains(QLatin1String("BRACKMOORE "))) &&
            text.contains(QLatin1String(" UPGRADE"))) {
            h.signature = text;
        } else if (text.startsWith(QLatin1String("CRC:"))) {
            crc_line = true;
            crc_text = text.mid(4).trimmed();
        }
    }
    if (crc_line) {
        bool ok = false;
        h.crc = crc_text.toUInt(&ok, 16);
        // The size test refuses short values such as "1A2B", which parse as hex.
        h.has_crc = ok && crc_text.size() == 8;
    }
    if (out)
        *out = h;
    if (h.body_offset < 0)
        return IMAGE_NO_ENDHEADER;
    if (h.signature != QLatin1String(SIGNATURE))
        return IMAGE_BAD_SIGNATURE;
    // Without a CRC line the signature alone decides. An unreadable CRC value is reported like a
    // mismatch.
    if (crc_line) {
        const uint32_t got =
            tcCrc32::calc(image.constData() + h.body_offset, size_t(image.size() - h.body_offset));
        if (!h.has_crc || got != h.crc)
            return IMAGE_BAD_CRC;
    }
    return IMAGE_OK;
}

QString tsFirmwareHeader::verify_text() const {
    return signature + QStringLiteral("\nCoProcessor Version: ") + apver +
           QStringLiteral("\nDSP Version: ") + dspver + QStringLiteral("\nFPGA Version: ") +
           mcsver + QStringLiteral("\nBuild Date: ") + build;
}
