// The default skin and the compact skin scaled from it, against the screens' tables: every name a
// table looks up exists with the right kind of object, and on the built skin each screen (and
// page) shows its controls without overlaps inside the screen area.

#include "screens_fixture.h"
#include "tcControlGroupAGC.h"
#include "tcControlGroupAnalysis.h"
#include "tcControlGroupFMClip.h"
#include "tcControlGroupHDLim.h"
#include "tcControlGroupHome.h"
#include "tcControlGroupInput.h"
#include "tcControlGroupMBLim.h"
#include "tcControlGroupMpx.h"
#include "tcControlGroupPEQ.h"
#include "tcControlGroupSystem.h"
#include "tcGuiCombo.h"
#include "tcGuiMeter.h"
#include "tcGuiObject.h"
#include "tcGuiScreenLOG.h"
#include "tcGuiScreenRDS.h"
#include "tcGuiScreenSCHED.h"
#include "tcGuiScreenSECURITY.h"
#include "tcScreenFactory.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace screentest;

namespace {

// The screens checked against the shipped skins: tables, screen number and page count. Every
// screen with tables belongs here.
struct tsSkinScreen {
    const char* name;
    const tsCtrlTables& tables;
    int number;
    int pages;
};
std::vector<tsSkinScreen> skin_screens() {
    return {
        {tcControlGroupPEQ::SCREEN_NAME, tcControlGroupPEQ::static_tables(),
         tcControlGroupPEQ::SCREEN_NUMBER, 1},
        {tcControlGroupAGC::SCREEN_NAME, tcControlGroupAGC::static_tables(),
         tcControlGroupAGC::SCREEN_NUMBER, tcControlGroupAGC::PAGES},
        {tcControlGroupHDLim::SCREEN_NAME, tcControlGroupHDLim::static_tables(),
         tcControlGroupHDLim::SCREEN_NUMBER, 1},
        {tcControlGroupMBLim::SCREEN_NAME, tcControlGroupMBLim::static_tables(),
         tcControlGroupMBLim::SCREEN_NUMBER, 1},
        {tcControlGroupFMClip::SCREEN_NAME, tcControlGroupFMClip::static_tables(),
         tcControlGroupFMClip::SCREEN_NUMBER, 1},
        {tcControlGroupInput::SCREEN_NAME, tcControlGroupInput::static_tables(),
         tcControlGroupInput::SCREEN_NUMBER, 1},
        {tcControlGroupMpx::SCREEN_NAME, tcControlGroupMpx::static_tables(),
         tcControlGroupMpx::SCREEN_NUMBER, tcControlGroupMpx::PAGES},
        {tcControlGroupSystem::SCREEN_NAME, tcControlGroupSystem::static_tables(),
         tcControlGroupSystem::SCREEN_NUMBER, 1},
        {tcGuiScreenRDS::SCREEN_NAME_LOG, tcGuiScreenRDS::static_tables(),
         tcGuiScreenRDS::SCREEN_NUMBER, tcGuiScreenRDS::PAGES},
        {tcControlGroupHome::SCREEN_NAME, tcControlGroupHome::static_tables(),
         tcControlGroupHome::SCREEN_NUMBER, 1},
        {tcGuiScreenLOG::SCREEN_NAME, tcGuiScreenLOG::static_tables(),
         tcGuiScreenLOG::SCREEN_NUMBER, 1},
        {tcGuiScreenSCHED::SCREEN_NAME, tcGuiScreenSCHED::static_tables(),
         tcGuiScreenSCHED::SCREEN_NUMBER, 1},
        // Shown with System.
        {tcGuiScreenSECURITY::SCREEN_NAME, tcGuiScreenSECURITY::static_tables(),
         tcControlGroupSystem::SCREEN_NUMBER, 1},
    };
}

bool is_knombo_id(const tsCtrlTables& t, int id) {
    for (const tsCtrlKnombo* r = t.knombos; r && r->knombo_id != CTRL_END; ++r) {
        if (r->knombo_id == id)
            return true;
    }
    return false;
}

// The object kind a control name asks for, from its suffix; GUI types as accepted.
std::vector<int> types_for(const tsCtrlTables& t, const tsCtrlName& row) {
    const QByteArray n(row.name);
    if (n.endsWith("_KNOB"))
        return is_knombo_id(t, row.id) ? std::vector<int>{GUI_KNOMBO}
                                       : std::vector<int>{GUI_KNOB, GUI_SLIDER, GUI_KNOMBO};
    if (n.endsWith("_DSPY"))
        return {GUI_DISPLAY};
    if (n.endsWith("_LABEL"))
        return {GUI_LABEL};
    if (n.endsWith("_BTN"))
        return {GUI_BUTTON};
    if (n.endsWith("_CHK"))
        return {GUI_CHECKBOX};
    if (n.endsWith("_LAMP"))
        return {GUI_LAMP};
    if (n.endsWith("_EDIT"))
        return {GUI_EDITBOX};
    if (n.endsWith("_METER"))
        return {GUI_METER, GUI_DRMETER};
    if (n == "EQ_GRAPH")
        return {GUI_EQGRAPH};
    return {};
}

struct tsDefaultSkin {
    QTemporaryDir dir;
    std::unique_ptr<tcTestBench> bench = std::make_unique<tcTestBench>();
    int rc = -1;
    tsDefaultSkin(const char* path, tcAP3Bench::tfScreenFactory factory) {
        tcGuiMeter::set_max_chans(31);
        bench->set_log_path(dir.filePath("skinfile.log"));
        bench->set_skin_path(QString::fromUtf8(path));
        if (factory)
            bench->set_screen_factory(std::move(factory));
        rc = bench->load();
    }
};

// A shipped skin with every screen the program creates on it, over an empty value door.
// The analysis window's door as the skin binds it by name: the view selection (a global) and
// the live controls.
tsParam named(tsParam p, const char* name) {
    p.name = name;
    return p;
}
std::map<uint16_t, tsParam> analysis_params() {
    return {{0x0205, named(global(2, 0, 16), "Analysis")},
            {0xA000, named(preset(1, 0, 1), "peak_hold")},
            {0xA001, named(preset(31, 0, 90), "intg_time")},
            {0xA002, named(preset(6, 1, 50), "rls_rate")}};
}

struct tsSkinWithScreens {
    tcFakeMap map{std::map<uint16_t, tsParam>()};
    tcFakeMap analysis{analysis_params()};
    tsScreenContext ctx = context(map, analysis);
    std::vector<tcGUIBenchObject*> screens;
    tsDefaultSkin skin;
    explicit tsSkinWithScreens(const char* path)
        : skin(path, [this](tcAP3Bench& b) { screens = create_screens(b, ctx); }) {}
    // The area every switchable screen shares.
    QRect screen_area() const {
        const tsSkinRegion* home = skin.bench->find_region(QStringLiteral("HOME_FREE_DRAW"));
        return home ? home->rect : QRect();
    }

    static tsScreenContext context(tcFakeMap& m, tcFakeMap& analysis) {
        tsScreenContext c;
        c.map = &m;
        c.analysis = &analysis;
        // Both passwords set, so that the security strip shows every control it has.
        c.has_password = [](int) { return true; };
        return c;
    }
};

// The shipped skins: the default and the compact one scaled from it.
class DefaultSkin : public ::testing::TestWithParam<const char*> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Shipped, DefaultSkin, ::testing::Values(N8_DEFAULT_SKIN, N8_COMPACT_SKIN),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return i.index == 0 ? std::string("default") : std::string("compact");
                         });

// Every name of every table is in the default skin, as an object of the kind its name asks
// for, or as a region.
TEST_P(DefaultSkin, CarriesEveryNameOfTheScreenTables) {
    // Every screen the program creates, main frame and meters strip included: their tables are
    // the one list of names the skin must hold.
    tsSkinWithScreens all(GetParam());
    const std::vector<tcGUIBenchObject*>& screens = all.screens;
    tsDefaultSkin& skin = all.skin;
    ASSERT_EQ(skin.rc, 0) << GetParam();
    ASSERT_GE(screens.size(), skin_screens().size() + 2);
    tcBench& b = *skin.bench;
    for (const tcGUIBenchObject* s : screens) {
        SCOPED_TRACE(s->name().toStdString());
        const tsCtrlTables& tables = s->ctrl_tables();
        ASSERT_TRUE(tables.names);
        for (const tsCtrlName* r = tables.names; r->name; ++r) {
            const QString name = QString::fromLatin1(r->name);
            if (name.endsWith(QLatin1String("_DRAW"))) {
                EXPECT_TRUE(b.find_region(name)) << "region " << r->name;
                continue;
            }
            const auto objs = b.find_objects(name);
            ASSERT_FALSE(objs.empty()) << "no object " << r->name;
            const std::vector<int> types = types_for(tables, *r);
            for (tcGuiObject* o : objs) {
                EXPECT_FALSE(o->skin_dialog()) << r->name;
                if (!types.empty()) {
                    EXPECT_TRUE(std::find(types.begin(), types.end(), int(o->type())) !=
                                types.end())
                        << r->name << " is of type " << int(o->type());
                }
            }
        }
    }
}

// With every screen created on the default skin, each screen (and each AGC page) shows all its
// named controls, bound to itself, inside the screen area and without overlapping each other.
TEST_P(DefaultSkin, ScreensShowTheirControlsWithoutOverlap) {
    tsSkinWithScreens all(GetParam());
    const std::vector<tcGUIBenchObject*>& screens = all.screens;
    tsDefaultSkin& skin = all.skin;
    ASSERT_EQ(skin.rc, 0);
    for (const tsSkinScreen& s : skin_screens()) {
        tcGUIBenchObject* screen = nullptr;
        for (tcGUIBenchObject* o : screens) {
            if (o->name() == QLatin1String(s.name))
                screen = o;
        }
        ASSERT_TRUE(screen) << s.name;
        for (int page = 0; page < s.pages; ++page) {
            SCOPED_TRACE(std::string(s.name) + " page " + std::to_string(page));
            skin.bench->show_screen_page(s.number, s.pages > 1 ? page : -1);
            ASSERT_TRUE(screen->is_visible());
            std::vector<tcGuiObject*> shown;
            size_t controls = 0;
            for (const tsCtrlName* r = s.tables.names; r->name; ++r) {
                if (QByteArray(r->name).endsWith("_DRAW"))
                    continue;
                ++controls;
                const auto& objs = screen->objects_of(r->id);
                EXPECT_FALSE(objs.empty()) << r->name << " not bound";
                for (tcGuiObject* o : objs) {
                    if (!o->visible())
                        continue;
                    EXPECT_TRUE(all.screen_area().contains(o->rect())) << r->name;
                    for (tcGuiObject* other : shown)
                        EXPECT_FALSE(o->rect().intersects(other->rect()))
                            << r->name << " overlaps " << other->name().toStdString();
                    shown.push_back(o);
                }
            }
            // A page shows more than a handful, a screen of a few controls shows them all.
            EXPECT_GT(shown.size(), std::min<size_t>(5u, controls - 1));
        }
    }
}

// Every object of the main surface that carries a screen's prefix ("AGC_", "AGC::") lies where
// the screen's region takes it, so that none is silently left undrawn.
TEST_P(DefaultSkin, ScreensTakeEveryObjectOfTheirPrefix) {
    tsSkinWithScreens all(GetParam());
    const std::vector<tcGUIBenchObject*>& screens = all.screens;
    tsDefaultSkin& skin = all.skin;
    ASSERT_EQ(skin.rc, 0);
    for (const tsSkinScreen& s : skin_screens()) {
        SCOPED_TRACE(s.name);
        tcGUIBenchObject* screen = nullptr;
        for (tcGUIBenchObject* o : screens) {
            if (o->name() == QLatin1String(s.name))
                screen = o;
        }
        ASSERT_TRUE(screen);
        const QString first = QString::fromLatin1(s.tables.names[0].name);
        const QString word = first.left(first.indexOf(QLatin1Char('_')));
        int taken = 0;
        for (tcGuiObject* o : skin.bench->objects()) {
            if (o->skin_dialog() || o->decorates() || !(o->x_set() || o->y_set()))
                continue;
            if (!o->name().startsWith(word + QLatin1Char('_')) &&
                !o->name().startsWith(word + QLatin1String("::")))
                continue;
            // Another screen's control by name keeps its own name (the main frame's
            // "SYS_..._BTN" window buttons beside the System screen's "SYS_" objects).
            if (std::any_of(screens.begin(), screens.end(), [&](tcGUIBenchObject* other) {
                    return other != screen && other->owns(o) && o->control_id() != 0;
                }))
                continue;
            EXPECT_TRUE(screen->owns(o)) << o->name().toStdString();
            ++taken;
        }
        EXPECT_GT(taken, 3);
    }
}

// With every screen created on the default skin, each object a screen may show belongs to
// exactly one of them: two owners would mean one screen showing or hiding another's object,
// none an object that no screen ever shows or hides.
TEST_P(DefaultSkin, EveryObjectBelongsToExactlyOneScreen) {
    tsSkinWithScreens all(GetParam());
    const std::vector<tcGUIBenchObject*>& screens = all.screens;
    tsDefaultSkin& skin = all.skin;
    ASSERT_EQ(skin.rc, 0);
    ASSERT_FALSE(screens.empty());
    for (tcGuiObject* o : skin.bench->objects()) {
        if (o == skin.bench->background() || o->type() == GUI_IMAGE || o->skin_dialog() ||
            o->decorates())
            continue;
        // The analysis window covers its region; what lies there is its backdrop.
        const tsSkinRegion* analysis = skin.bench->find_region(QStringLiteral("ANALYSIS_REGION"));
        if (analysis && analysis->rect.contains(o->rect()) && o->control_id() == 0)
            continue;
        QStringList owners;
        for (tcGUIBenchObject* s : screens) {
            if (s->owns(o))
                owners << s->name();
        }
        EXPECT_EQ(owners.size(), 1) << o->name().toStdString() << " belongs to ["
                                    << owners.join(QStringLiteral(", ")).toStdString() << "]";
    }
}

// The controls beside the analysis window: each object the skin declares is there with its
// kind, bound by its setting name to the analysis window's door, shown by the analysis group
// inside its column and clear of the others.
TEST_P(DefaultSkin, AnalysisControlsAreDeclaredBoundAndShown) {
    tsSkinWithScreens all(GetParam());
    tsDefaultSkin& skin = all.skin;
    ASSERT_EQ(skin.rc, 0);
    tcGUIBenchObject* group = nullptr;
    for (tcGUIBenchObject* o : all.screens) {
        if (o->name() == QLatin1String(tcControlGroupAnalysis::SCREEN_NAME))
            group = o;
    }
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->is_visible());
    const tsSkinRegion* column = skin.bench->find_region(QStringLiteral("ANALYSIS_FREE_DRAW"));
    const tsSkinRegion* window = skin.bench->find_region(QStringLiteral("ANALYSIS_REGION"));
    ASSERT_TRUE(column && window);
    EXPECT_FALSE(column->rect.intersects(window->rect));
    EXPECT_EQ(column->rect.top(), window->rect.top());
    EXPECT_EQ(column->rect.height(), window->rect.height());
    const struct {
        const char* name;
        int type;
        bool bound; // declared with a setting
    } rows[] = {
        {"ANALYSIS_VIEW_COMBO", GUI_COMBO, true},  {"ANALYSIS_PEAKHOLD_CHK", GUI_CHECKBOX, true},
        {"ANALYSIS_INTG_KNOB", GUI_KNOB, true},    {"ANALYSIS_INTG_DSPY", GUI_DISPLAY, true},
        {"ANALYSIS_RLS_KNOB", GUI_KNOB, true},     {"ANALYSIS_RLS_DSPY", GUI_DISPLAY, true},
        {"ANALYSIS_INTG_LABEL", GUI_LABEL, false}, {"ANALYSIS_RLS_LABEL", GUI_LABEL, false},
    };
    std::vector<tcGuiObject*> shown;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto objs = skin.bench->find_objects(QString::fromLatin1(r.name));
        ASSERT_EQ(objs.size(), 1u);
        tcGuiObject* o = objs.front();
        EXPECT_EQ(int(o->type()), r.type);
        EXPECT_TRUE(group->owns(o));
        EXPECT_EQ(o->control_id() != 0, r.bound);
        EXPECT_TRUE(o->visible());
        EXPECT_TRUE(column->rect.contains(o->rect()));
        for (tcGuiObject* other : shown)
            EXPECT_FALSE(o->rect().intersects(other->rect())) << other->name().toStdString();
        shown.push_back(o);
    }
    // The selector lists every view; it shows the one chosen.
    auto* combo = static_cast<tcGuiCombo*>(skin.bench->find_object("ANALYSIS_VIEW_COMBO"));
    EXPECT_EQ(combo->choices().size(), 17);
    EXPECT_EQ(combo->index(), 2);
    // A live control the view does not have is hidden with its caption.
    all.analysis.m_p.erase(0xA001);
    group->refresh_all();
    EXPECT_FALSE(skin.bench->find_object("ANALYSIS_INTG_KNOB")->visible());
    EXPECT_FALSE(skin.bench->find_object("ANALYSIS_INTG_DSPY")->visible());
    EXPECT_FALSE(skin.bench->find_object("ANALYSIS_INTG_LABEL")->visible());
    EXPECT_TRUE(skin.bench->find_object("ANALYSIS_RLS_KNOB")->visible());
}
