// Fuzzes the RDS settings reader with arbitrary file content, then checks that whatever it
// read is written as a file that reads back without error and writes the same texts again.

#include "tcPrintHooks.h"
#include "tcRDSSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void silent(const char*, char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tc_print_hooks_install(silent);
    tcRDSSettings first;
    first.load_document(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    const QByteArray doc = first.document();

    tcRDSSettings second;
    if (second.load_document(doc) != 0)
        std::abort();
    for (int i = 0; i < tcRDSSettings::NUM_DATASETS; ++i) {
        const tsRDSDataSet& a = first.datasets[size_t(i)];
        const tsRDSDataSet& b = second.datasets[size_t(i)];
        // Characters XML cannot carry are left out of the file; everything else comes back.
        if (tcRDSSettings::escape(a.PS) != tcRDSSettings::escape(b.PS) ||
            tcRDSSettings::escape(a.RT) != tcRDSSettings::escape(b.RT) || a.PI != b.PI ||
            a.PTY != b.PTY || a.DPSR != b.DPSR)
            std::abort();
    }
    return 0;
}
