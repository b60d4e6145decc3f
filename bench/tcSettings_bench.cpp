// The two hot paths of the live settings, each beside a baseline measured in the same run:
// - applying one settings frame (254 values, as the processor sends them) to the live record
//   with source 3, against 254 plain stores to an array;
// - the three CRCs of the live record (done once a second), against zlib's crc32 over the same
//   2008 bytes.
// Read the ratio of each pair; absolute times depend on the machine.

#include "tcCrc32.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t k_frame_entries = 254;

// One entry of a settings frame as the processor link decodes it.
struct tsFrameEntry {
    uint16_t id;
    uint8_t type;
    uint32_t u;
    float f;
};

// Two frames over the first 254 parameters with different values, so that every entry of
// every applied frame is a real change that runs the whole notification path.
std::vector<tsFrameEntry> make_frame(bool high) {
    SETTINGS scratch;
    std::vector<tsFrameEntry> frame;
    const tcParamTable& t = tcParamTable::presets();
    for (uint32_t i = 0; i < k_frame_entries; i++) {
        const PARAM_DEF& r = t.row(i);
        MAP_TYPE* m = scratch.map_at(i);
        const uint32_t v = high ? m->get_max() : m->get_min();
        tsFrameEntry e{r.id, r.type, v, 0.0f};
        if (r.type == PARAM_TYPE_FLOAT)
            e.f = static_cast<MAP_FLOAT*>(m)->value_of(v);
        frame.push_back(e);
    }
    return frame;
}

// The application's handler as the globals wire it: source 3 marks the screen set.
struct tsLiveRig {
    tcLiveSettingsDirty map_set{tcParamTable::presets()};
    tcLiveSettingsDirty gui_set{tcParamTable::presets()};
    tcLiveSettings live{[this](uint16_t id, uint16_t slot, uint8_t source) {
        return tcLiveSettingsDirty::route_settings_change(map_set, gui_set, id, slot, source);
    }};
};

void apply(SETTINGS* s, const std::vector<tsFrameEntry>& frame) {
    for (const tsFrameEntry& e : frame) {
        if (e.type == PARAM_TYPE_FLOAT)
            s->set_float(e.id, e.f, SRC_PROCESSOR);
        else
            s->set_int(e.id, e.u, SRC_PROCESSOR);
    }
}

void BM_ApplyFrame254(benchmark::State& state) {
    tsLiveRig rig;
    SETTINGS* live = rig.live.settings(0);
    const std::vector<tsFrameEntry> frames[2] = {make_frame(false), make_frame(true)};
    size_t which = 0;
    for (auto _ : state) {
        apply(live, frames[which]);
        which ^= 1;
        // The dirty bytes stay set between frames: marking a set byte costs what marking a
        // clear one does, so the GUI thread's walk is left out of the measurement.
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(k_frame_entries));
}
BENCHMARK(BM_ApplyFrame254);

void BM_ApplyFrame254_Baseline_PlainStores(benchmark::State& state) {
    const std::vector<tsFrameEntry> frames[2] = {make_frame(false), make_frame(true)};
    uint32_t values[PRESET_PARAM_COUNT] = {};
    size_t which = 0;
    for (auto _ : state) {
        uint32_t i = 0;
        for (const tsFrameEntry& e : frames[which]) {
            uint32_t bits;
            std::memcpy(&bits, &e.f, sizeof bits);
            values[i++] = e.type == PARAM_TYPE_FLOAT ? bits : e.u;
        }
        which ^= 1;
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(k_frame_entries));
}
BENCHMARK(BM_ApplyFrame254_Baseline_PlainStores);

// The id lookups of one frame alone, by index and by scanning the rows, to show how much of
// the apply they would take without the index.
void lookups(benchmark::State& state, bool scan) {
    const std::vector<tsFrameEntry> frame = make_frame(false);
    const tcParamTable& t = tcParamTable::presets();
    for (auto _ : state) {
        int sum = 0;
        for (const tsFrameEntry& e : frame)
            sum += scan ? t.scan_index_of(e.id) : t.index_of(e.id);
        benchmark::DoNotOptimize(sum);
    }
}
void BM_Lookup254_Index(benchmark::State& state) {
    lookups(state, false);
}
void BM_Lookup254_Scan(benchmark::State& state) {
    lookups(state, true);
}
BENCHMARK(BM_Lookup254_Index);
BENCHMARK(BM_Lookup254_Scan);

void BM_LiveCrcs(benchmark::State& state) {
    tcCrc32::build_tables();
    tcLiveSettings live;
    const SETTINGS* s = live.settings(0);
    for (auto _ : state) {
        int n = 0, f = 0, x = 0;
        const uint32_t a = s->normal_crc(&n);
        const uint32_t b = s->follow_crc(&f);
        const uint32_t c = s->secret_crc(&x);
        benchmark::DoNotOptimize(a ^ b ^ c);
        benchmark::DoNotOptimize(n + f + x);
    }
}
BENCHMARK(BM_LiveCrcs);

void BM_LiveCrcs_OnePass(benchmark::State& state) {
    tcCrc32::build_tables();
    tcLiveSettings live;
    const SETTINGS* s = live.settings(0);
    for (auto _ : state) {
        const tsSettingsCrcs c = s->crcs();
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_LiveCrcs_OnePass);

void BM_LiveCrcs_Baseline_Zlib2008(benchmark::State& state) {
    uint8_t bytes[PRESET_PARAM_COUNT * 4];
    for (size_t i = 0; i < sizeof bytes; i++)
        bytes[i] = uint8_t(i * 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes);
        const uLong crc = crc32(0L, bytes, uInt(sizeof bytes));
        benchmark::DoNotOptimize(crc);
    }
}
BENCHMARK(BM_LiveCrcs_Baseline_Zlib2008);

} // namespace
