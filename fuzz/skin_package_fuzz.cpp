// Packed skins arrive from other stations and downloads: any bytes must unpack without harm,
// and every file written must be a plain file directly inside the target folder.
#include "tcSkinPkg.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    static const QString target = root.filePath(QStringLiteral("target"));
    QDir(target).removeRecursively();
    if (!QDir().mkpath(target))
        std::abort();
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    tcSkinPkg pkg;
    const int rc = pkg.unpack_device(in, QStringLiteral("fuzz.skin"), target);
    if (rc != 0 && pkg.error_text().isEmpty())
        std::abort();
    // Nothing beside the target folder, and no folders inside it.
    if (QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("target")})
        std::abort();
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isFile() || it.fileInfo().isSymLink())
            std::abort();
    }
    return 0;
}
