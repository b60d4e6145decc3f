// The guarded value door passes every read of the door it wraps through unchanged. Every
// operation of the door base is pure, so a read added to the base without a forwarder in the
// door (or a case here) stops this file from compiling; the table below then checks that each
// forwarder asks the inner door with the caller's arguments and hands its answer back.

#include "tcEditDoor.h"
#include "tcEditHistory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Answers every read with a value made of the operation's name and its arguments, and
// remembers the last operation asked.
class tcProbeDoor : public tcGSVmapBase {
public:
    // Mutable because the reads that set it are const in the base. The test empties it before each
    // read through the door, so it stays empty if the door answers without asking the probe.
    mutable std::string last;

    // In this and the other reads the comma runs note() first and returns the right operand. Only
    // id 7 gives true here, so a door that passes on a wrong id answers false.
    bool is_preset(uint16_t id) const override { return note("is_preset"), id == 7; }
    bool is_global(uint16_t id) const override { return note("is_global"), id == 7; }
    uint16_t id_by_name(const char* name) const override {
        // The answer depends on the name's length, so the caller's string has to arrive:
        // "AGC_DRIVE" has 9 characters and gives 49.
        return note("id_by_name"), uint16_t(std::string(name).size() + 40);
    }
    // Each integer read adds its own offset to the id, so a forwarder wired to the wrong operation
    // returns a wrong number as well as a wrong name. Id 11 gives 12 here, 13 from preset_int and
    // 21 from global_max.
    int preset_type(uint16_t id) const override { return note("preset_type"), id + 1; }
    // The id is not part of the answer, so for the two name reads the table checks the operation
    // and the text but not the id passed on.
    const char* preset_name(uint16_t) const override { return note("preset_name"), "name"; }
    tcGString preset_text(uint16_t id) const override {
        return note("preset_text"), tc_format("preset_text %u", id);
    }
    uint32_t preset_int(uint16_t id) const override { return note("preset_int"), id + 2u; }
    uint32_t preset_min(uint16_t id) const override { return note("preset_min"), id + 3u; }
    uint32_t preset_max(uint16_t id) const override { return note("preset_max"), id + 4u; }
    // The setters must exist because the base declares them pure. They leave the last operation
    // alone, since the table holds reads only.
    int set_preset_int(uint16_t, uint32_t) override { return 0; }
    // Halves and quarters are exact in binary, so id 11 gives 11.5, 11.25 and 11.75 from the three
    // float reads, and their texts compare without rounding trouble.
    float preset_float(uint16_t id) const override { return note("preset_float"), id + 0.5f; }
    float preset_float_min(uint16_t id) const override {
        return note("preset_float_min"), id + 0.25f;
    }
    float preset_float_max(uint16_t id) const override {
        return note("preset_float_max"), id + 0.75f;
    }
    int set_preset_float(uint16_t, float) override { return 0; }
    bool preset_bool(uint16_t id) const override { return note("preset_bool"), id == 7; }
    int set_preset_bool(uint16_t, bool) override { return 0; }
    uint32_t preset_current(uint16_t id) const override { return note("preset_current"), id + 5u; }
    int set_preset_current(uint16_t, uint32_t) override { return 0; }
    int global_type(uint16_t id) const override { return note("global_type"), id + 6; }
    const char* global_name(uint16_t) const override { return note("global_name"), "gname"; }
    tcGString global_text(uint16_t id) const override {
        return note("global_text"), tc_format("global_text %u", id);
    }
    uint32_t global_int(uint16_t id) const override { return note("global_int"), id + 7u; }
    uint32_t global_min(uint16_t id) const override { return note("global_min"), id + 8u; }
    bool global_bool(uint16_t id) const override { return note("global_bool"), id == 7; }
    int set_global_bool(uint16_t, bool) override { return 0; }
    uint32_t global_current(uint16_t id) const override { return note("global_current"), id + 9u; }
    uint32_t global_max(uint16_t id) const override { return note("global_max"), id + 10u; }
    int set_global_current(uint16_t, uint32_t) override { return 0; }
    // Both arguments go into the text, so a door that swaps them is caught: "pv 11 42" would
    // become "pv 42 11".
    tcGString preset_value_text(uint16_t id, uint32_t v) const override {
        return note("preset_value_text"), tc_format("pv %u %u", id, v);
    }
    tcGString global_value_text(uint16_t id, uint32_t v) const override {
        return note("global_value_text"), tc_format("gv %u %u", id, v);
    }
    int tweeker_page() const override { return note("tweeker_page"), 3; }

private:
    // Const so that the const reads can call it.
    void note(const char* op) const { last = op; }
};

// Runs each table entry twice, on the probe for the expected text and on the door for the actual
// one, then checks which operation the probe heard last.
TEST(EditDoor, PassesEveryReadOnWithItsAnswer) {
    tcProbeDoor probe;
    tcEditHistory history;
    tcEditDoor door(probe, history);
    // Both objects are seen as the base, so one function per entry serves the two and each call
    // goes through the virtual operation.
    const tcGSVmapBase& d = door;
    const tcGSVmapBase& p = probe;
    // Each read through the door and straight from the probe, as text.
    struct tsRead {
        const char* op;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        std::string (*read)(const tcGSVmapBase&);
    };
// The expression names its door m, the lambda's parameter. Starting from an empty std::string lets
// numbers turned to text and C strings share one form, and copies the characters before a
// temporary tcGString behind c_str() is destroyed.
#define N8_READ(op, expr)                                                                          \
    tsRead {                                                                                       \
        op, [](const tcGSVmapBase& m) { return std::string() + expr; }                             \
    }
    // The yes/no reads ask id 7, the one id the probe answers true for. The two value texts use
    // different ids and values, so their arguments cannot be mixed up unnoticed.
    const tsRead reads[] = {
        N8_READ("is_preset", std::to_string(m.is_preset(7))),
        N8_READ("is_global", std::to_string(m.is_global(7))),
        N8_READ("id_by_name", std::to_string(m.id_by_name("AGC_DRIVE"))),
        N8_READ("preset_type", std::to_string(m.preset_type(11))),
        N8_READ("preset_name", m.preset_name(11)),
        N8_READ("preset_text", m.preset_text(11).c_str()),
        N8_READ("preset_int", std::to_string(m.preset_int(11))),
        N8_READ("preset_min", std::to_string(m.preset_min(11))),
        N8_READ("preset_max", std::to_string(m.preset_max(11))),
        N8_READ("preset_float", std::to_string(m.preset_float(11))),
        N8_READ("preset_float_min", std::to_string(m.preset_float_min(11))),
        N8_READ("preset_float_max", std::to_string(m.preset_float_max(11))),
        N8_READ("preset_bool", std::to_string(m.preset_bool(7))),
        N8_READ("preset_current", std::to_string(m.preset_current(11))),
        N8_READ("global_type", std::to_string(m.global_type(11))),
        N8_READ("global_name", m.global_name(11)),
        N8_READ("global_text", m.global_text(11).c_str()),
        N8_READ("global_int", std::to_string(m.global_int(11))),
        N8_READ("global_min", std::to_string(m.global_min(11))),
        N8_READ("global_bool", std::to_string(m.global_bool(7))),
        N8_READ("global_current", std::to_string(m.global_current(11))),
        N8_READ("global_max", std::to_string(m.global_max(11))),
        N8_READ("preset_value_text", m.preset_value_text(11, 42).c_str()),
        N8_READ("global_value_text", m.global_value_text(12, 43).c_str()),
        N8_READ("tweeker_page", std::to_string(m.tweeker_page())),
    };
#undef N8_READ
    for (const tsRead& r : reads) {
        SCOPED_TRACE(r.op);
        // This direct read also sets the probe's last operation, so it must come before the clear
        // below. Otherwise the name check would pass even if the door never called the probe.
        const std::string want = r.read(p);
        probe.last.clear();
        EXPECT_EQ(r.read(d), want);
        // Compares the characters, as one side is a std::string. Equal answers alone would not
        // show that the right operation was asked.
        EXPECT_EQ(probe.last, r.op) << "the door did not ask the door it wraps";
    }
    EXPECT_FALSE(history.step_open()) << "a read is no edit";
}

} // namespace
