// The analysis window in the main window, on line against the simulator: placed on the skin's
// region (hidden without one, still fed), and a view chosen in it reaches the processor,
// whose analysis blocks follow.

#include "tcAPBench.h"
#include "tcAnalysis.h"
#include "tcAnalysisFFT.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcGlobals.h"
#include "tcMeterRecv.h"
#include "tcSimServer.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ApAnalysis, PlacedOnTheRegionFedWithoutOneAndItsViewReachesTheSimulator) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString old_cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.meters_over_tcp = true;
    o.meter_rate = 20;
    o.report_wait_ms = 50;
    tcSimServer sim(o);
    ASSERT_EQ(sim.start(), 0) << sim.error();
    {
        const QStringList args{"/opt/n8/n8remote",
                               "-data",
                               tmp.filePath("data"),
                               "-nic",
                               "127.0.0.1",
                               "-devname",
                               "Sim",
                               "-devip",
                               "127.0.0.1"};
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
