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

#include <sys/resource.h>

#include <algorithm>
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
// grab, write, read back, exit), from one simulator and from eight at once. The floor is the
// same 160 request/reply round trips from a client of plain sockets (n8backupfloor), started
// as a process the same way against the same simulator in this run. Read "ratio_to_floor":
// the backup's wall time over the floor's; for eight simulators "ratio_to_one_host": the wall
// time over one simulator's backup, measured again in this run.

namespace {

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

// CPU time of the finished child processes so far (QProcess reaps them).
double children_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Median wall time in ms of running program with args (each run must exit 0), or -1.
double median_run_ms(const QString& program, const QStringList& args, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return -1;
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct tsBackupRig {
    std::vector<std::unique_ptr<tcSimServer>> sims;
    QTemporaryDir dir;

    bool fill(int hosts) {
        for (int i = 0; i < hosts; ++i) {
            sims.push_back(full_simulator());
            if (!sims.back())
                return false;
        }
        return true;
    }
    QStringList backup_args(int hosts) const {
        QStringList args;
        for (int i = 0; i < hosts; ++i)
            args << "--host" << QString("127.0.0.1:%1").arg(sims[size_t(i)]->port());
        args << "backup" << QDir(dir.path()).filePath("bench.pkg");
        return args;
    }
    ~tsBackupRig() {
        for (auto& s : sims)
            s->stop();
    }
};

// The n8ctl timed: N8CTL_BIN in the environment names another build's (a before/after run).
QString n8ctl_bin() {
    return qEnvironmentVariable("N8CTL_BIN", N8CTL_BIN);
}

void backup_bench(benchmark::State& state, int hosts) {
    ensure_app();
    tc_print_hooks_install(&quiet);
    tsBackupRig rig;
    if (!rig.fill(hosts)) {
        state.SkipWithError("the simulator did not fill");
        return;
    }
    const QStringList args = rig.backup_args(hosts);
    // Warm the page cache for both programs before anything is timed.
    median_run_ms(n8ctl_bin(), rig.backup_args(1), 1);
    median_run_ms(N8FLOOR_BIN, {"127.0.0.1", QString::number(rig.sims[0]->port()), "160"}, 1);
    const double floor_ms =
        median_run_ms(N8FLOOR_BIN, {"127.0.0.1", QString::number(rig.sims[0]->port()), "160"}, 5);
    const double one_ms = hosts > 1 ? median_run_ms(n8ctl_bin(), rig.backup_args(1), 5) : 0;
    if (floor_ms <= 0 || one_ms < 0) {
        state.SkipWithError("the floor client or the one-host backup failed");
        return;
    }
    std::vector<double> ms;
    const double cpu0 = children_cpu_ms();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(n8ctl_bin(), args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("the backup failed");
            return;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.SetItemsProcessed(int64_t(state.iterations()) * tsPresetSummary::NUM_SLOTS * hosts);
    state.counters["median_ms"] = median;
    state.counters["floor_ms"] = floor_ms;
    state.counters["ratio_to_floor"] = median / floor_ms;
    state.counters["cpu_ms_per_host"] =
        (children_cpu_ms() - cpu0) / double(state.iterations()) / double(hosts);
    if (hosts > 1) {
        state.counters["one_host_ms"] = one_ms;
        state.counters["ratio_to_one_host"] = median / one_ms;
    }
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
    ->Iterations(5);

} // namespace
