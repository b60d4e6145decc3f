// The simulator's meters: the message layout per analysis view, a programme that moves like
// programme audio and follows the running preset, and the stream to the application's own
// meter receiver over UDP and over TCP.
#include "n8sim_client_test.h"

#include "n8test.h"
#include "tcGlobals.h"
#include "tcMeterDecoder.h"
#include "tcMeterRecv.h"
#include "tcSimMeters.h"
#include "tcStationAlarms.h"

#include <cmath>
#include <cstring>

using namespace tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

using P = tcSimProgramme;

// Bytes of the layout that the tests read.
constexpr int OFS_MODE = 18;
constexpr int OFS_IN_LEVEL = 48, OFS_IN_VU = 52;
constexpr int OFS_OUT_LEVEL = 56;
constexpr int OFS_AGC_BARS = 83;
constexpr int OFS_LAMPS = 100;
constexpr int OFS_LOUD_400MS = 137;

tsMeterShape loud_shape() {
    tsMeterShape s;
    s.drive_db = 12;
    s.density = 95;
    s.limit_db = 6;
    s.clip_db = 3.5f;
    s.punch_db = 10;
    return s;
}
tsMeterShape gentle_shape() {
    tsMeterShape s;
    s.drive_db = -2;
    s.density = 25;
    s.limit_db = -2;
    s.clip_db = -2;
    return s;
}

// What a meter watcher sees over a stretch of programme.
struct tsStats {
    double out_level = 0;      // mean output loudness byte (400 ms)
    double in_spread = 0;      // mean input (peak - average), bytes: the dynamic range
    double out_spread = 0;     // the same at the output
    double lamps_lit = 0;      // share of band lamps below 254 (limiting)
    double agc_gr = 0;         // mean compressor gain reduction, bytes below 255
    double in_level_moves = 0; // share of messages whose input peak moved over half a dB
};

tsStats watch(const tsMeterShape& shape, double seconds, uint32_t seed = 7) {
    P prog(seed);
    prog.set_shape(shape);
    uint8_t m[tcMeterRecv::MSG_SIZE];
    tsStats st;
    const int n = int(seconds * 20);
    int last_in = -1;
    for (int i = 0; i < n; i++) {
        prog.advance(0.05);
        prog.build(m, 1, P::VIEW_LOUDNESS, tsSimClockFields{});
        st.out_level += m[OFS_LOUD_400MS];
        // Peak bar over the average (the VU bar at the input, the 400 ms loudness at the
        // output): the crest of the programme.
        st.in_spread += m[OFS_IN_LEVEL] - m[OFS_IN_VU];
        st.out_spread += m[OFS_OUT_LEVEL] - m[OFS_LOUD_400MS];
        for (int b = 0; b < P::BANDS; b++)
            st.lamps_lit += m[OFS_LAMPS + b] < 254;
        for (int k = 0; k < 5; k++)
            st.agc_gr += 255 - m[OFS_AGC_BARS + k];
        if (last_in >= 0 && std::abs(m[OFS_IN_LEVEL] - last_in) > 2)
            st.in_level_moves++;
        last_in = m[OFS_IN_LEVEL];
    }
    st.out_level /= n;
    st.in_level_moves /= n;
    st.in_spread /= n;
    st.out_spread /= n;
    st.lamps_lit /= double(n) * P::BANDS;
    st.agc_gr /= double(n) * 5;
    return st;
}

} // namespace

TEST(N8SimMeterMessage, CarriesTheAnalysisBlockOfTheSelectedView) {
    struct tsCase {
        int view;
        int analysis_len;
        int size;
        bool scope; // bit 0 of the first analysis byte
    };
    const tsCase cases[] = {
        {P::VIEW_FM_FFT, 500, 644, false},    {P::VIEW_FM_SCOPE, 500, 644, true},
        {P::VIEW_FM_EFIELD, 496, 644, false}, {P::VIEW_FM_3D, 500, 644, false},
        {P::VIEW_FM_SDR, 496, 644, false},    {P::VIEW_ACLIP, 500, 644, false},
        {P::VIEW_LOUDNESS, 0, 644, false},    {P::VIEW_STEREO, 0, 644, false},
        {P::VIEW_MPX_FFT, 1024, 1168, false}, {P::VIEW_MPX_SCOPE, 500, 644, true},
        {P::VIEW_MPX_3D, 1024, 1168, false},  {P::VIEW_HD_FFT, 500, 644, false},
        {P::VIEW_HD_SCOPE, 500, 644, true},   {P::VIEW_HD_EFIELD, 496, 644, false},
        {P::VIEW_HD_3D, 500, 644, false},     {P::VIEW_HD_SDR, 496, 644, false},
        {P::VIEW_HD_SYNC, 0, 644, false},
    };
    P prog(1);
    tsSimClockFields clock;
    clock.year = 2027;
    clock.month = 11;
    clock.day = 30;
    clock.hour = 23;
    clock.minute = 59;
    clock.second = 58;
    clock.synced = true;
    clock.sync_value = 0xA1B2C3D4;
    for (const tsCase& tc : cases) {
        uint8_t m[tcMeterRecv::MSG_SIZE];
        prog.advance(0.05);
        const int size = prog.build(m, 0x5A, tc.view, clock);
        EXPECT_EQ(size, tc.size) << tc.view;
        EXPECT_EQ(std::memcmp(m, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN), 0);
        EXPECT_EQ(m[tcMeterRecv::OFS_VERSION], tcMeterRecv::FORMAT_VERSION);
        EXPECT_EQ(m[tcMeterRecv::OFS_TAG], 0x5A);
        EXPECT_NE(m[OFS_MODE], 0) << "a zero mode byte leaves the dynamic-range meter still";
        const int len =
            m[tcMeterRecv::OFS_ANALYSIS_LEN] | (m[tcMeterRecv::OFS_ANALYSIS_LEN + 1] << 8);
        EXPECT_EQ(len, tc.analysis_len) << tc.view;
        EXPECT_LE(tcMeterRecv::FIXED_PART + len, size);
        if (len > 0) {
            EXPECT_EQ((m[tcMeterRecv::FIXED_PART] & 1) != 0, tc.scope) << tc.view;
        }
        // The clock and status fields.
        EXPECT_EQ(m[20], 27);
        EXPECT_EQ(m[21], 11);
        EXPECT_EQ(m[22], 30);
        EXPECT_EQ(m[24], 23);
        EXPECT_EQ(m[25], 59);
        EXPECT_EQ(m[26], 58);
        EXPECT_EQ(m[35], 1);
        EXPECT_EQ(m[36] | (m[37] << 8) | (m[38] << 16) | (uint32_t(m[39]) << 24), 0xA1B2C3D4u);
        EXPECT_EQ(m[31], 1) << "audio network connected";
        float temp;
        std::memcpy(&temp, m + 44, sizeof temp);
        EXPECT_GT(temp, 25.0f);
        EXPECT_LT(temp, 60.0f);
    }
}

TEST(N8SimMeterMessage, SpectraShowTheirBands) {
    P prog(3);
    prog.advance(2);
    uint8_t fm[tcMeterRecv::MSG_SIZE], hd[tcMeterRecv::MSG_SIZE], mpx[tcMeterRecv::MSG_SIZE];
    prog.build(fm, 0, P::VIEW_FM_FFT, {});
    prog.build(hd, 0, P::VIEW_HD_FFT, {});
    prog.build(mpx, 0, P::VIEW_MPX_FFT, {});
    const uint8_t* a = fm + tcMeterRecv::FIXED_PART;
    const uint8_t* h = hd + tcMeterRecv::FIXED_PART;
    const uint8_t* x = mpx + tcMeterRecv::FIXED_PART;
    // Log bins from 20 Hz to 20 kHz: bin of f is 499 * log(f / 20) / log(1000).
    const auto bin = [](double f) {
        return int(std::lround(499 * std::log(f / 20) / std::log(1000)));
    };
    // Mean of a few bins around f.
    const auto near = [&](const uint8_t* s, double f) {
        int sum = 0;
        for (int k = -2; k <= 2; k++)
            sum += s[bin(f) + k];
        return sum / 5;
    };
    EXPECT_GT(near(a, 1000), near(a, 17000) + 40) << "FM audio stops at 15 kHz";
    EXPECT_GT(near(h, 16000), near(a, 16000) + 20) << "HD keeps its top";
    EXPECT_GT(near(h, 16000), 10);
    // MPX: 93.75 Hz bins; the pilot stands out of the gap around it, and so do the stereo
    // sidebands and RDS over the empty top.
    const int pilot = int(19000 / 93.75);
    EXPECT_GT(x[pilot], x[int(17000 / 93.75)] + 60);
    EXPECT_GT(x[int(30000 / 93.75)], x[int(80000 / 93.75)] + 20);
    EXPECT_GT(x[int(56500 / 93.75)], x[int(80000 / 93.75)] + 20);
}

TEST(N8SimMeterMessage, IsTheSameForTheSameSeed) {
    P one(42), two(42), other(43);
    uint8_t a[tcMeterRecv::MSG_SIZE], b[tcMeterRecv::MSG_SIZE], c[tcMeterRecv::MSG_SIZE];
    for (int i = 0; i < 50; i++) {
        one.advance(0.05);
        two.advance(0.05);
        other.advance(0.05);
    }
    one.build(a, 1, P::VIEW_FM_EFIELD, {});
    two.build(b, 1, P::VIEW_FM_EFIELD, {});
    other.build(c, 1, P::VIEW_FM_EFIELD, {});
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_NE(std::memcmp(a, c, sizeof a), 0);
}

TEST(N8SimProgramme, MovesLikeProgrammeAndFollowsThePreset) {
    const tsStats loud = watch(loud_shape(), 20);
    const tsStats gentle = watch(gentle_shape(), 20);
    // Levels move: transients and phrases, not a constant.
    EXPECT_GT(loud.in_level_moves, 0.3);
    EXPECT_GT(gentle.in_level_moves, 0.3);
    // Processing narrows the dynamic range: the output's peak-to-level spread is below the
    // input's, and more so for the dense preset.
    EXPECT_LT(loud.out_spread, loud.in_spread);
    EXPECT_LT(loud.out_spread, gentle.out_spread);
    // A loud preset runs hotter, reduces more gain and lights more band lamps.
    EXPECT_GT(loud.out_level, gentle.out_level + 16); // more than 4 dB
    EXPECT_GT(loud.agc_gr, gentle.agc_gr + 8);
    EXPECT_GT(loud.lamps_lit, 0.2);
    EXPECT_LT(gentle.lamps_lit, loud.lamps_lit / 2);
}

// A peak bar never reads below the VU bar of the same input, and each bar reaches its own
// peak-hold marker: the marker holds what the bar showed, not another quantity.
TEST(N8SimProgramme, PeakBarsReadAboveTheVuAndReachTheirHolds) {
    constexpr int IN_PEAK = 48, IN_VU = 52, PAIRS[] = {48, 52, 56, 60, 64, 68};
    P prog(11);
    prog.set_shape(gentle_shape());
    uint8_t m[tcMeterRecv::MSG_SIZE];
    int prev_hold[6][2] = {};
    int rises = 0;
    for (int i = 0; i < 600; i++) { // 30 s at 20 messages a second
        prog.advance(0.05);
        prog.build(m, 1, P::VIEW_LOUDNESS, tsSimClockFields{});
        for (int c = 0; c < 2; c++) {
            ASSERT_GE(m[IN_PEAK + c], m[IN_VU + c]) << "message " << i << " side " << c;
            for (int k = 0; k < 6; k++) {
                const int bar = m[PAIRS[k] + c], hold = m[PAIRS[k] + 2 + c];
                ASSERT_GE(hold, bar) << "offset " << PAIRS[k] + c << " message " << i;
                // A marker that rose since the last message was set by the bar moments ago:
                // the bar is still within about a decibel of it.
                if (i > 0 && hold > prev_hold[k][c] && bar > 0) {
                    ++rises;
                    EXPECT_LE(hold - bar, 4) << "offset " << PAIRS[k] + c << " message " << i;
                }
                prev_hold[k][c] = hold;
            }
        }
    }
    EXPECT_GT(rises, 100);
}

TEST(N8SimProgramme, ShapeComesFromTheRunningValues) {
    tcSettings rec;
    rec.set_float(0x340E, 9, SRC_QUIET); // AGC/Comp Drv
    rec.set_bool(PARAM_INSERT_ENABLE, true, SRC_QUIET);
    rec.set_int(0x3A02, 1, SRC_QUIET); // digital input
    rec.set_int(0x370D, 1, SRC_QUIET); // mono
    const tsMeterShape s = sim_meter_shape(rec);
    EXPECT_FLOAT_EQ(s.drive_db, rec.float_value(0x340E));
    EXPECT_TRUE(s.insert);
    EXPECT_EQ(s.input_source, 1);
    EXPECT_TRUE(s.mono);

    P prog(5);
    prog.set_shape(s);
    prog.advance(1);
    uint8_t m[tcMeterRecv::MSG_SIZE];
    prog.build(m, 0, P::VIEW_STEREO, {});
    EXPECT_EQ(m[28], 1) << "analog input present, not active";
    EXPECT_EQ(m[29], 0) << "digital input active";
    EXPECT_EQ(m[30], 0) << "insert return active";
    EXPECT_EQ(m[141], 0) << "mono has no stereo ratio";
    EXPECT_GT(m[OFS_LOUD_400MS], 0);
}

// Dead air as the alarm rules see it: the chosen outputs fall silent for the chosen time and
// come back; the others keep their programme.
TEST(N8SimProgramme, GoesSilentOnTheChosenOutputsForTheChosenTime) {
    using A = tcStationAlarms;
    struct tsRow {
        unsigned outputs;
        bool fm, hd, input; // which silence rules go critical
    };
    const tsRow rows[] = {
        {P::SILENT_FM, true, false, false},
        {P::SILENT_FM | P::SILENT_HD | P::SILENT_ANALOG, true, true, false},
        {P::SILENT_INPUT, true, true, true},
    };
    for (const tsRow& row : rows) {
        SCOPED_TRACE(row.outputs);
        P prog(7);
        prog.set_shape(gentle_shape());
        prog.set_silence(3, 12, row.outputs);
        int64_t now = 0;
        A alarms(A::tsConfig(), [&] { return now; });
        int worst[A::OUTPUTS] = {};
        double run[A::OUTPUTS] = {};
        uint8_t m[tcMeterRecv::MSG_SIZE];
        for (int i = 0; i < 30 * 20; i++) {
            prog.advance(0.05);
            now += 50;
            prog.build(m, 1, P::VIEW_LOUDNESS, {});
            ASSERT_TRUE(alarms.feed_meters(m, tcMeterRecv::SHORT_MSG_SIZE));
            for (int o = 0; o < A::OUTPUTS; o++) {
                worst[o] = std::max(worst[o], alarms.rule(A::silence_rule(o)).state);
                run[o] = std::max(run[o], alarms.silence(o).run_s);
            }
        }
        const bool want[A::OUTPUTS] = {row.fm, row.hd, row.input};
        for (int o = 0; o < A::OUTPUTS; o++) {
            EXPECT_EQ(worst[o], want[o] ? A::STATE_CRITICAL : A::STATE_OK) << A::output_id(o);
            // The silence lasts as long as asked; after it the programme is back.
            if (want[o]) {
                EXPECT_NEAR(run[o], 12, 0.1) << A::output_id(o);
            }
            EXPECT_EQ(alarms.rule(A::silence_rule(o)).state, A::STATE_OK) << A::output_id(o);
        }
    }
}

// ---------------------------------------------------------------- the stream

class N8SimMeters : public tcSimFixture {};

TEST_F(N8SimMeters, UdpStreamIsTaggedAndAnOldTagIsIgnoredAfterTheNextRequest) {
    tcMeterRecv::tsConfig cfg;
    cfg.first_port = 0; // any free port
    cfg.port_count = 1;
    cfg.wait_ms = 50;
    tcMeterRecv recv(cfg);
    ASSERT_NE(recv.port(), 0);
    recv.set_processor_address(0x7F000001);
    m_options.meter_rate = 100;
    m_options.meter_port = recv.port();
    start();
    auto a = session();

    const uint16_t first = recv.next_request();
    a->send_built(build_meters_request, first);
    ASSERT_TRUE(n8test::wait_until([&] { return recv.accepted_count() > 0; }));
    uint8_t m[tcMeterRecv::MSG_SIZE];
    ASSERT_EQ(recv.take(m), 0);
    EXPECT_EQ(m[tcMeterRecv::OFS_TAG], uint8_t(first));

    // The receiver moves on to the next request; the stream of the old one is dropped until
    // the simulator hears the new request.
    const uint16_t second = recv.next_request();
    const uint64_t dropped = recv.dropped_count();
    ASSERT_TRUE(n8test::wait_until([&] { return recv.dropped_count() > dropped; }));
    const uint64_t accepted = recv.accepted_count();
    a->send_built(build_meters_request, second);
    ASSERT_TRUE(n8test::wait_until([&] { return recv.accepted_count() > accepted; }));
    ASSERT_EQ(recv.take(m), 0);
    EXPECT_EQ(m[tcMeterRecv::OFS_TAG], uint8_t(second));
    recv.stop();
}

TEST_F(N8SimMeters, TcpStreamWaitsForEachAckAndFollowsTheAnalysisGlobal) {
    m_options.meter_rate = 100;
    m_options.meters_over_tcp = true;
    m_options.meter_ack_wait_ms = 60000;
    start();
    auto a = session();
    a->send_built(build_meters_request, uint16_t(261));
    ASSERT_TRUE(a->wait_count(MSG_METERS, 1));
    int len = 0;
    const uint8_t* msg = meters_payload(*a->last(MSG_METERS), &len);
    EXPECT_EQ(len, tcMeterRecv::SHORT_MSG_SIZE); // the FM spectrum fits 644 bytes
    EXPECT_EQ(msg[tcMeterRecv::OFS_TAG], 261 & 0xFF);
    // No second message before the ack.
    ASSERT_TRUE(a->sync());
    EXPECT_EQ(a->count(MSG_METERS), 1u);

    // Choose the MPX spectrum; the next messages carry 1024 bytes of it.
    GLOBALS g;
    g.set_int(0x0205, 8, SRC_QUIET); // "Analysis"
    tsGenericMsg f{};
    build_globals_frames(f, g, {0x0205}, [&](tsGenericMsg& m, int n) { a->send(m, n); });
    // Ack each message as the application does until one carries the new view.
    size_t seen = a->count(MSG_METERS);
    a->send_built(build_meters_ack);
    ASSERT_TRUE(a->wait([&] {
        if (a->count(MSG_METERS) == seen)
            return false;
        seen = a->count(MSG_METERS);
        int n = 0;
        meters_payload(*a->last(MSG_METERS), &n);
        if (n == tcMeterRecv::MSG_SIZE)
            return true;
        a->send_built(build_meters_ack);
        return false;
    }));
    msg = meters_payload(*a->last(MSG_METERS), &len);
    EXPECT_EQ(msg[tcMeterRecv::OFS_ANALYSIS_LEN] | (msg[tcMeterRecv::OFS_ANALYSIS_LEN + 1] << 8),
              1024);
}

TEST_F(N8SimMeters, TemperatureAlarmAndSilenceReachTheTestToneMeters) {
    m_options.meter_rate = 100;
    m_options.meters_over_tcp = true;
    m_options.meter_test = true;
    m_options.meter_test_db = -12;
    m_options.silence_after_s = 0;
    m_options.silence_outputs = P::SILENT_FM;
    m_options.temperature_set = true;
    m_options.temperature_c = 85.5f;
    m_options.temperature_alarm = true;
    start();
    auto a = session();
    a->send_built(build_meters_request, uint16_t(1));
    ASSERT_TRUE(a->wait_count(MSG_METERS, 1));
    int len = 0;
    const uint8_t* msg = meters_payload(*a->last(MSG_METERS), &len);
    tsMeterReading r;
    ASSERT_TRUE(tcMeterDecoder::decode(msg, len, &r));
    EXPECT_FLOAT_EQ(r.temperature_c, 85.5f);
    EXPECT_TRUE(r.temperature_alarm);
    // FM silent, level and peak; HD and the input keep the tone.
    for (int bar : {0, 1}) {
        EXPECT_EQ(r.output[bar].level_byte, 0) << bar;
        EXPECT_EQ(r.output[bar].peak_byte, 0) << bar;
    }
    EXPECT_FLOAT_EQ(r.output[2].level_db, -12);
    EXPECT_FLOAT_EQ(r.input[0].level_db, -12);
}
