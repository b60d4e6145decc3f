// Grabbing all 160 preset slots over loopback with the application's grab wait, against the
// protocol's floor: the same grab code and interface fed by a scripted processor that answers
// each request with the very same pset frames, built before the run. The simulator's extra is
// its own work per request (loading the slot, building the frames); the wait's cost shows in
// both. Read the ratio of the two "us_per_slot" counters.

#include "tcApIfaceN8.h"
#include "tcApMessages.h"
#include "tcApTestHost.h"
#include "tcPresetGrabber.h"
#include "tcPrintHooks.h"
#include "tcScriptedPeer.h"
#include "tcSimPresets.h"
#include "tcSimServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

void quiet(const char*, char*) {}

void ensure_app() {
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "n8bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Runs the event loop until pred holds or 10 s pass.
bool wait_for(const std::function<bool()>& pred) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

// One interface with its waits, connected to port.
struct tsLink {
    tcApTestHost host;
    tcPresetTransfer transfer;
    std::unique_ptr<tcApIfaceN8> iface;

    explicit tsLink(uint16_t port) {
        iface = std::make_unique<tcApIfaceN8>(host, "127.0.0.1", port, nullptr, nullptr);
        tcTcp::tsTiming t;
        t.connect_pause_ms = 20;
        t.rx_wait_ms = 50;
        iface->set_timing(t);
        iface->set_preset_waits(&transfer);
        iface->start(TC_PRIORITY_ABOVE_NORMAL);
    }
    ~tsLink() {
        iface->stop();
        iface.reset();
    }
    // Grabs every slot once; false when one did not complete.
    bool grab_all(SETTINGS& rec) {
        for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
            if (transfer.grabber().grab_preset(iface.get(), nullptr, uint8_t(slot), &rec) != 0)
                return false;
        }
        return true;
    }
};

// Grabs every slot per iteration and reports the wall time per slot in microseconds.
void run(benchmark::State& state, tsLink& link) {
    SETTINGS rec;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        if (!link.grab_all(rec)) {
            state.SkipWithError("a grab did not complete");
            return;
        }
    }
    const double grabbed = double(state.iterations()) * tsPresetSummary::NUM_SLOTS;
    state.SetItemsProcessed(int64_t(grabbed));
    state.counters["us_per_slot"] = double(t.nsecsElapsed()) / 1000.0 / grabbed;
}

void BM_GrabAllSlotsFromSimulator(benchmark::State& state) {
    ensure_app();
    tc_print_hooks_install(&quiet);
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.meter_rate = 0;
    o.ping_ms = 600000;
    tcSimServer sim(o);
    if (sim.start() != 0) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    tsLink link(sim.port());
    if (!wait_for(
            [&] { return link.host.preset_summary(0).valid && link.iface->is_connected(); })) {
        state.SkipWithError("not on line");
        return;
    }
    run(state, link);
    sim.stop();
}
BENCHMARK(BM_GrabAllSlotsFromSimulator)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrabAllSlotsFloorReadyMadeFrames(benchmark::State& state) {
    ensure_app();
    tc_print_hooks_install(&quiet);
    // The simulator's own slot content, framed once per slot.
    const std::vector<tsSimSlot> content = sim_factory_slots();
    std::array<std::vector<uint8_t>, tsPresetSummary::NUM_SLOTS> frames;
    SETTINGS scratch;
    tcIddApGui::tsGenericMsg msg;
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s) {
        sim_load_values(scratch, content[size_t(s)].values);
        tcApMessages::build_pset_frames(
            msg, scratch, uint8_t(s), [&](tcIddApGui::tsGenericMsg& m, int n) {
                frames[size_t(s)].insert(frames[size_t(s)].end(), m.bytes, m.bytes + n);
            });
    }
    tcScriptedPeer peer;
    peer.set_script([&](tcScriptedPeer& p, const tcIddApGui::tsGenericMsg& m) {
        if (m.msg_id() != tcApMessages::MSG_PSET_REQUEST)
            return;
        const uint8_t slot = m.bytes[6];
        if (slot < tsPresetSummary::NUM_SLOTS)
            p.send_raw(frames[slot]);
    });
    tsLink link(peer.port());
    if (!wait_for([&] { return link.iface->is_connected(); })) {
        state.SkipWithError("not connected");
        return;
    }
    run(state, link);
}
BENCHMARK(BM_GrabAllSlotsFloorReadyMadeFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
