// The spectrum views: FFT, E vs F, SDR and 3-D data handling, peaks and integration, and
// their dialogs' checks.

#include "n8analysis_fixture.h"
#include "tcAnalysisBands.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisEFieldDlg.h"
#include "tcAnalysisFFT.h"
#include "tcAnalysisFFTDlg.h"
#include "tcAnalysisSpecDyn.h"
#include "tcAnalysisSurfPlot.h"
#include "tcAnalysisSurfPlotDlg.h"
#include "tcTouchy.h"

#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(AnalysisSpectrum, ABlockWithAnOddFirstByteLeavesEverySpectrumViewUnchanged) {
    for (int id : {0, 2, 3, 4, 8, 10, 11, 13, 14, 15}) {
        tsAnalysisFixture f(id);
        tcAnalysis& a = f.make();
        tcAnalysisView* v = a.current_view();
        // Each view gets a block of a length it takes, so that the odd first byte is the only
        // reason to refuse the second block.
        const int n = (id == 8 || id == 10)                          ? 1024
                      : (id == 2 || id == 4 || id == 13 || id == 15) ? 496
                                                                     : 500;
        const auto good = block(n, 180);
        a.rx_analysis(good.data(), n);
        QImage before(a.size(), QImage::Format_ARGB32);
        a.render(&before);
        // The level differs from the good block's (40 against 180), so a view that took this block
        // would draw a different picture.
        const auto odd = block(n, 40, true);
        a.rx_analysis(odd.data(), n);
        QImage after(a.size(), QImage::Format_ARGB32);
        a.render(&after);
        EXPECT_EQ(before, after) << "view " << id << " " << v->title().toStdString();
    }
}

TEST(AnalysisSpectrum, TheMpxFftShows714Of1024Bins) {
    tsAnalysisFixture f(8);
    tcAnalysis& a = f.make();
    auto* fft = static_cast<tcAnalysisFFT*>(a.current_view());
    const auto b = block(1024, 128);
    a.rx_analysis(b.data(), 1024);
    EXPECT_EQ(fft->received(), 1024);
    EXPECT_EQ(fft->bins_shown(), 714);
    // A shorter block is a new length: the bins follow it; the FM view shows all it gets.
    a.rx_analysis(b.data(), 96);
    // The visible share stays the same: 96 * 714 / 1024 = 66.9, which rounds to 67.
    EXPECT_EQ(fft->bins_shown(), 67);
    // This view is not the current one and has received nothing, so it reports its default length
    // of 500.
    auto* fm = static_cast<tcAnalysisFFT*>(a.view(0));
    EXPECT_EQ(fm->bins_shown(), 500);
}

TEST(AnalysisBands, IntegrationLengthFromTheIntegrationTime) {
    struct {
        float ms;
        int frames;
    } cases[] = {{1000, 10}, {100, 1}, {90, 1}, {410, 4}, {5000, 10}};
    for (const auto& c : cases) {
        tcAnalysisBands b;
        b.set_integration(c.ms);
        EXPECT_EQ(b.integration(), c.frames) << c.ms;
    }
}

TEST(AnalysisBands, AveragesTheNewestFramesOfTheIntegrationLength) {
    tcAnalysisBands b;
    // The arguments are the top and the range in dB, so this window runs from 0 down to -50.
    b.set_window(0, 50);
    b.set_integration(1000); // 10 frames
    // Eleven frames: the first (silence-low) one falls out of the average of ten.
    const auto low = block(496, 2);
    b.add_frame(low.data(), 496);
    for (int k = 0; k < 10; ++k) {
        const auto v = block(496, 255);
        b.add_frame(v.data(), 496);
    }
    EXPECT_NEAR(b.average_db(5), 0.0f, 1e-4);
    b.set_integration(100); // the newest frame only
    const auto mid = block(496, 204);
    b.add_frame(mid.data(), 496);
    // Bytes map linearly onto the 50 dB span: 204 / 255 = 0.8, so the band reads (0.8 - 1) * 50 =
    // -10 dB. Any loud frame still in the average would raise this.
    EXPECT_NEAR(b.average_db(5), (204.0f / 255 - 1) * 50, 1e-3);
}

TEST(AnalysisBands, BytesOf0And1ReadMinus80AndABandTakesItsLoudestReading) {
    EXPECT_FLOAT_EQ(tcAnalysisBands::byte_db(0), -80);
    EXPECT_FLOAT_EQ(tcAnalysisBands::byte_db(1), -80);
    EXPECT_FLOAT_EQ(tcAnalysisBands::byte_db(255), 0);
    tcAnalysisBands b;
    std::vector<uint8_t> v(496, 0);
    // A band covers 16 bytes, so band 3 holds bytes 48 to 63 and index 57 lies inside it. The 496
    // bytes make 31 bands.
    v[16 * 3 + 9] = 255; // one loud reading in band 3
    b.add_frame(v.data(), 496);
    EXPECT_FLOAT_EQ(b.level(3), 0);
    EXPECT_FLOAT_EQ(b.level(4), -80);
    // -80 dB is below any plot bottom.
    b.set_window(-30, 50);
    // Depth is measured from the top of the window as a share of its range: (-30 + 80) / 50 = 1,
    // the very bottom.
    EXPECT_GT(b.avg_depth(4), 0.99f);
}

TEST(AnalysisBands, HighPeakJumpsUpAndFallsBackByTheReleaseNeverBelowTheAverage) {
    tcAnalysisBands b;
    b.set_window(0, 50);
    b.set_integration(400);             // four frames
    b.set_release(10);                  // 5 % of the distance a frame
    // block() clears bit 0 of the first byte, which turns 153 into 152 there. Band 0 still reads
    // -20 dB, because a band takes its loudest byte and the other 15 keep 153.
    const auto quiet = block(496, 153); // -20 dB
    const auto loud = block(496, 255);  // 0 dB
    for (int k = 0; k < 4; ++k)
        b.add_frame(quiet.data(), 496);
    // -20 dB in a window of 50 dB below 0 is a depth of 20 / 50 = 0.4. A smaller depth is a higher
    // bar, so the peak rises as this number falls.
    EXPECT_NEAR(b.hi_depth(0), 0.4f, 1e-4);
    b.add_frame(loud.data(), 496);
    EXPECT_NEAR(b.hi_depth(0), 0.0f, 1e-6); // jumped at once
    float d = 0;
    // Three quiet frames leave the loud one inside the four-frame average. The release moves the
    // peak from 0 to 0.02, then 0.039, then about 0.057, each step being 5 % of what is left to
    // 0.4.
    for (int k = 0; k < 3; ++k) {
        b.add_frame(quiet.data(), 496);
        // d + 0.05 |d - 0.4|, then no deeper than the average.
        d = d + 0.05f * std::fabs(d - 0.4f);
        // The smaller depth wins, which keeps the peak at or above the average bar even when the
        // release would carry it lower.
        d = std::min(d, b.avg_depth(0));
        EXPECT_NEAR(b.hi_depth(0), d, 1e-5) << k;
        EXPECT_LE(b.hi_depth(0), b.avg_depth(0) + 1e-6f);
    }
    // The low peak lies at or below the average bar.
    EXPECT_GE(b.lo_depth(0), b.avg_depth(0) - 1e-6f);
}

TEST(AnalysisSpectrum, EvsFAndSdrResetWhenTheyBecomeOrStopBeingCurrent) {
    tsAnalysisFixture f(2);
    tcAnalysis& a = f.make();
    auto* ef = static_cast<tcAnalysisEField*>(a.view(2));
    const auto v = block(496, 200);
    a.rx_analysis(v.data(), 496);
    EXPECT_TRUE(ef->bands().has_data());
    EXPECT_GT(ef->bar_height(0), 0);
    a.set_view(4);
    EXPECT_FALSE(ef->bands().has_data());
    // Leaving the view drops its frames, and a bar without data reports -5 rather than 0, which
    // keeps it apart from a bar at the bottom of the plot.
    EXPECT_EQ(ef->bar_height(0), -5);
}

TEST(AnalysisSpectrum, LiveControlsAreStoredAndClamped) {
    tsAnalysisFixture f(2);
    {
        tcAnalysis& a = f.make();
        auto* ef = static_cast<tcAnalysisEField*>(a.view(2));
        ef->set_live(tcAnalysisEField::LIVE_INTG_TIME, 1000);
        // 99 is above the largest release rate and is held at 50; the file checked below must
        // contain the held value, not the one passed in.
        ef->set_live(tcAnalysisEField::LIVE_RLS_RATE, 99);
        EXPECT_EQ(ef->bands().integration(), 10);
        EXPECT_EQ(ef->live(tcAnalysisEField::LIVE_RLS_RATE), 50);
        auto* sdr = static_cast<tcAnalysisSpecDyn*>(a.view(4));
        // The SDR view still has its own defaults, so the E vs F changes above have not reached
        // it.
        EXPECT_EQ(sdr->live(tcAnalysisSpecDyn::LIVE_INTG_TIME), 130);
        EXPECT_EQ(sdr->live(tcAnalysisSpecDyn::LIVE_RLS_RATE), 13);
    }
    // The fixture still owns the window here, so the values must reach the file when they are set,
    // not when the window is destroyed. Live controls have a file of their own, apart from the one
    // at cfg_path().
    tcXmlIni live(f.dir.filePath("n8pro_analysis.ini"));
    EXPECT_EQ(live.get_int("EFIELDPLOT", "rls_rate", 0), 50);
    EXPECT_FLOAT_EQ(live.get_float("EFIELDPLOT", "intg_time", 0), 1000);
}

TEST(AnalysisSpectrum, ThreeDRelaysOutForANewBlockLengthAndDrawsOneCurveABlock) {
    tsAnalysisFixture f(3);
    tcAnalysis& a = f.make();
    auto* s = static_cast<tcAnalysisSurfPlot*>(a.current_view());
    EXPECT_EQ(s->expected_length(), 500);
    EXPECT_EQ(s->bins_drawn(), 500);
    const auto b = block(250, 230);
    a.rx_analysis(b.data(), 250);
    // The first block of another length changes the layout and is also drawn, so it is not lost to
    // the change.
    EXPECT_EQ(s->expected_length(), 250);
    EXPECT_EQ(s->bins_drawn(), 250);
    // The curve is in the picture, at the front plot's left.
    const QImage& pic = s->picture();
    int lit = 0;
    // Counts the pixels in column 10 that are not fully transparent. More than ten of them means
    // that the curve has height there and is not just a thin line.
    for (int y = 0; y < pic.height(); ++y)
        lit += qAlpha(pic.pixel(10, y)) != 0;
    EXPECT_GT(lit, 10);
    a.set_view(0); // no longer current: cleared
    EXPECT_EQ(qAlpha(s->picture().pixel(10, pic.height() - 1)), 0);
}

// Fills a dialog by label, presses Ok and answers the error box, if any, with its text.
QString press_ok(tcAnalysisDlg& dlg, const std::vector<std::pair<QString, QString>>& fields) {
    for (const auto& [label, text] : fields) {
        QLineEdit* e = dlg.edit(label);
        EXPECT_NE(e, nullptr) << label.toStdString();
        // EXPECT_NE records the failure but lets the test run on, so a wrong label must not lead
        // to a null pointer being used.
        if (e)
            e->setText(text);
    }
    QString shown;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        EXPECT_EQ(r.title, "Error");
        shown = r.text;
        return tcTouchy::accept();
    });
    const bool accepted = dlg.try_accept();
    EXPECT_EQ(accepted, shown.isEmpty());
    return shown;
}

TEST(AnalysisSpectrumDialogs, FftRangeCheckDependsOnTheSpan) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    tcAnalysisFFTDlg fm(static_cast<tcAnalysisFFT*>(a.view(0)));
    // -10 - 45 = -55 lies below this view's limit of -50. The MPX view below takes the same two
    // values because its limit is -80.
    EXPECT_EQ(press_ok(fm, {{"dBFS Top", "-10"}, {"db Range", "45"}}),
              "Invalid db Range (12 to 50.00) \nand top - range must be greater than -50.00");
    tcAnalysisFFTDlg mpx(static_cast<tcAnalysisFFT*>(a.view(8)));
    EXPECT_EQ(press_ok(mpx, {{"dBFS Top", "-10"}, {"db Range", "45"}}), "");
    // The top is checked before the range: -31 is just outside its limits and is the one reported.
    EXPECT_EQ(press_ok(mpx, {{"dBFS Top", "-31"}, {"db Range", "45"}}),
              "Invalid dbFS Top (0 to -30)");
    // Not a number reads as 0: a top of 0 is fine, a range of 0 is not.
    EXPECT_EQ(press_ok(mpx, {{"dBFS Top", "abc"}, {"db Range", "x"}}),
              "Invalid db Range (12 to 80.00) \nand top - range must be greater than -80.00");
}

TEST(AnalysisSpectrumDialogs, FftAcceptedValuesAreWrittenAndTaken) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    auto* mpx = static_cast<tcAnalysisFFT*>(a.view(8));
    tcAnalysisFFTDlg dlg(mpx);
    EXPECT_EQ(dlg.number("dBFS Top"), -6);
    EXPECT_EQ(dlg.number("db Range"), 60);
    EXPECT_EQ(press_ok(dlg, {{"dBFS Top", "-10"}, {"db Range", "45"}}), "");
    dlg.apply();
    EXPECT_EQ(mpx->db_top(), -10);
    // The bottom is derived from the two accepted fields: -10 - 45 = -55.
    EXPECT_EQ(mpx->db_bottom(), -55);
    tcXmlIni ini(f.cfg_path());
    // The MPX view is variant 1 of its section, so its keys end in -1.
    EXPECT_EQ(ini.get_int("IWIDEFFTPLOT", "db_top-1", 0), -10);
    EXPECT_EQ(ini.get_int("IWIDEFFTPLOT", "db_range-1", 0), 45);
    // Defaults refill the fields but change nothing until Ok.
    dlg.defaults();
    EXPECT_EQ(dlg.number("dBFS Top"), -6);
    EXPECT_FALSE(dlg.checked("H.Grid Lines"));
    EXPECT_EQ(mpx->db_top(), -10);
}

TEST(AnalysisSpectrumDialogs, ThreeDChecksInOrderWithTheVariantMaxima) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    tcAnalysisSurfPlotDlg fm(static_cast<tcAnalysisSurfPlot*>(a.view(3)));
    EXPECT_EQ(fm.windowTitle(), "3D Surface Plot Settings");
    // The checks run in the order Y shift, X shift, dB range, Hz range and stop at the first
    // failure. Each call therefore corrects the field refused before it, and each bad value is one
    // step past its limit.
    EXPECT_EQ(press_ok(fm, {{"Y Shift", "-1"}}), "Invalid Y Shift (0 to 10)");
    EXPECT_EQ(press_ok(fm, {{"Y Shift", "4"}, {"X Shift", "11"}}), "Invalid X Shift (0 to 10)");
    EXPECT_EQ(press_ok(fm, {{"X Shift", "1"}, {"db Range", "41"}}), "Invalid db Range (12 to 40)");
    EXPECT_EQ(press_ok(fm, {{"db Range", "40"}, {"Hz Range", "20001"}}),
              "Invalid Hz Range (0 to 20000)");
    tcAnalysisSurfPlotDlg mpx(static_cast<tcAnalysisSurfPlot*>(a.view(10)));
    EXPECT_EQ(mpx.windowTitle(), "3D Surface Plot Settings - MPX");
    EXPECT_EQ(mpx.number("Hz Range"), 66660);
    // The MPX variant allows twice the dB range of the FM one, 80 against 40, and up to 96000 Hz
    // instead of 20000.
    EXPECT_EQ(press_ok(mpx, {{"db Range", "81"}}), "Invalid db Range (12 to 80)");
    EXPECT_EQ(press_ok(mpx, {{"db Range", "80"}, {"Hz Range", "96001"}}),
              "Invalid Hz Range (0 to 96000)");
}

TEST(AnalysisSpectrumDialogs, EvsFColoursAreSixHexDigits) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    auto* ef = static_cast<tcAnalysisEField*>(a.view(2));
    tcAnalysisEFieldDlg dlg(ef);
    EXPECT_EQ(press_ok(dlg, {{"db Range", "51"}}),
              "Invalid db Range (12 to 50) \nand top - range must be greater than -50");
    // Setting the text drops the two letters that are not hex digits, which leaves exactly six.
    // The field keeps lower case, while the view stores the colour in upper case after apply().
    dlg.edit("Bar Color")->setText("zz12ab99");
    EXPECT_EQ(dlg.text("Bar Color"), "12ab99");
    EXPECT_EQ(press_ok(dlg, {{"db Range", "38"}}), "");
    dlg.apply();
    EXPECT_EQ(ef->bar_color(), "12AB99");
}

} // namespace

namespace {
// Relative luminance as WCAG defines it: each channel is first made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double lum(const QColor& c) {
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
// The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 keeps
// the divisor above zero for black; results run from 1 for equal colours to 21 for black and
// white.
double contrast_of(const QColor& a, const QColor& b) {
    return (std::max(lum(a), lum(b)) + 0.05) / (std::min(lum(a), lum(b)) + 0.05);
}
} // namespace

// A full stack stays under the title and, with the curves behind the front, spans the view to
// its right edge; at the main skin's size and the compact one's.
TEST(AnalysisSpectrum, ThreeDStackStaysUnderItsTitleAndUsesTheWidth) {
    for (const int view : {3, 10, 14}) {
        for (const QSize size : {QSize(650, 240), QSize(520, 158)}) {
            tsAnalysisFixture f(view);
            tcAnalysis& a = f.make();
            a.resize(size);
            auto* s = static_cast<tcAnalysisSurfPlot*>(a.current_view());
            // The rectangle depends on the window's size, so it is read after the resize.
            const QRect pic = s->picture_rect();
            EXPECT_GE(pic.top(), tcAnalysisView::TITLE_BAND_H) << view;
            // Enough blocks at full level to fill the stack to its top.
            const auto b = block(s->expected_length(), 255);
            // Eight more blocks than the picture has rows fill the stack even if each new curve
            // lifts the older ones by a single row.
            for (int i = 0; i < pic.height() + 8; ++i)
                a.rx_analysis(b.data(), int(b.size()));
            const QImage& img = s->picture();
            // Both start at the far end from their search. If nothing is lit, right stays 0 and
            // the width check fails, while the title check alone would pass.
            int top = img.height(), right = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) != 0 && qGray(img.pixel(x, y)) > 16) {
                        top = std::min(top, y);
                        right = std::max(right, x);
                    }
            // top and right are counted inside the picture, so its offset is added to get
            // positions in the view.
            EXPECT_GE(pic.top() + top, tcAnalysisView::TITLE_BAND_H) << view;
            EXPECT_GE(pic.left() + right, size.width() * 9 / 10)
                << view << " at " << size.width() << " uses too little of the width";
        }
    }
}

// The A-Clip view's level labels take the gradient's colour; the bottom one (near black on
// the gradient) must still read against the view.
TEST(AnalysisSpectrum, LevelLabelsReadAgainstTheViewAtEveryHeight) {
    tsAnalysisFixture f(5);
    tcAnalysis& a = f.make();
    a.resize(650, 240);
    tcAnalysisView* v = a.current_view();
    QImage img(a.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    a.render(&img);
    const QRect plot = v->plot();
    // The bottom label sits left of the plot at its bottom edge.
    const QRect label(0, plot.bottom() - 8, plot.left() - 6, 16);
    // The background is sampled near the left edge, one row above the label's rectangle, so that
    // no glyph pixel is taken for it.
    const QColor bg = img.pixelColor(2, plot.bottom() - 9);
    // 1.0 is the lowest contrast there is. Smoothed glyph edges blend into the background, so the
    // best pixel stands for the label's colour.
    double best = 1.0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            best = std::max(best, contrast_of(img.pixelColor(x, y), bg));
    EXPECT_GE(best, 4.5) << "bottom label on " << bg.name().toStdString();
    // On black these two reach a contrast of only about 1.3 and 1.7, so legible() has to return a
    // lighter colour to pass.
    for (const QColor& wanted : {QColor(0x22, 0x22, 0x22), QColor(0x00, 0x40, 0x00)})
        EXPECT_GE(contrast_of(tcAnalysisView::legible(wanted, Qt::black, Qt::white), Qt::black),
                  4.5);
}

// At a larger GUI size the view's title (and with it its labels and margins) grows with the
// window rather than keeping its size at 1.0.
TEST(AnalysisSpectrum, TitleGrowsWithTheGuiSize) {
    // Measures the title as the rows from the first to the last bright pixel, or 0 if there is
    // none. The searched area grows with the scale, so both sizes look at the same part of the
    // view.
    auto title_height = [](double s) {
        tsAnalysisFixture f(0);
        tcAnalysis& a = f.make();
        a.set_gui_scale(s, s);
        a.resize(int(650 * s), int(240 * s));
        QImage img(a.size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        a.render(&img);
        int top = -1, bottom = -1;
        for (int y = 0; y < int(19 * s); ++y)
            for (int x = int(48 * s); x < int(200 * s); ++x)
                if (qGray(img.pixel(x, y)) > 140) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int one = title_height(1.0), big = title_height(1.5);
    // Without this check a title that is missing at both sizes would pass the next one as 0 >= 0.
    EXPECT_GT(one, 4);
    // Growth of 1.3 is enough at a scale of 1.5, which leaves room for rounding to whole pixels: a
    // title 10 high must reach 13, not 15.
    EXPECT_GE(big, one * 13 / 10) << one << " pixels high at 1.0, " << big << " at 1.5";
}
