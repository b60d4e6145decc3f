// The MPX / outputs screen: the four pages over one area, the SCA and V P-P swaps, the HD
// delay arithmetic with its 10 s clamp, the AoIP stream entries and the receiver block.

#include "screens_table_skin.h"
#include "tcControlGroupInput.h"
#include "tcControlGroupMpx.h"
#include "tcGuiEditBox.h"
#include "tcGuiKnob.h"
#include "tcGuiMeter.h"
#include "tcRc4.h"
#include "tcSgMaps.h"
#include "tcTouchy.h"

#include "n8test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace screentest;

namespace {

using M = tcControlGroupMpx;

// Derives the parameters from the screen's own tables, so a control added there gets a backing
// value without a change here. The explicit entries at the end must come after the loops, since
// they replace any default range the loops gave the same id.
std::map<uint16_t, tsParam> mpx_params() {
    std::map<uint16_t, tsParam> m;
    const tsCtrlTables& t = M::static_tables();
    for (const tsCtrlKnob* r = t.knobs; r->knob_id != CTRL_END; ++r) {
        // A zero param means the knob is bound to nothing. Ids from 0x3000 up become presets,
        // lower ones globals.
        if (r->param)
            m[uint16_t(r->param)] = r->param >= 0x3000 ? preset(50, 0, 100) : global(50, 0, 100);
    }
    for (const tsCtrlKnombo* r = t.knombos; r->knombo_id != CTRL_END; ++r) {
        // A row without a preset id is bound to a global instead.
        if (r->preset_id)
            m[r->preset_id] = preset(0, 0, 1);
        else
            m[r->global_id] = global(0, 0, 4);
    }
    m[0x0200] = global(0, 0, 0xFFFFFFFF);
    m[M::GLOBAL_DELAY_SAMPLES] = global(0, 0, M::DELAY_MAX_SAMPLES);
    m[M::GLOBAL_MC_ADDR] = global(0xEFC0BF00, 0xEF000000, 0xEFFFFFFE);
    // Minimum and maximum are equal, so 50100 is the one port that the entry check can accept; the
    // packet type below is fixed at 100 in the same way.
    m[M::GLOBAL_MC_PORT] = global(50100, 50100, 50100);
    m[M::GLOBAL_MC_TYPE] = global(100, 100, 100);
    return m;
}

// Decorations of page 2 and of every page, beside the table's objects.
QByteArray mpx_skin() {
    // Nested containers prefix the names of what they hold, so the tests find these labels as
    // MPX::TITLE and MPX::DLY::CAPTION.
    return skin_from_tables(M::static_tables()) + "<container id=\"MPX\">" +
           obj("label", "TITLE", {300, 250, 60, 14}) + "<container id=\"DLY\">" +
           obj("label", "CAPTION", {300, 270, 60, 14}) + "</container></container>\n";
}

// The member order matters: destruction runs backwards, so the screen goes before the bench it
// refers to, and the map that ctx points to goes last.
struct tsMpx {
    tcFakeMap map{mpx_params()};
    tsScreenContext ctx;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<M> screen;

    tsMpx() {
        ctx.map = &map;
        bench = skin.load(mpx_skin());
        // If the skin fails to load, screen stays null as well; each test therefore asserts bench
        // first.
        if (!bench)
            return;
        screen = std::make_unique<M>(*bench, ctx);
        screen->setup();
        screen->show(true);
    }
    int knob(const char* name) { return find(*bench, name)->value(); }
    // Calls the screen's callback directly, so what is tested is the screen's reaction and not the
    // mouse handling of the knob.
    void turn(int id, int value) { screen->knob_change_callback(id, value); }
    // Goes through the control itself, so the commit has to reach the screen by the normal
    // notification path.
    void knombo(const char* name, int index) {
        static_cast<tcGuiKnombo*>(find(*bench, name))->commit(index, true);
    }
};

} // namespace

// Samples to seconds, milliseconds and extra samples and back, in integers.
TEST(MpxScreen, HdDelayArithmetic) {
    // At 48 samples per millisecond, 100 samples are 2 ms and 4 extra, and 95999 are 1 s, 999 ms
    // (47952 samples) and 47 extra.
    const struct {
        uint32_t samples, secs, msecs, extra;
    } rows[] = {
        {0, 0, 0, 0},     {47, 0, 0, 47},      {48, 0, 1, 0},        {100, 0, 2, 4},
        {48000, 1, 0, 0}, {95999, 1, 999, 47}, {479999, 9, 999, 47}, {480000, 10, 0, 0},
    };
    for (const auto& r : rows) {
        const M::tsDelay d = M::split_delay(r.samples);
        EXPECT_EQ(d.secs, r.secs) << r.samples;
        EXPECT_EQ(d.msecs, r.msecs) << r.samples;
        EXPECT_EQ(d.extra, r.extra) << r.samples;
        // Joining the parts must give back the very same count, so no sample is lost to rounding.
        EXPECT_EQ(M::join_delay(r.secs, r.msecs, r.extra), r.samples);
    }
    // 480000 + 47952 + 47 is 527999, which is limited to 480000.
    EXPECT_EQ(M::join_delay(10, 999, 47), 480000u) << "past 10 s";
    // A single sample over the limit is clamped too.
    EXPECT_EQ(M::join_delay(10, 0, 1), 480000u);
}

// Turning one delay knob recomputes the samples from it and the other two; past 10 s the
// global holds 480000 and the knobs read 10, 0, 0.
TEST(MpxScreen, HdDelayKnobsClampAtTenSeconds) {
    tsMpx t;
    ASSERT_TRUE(t.bench);
    // Changing the table and then announcing it imitates a report from the processor; the knobs
    // must follow without being turned.
    t.map.m_p[M::GLOBAL_DELAY_SAMPLES].value = 479999;
    t.bench->global_changed(M::GLOBAL_DELAY_SAMPLES);
    EXPECT_EQ(t.knob("HDDELAY_SECS_KNOB"), 9);
    EXPECT_EQ(t.knob("HDDELAY_MSECS_KNOB"), 999);
    EXPECT_EQ(t.knob("HDDELAY_EXTRA_KNOB"), 47);
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_SECS_DSPY"), "9.0 S");
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_MSECS_DSPY"), "999 mS");
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_EXTRA_DSPY"), "47");
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_TOTSAMPLE_DSPY"), "v479999");
    // 479999 / 48000 is 9.99997916..., shown with six decimals here, whereas exactly ten seconds
    // has a text of its own below.
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_TOTTIME_DSPY"), "9.999979");

    t.turn(M::HDDELAY_SECS_KNOB, 10); // 10 s 999 ms 47
    EXPECT_EQ(t.map.value(M::GLOBAL_DELAY_SAMPLES), 480000u);
    EXPECT_EQ(t.knob("HDDELAY_SECS_KNOB"), 10);
    // The other two knobs must be redrawn from the clamped global, or they would still show 999
    // and 47.
    EXPECT_EQ(t.knob("HDDELAY_MSECS_KNOB"), 0);
    EXPECT_EQ(t.knob("HDDELAY_EXTRA_KNOB"), 0);
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_SECS_DSPY"), "10.0 S");
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_MSECS_DSPY"), "0 mS");
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_TOTTIME_DSPY"), "10.0000S");

    t.turn(M::HDDELAY_MSECS_KNOB, 500);
    EXPECT_EQ(t.map.value(M::GLOBAL_DELAY_SAMPLES), 480000u) << "still past 10 s";
    // The rejected 500 ms must not linger: 3 s alone is 144000 samples, while a remembered 500 ms
    // would give 168000.
    t.turn(M::HDDELAY_SECS_KNOB, 3);
    EXPECT_EQ(t.map.value(M::GLOBAL_DELAY_SAMPLES), 144000u);
    t.turn(M::HDDELAY_EXTRA_KNOB, 12);
    EXPECT_EQ(t.map.value(M::GLOBAL_DELAY_SAMPLES), 144012u);
    // One millisecond adds 48 samples to 144012, and the 12 extra samples are kept.
    t.turn(M::HDDELAY_MSECS_KNOB, 1);
    EXPECT_EQ(t.map.value(M::GLOBAL_DELAY_SAMPLES), 144060u);
}

// Every page fills the same area, so the regions overlap; each page still shows only its own
// objects (named controls and its container's decorations), the buttons and title always.
TEST(MpxScreen, PagesShowOnlyTheirObjects) {
    tsMpx t;
    ASSERT_TRUE(t.bench);
    // One object of each page, a decoration of page 2, and what every page shows.
    const char* per_page[M::PAGES][3] = {
        {"MPX_PROC_MODE_KNOB", "TWEEKER_38_KNOB", "MPX_SIDEBAND_MODE_DSPY"},
        {"MPX_OUT_ANA_SRC_KNOB", "FMO_FOLLOW_CHK", "MPX_FOLLOW_CHK"},
        {"HDDELAY_SECS_KNOB", "RADIO_RSSI_METER", "MPX::DLY::CAPTION"},
        {"CVIP_MPX_MCADDR_EDIT", "CVIP_MPX_ENABLE_KNOB", "CVIP_MPX_MCTYPE_EDIT"},
    };
    const char* buttons[M::PAGES] = {"MPX_PROC_SCA_BTN", "MPX_OUTPUT_BTN", "MPX_DLY_TEST_BTN",
                                     "MPX_CVIP_CFG_BTN"};
    // Checks all pages on each call, not just the current one, so an object left visible from the
    // page before is caught as well.
    auto expect_page = [&](int page) {
        EXPECT_EQ(t.screen->current_page(), page);
        for (int p = 0; p < M::PAGES; ++p) {
            for (const char* n : per_page[p])
                EXPECT_EQ(shown(*t.bench, n), p == page) << n << " on page " << page;
            // The button of the current page is in state 1 and the others in state 0.
            EXPECT_EQ(state_of(*t.bench, buttons[p]), p == page ? 1 : 0);
            EXPECT_TRUE(shown(*t.bench, buttons[p]));
        }
        EXPECT_TRUE(shown(*t.bench, "MPX::TITLE"));
        EXPECT_TRUE(shown(*t.bench, "MPX_PAGE_LABEL"));
    };
    expect_page(0);
    EXPECT_EQ(text_of(*t.bench, "MPX_PAGE_LABEL"), "STEREO GENERATOR & SCA");
    t.screen->select_page(2);
    expect_page(2);
    // Page changes also have to work through the button, not only through select_page.
    t.screen->button_push_callback(M::MPX_CVIP_CFG_BTN, QPoint());
    expect_page(3);
    // Page 4 is past the last one; the request is ignored and page 3 stays.
    t.screen->select_page(4);
    expect_page(3);

    // The page survives hiding; nothing of the screen shows while it is hidden.
    t.screen->show(false);
    EXPECT_FALSE(shown(*t.bench, "CVIP_MPX_MCADDR_EDIT"));
    EXPECT_FALSE(shown(*t.bench, "MPX_PROC_SCA_BTN"));
    // Selecting a page while the screen is hidden must only be remembered. Its objects appear with
    // the next show(true).
    t.screen->select_page(1);
    EXPECT_FALSE(shown(*t.bench, "MPX_OUT_ANA_SRC_KNOB"));
    t.screen->show(true);
    expect_page(1);
}

// On page 1 a flip of global 519, from the unit knombo or from the processor, swaps the dB and
// V P-P transmitter knobs at once; on other pages neither shows.
TEST(MpxScreen, OutputUnitSwapsTransmitterKnobs) {
    tsMpx t;
    ASSERT_TRUE(t.bench);
    // Checks both sets each time, since showing one set without hiding the other would leave two
    // knobs on the same setting.
    auto expect_vpp = [&](bool vpp) {
        for (const char* n : {"MPX_OUT_MPX_TX1_KNOB", "MPX_OUT_MPX_TX1_DSPY",
                              "MPX_OUT_MPX_TX2_KNOB", "MPX_OUT_MPX_TX2_DSPY"})
            EXPECT_EQ(shown(*t.bench, n), !vpp) << n;
        for (const char* n : {"MPX_OUT_MPX_TX1V_KNOB", "MPX_OUT_MPX_TX1V_DSPY",
                              "MPX_OUT_MPX_TX2V_KNOB", "MPX_OUT_MPX_TX2V_DSPY"})
            EXPECT_EQ(shown(*t.bench, n), vpp) << n;
        EXPECT_EQ(text_of(*t.bench, "MPX_OUT_MPX_TX1_LABEL"), vpp ? "TX 1 V P-P" : "TX 1 dBu");
    };
    EXPECT_FALSE(shown(*t.bench, "MPX_OUT_MPX_TX1_KNOB")) << "page 0";
    t.screen->select_page(M::PAGE_OUTPUT);
    expect_vpp(false);

    // The commit must both write the global and swap the knobs, with no separate report from the
    // processor.
    t.knombo("MPX_OUT_MPX_USE_TXV_KNOB", 1);
    EXPECT_EQ(t.map.value(M::GLOBAL_TX_VPP), 1u);
    expect_vpp(true);

    t.map.m_p[M::GLOBAL_TX_VPP].value = 0;
    t.bench->global_changed(M::GLOBAL_TX_VPP);
    expect_vpp(false);

    // The unit is V P-P when the page is left, so coming back must apply the unit again and not
    // simply show every object of the page.
    t.map.m_p[M::GLOBAL_TX_VPP].value = 1;
    t.bench->global_changed(M::GLOBAL_TX_VPP);
    t.screen->select_page(M::PAGE_PROC_SCA);
    EXPECT_FALSE(shown(*t.bench, "MPX_OUT_MPX_TX1V_KNOB"));
    t.screen->select_page(M::PAGE_OUTPUT);
    expect_vpp(true);
}

// While the SCA input feeds the analyser (0x310D), the SCA level knobs give way to look-alikes
// at their places that read "OFF" and do not move.
TEST(MpxScreen, ScaLookAlikesWhileAnalysing) {
    tsMpx t;
    ASSERT_TRUE(t.bench);
    EXPECT_TRUE(shown(*t.bench, "MPX_PROC_SCA1_KNOB"));
    EXPECT_FALSE(shown(*t.bench, "MPX_PROC_DISABLED_SCA1_KNOB"));
    EXPECT_EQ(text_of(*t.bench, "MPX_PROC_SCA1_LABEL"), "SCA 1");

    // The look-alikes have to appear on the report alone, without a page change.
    t.map.m_p[M::PARAM_SCA_ANALYSIS].value = 1;
    t.bench->setting_changed(M::PARAM_SCA_ANALYSIS, 0);
    for (const char* n :
         {"MPX_PROC_SCA1_KNOB", "MPX_PROC_SCA1_DSPY", "MPX_PROC_SCA2_KNOB", "MPX_PROC_SCA2_DSPY"})
        EXPECT_FALSE(shown(*t.bench, n)) << n;
    for (const char* n : {"MPX_PROC_DISABLED_SCA1_KNOB", "MPX_PROC_DISABLED_SCA1_DSPY",
                          "MPX_PROC_DISABLED_SCA2_KNOB", "MPX_PROC_DISABLED_SCA2_DSPY"})
        EXPECT_TRUE(shown(*t.bench, n)) << n;
    EXPECT_EQ(text_of(*t.bench, "MPX_PROC_DISABLED_SCA2_DSPY"), "OFF");
    EXPECT_EQ(text_of(*t.bench, "MPX_PROC_SCA2_LABEL"), "SCA 2 (off)");
    EXPECT_EQ(t.knob("MPX_PROC_DISABLED_SCA1_KNOB"), 50) << "where the real knob stands";

    // The write count is taken first, so that even a write of an unchanged value would be noticed.
    const int writes = t.map.writes;
    t.turn(M::MPX_PROC_DISABLED_SCA1_KNOB, 80);
    // The refused turn puts the knob back to 50 instead of leaving it at 80.
    EXPECT_EQ(t.knob("MPX_PROC_DISABLED_SCA1_KNOB"), 50);
    EXPECT_EQ(t.map.writes, writes);

    // This parameter belongs to the real SCA 1 knob; the look-alike must track it even while the
    // real one is hidden.
    t.map.m_p[0x3718].value = 70;
    t.bench->setting_changed(0x3718, 0);
    EXPECT_EQ(t.knob("MPX_PROC_DISABLED_SCA1_KNOB"), 70)
        << "follows the level the processor reports";

    // Choosing entry 0 clears the analysis setting, which brings the real knobs back.
    t.knombo("MPX_PROC_SCAINPUT_KNOB", 0);
    EXPECT_EQ(t.map.value(M::PARAM_SCA_ANALYSIS), 0u);
    EXPECT_TRUE(shown(*t.bench, "MPX_PROC_SCA2_KNOB"));
    EXPECT_FALSE(shown(*t.bench, "MPX_PROC_DISABLED_SCA2_DSPY"));
}

// The AoIP stream entries: accepted within the global's range, else refused with the exact
// "Entry Error" text; either way the boxes show the stored values afterwards.
TEST(MpxScreen, StreamEntriesCheckTheirRanges) {
    tsMpx t;
    ASSERT_TRUE(t.bench);
    t.screen->select_page(M::PAGE_CVIP_CFG);
    EXPECT_EQ(text_of(*t.bench, "CVIP_MPX_MCADDR_EDIT"), "239.192.191.0");
    EXPECT_EQ(text_of(*t.bench, "CVIP_MPX_MCPORT_EDIT"), "50100");
    EXPECT_EQ(text_of(*t.bench, "CVIP_MPX_MCTYPE_EDIT"), "100");

    // Must be declared before the guard, whose responder refers to it, so that it is destroyed
    // after the guard.
    std::vector<tcTouchy::tsRequest> boxes;
    // Records each message box and answers it at once, so that no dialog waits for a user.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    const QString addr_range =
        "MPX streaming multicast address must be in the range\n\"239.0.0.0\" to "
        "\"239.255.255.254\"";
    const QString port_range = "MPX streaming port must be in\nthe range \"50100\" to \"50100\"";
    const QString type_range = "MPX streaming packet type must be in\nthe range \"100\" to \"100\"";
    const struct {
        const char* edit;
        const char* entry;
        QString message; // empty: accepted
        uint16_t global;
        // The value expected after the row, whether the entry was accepted or not.
        uint32_t stored;
    } rows[] = {
        {"CVIP_MPX_MCADDR_EDIT", "238.255.255.255", addr_range, M::GLOBAL_MC_ADDR, 0xEFC0BF00},
        {"CVIP_MPX_MCADDR_EDIT", "239.255.255.255", addr_range, M::GLOBAL_MC_ADDR, 0xEFC0BF00},
        {"CVIP_MPX_MCADDR_EDIT", "239.0.0.0", "", M::GLOBAL_MC_ADDR, 0xEF000000},
        {"CVIP_MPX_MCADDR_EDIT", "239.1.2.3", "", M::GLOBAL_MC_ADDR, 0xEF010203},
        {"CVIP_MPX_MCADDR_EDIT", "239.1.2", addr_range, M::GLOBAL_MC_ADDR, 0xEF010203},
        {"CVIP_MPX_MCADDR_EDIT", "239.1.2.256", addr_range, M::GLOBAL_MC_ADDR, 0xEF010203},
        {"CVIP_MPX_MCPORT_EDIT", "50101", port_range, M::GLOBAL_MC_PORT, 50100},
        {"CVIP_MPX_MCPORT_EDIT", "4111111111111111", port_range, M::GLOBAL_MC_PORT, 50100},
        {"CVIP_MPX_MCPORT_EDIT", "", port_range, M::GLOBAL_MC_PORT, 50100},
        {"CVIP_MPX_MCPORT_EDIT", "50100", "", M::GLOBAL_MC_PORT, 50100},
        {"CVIP_MPX_MCTYPE_EDIT", "99", type_range, M::GLOBAL_MC_TYPE, 100},
        {"CVIP_MPX_MCTYPE_EDIT", "100", "", M::GLOBAL_MC_TYPE, 100},
    };
    for (const auto& r : rows) {
        // Emptied for each row, so the count below covers this entry's message only.
        boxes.clear();
        const QString entry = QString::fromLatin1(r.entry);
        // Replaces the entry dialog with one that returns the row's text as if the user had
        // confirmed it.
        tcGuiEditBox::set_entry_dialog([&](const tcGuiEditBox::tsEntryRequest&, QString* out) {
            *out = entry;
            return true;
        });
        auto* box = static_cast<tcGuiEditBox*>(find(*t.bench, r.edit));
        // Two pixels in from the corner is inside the 16 x 16 object, so the click hits the box.
        box->double_click(box->x() + 2, box->y() + 2);
        EXPECT_EQ(t.map.value(r.global), r.stored) << r.entry;
        if (r.message.isEmpty()) {
            EXPECT_TRUE(boxes.empty()) << r.entry;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << r.entry;
            EXPECT_EQ(boxes[0].title, "Entry Error");
            EXPECT_EQ(boxes[0].text, r.message);
        }
        EXPECT_EQ(text_of(*t.bench, "CVIP_MPX_MCADDR_EDIT"),
                  M::dotted(t.map.value(M::GLOBAL_MC_ADDR)))
            << "reverted to the stored address after " << r.entry;
        EXPECT_EQ(text_of(*t.bench, "CVIP_MPX_MCPORT_EDIT"), "50100");
    }
    // The dialog function is set for the whole class and refers to a variable of the loop, so it
    // must not remain installed after the test.
    tcGuiEditBox::set_entry_dialog(nullptr);
    // The lengths match the digits of the largest allowed values, 50100 and 100.
    EXPECT_EQ(static_cast<tcGuiEditBox*>(find(*t.bench, "CVIP_MPX_MCPORT_EDIT"))->max_length(), 5);
    EXPECT_EQ(static_cast<tcGuiEditBox*>(find(*t.bench, "CVIP_MPX_MCTYPE_EDIT"))->max_length(), 3);
}

// The receiver block from the HD-sync receiver status; the record button says it is not
// available until a recorder is wired in.
TEST(MpxScreen, ReceiverBlockAndRecordButton) {
    tsMpx t;
    ASSERT_TRUE(t.bench);
    tsReceiverStatus status;
    status.signal = 140;
    status.multipath = 128;
    status.fm_level = 200;
    status.hd_level = 100;
    status.sync_error = -25;
    // Captures status by reference, so later changes to it are picked up by the next
    // receiver_update() without building the screen again.
    t.ctx.receiver_status = [&](tsReceiverStatus& out) {
        out = status;
        return true;
    };
    // The context is copied at construction: a second screen sees the function.
    t.screen.reset();
    t.screen = std::make_unique<M>(*t.bench, t.ctx);
    t.screen->setup();
    t.screen->show(true);
    t.screen->select_page(M::PAGE_DLY_TEST);
    t.bench->set_link_up(true);
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_ERRTIME_DSPY"), "--") << "nothing reported yet";
    t.bench->receiver_update();
    EXPECT_EQ(text_of(*t.bench, "RADIO_RSSI_LABEL"), "140 dBuV");
    EXPECT_EQ(text_of(*t.bench, "RADIO_MULTIPATH_LABEL"), "50 %");
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_ERRSAMPLE_DSPY"), "-25");
    // -25 samples at 48000 per second are -520.83 microseconds, rounded to -521.
    EXPECT_EQ(text_of(*t.bench, "HDDELAY_ERRTIME_DSPY"), "-521");
    const struct {
        const char* meter;
        // The signal meter is offset, so a signal of 140 gives level 12; the other three meters
        // show the reported value unchanged.
        int level;
    } meters[] = {{"RADIO_RSSI_METER", 12},
                  {"RADIO_MULTIPATH_METER", 128},
                  {"RADIO_FM_METER", 200},
                  {"RADIO_HD_METER", 100}};
    for (const auto& m : meters)
        EXPECT_EQ(static_cast<tcGuiMeter*>(find(*t.bench, m.meter))->level(0), m.level) << m.meter;

    // Microseconds rounded half away from zero; a weak signal does not wrap the meter.
    const struct {
        // Three samples are 62.5 microseconds, exactly halfway, so both signs show that rounding
        // goes away from zero.
        int32_t samples;
        const char* us;
    } rounding[] = {{3, "63"}, {-3, "-63"}, {0, "0"}};
    for (const auto& r : rounding) {
        status.sync_error = r.samples;
        // A signal this low would fall below the meter's zero point, so the level has to stop at
        // 0.
        status.signal = 20;
        t.bench->receiver_update();
        EXPECT_EQ(text_of(*t.bench, "HDDELAY_ERRTIME_DSPY"), r.us);
        EXPECT_EQ(static_cast<tcGuiMeter*>(find(*t.bench, "RADIO_RSSI_METER"))->level(0), 0);
    }

    // The record button asks for a one-minute recording.
    std::vector<int> recordings;
    t.ctx.record_receiver = [&](int seconds) { recordings.push_back(seconds); };
    // The running screen still holds the earlier copy of the context, so it is rebuilt to receive
    // the recording function. The old one is destroyed first, so that two screens never share the
    // bench.
    t.screen.reset();
    t.screen = std::make_unique<M>(*t.bench, t.ctx);
    t.screen->setup();
    t.screen->button_push_callback(M::RADIO_RECORD_BTN, QPoint());
    // Comparing the whole list also proves that one push makes exactly one request.
    EXPECT_EQ(recordings, std::vector<int>{60});
}

// Every tweeker the input and MPX screens bind has a titled definition with links in the map
// the program ships.
TEST(MpxScreen, ShippedMapDefinesTheInputAndMpxTweekers) {
    QTemporaryDir dir;
    QFile f(QStringLiteral(N8_SGMAP_XML));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    tcRc4 rc4(tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
    // The loader expects its map RC4-coded with this key, so the plain XML is encoded in place and
    // written to a temporary file first.
    rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    ASSERT_TRUE(n8test::write_file(dir.filePath("map.bin"), bytes));
    tcSgMaps sg(dir.filePath("map.bin"), dir.filePath("map.log"));
    ASSERT_EQ(sg.load_map(), 0);
    int seen = 0;
    for (const tsCtrlTables* t : {&tcControlGroupInput::static_tables(), &M::static_tables()}) {
        // A screen may have no tweeker table, hence the null check.
        for (const tsCtrlTweeker* r = t->tweekers; r && r->number != CTRL_END; ++r) {
            const tsSgMap* e = sg.tweeker(0, r->number);
            ASSERT_TRUE(e) << r->number;
            // Tweeker numbers start at 1 while their parameters start at 0x3000, so tweeker 38
            // belongs to 0x3025.
            EXPECT_EQ(r->param, 0x3000 + r->number - 1);
            EXPECT_FALSE(e->title.to_qstring().isEmpty()) << r->number;
            EXPECT_GT(e->numsteps, 1) << r->number;
            EXPECT_FALSE(e->links.empty()) << r->number;
            ++seen;
        }
    }
    // Guards against an empty pass: with no rows in the tables, none of the checks in the loop
    // would run.
    EXPECT_EQ(seen, 4);
}
