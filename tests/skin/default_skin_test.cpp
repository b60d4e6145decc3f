// The default skin as staged beside the program: it loads cleanly, holds the names of the main
// frame, meters strip and screens, and keeps the screens' shared area clear of the fixed zones.
// (That each object belongs to exactly one screen is checked with the real screens, in the
// screen tests.)

#include "tcBench.h"
#include "tcGuiMeter.h"

#include "n8skin_names.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

#ifndef N8_DEFAULT_SKIN
#error "N8_DEFAULT_SKIN names the staged default skin"
#endif

using n8test::default_skin_screens;

namespace {

class DefaultSkin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As the main window does before any skin is loaded.
        tcGuiMeter::set_max_chans(31);
        s_bench = std::make_unique<tcBench>();
        s_bench->set_log_path(QString());
        s_bench->set_skin_path(QStringLiteral(N8_DEFAULT_SKIN));
        s_rc = s_bench->load();
    }
    static void TearDownTestSuite() { s_bench.reset(); }

    static const tcBench& bench() { return *s_bench; }

    static std::unique_ptr<tcBench> s_bench;
    static int s_rc;
};

std::unique_ptr<tcBench> DefaultSkin::s_bench;
int DefaultSkin::s_rc = -1;

} // namespace

TEST_F(DefaultSkin, LoadsWithoutErrorsAtItsSize) {
    ASSERT_EQ(s_rc, 0);
    for (const QString& line : bench().messages()) {
        EXPECT_FALSE(line.startsWith(QLatin1String("ERROR")) ||
                     line.startsWith(QLatin1String("WARNING")))
            << line.toStdString();
    }
    EXPECT_EQ(bench().bench_size(), QSize(1280, 800));
}

TEST_F(DefaultSkin, HoldsEveryNameTheScreensLookUp) {
    ASSERT_EQ(s_rc, 0);
    QStringList missing;
    for (const auto& screen : default_skin_screens()) {
        for (const QString& r : screen.regions) {
            if (!bench().find_region(r))
                missing << screen.name + QStringLiteral(" region ") + r;
        }
        for (const QString& o : screen.objects) {
            if (!bench().find_object(o))
                missing << screen.name + QStringLiteral(" object ") + o;
        }
    }
    for (const QString& r : n8test::default_skin_other_regions()) {
        if (!bench().find_region(r))
            missing << QStringLiteral("region ") + r;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DefaultSkin, DefinesEveryMessageBoxColour) {
    ASSERT_EQ(s_rc, 0);
    const tsMsgBoxColours& c = bench().msgbox_colours();
    for (int i = 0; i < MSGC_COUNT; ++i)
        EXPECT_TRUE(c.from_skin[i]) << "message box colour " << i;
}

// The switchable screens share one area beside the always-visible zones, and the analysis
// window, which covers its region, hides no control.
TEST_F(DefaultSkin, ScreensShareOneAreaClearOfTheFixedZones) {
    ASSERT_EQ(s_rc, 0);
    const tsSkinRegion* home = bench().find_region(QStringLiteral("HOME_FREE_DRAW"));
    const tsSkinRegion* meters = bench().find_region(QStringLiteral("METERS_FREE_DRAW"));
    const tsSkinRegion* analysis = bench().find_region(QStringLiteral("ANALYSIS_REGION"));
    ASSERT_TRUE(home && meters && analysis);
    const QRect area = home->rect;
    const QRect surface(QPoint(0, 0), bench().bench_size());
    EXPECT_TRUE(surface.contains(area) && surface.contains(meters->rect) &&
                surface.contains(analysis->rect));
    EXPECT_FALSE(area.intersects(meters->rect));
    EXPECT_FALSE(area.intersects(analysis->rect));
    EXPECT_FALSE(meters->rect.intersects(analysis->rect));

    for (const auto& screen : default_skin_screens()) {
        const tsSkinRegion* own = bench().find_region(screen.regions.value(0));
        ASSERT_TRUE(own) << screen.name.toStdString();
        const bool fixed =
            screen.name == QLatin1String("FLOW_MAIN") || screen.name == QLatin1String("Meters");
        if (!fixed) {
            EXPECT_EQ(own->rect, area) << screen.name.toStdString();
        }
        for (const QString& name : screen.objects) {
            const tcGuiObject* o = bench().find_object(name);
            if (!o)
                continue; // reported by HoldsEveryNameTheScreensLookUp
            EXPECT_TRUE(own->rect.contains(o->rect())) << name.toStdString();
            EXPECT_FALSE(o->rect().intersects(analysis->rect)) << name.toStdString();
            if (screen.name == QLatin1String("FLOW_MAIN")) {
                EXPECT_FALSE(o->rect().intersects(area)) << name.toStdString();
                EXPECT_FALSE(o->rect().intersects(meters->rect)) << name.toStdString();
            }
        }
    }
}
