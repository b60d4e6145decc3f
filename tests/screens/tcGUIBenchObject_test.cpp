#include "screens_fixture.h"
#include "tcGuiButton.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiKnob.h"
#include "tcRc4.h"
#include "tcSgMaps.h"

#include "n8test.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

tcGuiKnob* knob(tcGuiObject* o) {
    return static_cast<tcGuiKnob*>(o);
}
QString text(const tcGuiObject* o) {
    return o->text().to_qstring();
}

} // namespace

// Two skin objects with one control name both follow every change of that control, whether
// the user turns either of them or the processor reports a new value.
TEST(ControlGroup, ObjectsSharingANameBothFollow) {
    tsSkin skin;
    auto b = skin.load(obj("knob", "GAIN_KNOB", {10, 10, 40, 40}) +
                       obj("knob", "GAIN_KNOB", {200, 10, 40, 40}) +
                       obj("display", "GAIN_DSPY", {10, 60, 60, 20}) +
                       obj("display", "GAIN_DSPY", {200, 60, 60, 20}));
    ASSERT_TRUE(b);
    tcFakeMap map({{0x3100, preset(5, 0, 20)}});
    tsScreenContext ctx;
    ctx.map = &map;
    static const tsCtrlName names[] = {{1, "GAIN_KNOB"}, {2, "GAIN_DSPY"}, {0, nullptr}};
    static const tsCtrlKnob knobs[] = {{1, 2, 0x3100, "dB"}, {CTRL_END, 0, 0, nullptr}};
    tsCtrlTables t;
    t.names = names;
    t.knobs = knobs;
    tcTestScreen s(*b, "TEST", ctx, t);
    s.setup();
    s.show(true);

    const auto knobs_of = b->find_objects("GAIN_KNOB");
    const auto displays = b->find_objects("GAIN_DSPY");
    ASSERT_EQ(s.objects_of(1).size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(knobs_of[size_t(i)]->value(), 5);
        EXPECT_EQ(knobs_of[size_t(i)]->maximum(), 20);
        EXPECT_EQ(text(displays[size_t(i)]), "v5");
    }

    knob(knobs_of[1])->step(3); // the user turns the second one
    EXPECT_EQ(map.value(0x3100), 8u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(knobs_of[size_t(i)]->value(), 8) << i;
        EXPECT_EQ(text(displays[size_t(i)]), "v8") << i;
    }

    map.m_p[0x3100].value = 12; // the processor reports a change
    b->setting_changed(0x3100, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(knobs_of[size_t(i)]->value(), 12) << i;
        EXPECT_EQ(text(displays[size_t(i)]), "v12") << i;
    }
}

// An incoming change redraws the bound knob and its display on the screen's own channel only,
// and writes nothing back (no echo to the processor).
TEST(ControlGroup, SettingChangedRedrawsWithoutWriting) {
    tsSkin skin;
    auto b = skin.load(
        obj("knob", "K_KNOB", {10, 10, 40, 40}) + obj("display", "K_DSPY", {10, 60, 60, 20}) +
        obj("knob", "G_KNOB", {100, 10, 40, 40}) + obj("display", "G_DSPY", {100, 60, 60, 20}));
    ASSERT_TRUE(b);
    tcFakeMap map({{0x3100, preset(1, 0, 50)}, {0x0203, global(2, 0, 50)}});
    tsScreenContext ctx;
    ctx.map = &map;
    static const tsCtrlName names[] = {
        {1, "K_KNOB"}, {2, "K_DSPY"}, {3, "G_KNOB"}, {4, "G_DSPY"}, {0, nullptr}};
    static const tsCtrlKnob knobs[] = {
        {1, 2, 0x3100, "dB"}, {3, 4, 0x0203, "Hz"}, {CTRL_END, 0, 0, nullptr}};
    tsCtrlTables t;
    t.names = names;
    t.knobs = knobs;
    tcTestScreen s(*b, "TEST", ctx, t);
    s.setup();
    s.show(true);
    tcGuiObject* k = s.object_of(1);
    tcGuiObject* d = s.object_of(2);

    map.m_p[0x3100].value = 33;
    b->setting_changed(0x3100, 1); // another channel: not shown here
    EXPECT_EQ(text(d), "v1");
    b->setting_changed(0x3100, 0);
    EXPECT_EQ(text(d), "v33");
    EXPECT_EQ(k->value(), 33);

    map.m_p[0x0203].value = 44;
    b->global_changed(0x0203);
    EXPECT_EQ(text(s.object_of(4)), "v44");
    EXPECT_EQ(s.object_of(3)->value(), 44);
    EXPECT_EQ(map.writes, 0);
}

// A knombo bound to a global whose minimum is 5 stores 5 + index and shows the choice.
TEST(ControlGroup, KnomboStoresMinimumPlusIndex) {
    tsSkin skin;
    auto b = skin.load(obj("knombo", "MODE_KNOB", {10, 10, 40, 40}) +
                       obj("display", "MODE_DSPY", {10, 60, 80, 20}));
    ASSERT_TRUE(b);
    tcFakeMap map({{0x0205, global(6, 5, 9)}});
    tsScreenContext ctx;
    ctx.map = &map;
    static const tsCtrlName names[] = {{1, "MODE_KNOB"}, {2, "MODE_DSPY"}, {0, nullptr}};
    static const tsCtrlKnombo knombos[] = {{1, 2, 0, 0x0205}, {CTRL_END, 0, 0, 0}};
    tsCtrlTables t;
    t.names = names;
    t.knombos = knombos;
    tcTestScreen s(*b, "TEST", ctx, t);
    s.choices[1] = "a;b;c;d;e";
    s.setup();
    s.show(true);
    auto* k = static_cast<tcGuiKnombo*>(s.object_of(1));
    EXPECT_EQ(k->committed(), 1) << "value 6 is index 1";
    EXPECT_EQ(text(s.object_of(2)), "b");

    k->commit(3, true); // the user selects the fourth choice
    EXPECT_EQ(map.value(0x0205), 8u);
    EXPECT_EQ(text(s.object_of(2)), "d");
    EXPECT_EQ(static_cast<tcGuiDisplay*>(s.object_of(2))->display_state(), 0);
}

// Combo values: a list (drop or roll) reports its index, stored as minimum + index; a user
// combo reports a step, added to the value and never below 0.
TEST(ControlGroup, ComboModes) {
    const struct {
        int mode;
        uint32_t start;
        int reported;
        uint32_t stored;
    } rows[] = {
        {CTRL_COMBO_USER, 1, -3, 0},
        {CTRL_COMBO_USER, 1, 2, 3},
        {CTRL_COMBO_DROP, 15, 2, 12},
        {CTRL_COMBO_ROLL, 15, 0, 10},
    };
    tsSkin skin;
    auto b = skin.load(obj("combo", "C_CMB", {10, 10, 100, 20}));
    ASSERT_TRUE(b);
    for (const auto& r : rows) {
        tcFakeMap map({{0x3300, preset(r.start, 10, 20)}});
        if (r.mode == CTRL_COMBO_USER)
            map.m_p[0x3300].min = 0;
        tsScreenContext ctx;
        ctx.map = &map;
        static const tsCtrlName names[] = {{1, "C_CMB"}, {0, nullptr}};
        const tsCtrlCombo combos[] = {{1, 0x3300, r.mode, nullptr}, {CTRL_END, 0, 0, nullptr}};
        tsCtrlTables t;
        t.names = names;
        t.combos = combos;
        tcTestScreen s(*b, "TEST", ctx, t);
        s.setup();
        EXPECT_EQ(static_cast<tcGuiCombo*>(s.object_of(1))->mode(), r.mode);
        s.combo_select_callback(1, r.reported);
        EXPECT_EQ(map.value(0x3300), r.stored) << "mode " << r.mode << " step " << r.reported;
    }
}

// Bindings declared by the skin: the screen named in "page" takes them, the parameter comes
// by name, and the object gets an id of its own beyond the tables' ranges.
TEST(ControlGroup, SkinDeclaredBindings) {
    tsSkin skin;
    auto b = skin.load(
        obj("combo", "X_CMB", {10, 10, 100, 20}) + obj("checkbox", "X_CHK", {10, 40, 20, 20}) +
        obj("knob", "X_KNOB", {10, 70, 40, 40}) + obj("display", "X_DSPY", {60, 70, 60, 20}) +
        "<control_combo id=\"X_CMB\" setting=\"Mode\" type=\"user\" page=\"TEST\"/>"
        "<control_cbox id=\"X_CHK\" setting=\"Enable\" page=\"TEST\"/>"
        "<control_knob id=\"X_KNOB\" display_id=\"X_DSPY\" setting=\"Drive\" "
        "page=\"TEST\"/>"
        "<control_knob id=\"X_DSPY\" setting=\"Drive\" page=\"OTHER\"/>");
    ASSERT_TRUE(b);
    tcFakeMap map({{0x3301, preset(1, 0, 9, "Mode")},
                   {0x3302, preset(0, 0, 1, "Enable")},
                   {0x3303, preset(4, 0, 30, "Drive")}});
    tsScreenContext ctx;
    ctx.map = &map;
    tcTestScreen s(*b, "TEST", ctx, tsCtrlTables{});
    s.setup();
    s.show(true);

    const int combo = s.control_id("X_CMB");
    EXPECT_EQ(combo, tcGUIBenchObject::DECL_ID_BASE + b->find_object("X_CMB")->serial());
    s.combo_select_callback(combo, -3);
    EXPECT_EQ(map.value(0x3301), 0u);

    static_cast<tcGuiStated*>(s.object_of(s.control_id("X_CHK")))->set_state(1);
    s.checkbox_toggle_callback(s.control_id("X_CHK"), 1);
    EXPECT_EQ(map.value(0x3302), 1u);

    const int k = s.control_id("X_KNOB");
    EXPECT_EQ(s.object_of(k)->maximum(), 30);
    knob(s.object_of(k))->step(2);
    EXPECT_EQ(map.value(0x3303), 6u);
    EXPECT_EQ(text(b->find_object("X_DSPY")), "v6");
}

// A region attaches only the objects inside it that carry its prefix ("AGC_" or "AGC::") and
// that no other group has bound by name; a later binding by name takes an object over.
TEST(ControlGroup, RegionAttachesItsPrefixOnly) {
    tsSkin skin;
    auto b = skin.load("<region id=\"AGC_MASTER_DRAW\" x=\"0\" y=\"0\" w=\"200\" h=\"200\"/>" +
                       obj("label", "AGC_TITLE", {10, 10, 50, 20}) + "<container id=\"AGC\">" +
                       obj("frame", "BOX", {10, 40, 50, 20}) + "</container>" +
                       obj("label", "HOME_TITLE", {10, 70, 50, 20}) +
                       obj("label", "AGC_OUTSIDE", {250, 10, 50, 20}) +
                       obj("label", "AGC_OWNED", {10, 100, 50, 20}) +
                       obj("label", "AGCX_NAME", {10, 130, 50, 20}));
    ASSERT_TRUE(b);
    tsScreenContext ctx;
    static const tsCtrlName other_names[] = {{7, "AGC_OWNED"}, {0, nullptr}};
    tsCtrlTables ot;
    ot.names = other_names;
    tcTestScreen other(*b, "OTHER", ctx, ot);
    other.setup();

    static const tsCtrlName names[] = {{1, "AGC_MASTER_DRAW"}, {0, nullptr}};
    tsCtrlTables t;
    t.names = names;
    tcTestScreen s(*b, "AGC", ctx, t);
    s.setup();
    QStringList got;
    for (tcGuiObject* o : s.region_objects(1))
        got << o->name();
    EXPECT_EQ(got, QStringList({"AGC_TITLE", "AGC::BOX"}));
    EXPECT_TRUE(other.owns(b->find_object("AGC_OWNED")));

    // Showing and hiding the region touches its objects only while the screen is shown.
    s.show_region(1, true);
    EXPECT_FALSE(b->find_object("AGC_TITLE")->visible());
    s.show(true);
    EXPECT_TRUE(b->find_object("AGC_TITLE")->visible());
    EXPECT_FALSE(b->find_object("HOME_TITLE")->visible());
    s.show_region(1, false);
    EXPECT_FALSE(b->find_object("AGC::BOX")->visible());

    // A third group naming AGC_TITLE takes it over; the region lets it go.
    static const tsCtrlName third_names[] = {{9, "AGC_TITLE"}, {0, nullptr}};
    tsCtrlTables tt;
    tt.names = third_names;
    tcTestScreen third(*b, "THIRD", ctx, tt);
    third.setup();
    EXPECT_TRUE(third.owns(b->find_object("AGC_TITLE")));
    EXPECT_EQ(s.region_objects(1).size(), 1u);
    EXPECT_EQ(b->find_object("AGC_TITLE")->control_id(), 9);
}

namespace {

// Tweeker 1 moves a float parameter relatively: value = start + position offset. Its range
// ends at 3.5, so from position 1 (value 1.5) the positions 0..3 fit and 4 clips.
const char* k_tweeker_map = R"(<?xml version="1.0"?>
<sgmap mapver="1" product="N8" sgmapver="1.0">
  <sid name="DRIVE" id="3100"/>
  <map table="1" name="Punch" numsteps="5">
    <label text="P0"/><label text="P1"/><label text="P2"/><label text="P3"/><label text="P4"/>
    <adj sid="DRIVE" type="relative" val="0,1,2,3,4"/>
  </map>
</sgmap>
)";

} // namespace

// A tweeker knob turned towards a position that would push its relative link out of range
// moves one step from where it was instead; when that clips too it stays put.
TEST(ControlGroup, TweekerStopsShortOrStaysPut) {
    QTemporaryDir dir;
    QByteArray bytes = k_tweeker_map;
    tcRc4 rc4(tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
    rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    ASSERT_TRUE(n8test::write_file(dir.filePath("map.bin"), bytes));
    tcSgMaps sg(dir.filePath("map.bin"), dir.filePath("map.log"));
    ASSERT_EQ(sg.load_map(), 0);

    tsSkin skin;
    auto b = skin.load(obj("knob", "TWEEKER_00_KNOB", {10, 10, 40, 40}) +
                       obj("display", "TWEEKER_00_DSPY", {10, 60, 60, 20}) +
                       obj("label", "TWEEKER_00_LABEL", {10, 90, 60, 20}));
    ASSERT_TRUE(b);
    tsParam drive = preset_float(1.5f, 0.0f, 3.5f);
    tcFakeMap map({{0x3000, preset(1, 0, 4)}, {0x3100, drive}});
    tsScreenContext ctx;
    ctx.map = &map;
    ctx.sg = &sg;
    static const tsCtrlName names[] = {
        {1, "TWEEKER_00_KNOB"}, {2, "TWEEKER_00_DSPY"}, {3, "TWEEKER_00_LABEL"}, {0, nullptr}};
    static const tsCtrlTweeker tweekers[] = {{1, 1, 2, 3, 0x3000}, {CTRL_END, 0, 0, 0, 0}};
    tsCtrlTables t;
    t.names = names;
    t.tweekers = tweekers;
    tcTestScreen s(*b, "TEST", ctx, t);
    s.setup();
    s.show(true);
    tcGuiObject* k = s.object_of(1);
    EXPECT_EQ(text(s.object_of(3)), "Punch");
    EXPECT_EQ(k->maximum(), 4);
    EXPECT_EQ(k->value(), 1);
    EXPECT_EQ(text(s.object_of(2)), "P1");

    // 1 -> 4 clips: one step, to 2.
    s.knob_change_callback(1, 4);
    EXPECT_EQ(map.value(0x3000), 2u);
    EXPECT_FLOAT_EQ(map.m_p[0x3100].fvalue, 2.5f);
    EXPECT_EQ(k->value(), 2);
    EXPECT_EQ(text(s.object_of(2)), "P2");

    // 2 -> 3 fits.
    knob(k)->step(1);
    EXPECT_EQ(map.value(0x3000), 3u);
    EXPECT_FLOAT_EQ(map.m_p[0x3100].fvalue, 3.5f);

    // 3 -> 4 clips and so does the one step: it stays put, knob included.
    const int writes = map.writes;
    knob(k)->step(1);
    EXPECT_EQ(map.value(0x3000), 3u);
    EXPECT_FLOAT_EQ(map.m_p[0x3100].fvalue, 3.5f);
    EXPECT_EQ(k->value(), 3);
    EXPECT_EQ(text(s.object_of(2)), "P3");
    EXPECT_LE(map.writes - writes, 1) << "at most the tweeker's own unchanged position";
}
