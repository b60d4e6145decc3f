// The application's processor interface (headless, with the test host) against the simulator
// over 127.0.0.1: what the application relies on from a processor, end to end.
#include "n8sim_client_test.h"

#include "n8test.h"
#include "tcApIfaceN8.h"
#include "tcApTestHost.h"
#include "tcMeterRecv.h"
#include "tcPrintHooks.h"
#include "tcSimPresets.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstring>
#include <mutex>

using namespace tcApMessages;
using n8test::wait_until;

namespace {

// Installed as the print hook for the length of each test, so that whatever the application code
// prints through the hooks is dropped.
void discard(const char*, char*) {}

// One copy of the application: the host around its interface, the preset waits, and what its
// signals and hand-offs reported (received in the test thread, queued as in the application).
class tcSimApp {
public:
    // The text is a std::string because the handler is given a bare pointer; the copy keeps it
    // readable after the handler has returned.
    struct tsAck {
        int block, count, status;
        std::string text;
    };

    // Everything is connected here but nothing runs until start(), so a test can still configure
    // the interface in between. The interface is created in the body, when the members its
    // handlers write to already exist.
    explicit tcSimApp(uint16_t port) {
        iface = std::make_unique<tcApIfaceN8>(host, "127.0.0.1", port, this, &on_state);
        tcTcp::tsTiming t;
        t.connect_pause_ms = 20;
        t.rx_wait_ms = 50;
        t.stop_poll_ms = 1;
        iface->set_timing(t);
        iface->set_preset_waits(&waits);
        tcApIface* i = iface.get();
        // The receiver object is the context of these connections, which puts the slots in its
        // thread. That is why errors and the counters are plain members without the lock that the
        // hand-offs below need.
        QObject::connect(i, &tcApIface::sig_openiface_error, &receiver,
                         [this](QString text) { errors.push_back(text.toStdString()); });
        QObject::connect(i, &tcApIface::sig_connect_accepted, &receiver, [this] { ++accepted; });
        QObject::connect(i, &tcApIface::sig_connect_rejected, &receiver, [this] { ++rejected; });
        QObject::connect(i, &tcApIface::sig_recv_version, &receiver, [this] { ++versions; });
        iface->set_software_ack_handler([this](int block, int count, int status, const char* text) {
            std::lock_guard<std::mutex> lock(mutex);
            acks.push_back({block, count, status, text});
        });
        // The first handler is the notice of an empty list: it leaves no entries and counts as
        // complete. The second is called per entry, with marks on the first and the last; a list
        // of one entry carries both.
        iface->set_events_handlers(
            [this] {
                std::lock_guard<std::mutex> lock(mutex);
                events.clear();
                events_done = true;
            },
            [this](const tsEventEntry& e, bool first, bool last) {
                std::lock_guard<std::mutex> lock(mutex);
                // A new list replaces the old one instead of being added to it, so a list that
                // arrives unasked does not spoil a later comparison.
                if (first)
                    events.clear();
                events.push_back(e);
                // The flag falls back to false at the first entry of a longer list and rises at
                // the last, so a waiting test never takes half a list for a whole one.
                events_done = last;
            });
    }
    // Members are destroyed in reverse order, which would end the mutex and the lists before the
    // interface whose handlers use them. The interface therefore goes first, by hand.
    ~tcSimApp() { iface.reset(); }

    void start() { ASSERT_EQ(iface->start(TC_PRIORITY_ABOVE_NORMAL), 0); }
    // Connected, and the processor's preset table has arrived.
    bool wait_identified(int used_slots) {
        // The processor's table counts as arrived when the host has as many valid summaries as the
        // simulator has used slots. Summing the flags relies on valid being 0 or 1.
        return wait_until([&] {
            int n = 0;
            for (int s = 0; s < tsPresetSummary::NUM_SLOTS; s++)
                n += host.preset_summary(s).valid;
            return n == used_slots;
        });
    }
    // This is the application's own record: an edit made through it reaches the processor with the
    // next send_settings().
    SETTINGS& live() { return *host.live_settings()->settings(0); }
    std::vector<tsAck> ack_list() {
        std::lock_guard<std::mutex> lock(mutex);
        return acks;
    }
    // The flag and the copy are taken under one lock, so they belong to the same moment.
    std::vector<tsEventEntry> event_list(bool* done) {
        std::lock_guard<std::mutex> lock(mutex);
        *done = events_done;
        return events;
    }
    // Call this before asking for a list again. Otherwise events_done is still true from the
    // previous list and the wait ends at once with old entries.
    void forget_events() {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
        events_done = false;
    }
    // Counts every time the link came up, so a value above 1 means that the interface has
    // reconnected.
    int connects() const { return up.load(); }

    // Declared before the interface, which is built on it and must not outlive it.
    tcApTestHost host;
    tcTestPresetWaits waits;
    QObject receiver;
    std::unique_ptr<tcApIfaceN8> iface;
    std::vector<std::string> errors;
    int accepted = 0, rejected = 0, versions = 0;

private:
    // Static because the interface takes a plain function and a user pointer; the constructor
    // passes this as that pointer.
    static void on_state(void* user, int state) {
        if (state == tcApIface::CONN_UP)
            static_cast<tcSimApp*>(user)->up.fetch_add(1);
    }

    std::atomic<int> up{0};
    std::mutex mutex;
    std::vector<tsAck> acks;
    std::vector<tsEventEntry> events;
    bool events_done = false;
};

// Each test may run several applications against one simulator. The order is: change m_options,
// start(), then app(), because app() reads the port of the running simulator.
class N8SimWithIface : public tcSimFixture {
protected:
    void SetUp() override {
        tcSimFixture::SetUp();
        tc_print_hooks_install(&discard);
    }
    // Applications end before the simulator they are connected to, and the print hook stays in
    // place until both are gone.
    void TearDown() override {
        m_apps.clear();
        tcSimFixture::TearDown();
        tc_print_hooks_install(nullptr);
    }
    // A new application, configured before its interface starts connecting.
    tcSimApp& app(const std::function<void(tcSimApp&)>& configure = {}) {
        // The vector holds pointers, so a reference returned for one application stays valid when
        // a second is added. It ends with m_apps.clear().
        m_apps.push_back(std::make_unique<tcSimApp>(m_sim->port()));
        if (configure)
            configure(*m_apps.back());
        m_apps.back()->start();
        return *m_apps.back();
    }
    tcSimApp& identified_app() {
        tcSimApp& a = app();
        EXPECT_TRUE(a.wait_identified(used_slots()));
        return a;
    }
    std::vector<std::unique_ptr<tcSimApp>> m_apps;
};

// The position in the factory list; the take test also uses it as the slot number. An unknown name
// gives -1, which is no valid index.
int factory_index(const char* name) {
    const auto& list = sim_factory_preset_list();
    for (size_t i = 0; i < list.size(); i++) {
        if (std::strcmp(list[i].name, name) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

TEST_F(N8SimWithIface, IdentifiesAndMirrorsTheProcessor) {
    start();
    tcSimApp& a = identified_app();
    ASSERT_TRUE(wait_until([&] { return a.versions > 0; }));
    EXPECT_GT(a.iface->version_info().major, 0);
    const std::array<uint8_t, 6> mac = a.host.coproc_mac();
    EXPECT_EQ(std::memcmp(mac.data(), proc().mac(), 6), 0);
    tsGuiClient left, right;
    EXPECT_TRUE(a.host.gui_client(0, &left));
    EXPECT_TRUE(a.host.gui_client(1, &right));
    EXPECT_NE(std::memcmp(left.mac, right.mac, 6), 0);

    // The live settings and their summary are the processor's, and so is the preset table.
    tsPresetSummary live_summary;
    // The summary may arrive after the preset table, so it is waited for and not read once.
    ASSERT_TRUE(wait_until([&] {
        return a.host.live_settings()->get_summary(0, &live_summary) == 0 &&
               live_summary == proc().current_summary();
    }));
    // The left side is computed from the mirrored values themselves, so it matches only if the
    // values arrived, not just the summary.
    EXPECT_EQ(a.live().crcs().normal.crc, proc().current_summary().normal_crc);
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS; s++)
        EXPECT_TRUE(a.host.preset_summary(s) == proc().slot_summary(s) ||
                    !proc().slot_summary(s).valid)
            << s;
    // Without a password set, the session is identified without either access signal.
    EXPECT_EQ(a.accepted, 0);
    EXPECT_EQ(a.rejected, 0);
}

TEST_F(N8SimWithIface, AccessIsRefusedThenGranted) {
    // Options must be set before start(), which builds the simulator from them.
    m_options.has_access_password = true;
    m_options.access_password = "Night Shift";
    start();
    tcSimApp& a = app();
    ASSERT_TRUE(wait_until([&] { return a.rejected == 1; }));
    EXPECT_EQ(a.host.preset_summary(0).valid, 0) << "nothing before access";

    const std::string pw = m_options.access_password;
    // The password travels as the CRC-32 of its characters, without the terminating zero. The
    // rejection count staying at 1 below shows that the grant needed no second refusal.
    a.iface->send_access_request(tcCrc32::calc(pw.data(), pw.size()));
    ASSERT_TRUE(wait_until([&] { return a.accepted == 1; }));
    EXPECT_TRUE(a.wait_identified(used_slots()));
    EXPECT_EQ(a.rejected, 1);
}

TEST_F(N8SimWithIface, IncorrectDeviceIsReportedWithTheProcessorsText) {
    m_options.product = "solvanen9";
    start();
    tcSimApp& a = app();
    ASSERT_TRUE(wait_until([&] { return !a.errors.empty(); }));
    EXPECT_EQ(a.errors[0], "Error connected to incorrect audio processor device, solvanen9");
    EXPECT_EQ(a.iface->activity_timeout(), tcApIface::INCORRECT_DEVICE_TIMEOUT_MS);
}

TEST_F(N8SimWithIface, ASettingsEditReachesASecondClient) {
    start();
    tcSimApp& a = identified_app();
    tcSimApp& b = identified_app();
    const uint16_t drive = 0x340E; // "AGC/Comp Drv"
    a.live().set_float(drive, 3.5f, SRC_LOCAL);
    a.live().set_float(PARAM_INP_ANALOG_GAIN, -9, SRC_LOCAL);
    // Two values were edited and the expected result is 1, so the return value is not a count of
    // edited values.
    EXPECT_EQ(a.iface->send_settings(), 1);
    // The comparison is with what the first record holds, not with 3.5 and -9, so rounding done by
    // the record when it stores a value does not matter.
    ASSERT_TRUE(wait_until([&] {
        return b.live().float_value(drive) == a.live().float_value(drive) &&
               b.live().float_value(PARAM_INP_ANALOG_GAIN) ==
                   a.live().float_value(PARAM_INP_ANALOG_GAIN);
    }));
    // The entry holds the float as raw bits; they are copied into a float, not converted as a
    // number.
    tsValueEntry e = proc().live_entry(drive);
    float v;
    std::memcpy(&v, &e.raw, sizeof v);
    EXPECT_EQ(v, a.live().float_value(drive));

    // A global the same way.
    a.host.globals_record()->set_int(GPARAM_FM_FREQ, 15, SRC_LOCAL);
    EXPECT_EQ(a.iface->send_globals(), 1);
    ASSERT_TRUE(
        wait_until([&] { return b.host.globals_record()->int_value(GPARAM_FM_FREQ) == 15; }));
}

TEST_F(N8SimWithIface, APresetStoredReadsBackWithEveryValueEqual) {
    start();
    tcSimApp& a = identified_app();
    tcSimApp& b = identified_app();
    // The slot has to start empty: the second client's valid flag turning 1 is taken below as the
    // arrival of the new summary.
    const uint8_t slot = 120;
    SETTINGS rec;
    // A factory preset with one float, one integer and one switch changed, so that each of these
    // kinds of value makes the trip.
    sim_apply_factory_preset(factory_index("Country Modern"), rec);
    rec.set_float(PARAM_INP_ANALOG_GAIN, -2.5f, SRC_QUIET);
    rec.set_int(PARAM_TWEEKER_00, 64, SRC_QUIET);
    rec.set_bool(PARAM_INSERT_ENABLE, true, SRC_QUIET);
    tsPresetSummary s;
    s.set_name("Sunday Country");
    // Taken after the last change to the record; a later edit would leave the summary with a
    // checksum that does not fit the values.
    const tsSettingsCrcs c = rec.crcs();
    s.normal_crc = c.normal.crc;
    s.normal_count = uint16_t(c.normal.count);
    // send_pset_sum() is given just the slot number, so the summary has to be in the host's table
    // before it is called.
    a.host.set_preset_summary(slot, s);

    // The push: values, then the summary; the processor's summary for the slot ends it.
    a.iface->send_pset(slot, rec);
    a.iface->send_pset_sum(slot);
    ASSERT_TRUE(wait_until([&] {
        const auto got = a.waits.summaries();
        return std::find(got.begin(), got.end(), int(slot)) != got.end();
    }));
    EXPECT_EQ(a.host.preset_summary(slot).normal_crc, c.normal.crc);
    ASSERT_TRUE(wait_until([&] { return b.host.preset_summary(slot).valid == 1; }));
    char name[41];
    b.host.preset_summary(slot).name_text(name);
    EXPECT_STREQ(name, "Sunday Country");

    // The grab: every value as stored.
    b.waits.wait_grab(slot);
    // The wait is set up before the request goes out, so that a quick answer finds it ready.
    b.iface->send_pset_request(slot);
    ASSERT_TRUE(wait_until([&] { return b.waits.grab_done.load() == int(slot); }));
    EXPECT_EQ(sim_values_of(b.waits.record), sim_values_of(rec));
}

TEST_F(N8SimWithIface, TakeHoldsTheFollowGroupsOnlyWhenTheyAreSet) {
    struct tsCase {
        uint32_t follow_flags;
        bool input_held;
    };
    const int slot = factory_index("Jazz Natural");
    SETTINGS preset;
    sim_apply_factory_preset(slot, preset);
    for (const tsCase tc : {tsCase{FOLLOW_INPUT, true}, tsCase{0, false}}) {
        start();
        tcSimApp& a = identified_app();
        a.host.globals_record()->set_int(GPARAM_FOLLOW_FLAGS, tc.follow_flags, SRC_LOCAL);
        a.iface->send_globals(true);
        a.live().set_float(PARAM_INP_ANALOG_GAIN, -11, SRC_LOCAL);
        a.iface->send_settings();
        // Read back from the record, so the exact comparison below works on the same float the
        // application sent.
        const float held = a.live().float_value(PARAM_INP_ANALOG_GAIN);
        // The processor must have the edited gain before the take; otherwise the held value would
        // not be the one under test.
        ASSERT_TRUE(wait_until([&] {
            tsValueEntry e = proc().live_entry(PARAM_INP_ANALOG_GAIN);
            float v;
            std::memcpy(&v, &e.raw, sizeof v);
            return v == held;
        }));

        a.iface->send_pset_take(uint16_t(slot));
        const uint16_t drive = 0x340E;
        // Name and value are both required, since the new summary alone does not show that the
        // preset's values have arrived too.
        ASSERT_TRUE(wait_until([&] {
            tsPresetSummary s;
            a.host.live_settings()->get_summary(0, &s);
            char name[41];
            s.name_text(name);
            return std::strcmp(name, "Jazz Natural") == 0 &&
                   a.live().float_value(drive) == preset.float_value(drive);
        }));
        // With FOLLOW_INPUT set, the gain stays at the value edited before the take (-11); with
        // flags 0 it becomes the preset's own gain.
        EXPECT_EQ(a.live().float_value(PARAM_INP_ANALOG_GAIN),
                  tc.input_held ? held : preset.float_value(PARAM_INP_ANALOG_GAIN))
            << "follow flags " << tc.follow_flags;
        m_apps.clear();
        m_sim->stop();
    }
}

TEST_F(N8SimWithIface, MetersAreAcceptedWithTheirTagAndIgnoredAfterTheNextRequest) {
    for (bool over_tcp : {false, true}) {
        tcMeterRecv::tsConfig cfg;
        cfg.first_port = 0;
        cfg.port_count = over_tcp ? 0 : 1;
        cfg.wait_ms = 50;
        // Created before the simulator starts, because in the first round its port, picked by the
        // system, goes into the simulator's options.
        tcMeterRecv recv(cfg);
        m_options.meter_rate = 100;
        m_options.meter_port = over_tcp ? 60001 : recv.port();
        m_options.meters_over_tcp = over_tcp;
        start();
        tcSimApp& a = app([&](tcSimApp& x) { x.iface->set_meter_receiver(&recv); });
        ASSERT_TRUE(a.wait_identified(used_slots()));

        const uint16_t first = recv.next_request();
        a.iface->send_meters_request(first);
        ASSERT_TRUE(wait_until([&] { return recv.accepted_count() > 0; })) << over_tcp;
        uint8_t m[tcMeterRecv::MSG_SIZE];
        ASSERT_EQ(recv.take(m), 0);
        // The request number is wider than the tag in the message, so its low byte is what is
        // compared.
        EXPECT_EQ(m[tcMeterRecv::OFS_TAG], uint8_t(first));

        // Taking the next number already changes the tag the receiver accepts. The processor has
        // not been told yet and goes on sending the first tag, so the dropped count must rise
        // until the second request is sent.
        const uint16_t second = recv.next_request();
        const uint64_t dropped = recv.dropped_count();
        ASSERT_TRUE(wait_until([&] { return recv.dropped_count() > dropped; })) << over_tcp;
        const uint64_t accepted = recv.accepted_count();
        a.iface->send_meters_request(second);
        ASSERT_TRUE(wait_until([&] { return recv.accepted_count() > accepted; })) << over_tcp;
        ASSERT_EQ(recv.take(m), 0);
        EXPECT_EQ(m[tcMeterRecv::OFS_TAG], uint8_t(second));

        // The receiver is local to this round while the application belongs to the fixture, so it
        // is detached and the application ended before the receiver goes.
        a.iface->set_meter_receiver(nullptr);
        m_apps.clear();
        recv.stop();
        m_sim->stop();
    }
}

TEST_F(N8SimWithIface, AnEventListMakesTheRoundTrip) {
    start();
    tcSimApp& a = identified_app();
    tcSimApp& b = identified_app();
    bool done = false;
    a.iface->send_events_request();
    ASSERT_TRUE(wait_until([&] {
        a.event_list(&done);
        return done;
    }));
    EXPECT_EQ(a.event_list(&done), proc().events());

    // The 300 entries are all different, so a lost or swapped one shows. The second word repeats
    // after 160 entries, but the first has changed by then: entry 0 is 0x33E01 with 0, entry 160
    // is 0xB3E01 with 0.
    std::vector<tsEventEntry> list;
    for (uint32_t i = 0; i < 300; i++)
        list.push_back({0x33E01u | (i % 24) << 15, i % 160});
    b.forget_events();
    a.iface->send_events(list);
    // The other client is sent the new list; a request brings the same list back.
    ASSERT_TRUE(wait_until([&] {
        b.event_list(&done);
        return done;
    }));
    EXPECT_EQ(b.event_list(&done), list);
    a.forget_events();
    a.iface->send_events_request();
    ASSERT_TRUE(wait_until([&] {
        a.event_list(&done);
        return done;
    }));
    EXPECT_EQ(a.event_list(&done), list);

    // The empty list comes back as the empty-list notice.
    a.iface->send_events({});
    a.forget_events();
    a.iface->send_events_request();
    ASSERT_TRUE(wait_until([&] {
        a.event_list(&done);
        return done;
    }));
    // forget_events() leaves an empty list as well; it is the done flag, set again by the notice,
    // that shows an answer came.
    EXPECT_TRUE(a.event_list(&done).empty());
}

TEST_F(N8SimWithIface, AFirmwareImageIsAcknowledgedToTheEnd) {
    m_options.flash_steps = 3;
    start();
    tcSimApp& a = identified_app();
    // The size is deliberately no multiple of 1024: 5420 bytes make (5420 + 1023) / 1024 = 6
    // blocks, the last with 300 bytes.
    std::vector<uint8_t> image(5 * 1024 + 300);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = uint8_t(i ^ (i >> 8));
    // The processor writes only an image with its header.
    const char header[] = "TARVEN N8 UPGRADE\nENDHEADER\n";
    // Overwrites the start of the pattern without the string's terminating zero; the image keeps
    // its size.
    std::copy(header, header + sizeof header - 1, image.begin());
    const uint16_t blocks = uint16_t((image.size() + 1023) / 1024);
    // As the downloader does: the next block goes when the current one is acknowledged.
    for (uint16_t b = 1; b <= blocks; b++) {
        // Blocks are numbered from 1: block 1 starts at offset 0, and block 6 at 5120 with
        // min(1024, 300) = 300 bytes.
        const size_t ofs = size_t(b - 1) * 1024;
        const int len = int(std::min<size_t>(1024, image.size() - ofs));
        ASSERT_EQ(a.iface->send_software_block(b, blocks, image.data() + ofs, len), 0);
        ASSERT_TRUE(wait_until([&] {
            for (const auto& ack : a.ack_list())
                if (ack.status == 0 && ack.block == b)
                    return true;
            return false;
        })) << b;
    }
    // Status 0 acknowledges a block; status 1 on the latest acknowledgement marks the end of the
    // whole update.
    ASSERT_TRUE(wait_until([&] {
        const auto acks = a.ack_list();
        return !acks.empty() && acks.back().status == 1;
    }));
    const auto acks = a.ack_list();
    // Six blocks, three flash steps as set in the options and the final acknowledgement: 6 + 3 + 1
    // = 10.
    EXPECT_EQ(acks.size(), size_t(blocks + 3 + 1));
    EXPECT_EQ(acks.back().block, blocks);
    EXPECT_EQ(acks.back().count, blocks);
    // The final text must contain the CRC-32 of the whole image, header included, as eight
    // upper-case hex digits.
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", tcCrc32::calc(image.data(), image.size()));
    EXPECT_NE(acks.back().text.find(crc), std::string::npos) << acks.back().text;
}

TEST_F(N8SimWithIface, TheInterfaceRecoversFromScriptedFaults) {
    // In each case -1 leaves the other fault switched off, so one fault is tried at a time.
    struct tsCase {
        const char* what;
        int drop_after;
        int stall_mid_frame;
    };
    for (const tsCase tc : {tsCase{"drop after 3 frames", 3, -1}, tsCase{"stall", -1, 1}}) {
        m_options.drop_after = tc.drop_after;
        m_options.stall_mid_frame = tc.stall_mid_frame;
        start();
        // A stalled processor is given up after the activity time-out; either way the
        // interface connects again.
        tcSimApp& a = app([](tcSimApp& x) { x.iface->set_activity_timeouts(150, 150); });
        // The third connection shows that the interface recovered twice, not just once. The plain
        // app() is used because a faulty link may never get through identification.
        ASSERT_TRUE(wait_until([&] { return a.connects() >= 3; })) << tc.what;
        // The kernel completes a connection before the simulator accepts it.
        EXPECT_TRUE(wait_until([&] { return m_sim->accepted_count() >= 3u; }));
        m_apps.clear();
        m_sim->stop();
    }
}
