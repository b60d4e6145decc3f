/*
 * Feeds the map loader small enciphered documents and checks what it reads, what it logs and what
 * a chosen position does to the parameters. The loading tests write a file into a temporary
 * directory, build a tcSgMaps on that file and a log path, call load_map and then look at the
 * result or the log. Building and applying links needs no file: those tests call static methods,
 * with a FakeMap in place of the parameter store. A failed load has to leave the map empty, with
 * map version 1.
 */
#include "tcGSVmapBase.h"
#include "tcRc4.h"
#include "tcSgMaps.h"

#include "n8test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {
// A value door over a few float, int and bool parameters.
class FakeMap : public tcGSVmapBase {
public:
    // min and max limit nothing in this class; they are only reported to the code under test.
    struct Param {
        float value = 0, min = 0, max = 0;
    };
    // An id needs an entry here before it is read or written as a float, since at() throws on a
    // missing key. Missing ints and bools answer 0 and false instead.
    std::map<uint16_t, Param> floats;
    std::map<uint16_t, uint32_t> ints;
    std::map<uint16_t, bool> bools;
    // Goes up with each write of a preset int, float or bool, so a test can show that a refused
    // move wrote nothing.
    int writes = 0;

    bool is_preset(uint16_t) const override { return true; }
    bool is_global(uint16_t) const override { return false; }
    int preset_type(uint16_t) const override { return 1; }
    const char* preset_name(uint16_t) const override { return ""; }
    tcGString preset_text(uint16_t) const override { return {}; }
    uint32_t preset_int(uint16_t id) const override {
        auto it = ints.find(id);
        return it == ints.end() ? 0 : it->second;
    }
    uint32_t preset_min(uint16_t) const override { return 0; }
    uint32_t preset_max(uint16_t) const override { return 100; }
    int set_preset_int(uint16_t id, uint32_t v) override {
        ++writes;
        ints[id] = v;
        return 0;
    }
    float preset_float(uint16_t id) const override { return floats.at(id).value; }
    float preset_float_min(uint16_t id) const override { return floats.at(id).min; }
    float preset_float_max(uint16_t id) const override { return floats.at(id).max; }
    // Stores the value without clamping, so a move past the maximum would show in the stored
    // number.
    int set_preset_float(uint16_t id, float v) override {
        ++writes;
        floats.at(id).value = v;
        return 0;
    }
    // count comes first because at() would throw for an id that was never written.
    bool preset_bool(uint16_t id) const override { return bools.count(id) && bools.at(id); }
    int set_preset_bool(uint16_t id, bool v) override {
        ++writes;
        bools[id] = v;
        return 0;
    }
    uint32_t preset_current(uint16_t id) const override { return preset_int(id); }
    int set_preset_current(uint16_t id, uint32_t v) override { return set_preset_int(id, v); }
    int global_type(uint16_t) const override { return 0; }
    const char* global_name(uint16_t) const override { return ""; }
    tcGString global_text(uint16_t) const override { return {}; }
    uint32_t global_int(uint16_t) const override { return 0; }
    uint32_t global_min(uint16_t) const override { return 0; }
    bool global_bool(uint16_t) const override { return false; }
    int set_global_bool(uint16_t, bool) override { return -1; }
    uint32_t global_current(uint16_t) const override { return 0; }
    uint32_t global_max(uint16_t) const override { return 0; }
    int set_global_current(uint16_t, uint32_t) override { return -1; }
    uint16_t id_by_name(const char*) const override { return NO_ID; }
    tcGString preset_value_text(uint16_t, uint32_t) const override { return {}; }
    tcGString global_value_text(uint16_t, uint32_t) const override { return {}; }
    int tweeker_page() const override { return 0; }
};

class SgMapsTest : public ::testing::Test {
protected:
    // Each test gets a new fixture and with it a new directory, so neither file exists when a test
    // starts.
    QString map_path() const { return m_tmp.filePath("n8_sgmap.bin"); }
    QString log_path() const { return m_tmp.filePath("n8_sgmap.log"); }
    // Writes the document enciphered as shipped files are.
    void write_map(const QByteArray& xml) {
        // The cipher works in place, so a copy is enciphered and the caller's document stays as it
        // was.
        QByteArray bytes = xml;
        // RC4 combines the data with a key stream, so enciphering and deciphering are the same
        // operation. The stream moves on with each byte, which is why each file needs a cipher
        // object that starts from the key again.
        tcRc4 rc4(tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
        rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
        // An ASSERT in a helper returns from the helper only; the test itself goes on and then
        // fails at its own checks.
        ASSERT_TRUE(n8test::write_file(map_path(), bytes));
    }
    QString log() const { return QString::fromUtf8(n8test::read_file(log_path())); }
    QTemporaryDir m_tmp;
};

// Beside plain entries the document holds the odd cases checked below: a sid name that is not
// defined, an element the loader does not know, a table number above 50 and fewer labels than
// steps.
const char* kGoodMap = R"(<?xml version="1.0"?>
<sgmap mapver="1A" product="N8" sgmapver="2.3">
  <sid name="BASS_DRIVE" id="3100"/>
  <sid name="BASS_THRESH" id="3101"/>
  <sid name="STEREO_ENH" id="3102"/>
  <map table="3" name="Bass Punch" offset="-5" numsteps="3" skinlabel="1">
    <label text="Soft"/>
    <label text="Firm"/>
    <adj sid="BASS_DRIVE" type="relative" val="0,1,2"/>
    <adj sid="BASS_THRESH" type="absolute" min="-6" max="-2"/>
    <adj sid="STEREO_ENH" type="boolean" val="0,1,1"/>
    <adj sid="NOBODY" type="absolute" val="1,2,3"/>
    <future thing="1"><adj sid="BASS_DRIVE" type="absolute" val="9,9,9"/></future>
  </map>
  <map table="51" name="Lost"/>
  <group tag="g1" name="Styles">
    <other tag="o" name="Other"/>
    <member tag="m1" name="Rock"><setting sid="BASS_DRIVE" value="2.5"/></member>
  </group>
</sgmap>
)";
} // namespace

TEST_F(SgMapsTest, LoadsTheWholeGrammar) {
    write_map(kGoodMap);
    tcSgMaps maps(map_path(), log_path());
    ASSERT_EQ(maps.load_map(), 0) << log().toStdString();
    // mapver is read as hexadecimal: 1A is 16 + 10 = 26.
    EXPECT_EQ(maps.map_version(), 26);
    EXPECT_EQ(maps.product(), "N8");
    EXPECT_EQ(maps.map_file_version(), "2.3");
    EXPECT_EQ(maps.sid_id("BASS_THRESH"), 0x3101);
    EXPECT_EQ(maps.sid_id("bass_thresh"), 0) << "names compare exactly";

    const tsSgMap* t3 = maps.tweeker(0, 3);
    ASSERT_NE(t3, nullptr);
    EXPECT_EQ(t3->title, "Bass Punch");
    EXPECT_TRUE(t3->hide_title);
    EXPECT_EQ(t3->numsteps, 3);
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(t3->links.size(), 4u) << "the adj inside an unknown element is skipped";
    EXPECT_EQ(t3->links[2].bytes, (std::vector<uint8_t>{0, 1, 1}));
    // A link with an undefined name is kept in its place with id 0, so the links keep the order
    // and number of the document.
    EXPECT_EQ(t3->links[3].id, 0) << "unknown sid name";
    // The two labels cover positions 0 and 1. Position 2 has none and shows 2 + (-5) = -3.
    EXPECT_EQ(tcSgMaps::position_text(*t3, 1), "Firm");
    EXPECT_EQ(tcSgMaps::position_text(*t3, 2), "-3") << "past the labels: p + offset";

    // Undefined entries exist with their defaults; numbers outside 1..50 do not.
    const tsSgMap* t1 = maps.tweeker(0, 1);
    ASSERT_NE(t1, nullptr);
    EXPECT_TRUE(t1->title.empty());
    // An entry has 11 steps unless the document gives numsteps.
    EXPECT_EQ(t1->numsteps, 11);
    EXPECT_EQ(maps.tweeker(0, 51), nullptr);
    EXPECT_EQ(maps.tweeker(1, 3), nullptr);

    ASSERT_EQ(maps.groups().size(), 1u);
    EXPECT_TRUE(maps.groups()[0].has_other);
    // The other element sets the flag above and does not become a member, so only Rock is counted.
    ASSERT_EQ(maps.groups()[0].members.size(), 1u);
    EXPECT_EQ(maps.groups()[0].members[0].settings[0].id, 0x3100);
    EXPECT_FLOAT_EQ(maps.groups()[0].members[0].settings[0].value, 2.5f);
}

TEST_F(SgMapsTest, MapVersionIsHexClampedAndNeverZero) {
    // The upper limit is FFF, so FFFF is cut from 65535 to 4095. Zero and a text without hex
    // digits both become 1.
    const struct {
        const char* text;
        int version;
    } cases[] = {{"1A", 26}, {"FFFF", 4095}, {"0", 1}, {"zz", 1}, {"FFF", 4095}, {"7", 7}};
    for (const auto& c : cases) {
        // The product code has to be right here, or load_map would fail and the version would be 1
        // in each case.
        write_map(QByteArray("<sgmap product=\"N8\" mapver=\"") + c.text + "\"/>");
        tcSgMaps maps(map_path(), log_path());
        ASSERT_EQ(maps.load_map(), 0) << c.text;
        EXPECT_EQ(maps.map_version(), c.version) << c.text;
    }
}

TEST_F(SgMapsTest, FailuresAreLoggedAndLeaveTheMapEmpty) {
    {
        // No file has been written yet, so opening it fails.
        tcSgMaps maps(map_path(), log_path());
        EXPECT_EQ(maps.load_map(), -1);
        EXPECT_EQ(log(), "ERROR: could not open file: " + map_path() + "\n");
    }
    {
        // Parse error with the right product: only the parse error is logged.
        write_map("<sgmap product=\"N8\" mapver=\"5\"><map table=\"2\" name=\"X\"></sgmap>");
        tcSgMaps maps(map_path(), log_path());
        EXPECT_EQ(maps.load_map(), -1);
        // The block before wrote to the same log path, so this also shows that old messages do not
        // stay in the log from one load to the next.
        EXPECT_TRUE(log().startsWith("Parse error at line")) << log().toStdString();
        EXPECT_FALSE(log().contains("product"));
        // The start tag with mapver 5 comes before the error, and nothing of it may remain.
        EXPECT_EQ(maps.map_version(), 1) << "cleared";
    }
    {
        // Enciphered with another key: the deciphered bytes do not parse.
        QByteArray bytes = "<sgmap product=\"N8\" mapver=\"5\"/>";
        const uint8_t other[7] = {1, 2, 3, 4, 5, 6, 7};
        tcRc4 rc4(other, sizeof other);
        rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
        ASSERT_TRUE(n8test::write_file(map_path(), bytes));
        tcSgMaps maps(map_path(), log_path());
        EXPECT_EQ(maps.load_map(), -1);
        EXPECT_TRUE(log().contains("Parse error at line")) << log().toStdString();
        // Unlike the broken document above, this one gave no product code before the parse
        // stopped, so both messages are logged.
        EXPECT_TRUE(log().contains("ERROR: Missing product code\n"));
    }
    const struct {
        const char* xml;
        const char* text;
    } products[] = {
        {"<sgmap mapver=\"5\"/>", "ERROR: Missing product code\n"},
        {"<sgmap product=\"N9\" mapver=\"5\"/>", "ERROR: Invalid product code: N9\n"},
        // The file's text cannot forge a line of the log.
        {"<sgmap product=\"N8&#10;ERROR: forged\" mapver=\"5\"/>",
         "ERROR: Invalid product code: N8\\nERROR: forged\n"},
    };
    for (const auto& c : products) {
        write_map(c.xml);
        tcSgMaps maps(map_path(), log_path());
        EXPECT_EQ(maps.load_map(), -1);
        // The whole log is compared, so an extra message would fail as well. In the last document
        // the reference &#10; stands for a newline, which the log must show as a backslash and an
        // n within the same line.
        EXPECT_EQ(log(), c.text);
        EXPECT_EQ(maps.map_version(), 1);
    }
}

TEST(tcSgMapsLink, SpreadsListsAndModes) {
    using V = std::vector<float>;
    // By default there are five positions, a straight spread and no reversal, so each call below
    // names only what it is about.
    auto values = [](const char* type, const char* val, float min, float max,
                     const char* curve = "", int reverse = 0, int n = 5) {
        return tcSgMaps::build_link(7, type, val, min, max, curve, reverse, n);
    };
    // Without a list the values are spread evenly from min to max over the positions: (9 - 1) / 4
    // = 2 per step.
    EXPECT_EQ(values("absolute", "", 1, 9).values, (V{1, 3, 5, 7, 9}));
    EXPECT_EQ(values("absolute", "", 1, 9, "", 1).values, (V{9, 7, 5, 3, 1}));
    // On the log curve neighbouring values have a constant ratio: four steps from 1 to 10000 give
    // a factor of 10 each.
    const V logv = values("relative", "", 1, 10000, "log").values;
    const V expect_log{1, 10, 100, 1000, 10000};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(logv[i], expect_log[i], expect_log[i] * 1e-5f) << i;
    // A list is taken as written (reverse does not apply); missing entries stay 0.
    EXPECT_EQ(values("relative", "0.5,-1,2", 0, 0, "", 1).values, (V{0.5f, -1, 2, 0, 0}));
    // Entries beyond the number of positions are dropped.
    EXPECT_EQ(values("absolute", "1,2,3,4,5,6,7", 0, 0, "", 0, 3).values, (V{1, 2, 3}));
    // Type names compare exactly, so the capital letter leaves the link without a mode.
    EXPECT_EQ(values("Relative", "1,2", 0, 0).mode, SGADJ_NONE);
    // A nonzero entry counts as on, so 2 is stored as 1.
    EXPECT_EQ(values("boolean", "0,2,1,0,1", 0, 0).bytes, (std::vector<uint8_t>{0, 1, 1, 0, 1}));
    EXPECT_TRUE(values("absolute", "", 1, 9, "", 0, 0).values.empty());
}

TEST(tcSgMapsApply, RelativeAbsoluteBooleanAndTheClipGuard) {
    tsSgMap entry;
    // Matches the count given to build_link below, so each link has a value for each position.
    entry.numsteps = 3;
    entry.links.push_back(tcSgMaps::build_link(0x3100, "relative", "0,1,2", 0, 0, "", 0, 3));
    entry.links.push_back(tcSgMaps::build_link(0x3101, "absolute", "", -6, -2, "", 0, 3));
    entry.links.push_back(tcSgMaps::build_link(0x3102, "boolean", "0,1,1", 0, 0, "", 0, 3));
    FakeMap map;
    map.floats[0x3100] = {3.0f, -10.0f, 6.0f};
    map.floats[0x3101] = {0.0f, -20.0f, 0.0f};
    // Tables count from 1 and Tweekers from 00, so table 3 is 0x3000 + 2.
    const uint16_t param = tcSgMaps::tweeker_param(3);
    EXPECT_EQ(param, 0x3002);

    // No position is stored yet, so the move starts at 0. The relative link adds the difference of
    // its entries, 2 - 0, to 3 and gives 5. The absolute link, spread as -6, -4, -2, sets -2
    // whatever the value was before.
    ASSERT_EQ(tcSgMaps::apply(entry, 3, 2, map), 0);
    EXPECT_EQ(map.ints[param], 2u);
    EXPECT_FLOAT_EQ(map.floats[0x3100].value, 5.0f);
    EXPECT_FLOAT_EQ(map.floats[0x3101].value, -2.0f);
    EXPECT_TRUE(map.bools[0x3102]);

    // From position 2 to 0 the relative difference is 0 - 2, which takes 5 back to 3. This rests
    // on the position stored by the first move: without it apply could not know where the move
    // starts.
    ASSERT_EQ(tcSgMaps::apply(entry, 3, 0, map), 0);
    EXPECT_FLOAT_EQ(map.floats[0x3100].value, 3.0f) << "moving back restores the value";
    EXPECT_FLOAT_EQ(map.floats[0x3101].value, -6.0f);
    EXPECT_FALSE(map.bools[0x3102]);

    // At 4.5 dB a move from 0 to 2 would reach 6.5 dB, past the 6 dB maximum: refused whole.
    map.floats[0x3100].value = 4.5f;
    const int writes = map.writes;
    EXPECT_TRUE(tcSgMaps::would_clip(entry, 3, 2, map));
    // Position 1 adds only 1 and ends at 5.5, inside the range.
    EXPECT_FALSE(tcSgMaps::would_clip(entry, 3, 1, map));
    EXPECT_EQ(tcSgMaps::apply(entry, 3, 2, map), -1);
    // The links that would fit are not written either, and the position stays at 0. Otherwise the
    // stored position and the values would no longer belong together, and a later relative move
    // would start from the wrong place.
    EXPECT_EQ(map.writes, writes);
    EXPECT_EQ(map.ints[param], 0u);
    // Positions outside the entry are refused too.
    EXPECT_EQ(tcSgMaps::apply(entry, 3, 3, map), -1);
    // With three steps the positions run from 0 to 2, so both 3 and -1 fall outside.
    EXPECT_EQ(tcSgMaps::apply(entry, 3, -1, map), -1);
}
