/*
 * Packs a folder's preset and index files into one file and turns such a file back into a folder.
 * build() streams the files that files_of() lists; pack() makes the same layout in memory. Both
 * read_all() and unpack() go through read_entries(), which checks headers, paths and sizes and
 * hands each entry to a callback that consumes its data. unpack() renames its staging folder into
 * place only after the last entry. The remaining functions pick folder names for a package and
 * convert the list of package names to and from its stored text.
 */
#include "tcPresetPackage.h"

#include "tcPresetIndex.h"
#include "tcPresetText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cctype>

namespace {
void set_why(QString* why, const QString& text) {
    if (why)
        *why = text;
}

// Its own inverse, so packing and unpacking share it: 0x41 becomes 0xBE and then 0x41 again.
void invert(char* p, qint64 n) {
    for (qint64 i = 0; i < n; ++i)
        p[i] = char(~uint8_t(p[i]));
}

// Every file of one folder the package carries, then its sub-folders, depth-first.
void collect(const QString& root, const QString& folder, QStringList& out, int depth) {
    // Deeper than any folder tree the library shows: a loop of bind mounts ends here.
    if (depth > 32)
        return;
    const QDir dir(folder);
    // Hidden files are taken here, but the folder listing below has no Hidden flag, so hidden
    // sub-folders are skipped. Sorting by name makes the package order repeatable.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files) {
        const QString name = f.fileName();
        if (name.endsWith(tcPresetText::EXTENSION) || name == tcPresetIndex::FILE_NAME)
            out << QDir(root).relativeFilePath(f.absoluteFilePath());
    }
    const QFileInfoList dirs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& d : dirs)
        collect(root, d.absoluteFilePath(), out, depth + 1);
}
} // namespace

QStringList tcPresetPackage::files_of(const QString& folder) {
    QStringList out;
    collect(QFileInfo(folder).absoluteFilePath(), QFileInfo(folder).absoluteFilePath(), out, 0);
    return out;
}

tcPresetPackage::teStatus tcPresetPackage::build(const QString& package_path, const QString& folder,
                                                 QString* why,
                                                 const std::function<void(int, int)>& progress) {
    if (!QFileInfo(folder).isDir()) {
        set_why(why, QString("The folder %1 does not exist.").arg(folder));
        return PKG_CANNOT_OPEN;
    }
    const QStringList files = files_of(folder);
    QSaveFile out(package_path);
    if (!out.open(QIODevice::WriteOnly)) {
        set_why(why, out.errorString());
        return PKG_CANNOT_OPEN;
    }
    // The real header goes in last, so only a finished package carries the signature.
    out.write(QByteArray(HEADER_SIZE, '\0'));
    const QDir root(folder);
    char chunk[CHUNK];
    int done = 0;
    for (const QString& rel : files) {
        QFile in(root.filePath(rel));
        if (!in.open(QIODevice::ReadOnly))
            continue; // a file we cannot read is left out
        const QByteArray path = rel.toUtf8();
        if (path.size() > MAX_PATH) {
            set_why(why, QString("The path %1 is longer than %2 bytes.").arg(rel).arg(MAX_PATH));
            out.cancelWriting();
            return PKG_BAD_PATH;
        }
        // The length is fixed here and must fit the 32-bit size field. A file that grows while it
        // is read is packed only up to this length.
        const qint64 size = in.size();
        if (size > qint64(UINT32_MAX)) {
            set_why(why, QString("The file %1 is too large for a package.").arg(rel));
            out.cancelWriting();
            return PKG_WRITE_FAILED;
        }
        // The fields are little-endian on every machine. The path "a/b" with 5 bytes of data gives
        // CD AB, 03 00, 05 00 00 00, and the whole entry takes 8 + 3 + 5 = 16 bytes.
        uchar head[ENTRY_HEADER_SIZE];
        qToLittleEndian<quint16>(MARKER, head);
        qToLittleEndian<quint16>(quint16(path.size()), head + 2);
        qToLittleEndian<quint32>(quint32(size), head + 4);
        // These writes are not tested one by one: QSaveFile remembers a failure and commit() then
        // returns false.
        out.write(reinterpret_cast<const char*>(head), ENTRY_HEADER_SIZE);
        out.write(path);
        qint64 left = size;
        while (left > 0) {
            const qint64 n = in.read(chunk, std::min<qint64>(left, CHUNK));
            if (n <= 0)
                break;
            invert(chunk, n);
            out.write(chunk, n);
            left -= n;
        }
        if (left != 0) {
            // The file shrank while we read it: the entry would lie about its size.
            set_why(why, QString("The file %1 changed while it was packed.").arg(rel));
            out.cancelWriting();
            return PKG_WRITE_FAILED;
        }
        if (progress)
            progress(++done, files.size());
    }
    // Only the signature is set; the other twelve bytes stay zero. Seeking back to 0 overwrites
    // the placeholder without moving the entries.
    uchar head[HEADER_SIZE] = {};
    qToLittleEndian<quint32>(SIGNATURE, head);
    if (!out.seek(0) ||
        out.write(reinterpret_cast<const char*>(head), HEADER_SIZE) != HEADER_SIZE ||
        !out.commit()) {
        set_why(why, out.errorString());
        return PKG_WRITE_FAILED;
    }
    return PKG_OK;
}

// The size field comes from an entry's data; its size member is not looked at. Only the copy in
// out is inverted, so the caller's data stays as it was.
QByteArray tcPresetPackage::pack(const QVector<tsEntry>& entries) {
    QByteArray out(HEADER_SIZE, '\0');
    qToLittleEndian<quint32>(SIGNATURE, out.data());
    for (const tsEntry& e : entries) {
        const QByteArray path = e.path.toUtf8();
        uchar head[ENTRY_HEADER_SIZE];
        qToLittleEndian<quint16>(MARKER, head);
        qToLittleEndian<quint16>(quint16(path.size()), head + 2);
        qToLittleEndian<quint32>(quint32(e.data.size()), head + 4);
        out.append(reinterpret_cast<const char*>(head), ENTRY_HEADER_SIZE);
        out.append(path);
        const int at = out.size();
        out.append(e.data);
        invert(out.data() + at, e.data.size());
    }
    return out;
}

// The order of the tests matters: back-slashes are refused first, so that splitting at "/" later
// sees every separator. An empty result always means refusal, since an empty path is itself
// refused.
QString tcPresetPackage::checked_path(const QByteArray& raw, QString* why) {
    const QString shown = QString::fromUtf8(raw.left(80));
    if (raw.isEmpty()) {
        set_why(why, "An entry has an empty path.");
        return QString();
    }
    if (raw.size() > MAX_PATH) {
        set_why(why, QString("An entry's path is longer than %1 bytes.").arg(MAX_PATH));
        return QString();
    }
    for (char c : raw) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast a name
        // with "é" would be refused as holding control characters.
        const uint8_t u = uint8_t(c);
        if (u < 0x20 || u == 0x7F || c == '\\') {
            set_why(why, QString("The path \"%1\" holds characters a path may not hold.")
                             .arg(shown.toHtmlEscaped()));
            return QString();
        }
    }
    const QString path = QString::fromUtf8(raw);
    // fromUtf8() replaces broken sequences instead of failing, so encoding the result again shows
    // whether anything was lost.
    if (path.toUtf8() != raw) {
        set_why(why, QString("The path \"%1\" is not valid text.").arg(shown));
        return QString();
    }
    // The second test catches drive letters such as "C:x", which have no leading slash but still
    // leave the folder on Windows.
    if (path.startsWith('/') || (path.size() >= 2 && path.at(1) == ':')) {
        set_why(why, QString("The path \"%1\" is absolute.").arg(shown));
        return QString();
    }
    // split() keeps empty parts, so "a//b" and "a/" are refused along with "a/../b"; "..a" passes,
    // as only whole parts are compared.
    for (const QString& part : path.split('/')) {
        if (part.isEmpty() || part == "." || part == "..") {
            set_why(why, QString("The path \"%1\" leads out of the package folder.").arg(shown));
            return QString();
        }
    }
    return path;
}

// Walks the package by the device's own position, so the callback must read exactly e.size bytes
// to leave in at the next entry header. Its first result other than PKG_OK ends the walk and is
// returned. A package with a header and no entries is PKG_OK.
tcPresetPackage::teStatus
tcPresetPackage::read_entries(QIODevice& in, qint64 total,
                              const std::function<teStatus(const tsEntry&, QIODevice&)>& each,
                              QString* why) {
    const QByteArray head = in.read(HEADER_SIZE);
    if (head.size() < HEADER_SIZE) {
        set_why(why, "The file is too short to be a preset package.");
        return PKG_TOO_SHORT;
    }
    if (qFromLittleEndian<quint32>(head.constData()) != SIGNATURE) {
        set_why(why, "The file is not a preset package.");
        return PKG_BAD_SIGNATURE;
    }
    int number = 0;
    // One to seven spare bytes after the last entry start another round and end as PKG_BAD_ENTRY.
    while (in.pos() < total) {
        ++number;
        const QByteArray eh = in.read(ENTRY_HEADER_SIZE);
        if (eh.size() < ENTRY_HEADER_SIZE || qFromLittleEndian<quint16>(eh.constData()) != MARKER) {
            set_why(why, QString("Entry %1 of the package is damaged.").arg(number));
            return PKG_BAD_ENTRY;
        }
        const int p = qFromLittleEndian<quint16>(eh.constData() + 2);
        const qint64 s = qFromLittleEndian<quint32>(eh.constData() + 4);
        if (p > MAX_PATH) {
            set_why(why,
                    QString("Entry %1 has a path longer than %2 bytes.").arg(number).arg(MAX_PATH));
            return PKG_BAD_PATH;
        }
        const QByteArray raw = in.read(p);
        if (raw.size() < p) {
            set_why(why, QString("Entry %1 of the package is cut short.").arg(number));
            return PKG_CUT_SHORT;
        }
        QString reason;
        tsEntry e;
        e.path = checked_path(raw, &reason);
        if (e.path.isEmpty()) {
            set_why(why, QString("Entry %1: %2").arg(number).arg(reason));
            return PKG_BAD_PATH;
        }
        e.size = s;
        // Compared with what is left after the path: with a total of 40 and the position at 27, a
        // size of 13 passes and 14 does not. Done before the callback, so that read_all() does not
        // ask for bytes the package lacks and unpack() creates no file for such an entry.
        if (s > total - in.pos()) {
            set_why(why,
                    QString("Entry %1 (%2) of the package is cut short.").arg(number).arg(e.path));
            return PKG_CUT_SHORT;
        }
        const teStatus rc = each(e, in);
        // A callback that knows the cause has set why already; this text fills in when it said
        // nothing, as on a short read.
        if (rc != PKG_OK) {
            if (why && why->isEmpty())
                *why = QString("Entry %1 (%2) could not be written.").arg(number).arg(e.path);
            return rc;
        }
    }
    return PKG_OK;
}

tcPresetPackage::teStatus tcPresetPackage::read_all(const QByteArray& bytes,
                                                    QVector<tsEntry>* entries, QString* why) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    return read_entries(
        buf, bytes.size(),
        [entries](const tsEntry& e, QIODevice& in) {
            // The entry is stored only once its data is complete, so a failing one is not in the
            // list. With entries null the package is merely checked.
            QByteArray data = in.read(e.size);
            if (data.size() != e.size)
                return PKG_CUT_SHORT;
            invert(data.data(), data.size());
            if (entries) {
                entries->push_back(e);
                entries->back().data = data;
            }
            return PKG_OK;
        },
        why);
}

tcPresetPackage::teStatus tcPresetPackage::unpack(const QString& package_path,
                                                  const QString& parent, const QString& name,
                                                  QString* why, qint64 free_bytes) {
    const QDir parent_dir(parent);
    const QString target = parent_dir.filePath(name);
    // exists() follows links and is false for one whose target is gone, so a dangling link needs
    // its own test.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        set_why(why, QString("The folder %1 already exists.").arg(name));
        return PKG_EXISTS;
    }
    QFile in(package_path);
    if (!in.open(QIODevice::ReadOnly)) {
        set_why(why, in.errorString());
        return PKG_CANNOT_OPEN;
    }
    const qint64 total = in.size();
    // bytesAvailable() gives -1 when the file system cannot be determined; the space test below is
    // then skipped.
    if (free_bytes < 0)
        free_bytes = QStorageInfo(parent).bytesAvailable();
    // The package bounds what it can write (every size is checked against it below).
    if (free_bytes >= 0 && total > free_bytes) {
        // The need is rounded up and the free space down: 1025 bytes show as 2 KB, 1000 free bytes
        // as 0 KB.
        set_why(why, QString("Not enough free disk space: the package needs %1 KB, %2 KB are "
                             "free.")
                         .arg((total + 1023) / 1024)
                         .arg(free_bytes / 1024));
        return PKG_NO_SPACE;
    }
    // A hidden staging folder beside the target; it becomes the target only when complete.
    QTemporaryDir staging(parent_dir.filePath(".unpack-XXXXXX"));
    // The folder lies in parent so that the final rename need not move data between file systems.
    // Its destructor deletes it on the early returns below.
    if (!staging.isValid()) {
        set_why(why, QString("Unable to create a folder in %1.").arg(parent));
        return PKG_WRITE_FAILED;
    }
    const QDir stage(staging.path());
    char chunk[CHUNK];
    const teStatus rc = read_entries(
        in, total,
        [&](const tsEntry& e, QIODevice& src) {
            const QString file = stage.filePath(e.path);
            const QString dir = QFileInfo(file).path();
            // Succeeds when the folder is already there, as for the second file of a sub-folder,
            // and fails when an earlier entry made a file of that name.
            if (!QDir().mkpath(dir)) {
                set_why(why, QString("Unable to create the folder for %1.").arg(e.path));
                return PKG_WRITE_FAILED;
            }
            // Only this function writes into the staging folder and it never makes links, so
            // nothing here can point outside it; refuse anything that is not a plain file.
            const QFileInfo fi(file);
            if (fi.isSymLink() || (fi.exists() && !fi.isFile())) {
                set_why(why, QString("The package names %1 twice.").arg(e.path));
                return PKG_BAD_PATH;
            }
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                set_why(why, QString("Unable to create %1: %2").arg(e.path, out.errorString()));
                return PKG_WRITE_FAILED;
            }
            qint64 left = e.size;
            while (left > 0) {
                const qint64 n = src.read(chunk, std::min<qint64>(left, CHUNK));
                if (n <= 0)
                    return PKG_CUT_SHORT;
                invert(chunk, n);
                if (out.write(chunk, n) != n) {
                    set_why(why, QString("Unable to write %1: %2").arg(e.path, out.errorString()));
                    return PKG_WRITE_FAILED;
                }
                left -= n;
            }
            // Buffered bytes may meet a full disk only here; left to the destructor, that failure
            // would go unseen.
            if (!out.flush()) {
                set_why(why, QString("Unable to write %1: %2").arg(e.path, out.errorString()));
                return PKG_WRITE_FAILED;
            }
            return PKG_OK;
        },
        why);
    if (rc != PKG_OK)
        return rc; // the staging folder goes with everything in it
    if (!QDir().rename(staging.path(), target)) {
        set_why(why, QString("Unable to create the folder %1.").arg(name));
        return PKG_WRITE_FAILED;
    }
    // The folder now lives at target, so the destructor must not try to remove the old path.
    staging.setAutoRemove(false);
    return PKG_OK;
}

QString tcPresetPackage::base_name(const QString& package_path) {
    // Cuts at the first dot, not the last: "Jazz.v2.pkg" gives "Jazz".
    return QFileInfo(package_path).fileName().section('.', 0, 0);
}

QStringList tcPresetPackage::candidates(const QString& base) {
    QStringList out{base};
    // The plain base counts as the first, so numbering starts at 2 and nine names come out.
    for (int i = 2; i <= 9; ++i)
        out << QString("%1 (%2)").arg(base).arg(i);
    return out;
}

QStringList tcPresetPackage::with_package(const QStringList& list, const QString& name) {
    QStringList out;
    for (const QString& p : list) {
        if (!p.isEmpty())
            out << p;
    }
    if (!out.contains(name, Qt::CaseSensitive))
        out << name;
    return out;
}

namespace {

// Reads exactly n digits starting at from, and refuses when fewer characters remain. Each
// character is tested as well, because toUInt() alone would accept a sign, as in "+A".
bool hex_digits(const QString& text, int from, int n, ushort* value) {
    if (from + n > text.size())
        return false;
    bool ok = false;
    const uint v = text.mid(from, n).toUInt(&ok, 16);
    for (int i = from; i < from + n; ++i) {
        if (!isxdigit(text.at(i).unicode()) || text.at(i).unicode() > 0x7F)
            return false;
    }
    *value = ushort(v);
    return ok;
}

} // namespace

// White space inside a name stays as it is; only the ends are escaped, because the reader trims
// each part. The name " A;B%" becomes "%20A%3BB%25". Empty names are left out, since the reader
// would skip them anyway.
QString tcPresetPackage::package_list_text(const QStringList& names) {
    QStringList parts;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        int lead = 0;
        while (lead < name.size() && name.at(lead).isSpace())
            ++lead;
        int trail = name.size();
        while (trail > lead && name.at(trail - 1).isSpace())
            --trail;
        QString part;
        for (int i = 0; i < name.size(); ++i) {
            const QChar c = name.at(i);
            // Of these, only white space at an end can lie above 0xFF; U+2003, for example,
            // becomes "%u2003".
            const bool escape = c == QLatin1Char('%') || c == QLatin1Char(';') ||
                                ((i < lead || i >= trail) && c.isSpace());
            if (!escape)
                part += c;
            else if (c.unicode() <= 0xFF)
                part += QString::asprintf("%%%02X", unsigned(c.unicode()));
            else
                part += QString::asprintf("%%u%04X", unsigned(c.unicode()));
        }
        parts << part;
    }
    return parts.join(QLatin1Char(';'));
}

QStringList tcPresetPackage::package_list_from_text(const QString& text) {
    QStringList out;
    for (const QString& raw : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimmed before the escapes are decoded; the other way round, a leading space stored as
        // "%20" would be lost.
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        QString name;
        for (int i = 0; i < part.size(); ++i) {
            ushort v = 0;
            if (part.at(i) == QLatin1Char('%')) {
                if (i + 1 < part.size() && part.at(i + 1) == QLatin1Char('u') &&
                    hex_digits(part, i + 2, 4, &v)) {
                    name += QChar(v);
                    // With the loop's own ++i this passes all six characters of an escape such as
                    // "%u2003"; the short form below passes three.
                    i += 5;
                    continue;
                }
                if (hex_digits(part, i + 1, 2, &v)) {
                    name += QChar(v);
                    i += 2;
                    continue;
                }
            }
            // A "%" without valid digits after it lands here and stays as text, so "100%" reads as
            // "100%".
            name += part.at(i);
        }
        out << name;
    }
    return out;
}
