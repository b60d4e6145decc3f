// Fuzzes the XML INI store's reader with arbitrary file content, then checks that whatever it
// read survives a write and a second read unchanged.

#include "tcPrintHooks.h"
#include "tcXmlIni.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void silent(const char*, char*) {}

// Succeeds only if the file opens and the write accepts every byte, so a partial write counts as a
// failure. Truncation matters because both files are reused from input to input, and a short
// document must not keep the tail of a longer one.
bool write_bytes(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    tc_print_hooks_install(silent);
    const QString input = dir.filePath("input.ini");
    const QString again = dir.filePath("again.ini");
    if (!write_bytes(input, data, size))
        std::abort();

    tcXmlIni ini(input);
    const auto& entries = ini.entries();
    char small[8];
    for (const auto& entry : entries) {
        // Entry names are split at the first colon only, so "a:b:c" looks up section "a" and key
        // "b:c".
        const QString section = entry.first.section(':', 0, 0);
        const QString key = entry.first.section(':', 1);
        if (ini.get_text(section, key, QString()) != entry.second)
            std::abort();
        // Eight bytes cannot hold longer values, which exercises the bounded copy. These three
        // results are ignored because arbitrary text need not be a number.
        ini.get_text(section, key, "", small, sizeof small);
        ini.get_int(section, key, 0);
        ini.get_float(section, key, 0.0f);
    }

    const QByteArray text = ini.to_xml();
    if (!write_bytes(again, reinterpret_cast<const uint8_t*>(text.constData()),
                     size_t(text.size())))
        std::abort();
    tcXmlIni back(again);
    if (back.entries() != entries)
        std::abort();
    return 0;
}
