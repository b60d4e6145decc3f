#include "tcSkinPkg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdint>

namespace {

uint16_t le16(const char* p) {
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

uint32_t le32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

// Why a raw entry name is not a plain file name, or empty when it is one.
QString name_fault(const QByteArray& raw) {
    if (raw.isEmpty() || raw.back() != '\0')
        return QStringLiteral("has no terminator");
    const QByteArray name = raw.left(raw.size() - 1);
    if (name.isEmpty())
        return QStringLiteral("is empty");
    if (name.contains('\0'))
        return QStringLiteral("holds a zero byte");
    if (name.size() > tcSkinPkg::max_name_bytes)
        return QStringLiteral("is longer than %1 bytes").arg(tcSkinPkg::max_name_bytes);
    if (name.contains('/') || name.contains('\\') || name.contains(':'))
        return QStringLiteral("holds a folder separator");
    if (name == "." || name == "..")
        return QStringLiteral("names a folder");
    return QString();
}

// Copies d bytes from in to out (out may be null: the bytes are passed over). Answers the
// bytes read; fewer than d means the package ended.
qint64 copy_bytes(QIODevice& in, QFile* out, qint64 d, bool* write_ok) {
    char buf[65536];
    qint64 done = 0;
    *write_ok = true;
    while (done < d) {
        const qint64 want = qMin<qint64>(qint64(sizeof buf), d - done);
        const qint64 got = in.read(buf, want);
        if (got <= 0)
            break;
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

int tcSkinPkg::unpack_device(QIODevice& in, const QString& label, const QString& target_folder) {
    m_error.clear();
    m_skipped.clear();
    const QDir target(target_folder);
    if (target_folder.isEmpty() || !target.exists()) {
        m_error = QStringLiteral("Failed attempting to create temporary skin directory");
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
    for (int index = 0;; ++index) {
        char eh[entry_header_bytes];
        if (in.read(eh, entry_header_bytes) != entry_header_bytes)
            break;
        const int n = le16(eh + 2);
        const qint64 d = le32(eh + 4);
        const QByteArray raw = in.read(n);
        if (raw.size() != n) {
            m_skipped << QStringLiteral("Entry %1: the package ends inside its name").arg(index);
            break;
        }
        const QString fault = name_fault(raw);
        const QString name = QString::fromUtf8(raw.left(n - 1));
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

QString tcSkinPkg::packer_folder() const {
    return m_packer_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_packer_folder;
}

QString tcSkinPkg::results_path() const {
    const QString folder = m_results_folder.isEmpty() ? QDir::currentPath() : m_results_folder;
    return QDir(folder).filePath(QStringLiteral("skin_packer_results.txt"));
}

bool tcSkinPkg::packer_exists() const {
    const QFileInfo fi(QDir(packer_folder()).filePath(skinpacker_exe_name()));
    return fi.isFile() && fi.isExecutable();
}

int tcSkinPkg::pack(const QString& skin_folder, const QString& packed_file) {
    m_error.clear();
    const QString program = QDir(packer_folder()).filePath(skinpacker_exe_name());
    if (!QFileInfo(program).isFile()) {
        m_error = QStringLiteral("The skin packer \"%1\" is missing").arg(program);
        return -1;
    }
    const QString folder = QFileInfo(skin_folder).absoluteFilePath();
    QStringList args{QStringLiteral("-p"), QStringLiteral("-d"), folder};
    const QString images = QDir(folder).absoluteFilePath(QStringLiteral("../../skin_images"));
    if (QFileInfo(images).isDir())
        args << QStringLiteral("-i") << QDir::cleanPath(images);
    args << QStringLiteral("-f") << QFileInfo(packed_file).absoluteFilePath();
    // Arguments go straight to the program, never through a shell.
    QProcess proc;
    proc.setStandardOutputFile(results_path());
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(program, args);
    if (!proc.waitForStarted(pack_start_ms)) {
        m_error = QStringLiteral("The skin packer did not start");
        return -1;
    }
    if (!proc.waitForFinished(pack_finish_ms)) {
        proc.kill();
        proc.waitForFinished(pack_finish_ms);
        m_error = QStringLiteral("The skin packer did not finish in time");
        return -1;
    }
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        m_error = QStringLiteral("The skin packer failed; see \"%1\"").arg(results_path());
        return -1;
    }
    return 0;
}

QString tcSkinPkg::make_temp_folder(const QString& base_folder) {
    const QString path = QDir(base_folder).filePath(QStringLiteral("SkinTemp"));
    if (!QDir().mkpath(path))
        return QString();
    m_temp = path;
    return path;
}

void tcSkinPkg::remove_temp_folder() {
    if (m_temp.isEmpty())
        return;
    QDir dir(m_temp);
    // Only the plain files an unpack writes live here; links are removed, not followed.
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        dir.remove(name);
    QDir().rmdir(m_temp);
    m_temp.clear();
}
