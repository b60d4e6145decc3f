// One paint of each analysis view at 800 x 240 with the simulator's data in it, against a
// plain fill of the same area in the same run (BM_AnalysisFillBaseline). Read the ratio of
// each view's time to the baseline; the views paint cached layers and their data only.

#include "tcAnalysis.h"
#include "tcAnalysisView.h"
#include "tcSimMeters.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void ensure_app() {
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "n8bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

std::unique_ptr<tcAnalysis> fed_window(int view) {
    ensure_app();
    tsAnalysisContext c;
    c.stored_analysis = [view] { return view; };
    c.coproc_connected = [] { return true; };
    auto a = std::make_unique<tcAnalysis>(c);
    a->set_transparent(true);
    tcSimProgramme sim(7);
    tsSimClockFields clock;
    uint8_t msg[1168];
    for (int k = 0; k < 60; ++k) {
        sim.advance(0.1);
        a->rx_meter_message(msg, sim.build(msg, 0, view, clock));
    }
    return a;
}

void BM_AnalysisFillBaseline(benchmark::State& state) {
    ensure_app();
    QImage img(800, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), Qt::black);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_AnalysisFillBaseline);

void BM_AnalysisViewPaint(benchmark::State& state) {
    const int view = int(state.range(0));
    auto a = fed_window(view);
    state.SetLabel(a->view(view)->title().isEmpty() ? a->view(view)->section().toStdString()
                                                    : a->view(view)->title().toStdString());
    QImage img(800, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QPainter p(&img);
        a->current_view()->paint(p, img.rect());
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_AnalysisViewPaint)->DenseRange(0, 16);

} // namespace
