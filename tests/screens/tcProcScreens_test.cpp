// The processing screens AGC, parametric equaliser, multiband limiter, FM clipper and HD
// limiter: their tables, the AGC pages, the equaliser graph and the knombo lists.

#include "screens_fixture.h"
#include "tcControlGroupAGC.h"
#include "tcControlGroupFMClip.h"
#include "tcControlGroupHDLim.h"
#include "tcControlGroupMBLim.h"
#include "tcControlGroupPEQ.h"
#include "tcGuiButton.h"
#include "tcGuiDisplay.h"
#include "tcGuiEqGraph.h"
#include "tcGuiKnob.h"
#include "tcRc4.h"
#include "tcSgMaps.h"

#include "n8test.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace screentest;

namespace {

using A = tcControlGroupAGC;
using P = tcControlGroupPEQ;

QString text(const tcGuiObject* o) {
    return o ? o->text().to_qstring() : QStringLiteral("<none>");
}

// The screens of this file, by name, with their id ranges.
struct tsScreenTables {
    // tables is a reference, which stays valid because static_tables() returns tables of static
    // lifetime. first and last are both included in the range.
    const char* screen;
    const tsCtrlTables& tables;
    int first, last;
};
std::vector<tsScreenTables> proc_screens() {
    return {
        {"AGC", A::static_tables(), 1001, 1214},
        {"PEQ", P::static_tables(), 1509, 1533},
        {"MBLim", tcControlGroupMBLim::static_tables(), 1330, 1347},
        {"FMClip", tcControlGroupFMClip::static_tables(), 1247, 1273},
        {"HDLim", tcControlGroupHDLim::static_tables(), 1215, 1229},
    };
}

// Knobs and knombos share the "_KNOB" ending, so the name cannot tell them apart and the knombo
// table has to. That table may be null; otherwise it ends at a row with CTRL_END.
bool is_knombo(const tsCtrlTables& t, int id) {
    for (const tsCtrlKnombo* r = t.knombos; r && r->knombo_id != CTRL_END; ++r) {
        if (r->knombo_id == id)
            return true;
    }
    return false;
}

// A skin with one object of the right type for every name of the tables, in a grid of 18 x 18
// cells inside area; regions span the area. extra is appended.
QByteArray table_skin(const tsCtrlTables& t, QRect area, const QByteArray& extra = {}) {
    QByteArray s;
    int cell = 0;
    // The area must be at least 20 wide, or cols is 0 and the divisions below fail. A width of 400
    // gives 20 columns.
    const int cols = area.width() / 20;
    for (const tsCtrlName* r = t.names; r->name; ++r) {
        const QByteArray n(r->name);
        if (n.endsWith("_DRAW")) {
            // A region already given in extra is not made a second time. The quotes in the search
            // keep a longer name that contains this one from matching.
            if (!extra.contains("\"" + n + "\""))
                s += "<region id=\"" + n + "\" x=\"" + QByteArray::number(area.x()) + "\" y=\"" +
                     QByteArray::number(area.y()) + "\" w=\"" + QByteArray::number(area.width()) +
                     "\" h=\"" + QByteArray::number(area.height()) + "\"/>\n";
            continue;
        }
        // Cells are 20 apart and filled row by row: cell 21 of 20 columns is column 1, row 1, at
        // (22, 22) from the area's corner. The 2-pixel gaps keep neighbours apart, so a click in
        // the middle hits one object.
        const QRect rc(area.x() + 2 + (cell % cols) * 20, area.y() + 2 + (cell / cols) * 20, 18,
                       18);
        ++cell;
        // The type follows from the ending of the name. A name with another ending produces no
        // object but still uses up its cell.
        const char* type = n.endsWith("_KNOB")    ? (is_knombo(t, r->id) ? "knombo" : "knob")
                           : n.endsWith("_DSPY")  ? "display"
                           : n.endsWith("_LABEL") ? "label"
                           : n.endsWith("_BTN")   ? "button"
                           : n.endsWith("_CHK")   ? "checkbox"
                                                  : nullptr;
        if (type)
            s += obj(type, r->name, rc);
    }
    return s + extra;
}

// The AGC page regions as the default skin draws them: one pixel apart, each exactly holding
// its page's panel, all holding the controls.
QByteArray agc_regions() {
    // The one-pixel offsets decide which region holds which panel: the frame at (0, 1) sticks out
    // of the region at (1, 1) on the left, and the one at (1, 1) sticks out of the region at (0,
    // 1) on the right.
    return "<region id=\"AGC_MASTER_DRAW\" x=\"0\" y=\"1\" w=\"399\" h=\"298\"/>\n"
           "<region id=\"AGC_BAND_DRAW\" x=\"1\" y=\"1\" w=\"399\" h=\"298\"/>\n"
           "<region id=\"AGC_EFFECTS_DRAW\" x=\"1\" y=\"0\" w=\"399\" h=\"298\"/>\n" +
           obj("frame", "AGC::MASTER_PAGE", {0, 1, 399, 298}) +
           obj("frame", "AGC::BAND_PAGE", {1, 1, 399, 298}) +
           obj("frame", "AGC::EFFECTS_PAGE", {1, 0, 399, 298});
}

// A missing object counts as hidden.
bool shown(tcBench& b, const char* name) {
    tcGuiObject* o = b.find_object(QString::fromLatin1(name));
    return o && o->visible();
}

// The object must exist and have a state; neither is checked here.
int state(tcBench& b, const char* name) {
    return static_cast<tcGuiStated*>(b.find_object(QString::fromLatin1(name)))->state();
}

void click(tcBench& b, const char* name) {
    const QPoint c = b.find_object(QString::fromLatin1(name))->rect().center();
    b.pointer_press(c.x(), c.y(), 0);
    b.pointer_release(c.x(), c.y());
}

// Every knob and display parameter of the AGC, as steps 0..100 at 50.
std::map<uint16_t, tsParam> agc_params() {
    std::map<uint16_t, tsParam> m;
    const tsCtrlTables& t = A::static_tables();
    for (const tsCtrlKnob* r = t.knobs; r->knob_id != CTRL_END; ++r)
        m[uint16_t(r->param)] = preset(50, 0, 100);
    // The two knombos are not in the knob table, so their parameters are added here, with two
    // choices each and the first one current.
    m[0x3440] = preset(0, 0, 1);
    m[0x343A] = preset(0, 0, 1);
    return m;
}

} // namespace

// Every id of a screen's range is named exactly once, names are unique, and every binding
// refers to a named control; the parameters follow the screen's formulas.
TEST(ProcScreens, TablesCoverTheirIdRanges) {
    for (const tsScreenTables& s : proc_screens()) {
        SCOPED_TRACE(s.screen);
        std::set<int> ids;
        std::set<QByteArray> names;
        for (const tsCtrlName* r = s.tables.names; r->name; ++r) {
            EXPECT_TRUE(ids.insert(r->id).second) << r->id;
            EXPECT_TRUE(names.insert(r->name).second) << r->name;
        }
        // Together with the uniqueness checks this proves there is no gap: distinct ids, as many
        // as the range is long, starting at first and ending at last. For HDLim that is 15 ids
        // from 1215 to 1229.
        EXPECT_EQ(int(ids.size()), s.last - s.first + 1);
        EXPECT_EQ(*ids.begin(), s.first);
        EXPECT_EQ(*ids.rbegin(), s.last);
        EXPECT_TRUE(QByteArray(s.tables.names[0].name).endsWith("_FREE_DRAW"));
        // A screen may lack a table, in which case the pointer is null and the loop is skipped;
        // the same holds for the two loops that follow.
        for (const tsCtrlKnob* r = s.tables.knobs; r && r->knob_id != CTRL_END; ++r) {
            EXPECT_TRUE(ids.count(r->knob_id) && ids.count(r->display_id)) << r->knob_id;
            EXPECT_NE(r->param, 0u);
        }
        for (const tsCtrlKnombo* r = s.tables.knombos; r && r->knombo_id != CTRL_END; ++r)
            EXPECT_TRUE(ids.count(r->knombo_id) && ids.count(r->display_id));
        for (const tsCtrlTweeker* r = s.tables.tweekers; r && r->number != CTRL_END; ++r) {
            EXPECT_TRUE(ids.count(r->knob_id) && ids.count(r->display_id) &&
                        ids.count(r->label_id));
            // Tweeker numbers count from 1 and their parameters from 0x3000, so number 9 uses
            // 0x3008.
            EXPECT_EQ(r->param, 0x3000 + r->number - 1);
        }
    }

    // The AGC's 62 knobs, 2 knombos and 25 tweekers; a few bindings by name.
    auto count = [](auto* rows, auto end) {
        int n = 0;
        for (; rows && end(*rows); ++rows)
            ++n;
        return n;
    };
    const tsCtrlTables& t = A::static_tables();
    EXPECT_EQ(count(t.knobs, [](const tsCtrlKnob& r) { return r.knob_id != CTRL_END; }), 62);
    EXPECT_EQ(count(t.knombos, [](const tsCtrlKnombo& r) { return r.knombo_id != CTRL_END; }), 2);
    EXPECT_EQ(count(t.tweekers, [](const tsCtrlTweeker& r) { return r.number != CTRL_END; }), 25);
    // Goes from name to id through the names, then from id to parameter through the knobs. A name
    // that is not found gives 0, which the check above rules out as a real parameter.
    auto param_of = [&](const char* name) -> uint32_t {
        int id = 0;
        for (const tsCtrlName* r = t.names; r->name; ++r) {
            if (QByteArray(r->name) == name)
                id = r->id;
        }
        for (const tsCtrlKnob* r = t.knobs; r->knob_id != CTRL_END; ++r) {
            if (r->knob_id == id)
                return r->param;
        }
        return 0;
    };
    const struct {
        const char* knob;
        uint32_t param;
    } rows[] = {
        {"AGC_DRIVE_KNOB", 0x340E},       {"AGC_MB_AGC_G_THR_KNOB", 0x3438},
        {"AGC_IAGC_C_MAX_KNOB", 0x330E},  {"AGC_BAND1_ST_EN_KNOB", 0x3429},
        {"AGC_BAND3_RATIO_KNOB", 0x3417}, {"AGC_BAND5_COUPL_KNOB", 0x3445},
        {"AGC_BAND4_A_RLS_KNOB", 0x3436}, {"AGC_BAND2_G_THR_KNOB", 0x343C},
        {"AGC_EFCTS_BMIX5_KNOB", 0x3428}, {"AGC_BAND5_BANDM_KNOB", 0x3428},
    };
    for (const auto& r : rows)
        EXPECT_EQ(param_of(r.knob), r.param) << r.knob;
}

// Pages 0, 3 and 6 show exactly their own knobs, displays, tweekers and panel; the page
// button of the page is lit. The page survives hiding the screen.
TEST(ProcScreens, AgcPagesShowTheirControls) {
    tsSkin skin;
    auto b = skin.load(table_skin(A::static_tables(), {0, 0, 400, 300}, agc_regions()));
    ASSERT_TRUE(b);
    tcFakeMap map(agc_params());
    tsScreenContext ctx;
    ctx.map = &map;
    A s(*b, ctx);
    s.setup();
    s.show(true);

    // Shown on a page (true) or not, per page 0, 3, 6.
    const struct {
        const char* name;
        bool on[3];
    } rows[] = {
        {"AGC_DRIVE_KNOB", {true, false, false}},
        {"AGC_MB_AGC_G_THR_DSPY", {true, false, false}},
        {"AGC_IAGC_MB_REF_KNOB", {true, false, false}},
        {"AGC_IAGC_G_MODE_DSPY", {true, false, false}},
        {"AGC_IAGC_C_MIN_KNOB", {true, false, false}},
        {"TWEEKER_06_KNOB", {true, false, false}},
        {"TWEEKER_11_LABEL", {true, false, false}},
        {"AGC_BAND3_RATIO_KNOB", {false, true, false}},
        {"AGC_BAND3_A_RLS_DSPY", {false, true, false}},
        {"AGC_BAND3_BANDM_KNOB", {false, true, false}},
        {"AGC_BAND1_RATIO_KNOB", {false, false, false}},
        {"AGC_BAND3_ST_EN_KNOB", {false, false, true}},
        {"AGC_BAND1_ST_EN_DSPY", {false, false, true}},
        {"TWEEKER_23_KNOB", {false, true, false}},
        {"TWEEKER_27_DSPY", {false, true, false}},
        {"TWEEKER_14A_LABEL", {false, true, false}},
        {"TWEEKER_22_KNOB", {false, false, false}},
        {"TWEEKER_14B_KNOB", {false, false, true}},
        {"AGC_EFCTS_BMIX3_KNOB", {false, false, true}},
        {"AGC::MASTER_PAGE", {true, false, false}},
        {"AGC::BAND_PAGE", {false, true, false}},
        {"AGC::EFFECTS_PAGE", {false, false, true}},
    };
    const int pages[] = {0, 3, 6};
    const char* buttons[] = {"AGC_MSTR_BTN", "AGC_BAND3_BTN", "AGC_EFCTS_BTN"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pages[i]);
        click(*b, buttons[i]);
        EXPECT_EQ(s.current_page(), pages[i]);
        for (const auto& r : rows)
            EXPECT_EQ(shown(*b, r.name), r.on[i]) << r.name;
        for (const char* btn : {"AGC_MSTR_BTN", "AGC_BAND1_BTN", "AGC_BAND3_BTN", "AGC_EFCTS_BTN"})
            EXPECT_EQ(state(*b, btn), btn == buttons[i] ? 1 : 0) << btn;
        // Nothing of the other pages slips through.
        for (int id = A::AGC_MB_AGC_G_THR_KNOB; id <= A::AGC_LAST_ID; ++id) {
            for (tcGuiObject* o : s.objects_of(id))
                EXPECT_EQ(o->visible(), A::page_of(id) == pages[i])
                    << s.control_name(id).toStdString();
        }
    }

    click(*b, "AGC_BAND3_BTN");
    // Hiding the screen hides the current page's controls and its panel, but must not forget the
    // page number.
    s.show(false);
    EXPECT_FALSE(shown(*b, "AGC_BAND3_RATIO_KNOB"));
    EXPECT_FALSE(shown(*b, "AGC::BAND_PAGE"));
    s.select_page(99); // no such page: kept
    s.show(true);
    EXPECT_EQ(s.current_page(), 3);
    EXPECT_TRUE(shown(*b, "AGC_BAND3_RATIO_KNOB"));
    EXPECT_TRUE(shown(*b, "AGC::BAND_PAGE"));
    EXPECT_FALSE(shown(*b, "AGC_DRIVE_KNOB"));
    EXPECT_FALSE(shown(*b, "AGC::MASTER_PAGE"));
    EXPECT_EQ(state(*b, "AGC_BAND3_BTN"), 1);

    // A page chosen while hidden is the one shown next.
    s.show(false);
    // Choosing a page while hidden must not make its controls appear before show(true); it just
    // records the choice.
    s.select_page(A::PAGE_EFFECTS);
    EXPECT_FALSE(shown(*b, "AGC_EFCTS_BMIX1_KNOB"));
    s.show(true);
    EXPECT_TRUE(shown(*b, "AGC_EFCTS_BMIX1_KNOB"));
}

// The effects page's band-mix knob and the band page's knob share one parameter: a turn of
// either reaches the other through setting_changed, which itself writes nothing.
TEST(ProcScreens, AgcBandMixKnobsFollowEachOther) {
    tsSkin skin;
    auto b = skin.load(table_skin(A::static_tables(), {0, 0, 400, 300}));
    ASSERT_TRUE(b);
    tcFakeMap map(agc_params());
    tsScreenContext ctx;
    ctx.map = &map;
    A s(*b, ctx);
    s.setup();
    s.show(true);
    // Page 2 is band 2, the page holding the first of the two knobs. The other one is hidden at
    // that time and must still be kept up to date.
    s.select_page(2);
    auto* band = static_cast<tcGuiKnob*>(b->find_object("AGC_BAND2_BANDM_KNOB"));
    auto* bmix = static_cast<tcGuiKnob*>(b->find_object("AGC_EFCTS_BMIX2_KNOB"));
    ASSERT_TRUE(band && bmix);

    // 50 plus 7 steps is written as 57.
    band->step(7);
    EXPECT_EQ(map.value(0x3425), 57u);
    // The write count is taken before the notice: if following a change wrote the value back, each
    // notice could cause another.
    int writes = map.writes;
    s.setting_changed(0x3425, 0);
    EXPECT_EQ(map.writes, writes);
    EXPECT_EQ(bmix->value(), 57);
    EXPECT_EQ(text(b->find_object("AGC_EFCTS_BMIX2_DSPY")), "v57");

    s.select_page(A::PAGE_EFFECTS);
    // The start is 57, not 50, so reaching 47 also shows that this knob really took over the value
    // set by the other.
    bmix->step(-10);
    EXPECT_EQ(map.value(0x3425), 47u);
    writes = map.writes;
    s.setting_changed(0x3425, 0);
    EXPECT_EQ(map.writes, writes);
    EXPECT_EQ(band->value(), 47);
    EXPECT_EQ(text(b->find_object("AGC_BAND2_BANDM_DSPY")), "v47");
    // Band 1's pair is another parameter.
    EXPECT_EQ(static_cast<tcGuiKnob*>(b->find_object("AGC_BAND1_BANDM_KNOB"))->value(), 50);
}

namespace {

// The equaliser's ten float parameters, distinct values; 0x3201 in.
std::map<uint16_t, tsParam> peq_params() {
    std::map<uint16_t, tsParam> m;
    // Sets the float and its range, then puts the step value at 100 of 255, so that a turn or a
    // drag has room in both directions.
    auto f = [&](uint16_t id, float v, float lo, float hi) {
        tsParam p = preset_float(v, lo, hi);
        p.value = 100;
        p.max = 255;
        m[id] = p;
    };
    f(0x3214, 80, 20, 800);       // low shelf
    f(0x3215, 3, -12, 12);        //
    // The bells here count from 1 and the graph's from 0: this one is bell(1). A bell has
    // frequency, width and lift in that order, a shelf just frequency and lift.
    f(0x3207, 400, 20, 20000);    // bell 2
    f(0x320B, 1.5f, 0.2f, 3);     //
    f(0x320F, -4, -12, 12);       //
    f(0x3208, 3000, 20, 20000);   // bell 3
    f(0x320C, 0.8f, 0.2f, 3);     //
    f(0x3210, 5, -12, 12);        //
    f(0x3216, 9000, 1000, 20000); // high shelf
    f(0x3217, -2, -12, 12);       //
    m[0x3200] = preset(0, 0, 1);
    // Starts switched in, so the graph shows the summed response at first.
    m[0x3201] = preset(1, 0, 1);
    return m;
}

struct tsPeq {
    tsSkin skin;
    std::unique_ptr<tcTestBench> b;
    tcFakeMap map{peq_params()};
    std::unique_ptr<P> s;
    // Stays null if the skin does not load, and s does too, so the tests assert on g before they
    // use anything else.
    tcGuiEqGraph* g = nullptr;
    tsPeq() {
        // The controls fill the top 100 pixels and the graph starts right below, so presses meant
        // for one cannot land on the other.
        b = skin.load(table_skin(P::static_tables(), {0, 0, 400, 100}) +
                      "<eq_graph id=\"EQ_GRAPH\" thumbsize=\"10\"><pos x=\"0\" y=\"100\" "
                      "w=\"400\" h=\"200\"/></eq_graph>\n");
        if (!b)
            return;
        tsScreenContext ctx;
        ctx.map = &map;
        s = std::make_unique<P>(*b, ctx);
        s->setup();
        s->show(true);
        g = static_cast<tcGuiEqGraph*>(b->find_object("EQ_GRAPH"));
    }
};

} // namespace

// The graph shows the settings: the two bells and shelves, the fixed outer bells, the in/out
// switch as the summed response; and follows a change reported by the processor.
TEST(ProcScreens, PeqGraphShowsTheSettings) {
    tsPeq t;
    ASSERT_TRUE(t.g);
    const tcGuiEqGraph& g = *t.g;
    EXPECT_FLOAT_EQ(g.shelf(0).freq, 80);
    EXPECT_FLOAT_EQ(g.shelf(0).lift, 3);
    EXPECT_FLOAT_EQ(g.bell(1).freq, 400);
    EXPECT_FLOAT_EQ(g.bell(1).width, 1.5f);
    EXPECT_FLOAT_EQ(g.bell(1).lift, -4);
    EXPECT_FLOAT_EQ(g.bell(2).freq, 3000);
    EXPECT_FLOAT_EQ(g.bell(2).width, 0.8f);
    EXPECT_FLOAT_EQ(g.bell(2).lift, 5);
    EXPECT_FLOAT_EQ(g.shelf(1).freq, 9000);
    EXPECT_FLOAT_EQ(g.shelf(1).lift, -2);
    // Bells 0 and 3 have no parameter in the map: they stand at 50 Hz and 16 kHz with no lift, so
    // they add nothing to the curve. The four handles belong to the two shelves and to bells 1 and
    // 2.
    EXPECT_FLOAT_EQ(g.bell(0).freq, 50);
    EXPECT_FLOAT_EQ(g.bell(0).lift, 0);
    EXPECT_FLOAT_EQ(g.bell(3).freq, 16000);
    EXPECT_FLOAT_EQ(g.bell(3).lift, 0);
    EXPECT_TRUE(g.sum());
    for (int h = 0; h < 4; ++h)
        EXPECT_TRUE(g.handle_enabled(h)) << h;

    // Writing into the map behind the screen's back stands for a change made by the processor; the
    // graph learns of it through setting_changed.
    t.map.m_p[0x3208].fvalue = 5000;
    t.map.m_p[0x320C].fvalue = 2.0f;
    t.s->setting_changed(0x3208, 0);
    t.s->setting_changed(0x320C, 0);
    EXPECT_FLOAT_EQ(g.bell(2).freq, 5000);
    EXPECT_FLOAT_EQ(g.bell(2).width, 2.0f);

    // The in/out check box switches the sum.
    click(*t.b, "MSTR_IN_CHK");
    EXPECT_EQ(t.map.value(0x3201), 0u);
    EXPECT_FALSE(g.sum());
    t.map.m_p[0x3201].value = 1;
    t.s->setting_changed(0x3201, 0);
    EXPECT_TRUE(g.sum());
}

// Dragging a handle up and to the right raises exactly that handle's frequency and lift.
TEST(ProcScreens, PeqGraphDragWritesItsHandlesFloats) {
    const struct {
        int handle;
        uint16_t freq, lift;
    } rows[] = {{0, 0x3214, 0x3215}, {1, 0x3207, 0x320F}, {2, 0x3208, 0x3210}, {3, 0x3216, 0x3217}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.handle);
        // A new bench and map for each handle, so a drag starts from the same settings and cannot
        // be affected by the one before.
        tsPeq t;
        ASSERT_TRUE(t.g);
        t.g->select(r.handle);
        // handle_point() counts from the graph's corner, while the pointer calls take bench
        // coordinates.
        const QPoint at = t.g->rect().topLeft() + t.g->handle_point(r.handle);
        // A full copy, so that the loop below can also prove what a drag leaves alone, such as the
        // bells' widths.
        const auto before = t.map.m_p;
        t.b->pointer_press(at.x(), at.y(), 0);
        // y grows downwards, so minus 10 is up and raises the lift; plus 12 is to the right and
        // raises the frequency.
        t.b->pointer_move(at.x() + 12, at.y() - 10, 0);
        t.b->pointer_release(at.x() + 12, at.y() - 10);
        for (const auto& p : before) {
            const float now = t.map.m_p[p.first].fvalue;
            if (p.first == r.freq || p.first == r.lift)
                EXPECT_GT(now, p.second.fvalue) << std::hex << p.first;
            else
                EXPECT_FLOAT_EQ(now, p.second.fvalue) << std::hex << p.first;
        }
        // The graph shows what is stored.
        EXPECT_FLOAT_EQ(float(t.g->handle_freq(r.handle)), t.map.m_p[r.freq].fvalue);
        EXPECT_FLOAT_EQ(float(t.g->handle_lift(r.handle)), t.map.m_p[r.lift].fvalue);
    }
}

// Turning a section's knob selects its handle in the graph.
TEST(ProcScreens, PeqKnobSelectsItsHandle) {
    tsPeq t;
    ASSERT_TRUE(t.g);
    // Each row wants a different handle from the row before, so a selection that fails to move is
    // noticed. Frequency, lift and width knobs all take part.
    const struct {
        const char* knob;
        int handle;
    } rows[] = {{"PEQ3_Q_KNOB", 2}, {"SEQL_F_KNOB", 0}, {"PEQ2_L_KNOB", 1},
                {"SEQH_L_KNOB", 3}, {"PEQ3_F_KNOB", 2}, {"SEQL_L_KNOB", 0}};
    for (const auto& r : rows) {
        static_cast<tcGuiKnob*>(t.b->find_object(r.knob))->step(1);
        EXPECT_EQ(t.g->selected(), r.handle) << r.knob;
    }
}

// Every knombo's choice list, and a choice stored as the parameter's minimum plus its index.
TEST(ProcScreens, KnomboLists) {
    const struct {
        const tsCtrlTables& tables;
        // Wraps the constructors, which differ in type, in one signature, so that one loop can
        // build any of these screens through the base class.
        std::function<std::unique_ptr<tcGUIBenchObject>(tcAP3Bench&, const tsScreenContext&)> make;
        const char* knombo;
        uint16_t param;
        const char* choices;
    } rows[] = {
        {A::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) { return std::make_unique<A>(b, c); },
         "AGC_IAGC_MB_REF_KNOB", 0x3440, "Band 2;Band 3"},
        {A::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) { return std::make_unique<A>(b, c); },
         "AGC_IAGC_G_MODE_KNOB", 0x343A, "Slow Release;Hold"},
        {P::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) { return std::make_unique<P>(b, c); },
         "PEQ_POS_KNOB", 0x3200, "Pre AGC;Post AGC"},
        {tcControlGroupMBLim::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) {
             return std::make_unique<tcControlGroupMBLim>(b, c);
         },
         "MBLIM_MB_KNEE_KNOB", 0x3502, "Soft;Hard"},
        {tcControlGroupFMClip::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) {
             return std::make_unique<tcControlGroupFMClip>(b, c);
         },
         "FMCLIP_PREEMPH_KNOB", 0x3716, "Flat;pre 50uS;pre 75uS"},
        {tcControlGroupHDLim::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) {
             return std::make_unique<tcControlGroupHDLim>(b, c);
         },
         "HDLIM_ENABLE_KNOB", 0x3802, "No;Yes"},
        {tcControlGroupHDLim::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) {
             return std::make_unique<tcControlGroupHDLim>(b, c);
         },
         "HDLIM_LRLINK_KNOB", 0x3805, "No;Yes"},
        {tcControlGroupHDLim::static_tables(),
         [](tcAP3Bench& b, const tsScreenContext& c) {
             return std::make_unique<tcControlGroupHDLim>(b, c);
         },
         "HDLIM_EDRLS_KNOB", 0x3809, "No;Yes"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.knombo);
        tsSkin skin;
        auto b = skin.load(table_skin(r.tables, {0, 0, 400, 300}));
        ASSERT_TRUE(b);
        const QStringList choices = QString::fromLatin1(r.choices).split(';');
        // The emphasis parameter counts from 2.
        const uint32_t lo = r.param == 0x3716 ? 2 : 0;
        // Only the knombo's own parameter exists in this map; the screen has to set up and show
        // without the others.
        tcFakeMap map({{r.param, preset(lo, lo, lo + uint32_t(choices.size()) - 1)}});
        tsScreenContext ctx;
        ctx.map = &map;
        auto s = r.make(*b, ctx);
        s->setup();
        s->show(true);
        auto* k = static_cast<tcGuiKnombo*>(b->find_object(r.knombo));
        ASSERT_TRUE(k);
        EXPECT_EQ(k->choices(), choices);
        const QString display = QString::fromLatin1(r.knombo).replace("_KNOB", "_DSPY");
        // The parameter starts at its minimum, so the first choice must be on the display before
        // anything is turned.
        EXPECT_EQ(text(b->find_object(display)), choices[0]);

        const int last = int(choices.size()) - 1;
        // Committing the last choice tests the offset and the upper end of the range at once.
        k->commit(last, true);
        EXPECT_EQ(map.value(r.param), lo + uint32_t(last));
        EXPECT_EQ(text(b->find_object(display)), choices[last]);
    }
}

namespace {

// The shipped map, enciphered as the build does, loaded.
struct tsShippedMap {
    QTemporaryDir dir;
    std::unique_ptr<tcSgMaps> sg;
    tsShippedMap() {
        QFile f(QStringLiteral(N8_SGMAP_XML));
        if (!f.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = f.readAll();
        // RC4 applies the same key stream in both directions, so this transform produces a file
        // that the loader's own key turns back into plain text.
        tcRc4 rc4(tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
        rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
        if (!n8test::write_file(dir.filePath("map.bin"), bytes))
            return;
        sg = std::make_unique<tcSgMaps>(dir.filePath("map.bin"), dir.filePath("map.log"));
        // A result other than 0 means the map did not load; dropping the object keeps a
        // half-filled map out of the tests.
        if (sg->load_map() != 0)
            sg.reset();
    }
};

} // namespace

// Every tweeker these screens bind has a titled definition in the shipped map.
TEST(ProcScreens, ShippedMapDefinesEveryBoundTweeker) {
    tsShippedMap m;
    ASSERT_TRUE(m.sg);
    for (const tsScreenTables& s : proc_screens()) {
        for (const tsCtrlTweeker* r = s.tables.tweekers; r && r->number != CTRL_END; ++r) {
            const tsSgMap* e = m.sg->tweeker(0, r->number);
            // Stops the test on a missing definition, because the checks below read through the
            // pointer.
            ASSERT_TRUE(e) << r->number;
            EXPECT_FALSE(e->title.to_qstring().isEmpty()) << s.screen << " " << r->number;
            // With a single step the knob would have nowhere to turn, and without links a turn
            // would change no parameter.
            EXPECT_GT(e->numsteps, 1) << r->number;
            EXPECT_FALSE(e->links.empty()) << r->number;
        }
    }
}

// The AGC range tweeker (9, TWEEKER_08) moves the gain window's ends 1 dB a position: turned
// from 5 to 10 with the maximum at 22 dB of 24 it stops at 6; at 23.5 dB it stays at 5.
TEST(ProcScreens, AgcTweekerStopsShortOfItsLimit) {
    tsShippedMap m;
    ASSERT_TRUE(m.sg);
    for (float max_db : {22.0f, 23.5f}) {
        SCOPED_TRACE(max_db);
        tsSkin skin;
        auto b = skin.load(table_skin(A::static_tables(), {0, 0, 400, 300}));
        ASSERT_TRUE(b);
        auto params = agc_params();
        // Tweeker 9's own parameter, in the middle of 0 to 10, where its display reads "0 dB".
        params[0x3008] = preset(5, 0, 10);
        // The lower end has 12 dB of room and never limits the move here; the upper end, set
        // below, is the one that does.
        params[0x330D].fvalue = -12;
        params[0x330D].fmin = -24;
        params[0x330D].fmax = 0;
        params[0x330E].fvalue = max_db;
        params[0x330E].fmin = 0;
        params[0x330E].fmax = 24;
        tcFakeMap map(params);
        tsScreenContext ctx;
        ctx.map = &map;
        // The screen takes the tweeker's title, texts and links from the shipped map, so without
        // this the label below could not read "AGC Range".
        ctx.sg = m.sg.get();
        A s(*b, ctx);
        s.setup();
        s.show(true);
        EXPECT_EQ(text(b->find_object("TWEEKER_08_LABEL")), "AGC Range");
        EXPECT_EQ(text(b->find_object("TWEEKER_08_DSPY")), "0 dB");

        auto* k = static_cast<tcGuiKnob*>(b->find_object("TWEEKER_08_KNOB"));
        // Asks for position 10. From 22 dB, position 6 gives 23, while 7 would give 24, the limit
        // itself, and is not taken. From 23.5 dB even one step would give 24.5, so nothing moves.
        k->step(5);
        const bool room = max_db < 23;
        EXPECT_EQ(map.value(0x3008), room ? 6u : 5u);
        // The knob must show the position that was accepted, not the 10 it was turned to.
        EXPECT_EQ(k->value(), room ? 6 : 5);
        EXPECT_FLOAT_EQ(map.m_p[0x330E].fvalue, room ? max_db + 1 : max_db);
        // The ends move apart: as the maximum goes from 22 to 23 the minimum goes from -12 to -13.
        // When the maximum cannot move, the minimum must stay as well.
        EXPECT_FLOAT_EQ(map.m_p[0x330D].fvalue, room ? -13.0f : -12.0f);
        EXPECT_EQ(text(b->find_object("TWEEKER_08_DSPY")), room ? "+1 dB" : "0 dB");
    }
}
