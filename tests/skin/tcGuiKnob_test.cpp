/*
 * Feeds pointer, wheel, key and encoder input to a plain knob and to one that picks from a list of
 * choices, then checks the value, the LED ring, the painted pixels and the logged reports.
 * Controls come from make(), except in the drawing test, which loads a skin. The choice knob keeps
 * a preview apart from the committed index; where that depends on time, the tests swap the tick
 * source for a counter they advance by hand and call tick() themselves. Tick source and bench
 * options are shared settings that outlast a test unless put back.
 */
#include "skin_fixture.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcTick.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace skintest;

namespace {

// The members are static so that they can serve as plain callbacks. In a preview line the second
// number is 1 while a choice awaits confirmation and 0 once it is settled or dropped.
struct tsHookLog {
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static void value(void*, int id, int v) {
        lines() << QStringLiteral("value %1 %2").arg(id).arg(v);
    }
    static void preview(void*, int id, int a, int i) {
        lines() << QStringLiteral("preview %1 %2 %3").arg(id).arg(a).arg(i);
    }
    static void select(void*, int id, int i) {
        lines() << QStringLiteral("select %1 %2").arg(id).arg(i);
    }
};

// A knob at 50 of 0..100, visible, hooks wired.
template <class T>
std::unique_ptr<T> make(tcBench& b) {
    auto k = std::make_unique<T>(&b, "K");
    // The range goes in before the value because set_value() clamps.
    k->set_range(0, 100);
    k->set_value(50);
    k->set_owner(nullptr, 7);
    k->set_value_hook(tsHookLog::value);
    k->set_preview_hook(tsHookLog::preview);
    k->set_select_hook(tsHookLog::select);
    k->show(true);
    tsHookLog::lines().clear();
    return k;
}

// Builds an expected ring mask from inclusive spans of LED numbers. LED k is bit k + 2, so {0, 20}
// sets bits 2 to 22, which is 0x7FFFFC.
uint32_t leds(std::initializer_list<std::pair<int, int>> spans) {
    uint32_t m = 0;
    for (auto s : spans) {
        for (int k = s.first; k <= s.second; ++k)
            m |= 1u << (k + 2);
    }
    return m;
}

// Time in milliseconds. A test that installs fake_tick must set the source back to nullptr, or
// later tests would run on a stopped clock.
uint32_t s_fake_ms = 0;
uint32_t fake_tick() {
    return s_fake_ms;
}

} // namespace

// Right and up count as positive, so the screen's dy changes sign. (3, -5) becomes 3 and 5: the
// larger gives 55, Shift makes it 5 × 5 for 75, and Ctrl cuts it to one step, 51. (3, 5) becomes 3
// and -5, which disagree, so the value stays and nothing is reported.
TEST(Knob, DragUsesTheLargerComponentUnlessTheyDisagree) {
    tcTestBench b;
    struct {
        int dx, dy_screen, flags, want;
    } rows[] = {
        {3, 5, 0, 50},  // right and down: opposite senses, ignored
        {3, -5, 0, 55}, // right and up: the larger (up, 5)
        {3, -5, GMOD_SHIFT, 75}, {3, -5, GMOD_CTRL, 51},
        {-4, 4, 0, 46},    // left and down: -4 (dy on a tie)
        {6, 0, 0, 56},     // pure horizontal
        {0, -200, 0, 100}, // clamped
    };
    for (const auto& r : rows) {
        auto k = make<tcGuiKnob>(b);
        ASSERT_TRUE(k->press(10, 10, 0));
        k->drag(10 + r.dx, 10 + r.dy_screen, r.flags);
        EXPECT_EQ(k->value(), r.want) << r.dx << "," << r.dy_screen << " flags " << r.flags;
        EXPECT_EQ(tsHookLog::lines().size(), r.want == 50 ? 0 : 1);
    }
}

// Each row starts from a new knob at 50. Shift on the wheel, the page keys and the coarse encoder
// move 10 per step. When Shift and Ctrl are both held Ctrl wins, so that row ends at 49.
TEST(Knob, WheelKeysAndEncoder) {
    tcTestBench b;
    struct {
        std::function<void(tcGuiKnob&)> act;
        int want;
    } rows[] = {
        {[](tcGuiKnob& k) { k.wheel(1, 0); }, 51},
        {[](tcGuiKnob& k) { k.wheel(1, GMOD_SHIFT); }, 60},
        {[](tcGuiKnob& k) { k.wheel(-1, GMOD_SHIFT | GMOD_CTRL); }, 49},
        {[](tcGuiKnob& k) { k.key(0, 0, BKEY_PAGE_DOWN); }, 40},
        {[](tcGuiKnob& k) { k.key(0, 0, BKEY_PAGE_UP); }, 60},
        {[](tcGuiKnob& k) { k.key(0, 0, BKEY_RIGHT); }, 51},
        {[](tcGuiKnob& k) { k.key(0, 0, BKEY_LEFT); }, 49},
        {[](tcGuiKnob& k) { k.encoder_step(-2); }, 48},
        {[](tcGuiKnob& k) {
             k.set_coarse(true);
             k.encoder_step(2);
         },
         70},
    };
    for (const auto& r : rows) {
        auto k = make<tcGuiKnob>(b);
        r.act(*k);
        EXPECT_EQ(k->value(), r.want);
    }
    // set_value clamps and reports nothing.
    auto k = make<tcGuiKnob>(b);
    k->set_value(500);
    EXPECT_EQ(k->value(), 100);
    EXPECT_TRUE(tsHookLog::lines().isEmpty());
    k->wheel(1, 0); // at the top: no change, no report
    EXPECT_TRUE(tsHookLog::lines().isEmpty());
}

// The ring has LEDs 0 to 20 with 10 in the middle. RING_Q shrinks to the middle as the value
// rises, RING_SPREAD grows out of it, and RING_PAN fills from the middle towards the side of the
// value. Values outside the range light nothing.
TEST(Knob, RingPatterns) {
    using K = tcGuiKnob;
    struct {
        int ring, value;
        uint32_t want;
    } rows[] = {
        {K::RING_Q, 0, leds({{0, 20}})},
        {K::RING_Q, 100, leds({{10, 10}})},
        {K::RING_PAN, 0, leds({{0, 10}})},
        {K::RING_PAN, 100, leds({{10, 20}})},
        {K::RING_PAN, 50, leds({{10, 10}})},
        {K::RING_DOT, 0, leds({{0, 0}})},
        {K::RING_DOT, 100, leds({{20, 20}})},
        {K::RING_DOT, 50, leds({{10, 10}})},
        {K::RING_BAR, 0, 0},
        {K::RING_BAR, 100, leds({{0, 20}})},
        {K::RING_BAR, 50, leds({{0, 10}})},
        {K::RING_REBAR, 0, leds({{0, 20}})},
        {K::RING_REBAR, 100, 0},
        {K::RING_SPREAD, 0, leds({{10, 10}})},
        {K::RING_SPREAD, 100, leds({{0, 20}})},
        {K::SIMPLE, 50, 0},
        {K::RING_DOT, -1, 0},
        {K::RING_DOT, 101, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(K::ring_mask(r.ring, r.value, 0, 100), r.want) << r.ring << " at " << r.value;
    EXPECT_EQ(K::ring_mask(K::RING_Q, 5, 5, 5), 0u); // empty range lights nothing
    // Halfway through 65 sections is section 32; a span of zero gives section 0.
    EXPECT_EQ(K::section_of(50, 100, 65), 32);
    EXPECT_EQ(K::section_of(3, 0, 65), 0);
}

TEST(Knob, DrawsFrameAndLitLedSections) {
    tsSkinDir dir;
    // Knob strip: 3 sections red/green/blue; ring: 23 sections, section i coloured i*10.
    dir.image("k.png", QSize(20, 20), 3, true, {Qt::red, Qt::green, Qt::blue});
    std::vector<QColor> ring;
    for (int i = 0; i < 23; ++i)
        ring.push_back(i == 0 ? QColor(Qt::transparent) : QColor(i * 10, 0, 0));
    dir.image("ring.png", QSize(20, 20), 23, true, ring);
    auto b = load(dir, "<image id=\"KS\" file=\"k.png\" sections=\"3\"/>"
                       "<image id=\"RS\" file=\"ring.png\" sections=\"23\"/>"
                       "<knob id=\"K\" type=\"SIMPLE\"><pos x=\"10\" y=\"10\"/>"
                       "<bitmap kimage=\"KS\" limage=\"RS\"/></knob>");
    auto* k = static_cast<tcGuiKnob*>(b->find_object("K"));
    k->show(true);
    // The skin states no size, so the knob takes the 20 × 20 of one image section.
    EXPECT_EQ(k->rect(), QRect(10, 10, 20, 20));
    QImage img(200, 100, QImage::Format_ARGB32);
    // The painter lives only inside the lambda, so painting has ended before pixels are read.
    auto draw = [&] {
        img.fill(Qt::black);
        QPainter p(&img);
        k->paint(p);
    };
    k->set_value(50);
    draw();
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::green));
    k->set_value(100);
    draw();
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::blue));
    // A dot ring at the top draws only LED 20 (section 22) over the frame.
    k->set_ring(tcGuiKnob::RING_DOT);
    draw();
    EXPECT_EQ(img.pixelColor(20, 20), QColor(220, 0, 0));
}

// From the last choice, 3, a step up goes to 0 with rollover; without it the index stays and
// nothing is reported. As needack is not set, preview and select follow each other within the same
// step.
TEST(Knombo, RolloverClampAndCommit) {
    tcTestBench b;
    for (bool roll : {true, false}) {
        auto k = make<tcGuiKnombo>(b);
        k->set_choices({"a", "b", "c", "d"});
        const char* attrs[] = {"rollover", roll ? "1" : "0", nullptr};
        k->xml_element(b, attrs);
        k->commit(3, false);
        tsHookLog::lines().clear();
        k->step(1);
        EXPECT_EQ(k->preview(), roll ? 0 : 3);
        EXPECT_EQ(k->committed(), roll ? 0 : 3); // no needack: committed at once
        if (roll)
            EXPECT_EQ(tsHookLog::lines(), QStringList({"preview 7 0 0", "select 7 0"}));
        else
            EXPECT_TRUE(tsHookLog::lines().isEmpty());
    }
    // Rolling backwards from 0.
    auto k = make<tcGuiKnombo>(b);
    k->set_choices({"a", "b", "c", "d"});
    const char* attrs[] = {"rollover", "1", nullptr};
    k->xml_element(b, attrs);
    k->step(-1);
    EXPECT_EQ(k->committed(), 3);
}

// With needack a turn changes only the preview. The wait starts at 1000 ms and ends once the full
// 10000 ms have passed: at 10999 the preview is still 2, at 11000 it falls back to the committed
// 0, with no select report.
TEST(Knombo, NeedackWaitsForReleaseAndTimesOut) {
    tcTestBench b;
    tc_tick_set_source_for_test(fake_tick);
    s_fake_ms = 1000;
    tsSkinOptions opt = tcBench::options();
    opt.knombo_timeout_ms = 10000;
    tcBench::set_options(opt);

    auto k = make<tcGuiKnombo>(b);
    k->set_choices({"a", "b", "c", "d", "e"});
    const char* attrs[] = {"needack", "1", nullptr};
    k->xml_element(b, attrs);
    tsHookLog::lines().clear();
    k->wheel(2, 0);
    EXPECT_EQ(k->preview(), 2);
    EXPECT_EQ(k->committed(), 0);
    EXPECT_EQ(tsHookLog::lines(), QStringList({"preview 7 1 2"}));
    EXPECT_TRUE(k->timer_running());

    // Left alone for the timeout: back to the committed index, preview end reported.
    tsHookLog::lines().clear();
    s_fake_ms += 9999;
    k->tick();
    EXPECT_EQ(k->preview(), 2);
    s_fake_ms += 1;
    k->tick();
    EXPECT_EQ(k->preview(), 0);
    EXPECT_EQ(tsHookLog::lines(), QStringList({"preview 7 0 0"}));
    EXPECT_FALSE(k->timer_running());

    // A release confirms the preview.
    k->wheel(1, 0);
    tsHookLog::lines().clear();
    // The release closes the preview before it reports the selection.
    k->press(0, 0, 0);
    k->release(0, 0);
    EXPECT_EQ(k->committed(), 1);
    EXPECT_EQ(tsHookLog::lines(), QStringList({"preview 7 0 1", "select 7 1"}));
    tc_tick_set_source_for_test(nullptr);
}

// A timeout of zero or below means no timer: an hour later the preview still stands and a release
// still commits it.
TEST(Knombo, NoTimeoutKeepsThePreviewUntilConfirmed) {
    tcTestBench b;
    tc_tick_set_source_for_test(fake_tick);
    const tsSkinOptions saved = tcBench::options();
    for (int timeout_ms : {0, -1}) {
        s_fake_ms = 1000;
        tsSkinOptions opt = saved;
        opt.knombo_timeout_ms = timeout_ms;
        tcBench::set_options(opt);
        auto k = make<tcGuiKnombo>(b);
        k->set_choices({"a", "b", "c"});
        const char* attrs[] = {"needack", "1", nullptr};
        k->xml_element(b, attrs);
        k->wheel(1, 0);
        EXPECT_FALSE(k->timer_running()) << timeout_ms;
        s_fake_ms += 3600 * 1000;
        k->tick();
        EXPECT_EQ(k->preview(), 1) << timeout_ms;
        k->press(0, 0, 0);
        k->release(0, 0);
        EXPECT_EQ(k->committed(), 1) << timeout_ms;
    }
    tcBench::set_options(saved);
    tc_tick_set_source_for_test(nullptr);
}

// The spacing shrinks as the argument grows. The pairs 6, 7 and 14, 15 pin the places where it
// drops from 3 to 2 and from 2 to 1.
TEST(Knombo, TickSpacing) {
    const int want[][2] = {{1, 8}, {2, 6}, {3, 4}, {4, 3}, {6, 3}, {7, 2}, {14, 2}, {15, 1}};
    for (const auto& w : want)
        EXPECT_EQ(tcGuiKnombo::tick_spacing(w[0]), w[1]) << w[0];
}
