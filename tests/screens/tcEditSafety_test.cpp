// Safe and precise editing: changes that go to air at once ask first, values can be typed in
// the parameter's own units, Tab walks the controls in reading order, and the wheel can be
// kept to the focused control.

#include "screens_table_skin.h"
#include "tcControlGroupInput.h"
#include "tcControlGroupMain.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcOnAirGuard.h"
#include "tcTouchy.h"
#include "tcValueEntry.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Every dialog the code under test opens, answered from a script.
struct tsScript {
    std::vector<tcTouchy::tsRequest> asked;
    std::vector<tcTouchy::tsAnswer> answers;
    tcTouchy::tsResponderGuard guard{[this](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        if (answers.empty())
            return tcTouchy::reject();
        const tcTouchy::tsAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }};
};

// The guard is process-wide: each test that turns it on puts it back off.
struct tsGuardOn {
    explicit tsGuardOn(bool on = true) { tcOnAirGuard::set_enabled(on); }
    ~tsGuardOn() { tcOnAirGuard::set_enabled(false); }
};

constexpr uint16_t TONE = tcOnAirGuard::GLOBAL_TEST_TONE;
constexpr uint16_t MONO = 0x370D; // FM multiplexer: 0 stereo, 1 mono
constexpr uint16_t GAIN = 0x3100; // not on air at once

// A screen with the test tone on a knombo, the FM multiplexer on a check box and a plain
// knob.
struct tsGuarded {
    tcFakeMap map{{{TONE, global(0, 0, 1)}, {MONO, preset(0, 0, 1)}, {GAIN, preset(5, 0, 20)}}};
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<tcTestScreen> screen;
    tsGuarded() {
        bench = skin.load(obj("knombo", "TONE_KNOB", {10, 10, 30, 30}) +
                          obj("display", "TONE_DSPY", {10, 50, 60, 20}) +
                          obj("checkbox", "MONO_CHK", {100, 10, 20, 20}) +
                          obj("knob", "GAIN_KNOB", {200, 10, 30, 30}));
        if (!bench)
            return;
        static const tsCtrlName names[] = {
            {1, "TONE_KNOB"}, {2, "TONE_DSPY"}, {3, "MONO_CHK"}, {4, "GAIN_KNOB"}, {0, nullptr}};
        static const tsCtrlKnombo knombos[] = {{1, 2, 0, TONE}, {CTRL_END, 0, 0, 0}};
        static const tsCtrlCheck checks[] = {{3, MONO, 0}, {CTRL_END, 0, 0}};
        static const tsCtrlKnob knobs[] = {{4, 0, GAIN, "dB"}, {CTRL_END, 0, 0, nullptr}};
        tsCtrlTables t;
        t.names = names;
        t.knombos = knombos;
        t.checks = checks;
        t.knobs = knobs;
        tsScreenContext ctx;
        ctx.map = &map;
        screen = std::make_unique<tcTestScreen>(*bench, "TEST", ctx, t);
        screen->choices[1] = "No;Yes";
        screen->setup();
        screen->show(true);
    }
    tcGuiKnombo* tone() { return static_cast<tcGuiKnombo*>(find(*bench, "TONE_KNOB")); }
};

} // namespace

// Answered "No", the question leaves the value where it was, sends nothing and puts the
// control back; "Yes" lets it through. Taking the tone out never asks.
TEST(OnAirGuard, NoLeavesTheValueAndSendsNothing) {
    tsGuardOn on;
    tsGuarded t;
    ASSERT_TRUE(t.bench);
    tsScript s;
    s.answers = {tcTouchy::accept("No")};
    const int writes = t.map.writes;
    t.tone()->step(1); // one wheel notch
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].kind, TOUCHY_QUESTION);
    EXPECT_EQ(s.asked[0].title, "On air");
    EXPECT_EQ(s.asked[0].text, "Put the test tone on air?");
    EXPECT_EQ(s.asked[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(t.map.value(TONE), 0u);
    EXPECT_EQ(t.map.writes, writes) << "nothing may reach the processor";
    EXPECT_EQ(t.tone()->committed(), 0) << "the control shows the value still in force";

    s.answers = {tcTouchy::accept("Yes")};
    t.tone()->step(1);
    EXPECT_EQ(t.map.value(TONE), 1u);
    EXPECT_EQ(s.asked.size(), 2u);

    t.tone()->step(-1); // back to programme: at once
    EXPECT_EQ(t.map.value(TONE), 0u);
    EXPECT_EQ(s.asked.size(), 2u);

    // A closed box (Escape) counts as "No".
    s.answers = {tcTouchy::reject()};
    ASSERT_TRUE(t.bench->pointer_press(105, 15, 0));
    t.bench->pointer_release(105, 15); // toggles to mono
    EXPECT_EQ(s.asked.back().text, "Switch the FM output to mono?");
    EXPECT_EQ(t.map.value(MONO), 0u);
    EXPECT_EQ(state_of(*t.bench, "MONO_CHK"), 0);

    // Other settings never ask.
    const size_t asked = s.asked.size();
    static_cast<tcGuiKnob*>(find(*t.bench, "GAIN_KNOB"))->step(2);
    EXPECT_EQ(t.map.value(GAIN), 7u);
    EXPECT_EQ(s.asked.size(), asked);
}

// A drag that reaches a guarded value asks once; the question ends the drag, so moving on
// afterwards turns nothing and asks nothing more.
TEST(OnAirGuard, AQuestionEndsTheDragThatAskedIt) {
    tsGuardOn on;
    tsGuarded t;
    ASSERT_TRUE(t.bench);
    tsScript s;
    s.answers = {tcTouchy::accept("No")};
    ASSERT_TRUE(t.bench->pointer_press(25, 25, 0));
    t.bench->pointer_move(25, 20, 0); // upwards: one step
    EXPECT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(t.bench->captured(), nullptr);
    t.bench->pointer_move(25, 10, 0);
    t.bench->pointer_release(25, 10);
    EXPECT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(t.map.value(TONE), 0u);
}

TEST(OnAirGuard, TurnedOffForAStudioBenchAsksNothing) {
    tsGuardOn off(false);
    tsGuarded t;
    ASSERT_TRUE(t.bench);
    tsScript s;
    t.tone()->step(1);
    EXPECT_EQ(t.map.value(TONE), 1u);
    EXPECT_TRUE(s.asked.empty());
}

TEST(OnAirGuard, QuestionsNameTheNewValue) {
    const struct {
        uint16_t param;
        uint32_t from, to;
        const char* text;
    } rows[] = {
        {TONE, 0, 1, "Put the test tone on air?"},
        {TONE, 1, 0, ""},
        {0x3A02, 0, 2, "Switch the input source to AES/EBU?"},
        {0x371C, 1, 0, "Switch the analog L/R output to the HD programme?"},
        {MONO, 1, 0, "Switch the FM output to stereo?"},
        {0x1200, 1, 0, "Turn the MPX stream off?"},
        {MONO, 1, 1, ""},
        {GAIN, 0, 9, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(tcOnAirGuard::question(r.param, r.from, r.to), QString::fromLatin1(r.text))
            << std::hex << r.param;
}

// The input source is two settings: one question for both, and "No" changes neither.
TEST(OnAirGuard, InputSourceAsksOnceForItsPairOfSettings) {
    using I = tcControlGroupInput;
    tsGuardOn on;
    tcFakeMap map{{{I::PARAM_INPUT_DIGITAL, preset(0, 0, 2)},
                   {I::PARAM_INSERT, preset(0, 0, 1)},
                   {I::PARAM_INPUT_AOIP, preset(1, 0, 2)},
                   {0x0200, global(0, 0, 0xFFFFFFFF)}}};
    tsScreenContext ctx;
    ctx.map = &map;
    tsSkin skin;
    auto bench = skin.load(skin_from_tables(I::static_tables()));
    ASSERT_TRUE(bench);
    I screen(*bench, ctx);
    screen.setup();
    screen.show(true);
    auto* src = static_cast<tcGuiKnombo*>(find(*bench, "INP_SRC_KNOB"));

    tsScript s;
    s.answers = {tcTouchy::accept("No")};
    src->commit(I::SRC_AES, true);
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].text, "Switch the input source to AES/EBU?");
    EXPECT_EQ(map.value(I::PARAM_INPUT_DIGITAL), 0u);
    EXPECT_EQ(map.value(I::PARAM_INPUT_AOIP), 1u);
    EXPECT_EQ(src->committed(), I::SRC_ANALOG);

    s.answers = {tcTouchy::accept("Yes")};
    src->commit(I::SRC_AES, true);
    EXPECT_EQ(s.asked.size(), 2u) << "one question for both settings";
    EXPECT_EQ(map.value(I::PARAM_INPUT_DIGITAL), 1u);
    EXPECT_EQ(map.value(I::PARAM_INPUT_AOIP), 0u);
}

// --- typed values ---------------------------------------------------------------------------

namespace {

// A door whose parameter 0x3100 is a ±12 dB knob in 0.1 dB steps (step 120 is 0 dB).
class tcDbMap : public tcFakeMap {
public:
    tcDbMap() : tcFakeMap({{GAIN, preset(120, 0, 240)}}) {}
    tcGString preset_value_text(uint16_t id, uint32_t v) const override {
        return id == GAIN ? tc_format("%+5.1f dB", (double(v) - 120) / 10) : tcGString();
    }
    tcGString preset_text(uint16_t id) const override { return preset_value_text(id, value(id)); }
};

struct tsTyped {
    tcDbMap map;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<tcTestScreen> screen;
    tsTyped() {
        bench = skin.load(obj("knob", "GAIN_KNOB", {10, 10, 40, 40}) +
                          obj("display", "GAIN_DSPY", {10, 60, 80, 20}));
        if (!bench)
            return;
        static const tsCtrlName names[] = {{1, "GAIN_KNOB"}, {2, "GAIN_DSPY"}, {0, nullptr}};
        static const tsCtrlKnob knobs[] = {{1, 2, GAIN, "dB"}, {CTRL_END, 0, 0, nullptr}};
        tsCtrlTables t;
        t.names = names;
        t.knobs = knobs;
        tsScreenContext ctx;
        ctx.map = &map;
        screen = std::make_unique<tcTestScreen>(*bench, "TEST", ctx, t);
        screen->setup();
        screen->show(true);
    }
};

} // namespace

TEST(TypedValue, ReadInTheParametersOwnUnitsAndRefusedOutsideItsRange) {
    tsTyped t;
    ASSERT_TRUE(t.bench);
    const struct {
        const char* typed;
        uint32_t step;   // the step stored
        const char* why; // a part of the refusal; null when taken
    } rows[] = {
        {"+3.5 dB", 155, nullptr},
        {"3.5", 155, nullptr},
        {"-3.5dB", 85, nullptr},
        {"-12", 0, nullptr},
        {"3.54", 155, nullptr},
        {"+12.0 DB", 240, nullptr},
        {"99", 120, "Enter a value from -12.0 dB to +12.0 dB."},
        {"-12.5 dB", 120, "-12.0 dB to +12.0 dB"},
        {"3.5 Hz", 120, "is not in dB"},
        {"loud", 120, "is not a number"},
    };
    for (const auto& r : rows) {
        t.map.m_p[GAIN].value = 120;
        t.screen->refresh_all();
        tsScript s;
        s.answers = {tcTouchy::accept(QString::fromLatin1(r.typed))};
        ASSERT_TRUE(t.bench->pointer_double_click(20, 20)) << r.typed;
        ASSERT_GE(s.asked.size(), 1u) << r.typed;
        EXPECT_EQ(s.asked[0].kind, TOUCHY_STR_ENTRY);
        EXPECT_EQ(s.asked[0].text, "+0.0 dB") << "the entry starts from the value shown";
        EXPECT_EQ(t.map.value(GAIN), r.step) << r.typed;
        EXPECT_EQ(t.bench->find_object("GAIN_KNOB")->value(), int(r.step)) << r.typed;
        ASSERT_EQ(s.asked.size(), r.why ? 2u : 1u) << r.typed;
        if (r.why) {
            EXPECT_EQ(s.asked[1].title, "Entry Error");
            EXPECT_TRUE(s.asked[1].text.contains(QString::fromLatin1(r.why)))
                << r.typed << ": " << s.asked[1].text.toStdString();
        }
    }
}

TEST(TypedValue, EnterOnTheKnobAndADoubleClickOnItsDisplayOpenTheEntry) {
    tsTyped t;
    ASSERT_TRUE(t.bench);
    tsScript s;
    s.answers = {tcTouchy::accept("1"), tcTouchy::accept("-1")};
    ASSERT_TRUE(t.bench->pointer_double_click(20, 65)); // the display
    EXPECT_EQ(t.map.value(GAIN), 130u);
    EXPECT_EQ(t.bench->find_object("GAIN_DSPY")->text().to_qstring().trimmed(), "+1.0 dB");
    t.bench->set_focus_object(t.bench->find_object("GAIN_KNOB"));
    EXPECT_TRUE(t.bench->object_key(BKEY_ENTER));
    EXPECT_EQ(t.map.value(GAIN), 110u);
    EXPECT_EQ(s.asked.size(), 2u);

    // Cancelled: nothing changes and nothing more is asked.
    s.answers = {tcTouchy::reject()};
    t.bench->pointer_double_click(20, 20);
    EXPECT_EQ(t.map.value(GAIN), 110u);
    EXPECT_EQ(s.asked.size(), 3u);
}

TEST(TypedValue, LongRangesAreSearchedAndTextsWithoutNumbersRefused) {
    auto plain = [](uint32_t s) { return QString::number(s); };
    uint32_t step = 0;
    QString why;
    EXPECT_EQ(tcValueEntry::parse("123456", 0, 480000, plain, &step, &why), 0);
    EXPECT_EQ(step, 123456u);
    EXPECT_EQ(tcValueEntry::parse("480001", 0, 480000, plain, &step, &why),
              tcValueEntry::ENTRY_OUT_OF_RANGE);
    EXPECT_EQ(why, "Enter a value from 0 to 480000.");
    // A falling scale (attenuation shown as a negative level) reads as well.
    auto falling = [](uint32_t s) { return QStringLiteral("%1 dB").arg(-double(s) / 2); };
    EXPECT_EQ(tcValueEntry::parse("-7.5", 0, 100000, falling, &step, &why), 0);
    EXPECT_EQ(step, 15u);
    auto names = [](uint32_t s) { return s ? QStringLiteral("On") : QStringLiteral("Off"); };
    EXPECT_EQ(tcValueEntry::parse("1", 0, 1, names, &step, &why), tcValueEntry::ENTRY_NO_NUMBERS);
}

// --- keyboard focus and the wheel -------------------------------------------------------------

namespace {

// Two rows of knobs placed out of reading order in the file, with a label among them.
QByteArray two_rows() {
    return obj("knob", "R1_RIGHT_KNOB", {200, 12, 30, 30}) +
           obj("knob", "R2_LEFT_KNOB", {10, 104, 30, 30}) +
           obj("label", "R1_CAPTION_LABEL", {60, 10, 40, 20}) +
           obj("knob", "R1_LEFT_KNOB", {10, 10, 30, 30}) +
           obj("knob", "R1_MID_KNOB", {100, 8, 30, 30}) +
           obj("knob", "R2_RIGHT_KNOB", {150, 100, 30, 30});
}

} // namespace

TEST(KeyboardFocus, TabWalksTheControlsInReadingOrderAndWraps) {
    tsSkin skin;
    auto b = skin.load(two_rows());
    ASSERT_TRUE(b);
    for (tcGuiObject* o : b->objects())
        o->show(true);
    QStringList order;
    for (const tcGuiObject* o : b->tab_order())
        order << o->name();
    EXPECT_EQ(order, QStringList({"R1_LEFT_KNOB", "R1_MID_KNOB", "R1_RIGHT_KNOB", "R2_LEFT_KNOB",
                                  "R2_RIGHT_KNOB"}));
    EXPECT_EQ(b->focus_tab(true)->name(), "R1_LEFT_KNOB");
    EXPECT_EQ(b->focus_tab(true)->name(), "R1_MID_KNOB");
    EXPECT_EQ(b->focus_tab(false)->name(), "R1_LEFT_KNOB");
    EXPECT_EQ(b->focus_tab(false)->name(), "R2_RIGHT_KNOB") << "wraps backwards";
    EXPECT_EQ(b->focus_tab(true)->name(), "R1_LEFT_KNOB") << "and forwards";
    // Hidden controls (another screen's) are skipped.
    b->find_object("R1_MID_KNOB")->hide();
    EXPECT_EQ(b->focus_tab(true)->name(), "R1_RIGHT_KNOB");

    // Keys act on the focused control, wherever the pointer rests.
    auto* focused = b->focus_object();
    auto* other = b->find_object("R2_LEFT_KNOB");
    const int before = focused->value(), other_before = other->value();
    b->pointer_move(20, 110, 0); // over R2_LEFT_KNOB
    EXPECT_TRUE(b->object_key(BKEY_PAGE_UP));
    EXPECT_EQ(focused->value(), before + 10);
    EXPECT_EQ(other->value(), other_before);
}

TEST(KeyboardFocus, WheelCanBeKeptToTheFocusedControl) {
    tsSkin skin;
    auto b = skin.load(two_rows());
    ASSERT_TRUE(b);
    for (tcGuiObject* o : b->objects())
        o->show(true);
    tcGuiObject* left = b->find_object("R1_LEFT_KNOB");
    tcGuiObject* mid = b->find_object("R1_MID_KNOB");
    const tsSkinOptions saved = tcBench::options();

    b->pointer_move(20, 20, 0);
    EXPECT_TRUE(b->pointer_wheel(1, 0)) << "by default the wheel turns what it is over";
    EXPECT_EQ(left->value(), 1);

    tsSkinOptions o = saved;
    o.wheel_focus_only = true;
    tcBench::set_options(o);
    b->set_focus_object(mid);
    EXPECT_FALSE(b->pointer_wheel(1, 0)) << "the left knob has no focus";
    EXPECT_EQ(left->value(), 1);
    b->pointer_move(110, 20, 0);
    EXPECT_TRUE(b->pointer_wheel(1, 0));
    EXPECT_EQ(mid->value(), 1);
    tcBench::set_options(saved);
}

// While the test tone is in, the main frame shows a banner on every screen.
TEST(TestToneBanner, FollowsTheGlobal) {
    tcFakeMap map{{{TONE, global(0, 0, 1)}}};
    tsScreenContext ctx;
    ctx.map = &map;
    tsSkin skin;
    auto b = skin.load(obj("label", "BRAND", {10, 10, 100, 20}));
    ASSERT_TRUE(b);
    tcControlGroupMain main(*b, ctx);
    main.setup();
    main.show(true);
    EXPECT_FALSE(main.test_tone_banner());
    map.m_p[TONE].value = 1;
    main.global_changed(TONE);
    EXPECT_TRUE(main.test_tone_banner());
    map.m_p[TONE].value = 0;
    main.global_changed(TONE);
    EXPECT_FALSE(main.test_tone_banner());
}

// A device name too long for the top bar keeps its end, the part that tells two units apart;
// other displays keep their start. Either way the cut falls between characters and "…"
// marks it.
TEST(Elision, LongDeviceNameKeepsItsEnd) {
    tcFakeMap map{{}};
    tsScreenContext ctx;
    ctx.map = &map;
    tsSkin skin;
    auto b = skin.load(obj("display", "STAT_DEVICE_DSPY", {10, 10, 120, 24},
                           "<text maxchars=\"40\" align=\"cl\"/>") +
                       obj("display", "STAT_PRESET_DSPY", {10, 40, 120, 24},
                           "<text maxchars=\"40\" align=\"cl\"/>"));
    ASSERT_TRUE(b);
    tcControlGroupMain main(*b, ctx);
    main.setup();
    main.show(true);
    const QString name = "Transmitter Hill North Site B";
    main.set_device_text(name);
    main.set_preset_text(name, 0);
    auto* dev = static_cast<tcGuiDisplay*>(find(*b, "STAT_DEVICE_DSPY"));
    auto* pre = static_cast<tcGuiDisplay*>(find(*b, "STAT_PRESET_DSPY"));
    const QString d = dev->elided_text(110), p = pre->elided_text(110);
    EXPECT_TRUE(d.startsWith(QChar(0x2026))) << d.toStdString();
    EXPECT_TRUE(d.endsWith("Site B")) << d.toStdString();
    EXPECT_TRUE(name.endsWith(d.mid(1))) << "cut between characters";
    EXPECT_TRUE(p.endsWith(QChar(0x2026))) << p.toStdString();
    EXPECT_TRUE(name.startsWith(p.left(p.size() - 1)));
    const QFontMetrics fm(b->find_font("GQGUI_HFONT")->font);
    EXPECT_LE(fm.horizontalAdvance(d), 110);
    // A name that fits is drawn whole.
    main.set_device_text("Site B");
    EXPECT_EQ(dev->elided_text(110), "Site B");
}
