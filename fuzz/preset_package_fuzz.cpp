// Preset packages come from other stations and the autoload folder: any bytes must read
// without harm, and every path the reader accepts must stay inside the package folder.
#include "tcPresetPackage.h"

#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QVector<tcPresetPackage::tsEntry> entries;
    tcPresetPackage::read_all(bytes, &entries);
    for (const tcPresetPackage::tsEntry& e : entries) {
        if (e.path.isEmpty() || e.path.startsWith('/') || e.path.contains('\\') ||
            e.data.size() != e.size)
            std::abort();
        for (const QString& part : e.path.split('/')) {
            if (part.isEmpty() || part == "." || part == "..")
                std::abort();
        }
        // An accepted path is accepted again as itself.
        if (tcPresetPackage::checked_path(e.path.toUtf8()) != e.path)
            std::abort();
    }
    return 0;
}
