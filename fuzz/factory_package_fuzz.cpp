// Factory packages are installed into the processor's slots: any bytes must read without
// harm, an accepted entry names a real slot, and it writes and reads back to the same values.
#include "tcFactoryPackage.h"
#include "tcPresetFile.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), int(size));
    in.open(QIODevice::ReadOnly);
    tcFactoryPackage::list_slots(in);
    in.seek(0);
    if (tcFactoryPackage::read_header(in) != tcFactoryPackage::HEADER_OK)
        return 0;
    QVector<tsFactoryEntry> entries;
    tcFactoryPackage::read_entries(in, &entries, tcPresetFile::default_key());
    for (const tsFactoryEntry& e : entries) {
        if (e.slot < 0 || e.slot >= tsPresetSummary::NUM_SLOTS)
            std::abort();
        QBuffer again;
        again.setData(tcFactoryPackage::entry_bytes(e.slot, e.name, e.summary, *e.record, 0,
                                                    tcPresetFile::default_key()));
        again.open(QIODevice::ReadOnly);
        tsFactoryEntry back;
        if (tcFactoryPackage::read_entry(again, back, tcPresetFile::default_key()) !=
                tcFactoryPackage::ENTRY_OK ||
            back.slot != e.slot || back.record->crcs().normal.crc != e.record->crcs().normal.crc)
            std::abort();
    }
    return 0;
}
