// The skin engine's hot paths, each beside a baseline measured in the same run:
// - loading the fixture skin (about 570 objects and 90 images, 1280 x 800) from file, against
//   reading and expat-parsing the same file with no grammar (nothing built);
// - one full paint of the fixture's bench with its 40 meters, at scale 1.0 and 1.5 (the time
//   shown is that of one frame);
// - one meter update: new levels on all 40 meters and a paint of only what they invalidated,
//   against the full paint at 1.0 (it should cost under a tenth of it).
// Read the ratio of each pair; absolute times depend on the machine.

#include "tcBench.h"
#include "tcBenchAllObjects.h"
#include "tcGuiMeter.h"
#include "tcSkinArt.h"
#include "tcXmlData2.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One application and one fixture folder for the whole program.
const QString& fixture_path() {
    static QString path = [] {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "n8bench";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        static QTemporaryDir dir;
        tcSkinArt::write_fixture(dir.path());
        return QDir(dir.path()).filePath(QStringLiteral("skin.xml"));
    }();
    return path;
}

struct tsLoadedBench {
    tcBench bench;
    std::unique_ptr<tcBenchAllObjects> all;
    std::vector<tcGuiMeter*> meters;
    QImage target;

    explicit tsLoadedBench(double scale) {
        tcGuiMeter::set_max_chans(31);
        bench.set_log_path(QString());
        bench.set_skin_path(fixture_path());
        if (bench.load() != 0)
            return;
        bench.set_scale(scale, scale);
        all = std::make_unique<tcBenchAllObjects>(bench);
        for (tcGuiObject* o : bench.objects()) {
            if (o->type() == GUI_METER) {
                auto* m = static_cast<tcGuiMeter*>(o);
                m->slot_coproc_connect(true);
                meters.push_back(m);
            }
        }
        set_levels(0);
        target = QImage(bench.scaled_size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        bench.paint(p, QRect(QPoint(0, 0), bench.bench_size()));
    }
    // Levels that differ from one call to the next in every channel.
    void set_levels(int n) {
        uint8_t lv[31], pk[31], ov[31] = {};
        for (size_t i = 0; i < meters.size(); ++i) {
            for (int ch = 0; ch < 31; ++ch) {
                lv[ch] = uint8_t(150 + (n * 7 + int(i) * 3 + ch * 11) % 100);
                pk[ch] = uint8_t(lv[ch] + 5);
            }
            meters[i]->set_levels(lv, pk, ov);
        }
    }
};

void BM_SkinParseOnly(benchmark::State& state) {
    const QString path = fixture_path();
    for (auto _ : state) {
        QByteArray bytes;
        tcXmlData2::read_file(path, bytes);
        tcXmlData2 xml("fixture");
        benchmark::DoNotOptimize(xml.load(bytes));
    }
}
BENCHMARK(BM_SkinParseOnly)->Unit(benchmark::kMillisecond);

void BM_SkinLoad(benchmark::State& state) {
    const QString path = fixture_path();
    tcBench bench;
    bench.set_log_path(QString());
    bench.set_skin_path(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.load());
    state.counters["objects"] = double(bench.objects().size());
}
BENCHMARK(BM_SkinLoad)->Unit(benchmark::kMillisecond);

void BM_SkinFullPaint(benchmark::State& state) {
    const double scale = state.range(0) / 10.0;
    tsLoadedBench rig(scale);
    if (rig.meters.size() != 40) {
        state.SkipWithError("fixture did not load with 40 meters");
        return;
    }
    const QRect all(QPoint(0, 0), rig.bench.bench_size());
    for (auto _ : state) {
        QPainter p(&rig.target);
        rig.bench.paint(p, all);
    }
}
BENCHMARK(BM_SkinFullPaint)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_SkinMeterUpdate(benchmark::State& state) {
    tsLoadedBench rig(1.0);
    if (rig.meters.size() != 40) {
        state.SkipWithError("fixture did not load with 40 meters");
        return;
    }
    int n = 1;
    for (auto _ : state) {
        rig.set_levels(n++);
        QPainter p(&rig.target);
        rig.bench.paint_dirty(p);
    }
}
BENCHMARK(BM_SkinMeterUpdate)->Unit(benchmark::kMillisecond);

} // namespace
