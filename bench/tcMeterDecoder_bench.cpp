// Decoding one meter message into named readings (what n8ctl does per message, and what a
// screen would pay to read every field), beside the baseline every meter tick already pays:
// taking the message out of the receiver's locked hand-over buffer. Read the ratio.

#include "tcMeterDecoder.h"
#include "tcMeterRecv.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> sample_message() {
    std::vector<uint8_t> m(tcMeterRecv::MSG_SIZE, 0);
    std::memcpy(m.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    m[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    for (int i = 18; i < tcMeterRecv::OFS_ANALYSIS_LEN; ++i)
        m[size_t(i)] = uint8_t(i * 7);
    return m;
}

void BM_MeterTakeBaseline(benchmark::State& state) {
    tcMeterRecv::tsConfig cfg;
    cfg.port_count = 0;
    tcMeterRecv recv(cfg);
    std::vector<uint8_t> m = sample_message();
    m[tcMeterRecv::OFS_TAG] = uint8_t(recv.next_request());
    uint8_t out[tcMeterRecv::MSG_SIZE];
    for (auto _ : state) {
        recv.accept(m.data(), int(m.size()));
        benchmark::DoNotOptimize(recv.take(out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MeterTakeBaseline);

void BM_MeterDecode(benchmark::State& state) {
    const std::vector<uint8_t> m = sample_message();
    tsMeterReading r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tcMeterDecoder::decode(m.data(), int(m.size()), &r));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MeterDecode);

} // namespace
