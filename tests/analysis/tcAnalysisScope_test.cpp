// The scope and level views: scope versus A-Clip blocks, the A-Clip, loudness and stereo
// checks, loudness history, the stereo average and the HD-sync picture assembly.

#include "n8analysis_fixture.h"
#include "tcAnalysisAClip.h"
#include "tcAnalysisAClipDlg.h"
#include "tcAnalysisHDSync.h"
#include "tcAnalysisLoudness.h"
#include "tcAnalysisLoudnessDlg.h"
#include "tcAnalysisOScope.h"
#include "tcAnalysisStereo.h"
#include "tcAnalysisStereoDlg.h"
#include "tcBarWidget.h"
#include "tcTouchy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(AnalysisScope, ScopeViewsTakeFlaggedBlocksAndAClipTakesExactly500LevelBytes) {
    tsAnalysisFixture f(1);
    tcAnalysis& a = f.make();
    auto* scope = static_cast<tcAnalysisOScope*>(a.view(1));
    auto* clip = static_cast<tcAnalysisAClip*>(a.view(5));
    const auto levels = block(500, 100); // bit 0 clear
    // The byte 0x81 has bit 0 set, which flags the block as scope data. Read as a signed byte it
    // is 129 - 256 = -127, the value expected of sample 1 below.
    const auto samples = block(500, 0x81, true);
    a.rx_analysis(levels.data(), 500);
    EXPECT_EQ(scope->received(), 0);
    a.rx_analysis(samples.data(), 500);
    EXPECT_EQ(scope->received(), 500);
    EXPECT_EQ(scope->sample(1), -127);

    // With the A-Clip view current, a flagged block of the right length and a level block one byte
    // short must both be refused before the good block is taken.
    a.set_view(5);
    a.rx_analysis(samples.data(), 500);
    EXPECT_FALSE(clip->has_data());
    a.rx_analysis(levels.data(), 499);
    EXPECT_FALSE(clip->has_data());
    a.rx_analysis(levels.data(), 500);
    EXPECT_TRUE(clip->has_data());
    EXPECT_EQ(clip->level(7), 100);
    // A new connection clears both.
    a.slot_coproc_connect(false);
    EXPECT_FALSE(clip->has_data());
    EXPECT_EQ(scope->received(), 0);
}

// Sets the fields, presses Ok and returns the text of the error box, or an empty string if none
// came up. Fields keep their text between calls on one dialog, so a later call needs to name only
// what it changes.
QString press_ok(tcAnalysisDlg& dlg, const std::vector<std::pair<QString, QString>>& fields) {
    for (const auto& [label, text] : fields)
        dlg.set_text(label, text);
    QString shown;
    // The guard answers message boxes while it is in scope, so it has to exist before try_accept
    // runs.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        EXPECT_EQ(r.title, "Error");
        shown = r.text;
        return tcTouchy::accept();
    });
    const bool accepted = dlg.try_accept();
    // Acceptance and an error box exclude each other: a refusal without a message fails here, and
    // so does a message followed by acceptance.
    EXPECT_EQ(accepted, shown.isEmpty());
    return shown;
}

TEST(AnalysisScopeDialogs, AClipRangeMustStayAboveMinus50) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    auto* clip = static_cast<tcAnalysisAClip*>(a.view(5));
    tcAnalysisAClipDlg dlg(clip);
    EXPECT_EQ(dlg.windowTitle(), "Velora Clip Settings");
    EXPECT_EQ(dlg.number("dBFS Top"), -18);
    // The bottom would be -10 - 45 = -55, below the limit of -50, although 45 itself lies within
    // 12 to 50.
    EXPECT_EQ(press_ok(dlg, {{"dBFS Top", "-10"}, {"db Range", "45"}}),
              "Invalid db Range (12 to 50) \nand top - range must be greater than -50");
    // The top is still -10 from the call before, so a range of 40 puts the bottom at exactly -50,
    // which is allowed.
    EXPECT_EQ(press_ok(dlg, {{"db Range", "40"}}), "");
    dlg.set_checked("Legend", true);
    dlg.apply();
    EXPECT_EQ(clip->db_bottom(), -50);
    EXPECT_TRUE(clip->legend());
    tcXmlIni ini(f.cfg_path());
    EXPECT_TRUE(ini.get_bool("ACLIP", "legend", false));
}

TEST(AnalysisScopeDialogs, LoudnessAndStereoChecks) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    tcAnalysisLoudnessDlg loud(static_cast<tcAnalysisLoudness*>(a.view(6)));
    // One message is reported at a time, so each call below corrects the field refused before it
    // and breaks the next one.
    EXPECT_EQ(press_ok(loud, {{"Number of LEDs (0=continuous)", "201"}}),
              "Invalid Number of LEDs (0 to 200)");
    EXPECT_EQ(press_ok(loud, {{"Number of LEDs (0=continuous)", "0"}, {"Short Source", "5"}}),
              "Invalid Short Source (1 to 4)");
    EXPECT_EQ(press_ok(loud, {{"Short Source", "1"}, {"Long Source", "0"}}),
              "Invalid Long Source (1 to 4)");
    tcAnalysisStereoDlg st(static_cast<tcAnalysisStereo*>(a.view(7)));
    EXPECT_EQ(press_ok(st, {{"Width of Indicator Bar", "0"}}), "Invalid bar width (1 to 100)");
    EXPECT_EQ(press_ok(st, {{"Width of Indicator Bar", "30"}, {"Integration Count", "17"}}),
              "Invalid integration count (1 to 16)");
    EXPECT_EQ(press_ok(st, {{"Integration Count", "1"}}), "");
}

TEST(AnalysisLoudness, HistoryMapsZeroToTheTopAndMinus27ToTheBottom) {
    tsAnalysisFixture f(6);
    tcAnalysis& a = f.make();
    auto* loud = static_cast<tcAnalysisLoudness*>(a.view(6));
    EXPECT_FLOAT_EQ(tcAnalysisLoudness::byte_db(255), 0);
    // The two points fit steps of a quarter dB below 255: (147 - 255) / 4 = -27.
    EXPECT_FLOAT_EQ(tcAnalysisLoudness::byte_db(147), -27);
    EXPECT_DOUBLE_EQ(loud->graph_y(0), loud->graph().top());
    EXPECT_DOUBLE_EQ(loud->graph_y(-27), loud->graph().top() + loud->graph().height());
    // The ring wraps after 601 entries.
    uint32_t now = 0;
    loud->set_clock([&] { return now; });
    // Bytes 3 and 5 carry the two loudness readings that bars 0 and 1 show with the default
    // sources; the zeros elsewhere would expose a wrong index.
    const uint8_t group[7] = {0, 0, 0, 255, 0, 147, 0};
    for (int k = 0; k < 601; ++k, now += 100)
        a.rx_meter(group);
    // 601 entries fill the ring exactly, so the write position is back at 0 and the next group
    // moves it to 1.
    EXPECT_EQ(loud->ring_index(0), 0);
    a.rx_meter(group);
    EXPECT_EQ(loud->ring_index(0), 1);
    // The bars follow their sources while the view is current.
    EXPECT_EQ(loud->bar(0)->value(), 255);
    EXPECT_EQ(loud->bar(1)->value(), 147);
    // isVisibleTo tells whether the bar would show if the window did, so the test works although
    // the window is never shown.
    EXPECT_TRUE(loud->bar(0)->isVisibleTo(&a));
    a.set_view(7);
    EXPECT_FALSE(loud->bar(0)->isVisibleTo(&a));
}

TEST(AnalysisStereo, AveragesTheNewestBytesAndShowsOnlyWhileCurrentAndConnected) {
    tsAnalysisFixture f(7);
    tcAnalysis& a = f.make();
    auto* st = static_cast<tcAnalysisStereo*>(a.view(7));
    EXPECT_TRUE(st->bar()->isVisibleTo(&a));
    // The stereo reading is the last byte of the group, index 6.
    uint8_t group[7] = {0, 0, 0, 0, 0, 0, 100};
    a.rx_meter(group);
    group[6] = 200;
    a.rx_meter(group);
    EXPECT_EQ(st->shown(), 150); // average of the two there are (count 8)
    // The last argument is the integration count. With 1 only the newest byte counts, giving 37,
    // where a longer count would give (100 + 200 + 37) / 3, about 112.
    st->apply(tcAnalysisStereo::DEF_FG, tcAnalysisStereo::DEF_BG, 4, 30, 1);
    group[6] = 37;
    a.rx_meter(group);
    EXPECT_EQ(st->shown(), 37);
    EXPECT_EQ(st->bar()->value(), 37);
    // Losing the connection both hides the bar and drops the average, so nothing old is left when
    // it comes back.
    a.slot_coproc_connect(false);
    EXPECT_FALSE(st->bar()->isVisibleTo(&a));
    EXPECT_EQ(st->shown(), 0);
    a.slot_coproc_connect(true);
    EXPECT_TRUE(st->bar()->isVisibleTo(&a));
}

TEST(AnalysisBar, SpansByKindAndLedSteps) {
    EXPECT_EQ(tcBarWidget::span_db(1), 40);
    EXPECT_EQ(tcBarWidget::span_db(5), 60);
    EXPECT_EQ(tcBarWidget::span_db(3), 30);
    EXPECT_EQ(tcBarWidget::span_db(9), 1);
    tcBarWidget bar(3, Qt::Horizontal);
    bar.resize(300, 10);
    bar.configure(0, "0,FF0000", "0,000000");
    EXPECT_EQ(bar.extent(255), 300);
    EXPECT_EQ(bar.extent(255 - 60), 150); // -15 dB of 30
    // Byte 0 lies 63.75 dB down, beyond the 30 dB span, and is held at an empty bar.
    EXPECT_EQ(bar.extent(0), 0);
    // Ten LEDs on 300 pixels are 30 pixels each. A byte 62 steps down is -15.5 dB, or 145 pixels
    // when continuous, so the remainder shows whether the bar stops at an LED edge.
    bar.configure(10, "0,FF0000", "0,000000");
    EXPECT_EQ(bar.extent(255 - 62) % 30, 0); // whole LEDs
}

QByteArray png_bytes(QColor c) {
    QImage img(32, 16, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Sends the blocks of one picture in the given order, numbered from 1. The block size is rounded
// up so that the given number of blocks covers all bytes: 10 bytes in 4 blocks go as 3, 3, 3 and
// 1.
void send(tcHDSynchData& d, int id, const QByteArray& png, int blocks,
          const std::vector<int>& order) {
    const int per = (png.size() + blocks - 1) / blocks;
    for (int n : order) {
        const QByteArray part = png.mid((n - 1) * per, per);
        d.rx_block(id, n, blocks, part.size(), reinterpret_cast<const uint8_t*>(part.data()),
                   part.size());
    }
}

TEST(AnalysisHDSync, PictureBlocksOutOfOrderAreNeverShownTheNextCompleteOneIs) {
    tcHDSynchData d;
    QSignalSpy spy(&d, &tcHDSynchData::sig_rx_image);
    // The signal comes on this thread once its events run.
    const auto count = [&] {
        QCoreApplication::processEvents();
        return spy.count();
    };
    const QByteArray red = png_bytes(Qt::red), blue = png_bytes(Qt::blue);
    // Block 4 arrives where 3 is due, and the late block 3 does not repair the picture.
    send(d, 7, red, 4, {1, 2, 4, 3});
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(d.picture().isNull());
    // A block whose length field differs from its bytes is ignored.
    d.rx_block(8, 1, 1, 5, reinterpret_cast<const uint8_t*>(blue.data()), blue.size());
    EXPECT_EQ(count(), 0);
    send(d, 8, blue, 4, {1, 2, 3, 4});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(QColor(d.picture().pixel(3, 3)), QColor(Qt::blue));
    // A block of another picture in the middle drops the one under way.
    send(d, 9, red, 3, {1, 2});
    send(d, 10, red, 3, {3});
    // Picture 9 lacks its last block and picture 10 its first two, so neither completes and the
    // blue one remains the only picture counted.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(d.picture_serial(), 1u);
}

TEST(AnalysisHDSync, TheViewShowsThePictureOnceItArrives) {
    tsAnalysisFixture f(16);
    tcAnalysis& a = f.make();
    auto* v = static_cast<tcAnalysisHDSync*>(a.view(16));
    EXPECT_FALSE(v->has_picture());
    send(f.hdsync, 1, png_bytes(Qt::blue), 2, {1, 2});
    a.slot_rx_hdsynch_image();
    EXPECT_TRUE(v->has_picture());
    QImage img(a.size(), QImage::Format_ARGB32);
    a.render(&img);
    // PNG is lossless and the picture has one colour, so scaling it to the plot leaves pure blue
    // at the centre.
    EXPECT_EQ(QColor(img.pixel(v->plot().center())), QColor(Qt::blue));
}

} // namespace
