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
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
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

// A processor that answers each request with ready-made pset frames of the simulator's own slot
// content: the protocol's floor for a grab.
struct tsFloorPeer {
    tcScriptedPeer peer;
    std::array<std::vector<uint8_t>, tsPresetSummary::NUM_SLOTS> frames;

    tsFloorPeer() {
        const std::vector<tsSimSlot> content = sim_factory_slots();
        SETTINGS scratch;
        tcIddApGui::tsGenericMsg msg;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s) {
            sim_load_values(scratch, content[size_t(s)].values);
            tcApMessages::build_pset_frames(
                msg, scratch, uint8_t(s), [&](tcIddApGui::tsGenericMsg& m, int n) {
                    frames[size_t(s)].insert(frames[size_t(s)].end(), m.bytes, m.bytes + n);
                });
        }
        peer.set_script([this](tcScriptedPeer& p, const tcIddApGui::tsGenericMsg& m) {
            if (m.msg_id() != tcApMessages::MSG_PSET_REQUEST)
                return;
            const uint8_t slot = m.bytes[6];
            if (slot < tsPresetSummary::NUM_SLOTS)
                p.send_raw(frames[slot]);
        });
    }
};

void BM_GrabAllSlotsFloorReadyMadeFrames(benchmark::State& state) {
    ensure_app();
    tc_print_hooks_install(&quiet);
    tsFloorPeer floor;
    tsLink link(floor.peer.port());
    if (!wait_for([&] { return link.iface->is_connected(); })) {
        state.SkipWithError("not connected");
        return;
    }
    run(state, link);
}
BENCHMARK(BM_GrabAllSlotsFloorReadyMadeFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// ---- n8ctl backup ------------------------------------------------------------------------------
// "n8ctl backup" of all 160 slots, the program as a nightly script runs it (start, connect,
// grab, write, read back, exit), from one simulator and from eight at once, against the floor
// above measured again in this run. Read "ratio_to_floor": wall time per slot over the floor's.

namespace {

// The floor's time per slot, measured once per run.
double floor_us_per_slot() {
    static double us = 0;
    if (us > 0)
        return us;
    tsFloorPeer floor;
    tsLink link(floor.peer.port());
    if (!wait_for([&] { return link.iface->is_connected(); }))
        return 0;
    SETTINGS rec;
    link.grab_all(rec); // warm-up
    QElapsedTimer t;
    t.start();
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i)
        link.grab_all(rec);
    us = double(t.nsecsElapsed()) / 1000.0 / (rounds * tsPresetSummary::NUM_SLOTS);
    return us;
}

// A simulator with every slot holding a preset (its factory content fills only some).
std::unique_ptr<tcSimServer> full_simulator() {
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.meter_rate = 0;
    o.ping_ms = 600000;
    o.gui_peers = false;
    auto sim = std::make_unique<tcSimServer>(o);
    if (sim->start() != 0)
        return nullptr;
    tsLink link(sim->port());
    if (!wait_for([&] { return link.host.preset_summary(0).valid && link.iface->is_connected(); }))
        return nullptr;
    SETTINGS rec;
    if (link.transfer.grabber().grab_preset(link.iface.get(), nullptr, 2, &rec) != 0)
        return nullptr;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        if (link.host.preset_summary(slot).valid)
            continue;
        tsPresetSummary s;
        s.set_name(QString::asprintf("Filler %03d", slot + 1).toLatin1().constData());
        if (link.transfer.pusher().push_preset(link.iface.get(), nullptr, uint8_t(slot), rec, s) !=
            0)
            return nullptr;
    }
    return sim;
}

void backup_bench(benchmark::State& state, int hosts) {
    ensure_app();
    tc_print_hooks_install(&quiet);
    const double floor = floor_us_per_slot();
    std::vector<std::unique_ptr<tcSimServer>> sims;
    QStringList args;
    for (int i = 0; i < hosts; ++i) {
        sims.push_back(full_simulator());
        if (!sims.back()) {
            state.SkipWithError("the simulator did not fill");
            return;
        }
        args << "--host" << QString("127.0.0.1:%1").arg(sims.back()->port());
    }
    QTemporaryDir dir;
    args << "backup" << QDir(dir.path()).filePath("bench.pkg");
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        QProcess p;
        p.start(N8CTL_BIN, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("the backup failed");
            return;
        }
    }
    const double done_slots = double(state.iterations()) * tsPresetSummary::NUM_SLOTS * hosts;
    const double us = double(t.nsecsElapsed()) / 1000.0 / done_slots;
    state.SetItemsProcessed(int64_t(done_slots));
    state.counters["us_per_slot"] = us;
    state.counters["floor_us_per_slot"] = floor;
    state.counters["ratio_to_floor"] = floor > 0 ? us / floor : 0;
    for (auto& s : sims)
        s->stop();
}

void BM_N8ctlBackup160SlotsOneSimulator(benchmark::State& state) {
    backup_bench(state, 1);
}
BENCHMARK(BM_N8ctlBackup160SlotsOneSimulator)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_N8ctlBackup160SlotsEightSimulators(benchmark::State& state) {
    backup_bench(state, 8);
}
BENCHMARK(BM_N8ctlBackup160SlotsEightSimulators)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
