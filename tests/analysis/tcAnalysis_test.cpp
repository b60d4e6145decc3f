// The analysis window: switching and swiping with the wrap signals, what is stored in the
// global "Analysis", how meter messages reach the views, the double click's permission.

#include "n8analysis_fixture.h"
#include "tcAnalysisFFT.h"
#include "tcAnalysisLoudness.h"
#include "tcTouchy.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Analysis, StartsOnTheStoredViewWithSeventeenViewsInTableOrder) {
    tsAnalysisFixture f(11);
    tcAnalysis& a = f.make();
    EXPECT_EQ(a.current_id(), 11);
    const char* sections[] = {
        "FMFFTPLOT", "FMOSCOPE",   "EFIELDPLOT",   "FMSURFPLOT", "FMSDR",         "ACLIP",
        "LOUDNESS",  "FMSTEREO",   "IWIDEFFTPLOT", "MPXOSCOPE",  "IWIDESURFPLOT", "HDFFTPLOT",
        "HDOSCOPE",  "EFIELDPLOT", "HDSURFPLOT",   "HDSDR",      "HDSync"};
    for (int id = 0; id < tcAnalysis::VIEW_COUNT; ++id) {
        ASSERT_NE(a.view(id), nullptr);
        EXPECT_EQ(a.view(id)->id(), id);
        EXPECT_EQ(a.view(id)->section(), sections[id]) << id;
        EXPECT_EQ(a.view(id)->variant(), (id == 8 || id == 10) ? 1 : 0) << id;
    }
    EXPECT_EQ(a.view(17), nullptr);
    // Nothing is stored by merely starting.
    EXPECT_TRUE(f.stored.empty());
}

TEST(Analysis, SwipesMoreThan100PixelsChangeViewAndWrapWithSignals) {
    struct tsCase {
        int start, dx, expected;
        int wrap_left, wrap_right;
    } cases[] = {
        {0, 100, 0, 0, 0},  {0, -100, 0, 0, 0}, {0, 101, 16, 0, 1},  {16, -101, 0, 1, 0},
        {5, -101, 6, 0, 0}, {5, 101, 4, 0, 0},  {16, 101, 15, 0, 0}, {0, -101, 1, 0, 0},
    };
    for (const tsCase& c : cases) {
        tsAnalysisFixture f(c.start);
        tcAnalysis& a = f.make();
        QSignalSpy left(&a, &tcAnalysis::sig_analysis_wrap_left);
        QSignalSpy right(&a, &tcAnalysis::sig_analysis_wrap_right);
        a.swipe(300, 300 + c.dx);
        EXPECT_EQ(a.current_id(), c.expected) << c.start << " " << c.dx;
        EXPECT_EQ(left.count(), c.wrap_left) << c.start << " " << c.dx;
        EXPECT_EQ(right.count(), c.wrap_right) << c.start << " " << c.dx;
        if (c.expected != c.start)
            EXPECT_EQ(f.stored, (std::vector<std::pair<int, int>>{{c.expected, 2}}));
        else
            EXPECT_TRUE(f.stored.empty());
    }
}

TEST(Analysis, TheMouseSwipesToo) {
    tsAnalysisFixture f(3);
    tcAnalysis& a = f.make();
    QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(400, 100));
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(250, 110));
    EXPECT_EQ(a.current_id(), 4);
}

TEST(Analysis, TheSameViewAgainChangesNothingButIsStored) {
    tsAnalysisFixture f(2);
    tcAnalysis& a = f.make();
    // Data makes the E vs F view show bars; a reset would clear them.
    const auto b = block(496, 200);
    a.rx_analysis(b.data(), int(b.size()));
    auto* efield = a.current_view();
    const uint64_t since = a.data_since_switch();
    a.set_view(2);
    EXPECT_EQ(a.current_view(), efield);
    EXPECT_EQ(a.data_since_switch(), since);
    EXPECT_EQ(f.stored, (std::vector<std::pair<int, int>>{{2, 2}}));
    a.set_view(17); // not a view: ignored
    a.set_view(-1);
    EXPECT_EQ(a.current_id(), 2);
    EXPECT_EQ(f.stored.size(), 1u);
}

TEST(Analysis, MeterMessagesReachTheViewsWithTheirAnalysisBlockClampedToWhatArrived) {
    tsAnalysisFixture f(0);
    tcAnalysis& a = f.make();
    auto* loud = static_cast<tcAnalysisLoudness*>(a.view(tcAnalysis::VIEW_LOUDNESS));
    loud->set_clock([] { return 1000u; });
    std::vector<uint8_t> msg(644, 0);
    msg[137] = 255; // short source 2 (400 ms) = group byte 3 = offset 137
    msg[139] = 147; // long source 4 (30 s) = group byte 5 = offset 139
    // The length field claims more than the message holds.
    msg[142] = 0x00;
    msg[143] = 0x04;
    for (int i = 144; i < 644; ++i)
        msg[size_t(i)] = 200;
    a.rx_meter_message(msg.data(), int(msg.size()));
    auto* fft = static_cast<tcAnalysisFFT*>(a.view(0));
    EXPECT_EQ(fft->received(), 500);
    EXPECT_EQ(fft->byte(499), 200);
    // Every view hears the meter bytes, not only the current one.
    EXPECT_FLOAT_EQ(loud->ring(0)[0].db, 0.0f);
    EXPECT_FLOAT_EQ(loud->ring(1)[0].db, -27.0f);
    // A message too short for the fixed part is ignored.
    a.rx_meter_message(msg.data(), 100);
    EXPECT_EQ(loud->ring_index(0), 1);
}

TEST(Analysis, DoubleClickOpensSettingsOnlyWithTheFactoryFlags) {
    tsAnalysisFixture f(1); // a scope view: its "settings" are a message box
    tcAnalysis& a = f.make();
    int boxes = 0;
    QString text;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        ++boxes;
        text = r.title + "/" + r.text;
        return tcTouchy::accept();
    });
    QTest::mouseDClick(&a, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(boxes, 0);
    f.allowed = true;
    QTest::mouseDClick(&a, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text, "Setup/No adjustable settings");
}

TEST(Analysis, ResizingLaysOutEveryViewWithItsMinimum) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    a.show(); // a hidden widget hears of its size only when shown
    a.resize(1000, 300);
    EXPECT_EQ(a.view(0)->plot(), QRect(40, 20, 940, 240));
    a.resize(200, 100);
    EXPECT_EQ(a.view(0)->width(), tcAnalysisFFT::MIN_W);
    EXPECT_EQ(a.view(0)->height(), tcAnalysisFFT::MIN_H);
}

} // namespace
