// The processor link's receive hot paths, each beside a baseline measured in the same run:
// - the frame parser cutting a 1 MiB stream of back-to-back settings frames (254 entries,
//   2040 bytes each), fed in 2048-byte chunks as the TCP receive hands them over, against one
//   memcpy of the same bytes (target: at least 25 % of memcpy's throughput);
// - the meter hand-over, accept plus take of one 1168-byte message, against a memcpy of 1168
//   bytes (target: within 5x).
// Read the ratio of each pair; absolute times depend on the machine.

#include "tcCmndRecvState.h"
#include "tcMeterRecv.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t k_stream_bytes = 1 << 20;
constexpr int k_chunk = 2048;

// Settings frames (id 0x4000, channel 0, 254 value entries) until 1 MiB is filled; the tail
// is the start of one more frame, as a stream cut anywhere would be.
std::vector<uint8_t> settings_stream() {
    std::vector<uint8_t> out;
    out.reserve(k_stream_bytes);
    uint32_t value = 1;
    while (out.size() < k_stream_bytes) {
        tcIddApGui::tsGenericMsg m{};
        m.begin(0x4000);
        m.put_u8(6, 0);
        m.put_u8(7, 254);
        for (int i = 0; i < 254; ++i) {
            m.put_u16(8 + 8 * i, uint16_t(0x3000 + i));
            m.put_u32(12 + 8 * i, value++);
        }
        m.set_length(8 + 8 * 254);
        out.insert(out.end(), m.bytes, m.bytes + m.length());
    }
    out.resize(k_stream_bytes);
    return out;
}

void BM_FrameParser_1MiB(benchmark::State& state) {
    const std::vector<uint8_t> stream = settings_stream();
    uint64_t frames = 0;
    uint32_t check = 0;
    tcIddApGui::tcCmndRecvState parser([&](int, const tcIddApGui::tsGenericMsg& msg) {
        ++frames;
        check += msg.get_u32(12);
    });
    for (auto _ : state) {
        parser.reset(0);
        for (size_t at = 0; at < stream.size(); at += k_chunk)
            parser.feed(stream.data() + at, std::min<size_t>(k_chunk, stream.size() - at));
        benchmark::DoNotOptimize(check);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_FrameParser_1MiB);

void BM_Memcpy_1MiB(benchmark::State& state) {
    const std::vector<uint8_t> stream = settings_stream();
    std::vector<uint8_t> dest(stream.size());
    for (auto _ : state) {
        std::memcpy(dest.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_Memcpy_1MiB);

std::vector<uint8_t> meter_message() {
    std::vector<uint8_t> m(tcMeterRecv::MSG_SIZE);
    std::memcpy(m.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    m[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    m[tcMeterRecv::OFS_TAG] = 1;
    const int analysis = tcMeterRecv::MSG_SIZE - tcMeterRecv::FIXED_PART;
    m[tcMeterRecv::OFS_ANALYSIS_LEN] = uint8_t(analysis);
    m[tcMeterRecv::OFS_ANALYSIS_LEN + 1] = uint8_t(analysis >> 8);
    for (size_t i = 48; i < m.size(); ++i)
        m[i] = uint8_t(i);
    return m;
}

void BM_MeterAcceptTake_1168(benchmark::State& state) {
    tcMeterRecv::tsConfig config;
    config.port_count = 0; // the hand-over only, no socket
    tcMeterRecv recv(config);
    recv.next_request();
    const std::vector<uint8_t> msg = meter_message();
    std::vector<uint8_t> out(tcMeterRecv::MSG_SIZE);
    for (auto _ : state) {
        recv.accept(msg.data(), int(msg.size()));
        recv.take(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * tcMeterRecv::MSG_SIZE);
}
BENCHMARK(BM_MeterAcceptTake_1168);

void BM_Memcpy_1168(benchmark::State& state) {
    const std::vector<uint8_t> msg = meter_message();
    std::vector<uint8_t> out(tcMeterRecv::MSG_SIZE);
    for (auto _ : state) {
        std::memcpy(out.data(), msg.data(), msg.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * tcMeterRecv::MSG_SIZE);
}
BENCHMARK(BM_Memcpy_1168);

} // namespace
