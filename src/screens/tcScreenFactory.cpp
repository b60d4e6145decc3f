#include "tcScreenFactory.h"

#include "tcControlGroupAGC.h"
#include "tcControlGroupAnalysis.h"
#include "tcControlGroupFMClip.h"
#include "tcControlGroupHDLim.h"
#include "tcControlGroupHome.h"
#include "tcControlGroupInput.h"
#include "tcControlGroupMBLim.h"
#include "tcControlGroupMain.h"
#include "tcControlGroupMeters.h"
#include "tcControlGroupMpx.h"
#include "tcControlGroupPEQ.h"
#include "tcControlGroupSystem.h"
#include "tcGuiScreenLOG.h"
#include "tcGuiScreenRDS.h"
#include "tcGuiScreenSCHED.h"
#include "tcGuiScreenSECURITY.h"
#include "tcScreenSwitcher.h"

#include <memory>

std::vector<tcGUIBenchObject*> create_screens(tcAP3Bench& bench, const tsScreenContext& ctx) {
    std::vector<tcGUIBenchObject*> out;
    // Adopted first, so it is the first to go at unload and records the screen shown last.
    auto* switcher = new tcScreenSwitcher(bench, ctx);
    bench.adopt_group(std::unique_ptr<tcBenchGroup>(switcher));

    // number 0: always shown, not switched.
    auto add = [&](tcControlGroup* screen, int number) {
        screen->setup();
        if (number > 0) {
            bench.set_screen(number, screen);
            switcher->add(number, screen);
        }
        bench.adopt_group(std::unique_ptr<tcBenchGroup>(screen));
        out.push_back(screen);
    };

    // Creation order is also drawing order: main, home, the processing screens, system,
    // security, meters, the analysis controls, scheduler, RDS, log.
    auto* main = new tcControlGroupMain(bench, ctx);
    add(main, 0);
    switcher->set_main(main);
    add(new tcControlGroupHome(bench, ctx), tcControlGroupHome::SCREEN_NUMBER);
    add(new tcControlGroupInput(bench, ctx), tcControlGroupInput::SCREEN_NUMBER);
    add(new tcControlGroupPEQ(bench, ctx), tcControlGroupPEQ::SCREEN_NUMBER);
    add(new tcControlGroupAGC(bench, ctx), tcControlGroupAGC::SCREEN_NUMBER);
    add(new tcControlGroupHDLim(bench, ctx), tcControlGroupHDLim::SCREEN_NUMBER);
    add(new tcControlGroupMBLim(bench, ctx), tcControlGroupMBLim::SCREEN_NUMBER);
    add(new tcControlGroupFMClip(bench, ctx), tcControlGroupFMClip::SCREEN_NUMBER);
    add(new tcControlGroupMpx(bench, ctx), tcControlGroupMpx::SCREEN_NUMBER);
    add(new tcControlGroupSystem(bench, ctx), tcControlGroupSystem::SCREEN_NUMBER);
    // Shown and hidden with System; the bench's screen 2 stays System.
    auto* security = new tcGuiScreenSECURITY(bench, ctx);
    add(security, 0);
    switcher->add(tcControlGroupSystem::SCREEN_NUMBER, security);
    auto* meters = new tcControlGroupMeters(bench, ctx);
    add(meters, 0);
    auto* analysis = new tcControlGroupAnalysis(bench, ctx);
    add(analysis, 0);
    add(new tcGuiScreenSCHED(bench, ctx), tcGuiScreenSCHED::SCREEN_NUMBER);
    // A skin with the RDS log list gets the form of the RDS screen that shows the log.
    const bool rds_log = !bench.find_objects(QStringLiteral("RDS_LOG_LIST")).empty();
    add(new tcGuiScreenRDS(bench, ctx,
                           QString::fromLatin1(rds_log ? tcGuiScreenRDS::SCREEN_NAME_LOG
                                                       : tcGuiScreenRDS::SCREEN_NAME)),
        tcGuiScreenRDS::SCREEN_NUMBER);
    add(new tcGuiScreenLOG(bench, ctx), tcGuiScreenLOG::SCREEN_NUMBER);

    main->show(true);
    meters->show(true);
    analysis->show(true);
    bench.show_screen(ctx.start_screen());
    return out;
}

tcControlGroupMain* main_screen(const std::vector<tcGUIBenchObject*>& screens) {
    for (tcGUIBenchObject* s : screens) {
        if (auto* m = dynamic_cast<tcControlGroupMain*>(s))
            return m;
    }
    return nullptr;
}
