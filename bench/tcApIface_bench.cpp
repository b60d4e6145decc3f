// The processor interface's two hot paths, each beside a baseline measured in the same run:
// - one 254-entry settings frame from received bytes through the frame parser and the
//   dispatcher into the live record and the dirty sets, against 254 plain stores of the same
//   decoded values;
// - edit latency: a value written with source 2, taken from the map dirty set, framed and sent
//   until the scripted processor on 127.0.0.1 has the frame, against sending a ready-made frame
//   of the same size over the same connection. Median and 99th percentile are counters.
// Read the ratio of each pair; absolute times depend on the machine.

#include "tcApIfaceN8.h"
#include "tcApMessages.h"
#include "tcApTestHost.h"
#include "tcPrintHooks.h"
#include "tcScriptedPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using namespace tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

constexpr int k_entries = 254;

void quiet(const char*, char*) {}

// Two settings frames over the first 254 parameters, one at every minimum and one at every
// maximum, so that each entry of each applied frame is a real change.
std::vector<uint8_t> settings_frame(bool high) {
    SETTINGS values;
    std::vector<uint16_t> ids;
    for (int i = 0; i < k_entries; ++i) {
        const uint16_t id = values.table().row(uint32_t(i)).id;
        values.set(id, high ? values.max(id) : values.min(id), SRC_QUIET);
        ids.push_back(id);
    }
    tsGenericMsg msg;
    std::vector<uint8_t> out;
    build_settings_frames(msg, values, ids, 0,
                          [&](tsGenericMsg& m, int l) { out.assign(m.bytes, m.bytes + l); });
    return out;
}

void BM_ApIfaceSettingsFrame254(benchmark::State& state) {
    tc_print_hooks_install(&quiet);
    tcApTestHost host;
    // Never started: the dispatcher runs on this thread, as the receive thread would run it.
    tcApIfaceN8 iface(host, "", 0, nullptr, nullptr);
    tcIddApGui::tcCmndRecvState parser(
        [&](int conn, const tsGenericMsg& msg) { iface.dispatch(conn, msg); });
    const std::vector<uint8_t> frames[2] = {settings_frame(false), settings_frame(true)};
    size_t which = 0;
    for (auto _ : state) {
        parser.feed(frames[which].data(), frames[which].size());
        which ^= 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_entries);
    tc_print_hooks_install(nullptr);
}
BENCHMARK(BM_ApIfaceSettingsFrame254);

void BM_ApIfaceSettingsFrame254_Baseline_PlainStores(benchmark::State& state) {
    const std::vector<uint8_t> frames[2] = {settings_frame(false), settings_frame(true)};
    uint32_t values[PRESET_PARAM_COUNT] = {};
    size_t which = 0;
    for (auto _ : state) {
        const uint8_t* p = frames[which].data() + SETTINGS_ENTRIES_OFS;
        for (int i = 0; i < k_entries; ++i, p += VALUE_ENTRY_LEN)
            std::memcpy(&values[i], p + 4, sizeof values[i]);
        which ^= 1;
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * k_entries);
}
BENCHMARK(BM_ApIfaceSettingsFrame254_Baseline_PlainStores);

// An interface connected to the scripted processor; the peer stamps each settings frame.
struct tsLatencyRig {
    tsLatencyRig() {
        tc_print_hooks_install(&quiet);
        peer.set_script([this](tcScriptedPeer&, const tsGenericMsg& msg) {
            if (msg.msg_id() != MSG_SETTINGS)
                return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                arrived = std::chrono::steady_clock::now();
                ++received;
            }
            cond.notify_all();
        });
        iface = std::make_unique<tcApIfaceN8>(host, "127.0.0.1", peer.port(), nullptr, nullptr);
        tcTcp::tsTiming t;
        t.connect_pause_ms = 10;
        iface->set_timing(t);
        iface->start(TC_PRIORITY_ABOVE_NORMAL);
        peer.wait_frames(2);
        id = tcParamTable::presets().row(0).id;
    }
    ~tsLatencyRig() {
        iface.reset();
        tc_print_hooks_install(nullptr);
    }
    // Waits for the n-th settings frame; returns its arrival time.
    std::chrono::steady_clock::time_point wait_for(long n) {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait_for(lock, std::chrono::seconds(5), [&] { return received >= n; });
        return arrived;
    }

    tcScriptedPeer peer;
    tcApTestHost host;
    std::unique_ptr<tcApIfaceN8> iface;
    std::mutex mutex;
    std::condition_variable cond;
    std::chrono::steady_clock::time_point arrived;
    long received = 0;
    uint16_t id = 0;
};

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void latency(benchmark::State& state, bool edit) {
    tsLatencyRig rig;
    SETTINGS& live = *rig.host.live_settings()->settings(0);
    tsGenericMsg ready;
    const int ready_len = [&] {
        int l = 0;
        build_settings_frames(ready, live, {rig.id}, 0, [&](tsGenericMsg&, int n) { l = n; });
        return l;
    }();
    std::vector<double> us;
    long n = 0;
    const uint32_t lo = live.min(rig.id), hi = live.max(rig.id);
    uint32_t v = lo;
    for (auto _ : state) {
        v = v == lo ? hi : lo; // every write is a change
        const auto start = std::chrono::steady_clock::now();
        if (edit) {
            live.set(rig.id, v, SRC_LOCAL);
            rig.iface->send_settings();
        } else {
            rig.iface->send_generic(ready, ready_len);
        }
        const auto end = rig.wait_for(++n);
        const double s = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    report(state, us);
}

void BM_ApIfaceEditLatency(benchmark::State& state) {
    latency(state, true);
}
void BM_ApIfaceEditLatency_Baseline_ReadyFrame(benchmark::State& state) {
    latency(state, false);
}
BENCHMARK(BM_ApIfaceEditLatency)->UseManualTime()->Iterations(3000);
BENCHMARK(BM_ApIfaceEditLatency_Baseline_ReadyFrame)->UseManualTime()->Iterations(3000);

} // namespace
