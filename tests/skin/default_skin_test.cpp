// The skins staged beside the program (the default skin and the compact skin scaled from it):
// each loads cleanly at its size, holds the names of the main frame, meters strip and screens,
// and keeps the screens' shared area clear of the fixed zones. (That each object belongs to
// exactly one screen is checked with the real screens, in the screen tests.)

#include "tcBench.h"
#include "tcGuiImage.h"
#include "tcGuiMeter.h"

#include "n8skin_names.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#if !defined(N8_DEFAULT_SKIN) || !defined(N8_COMPACT_SKIN)
#error "N8_DEFAULT_SKIN and N8_COMPACT_SKIN name the staged skins"
#endif

using n8test::default_skin_screens;

namespace {

struct tsShippedSkin {
    const char* name;
    const char* path;
    QSize size;
};
void PrintTo(const tsShippedSkin& s, std::ostream* os) {
    *os << s.name;
}

// Each skin is loaded once for all its tests.
class DefaultSkin : public ::testing::TestWithParam<tsShippedSkin> {
protected:
    void SetUp() override {
        std::unique_ptr<tcBench>& b = s_benches[GetParam().name];
        if (!b) {
            // As the main window does before any skin is loaded.
            tcGuiMeter::set_max_chans(31);
            b = std::make_unique<tcBench>();
            b->set_log_path(QString());
            b->set_skin_path(QString::fromUtf8(GetParam().path));
            s_rcs[GetParam().name] = b->load();
        }
        m_rc = s_rcs[GetParam().name];
        m_bench = b.get();
    }
    static void TearDownTestSuite() { s_benches.clear(); }

    const tcBench& bench() const { return *m_bench; }

    static std::map<std::string, std::unique_ptr<tcBench>> s_benches;
    static std::map<std::string, int> s_rcs;
    int m_rc = -1;
    const tcBench* m_bench = nullptr;
};

std::map<std::string, std::unique_ptr<tcBench>> DefaultSkin::s_benches;
std::map<std::string, int> DefaultSkin::s_rcs;

} // namespace

INSTANTIATE_TEST_SUITE_P(Shipped, DefaultSkin,
                         ::testing::Values(tsShippedSkin{"default", N8_DEFAULT_SKIN, {1280, 800}},
                                           tsShippedSkin{"compact", N8_COMPACT_SKIN, {1024, 600}}),
                         [](const ::testing::TestParamInfo<tsShippedSkin>& i) {
                             return std::string(i.param.name);
                         });

TEST_P(DefaultSkin, LoadsWithoutErrorsAtItsSize) {
    ASSERT_EQ(m_rc, 0);
    for (const QString& line : bench().messages()) {
        EXPECT_FALSE(line.startsWith(QLatin1String("ERROR")) ||
                     line.startsWith(QLatin1String("WARNING")))
            << line.toStdString();
    }
    EXPECT_EQ(bench().bench_size(), GetParam().size);
}

TEST_P(DefaultSkin, HoldsEveryNameTheScreensLookUp) {
    ASSERT_EQ(m_rc, 0);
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

TEST_P(DefaultSkin, DefinesEveryMessageBoxColour) {
    ASSERT_EQ(m_rc, 0);
    const tsMsgBoxColours& c = bench().msgbox_colours();
    for (int i = 0; i < MSGC_COUNT; ++i)
        EXPECT_TRUE(c.from_skin[i]) << "message box colour " << i;
}

// The switchable screens share one area beside the always-visible zones, and the analysis
// window, which covers its region, hides no control.
TEST_P(DefaultSkin, ScreensShareOneAreaClearOfTheFixedZones) {
    ASSERT_EQ(m_rc, 0);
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
        const bool fixed = screen.name == QLatin1String("FLOW_MAIN") ||
                           screen.name == QLatin1String("Meters") ||
                           screen.name == QLatin1String("ANALYSIS");
        if (!fixed) {
            EXPECT_EQ(own->rect, area) << screen.name.toStdString();
        }
        for (const QString& name : screen.objects) {
            const tcGuiObject* o = bench().find_object(name);
            if (!o)
                continue; // reported by HoldsEveryNameTheScreensLookUp
            EXPECT_TRUE(own->rect.contains(o->rect())) << name.toStdString();
            EXPECT_FALSE(o->rect().intersects(analysis->rect)) << name.toStdString();
            if (screen.name == QLatin1String("FLOW_MAIN") ||
                screen.name == QLatin1String("ANALYSIS")) {
                EXPECT_FALSE(o->rect().intersects(area)) << name.toStdString();
                EXPECT_FALSE(o->rect().intersects(meters->rect)) << name.toStdString();
            }
        }
    }
}

// Every picture loads and its sections divide it exactly: a strip drawn at another scale that
// missed a whole pixel per section would show parts of two knob positions in one.
TEST_P(DefaultSkin, ImagesLoadAndCutIntoWholeSections) {
    ASSERT_EQ(m_rc, 0);
    int images = 0;
    for (const tcGuiObject* o : bench().objects()) {
        const auto* img = dynamic_cast<const tcGuiImage*>(o);
        if (!img || img->file().isEmpty())
            continue;
        ++images;
        ASSERT_TRUE(img->valid()) << img->file().toStdString();
        const QSize px = img->pixmap().size();
        const int along = img->vertical() ? px.height() : px.width();
        EXPECT_EQ(along % img->sections(), 0)
            << img->file().toStdString() << " of " << along << " pixels in " << img->sections();
    }
    EXPECT_GT(images, 20);
}

// Nothing is cut off at the surface's edges: every object that is drawn, decorations included,
// lies on the surface (what a smaller surface gets wrong first).
TEST_P(DefaultSkin, EveryObjectLiesOnTheSurface) {
    ASSERT_EQ(m_rc, 0);
    const QRect surface(QPoint(0, 0), bench().bench_size());
    for (const tcGuiObject* o : bench().objects()) {
        if (o->type() == GUI_IMAGE || o->skin_dialog() || o->rect().isEmpty())
            continue;
        EXPECT_TRUE(surface.contains(o->rect())) << o->name().toStdString();
    }
}

// The processing screens with one page lay their controls across their area as the others
// do: the controls span most of its width.
TEST_P(DefaultSkin, ProcessingScreensSpreadTheirControlsAcrossTheArea) {
    ASSERT_EQ(m_rc, 0);
    const tsSkinRegion* home = bench().find_region(QStringLiteral("HOME_FREE_DRAW"));
    ASSERT_TRUE(home);
    const QRect area = home->rect;
    QStringList mblim = {"MBLIM_MB_KNEE_KNOB", "MBLIM_MB_KNEE_DSPY"};
    for (const char* t : {"01", "02", "03", "30", "36"})
        mblim << QStringLiteral("TWEEKER_%1_KNOB").arg(t)
              << QStringLiteral("TWEEKER_%1_DSPY").arg(t);
    QStringList input;
    for (const auto& screen : default_skin_screens())
        if (screen.name == QLatin1String("FLOW_INP"))
            input = screen.objects;
    const std::pair<const char*, QStringList> screens[] = {{"FLOW_INP", input},
                                                           {"FLOW_MBLIM", mblim}};
    for (const auto& [screen, names] : screens) {
        QRect used;
        for (const QString& name : names) {
            const tcGuiObject* o = bench().find_object(name);
            ASSERT_TRUE(o) << name.toStdString();
            used = used.united(o->rect());
        }
        EXPECT_GE(used.width(), area.width() * 85 / 100)
            << screen << " uses " << used.width() << " of " << area.width();
    }
}
