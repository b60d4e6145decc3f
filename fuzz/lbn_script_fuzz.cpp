// Upgrade scripts from anywhere: the validator must stop cleanly on any bytes, and whatever it
// accepts must parse into steps that refer only to blobs that exist.

#include "tcLbnScript.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer dev(&bytes);
    dev.open(QIODevice::ReadOnly);
    int last_run = 0;
    const tsLbnValidation v =
        tcLbnScript::validate(dev, tcLbnScript::HEADER, nullptr, [&](int run, int step) {
            if (run < 0 || run > 100 || step < 0 || step > 100)
                std::abort();
            last_run = run;
        });
    (void)last_run;
    if (v.result != tsLbnValidation::VALID) {
        if (v.line < 1)
            std::abort();
        return 0;
    }
    dev.seek(0);
    QVector<QByteArray> blobs;
    QVector<tsLbnStep> steps;
    tcLbnScript::parse(dev, &blobs, &steps);
    if (steps.size() < 2 || steps.first().kind != LBN_STEP_CONNECT ||
        steps.last().kind != LBN_STEP_DISCONNECT)
        std::abort();
    for (const tsLbnStep& s : steps) {
        const bool uses_blob = s.kind == LBN_STEP_SAVE || s.kind == LBN_STEP_FPUT ||
                               s.kind == LBN_STEP_FGET || s.kind == LBN_STEP_FEDIT;
        if (uses_blob && (s.blob < 0 || s.blob >= blobs.size()))
            std::abort();
    }
    return 0;
}
