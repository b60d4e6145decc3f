// The system screen: the clock text in 12- and 24-hour form, the knombo time-out knob, the
// version and network texts, the status lines on every sixth message and the two buttons that
// later work fills.

#include "screens_table_skin.h"
#include "tcControlGroupSystem.h"
#include "tcTouchy.h"

#include <QColor>
#include <cstring>
#include <gtest/gtest.h>

using namespace screentest;

namespace {

using S = tcControlGroupSystem;

struct tsSystem {
    tcFakeMap map{{{S::GLOBAL_HDPN_SRC, global(0, 0, 6)}, {S::GLOBAL_TIME_AMPM, global(0, 0, 1)}}};
    tsScreenContext ctx;
    int timeout_ms = 10000;
    std::vector<int> stored_timeouts;
    tsSkin skin;
    std::unique_ptr<tcTestBench> bench;
    std::unique_ptr<S> screen;

    tsSystem() {
        ctx.map = &map;
        ctx.knombo_timeout_ms = [this] { return timeout_ms; };
        ctx.set_knombo_timeout = [this](int ms) {
            timeout_ms = ms;
            stored_timeouts.push_back(ms);
        };
    }
    // Builds the screen once the test has filled the context.
    bool start() {
        bench = skin.load(skin_from_tables(S::static_tables()) +
                          "<color id=\"RED\" rgb=\"FF0000\"/><color id=\"GREEN\" rgb=\"00FF00\"/>");
        if (!bench)
            return false;
        screen = std::make_unique<S>(*bench, ctx);
        screen->setup();
        screen->show(true);
        return true;
    }
    void messages(const uint8_t* msg, int n) {
        for (int i = 0; i < n; ++i)
            bench->status_update(msg);
    }
};

void put_float(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(bits >> (8 * i));
}

} // namespace

TEST(SystemScreen, ClockText) {
    const struct {
        tsScreenClock c;
        bool twelve;
        const char* text;
    } rows[] = {
        {{24, 3, 5, 13, 7, 9}, false, "Mar 5, 2024 13:07:09"},
        {{24, 3, 5, 13, 7, 9}, true, "Mar 5, 2024 01:07:09 pm"},
        {{25, 12, 31, 0, 0, 0}, true, "Dec 31, 2025 12:00:00 am"},
        {{25, 12, 31, 12, 30, 0}, true, "Dec 31, 2025 12:30:00 pm"},
        {{25, 12, 31, 0, 0, 0}, false, "Dec 31, 2025 00:00:00"},
        {{0, 0, 0, 0, 0, 0}, false, ""}, // no clock yet
        {{24, 2, 30, 1, 2, 3}, false, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(S::clock_text(r.c, r.twelve), r.text) << r.text;
}

// Status lines on every sixth meter message: the AoIP link, the temperature in green or red,
// and the processor clock in the form global 0x0500 asks for.
TEST(SystemScreen, StatusOnEverySixthMessage) {
    tsSystem t;
    ASSERT_TRUE(t.start());
    uint8_t msg[MOFS_FIXED_END] = {};
    const uint8_t clock[7] = {24, 7, 4, 18, 5, 59};
    std::memcpy(msg + S::MOFS_CLOCK, clock, 3);
    std::memcpy(msg + S::MOFS_CLOCK + 4, clock + 3, 3);
    msg[MOFS_AOIP_LINK] = 1;
    put_float(msg + S::MOFS_TEMPERATURE, 41.46f);
    t.messages(msg, 5);
    EXPECT_EQ(text_of(*t.bench, "SYS_STAT_TIME_LABEL"), "");
    t.messages(msg, 1);
    EXPECT_EQ(text_of(*t.bench, "SYS_STAT_TIME_LABEL"), "Jul 4, 2024 18:05:59");
    EXPECT_EQ(text_of(*t.bench, "SYS_STAT_CVIP_LABEL"), "Connected");
    EXPECT_EQ(state_of(*t.bench, "SYS_STAT_CVIP_LAMP"), 1);
    EXPECT_EQ(text_of(*t.bench, "SYS_STAT_TEMP_LABEL"), "41.5 C");
    EXPECT_EQ(find(*t.bench, "SYS_STAT_TEMP_LABEL")->text_colour(), QColor(0, 255, 0));

    t.map.m_p[S::GLOBAL_TIME_AMPM].value = 1;
    msg[MOFS_AOIP_LINK] = 2;
    msg[MOFS_TEMP_ALARM] = 1;
    t.messages(msg, 6);
    EXPECT_EQ(text_of(*t.bench, "SYS_STAT_TIME_LABEL"), "Jul 4, 2024 06:05:59 pm");
    EXPECT_EQ(text_of(*t.bench, "SYS_STAT_CVIP_LABEL"), "Disconnected");
    EXPECT_EQ(find(*t.bench, "SYS_STAT_TEMP_LABEL")->text_colour(), QColor(255, 0, 0));

    t.bench->bench_reset();
    for (const char* n : {"SYS_STAT_CVIP_LABEL", "SYS_STAT_TEMP_LABEL", "SYS_STAT_TIME_LABEL"})
        EXPECT_EQ(text_of(*t.bench, n), "") << n;
}

// The time-out knob stores seconds × 1000 in the application's option; 0 reads "OFF".
TEST(SystemScreen, KnomboTimeoutKnob) {
    tsSystem t;
    t.timeout_ms = 15000;
    ASSERT_TRUE(t.start());
    EXPECT_EQ(find(*t.bench, "SYS_TIMEOUT_KNOB")->value(), 15);
    EXPECT_EQ(text_of(*t.bench, "SYS_TIMEOUT_DSPY"), "15.0 S");
    const struct {
        int turn;
        int ms;
        const char* text;
    } rows[] = {{0, 0, "OFF"}, {1, 1000, "1.0 S"}, {60, 60000, "60.0 S"}, {75, 60000, "60.0 S"}};
    for (const auto& r : rows) {
        t.screen->knob_change_callback(S::SYS_TIMEOUT_KNOB, r.turn);
        EXPECT_EQ(t.timeout_ms, r.ms) << r.turn;
        EXPECT_EQ(text_of(*t.bench, "SYS_TIMEOUT_DSPY"), r.text) << r.turn;
    }
    EXPECT_EQ(t.map.writes, 0) << "an application option, not a parameter";
}

// Versions and network texts as the application reports them, placeholders for a front-panel
// computer that has not reported; the chosen network card turns red once it changed.
TEST(SystemScreen, VersionAndNetworkTexts) {
    tsSystem t;
    tsScreenProcVersion v;
    v.major = 3;
    v.minor = 1;
    v.build = 42;
    v.text[0] = "Built: Mar 14 2024 10:22:33";
    v.text[1] = "DSP: 5.07";
    v.text[2] = "FPGA: 2.11";
    v.boot_major = 1;
    v.boot_minor = 4;
    v.boot_u32 = 0xA3F2;
    v.boot_u16 = 0x1B2C;
    t.ctx.proc_version = [&] { return v; };
    tsScreenNetInfo n;
    n.coproc.ip = "10.0.0.5";
    n.coproc.mac = "00:11:22:33:44:55";
    n.left = {"10.0.0.6", "00:11:22:33:44:56", 2, 0, 7, "Jan 02 2024", "08:00:00"};
    n.right = {"10.0.0.7", "00:11:22:33:44:57", 0, 0, 9, "x", "y"};
    t.ctx.net_info = [&] { return n; };
    QString nic = "10.0.0.2";
    t.ctx.nic_address = [&] { return nic; };
    t.ctx.app_version_major = 1;
    t.ctx.app_version_minor = 2;
    t.ctx.app_build_date = "Dec 15 2025";
    t.ctx.app_build_time = "05:00:00";
    ASSERT_TRUE(t.start());

    const struct {
        const char* label;
        const char* text;
    } rows[] = {
        {"SYS_CP_VER_BOOT_LABEL", "1.4-00A3F2-1B2C"},
        {"SYS_CP_VER_FPGA_LABEL", "2.11"},
        {"SYS_CP_VER_DSP_LABEL", "5.07"},
        {"SYS_CP_VER_SWVER_LABEL", "3.1.42"},
        {"SYS_CP_VER_SWDATE_LABEL", "Mar 14 2024"},
        {"SYS_CP_VER_SWTIME_LABEL", "10:22:33"},
        {"SYS_PG_NICADDR_LABEL", "10.0.0.2"},
        {"SYS_PG_VER_SWVER_LABEL", "1.2.0"},
        {"SYS_PG_VER_SWDATE_LABEL", "Dec 15 2025"},
        {"SYS_STAT_GUI_LABEL", "Offline"},
        {"SYS_STAT_CP_IPADDR_LABEL", "10.0.0.5"},
        {"SYS_STAT_LG_MACADDR_LABEL", "00:11:22:33:44:56"},
        {"SYS_STAT_RG_IPADDR_LABEL", "10.0.0.7"},
        {"SYS_LG_VER_SWVER_LABEL", "2.0.7"},
        {"SYS_LG_VER_SWDATE_LABEL", "Jan 02 2024"},
        {"SYS_RG_VER_SWVER_LABEL", "--.--.--"},
        {"SYS_RG_VER_SWDATE_LABEL", "----"},
        {"SYS_RG_VER_SWTIME_LABEL", "----"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(text_of(*t.bench, r.label), r.text) << r.label;

    // Later reports: the build text without a blank between date and time, and no version.
    v.text[0] = "Built: Mar 14 202410:22:33";
    t.screen->slot_recv_version();
    EXPECT_EQ(text_of(*t.bench, "SYS_CP_VER_SWTIME_LABEL"), "10:22:33");
    v = tsScreenProcVersion();
    t.screen->slot_recv_version();
    EXPECT_EQ(text_of(*t.bench, "SYS_CP_VER_BOOT_LABEL"), "") << "nothing known, nothing shown";

    const QColor before = find(*t.bench, "SYS_PG_NICADDR_LABEL")->text_colour();
    nic = "192.168.1.20";
    t.screen->slot_nic_changed();
    EXPECT_TRUE(t.screen->nic_changed());
    EXPECT_EQ(text_of(*t.bench, "SYS_PG_NICADDR_LABEL"), "192.168.1.20");
    EXPECT_EQ(find(*t.bench, "SYS_PG_NICADDR_LABEL")->text_colour(), QColor(255, 0, 0));
    EXPECT_NE(before, QColor(255, 0, 0));
}

// The time-set button asks for either password in dialog mode before it opens the clock
// dialog; the network-card button says that its function is not available until the
// application fills its hook.
TEST(SystemScreen, TimeSetAndNicButtons) {
    tsSystem t;
    std::vector<std::pair<int, int>> asked;
    bool grant = false;
    t.ctx.access_check = [&](int cls, int mode) {
        asked.emplace_back(cls, mode);
        return grant;
    };
    int clock_dialogs = 0;
    t.ctx.show_set_time = [&] { ++clock_dialogs; };
    ASSERT_TRUE(t.start());
    std::vector<tcTouchy::tsRequest> boxes;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    t.screen->button_push_callback(S::SYS_TIME_SET_BTN, QPoint());
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{ACCESS_EITHER, ACCESS_DIALOG}}));
    EXPECT_TRUE(boxes.empty()) << "refused: nothing";
    EXPECT_EQ(clock_dialogs, 0);
    grant = true;
    t.screen->button_push_callback(S::SYS_TIME_SET_BTN, QPoint());
    t.screen->button_push_callback(S::SYS_SET_NIC_BTN, QPoint());
    EXPECT_EQ(clock_dialogs, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Network card selection is not available in this version yet.");
    EXPECT_EQ(asked.size(), 2u) << "the network card needs no password";
}
