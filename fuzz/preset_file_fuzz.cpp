// Preset files from disk or inside packages: any bytes must parse without harm, and a
// file we write must read back to the same values.
#include "tcPresetFile.h"
#include "tcSettings.h"

#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    tcSettings record;
    tsPresetSummary summary;
    if (tcPresetFile::parse(bytes, &record, summary) != 0)
        return 0;
    // Whatever was read writes and reads back unchanged.
    const QByteArray again = tcPresetFile::to_bytes(summary, record, tcPresetFile::VARIANT_FILE, 0);
    tcSettings back;
    tsPresetSummary back_summary;
    if (tcPresetFile::parse(again, &back, back_summary) != 0)
        std::abort();
    if (back.crcs().normal.crc != record.crcs().normal.crc)
        std::abort();
    return 0;
}
