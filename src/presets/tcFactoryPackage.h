#pragma once
// Factory preset packages (".fpp"): presets for given processor slots. A 20-byte header (the
// signature, two zero words, the entry count, a zero word), then one entry per slot: marker,
// name length, data length, slot index, a zero word, then the name and the preset in the
// package-entry variant of the preset file format, every byte inverted.
//
// Readers refuse what they cannot install whole: an entry that is cut short, names a slot
// above 159 or carries a damaged preset counts as damaged like a wrong marker, and so does a
// package holding another number of entries than its header counts, so an install either
// sends every entry or none.
//
// Thread contract: any thread; the functions share no state.

#include "tcSettings.h"
#include "tsPresetSummary.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

class QIODevice;

// One entry read from a package.
struct tsFactoryEntry {
    QString name;
    tsPresetSummary summary; // valid, CRCs and counts of record, the entry's name
    std::shared_ptr<SETTINGS> record = std::make_shared<SETTINGS>();
    int slot = 0;
};

class tcFactoryPackage {
public:
    static constexpr uint32_t SIGNATURE = 0xAABBCCDD;
    static constexpr uint16_t MARKER = 0xACEF;
    static constexpr int HEADER_SIZE = 20;
    static constexpr int ENTRY_HEADER_SIZE = 12;
    static constexpr int CHUNK = 1024;
    static constexpr const char* EXTENSION = ".fpp";

    enum teHeader { HEADER_OK = 0, HEADER_SHORT, HEADER_BAD_SIGNATURE };
    enum teEntry {
        ENTRY_OK = 0,
        ENTRY_NOT_PRESET = 1, // the data has no preset signature
        ENTRY_SHORT = 2,      // fewer than 12 header bytes
        ENTRY_BAD_MARKER = 3, // the header's marker is wrong
        ENTRY_BAD_SLOT = 4,   // a slot index above 159
        ENTRY_CUT_SHORT = 5,  // the name or data run past the end of the package
        ENTRY_DAMAGED = 6,    // the preset data is cut short or its header line is broken
    };

    // The 20-byte header for count entries.
    static QByteArray header(uint32_t count);
    // Reads the header; count receives the entry count.
    static teHeader read_header(QIODevice& in, uint32_t* count = nullptr);

    // One entry, header included, ready to append: name and the preset in the package-entry
    // format, every byte inverted.
    static QByteArray entry_bytes(int slot, const QString& name, const tsPresetSummary& summary,
                                  const tcSettings& record, uint32_t time_s, const QByteArray& key);
    // Reads the entry at the device's position.
    static teEntry read_entry(QIODevice& in, tsFactoryEntry& entry, const QByteArray& key);
    // Reads every entry until the end or the first failure; PKG is whole only when ENTRY_OK.
    // entries receives the entries read (also before a failure).
    static teEntry read_entries(QIODevice& in, QVector<tsFactoryEntry>* entries,
                                const QByteArray& key, int* failed_at = nullptr);

    // The slots of a package in file order; empty when the file cannot be read, is not a
    // factory package or has a damaged entry header.
    static QVector<int> list_slots(const QString& path);
    static QVector<int> list_slots(QIODevice& in);

    // The slot numbers (index + 1) of which, sorted, without duplicates, as runs: "7-9,11,14,15".
    // plural is set when the text holds more than one number.
    static QString slot_list_text(const QVector<int>& which, bool* plural = nullptr);

    // "Factory Reserved %1" with the slot number as three digits.
    static QString reserved_name(int slot);
};
