// The settings-to-GUI map grammar over any document (unkeyed, so that the fuzzer reaches the
// grammar rather than the cipher).
#include "tcSgMaps.h"

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tcSgMaps* maps = new tcSgMaps(QString(), QString(), nullptr, 0);
    maps->clear();
    (void)maps->load(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    for (int n = 1; n <= tcSgMaps::NUM_TWEEKERS; ++n) {
        const tsSgMap* t = maps->tweeker(0, n);
        for (int p = -1; p <= t->numsteps; ++p)
            (void)tcSgMaps::position_text(*t, p);
    }
    return 0;
}
