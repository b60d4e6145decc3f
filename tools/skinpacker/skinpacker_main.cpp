// The skin packer: writes a skin folder's files into one packed ".skin" file.
//
//   <packer> -p -d <skin folder> [-i <images folder>] -f <packed file>
//
// A packed skin holds plain file names only, so the skin folder (and the images folder) must
// hold plain files: a sub-folder is refused with a message rather than silently dropped. The
// build lays the shipped skin out flat before packing it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <cstdint>
#include <cstdio>

namespace {

constexpr int max_name_bytes = 255;
// Bytes 4..15 of the header: the format version, the entry count, reserved.
constexpr uint32_t format_version = 1;

void put16(QByteArray& b, uint16_t v) {
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

int usage() {
    std::fprintf(stderr,
                 "usage: skin packer -p -d <skin folder> [-i <images folder>] -f <packed file>\n");
    return 2;
}

// Adds the files of folder to files (name -> path); false with a message on stderr when the
// folder cannot be packed.
bool collect(const QString& folder, QMap<QString, QString>& files) {
    const QDir dir(folder);
    if (!dir.exists()) {
        std::fprintf(stderr, "The folder \"%s\" does not exist\n", qPrintable(folder));
        return false;
    }
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir()) {
            std::fprintf(stderr,
                         "The folder \"%s\" holds the sub-folder \"%s\"; a packed skin holds "
                         "plain files only\n",
                         qPrintable(folder), qPrintable(fi.fileName()));
            return false;
        }
        if (!fi.isFile()) {
            std::fprintf(stderr, "\"%s\" is not a plain file\n", qPrintable(fi.filePath()));
            return false;
        }
        const QByteArray name = fi.fileName().toUtf8();
        if (name.size() > max_name_bytes) {
            std::fprintf(stderr, "The file name \"%s\" is longer than %d bytes\n", name.constData(),
                         max_name_bytes);
            return false;
        }
        if (fi.size() > qint64(UINT32_MAX)) {
            std::fprintf(stderr, "\"%s\" is too large to pack\n", qPrintable(fi.filePath()));
            return false;
        }
        if (files.contains(fi.fileName())) {
            std::fprintf(stderr, "\"%s\" is in both folders\n", name.constData());
            return false;
        }
        files.insert(fi.fileName(), fi.filePath());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    bool pack = false;
    QString folder, images, out;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "-p") {
            pack = true;
        } else if ((a == "-d" || a == "-i" || a == "-f") && i + 1 < args.size()) {
            (a == "-d" ? folder : a == "-i" ? images : out) = args[++i];
        } else {
            return usage();
        }
    }
    if (!pack || folder.isEmpty() || out.isEmpty())
        return usage();

    QMap<QString, QString> files;
    if (!collect(folder, files) || (!images.isEmpty() && !collect(images, files)))
        return 1;

    QByteArray head("SKIN", 4);
    put32(head, format_version);
    put32(head, uint32_t(files.size()));
    put32(head, 0);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size()) {
        std::fprintf(stderr, "Cannot write \"%s\"\n", qPrintable(out));
        return 1;
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile in(it.value());
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read \"%s\"\n", qPrintable(it.value()));
            return 1;
        }
        const QByteArray data = in.readAll();
        const QByteArray name = it.key().toUtf8();
        QByteArray entry;
        put16(entry, 0);
        put16(entry, uint16_t(name.size() + 1));
        put32(entry, uint32_t(data.size()));
        entry.append(name).append('\0');
        if (file.write(entry) != entry.size() || file.write(data) != data.size()) {
            std::fprintf(stderr, "Cannot write \"%s\"\n", qPrintable(out));
            return 1;
        }
        std::printf("%s %d\n", name.constData(), int(data.size()));
    }
    if (!file.commit()) {
        std::fprintf(stderr, "Cannot write \"%s\"\n", qPrintable(out));
        return 1;
    }
    std::printf("Packed %d files into %s\n", int(files.size()), qPrintable(out));
    return 0;
}
