// The view framework: gradient texts, the colour lookup, level mapping, settings keys and
// files (values out of range, the shared E vs F section).

#include "n8analysis_fixture.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisFFT.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Colours within a step or two of rounding at the ends of a gradient.
::testing::AssertionResult near(QRgb got, const QColor& want) {
    const QColor g(got);
    if (std::abs(g.red() - want.red()) <= 12 && std::abs(g.green() - want.green()) <= 12 &&
        std::abs(g.blue() - want.blue()) <= 12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << g.name().toStdString() << " is not near " << want.name().toStdString();
}

QRgb at(const QImage& img, double fx, double fy) {
    return img.pixel(int(fx * (img.width() - 1)), int(fy * (img.height() - 1)));
}

TEST(AnalysisGradient, EmptyTextDrawsTheBuiltInFiveStops) {
    const QImage img = tcAnalysisView::gradient_image(QString(), QSize(10, 101));
    // Bottom (position 0) dark blue, middle green, top red.
    EXPECT_TRUE(near(img.pixel(5, 100), QColor(0, 0, 64)));
    EXPECT_EQ(QColor(img.pixel(5, 50)).green(), 255);
    EXPECT_TRUE(near(img.pixel(5, 0), QColor(255, 0, 0)));
}

TEST(AnalysisGradient, BandsLieSideBySideByFraction) {
    const QImage img =
        tcAnalysisView::gradient_image("0.5:0,FF0000|0.5:0,0000FF;1,FFFFFF", QSize(100, 100));
    // Left half plain red (a single stop), right half blue at the bottom, white at the top.
    EXPECT_EQ(QColor(at(img, 0.1, 0.05)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(at(img, 0.4, 0.95)), QColor(255, 0, 0));
    EXPECT_TRUE(near(at(img, 0.9, 1.0), QColor(0, 0, 255)));
    const QColor top(at(img, 0.9, 0.0));
    EXPECT_GT(top.red(), 240);
    EXPECT_GT(top.blue(), 240);
}

TEST(AnalysisGradient, StopsWithoutTwoFieldsOrABadColourAreSkipped) {
    const QImage a =
        tcAnalysisView::gradient_image("0,00FF00;junk;0.5,12;1,00FF00,7", QSize(4, 50));
    for (int y : {0, 25, 49})
        EXPECT_EQ(QColor(a.pixel(1, y)), QColor(0, 255, 0)) << y;
    EXPECT_FALSE(tcAnalysisView::parse_rgb("12345").isValid());
    EXPECT_FALSE(tcAnalysisView::parse_rgb("GG0000").isValid());
    EXPECT_EQ(tcAnalysisView::parse_rgb("ff6600"), QColor(255, 102, 0));
}

TEST(AnalysisView, LevelToHeightAtBothEndsAndColourLookup) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    tcAnalysisView* fft = a.view(0); // FM FFT: top -12, range 38, span 50
    const int h = fft->plot().height();
    EXPECT_EQ(fft->level_to_height(255), h); // 0 dB clamped to -12 dB
    EXPECT_EQ(fft->level_to_height(0), 0);   // -50 dB clamped to -50 dB
    EXPECT_EQ(fft->db_to_height(-12), h);
    EXPECT_EQ(fft->db_to_height(-50), 0);
    EXPECT_EQ(fft->db_to_height(-31), h - int(std::lround(19.0 / 38 * h)));
    // MPX: span 80, so byte 0 is -80 dB, below its bottom (-6 - 60).
    tcAnalysisView* mpx = a.view(8);
    EXPECT_EQ(mpx->span_db(), 80);
    EXPECT_EQ(mpx->db_bottom(), -66);
    EXPECT_EQ(mpx->level_to_height(0), 0);
    // The default gradient: dark at the bottom, red at the top.
    EXPECT_EQ(QColor(fft->colour_at(h, h)), QColor(255, 0, 0));
    EXPECT_LT(QColor(fft->colour_at(0, h)).lightness(), 40);
}

TEST(AnalysisView, KeyNamesCarryTheVariant) {
    tsAnalysisFixture f;
    tcAnalysis& a = f.make();
    EXPECT_EQ(a.view(0)->key_name("db_top", 0), "db_top");
    EXPECT_EQ(a.view(8)->key_name("gradient", 1), "gradient-1");
}

TEST(AnalysisView, SettingsFilesAreReadPerVariantAndOutOfRangeValuesClamped) {
    tsAnalysisFixture f;
    {
        tcXmlIni ini(f.cfg_path());
        ini.set_int("IWIDEFFTPLOT", "db_top-1", -20);
        ini.set_int("IWIDEFFTPLOT", "db_range-1", 40);
        ini.set_int("IWIDEFFTPLOT", "db_top", -3); // variant 0 key: not the MPX view's
        ini.set_int("FMFFTPLOT", "db_top", 5000);
        ini.set_int("FMFFTPLOT", "db_range", -7);
        ini.set_int("FMSURFPLOT", "yshift", -1);
        ini.set_int("LOUDNESS", "numleds", 9999);
        ini.flush();
    }
    tcAnalysis& a = f.make();
    EXPECT_EQ(a.view(8)->db_top(), -20);
    EXPECT_EQ(a.view(8)->db_range(), 40);
    // Nonsense stays a working mapping.
    EXPECT_LE(a.view(0)->db_top(), 20);
    EXPECT_GE(a.view(0)->db_range(), 1);
    for (int b : {0, 128, 255}) {
        const int h = a.view(0)->level_to_height(b);
        EXPECT_GE(h, 0);
        EXPECT_LE(h, a.view(0)->plot().height());
    }
}

TEST(AnalysisView, TheTwoEvsFViewsShareTheirSettings) {
    tsAnalysisFixture f;
    {
        tcAnalysis& a = f.make();
        auto* fm = static_cast<tcAnalysisEField*>(a.view(2));
        fm->apply(-20, 30, false, true, false, "112233", "00AA00", "FF6600");
        // Written to the file at once.
        tcXmlIni check(f.cfg_path());
        EXPECT_EQ(check.get_text("EFIELDPLOT", "bar_color", ""), "112233");
    }
    tcAnalysis& again = f.make();
    auto* hd = static_cast<tcAnalysisEField*>(again.view(13));
    EXPECT_EQ(hd->db_top(), -20);
    EXPECT_EQ(hd->db_range(), 30);
    EXPECT_EQ(hd->bar_color(), "112233");
    EXPECT_FALSE(hd->show_lo());
    EXPECT_FALSE(hd->h_grid());
}

} // namespace
