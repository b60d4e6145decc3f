// RDS edits end to end over loopback multicast: an edit made in the app reaches the
// simulator's front-panel GUIs, and an edit made on a front panel reaches the app.

#include "tcGuiListbox.h"
#include "tcGuiObject.h"
#include "tcGuiScreenRDS.h"
#include "tcRDSCntrlr.h"

#include "n8g2g_fixture.h"

#include <QSignalSpy>

namespace {

using n8test::kNoMulticast;

class RDSLinkTest : public n8test::G2GAppTest {
protected:
    void start(int rds_edit_ms = 0) {
        start_with([rds_edit_ms](tsSimOptions& o) { o.rds_edit_ms = rds_edit_ms; });
    }
};

} // namespace

TEST_F(RDSLinkTest, EditsTravelBothWays) {
    ASSERT_NO_FATAL_FAILURE(start(100));
    if (!joined())
        GTEST_SKIP() << kNoMulticast;
    // The group is the processor's: only on line does either side listen to the other.
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
    tcRDSCntrlr* rds = m_globals->rds();
    ASSERT_NE(rds, nullptr);
    tcSimGuiPeers* panels = m_sim->gui_peers();

    // The app to the panels.
    rds->set_PS(false, 4, "APP PS");
    rds->set_AF(false, 4, "80 99.9");
    rds->set_level(false, 3.2f);
    rds->set_country(false, 0, 0, "Canada");
    rds->set_udp_format(false, 2, 1);
    rds->set_active_dataset(false, 4);
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            return panels->rds_dataset(4).PS == "APP PS" && panels->rds_basic().dataset == 4 &&
                   panels->rds_udp(2).format == 1 && panels->rds_basic().country == "Canada";
        },
        5000))
        << health_text();
    EXPECT_EQ(panels->rds_dataset(4).AF, "87.6 99.9");
    EXPECT_FLOAT_EQ(panels->rds_basic().level, 3.2f);
    EXPECT_EQ(panels->rds_basic().CC, 0xC);
    EXPECT_EQ(panels->rds_basic().ECC, 0xA1);

    // The right panel's own edits to the app.
    ASSERT_TRUE(n8test::wait_until(
        [&] { return rds->dataset(0).RT.startsWith("Front Panel R edit "); }, 5000))
        << health_text();
    EXPECT_GE(panels->rds_edits_made(), 1);
    EXPECT_EQ(rds->dataset(4).PS, "APP PS") << "a panel edit touches only its own field";
}

// The same through the RDS screen: what is typed there reaches the panels, the right panel's
// own edits show on the screen's page and in its list, and the controller hears of the
// processor connection.
TEST_F(RDSLinkTest, TheScreenEditsAndShowsWhatThePanelsEdit) {
    ASSERT_NO_FATAL_FAILURE(start(100));
    if (!joined())
        GTEST_SKIP() << kNoMulticast;
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
    tcRDSCntrlr* rds = m_globals->rds();
    ASSERT_NE(rds, nullptr);
    tcSimGuiPeers* panels = m_sim->gui_peers();
    tcAP3Bench* bench = m_window->ap_bench();
    ASSERT_NE(bench, nullptr);
    ASSERT_EQ(bench->screens().count(tcGuiScreenRDS::SCREEN_NUMBER), 1u);
    auto* screen =
        dynamic_cast<tcGuiScreenRDS*>(bench->screens().at(tcGuiScreenRDS::SCREEN_NUMBER));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->name(), tcGuiScreenRDS::SCREEN_NAME_LOG);

    // Going on line again tells the controller of the processor connection.
    QSignalSpy conn(rds, &tcRDSCntrlr::sig_coproc_conn);
    m_window->slot_menu_on_line();
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() != tcApWidget::CONN_ONLINE; }, 8000));
    m_window->slot_menu_on_line();
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE && conn.count() > 0; },
        8000));
    EXPECT_TRUE(conn.first().at(0).toBool());

    bench->show_screen_page(tcGuiScreenRDS::SCREEN_NUMBER, tcGuiScreenRDS::PAGE_IDS);
    screen->set_current_dataset(2);
    screen->editbox_enter_callback(tcGuiScreenRDS::RDS_PSRV_EDIT, "SCREEN");
    screen->editbox_enter_callback(tcGuiScreenRDS::RDS_AFREQ_EDIT, "80 99.9");
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            return panels->rds_dataset(2).PS == "SCREEN" &&
                   panels->rds_dataset(2).AF == "87.6 99.9";
        },
        5000))
        << health_text();

    // The right panel edits data set 1's radiotext every 100 ms.
    screen->set_current_dataset(0);
    auto shown_rt = [&] {
        tcGuiObject* o = bench->find_object(QStringLiteral("RDS_RTXT_EDIT"));
        return o ? o->text().to_qstring() : QString();
    };
    ASSERT_TRUE(
        n8test::wait_until([&] { return shown_rt().startsWith("Front Panel R edit "); }, 5000))
        << health_text();
    // The list follows both on a later check.
    auto* list =
        dynamic_cast<tcGuiListbox*>(bench->find_object(QStringLiteral("RDS_DATASET_LIST")));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(n8test::wait_until(
        [&] {
            return list->row(0).value(11).startsWith("Front Panel R edit ") &&
                   list->row(2).value(10) == "SCREEN";
        },
        5000));
}
