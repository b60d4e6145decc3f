// The analysis window in the main window, on line against the simulator: placed on the skin's
// region (hidden without one, still fed), and a view chosen in it reaches the processor,
// whose analysis blocks follow.

#include "tcAPBench.h"
#include "tcAnalysis.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisFFT.h"
#include "tcAnalysisSpecDyn.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGlobals.h"
#include "tcGuiCombo.h"
#include "tcGuiObject.h"
#include "tcMeterRecv.h"
#include "tcSimServer.h"
#include "tcXmlIni.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A simulator that sends its meters and analysis data on the connection, and the app's
// arguments to reach it as the device "Sim".
tsSimOptions sim_options() {
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.meters_over_tcp = true;
    o.meter_rate = 20;
    o.report_wait_ms = 50;
    return o;
}

QStringList app_args(const QTemporaryDir& tmp) {
    return {"/opt/n8/n8remote",
            "-data",
            tmp.filePath("data"),
            "-nic",
            "127.0.0.1",
            "-devname",
            "Sim",
            "-devip",
            "127.0.0.1"};
}

TEST(ApAnalysis, PlacedOnTheRegionFedWithoutOneAndItsViewReachesTheSimulator) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString old_cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    tcSimServer sim(sim_options());
    ASSERT_EQ(sim.start(), 0) << sim.error();
    {
        const QStringList args = app_args(tmp);
        std::unique_ptr<tcAppGlobal> globals;
        std::unique_ptr<AP3Widget> w;
        n8test::start_app(globals, w, args, sim.port());
        ASSERT_EQ(w->load_skin(N8_FIXTURE_SKIN, false), 0);
        tcAnalysis* a = w->analysis();
        ASSERT_NE(a, nullptr);
        // The fixture skin has no analysis region: never shown, but fed.
        ASSERT_EQ(w->ap_bench()->find_region("ANALYSIS_REGION"), nullptr);
        EXPECT_TRUE(a->isHidden());
        ASSERT_TRUE(
            n8test::wait_until([&] { return w->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
        EXPECT_TRUE(n8test::wait_until([&] { return a->data_since_switch() >= 4; }));

        // The MPX FFT chosen in the window: the global goes out, 1024-byte blocks come back.
        a->set_view(tcAnalysis::VIEW_MPX_FFT);
        EXPECT_EQ(globals->globals_record()->int_value(0x0205), 8u);
        auto* mpx = static_cast<tcAnalysisFFT*>(a->view(tcAnalysis::VIEW_MPX_FFT));
        EXPECT_TRUE(n8test::wait_until([&] { return mpx->received() == 1024; }));

        // The built-in skin has the region: the window sits on it.
        ASSERT_EQ(w->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        const tsSkinRegion* region = w->ap_bench()->find_region("ANALYSIS_REGION");
        ASSERT_NE(region, nullptr);
        EXPECT_FALSE(a->isHidden());
        EXPECT_EQ(a->geometry(), region->rect);
        w.reset();
        globals->set_shutting_down();
    }
    sim.stop();
    QDir::setCurrent(old_cwd);
}

} // namespace

namespace {

// Beside the analysis window on the built-in skin: a view selector listing the views by name,
// and the live controls of the view shown (E vs F: peak hold, integration, release; SDR:
// integration, release), hidden for views without them. The swipe still works and the
// selector follows it.
TEST(ApAnalysis, TheSkinChoosesTheViewAndTurnsItsLiveControls) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString old_cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    n8_init_app_resources();
    tcSimServer sim(sim_options());
    ASSERT_EQ(sim.start(), 0) << sim.error();
    {
        const QStringList args = app_args(tmp);
        std::unique_ptr<tcAppGlobal> globals;
        std::unique_ptr<AP3Widget> w;
        n8test::start_app(globals, w, args, sim.port());
        ASSERT_EQ(w->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        ASSERT_TRUE(
            n8test::wait_until([&] { return w->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
        tcAnalysis* a = w->analysis();
        ASSERT_NE(a, nullptr);
        tcAPBench* b = w->ap_bench();
        auto* combo = dynamic_cast<tcGuiCombo*>(b->find_object("ANALYSIS_VIEW_COMBO"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->choices().size(), tcAnalysis::VIEW_COUNT);
        EXPECT_EQ(combo->choices()[2], "FM E vs F");
        EXPECT_EQ(combo->choices()[6], "Loudness");
        EXPECT_EQ(combo->choices()[15], "HD SDR");
        const auto shown = [&](const char* name) {
            const tcGuiObject* obj = b->find_object(QString::fromLatin1(name));
            return obj && obj->visible();
        };
        const auto text = [&](const char* name) {
            const tcGuiObject* obj = b->find_object(QString::fromLatin1(name));
            return obj ? QString::fromUtf8(obj->text().c_str()).trimmed() : QString();
        };

        // Chosen by name: the window switches and the processor hears of it.
        combo->choose(tcAnalysis::VIEW_FM_EFIELD);
        EXPECT_EQ(a->current_id(), tcAnalysis::VIEW_FM_EFIELD);
        EXPECT_EQ(globals->globals_record()->int_value(0x0205), 2u);
        EXPECT_TRUE(
            n8test::wait_until([&] { return sim.processor().global_entry(0x0205).raw == 2; }));
        for (const char* n : {"ANALYSIS_PEAKHOLD_CHK", "ANALYSIS_INTG_KNOB", "ANALYSIS_INTG_DSPY",
                              "ANALYSIS_INTG_LABEL", "ANALYSIS_RLS_KNOB", "ANALYSIS_RLS_DSPY"})
            EXPECT_TRUE(shown(n)) << n;
        EXPECT_EQ(text("ANALYSIS_INTG_DSPY"), "410 ms");
        EXPECT_EQ(text("ANALYSIS_RLS_DSPY"), "6");

        // Turned on the skin: the view integrates less and keeps it in its live settings.
        auto* efield = static_cast<tcAnalysisEField*>(a->view(tcAnalysis::VIEW_FM_EFIELD));
        b->find_object("ANALYSIS_INTG_KNOB")->wheel(-3, 0);
        EXPECT_EQ(efield->live(tcAnalysisEField::LIVE_INTG_TIME), 380);
        EXPECT_EQ(text("ANALYSIS_INTG_DSPY"), "380 ms");
        EXPECT_EQ(tcXmlIni(QDir(tmp.filePath("data")).filePath("n8pro_analysis.ini"), false)
                      .get_float("EFIELDPLOT", "intg_time", 0),
                  380.0f);
        b->find_object("ANALYSIS_RLS_KNOB")->wheel(2, 0);
        EXPECT_EQ(efield->live(tcAnalysisEField::LIVE_RLS_RATE), 8);
        tcGuiObject* peak = b->find_object("ANALYSIS_PEAKHOLD_CHK");
        const QPoint c = peak->rect().center();
        peak->press(c.x(), c.y(), 0);
        peak->release(c.x(), c.y());
        EXPECT_EQ(efield->live(tcAnalysisEField::LIVE_PEAK_HOLD), 0);

        // A swipe to the next view: the selector follows, the live controls go.
        a->swipe(500, 300);
        EXPECT_EQ(a->current_id(), tcAnalysis::VIEW_FM_3D);
        EXPECT_TRUE(n8test::wait_until([&] { return combo->index() == tcAnalysis::VIEW_FM_3D; }));
        for (const char* n : {"ANALYSIS_PEAKHOLD_CHK", "ANALYSIS_INTG_KNOB", "ANALYSIS_INTG_LABEL",
                              "ANALYSIS_RLS_DSPY"})
            EXPECT_FALSE(shown(n)) << n;
        EXPECT_TRUE(shown("ANALYSIS_VIEW_COMBO"));

        // SDR: integration and release with its own values, no peak hold.
        combo->choose(tcAnalysis::VIEW_HD_SDR);
        EXPECT_EQ(a->current_id(), tcAnalysis::VIEW_HD_SDR);
        EXPECT_FALSE(shown("ANALYSIS_PEAKHOLD_CHK"));
        EXPECT_TRUE(shown("ANALYSIS_INTG_KNOB"));
        EXPECT_EQ(text("ANALYSIS_INTG_DSPY"), "130 ms");
        EXPECT_EQ(text("ANALYSIS_RLS_DSPY"), "13");
        b->find_object("ANALYSIS_RLS_KNOB")->wheel(-1, 0);
        auto* sdr = static_cast<tcAnalysisSpecDyn*>(a->view(tcAnalysis::VIEW_HD_SDR));
        EXPECT_EQ(sdr->live(tcAnalysisSpecDyn::LIVE_RLS_RATE), 12);
        w.reset();
        globals->set_shutting_down();
    }
    sim.stop();
    QDir::setCurrent(old_cwd);
}

} // namespace
