// Every view drawn with the simulator's data: each picture differs from the same view without
// data and from every other view's.

#include "n8analysis_fixture.h"
#include "tcAnalysisLoudness.h"
#include "tcSimMeters.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <map>

namespace {

// A QImage starts with undefined pixels, so the black fill gives the parts that nothing paints the
// same value in each picture; without it two renders could differ by chance.
QImage draw(tcAnalysis& a) {
    QImage img(a.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    a.render(&img);
    return img;
}

QByteArray png_bytes() {
    QImage img(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(0, 4 * y, 4 * x));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

TEST(AnalysisRender, EveryViewDrawsTheSimulatorsDataDistinctly) {
    std::map<QByteArray, int> seen;
    const QString out = qEnvironmentVariable("N8_ANALYSIS_PNG_DIR");
    for (int view = 0; view < tcAnalysis::VIEW_COUNT; ++view) {
        // The view id is what the fixture's stored_analysis hands to the new window, so each round
        // starts from a fresh window without data of the round before.
        tsAnalysisFixture f(view);
        tcAnalysis& a = f.make();
        const QImage empty = draw(a);

        auto* loud = static_cast<tcAnalysisLoudness*>(a.view(tcAnalysis::VIEW_LOUDNESS));
        uint32_t now = 0;
        loud->set_clock([&] { return now; });
        tcSimProgramme sim(20 + uint32_t(view));
        tsSimClockFields clock;
        uint8_t msg[1168];
        // Each step is 0.1 s for the simulator and 100 ms for the loudness clock, so both stay in
        // step over 12 s.
        for (int k = 0; k < 120; ++k, now += 100) {
            sim.advance(0.1);
            const int n = sim.build(msg, 0, view, clock);
            a.rx_meter_message(msg, n);
        }
        // This view is fed by picture blocks: the PNG goes in whole as block 1 of 1, and the slot
        // is then called directly.
        if (view == tcAnalysis::VIEW_HD_SYNC) {
            const QByteArray png = png_bytes();
            f.hdsync.rx_block(1, 1, 1, png.size(), reinterpret_cast<const uint8_t*>(png.data()),
                              png.size());
            a.slot_rx_hdsynch_image();
        }
        const QImage img = draw(a);
        if (!out.isEmpty())
            img.save(QString("%1/view_%2.png").arg(out).arg(view, 2, 10, QChar('0')));
        EXPECT_NE(img, empty) << "view " << view << " shows no data";
        // The hash of the pixel bytes finds a twin by one map lookup, and the stored id names it
        // in the failure text.
        const QByteArray hash = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())),
            QCryptographicHash::Sha1);
        const auto same = seen.find(hash);
        EXPECT_TRUE(same == seen.end())
            << "view " << view << " draws as view " << (same == seen.end() ? -1 : same->second);
        seen[hash] = view;
    }
}

} // namespace
