/*
 * Keeps the user's order of the preset files in a folder. The editing calls follow one path:
 * read() loads the names, the list is changed in memory, and write() stores what bytes() makes of
 * it. No list is held between calls, so the file is the only state. list_folder() joins index and
 * disk, and it can write too, because it adds files the index lacks.
 */
#include "tcPresetIndex.h"

#include "tcPresetText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {
QString index_path(const QString& folder) {
    return QDir(folder).filePath(tcPresetIndex::FILE_NAME);
}
} // namespace

QStringList tcPresetIndex::read(const QString& folder) {
    QFile file(index_path(folder));
    QStringList names;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // Text mode already turns \r\n into \n; the loop also takes stray carriage returns. Other
        // white space stays, since it may belong to the file name.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

QByteArray tcPresetIndex::bytes(const QStringList& names) {
    QByteArray text;
    for (const QString& name : names)
        text += name.toUtf8() + '\n';
    return text;
}

bool tcPresetIndex::write(const QString& folder, const QStringList& names) {
    QSaveFile file(index_path(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result is not tested here because QSaveFile remembers a failed write and commit() then
    // returns false.
    file.write(bytes(names));
    return file.commit();
}

bool tcPresetIndex::append(const QString& folder, const QString& name) {
    QStringList names = read(folder);
    if (names.contains(name))
        return true;
    names << name;
    return write(folder, names);
}

bool tcPresetIndex::remove(const QString& folder, const QString& name) {
    QStringList names = read(folder);
    if (names.removeAll(name) == 0)
        return true;
    return write(folder, names);
}

bool tcPresetIndex::rename(const QString& folder, const QString& old_name,
                           const QString& new_name) {
    QStringList names = read(folder);
    const int at = names.indexOf(old_name);
    if (at < 0)
        return true;
    names[at] = new_name;
    return write(folder, names);
}

bool tcPresetIndex::move_up(const QString& folder, const QString& name) {
    QStringList names = read(folder);
    const int at = names.indexOf(name);
    // Covers a missing name (-1) and the first one (0): nothing to swap, so no write and still
    // true.
    if (at <= 0)
        return true;
    names.swapItemsAt(at, at - 1);
    return write(folder, names);
}

bool tcPresetIndex::move_down(const QString& folder, const QString& name) {
    QStringList names = read(folder);
    const int at = names.indexOf(name);
    if (at < 0 || at >= names.size() - 1)
        return true;
    names.swapItemsAt(at, at + 1);
    return write(folder, names);
}

QStringList tcPresetIndex::list_folder(const QString& folder) {
    const QDir dir(folder);
    QStringList listed;
    // With an index of B, X, A and only A, B and C on disk, the result is B, A, C. X is left out
    // of it but stays in the index, which becomes B, X, A, C.
    for (const QString& name : read(folder)) {
        if (!listed.contains(name) && QFileInfo(dir.filePath(name)).isFile())
            listed << name;
    }
    const QStringList files =
        dir.entryList({QString("*") + tcPresetText::EXTENSION}, QDir::Files, QDir::Unsorted);
    for (const QString& name : files) {
        if (listed.contains(name))
            continue;
        listed << name;
        append(folder, name);
    }
    return listed;
}
