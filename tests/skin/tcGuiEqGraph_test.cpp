/*
 * Exercises an equaliser graph from its response formulas to the painted pixels. eq_skin() loads a
 * skin with one graph and wires callbacks that write to a shared log; the tests then change
 * sections or send pointer and wheel events, and compare the log, the sampled curves or a rendered
 * image. The tests call update_responses() before they read sampled curves, while rendering needs
 * no such call. Pointer positions are in bench coordinates but handles and plot are relative to
 * the graph, hence the recurring offset of (10, 10).
 */
#include "skin_fixture.h"
#include "tcBenchAllObjects.h"
#include "tcGuiEqGraph.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace skintest;

namespace {
QStringList& hooks() {
    static QStringList l;
    return l;
}
// One function per kind of event, since the arguments do not tell the kinds apart; K picks the
// name. eq_skin() does not wire the width event, so width changes leave no trace in the log.
template <int K>
void hook(void*, int, int handle, double v) {
    static const char* const names[] = {"select", "freq", "lift", "width", "enable"};
    hooks() << QStringLiteral("%1 %2 %3").arg(names[K]).arg(handle).arg(v, 0, 'f', 1);
}

// An equaliser graph of 330 × 235 at (10, 10): plot 270 × 200 at (40, 25) in bench terms.
std::unique_ptr<tcTestBench> eq_skin(const tsSkinDir& dir, int thumb = 10) {
    // Starts at -1, so a load that leaves it unset fails the check. EXPECT is used below because
    // ASSERT needs a function returning void.
    int rc = -1;
    auto b = load(dir,
                  QStringLiteral("<eq_graph id=\"EQ\" thumbsize=\"%1\"><pos x=\"10\" y=\"10\" "
                                 "w=\"330\" h=\"235\"/><color peq2=\"FF0000\" peq3=\"00FF00\" "
                                 "seq1=\"0000FF\" seq2=\"FFFF00\" thumb=\"FF00FF\" "
                                 "plot_bg=\"000000\" gutter_bg=\"202020\"/></eq_graph>")
                      .arg(thumb)
                      .toUtf8(),
                  &rc, QSize(400, 300));
    EXPECT_EQ(rc, 0);
    auto* g = static_cast<tcGuiEqGraph*>(b->find_object("EQ"));
    g->set_hook(tcGuiEqGraph::HOOK_SELECT, hook<0>);
    g->set_hook(tcGuiEqGraph::HOOK_FREQ, hook<1>);
    g->set_hook(tcGuiEqGraph::HOOK_LIFT, hook<2>);
    g->set_hook(tcGuiEqGraph::HOOK_ENABLE, hook<4>);
    hooks().clear();
    return b;
}
tcGuiEqGraph* eq(tcBench& b) {
    return static_cast<tcGuiEqGraph*>(b.find_object("EQ"));
}
} // namespace

// Most expected decibels are rounded to two places, hence the tolerance of 0.005. At its corner
// frequency a 10 dB shelf already gives 9.52 dB, not half. The mirror checks require a cut to be
// the exact opposite of the same boost.
TEST(EqGraph, ResponsesAndMirrorSymmetry) {
    using G = tcGuiEqGraph;
    EXPECT_NEAR(G::bell_db(1000, 1000, 1.0, 6.0), 6.0, 1e-9);
    EXPECT_NEAR(G::bell_db(500, 1000, 1.0, 6.0), 2.83, 0.005);
    EXPECT_NEAR(G::low_shelf_db(20, 100, 10.0), 9.98, 0.005);
    EXPECT_NEAR(G::low_shelf_db(100, 100, 10.0), 9.52, 0.005);
    EXPECT_NEAR(G::low_shelf_db(20000, 100, 10.0), 0.0, 0.05);
    EXPECT_NEAR(G::high_shelf_db(10000, 10000, 10.0), 9.52, 0.005);
    EXPECT_NEAR(G::high_shelf_db(20, 10000, 10.0), 0.0, 0.005);
    for (double f : {20.0, 137.0, 500.0, 1000.0, 3100.0, 19000.0}) {
        EXPECT_NEAR(G::bell_db(f, 1000, 0.7, -6.0), -G::bell_db(f, 1000, 0.7, 6.0), 1e-9) << f;
        EXPECT_NEAR(G::low_shelf_db(f, 100, -10.0), -G::low_shelf_db(f, 100, 10.0), 1e-9) << f;
        EXPECT_NEAR(G::high_shelf_db(f, 8000, -7.0), -G::high_shelf_db(f, 8000, 7.0), 1e-9) << f;
    }
    EXPECT_EQ(G::bell_db(100, 1000, 0.0, 6.0), 0.0); // a zero width draws flat, not NaN
}

// The 270 columns run from 20 Hz to 20 kHz inclusive, so column 269 is 20 kHz, while the axis puts
// 20 kHz at pixel 270. The left axis spreads 48 dB over 200 px, which places 0 dB at row 100. The
// ticks are 8 + 9 + 9 + 2 = 28.
TEST(EqGraph, SamplingAxesAndSum) {
    tsSkinDir dir;
    auto b = eq_skin(dir);
    tcGuiEqGraph* g = eq(*b);
    EXPECT_EQ(g->plot_rect(), QRect(30, 15, 270, 200));
    g->update_responses();
    ASSERT_EQ(g->sum_db().size(), 270u);
    EXPECT_NEAR(g->column_freq(0), 20.0, 1e-9);
    EXPECT_NEAR(g->column_freq(269), 20000.0, 0.05);
    EXPECT_EQ(g->left_axis().to_pixel(24.0), 0);
    EXPECT_EQ(g->left_axis().to_pixel(-24.0), 200);
    EXPECT_EQ(g->left_axis().to_pixel(0.0), 100);
    EXPECT_EQ(g->bottom_axis().to_pixel(20.0), 0);
    EXPECT_EQ(g->bottom_axis().to_pixel(20000.0), 270);
    EXPECT_EQ(g->bottom_axis().ticks.size(), 28u); // 20..90, 100..900, 1K..9K, 10K, 20K
    // Sum off: flat whatever the sections.
    for (float v : g->sum_db())
        EXPECT_EQ(v, 0.0f);
    g->set_sum(true);
    g->update_responses();
    // The bells add nothing by default, so at 20 Hz only the two shelves count. Their decibels are
    // added directly.
    EXPECT_NEAR(g->sum_db()[0], g->section_db(0)[0] + g->section_db(3)[0], 1e-4);
    g->set_shelf(0, 40, 10, false, true);
    g->set_shelf(1, 16000, -8, false, true);
    g->update_responses();
    for (float v : g->sum_db())
        EXPECT_EQ(v, 0.0f);
}

TEST(EqGraph, GradientFillFollowsTheSum) {
    tsSkinDir dir;
    auto b = eq_skin(dir);
    tcGuiEqGraph* g = eq(*b);
    tcBenchAllObjects all(*b);
    // The high shelf is switched off so that the low shelf alone makes the sum.
    g->set_shelf(1, 16000, 0, false, true);
    g->set_shelf(0, 40, 10, true, true);
    // A column near 20 Hz between the 0 dB row and +10 dB (row 100 - 42 = 58).
    const QPoint probe(10 + 30 + 3, 10 + 15 + 80);
    EXPECT_EQ(render(*b).pixelColor(probe), QColor(0, 0, 0)); // sum off: plot background
    g->set_sum(true);
    const QColor filled = render(*b).pixelColor(probe);
    EXPECT_NE(filled, QColor(0, 0, 0));
    EXPECT_GT(filled.red(), filled.blue()); // the gradient's red end at low frequencies
    g->set_shelf(0, 40, 10, false, true);
    EXPECT_EQ(render(*b).pixelColor(probe), QColor(0, 0, 0));
}

TEST(EqGraph, DragClampsAndReports) {
    tsSkinDir dir;
    auto b = eq_skin(dir);
    tcGuiEqGraph* g = eq(*b);
    const QPoint h1 = g->handle_point(1) + QPoint(10, 10);
    ASSERT_TRUE(g->press(h1.x(), h1.y(), 0));
    EXPECT_EQ(g->selected(), 1);
    EXPECT_TRUE(g->dragging());
    hooks().clear();
    // The lift stops at 14 dB although the axis reaches 24. Frequency is reported before lift, and
    // the width stays as it was.
    g->drag(0, -50, 0); // left of and above the plot
    EXPECT_FLOAT_EQ(g->bell(1).freq, 20.0f);
    EXPECT_FLOAT_EQ(g->bell(1).lift, 14.0f);
    EXPECT_EQ(hooks(), QStringList({"freq 1 20.0", "lift 1 14.0"}));
    EXPECT_FLOAT_EQ(g->bell(1).width, 2.0f / 3.0f);
    g->release(0, 0);
    EXPECT_FALSE(g->dragging());
    // A press on nothing is still taken but drags nothing.
    EXPECT_TRUE(g->press(12, 12, 0));
    hooks().clear();
    g->drag(200, 100, 0);
    EXPECT_TRUE(hooks().isEmpty());
}

// The wheel acts on the selected section, which is 0 after loading. The false argument keeps
// set_shelf_lift() out of the log. Three notches from 13 stop at 14 with one report; a further
// notch changes nothing and reports nothing.
TEST(EqGraph, WheelClampsAtFourteen) {
    tsSkinDir dir;
    auto b = eq_skin(dir);
    tcGuiEqGraph* g = eq(*b);
    g->set_shelf_lift(0, 13.0f, false);
    g->wheel(3, 0);
    EXPECT_FLOAT_EQ(g->shelf(0).lift, 14.0f);
    EXPECT_EQ(hooks(), QStringList({"lift 0 14.0"}));
    g->wheel(1, 0);
    EXPECT_EQ(hooks().size(), 1);
}

TEST(EqGraph, ThumbsizeZeroDisablesHandles) {
    tsSkinDir dir;
    auto b = eq_skin(dir, 0);
    tcGuiEqGraph* g = eq(*b);
    tcBenchAllObjects all(*b);
    const QPoint h2 = g->handle_point(2) + QPoint(10, 10);
    EXPECT_TRUE(g->press(h2.x(), h2.y(), 0));
    EXPECT_EQ(g->selected(), 0);
    g->drag(100, 100, 0);
    g->wheel(1, 0);
    g->double_click(h2.x(), h2.y());
    EXPECT_TRUE(hooks().isEmpty());
    EXPECT_FLOAT_EQ(g->shelf(0).lift, 10.0f);
    // No thumb colour anywhere.
    const QImage img = render(*b);
    // Stepping by two still hits a thumb of 2 × 2 pixels or more.
    for (int y = 0; y < img.height(); y += 2) {
        for (int x = 0; x < img.width(); x += 2)
            ASSERT_NE(img.pixelColor(x, y), QColor(255, 0, 255)) << x << "," << y;
    }
}

TEST(EqGraph, SelectionOrderDoubleClickAndDrawingOrder) {
    tsSkinDir dir;
    auto b = eq_skin(dir);
    tcGuiEqGraph* g = eq(*b);
    g->select(2);
    // The list leaves out the selected section.
    EXPECT_EQ(g->order(), std::vector<int>({3, 1, 0}));
    EXPECT_EQ(g->selected(), 2);
    g->select(2); // already selected: nothing
    EXPECT_EQ(hooks(), QStringList({"select 2 2.0"}));

    hooks().clear();
    const QPoint h1 = g->handle_point(1) + QPoint(10, 10);
    // A double click selects the handle first and then flips its enabled flag; bell 1 was off
    // before.
    g->double_click(h1.x(), h1.y());
    EXPECT_EQ(g->selected(), 1);
    EXPECT_TRUE(g->bell(1).enabled);
    EXPECT_EQ(hooks(), QStringList({"select 1 1.0", "enable 1 1.0"}));

    // Two identical bells: the selected one's curve is drawn last, on top.
    tcBenchAllObjects all(*b);
    g->set_bell(1, 1000, 1, 6, true, true);
    g->set_bell(2, 1000, 1, 6, true, true);
    g->update_responses();
    const int col = 60;
    // section_rows() counts from the top of the plot, so the graph and plot offsets are added. The
    // two curves coincide, so the colour here tells which was painted last: red for section 1,
    // green for section 2.
    const QPoint on_curve(10 + 30 + 1 + col, 10 + 15 + g->section_rows(1)[col]);
    g->select(1);
    EXPECT_EQ(render(*b).pixelColor(on_curve), QColor(255, 0, 0));
    g->select(2);
    EXPECT_EQ(render(*b).pixelColor(on_curve), QColor(0, 255, 0));
}
