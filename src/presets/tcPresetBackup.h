#pragma once
// Backups of processor slots as preset packages: one preset file per slot, named with the slot
// number first ("007 Rock Loud.solvanen8"), and an index, packed into one ".pkg". The package
// is built in memory and must read back before it counts (every entry parses and carries the
// very values that were fetched); then it is written once, atomically, and read once to see the
// file holds those bytes. The app takes one before an install overwrites slots and when asked to
// back up every slot; the command-line tool's backup and restore use the same files.
//
// Thread contract: the thread the grab function may run on (the transfer waits in a local
// event loop there); the functions share no state.

#include "tcSettings.h"
#include "tsPresetSummary.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class tcApIfaceHost;

class tcPresetBackup {
public:
    // Fetches slot into rec; false when it could not be fetched.
    using tfGrab = std::function<bool(int slot, SETTINGS* rec)>;
    // (slots done, slots in all), after each slot.
    using tfProgress = std::function<void(int done, int total)>;

    // One slot entry of a backup package.
    struct tsEntry {
        int slot = -1;
        QString path; // inside the package
        tsPresetSummary summary;
        std::shared_ptr<SETTINGS> record = std::make_shared<SETTINGS>();
    };

    // "2026-12-15 0815 before <package>" for a backup taken at when.
    static QString backup_name(const QString& package_path, const QDateTime& when);
    // The file of slot inside a backup: the slot number (1-based, three digits) first, since
    // two slots may carry the same name.
    static QString entry_file(int slot, const QString& preset_name);
    // The slot an entry path names by its file name's "NNN " prefix, or -1.
    static int slot_of_entry(const QString& path);

    // Fetches every slot of which (in order, each once) that the host's table shows valid,
    // writes the package and reads it back. false with why when any step fails; an older file
    // at package_path is kept then. written receives the slots in the package.
    static bool write(const QString& package_path, const tcApIfaceHost& host,
                      const QVector<int>& which, const tfGrab& grab, const QByteArray& key,
                      QString* why, QVector<int>* written = nullptr,
                      const tfProgress& progress = {});

    // The slot entries of a package in package order (entries without a slot number, such as
    // the index, are skipped). false with why when the package or an entry is damaged, or two
    // entries name one slot.
    static bool read(const QString& package_path, QVector<tsEntry>* entries, const QByteArray& key,
                     QString* why);
    // The same for a package held in memory.
    static bool read_bytes(const QByteArray& bytes, QVector<tsEntry>* entries,
                           const QByteArray& key, QString* why);
};
