// Fuzzes the analysis views with arbitrary analysis blocks, meter bytes and HD-sync picture
// blocks. Byte 0 picks the view, byte 1 what the rest is: an analysis block (any length up
// to the buffer), the seven meter bytes, or picture blocks with their header fields. Every
// input is also painted, so the drawing of whatever a view kept is exercised too.

#include "tcAnalysis.h"
#include "tcAnalysisView.h"
#include "tcHDSynchData.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

namespace {

struct tsFuzzWorld {
    tcHDSynchData hdsync;
    tcAnalysis* window = nullptr;
    QImage target{800, 240, QImage::Format_ARGB32_Premultiplied};
};

tsFuzzWorld& world() {
    static tsFuzzWorld* w = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "analysis_block_fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        auto* made = new tsFuzzWorld;
        tsAnalysisContext c;
        c.coproc_connected = [] { return true; };
        c.hdsync = &made->hdsync;
        made->window = new tcAnalysis(c);
        return made;
    }();
    return *w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    tsFuzzWorld& w = world();
    tcAnalysis& a = *w.window;
    a.set_view(data[0] % tcAnalysis::VIEW_COUNT);
    const uint8_t* rest = data + 2;
    const int n = int(size - 2);
    switch (data[1] % 3) {
    case 0:
        a.rx_analysis(rest, n);
        break;
    case 1:
        if (n >= tcAnalysis::METER_GROUP)
            a.rx_meter(rest);
        break;
    default:
        // id, block, blocks, length field (one byte each), then the block's bytes.
        if (n >= 4) {
            w.hdsync.rx_block(rest[0], rest[1], rest[2], rest[3], rest + 4, n - 4);
            a.slot_rx_hdsynch_image();
        }
        break;
    }
    QPainter p(&w.target);
    a.current_view()->paint(p, w.target.rect());
    return 0;
}
