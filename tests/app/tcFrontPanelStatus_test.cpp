// The System screen's front-panel GUI status says what the GUI-to-GUI channel hears of the
// processor's front panels, through the main window against the simulator's panels on a
// loopback multicast port of their own.

#include "tcAPBench.h"
#include "tcControlGroupSystem.h"
#include "tcGuiGuiIface.h"

#include "n8g2g_fixture.h"
#include "n8input_fixture.h"

namespace {

using n8test::kNoMulticast;

constexpr int SCREEN_SYSTEM = 2;
constexpr int SCREEN_LOG = 14;

class FrontPanelStatusTest : public n8test::G2GAppTest {
protected:
    QString gui_status() {
        tcGuiObject* o = n8test::shown_object(*m_window->ap_bench(), "SYS_STAT_GUI_LABEL");
        return o ? QString::fromUtf8(o->text().c_str()).trimmed() : QStringLiteral("<hidden>");
    }
};

} // namespace

TEST(FrontPanelStatus, TextOfWhatWasHeard) {
    struct {
        int heard;
        uint32_t age_ms;
        const char* text;
    } const rows[] = {
        {0, 0, "Offline"},
        {1, 0, "Online"},
        {2, tcControlGroupSystem::PANEL_QUIET_MS, "Online"},
        {1, tcControlGroupSystem::PANEL_QUIET_MS + 1, "Last heard 2 min ago"},
        {1, 3600000, "Last heard 60 min ago"},
    };
    for (const auto& r : rows) {
        tsScreenPanelsHeard h;
        h.heard = r.heard;
        h.newest_age_ms = r.age_ms;
        EXPECT_EQ(tcControlGroupSystem::panels_text(h), r.text) << r.heard << " " << r.age_ms;
    }
}

// Before a panel speaks the status is "Offline"; the log fetch draws the left panel's replies
// and the status, seen again on the System screen, is "Online".
TEST_F(FrontPanelStatusTest, SystemScreenShowsThePanelsTheChannelHears) {
    ASSERT_NO_FATAL_FAILURE(start_with(nullptr));
    if (!joined())
        GTEST_SKIP() << kNoMulticast;
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
    tcAP3Bench& bench = *m_window->ap_bench();

    ASSERT_TRUE(n8test::click_object(bench, "FLOW_SYS_BTN"));
    ASSERT_EQ(bench.current_screen(), SCREEN_SYSTEM);
    // The processor's GUI table names both panels; neither has said anything yet.
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            tcGuiObject* ip = n8test::shown_object(bench, "SYS_STAT_LG_IPADDR_LABEL");
            return ip && !ip->text().empty();
        },
        5000));
    EXPECT_EQ(gui_status(), "Offline");

    ASSERT_TRUE(n8test::click_object(bench, "FLOW_LOG_BTN"));
    ASSERT_EQ(bench.current_screen(), SCREEN_LOG);
    ASSERT_TRUE(n8test::click_object(bench, "LOG_GET_BTN"));
    ASSERT_TRUE(n8test::wait_until([&] { return !m_globals->gui_gui()->peers().empty(); }, 5000))
        << health_text();

    ASSERT_TRUE(n8test::click_object(bench, "FLOW_SYS_BTN"));
    EXPECT_EQ(gui_status(), "Online");
    // And it stays so while the meters refresh the status.
    const uint64_t seen = m_window->meter_messages();
    ASSERT_TRUE(n8test::wait_until([&] { return m_window->meter_messages() >= seen + 12; }, 8000));
    EXPECT_EQ(gui_status(), "Online");
}
