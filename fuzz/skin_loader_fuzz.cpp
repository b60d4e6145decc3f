// Fuzzes the skin loader: the input is a skin document loaded into a bench whose folder holds
// one small two-section image ("a.png") and one entity file ("part.xml"). A skin that loads is
// then painted at scale 1 and 1.5 with every object shown, ticked, and poked with the pointer,
// wheel and keys at a few places, so the objects' after-load, drawing and input paths all run
// on what the loader built.

#include "tcBench.h"
#include "tcBenchAllObjects.h"
#include "tcGuiMeter.h"
#include "tcPrintHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

void quiet(const char*, char*) {}
void quiet_qt(QtMsgType, const QMessageLogContext&, const QString&) {}

QTemporaryDir* folder() {
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        QImage img(8, 16, QImage::Format_ARGB32);
        img.fill(Qt::red);
        img.save(QDir(d->path()).filePath("a.png"));
        QFile f(QDir(d->path()).filePath("part.xml"));
        if (f.open(QIODevice::WriteOnly))
            f.write("<color id=\"PART\" rgb=\"102030\"/>");
        return d;
    }();
    return dir;
}

void paint(tcBench& b) {
    QImage img(b.scaled_size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return;
    QPainter p(&img);
    b.paint(p, QRect(QPoint(0, 0), b.bench_size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "skin_loader_fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    qInstallMessageHandler(quiet_qt);
    tc_print_hooks_install(quiet);
    tcGuiMeter::set_max_chans(31);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tcBench bench;
    bench.set_log_path(QString());
    bench.set_skin_path(QDir(folder()->path()).filePath("skin.xml"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (bench.load_xml(bytes) != 0) {
        if (!bench.objects().empty() || bench.background())
            __builtin_trap(); // a failed load leaves the bench empty
        return 0;
    }
    tcBenchAllObjects all(bench);
    paint(bench);
    const QSize s = bench.bench_size();
    const QPoint points[] = {{0, 0}, {s.width() / 2, s.height() / 2}, {s.width() - 1, s.height() - 1},
                             {10, 10}};
    for (const QPoint& pt : points) {
        bench.pointer_move(pt.x(), pt.y(), 0);
        bench.pointer_press(pt.x(), pt.y(), 0);
        bench.pointer_move(pt.x() + 7, pt.y() - 9, GMOD_SHIFT);
        bench.pointer_release(pt.x() + 7, pt.y() - 9);
        bench.pointer_wheel(1, GMOD_SHIFT);
        bench.pointer_wheel(-1, 0);
        bench.object_key(BKEY_PAGE_DOWN);
        bench.object_key(BKEY_ESCAPE);
    }
    for (int i = 0; i < 4; ++i)
        bench.objects_tick();
    bench.focus_first();
    bench.focus_next();
    bench.set_scale(1.5, 1.5);
    paint(bench);
    return 0;
}
