/*
 * Unpacks skin packages, which are a header followed by entries of entry header, name and data,
 * into one flat folder, and has an external program do the packing. unpack_cached() writes a stamp
 * beside the folder and skips the unpacking while package and copy still match it.
 * make_temp_folder() provides a working folder, kept in m_temp until remove_temp_folder() or the
 * destructor clears it away. A result of -1 comes with a reason in m_error; trouble with single
 * entries goes to m_skipped and leaves the result at 0.
 */
#include "tcSkinPkg.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>

#ifdef Q_OS_UNIX
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace {

// What a path is, the path itself and never what a link points to (lstat).
enum class teEntry { MISSING, FOLDER, LINK, OTHER };
// A path that lstat cannot examine for whatever reason counts as MISSING. Paths that may end in a
// slash need cleanPath first, because lstat on "skin/" looks at the link's target and not at the
// link.
teEntry entry_kind(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return teEntry::MISSING;
    if (S_ISLNK(st.st_mode))
        return teEntry::LINK;
    return S_ISDIR(st.st_mode) ? teEntry::FOLDER : teEntry::OTHER;
#else
    const QFileInfo fi(path);
    // Tested before exists(), which follows links and would report a dangling one as missing.
    if (fi.isSymLink())
        return teEntry::LINK;
    if (!fi.exists())
        return teEntry::MISSING;
    return fi.isDir() ? teEntry::FOLDER : teEntry::OTHER;
#endif
}

// Low byte first: 0x34 0x12 gives 0x1234. The uint8_t casts stop bytes from 0x80 up being
// sign-extended where char is signed.
uint16_t le16(const char* p) {
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
// would overflow at << 24.
uint32_t le32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

// Why a raw entry name is not a plain file name, or empty when it is one.
QString name_fault(const QByteArray& raw) {
    // The raw name includes its terminating zero. A length of 0 therefore fails here, while a lone
    // zero byte passes and is caught as empty below.
    if (raw.isEmpty() || raw.back() != '\0')
        return QStringLiteral("has no terminator");
    const QByteArray name = raw.left(raw.size() - 1);
    if (name.isEmpty())
        return QStringLiteral("is empty");
    if (name.contains('\0'))
        return QStringLiteral("holds a zero byte");
    // The limit counts encoded bytes, not characters, so accented names reach it sooner.
    if (name.size() > tcSkinPkg::max_name_bytes)
        return QStringLiteral("is longer than %1 bytes").arg(tcSkinPkg::max_name_bytes);
    // Barring separators keeps every entry directly inside the target folder; the colon also
    // covers Windows drive prefixes such as "C:".
    if (name.contains('/') || name.contains('\\') || name.contains(':'))
        return QStringLiteral("holds a folder separator");
    if (name == "." || name == "..")
        return QStringLiteral("names a folder");
    return QString();
}

// Copies d bytes from in to out (out may be null: the bytes are passed over). Answers the
// bytes read; fewer than d means the package ended.
qint64 copy_bytes(QIODevice& in, QFile* out, qint64 d, bool* write_ok) {
    // Working in pieces keeps memory use fixed whatever length the package claims: 100000 bytes
    // are read as 65536 and then 34464.
    char buf[65536];
    qint64 done = 0;
    *write_ok = true;
    while (done < d) {
        const qint64 want = qMin<qint64>(qint64(sizeof buf), d - done);
        const qint64 got = in.read(buf, want);
        if (got <= 0)
            break;
        // After a failed write the reading goes on, so that the device still ends up at the next
        // entry's header.
        if (out && *write_ok && out->write(buf, got) != got)
            *write_ok = false;
        done += got;
        if (got < want)
            break;
    }
    return done;
}

} // namespace

QString tcSkinPkg::skinpacker_exe_name() {
    // Gives a name ending in "_Q5_2_1.exe"; outside Windows the last four characters, ".exe", are
    // cut off.
    QString name = QString::asprintf("DoruDezaradu_Q%d_%d_%d.exe", 5, 2, 1);
#ifndef Q_OS_WIN
    name.chop(4);
#endif
    qDebug().noquote() << QStringLiteral("Skin Packager EXE name: %1").arg(name);
    return name;
}

tcSkinPkg::~tcSkinPkg() {
    remove_temp_folder();
}

int tcSkinPkg::unpack(const QString& packed_file, const QString& target_folder) {
    m_error.clear();
    m_skipped.clear();
    if (!QFileInfo(target_folder).isDir()) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
        return -1;
    }
    QFile in(packed_file);
    if (!in.open(QIODevice::ReadOnly)) {
        const QFileInfo fi(packed_file);
        m_error = QStringLiteral("Failed attempting to open skin \"%1\":\"%2\"")
                      .arg(fi.absolutePath(), fi.fileName());
        return -1;
    }
    return unpack_device(in, QFileInfo(packed_file).fileName(), target_folder);
}

// Expects the device to stand at the package header. Faults found before the first entry answer
// -1; from then on the answer is 0 and m_skipped tells what was left out. m_written collects name
// and size of the files for the stamp.
int tcSkinPkg::unpack_device(QIODevice& in, const QString& label, const QString& target_folder) {
    m_error.clear();
    m_skipped.clear();
    m_written.clear();
    const QDir target(target_folder);
    if (target_folder.isEmpty() || !target.exists()) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
        return -1;
    }
    if (entry_kind(QDir::cleanPath(target_folder)) == teEntry::LINK) {
        m_error = QStringLiteral("The skin folder \"%1\" is a link; nothing is written through it")
                      .arg(QDir::toNativeSeparators(target_folder));
        return -1;
    }
    char header[header_bytes];
    if (in.read(header, header_bytes) != header_bytes) {
        m_error = QStringLiteral("Failed attempting to read header of skin \"%1\"").arg(label);
        return -1;
    }
    if (qstrncmp(header, "SKIN", 4) != 0) {
        m_error = QStringLiteral("Failed attempting to parse header of skin \"%1\"").arg(label);
        return -1;
    }
    // No entry count is read: the loop runs until a full entry header can no longer be had.
    for (int index = 0;; ++index) {
        char eh[entry_header_bytes];
        if (in.read(eh, entry_header_bytes) != entry_header_bytes)
            break;
        // Bytes 2 and 3 hold the name length including its terminator, bytes 4 to 7 the data
        // length. The latter can exceed a signed 32-bit int, hence qint64.
        const int n = le16(eh + 2);
        const qint64 d = le32(eh + 4);
        const QByteArray raw = in.read(n);
        if (raw.size() != n) {
            m_skipped << QStringLiteral("Entry %1: the package ends inside its name").arg(index);
            break;
        }
        const QString fault = name_fault(raw);
        const QString name = QString::fromUtf8(raw.left(n - 1));
        // An empty path marks an entry to pass over. Its data must still be read, or the next
        // entry header would be taken from the middle of it.
        QString path;
        if (fault.isEmpty()) {
            path = target.filePath(name);
            // An existing link is never written through: it could point anywhere.
            if (QFileInfo(path).isSymLink()) {
                m_skipped << QStringLiteral("Entry %1: \"%2\" is a link in the target folder")
                                 .arg(index)
                                 .arg(name);
                path.clear();
            }
        } else {
            m_skipped << QStringLiteral("Entry %1: the name %2; not written").arg(index).arg(fault);
        }
        QFile out(path);
        if (!path.isEmpty() && !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // A file that cannot be created ends the unpack at that entry.
            m_skipped
                << QStringLiteral("Entry %1: \"%2\" could not be created").arg(index).arg(name);
            break;
        }
        bool write_ok = true;
        const qint64 got = copy_bytes(in, path.isEmpty() ? nullptr : &out, d, &write_ok);
        if (!path.isEmpty() && write_ok) {
            // A name written twice holds what its last entry wrote.
            m_written.erase(std::remove_if(m_written.begin(), m_written.end(),
                                           [&](const auto& w) { return w.first == name; }),
                            m_written.end());
            // Records the bytes copied, not the length claimed, so that a file cut short by the
            // package's end still agrees with its stamp line.
            m_written.emplace_back(name, got);
        }
        if (!write_ok)
            m_skipped
                << QStringLiteral("Entry %1: \"%2\" could not be written").arg(index).arg(name);
        if (got < d) {
            m_skipped << QStringLiteral("Entry %1: the package ends after %2 of %3 data bytes")
                             .arg(index)
                             .arg(got)
                             .arg(d);
            break;
        }
    }
    return 0;
}

// "SkinTemp" and "SkinTemp/" both give "SkinTemp.stamp". Lying beside the folder, the stamp
// survives empty_folder() and cannot collide with an unpacked file.
QString tcSkinPkg::stamp_path(const QString& target_folder) {
    return QDir::cleanPath(target_folder) + QStringLiteral(".stamp");
}

namespace {

// What identifies a package and the copy unpacked from it, one item a line:
//   package <size> <mtime ms> <sha1 hex>
//   file <size> <name>          (each file written)
//   skipped <text>              (each line of skipped())
QByteArray package_line(const QFileInfo& fi, const QByteArray& sha1) {
    // Size, time and hash must all agree, so a package with the same content but a new
    // modification time is unpacked again.
    return "package " + QByteArray::number(fi.size()) + ' ' +
           QByteArray::number(fi.lastModified().toMSecsSinceEpoch()) + ' ' + sha1.toHex();
}

// Compares the listed files by kind and size without reading their contents. A line of unknown
// form counts as a mismatch, which leads to a fresh unpack.
bool copy_intact(const QByteArray& stamp, const QByteArray& package, const QDir& target,
                 QStringList* skipped) {
    const QList<QByteArray> lines = stamp.split('\n');
    if (lines.isEmpty() || lines.front() != package)
        return false;
    // Handed to the caller only on success, so a mismatch leaves *skipped untouched.
    QStringList skips;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("file ")) {
            // In "file 120 my knob.png" the first space after offset 5 ends the size; everything
            // after it is the name, so names may hold spaces.
            const int space = line.indexOf(' ', 5);
            if (space < 0)
                return false;
            bool ok = false;
            const qint64 size = line.mid(5, space - 5).toLongLong(&ok);
            const QFileInfo fi(target.filePath(QString::fromUtf8(line.mid(space + 1))));
            if (!ok || !fi.isFile() || fi.isSymLink() || fi.size() != size)
                return false;
        } else if (line.startsWith("skipped ")) {
            skips << QString::fromUtf8(line.mid(8));
        } else if (!line.isEmpty()) {
            return false;
        }
    }
    *skipped = skips;
    return true;
}

// Subfolders are left alone, so a folder that holds one also survives the rmdir() callers try
// afterwards.
void empty_folder(const QString& folder) {
    // A folder that is a link is never emptied: its files are somebody else's.
    if (entry_kind(QDir::cleanPath(folder)) != teEntry::FOLDER)
        return;
    // QDir::System is needed for dangling links to be listed.
    QDir dir(folder);
    // Only plain files are written here; links are removed, not followed.
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        dir.remove(name);
}

} // namespace

int tcSkinPkg::unpack_cached(const QString& packed_file, const QString& target_folder) {
    m_error.clear();
    m_skipped.clear();
    // This and the next two failures go to unpack(), which works without a stamp and sets the
    // error text if it fails too.
    if (!QFileInfo(target_folder).isDir())
        return unpack(packed_file, target_folder);
    QFile in(packed_file);
    if (!in.open(QIODevice::ReadOnly))
        return unpack(packed_file, target_folder);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashing reads the device to its end; seek(0) brings it back to the header for
    // unpack_device().
    if (!hash.addData(&in) || !in.seek(0))
        return unpack(packed_file, target_folder);
    const QByteArray package = package_line(QFileInfo(packed_file), hash.result());
    const QString stamp = stamp_path(target_folder);
    {
        // The inner block closes the stamp before it is removed below, since Windows does not
        // delete a file that Qt holds open.
        QFile f(stamp);
        QStringList skipped;
        if (f.open(QIODevice::ReadOnly) &&
            copy_intact(f.readAll(), package, QDir(target_folder), &skipped)) {
            // A cached run thus reports the same skipped entries as the run that unpacked them.
            m_skipped = skipped;
            return 0;
        }
    }
    // A copy from another package, or one left half-way, starts empty again.
    QFile::remove(stamp);
    empty_folder(target_folder);
    if (unpack_device(in, QFileInfo(packed_file).fileName(), target_folder) != 0)
        return -1;
    QByteArray text = package + '\n';
    for (const auto& w : m_written) {
        // A name the stamp cannot hold on one line: no stamp, the next run unpacks again.
        if (w.first.contains(QLatin1Char('\n')) || w.first.contains(QLatin1Char('\r')))
            return 0;
        text += "file " + QByteArray::number(w.second) + ' ' + w.first.toUtf8() + '\n';
    }
    // A skipped line may quote an entry name with a line break, which would split the stamp line
    // in two.
    for (const QString& line : m_skipped)
        text += "skipped " + line.toUtf8().replace('\n', ' ') + '\n';
    // Without a stamp the next run simply unpacks again.
    QSaveFile out(stamp);
    // QSaveFile puts the file in place only at commit(), so a failed write leaves no partial
    // stamp.
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size())
        out.commit();
    return 0;
}

QString tcSkinPkg::packer_folder() const {
    return m_packer_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_packer_folder;
}

QString tcSkinPkg::results_path() const {
    // The fallback is the working directory at the time of the call, so the path can change if the
    // program changes directory.
    const QString folder = m_results_folder.isEmpty() ? QDir::currentPath() : m_results_folder;
    return QDir(folder).filePath(QStringLiteral("skin_packer_results.txt"));
}

bool tcSkinPkg::packer_exists() const {
    const QFileInfo fi(QDir(packer_folder()).filePath(skinpacker_exe_name()));
    return fi.isFile() && fi.isExecutable();
}

// Blocks the calling thread until the packer ends or a time limit passes.
int tcSkinPkg::pack(const QString& skin_folder, const QString& packed_file) {
    m_error.clear();
    const QString program = QDir(packer_folder()).filePath(skinpacker_exe_name());
    if (!QFileInfo(program).isFile()) {
        m_error = QStringLiteral("The skin packer \"%1\" is missing").arg(program);
        return -1;
    }
    // Absolute paths keep the arguments valid whatever directory the packer resolves them from.
    const QString folder = QFileInfo(skin_folder).absoluteFilePath();
    QStringList args{QStringLiteral("-p"), QStringLiteral("-d"), folder};
    // For "/a/skins/Studio" this is "/a/skin_images"; the -i argument is left out when that folder
    // does not exist.
    const QString images = QDir(folder).absoluteFilePath(QStringLiteral("../../skin_images"));
    if (QFileInfo(images).isDir())
        args << QStringLiteral("-i") << QDir::cleanPath(images);
    args << QStringLiteral("-f") << QFileInfo(packed_file).absoluteFilePath();
    // Arguments go straight to the program, never through a shell.
    QProcess proc;
    // Must be set before start(). Merged channels send error output to the same file, which each
    // run overwrites.
    proc.setStandardOutputFile(results_path());
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(program, args);
    if (!proc.waitForStarted(pack_start_ms)) {
        m_error = QStringLiteral("The skin packer did not start");
        return -1;
    }
    if (!proc.waitForFinished(pack_finish_ms)) {
        proc.kill();
        // Waits for the killed process to be gone before proc is destroyed.
        proc.waitForFinished(pack_finish_ms);
        m_error = QStringLiteral("The skin packer did not finish in time");
        return -1;
    }
    // The exit code means something only after a normal exit, so the status is tested first.
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        m_error = QStringLiteral("The skin packer failed; see \"%1\"").arg(results_path());
        return -1;
    }
    return 0;
}

// Uses "SkinTemp" when it is missing or a real folder, keeping its files so that unpack_cached()
// can reuse them. Anything else in its place leads to a fresh folder and a notice. An empty answer
// means failure and leaves m_temp unchanged.
QString tcSkinPkg::make_temp_folder(const QString& base_folder) {
    m_temp_notice.clear();
    const QDir base(base_folder);
    const QString path = base.filePath(QStringLiteral("SkinTemp"));
    const teEntry kind = entry_kind(path);
    if (kind == teEntry::MISSING || kind == teEntry::FOLDER) {
        // mkpath() is also content with a link to a folder, so the path itself is examined once
        // more.
        if (!QDir().mkpath(path) || entry_kind(path) != teEntry::FOLDER)
            return QString();
        m_temp = path;
        return path;
    }
    m_temp_notice =
        QStringLiteral("\"%1\" is %2; it is neither emptied nor written, a fresh "
                       "folder is used instead")
            .arg(QDir::toNativeSeparators(path),
                 kind == teEntry::LINK ? QStringLiteral("a link") : QStringLiteral("not a folder"));
    qWarning().noquote() << "WARNING:" << m_temp_notice;
    // Old folders are deleted below, so a base folder that is itself a link is refused.
    if (entry_kind(QDir::cleanPath(base_folder)) != teEntry::FOLDER)
        return QString();
    // Fresh folders of earlier runs go (plain folders only; their stamps with them).
    for (const QString& old :
         base.entryList({QStringLiteral("SkinTemp-*")}, QDir::Dirs | QDir::Files | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot)) {
        // Matches such as "SkinTemp-a1B2c3" and its ".stamp" file come through here; plain
        // "SkinTemp" lacks the dash and is never listed.
        const QString old_path = base.filePath(old);
        const teEntry old_kind = entry_kind(old_path);
        if (old_kind == teEntry::FOLDER) {
            empty_folder(old_path);
            QDir().rmdir(old_path);
        } else if (old.endsWith(QLatin1String(".stamp")) && old_kind == teEntry::OTHER) {
            QFile::remove(old_path);
        }
    }
#ifdef Q_OS_UNIX
    QByteArray name = QFile::encodeName(base.filePath(QStringLiteral("SkinTemp-XXXXXX")));
    // mkdtemp() replaces the X's inside name's own buffer and creates the folder in the same step,
    // never taking over an existing one.
    if (!::mkdtemp(name.data()))
        return QString();
    const QString fresh = QFile::decodeName(name);
#else
    const QString fresh =
        base.filePath(QStringLiteral("SkinTemp-%1").arg(QCoreApplication::applicationPid()));
    // mkdir(), unlike mkpath(), fails if the folder already exists, so one that appears after the
    // check is not adopted.
    if (entry_kind(fresh) != teEntry::MISSING || !QDir().mkdir(fresh))
        return QString();
#endif
    m_temp = fresh;
    return fresh;
}

void tcSkinPkg::remove_temp_folder() {
    if (m_temp.isEmpty())
        return;
    // The stamp path is derived from m_temp, so m_temp is cleared last; a second call then does
    // nothing.
    QFile::remove(stamp_path(m_temp));
    empty_folder(m_temp);
    QDir().rmdir(m_temp);
    m_temp.clear();
}
