// The GUI-to-GUI receive steps, beside a baseline measured in the same run: one log reply
// (header checks, group and own filters, element walk of five fields, the reply signal to a
// receiver on the same thread) against a memcpy of the same datagram; and a 31-byte datagram
// dropped as bad against the same memcpy. A flood of datagrams must cost the receive thread
// little: read the ratios (target: the reply within 200x memcpy, a bad datagram within 5x).

#include "iddGuiGui.h"
#include "tcGuiGuiIface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace iddGuiGui;

namespace {

const uint8_t kGroup[6] = {0x02, 0x4E, 0x38, 0x53, 0xDA, 0x63};

std::vector<uint8_t> reply_datagram() {
    tcMsgLogReply r;
    r.request.set(0);
    r.flags.set(0);
    r.date.set("2026-12-15");
    r.time.set("10:31:07");
    r.text.set("Preset Take (044) \"Rock Loud\" by Remote App @ 192.168.20.31 (STUDIO-B-PC)");
    std::vector<uint8_t> payload;
    r.pack(payload);
    tsHeader h;
    std::memcpy(h.group_mac, kGroup, 6);
    h.sender_mac[5] = 0x10;
    h.sender_pid = 1201;
    h.type = MSG_LOG_REPLY;
    h.payload_length = uint16_t(payload.size());
    std::vector<uint8_t> d(HEADER_SIZE);
    h.to_wire(d.data());
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

struct tsIface {
    tcGuiGuiIface iface{nullptr, false};
    uint64_t replies = 0;
    tsIface() {
        const uint8_t own[6] = {2, 0, 0, 0, 0, 1};
        iface.set_identity(own, 99);
        iface.set_online(true);
        iface.set_group_mac(kGroup);
        QObject::connect(
            &iface, &tcGuiGuiIface::sig_log_reply, &iface,
            [this](quint32, const QString&, const QString&, const QString&) { ++replies; },
            Qt::DirectConnection);
    }
};

void BM_GuiGui_LogReply(benchmark::State& state) {
    tsIface t;
    const std::vector<uint8_t> d = reply_datagram();
    for (auto _ : state)
        t.iface.process_datagram(d.data(), int(d.size()));
    benchmark::DoNotOptimize(t.replies);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

void BM_GuiGui_BadDatagram(benchmark::State& state) {
    tsIface t;
    const std::vector<uint8_t> d = reply_datagram();
    for (auto _ : state)
        t.iface.process_datagram(d.data(), 31);
    benchmark::DoNotOptimize(t.iface.health().bad);
}

void BM_GuiGui_MemcpyBaseline(benchmark::State& state) {
    const std::vector<uint8_t> d = reply_datagram();
    std::vector<uint8_t> copy(d.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), d.data(), d.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

} // namespace

BENCHMARK(BM_GuiGui_MemcpyBaseline);
BENCHMARK(BM_GuiGui_LogReply);
BENCHMARK(BM_GuiGui_BadDatagram);
