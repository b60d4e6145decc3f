// Packages of a full processor: 160 presets.
// - Preset package: build the package of a folder of 160 preset files and unpack it into a new
//   folder, against the floor of the same file work: copying the 160 files into a new folder.
// - Factory package: encode 160 entries and read them back (checks included), against
//   writing and parsing the same 160 presets as plain preset files.
// Read the ratios of the pairs; "bytes" gives the package sizes.

#include "tcFactoryPackage.h"
#include "tcPresetFile.h"
#include "tcPresetPackage.h"
#include "tcSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int SLOTS = 160;

tsPresetSummary summary_for(int i) {
    tsPresetSummary s;
    s.set_name(QString("Preset %1").arg(i + 1, 3, 10, QChar('0')).toLatin1().constData());
    return s;
}

// A favorites folder of 160 preset files (and its index), made once.
const QString& source_folder() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        SETTINGS rec;
        QStringList index;
        for (int i = 0; i < SLOTS; ++i) {
            const QString file = QString("Preset %1.solvanen8").arg(i + 1, 3, 10, QChar('0'));
            tcPresetFile::write_preset(QDir(dir.path()).filePath(file), summary_for(i), rec);
            index << file;
        }
        QFile idx(QDir(dir.path()).filePath("solvane_pset_idx.txt"));
        idx.open(QIODevice::WriteOnly);
        idx.write(index.join('\n').toUtf8());
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_PresetPackageBuildAndUnpack160(benchmark::State& state) {
    const QString src = source_folder();
    QTemporaryDir work;
    const QString pkg = QDir(work.path()).filePath("Full.pkg");
    int n = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        tcPresetPackage::build(pkg, src);
        const QString name = QString("Full %1").arg(n++);
        if (tcPresetPackage::unpack(pkg, work.path(), name) != tcPresetPackage::PKG_OK)
            state.SkipWithError("unpack failed");
        bytes = QFileInfo(pkg).size();
        state.PauseTiming();
        QDir(QDir(work.path()).filePath(name)).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PresetPackageBuildAndUnpack160)->Unit(benchmark::kMillisecond);

void BM_Baseline_CopyFolder160(benchmark::State& state) {
    const QString src = source_folder();
    QTemporaryDir work;
    const QStringList files = QDir(src).entryList(QDir::Files);
    int n = 0;
    for (auto _ : state) {
        const QString to = QDir(work.path()).filePath(QString("Copy %1").arg(n++));
        QDir().mkpath(to);
        for (const QString& f : files)
            QFile::copy(QDir(src).filePath(f), QDir(to).filePath(f));
        state.PauseTiming();
        QDir(to).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_CopyFolder160)->Unit(benchmark::kMillisecond);

void BM_FactoryPackageEncodeAndRead160(benchmark::State& state) {
    SETTINGS rec;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray pkg = tcFactoryPackage::header(SLOTS);
        for (int i = 0; i < SLOTS; ++i)
            pkg += tcFactoryPackage::entry_bytes(i, QString("Preset %1").arg(i), summary_for(i),
                                                 rec, 0, tcPresetFile::default_key());
        QBuffer in(&pkg);
        in.open(QIODevice::ReadOnly);
        tcFactoryPackage::read_header(in);
        QVector<tsFactoryEntry> entries;
        if (tcFactoryPackage::read_entries(in, &entries, tcPresetFile::default_key()) !=
                tcFactoryPackage::ENTRY_OK ||
            entries.size() != SLOTS)
            state.SkipWithError("read failed");
        bytes = pkg.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FactoryPackageEncodeAndRead160)->Unit(benchmark::kMillisecond);

void BM_Baseline_PresetBytes160(benchmark::State& state) {
    SETTINGS rec;
    for (auto _ : state) {
        for (int i = 0; i < SLOTS; ++i) {
            const QByteArray b =
                tcPresetFile::to_bytes(summary_for(i), rec, tcPresetFile::VARIANT_PACKAGE_ENTRY, 0);
            SETTINGS back;
            tsPresetSummary s;
            tcPresetFile::parse(b, &back, s);
        }
    }
}
BENCHMARK(BM_Baseline_PresetBytes160)->Unit(benchmark::kMillisecond);
} // namespace
