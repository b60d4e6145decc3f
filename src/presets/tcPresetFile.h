#pragma once
// Preset files: one written format (a header line, then an RC4-enciphered body of a 92-byte
// block, the map flag and one 6-byte record per preset parameter) and two older formats that
// are read only (the same without the map flag, and a text format).
//
// Thread contract: any thread; records take their own lock.

#include "tsPresetSummary.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class tcSettings;

class tcPresetFile {
public:
    static constexpr const char* SIG_MAPFLAG = "TARVEN N6 SG PRESET";
    static constexpr const char* SIG_PLAIN = "TARVEN N6 PRESET";
    static constexpr const char* SIG_TEXT = "N6 PRESET FILE";
    static constexpr int KEY_LEN = 7;
    static constexpr int HEADER_BLOCK = 92;
    static constexpr int RECORD_SIZE = 6;
    static constexpr int MAX_HEADER_LINE = 1023;
    // Our built-in key; a setting may name another.
    static const uint8_t DEFAULT_KEY[KEY_LEN];

    enum teVariant {
        VARIANT_FILE,          // a preset file on disk
        VARIANT_PACKAGE_ENTRY, // an entry of a preset package (always a factory preset)
    };
    enum teFormat { FORMAT_NONE = 0, FORMAT_MAPFLAG, FORMAT_PLAIN, FORMAT_TEXT };

    static QByteArray default_key() {
        return QByteArray(reinterpret_cast<const char*>(DEFAULT_KEY), KEY_LEN);
    }

    // Results of the readers.
    enum teRead {
        READ_OK = 0,
        READ_NOT_PRESET = 1, // in none of the formats, or cannot be read
        // The header line does not parse (no line end, not two colons), or the body is cut
        // short: a block or records missing, a record cut in two, a preset parameter absent.
        READ_DAMAGED = 2,
    };

    // Name and map flag of a file (map flag 0 for the older formats): a teRead. The whole
    // file is checked.
    static int read_summary(const QString& path, tsPresetSummary& out,
                            const QByteArray& key = default_key());
    // The summary as above, then every value into record (as a bulk write); valid = 1 and the
    // three CRCs and counts recomputed from the record. A damaged file leaves record as it was.
    static int read_preset(const QString& path, tcSettings& record, tsPresetSummary& out,
                           const QByteArray& key = default_key());
    // The same from bytes (a package entry, a fuzz input). record may be null.
    static int parse(const QByteArray& bytes, tcSettings* record, tsPresetSummary& out,
                     const QByteArray& key = default_key(), teFormat* format = nullptr);

    // Writes the map-flag format atomically: a failed write keeps the old file. why receives
    // the reason of a failure.
    static bool write_preset(const QString& path, const tsPresetSummary& summary,
                             const tcSettings& record, const QByteArray& key = default_key(),
                             QString* why = nullptr);
    // The bytes of a preset in the map-flag format. time_s is the creation time (seconds since
    // 1970). A package entry carries the factory map flag whatever the summary says.
    static QByteArray to_bytes(const tsPresetSummary& summary, const tcSettings& record,
                               teVariant variant, uint32_t time_s,
                               const QByteArray& key = default_key());
};
