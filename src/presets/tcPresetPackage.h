#pragma once
// Preset packages (".pkg"): a favorites folder with its sub-folders, their preset files and
// index files, as one file. A 16-byte header (the signature and three zero words), then one
// entry per file: marker, path length, file size, the path relative to the packaged folder
// ("/" separators, not inverted), then the file's bytes, each inverted.
//
// Reading never trusts the package: every path is checked before anything is created (no
// absolute paths, no "." or ".." parts, no back-slashes or control characters, at most 1023
// bytes), sizes are checked against what the package holds, and unpacking writes into a
// hidden staging folder that becomes the new folder only when every entry was written, so a
// damaged package never leaves a half-installed folder behind.
//
// Thread contract: any thread; the functions share no state.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>

class QIODevice;

class tcPresetPackage {
public:
    static constexpr uint32_t SIGNATURE = 0xAAAABBBB;
    static constexpr uint16_t MARKER = 0xABCD;
    static constexpr int HEADER_SIZE = 16;
    static constexpr int ENTRY_HEADER_SIZE = 8;
    static constexpr int MAX_PATH = 1023;
    static constexpr int CHUNK = 1024;
    static constexpr const char* EXTENSION = ".pkg";

    enum teStatus {
        PKG_OK = 0,
        PKG_CANNOT_OPEN,   // the package cannot be read or created
        PKG_TOO_SHORT,     // fewer than 16 bytes
        PKG_BAD_SIGNATURE, // not a preset package
        PKG_BAD_ENTRY,     // an entry header is incomplete or its marker is wrong
        PKG_BAD_PATH,      // a path that would leave the new folder, or is not plain text
        PKG_CUT_SHORT,     // an entry's path or data runs past the end of the package
        PKG_WRITE_FAILED,  // a folder or file could not be created or written
        PKG_NO_SPACE,      // the disk cannot hold what the package would write
        PKG_EXISTS,        // the target folder is already there
    };

    // One entry as the reader meets it; data is filled only by read_all.
    struct tsEntry {
        QString path; // checked, relative, "/" separators
        qint64 size = 0;
        QByteArray data;
    };

    // The files a package of folder holds, as paths relative to it, in package order: the
    // folder's preset and index files in directory order, then each sub-folder the same way
    // (depth-first; symbolic links are not followed).
    static QStringList files_of(const QString& folder);

    // Writes the package of folder to package_path atomically (a failed build keeps an older
    // file). progress(done, total) is called after each file when given.
    static teStatus build(const QString& package_path, const QString& folder,
                          QString* why = nullptr,
                          const std::function<void(int, int)>& progress = {});

    // A whole package made in memory from entries (path and data each), in the order given;
    // the same bytes build() writes for a folder holding those files.
    static QByteArray pack(const QVector<tsEntry>& entries);

    // The relative path an entry's raw path bytes stand for, or an empty text when the path
    // must not be unpacked (why receives the reason).
    static QString checked_path(const QByteArray& raw, QString* why = nullptr);

    // Reads every entry of a package held in memory (a fuzz input, a test). PKG_OK, or the
    // first failure; entries receives the entries read before it.
    static teStatus read_all(const QByteArray& bytes, QVector<tsEntry>* entries,
                             QString* why = nullptr);

    // Unpacks package_path into the new folder parent/name. Nothing is left behind unless
    // every entry was written. free_bytes stands in for the disk's free space (tests); -1 asks
    // the file system.
    static teStatus unpack(const QString& package_path, const QString& parent, const QString& name,
                           QString* why = nullptr, qint64 free_bytes = -1);

    // The folder name a package installs as: its file name up to the first ".".
    static QString base_name(const QString& package_path);
    // The candidates for a new package folder: base, "base (2)" .. "base (9)".
    static QStringList candidates(const QString& base);

    // The package list: add appends when absent (exact, case-sensitive).
    static QStringList with_package(const QStringList& list, const QString& name);
    // The stored form of the package list: the names joined by ";". A "%" or ";" anywhere in
    // a name, and white space at either end of one, are written as "%" and two hex digits
    // ("%u" and four for a character above 0xFF), so that every name reads back as it was.
    // A list stored before read the same way, unless a name held a "%" before hex digits.
    static QString package_list_text(const QStringList& names);
    // Empty parts are ignored; white space around a part is the separator's, not the name's.
    static QStringList package_list_from_text(const QString& text);

private:
    static teStatus read_entries(QIODevice& in, qint64 total,
                                 const std::function<teStatus(const tsEntry&, QIODevice&)>& each,
                                 QString* why);
};
