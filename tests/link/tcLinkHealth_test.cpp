// The link's health counters and the GUI thread's view of them: silence, the probe, stale
// meters, the meter rate, and the last disconnect reason read while it is being written.

#include "tcLinkHealth.h"
#include "tcMeterRecv.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// frame_in and meter_accepted take no time argument. What they note gets its time from the next
// watch call, so the order of event, watch and query matters throughout this test.
TEST(LinkHealth, SilenceProbeAndMeterAgeFollowWhatArrives) {
    tcLinkHealth h;
    h.connection_up(1000);
    EXPECT_EQ(h.meter_age_ms(1000), UINT32_MAX) << "no meters yet";
    h.watch(1999);
    EXPECT_EQ(h.silence_ms(1999), 999u);
    EXPECT_FALSE(h.probe_due(1999));
    // After a second of silence one probe, not one per tick.
    EXPECT_TRUE(h.probe_due(2000));
    // A true result uses up the probe, so asking again in the same silence gives false.
    EXPECT_FALSE(h.probe_due(2500));
    h.frame_in();
    // The frame is dated 2600 here, so the next probe is not due at 3500, after 900 ms, but at
    // 3600, after 1000.
    h.watch(2600);
    EXPECT_EQ(h.silence_ms(2600), 0u);
    EXPECT_FALSE(h.probe_due(3500));
    EXPECT_TRUE(h.probe_due(3600));

    // Until a meter message arrives, the age counts from the request: 4599 - 3600 = 999.
    h.meters_requested(3600);
    EXPECT_EQ(h.meter_age_ms(4599), 999u);
    h.meter_accepted(false);
    h.watch(4000);
    // Counted from the watch at 4000. Had the message not been noted, the age from the request
    // would be 1399.
    EXPECT_EQ(h.meter_age_ms(4999), 999u);
    EXPECT_EQ(h.silence_ms(4000), 0u) << "a meter message counts as an answer";
}

TEST(LinkHealth, MeterRateAndRecentDropsPerSecond) {
    tcLinkHealth h;
    h.connection_up(10000);
    // Sets the start of the one-second window, so the 20 messages counted by the next watch give a
    // rate of 20.0.
    h.watch(10000);
    for (int i = 0; i < 20; ++i)
        h.meter_accepted(true);
    h.meter_dropped(tcLinkHealth::DROP_TAG);
    h.watch(11000);
    EXPECT_DOUBLE_EQ(h.meter_rate(), 20.0);
    EXPECT_EQ(h.recent_drops(), 1u);
    h.watch(12000);
    EXPECT_DOUBLE_EQ(h.meter_rate(), 0.0);
    EXPECT_EQ(h.recent_drops(), 0u);
    // The rate and the recent drops fall back to 0 after a quiet second, but the totals keep
    // counting.
    const tcLinkHealth::tsCounters c = h.snapshot();
    EXPECT_EQ(c.meters_tcp, 20u);
    EXPECT_EQ(c.dropped_tag, 1u);
}

TEST(LinkHealth, ReceiverCountsDropsByCause) {
    tcLinkHealth h;
    tcMeterRecv::tsConfig cfg;
    cfg.port_count = 0;
    tcMeterRecv r(cfg);
    r.set_health(&h);
    r.set_processor_address(0x7F000001);
    uint8_t msg[tcMeterRecv::MSG_SIZE] = {};
    std::memcpy(msg, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    msg[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    // The tag must match the latest request number, of which the message carries one byte.
    msg[tcMeterRecv::OFS_TAG] = uint8_t(r.next_request());
    EXPECT_EQ(r.accept_datagram(msg, tcMeterRecv::MSG_SIZE, 0x7F000001), 0);
    EXPECT_EQ(r.accept_datagram(msg, tcMeterRecv::MSG_SIZE, 0x0A000005), -1);
    EXPECT_EQ(r.accept_datagram(msg, 1000, 0x7F000001), -1);
    // This path takes no sender address. The same tag passes a second time, because accepting a
    // message does not use up the request.
    EXPECT_EQ(r.accept(msg, tcMeterRecv::MSG_SIZE), 0);
    // A new request makes the tag in msg out of date.
    r.next_request();
    EXPECT_EQ(r.accept(msg, tcMeterRecv::MSG_SIZE), -1);
    const tcLinkHealth::tsCounters c = h.snapshot();
    EXPECT_EQ(c.meters_udp, 1u);
    EXPECT_EQ(c.meters_tcp, 1u);
    EXPECT_EQ(c.dropped_sender, 1u);
    EXPECT_EQ(c.dropped_other, 1u);
    EXPECT_EQ(c.dropped_tag, 1u);
    EXPECT_EQ(r.dropped_count(), 3u);
}

TEST(LinkHealth, ReasonIsReadWholeWhileWritten) {
    tcLinkHealth h;
    EXPECT_EQ(h.snapshot().last_reason, "");
    const char* a = "Server Closed";
    const char* b = "Activity Timeout Expired";
    std::thread writer([&] {
        // The last round, 19999, is odd and writes a, which is why the final reason is known.
        for (int i = 0; i < 20000; ++i)
            h.tcp_disconnected(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        const std::string r = h.snapshot().last_reason;
        // Empty is allowed only because the reader may get there before the first write. A mix of
        // the two texts would fail.
        EXPECT_TRUE(r.empty() || r == a || r == b) << r;
    }
    writer.join();
    EXPECT_EQ(h.snapshot().last_reason, a);
    EXPECT_EQ(h.snapshot().disconnects, 20000u);
}

} // namespace
