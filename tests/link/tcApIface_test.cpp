// The processor interface against the scripted processor over 127.0.0.1: identification, every
// handler, the value batches and the hand-offs. Signals are received by an object of the test
// thread, so they arrive queued as they do in the application.

#include "tcApIfaceN8.h"
#include "tcApMessages.h"
#include "tcApTestHost.h"
#include "tcMeterRecv.h"
#include "tcPrintHooks.h"
#include "tcScriptedPeer.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace tcApMessages;
using n8test::wait_until;

namespace {

// Everything printed through the hooks while a test runs.
std::mutex g_log_mutex;
// Shared by every test in the program and written by whichever thread prints, so each access goes
// through g_log_mutex.
std::vector<std::string> g_log;

// The print hook. It strips the line ending in the caller's own buffer before storing the text, so
// that logged() can compare whole lines.
void capture(const char*, char* text) {
    tc_strip_line_ends(text);
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log.emplace_back(text);
}

// Matches an entire line and not a part of one: a line with a repeat count appended does not
// satisfy a search for the plain text.
bool logged(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
}

// The test thread's view of the interface's signals.
struct tsSeen {
    // These fields need no lock. The lambdas that fill them have an object of the test thread as
    // context, so they run there while events are being delivered, and the test reads them on the
    // same thread.
    std::vector<bool> coproc_connect;
    std::vector<QString> openiface_errors;
    int accepted = 0, rejected = 0, coproc_conn = 0, recv_version = 0, summary_changed = 0,
        crc_check = 0, netinfo = 0;
    std::vector<std::pair<int, int>> sgmap;
    std::vector<quint32> rds;
};

// Takes the first row in table order, so the tests need no fixed ids. Gives PARAM_ID_NONE when the
// table has no row of that type; the callers use the result without checking for that.
uint16_t first_id_of_type(int type) {
    for (const PARAM_DEF& r : tcParamTable::presets())
        if (r.type == type)
            return r.id;
    return PARAM_ID_NONE;
}

// Clears the slot before filling it, so that fields not named here start from the cleared state.
// Tests compare complete summaries with EXPECT_EQ, and two calls with the same arguments have to
// give equal ones.
tsPresetSummary named_summary(const char* name, uint16_t map_flag = 7) {
    tsPresetSummary s;
    s.clear_slot();
    s.set_name(name);
    s.valid = 1;
    s.normal_crc = 0xA1B2C3D4;
    s.normal_count = 321;
    s.map_flag = map_flag;
    return s;
}

class tcApIfaceTest : public ::testing::Test {
protected:
    // The log outlives a single test, so it is emptied before the hook goes in; otherwise logged()
    // could find a line written by the test before.
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_log_mutex);
            g_log.clear();
        }
        tc_print_hooks_install(&capture);
    }
    // The interface goes first, while the hook and the whole fixture still exist. Left to the
    // destructor, iface would outlive m_state_mutex and m_states, which are declared after it and
    // so destroyed before it, and a late on_state() call would touch dead members.
    void TearDown() override {
        iface.reset();
        tc_print_hooks_install(nullptr);
    }

    // Creates the interface, connects it and waits for its identification.
    void connect_iface() {
        iface = std::make_unique<tcApIfaceN8>(host, "127.0.0.1", peer.port(), this, &on_state);
        // Short times keep the tests quick, above all the one that waits for a second connection
        // after the peer closes the first. They are set before start(), like everything else the
        // connection uses from its beginning.
        tcTcp::tsTiming t;
        t.connect_pause_ms = 20;
        t.rx_wait_ms = 50;
        t.stop_poll_ms = 1;
        iface->set_timing(t);
        iface->set_preset_waits(&waits);
        // The context object decides where the lambdas run: a signal emitted on another thread is
        // queued to the thread of receiver. That is why seen changes only while the test thread
        // handles events.
        QObject* ctx = &receiver;
        tcApIface* i = iface.get();
        QObject::connect(i, &tcApIface::sig_coproc_connect, ctx,
                         [this](bool up) { seen.coproc_connect.push_back(up); });
        QObject::connect(i, &tcApIface::sig_openiface_error, ctx,
                         [this](QString text) { seen.openiface_errors.push_back(text); });
        QObject::connect(i, &tcApIface::sig_connect_accepted, ctx, [this] { ++seen.accepted; });
        QObject::connect(i, &tcApIface::sig_connect_rejected, ctx, [this] { ++seen.rejected; });
        QObject::connect(i, &tcApIface::sig_coproc_conn, ctx, [this](bool) { ++seen.coproc_conn; });
        QObject::connect(i, &tcApIface::sig_recv_version, ctx, [this] { ++seen.recv_version; });
        QObject::connect(i, &tcApIface::sig_summary_changed, ctx,
                         [this] { ++seen.summary_changed; });
        QObject::connect(i, &tcApIface::sig_crc_check, ctx, [this] { ++seen.crc_check; });
        QObject::connect(i, &tcApIface::sig_netinfo_changed, ctx, [this] { ++seen.netinfo; });
        QObject::connect(i, &tcApIface::sig_sgmap_version_update, ctx,
                         [this](int c, int v) { seen.sgmap.emplace_back(c, v); });
        QObject::connect(i, &tcApIface::sig_send_rds_pkts, ctx,
                         [this](quint32 v) { seen.rds.push_back(v); });
        // Started only after all signals are connected, so the first link report cannot be missed.
        ASSERT_EQ(iface->start(TC_PRIORITY_ABOVE_NORMAL), 0);
        // The two frames are the open-interface message and the version request. Their arrival at
        // the peer does not mean that sig_coproc_connect has been delivered here yet; a test that
        // needs it has to wait for it.
        ASSERT_TRUE(peer.wait_frames(2));
    }

    // Sends exactly length bytes, whatever the builder wrote, so a test can cut a frame short. The
    // length field inside the frame is separate and has to be changed with set_length().
    void send(const tsGenericMsg& msg, int length) {
        ASSERT_TRUE(peer.send_raw(msg.bytes, size_t(length)));
    }
    // The builder fills a fresh message and returns its length in bytes, which is what goes on the
    // wire.
    template <class Build>
    void send_built(Build build) {
        tsGenericMsg msg;
        const int length = build(msg);
        send(msg, length);
    }
    // Frames are handled in order: once a marker frame has been handled, so has everything
    // sent before it, and the signals it caused are queued here; they run in one more pass.
    // The marker is an RDS packet count, so it takes the place of one sent just before.
    void sync() {
        // Every call uses a new value, 0x5EC00001 the first time and 0x5EC00002 the next, so a
        // marker from an earlier call can never end this wait.
        const quint32 marker = 0x5EC00000u + quint32(++m_markers);
        send_built([&](tsGenericMsg& m) { return build_rds_pkts(m, marker); });
        ASSERT_TRUE(wait_until(
            [&] { return std::find(seen.rds.begin(), seen.rds.end(), marker) != seen.rds.end(); }));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The marker is taken out again, so that a test can compare seen.rds with exactly the
        // values it sent itself.
        seen.rds.erase(std::remove(seen.rds.begin(), seen.rds.end(), marker), seen.rds.end());
    }
    // Returns copies in order of arrival. The peer's list runs on across connections: after one
    // reconnect there are two version requests in it.
    std::vector<tcScriptedPeer::tsFrame> frames_with(uint16_t id) {
        std::vector<tcScriptedPeer::tsFrame> out;
        for (auto& f : peer.frames())
            if (f.id == id)
                out.push_back(f);
        return out;
    }
    // Waits for at least n frames of this id since the start of the test, so n has to include
    // those that earlier steps already caused.
    bool wait_frames_with(uint16_t id, size_t n) {
        return wait_until([&] { return frames_with(id).size() >= n; });
    }
    // Returns a copy made under the lock, since on_state() may add to the list from another thread
    // at the same time.
    std::vector<int> states() {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        return m_states;
    }
    SETTINGS& live() { return *host.live_settings()->settings(0); }

    // A plain function with a user pointer, which is the fixture handed to the constructor in
    // connect_iface(). Unlike the signals it is called directly and not queued, so the list it
    // fills needs the mutex.
    static void on_state(void* user, int state) {
        auto* self = static_cast<tcApIfaceTest*>(user);
        std::lock_guard<std::mutex> lock(self->m_state_mutex);
        self->m_states.push_back(state);
    }

    // The interface keeps using the host, the waits and the receiver, so they are declared before
    // iface and outlive it.
    tcScriptedPeer peer;
    tcApTestHost host;
    tcTestPresetWaits waits;
    QObject receiver;
    tsSeen seen;
    std::unique_ptr<tcApIfaceN8> iface;

private:
    std::mutex m_state_mutex;
    std::vector<int> m_states;
    int m_markers = 0;
};

} // namespace

TEST_F(tcApIfaceTest, IdentifiesInOrderOnEveryConnectAndReportsTheLinkBothWays) {
    // Filled before the connection exists, so that finding slot 5 invalid later shows that
    // connecting cleared it.
    host.set_preset_summary(5, named_summary("Old"));
    connect_iface();
    auto sent = peer.frames();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, MSG_OPEN_IFACE);
    // The text starts at byte 6, right behind the header; the version request below, which has no
    // content, is just those 6 bytes.
    ASSERT_EQ(sent[0].bytes.size(), 40u);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent[0].bytes.data()) + 6, "solvanen8");
    EXPECT_EQ(sent[1].id, MSG_VERSION_REQUEST);
    EXPECT_EQ(sent[1].bytes.size(), 6u);

    // Compares the whole list, so a second report of the same connection would fail here as well.
    ASSERT_TRUE(wait_until([&] { return seen.coproc_connect == std::vector<bool>{true}; }));
    EXPECT_EQ(states(), (std::vector<int>{tcApIface::CONN_TRYING, tcApIface::CONN_UP}));
    EXPECT_TRUE(iface->is_connected());
    EXPECT_EQ(iface->activity_timeout(), tcApIface::ACTIVITY_TIMEOUT_MS);
    EXPECT_EQ(host.preset_summary(5).valid, 0); // the table starts empty on each connect
    EXPECT_EQ(host.calls(), std::vector<std::string>{"coproc 1"});
    EXPECT_TRUE(logged("tcApIface::tcp_connect_func  conn=0"));

    // The processor closes: the link goes down, the table is cleared, and the next
    // connection identifies again.
    host.set_preset_summary(6, named_summary("Between"));
    peer.close_client();
    ASSERT_TRUE(peer.wait_connections(2));
    ASSERT_TRUE(wait_until([&] { return frames_with(MSG_VERSION_REQUEST).size() == 2; }));
    EXPECT_EQ(frames_with(MSG_OPEN_IFACE).size(), 2u);
    ASSERT_TRUE(wait_until([&] { return seen.coproc_connect.size() == 3; }));
    EXPECT_EQ(seen.coproc_connect, (std::vector<bool>{true, false, true}));
    // The same states as numbers: 2 is CONN_TRYING and 1 is CONN_UP, as the check before the close
    // shows, and 0 is the link going down between the two connections.
    EXPECT_EQ(states(), (std::vector<int>{2, 1, 0, 2, 1}));
    EXPECT_TRUE(logged("tcApIface::tcp_disconn_func  conn=0  reason=Server Closed"));
    EXPECT_EQ(host.preset_summary(6).valid, 0);

    // Going off line: the link is reported down once more and the table cleared.
    const int clears = host.summary_clears();
    // Destroyed here and not in TearDown(), so that the last report to the host and the extra
    // clearing can be checked. The count was taken just before, because connecting and
    // disconnecting have already cleared the table several times.
    iface.reset();
    EXPECT_EQ(host.calls().back(), "coproc 0");
    EXPECT_GT(host.summary_clears(), clears);
}

TEST_F(tcApIfaceTest, IncorrectDeviceReportsTheProcessorTextAndWaitsLonger) {
    connect_iface();
    send_built([](tsGenericMsg& m) { return build_incorrect_device(m, "Brackmoore Other"); });
    ASSERT_TRUE(wait_until([&] { return !seen.openiface_errors.empty(); }));
    const std::string text =
        "Error connected to incorrect audio processor device, Brackmoore Other";
    EXPECT_EQ(seen.openiface_errors[0].toStdString(), text);
    EXPECT_TRUE(logged(text));
    // The longer timeout applies from the moment the message has been handled; right after
    // connecting it was ACTIVITY_TIMEOUT_MS.
    EXPECT_EQ(iface->activity_timeout(), tcApIface::INCORRECT_DEVICE_TIMEOUT_MS);

    // A text without a terminator is cut at 32 characters.
    tsGenericMsg msg;
    msg.begin(MSG_OPEN_IFACE);
    // 60 letters without a zero among them, well past the limit of 32, so a reader that looked
    // only for a terminator would return a longer text and fail the comparison.
    std::memset(msg.bytes + 6, 'Q', 60);
    msg.set_length(80);
    send(msg, 80);
    ASSERT_TRUE(wait_until([&] { return seen.openiface_errors.size() == 2; }));
    EXPECT_EQ(seen.openiface_errors[1].toStdString(),
              "Error connected to incorrect audio processor device, " + std::string(32, 'Q'));
}

// A processor flooding what it may send any time: the log stays a few lines per kind, the
// processor's text in it is escaped, and the counts of what was held back follow once the
// connection goes; the event log hears of the connection once.
TEST_F(tcApIfaceTest, AFloodWritesABoundedLogWithTheProcessorTextEscaped) {
    connect_iface();
    const int flood = 2000;
    const char* product = "\x1b[2J\x1b[31mevil\nERROR forged";
    const uint8_t mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    std::vector<uint8_t> bytes;
    // The message is taken by reference, so in the calls below the builder, run as the second
    // argument, has filled it by the time its bytes are copied.
    auto add = [&](const tsGenericMsg& m, int n) {
        bytes.insert(bytes.end(), m.bytes, m.bytes + n);
    };
    // 2000 rounds of three frames, 6000 in all, collected in one buffer and sent in a single call
    // so that they arrive as fast as possible.
    for (int i = 0; i < flood; ++i) {
        tsGenericMsg m;
        add(m, build_incorrect_device(m, product));
        add(m, build_netinfo(m, mac));
        // A bare header with an id the interface has no handler for; its length is the 6 bytes of
        // the header.
        m.begin(0x7777);
        m.set_length(6);
        add(m, 6);
    }
    // Lines from connecting are left out of the limits at the end, which count from here.
    size_t lines_before = 0;
    {
        std::lock_guard<std::mutex> lock(g_log_mutex);
        lines_before = g_log.size();
    }
    ASSERT_TRUE(peer.send_raw(bytes));
    sync();

    // Repeats that come while one is on its way merge into it: the window hears of the
    // condition, never a queue of thousands.
    ASSERT_GE(seen.openiface_errors.size(), 1u);
    EXPECT_LE(seen.openiface_errors.size(), size_t(flood));
    const auto calls = host.calls();
    // Each of the 2000 netinfo frames would be a reason to write this event; one connection gives
    // one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "log Connect to CoProcessor"), 1);
    const std::string escaped = "Error connected to incorrect audio processor device, "
                                "\\x1B[2J\\x1B[31mevil\\nERROR forged";
    EXPECT_TRUE(logged(escaped));
    peer.close_client();
    // Five lines of each kind are written out and the rest only counted, so 2000 messages leave
    // 2000 - 5 = 1995 in the closing line.
    ASSERT_TRUE(wait_until([&] {
        return logged(escaped + " ... repeated " + std::to_string(flood - 5) + " times in 10 s");
    }));
    EXPECT_TRUE(logged("RX UNKNOWN MSGID: 7777 ... repeated " + std::to_string(flood - 5) +
                       " times in 10 s"));
    // Held until the end of the test. The mutex is not recursive, so logged(), which takes it too,
    // must not be called below this line.
    std::lock_guard<std::mutex> lock(g_log_mutex);
    size_t bytes_logged = 0;
    for (size_t i = lines_before; i < g_log.size(); ++i) {
        bytes_logged += g_log[i].size();
        // No raw escape character or line end may be left anywhere in a line, or the processor's
        // text could control a terminal or pass for a log line of its own.
        EXPECT_EQ(g_log[i].find_first_of("\x1b\n\r"), std::string::npos) << g_log[i];
    }
    // Two kinds of five lines and a count each, and the connection's own lines.
    EXPECT_LE(g_log.size() - lines_before, 16u);
    EXPECT_LT(bytes_logged, 2000u);
}

TEST_F(tcApIfaceTest, AccessRepliesGrantRefuseOrDoNothing) {
    connect_iface();
    // The counts are totals so far and not changes: status 2 grants, 3 refuses, and 4 and 0 leave
    // both as they were, so the last three rows are equal.
    const struct {
        uint16_t status;
        int accepted, rejected;
    } steps[] = {{2, 1, 0}, {3, 1, 1}, {4, 1, 1}, {0, 1, 1}};
    for (const auto& step : steps) {
        send_built([&](tsGenericMsg& m) { return build_access_reply(m, step.status); });
        sync();
        EXPECT_EQ(seen.accepted, step.accepted) << step.status;
        EXPECT_EQ(seen.coproc_conn, step.accepted) << step.status;
        EXPECT_EQ(seen.rejected, step.rejected) << step.status;
    }
    // Replies that come before the first reached this thread: the newest one counts.
    send_built([&](tsGenericMsg& m) { return build_access_reply(m, 2); });
    send_built([&](tsGenericMsg& m) { return build_access_reply(m, 3); });
    sync();
    // Only the refusal is checked. Whether the grant was still on its way when the refusal came
    // depends on timing, so the accepted count is not certain.
    EXPECT_EQ(seen.rejected, 2);
}

TEST_F(tcApIfaceTest, ProcessorValuesRefreshTheScreensAndAreNeverEchoed) {
    connect_iface();
    const uint16_t fid = first_id_of_type(PARAM_TYPE_FLOAT);
    const uint16_t iid = first_id_of_type(PARAM_TYPE_INT);
    const uint16_t bid = first_id_of_type(PARAM_TYPE_BOOL);
    // A separate record with values at their maximum, or the opposite of the default, so that they
    // differ from the live ones and a write can be seen.
    SETTINGS wanted;
    wanted.set(fid, wanted.max(fid), SRC_QUIET);
    wanted.set_int(iid, wanted.int_max(iid), SRC_QUIET);
    wanted.set_bool(bid, !wanted.bool_default(bid), SRC_QUIET);

    // Three entries fit into one frame, so the callback runs once and the length it stores belongs
    // to the frame now in m.
    auto settings_frame = [&](tsGenericMsg& m, uint8_t channel) {
        int length = 0;
        build_settings_frames(m, wanted, {fid, iid, bid}, channel,
                              [&](tsGenericMsg&, int l) { length = l; });
        return length;
    };
    // Channel 1 changes nothing.
    send_built([&](tsGenericMsg& m) { return settings_frame(m, 1); });
    sync();
    // Also shows that the live value differs from the wanted one beforehand, without which the
    // same check after channel 0 would prove nothing.
    EXPECT_NE(live().current(fid), wanted.current(fid));
    EXPECT_EQ(host.gui_settings_dirty()->test(0, fid), 0);

    send_built([&](tsGenericMsg& m) { return settings_frame(m, 0); });
    sync();
    EXPECT_EQ(live().current(fid), wanted.current(fid));
    EXPECT_EQ(live().int_value(iid), wanted.int_value(iid));
    EXPECT_EQ(live().bool_value(bid), wanted.bool_value(bid));
    // Marked for the screens but not for sending: a mark in the map set would make the next
    // send_settings() return the value to the processor it came from.
    for (uint16_t id : {fid, iid, bid}) {
        EXPECT_EQ(host.gui_settings_dirty()->test(0, id), 1) << id;
        EXPECT_EQ(host.map_settings_dirty()->test(0, id), 0) << id;
    }
    EXPECT_EQ(iface->send_settings(), 0); // nothing to echo
    EXPECT_TRUE(frames_with(MSG_SETTINGS).empty());

    // A frame claiming 254 entries but holding two applies exactly those two.
    tsGenericMsg msg;
    int length = 0;
    wanted.set_int(iid, 1, SRC_QUIET);
    wanted.set(fid, 0, SRC_QUIET);
    build_settings_frames(msg, wanted, {iid, fid, bid}, 0,
                          [&](tsGenericMsg&, int l) { length = l; });
    // The frame was built with three entries. Its count now says 254 while its length is cut to 8
    // + 2 * 8 + 5 = 29 bytes, so the third entry has 5 of its 8 bytes and must be dropped. The
    // length and not the count limits what is read.
    msg.put_u8(7, 254);
    msg.set_length(uint16_t(8 + 2 * 8 + 5));
    send(msg, 8 + 2 * 8 + 5);
    sync();
    EXPECT_EQ(live().int_value(iid), wanted.int_value(iid));
    EXPECT_EQ(live().current(fid), wanted.current(fid));

    // Globals from the processor: written, redrawn, not echoed.
    GLOBALS& g = *host.globals_record();
    GLOBALS gwanted;
    // Picks a value that is certain to differ from the present one: the minimum if the live value
    // is at its maximum, otherwise the maximum.
    gwanted.set_int(GPARAM_FM_FREQ,
                    g.int_value(GPARAM_FM_FREQ) == g.int_max(GPARAM_FM_FREQ)
                        ? g.int_min(GPARAM_FM_FREQ)
                        : g.int_max(GPARAM_FM_FREQ),
                    SRC_QUIET);
    send_built([&](tsGenericMsg& m) {
        int l = 0;
        build_globals_frames(m, gwanted, {GPARAM_FM_FREQ}, [&](tsGenericMsg&, int n) { l = n; });
        return l;
    });
    sync();
    EXPECT_EQ(g.int_value(GPARAM_FM_FREQ), gwanted.int_value(GPARAM_FM_FREQ));
    EXPECT_EQ(host.gui_globals_dirty()->test(0, GPARAM_FM_FREQ), 1);
    EXPECT_EQ(iface->send_globals(), 0);
}

TEST_F(tcApIfaceTest, DirtyValuesGoOutInFullFramesThenTheRest) {
    connect_iface();
    const tcParamTable& presets = tcParamTable::presets();
    for (uint32_t i = 0; i < 300; ++i)
        host.map_settings_dirty()->mark(0, presets.row(i).id);
    // A frame holds 254 entries of 8 bytes behind 8 bytes of head. 300 values make one of 8 + 254
    // * 8 = 2040 bytes and one with the other 46, 8 + 46 * 8 = 376 bytes.
    EXPECT_EQ(iface->send_settings(), 2);
    ASSERT_TRUE(wait_frames_with(MSG_SETTINGS, 2));
    auto f = frames_with(MSG_SETTINGS);
    EXPECT_EQ(f[0].bytes.size(), 2040u);
    EXPECT_EQ(f[1].bytes.size(), 376u);
    // Sending takes the marks with it, so the same values do not go out again on the next call.
    EXPECT_EQ(host.map_settings_dirty()->take_all(0).size(), 0u);

    // A local edit (source 2) marks its value, which then leaves in a frame of one entry.
    const uint16_t iid = first_id_of_type(PARAM_TYPE_INT);
    // The result 1 means that the value changed. A value already at its upper limit could not be
    // raised, and the test would stop here.
    ASSERT_EQ(live().set_int(iid, live().int_value(iid) + 1, SRC_LOCAL), 1);
    EXPECT_EQ(iface->send_settings(), 1);
    ASSERT_TRUE(wait_frames_with(MSG_SETTINGS, 3));
    tsGenericMsg msg;
    // 16 bytes are the whole frame: 8 of head and one entry, which therefore starts at byte 8.
    std::memcpy(msg.bytes, frames_with(MSG_SETTINGS)[2].bytes.data(), 16);
    EXPECT_EQ(msg.length(), 16);
    EXPECT_EQ(read_value_entry(msg, 8).id, iid);
    EXPECT_EQ(read_value_entry(msg, 8).raw, live().int_value(iid));

    // Globals: all of them in one frame, or only the dirty ones.
    EXPECT_EQ(iface->send_globals(true), 1);
    // One mark gives a frame of 8 + 8 = 16 bytes, which tells it apart from the full one sent
    // before it.
    host.map_globals_dirty()->mark(0, GPARAM_FM_FREQ);
    EXPECT_EQ(iface->send_globals(false), 1);
    ASSERT_TRUE(wait_frames_with(MSG_GLOBALS, 2));
    EXPECT_EQ(frames_with(MSG_GLOBALS)[0].bytes.size(), 8u + 8u * GLOBAL_PARAM_COUNT);
    EXPECT_EQ(frames_with(MSG_GLOBALS)[1].bytes.size(), 16u);

    // A preset goes out as block 1 of 2 (254 entries) and block 2 of 2 (248).
    EXPECT_EQ(iface->send_pset(9, live()), 2);
    ASSERT_TRUE(wait_frames_with(MSG_PSET, 2));
    // The head is 12 bytes here, 4 more than in a settings frame. The blocks are 2044 and 1996
    // bytes long and together carry 254 + 248 = 502 entries.
    EXPECT_EQ(frames_with(MSG_PSET)[0].bytes.size(), 12u + 8u * 254u);
    EXPECT_EQ(frames_with(MSG_PSET)[1].bytes.size(), 12u + 8u * 248u);
}

TEST_F(tcApIfaceTest, PresetSummariesAndSlotHousekeeping) {
    connect_iface();
    // A pset sum with slots 3 and 200 stores slot 3 and signals once.
    tsSlotSummary items[2];
    items[0].slot = 3;
    items[0].summary = named_summary("Rock Hard");
    items[1].slot = 200;
    items[1].summary = named_summary("Nowhere");
    send_built([&](tsGenericMsg& m) { return build_pset_sum(m, items, 2); });
    sync();
    EXPECT_EQ(host.preset_summary(3), items[0].summary);
    // One signal for the message and not one per slot. Slot 200 lies outside the table of 160, so
    // the waits hear of slot 3 alone.
    EXPECT_EQ(seen.summary_changed, 1);
    EXPECT_EQ(waits.summaries(), std::vector<int>{3});
    EXPECT_TRUE(logged("RX MSGID: 2002  pset sum"));

    for (int slot : {10, 157, 158, 159})
        host.set_preset_summary(slot, named_summary("Keep"));
    send_built([](tsGenericMsg& m) { return build_pset_rename(m, 10, "Evening Talk"); });
    send_built([](tsGenericMsg& m) { return build_pset_rename(m, 160, "Nowhere"); });
    send_built([](tsGenericMsg& m) { return build_pset_lock(m, 10, 1); });
    send_built([](tsGenericMsg& m) { return build_pset_lock(m, 255, 1); });
    // Five slots from 158 would reach 162, so the range is cut at the last slot, 159, and slot 157
    // in front of it has to stay. The next message starts outside the table with the largest
    // count; added in 16 bits, 300 + 65535 would wrap to 299.
    send_built([](tsGenericMsg& m) { return build_pset_delete(m, 158, 5); });
    send_built([](tsGenericMsg& m) { return build_pset_delete(m, 300, 0xFFFF); });
    sync();
    tsPresetSummary s10 = host.preset_summary(10);
    // The length is bounded at 40 because a name that fills its field need not have a terminator.
    EXPECT_STREQ(std::string(s10.name, strnlen(s10.name, 40)).c_str(), "Evening Talk");
    EXPECT_EQ(s10.lock, 1);
    EXPECT_EQ(s10.normal_crc, 0xA1B2C3D4u); // the rest of the summary stays
    EXPECT_EQ(host.preset_summary(157).valid, 1);
    EXPECT_EQ(host.preset_summary(158).valid, 0);
    EXPECT_EQ(host.preset_summary(159).valid, 0);
    EXPECT_TRUE(logged("RX MSGID: 2003  pset rename"));
    EXPECT_TRUE(logged("RX MSGID: 2004  pset delete"));

    // Sending a slot's summary takes it from the table.
    EXPECT_EQ(iface->send_pset_sum(10), 0);
    EXPECT_EQ(iface->send_pset_sum(160), -1);
    ASSERT_TRUE(wait_frames_with(MSG_PSET_SUM, 1));
    tsGenericMsg msg;
    const auto f = frames_with(MSG_PSET_SUM)[0].bytes;
    ASSERT_EQ(f.size(), 168u);
    // Read back with the same parser that serves incoming messages, so that the comparison covers
    // the slot number and every field of the summary.
    std::memcpy(msg.bytes, f.data(), f.size());
    tsPresetSummary back;
    EXPECT_EQ(pset_sum_at(msg, 0, &back), 10);
    EXPECT_EQ(back, host.preset_summary(10));
}

TEST_F(tcApIfaceTest, PsetBlocksFillOnlyAWaitingGrab) {
    connect_iface();
    SETTINGS source;
    const uint16_t iid = first_id_of_type(PARAM_TYPE_INT);
    source.set_int(iid, source.int_max(iid), SRC_QUIET);
    std::vector<std::vector<uint8_t>> blocks;
    tsGenericMsg msg;
    // The builder hands over its frames in one reused message, so each is copied when it is passed
    // on. Afterwards blocks[0] and blocks[1] are the two halves of the preset.
    auto build_blocks = [&](uint8_t slot) {
        blocks.clear();
        build_pset_frames(msg, source, slot, [&](tsGenericMsg& m, int l) {
            blocks.emplace_back(m.bytes, m.bytes + l);
        });
    };
    // Nobody waits for slot 4: dropped.
    build_blocks(4);
    peer.send_raw(blocks[0]);
    peer.send_raw(blocks[1]);
    sync();
    // The sync() before this makes the check meaningful: both blocks have been handled by now and
    // were dropped, not merely delayed.
    EXPECT_NE(waits.record.int_value(iid), source.int_value(iid));
    EXPECT_EQ(waits.grab_done.load(), -1);

    waits.wait_grab(4);
    peer.send_raw(blocks[0]);
    sync();
    // Values are written as each block arrives, so the record is partly filled before the grab is
    // reported done.
    EXPECT_EQ(waits.record.int_value(iid), source.int_value(iid));
    EXPECT_EQ(waits.grab_done.load(), -1); // block 1 of 2 does not end the grab
    peer.send_raw(blocks[1]);
    ASSERT_TRUE(wait_until([&] { return waits.grab_done.load() == 4; }));
    // Quiet writes into the grabber's record: the live dirty sets never hear of it.
    EXPECT_TRUE(host.gui_settings_dirty()->take_all(0).empty());
    EXPECT_TRUE(logged("RX MSGID: 2001  pset"));

    // Slots of 160 and more are ignored even when a grab claims them.
    waits.grab_done = -1;
    waits.wait_grab(200);
    build_blocks(200);
    // Block 2 alone is enough, as it is the one that ended the grab of slot 4; if slot 200 were
    // accepted, grab_done would change.
    peer.send_raw(blocks[1]);
    sync();
    EXPECT_EQ(waits.grab_done.load(), -1);
}

TEST_F(tcApIfaceTest, MapVersionAndSettingsInfoExchange) {
    connect_iface();
    send_built([](tsGenericMsg& m) { return build_sgmap_version(m, 0x0123); });
    sync();
    EXPECT_EQ(host.live_settings()->map_version(0), 0x0123);
    EXPECT_TRUE(logged("RX  SGMAP_VERSION_MSG  0123"));

    EXPECT_EQ(iface->send_sgmap_version_msg(0x0045), 0);
    ASSERT_TRUE(wait_frames_with(MSG_SGMAP_VERSION, 1));
    const auto f = frames_with(MSG_SGMAP_VERSION)[0].bytes;
    // The version is sent low byte first, so 0x0045 becomes 45 00.
    EXPECT_EQ(f, tcScriptedPeer::frame(MSG_SGMAP_VERSION, {0x45, 0x00}));
    EXPECT_TRUE(logged("TX  SGMAP_VERSION_MSG  0045"));

    // A differing summary is kept and announced; the same again, or channel 1, is not.
    const tsPresetSummary s = named_summary("On Air", 42);
    send_built([&](tsGenericMsg& m) { return build_settings_info(m, 0, s); });
    send_built([&](tsGenericMsg& m) { return build_settings_info(m, 0, s); });
    send_built([&](tsGenericMsg& m) { return build_settings_info(m, 1, named_summary("X")); });
    sync();
    tsPresetSummary held;
    host.live_settings()->get_summary(0, &held);
    EXPECT_EQ(held, s);
    // Three frames give one signal: the second equals what is already held, and the third is for
    // channel 1.
    EXPECT_EQ(seen.crc_check, 1);
    // The pair is the channel and the map_flag of the new summary, here 0 and 42.
    EXPECT_EQ(seen.sgmap, (std::vector<std::pair<int, int>>{{0, 42}}));
    EXPECT_EQ(host.calls().back(), "sgmap 0 42");
    EXPECT_TRUE(logged("RX MSGID: 4001  settings info"));
}

TEST_F(tcApIfaceTest, StatusReportsReachTheHostAndTheSignals) {
    connect_iface();
    // A short version reply reads as zero-extended.
    send_built([](tsGenericMsg& m) {
        tsVersionInfo v;
        v.major = 2;
        v.minor = 7;
        v.build = 31;
        std::strcpy(v.text[0], "Core");
        // A complete reply is built first and its length then cut to 12, so the text "Core" is
        // beyond the end. It must read as empty below, while the build number 31 is still inside.
        build_version_reply(m, v);
        m.set_length(12); // ends after the build number
        return 12;
    });
    const uint8_t mac[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    send_built([&](tsGenericMsg& m) { return build_netinfo(m, mac); });
    tsGuiTableRecord recs[3];
    // The first record has kind 1 and the second kind 0, so the checks below can tell that a
    // record is stored by its kind and not by its place in the table.
    recs[0].kind = 1;
    recs[0].client.version_major = 5;
    recs[1].kind = 0;
    recs[1].client.process_id = 99;
    recs[2].kind = 7; // not a front-panel GUI: not stored
    send_built([&](tsGenericMsg& m) { return build_gui_table(m, recs, 3); });
    send_built([](tsGenericMsg& m) {
        m.begin(0x7777);
        m.set_length(6);
        return 6;
    });
    send_built([](tsGenericMsg& m) { return build_version_request(m); }); // ours, not theirs
    sync();

    EXPECT_EQ(seen.recv_version, 1);
    EXPECT_EQ(iface->version_info().build, 31);
    EXPECT_STREQ(iface->version_info().text[0], "");
    EXPECT_EQ(host.coproc_mac(), (std::array<uint8_t, 6>{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    // Netinfo, then one per stored GUI record: what comes while one is on its way merges.
    EXPECT_GE(seen.netinfo, 1);
    EXPECT_LE(seen.netinfo, 3);
    tsGuiClient left, right;
    ASSERT_TRUE(host.gui_client(0, &left));
    ASSERT_TRUE(host.gui_client(1, &right));
    EXPECT_EQ(left.process_id, 99u);
    EXPECT_EQ(right.version_major, 5);
    const auto calls = host.calls();
    // Both the version reply and the netinfo have been handled by now, and the host's event log
    // still has one entry for the connection.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "log Connect to CoProcessor"), 1);
    // rfind() with position 0 tests for a prefix. Three records were sent, and the one of kind 7
    // must not reach the host.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("gui ", 0) == 0; }),
              2);
    // Sent after the sync() and awaited directly, because a marker right behind it could take its
    // place before it was delivered.
    send_built([](tsGenericMsg& m) { return build_rds_pkts(m, 0xDEADBEEF); });
    ASSERT_TRUE(wait_until([&] { return !seen.rds.empty(); }));
    EXPECT_EQ(seen.rds, std::vector<quint32>{0xDEADBEEF});
    EXPECT_TRUE(logged("RX UNKNOWN MSGID: 7777"));
    EXPECT_TRUE(logged("RX UNKNOWN MSGID: 0001"));
}

TEST_F(tcApIfaceTest, EventsSoftwareAcksAndMetersAreHandedOn) {
    // Handlers may run on another thread than this one, so the list is written and read under its
    // own mutex.
    std::vector<std::string> got;
    std::mutex got_mutex;
    auto note = [&](std::string s) {
        std::lock_guard<std::mutex> lock(got_mutex);
        got.push_back(std::move(s));
    };
    tcMeterRecv::tsConfig mc;
    mc.port_count = 0; // the TCP path only
    // Local to this test, while the interface lives on until TearDown(). It therefore has to be
    // detached at the end, before it goes out of scope.
    tcMeterRecv meters(mc);
    connect_iface();
    iface->set_meter_receiver(&meters);
    iface->set_events_handlers([&] { note("empty"); },
                               [&](const tsEventEntry& e, bool first, bool last) {
                                   note(std::to_string(e.a) + (first ? " first" : "") +
                                        (last ? " last" : ""));
                               });
    iface->set_software_ack_handler([&](int block, int count, int status, const char* text) {
        note("ack " + std::to_string(block) + "/" + std::to_string(count) + " " +
             std::to_string(status) + " " + text);
    });

    tsGenericMsg msg;
    build_events_frames(msg, {}, [&](tsGenericMsg& m, int l) { send(m, l); });
    std::vector<tsEventEntry> list;
    // Each entry carries its index in a, so the text noted for it shows both the order and any
    // loss. 130 entries need two blocks: 128 in the first and 2 in the second.
    for (uint32_t i = 0; i < 130; ++i)
        list.push_back({i, i});
    build_events_frames(msg, list, [&](tsGenericMsg& m, int l) { send(m, l); });
    send_built([](tsGenericMsg& m) { return build_software_ack(m, 3, 9, 4, "Writing flash"); });
    // The peer's answer carries the low byte of this request number, which ties the two together.
    const uint16_t req = meters.next_request();
    EXPECT_EQ(iface->send_meters_request(req), 0);
    const auto meter = tcScriptedPeer::meter_msg(uint8_t(req));
    ASSERT_TRUE(peer.send_meters_tcp(meter));
    sync();

    std::lock_guard<std::mutex> lock(got_mutex);
    // One note for the empty list, one for each of the 130 events and one for the software ack. An
    // exact count also rules out events reported twice.
    ASSERT_EQ(got.size(), 1u + 130u + 1u);
    EXPECT_EQ(got[0], "empty");
    EXPECT_EQ(got[1], "0 first");
    EXPECT_EQ(got[2], "1");
    EXPECT_EQ(got[129], "128"); // first of block 2 is not "first"
    EXPECT_EQ(got[130], "129 last");
    EXPECT_EQ(got[131], "ack 3/9 4 Writing flash");
    EXPECT_TRUE(logged("RX Software Ack block 3 of 9, status 4, msg Writing flash"));

    // Taking in a meter message over TCP makes the interface answer with an ack frame.
    ASSERT_TRUE(wait_frames_with(MSG_METERS_ACK, 1));
    uint8_t out[tcMeterRecv::MSG_SIZE];
    EXPECT_EQ(meters.take(out), 0);
    EXPECT_EQ(std::memcmp(out, meter.data(), tcMeterRecv::FIXED_PART), 0);
    // Detached while meters still exists, so the interface keeps no pointer to it once the test
    // returns.
    iface->set_meter_receiver(nullptr);
}

TEST_F(tcApIfaceTest, SendersLayOutTheirFramesAndNothingLeavesWhileClosing) {
    connect_iface();
    GLOBALS& g = *host.globals_record();
    // Bit 0 of the follow flags changes the first field of the take message: 2 when it is set, 0
    // when it is clear. The slot follows, low byte first.
    g.set_int(GPARAM_FOLLOW_FLAGS, 0x01, SRC_QUIET);
    EXPECT_EQ(iface->send_pset_take(11), 0);
    g.set_int(GPARAM_FOLLOW_FLAGS, 0, SRC_QUIET);
    EXPECT_EQ(iface->send_pset_take(12), 0);
    EXPECT_EQ(iface->send_gui_id(), 0);
    ASSERT_TRUE(wait_frames_with(MSG_PSET_TAKE, 2));
    ASSERT_TRUE(wait_frames_with(MSG_GUI_ID, 1));
    const auto takes = frames_with(MSG_PSET_TAKE);
    EXPECT_EQ(takes[0].bytes, tcScriptedPeer::frame(MSG_PSET_TAKE, {2, 0, 11, 0, 0, 0}));
    EXPECT_EQ(takes[1].bytes, tcScriptedPeer::frame(MSG_PSET_TAKE, {0, 0, 12, 0, 0, 0}));
    tsGenericMsg msg;
    const auto gid = frames_with(MSG_GUI_ID)[0].bytes;
    ASSERT_EQ(gid.size(), 72u);
    std::memcpy(msg.bytes, gid.data(), gid.size());
    const tsGuiIdent ident = parse_gui_id(msg);
    EXPECT_EQ(ident.client_type, 3);
    EXPECT_EQ(ident.mac[5], 0x55);
    EXPECT_EQ(ident.process_id, 4242u);
    EXPECT_EQ(ident.version_minor, 2);

    // Closing: every sender refuses and every handler returns at once.
    host.closing = true;
    // With nothing marked, send_settings() would return 0 for lack of work; the mark makes sure
    // that the refusal comes from closing.
    host.map_settings_dirty()->mark(0, tcParamTable::presets().row(0).id);
    EXPECT_EQ(iface->send_settings(), tcFrameSender::SEND_SHUTTING_DOWN);
    EXPECT_EQ(iface->send_ping(), tcFrameSender::SEND_SHUTTING_DOWN);
    EXPECT_EQ(iface->send_events({}), tcFrameSender::SEND_SHUTTING_DOWN);
    build_sgmap_version(msg, 0x0777);
    // Called directly on the test thread and without the link, so the handler has returned before
    // the next check and no sync() is needed.
    iface->dispatch(0, msg);
    EXPECT_NE(host.live_settings()->map_version(0), 0x0777);
    // Set back so that the interface is taken down in the usual state.
    host.closing = false;
}
