#pragma once
// The per-folder index file "solvane_pset_idx.txt": one preset file name per line, in the
// order the user arranged them. Every operation reads the whole file, changes the list and
// writes the whole file again (atomically: a failed write keeps the old index).
//
// Thread contract: GUI thread; folders are not locked against other programs.

#include <QByteArray>
#include <QString>
#include <QStringList>

class tcPresetIndex {
public:
    static constexpr const char* FILE_NAME = "solvane_pset_idx.txt";

    // The names in order; empty lines are skipped. A missing file reads as empty.
    static QStringList read(const QString& folder);
    // The file's bytes for names.
    static QByteArray bytes(const QStringList& names);
    // Replaces the index; false when it cannot be written.
    static bool write(const QString& folder, const QStringList& names);

    // Each returns false only when the file could not be written.
    static bool append(const QString& folder, const QString& name); // when not present
    static bool remove(const QString& folder, const QString& name); // every equal line
    static bool rename(const QString& folder, const QString& old_name, const QString& new_name);
    static bool move_up(const QString& folder, const QString& name);
    static bool move_down(const QString& folder, const QString& name);

    // The preset files of a folder: those the index names that exist, in index order, then
    // every other preset file in directory order (each appended to the index as listed).
    static QStringList list_folder(const QString& folder);
};
