// The simulator's side of a session, driven by a raw client over 127.0.0.1: identification
// and access, edits between clients, the event list, the clock, firmware blocks and the
// scripted faults.
#include "n8sim_client_test.h"

#include "tcParamTable.h"
#include "tcSettings.h"

#include <cstring>
#include <string>

using namespace tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

// Exercises a client's connection to the simulated processor from the first frame to the close.
// Tests that watch the opening use client() and send the identification themselves; the others
// begin with session(). Options are set in m_options ahead of start(), and tests that loop over
// cases stop the simulator at the end of a pass so that the next start() picks up new ones. Frames
// arrive asynchronously, so a test waits for a message count to rise, or calls sync() before it
// claims that something was not sent.
class N8SimSession : public tcSimFixture {};

// Keeps the order of arrival and repeated ids, since the callers check a sequence and not a set.
std::vector<uint16_t> ids_of(const tcSimRawClient& c) {
    std::vector<uint16_t> ids;
    for (const tsGenericMsg& m : c.frames())
        ids.push_back(m.msg_id());
    return ids;
}

// Lets a float be compared with a raw entry bit for bit, with no tolerance: -7.5f gives
// 0xC0F00000.
uint32_t float_bits(float v) {
    uint32_t raw;
    std::memcpy(&raw, &v, sizeof raw);
    return raw;
}

} // namespace

TEST_F(N8SimSession, IdentificationIsAnsweredWithVersionThenReportsInOrder) {
    start();
    auto c = client();
    // Taken before identifying, because the wait has to know how many slot summaries belong to the
    // opening reports.
    const int used = used_slots();
    ASSERT_TRUE(c->identify_and_wait(used));

    const std::vector<uint16_t> ids = ids_of(*c);
    // MSG_SETTINGS stands twice because the values need two frames. Only these first seven frames
    // are pinned to an order; the slot summaries are counted further down.
    const std::vector<uint16_t> head = {MSG_VERSION_REPLY, MSG_NETINFO,  MSG_GUI_TABLE,
                                        MSG_SETTINGS_INFO, MSG_SETTINGS, MSG_SETTINGS,
                                        MSG_GLOBALS};
    // Has to stop the test when it fails: the range built on the next line would otherwise run
    // past the end of ids.
    ASSERT_GE(ids.size(), head.size());
    EXPECT_EQ(std::vector<uint16_t>(ids.begin(), ids.begin() + long(head.size())), head);

    const tsVersionInfo v = parse_version_reply(*c->last(MSG_VERSION_REPLY));
    EXPECT_GT(v.major, 0);
    EXPECT_GT(std::strlen(v.text[0]), 0u);
    // Either half of the boot version may be zero, but not both.
    EXPECT_TRUE(v.boot_major || v.boot_minor);

    uint8_t mac[6];
    parse_netinfo(*c->last(MSG_NETINFO), mac);
    EXPECT_EQ(std::memcmp(mac, proc().mac(), 6), 0);

    // A left (kind 0) and a right (kind 1) front-panel GUI, every other record free.
    const std::vector<tsGuiTableRecord> gui = parse_gui_table(*c->last(MSG_GUI_TABLE));
    ASSERT_EQ(gui.size(), size_t(GUI_TABLE_RECORDS));
    EXPECT_EQ(gui[0].kind, 0);
    EXPECT_EQ(gui[1].kind, 1);
    EXPECT_GT(gui[0].client.version_major, 0);
    EXPECT_GT(std::strlen(gui[1].client.text1), 0u);
    for (size_t i = 2; i < gui.size(); i++)
        EXPECT_EQ(gui[i].kind, 0xFF) << i;

    // The settings carry all 502 values in 254 + 248, and they are the preset that the
    // settings info names: its CRCs are those of the values.
    const auto settings = c->of(MSG_SETTINGS);
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(parse_settings(*settings[0]).entries, 254);
    EXPECT_EQ(parse_settings(*settings[1]).entries, 248);
    tcSettings rec;
    for (const tsGenericMsg* m : settings)
        apply_entries(*m, SETTINGS_ENTRIES_OFS, parse_settings(*m).entries, rec, SRC_QUIET);
    const tsSettingsInfoMsg info = parse_settings_info(*c->last(MSG_SETTINGS_INFO));
    EXPECT_EQ(info.channel, 0);
    EXPECT_EQ(info.summary.normal_crc, rec.crcs().normal.crc);
    EXPECT_EQ(info.summary.secret_crc, rec.crcs().secret.crc);
    EXPECT_EQ(parse_globals(*c->last(MSG_GLOBALS)).entries, int(GLOBAL_PARAM_COUNT));

    // One summary for every slot in use, equal to what the processor holds.
    int sums = 0;
    for (const tsGenericMsg* m : c->of(MSG_PSET_SUM)) {
        // One frame can carry several summaries, so the total is kept per summary and not per
        // frame.
        for (int i = 0; i < parse_pset_sum_count(*m); i++) {
            tsPresetSummary s;
            const uint8_t slot = pset_sum_at(*m, i, &s);
            EXPECT_TRUE(s == proc().slot_summary(slot)) << int(slot);
            EXPECT_TRUE(s.valid);
            sums++;
        }
    }
    EXPECT_EQ(sums, used);
    EXPECT_EQ(proc().granted_sessions(), 1);
}

// The mismatch is made from both ends: first the client asks for a foreign name, then the
// simulator itself is given another name while the client sends the usual one. In both cases the
// answer carries the simulator's own name, and no session is granted.
TEST_F(N8SimSession, AnotherProductNameGetsIncorrectDeviceAndNothingElse) {
    struct tsCase {
        const char* sim_product;
        const char* client_product;
    };
    const tsCase cases[] = {{"solvanen8", "othergear"}, {"solvanen9", PRODUCT_NAME}};
    for (const tsCase& tc : cases) {
        m_options.product = tc.sim_product;
        start();
        auto c = client();
        c->identify(tc.client_product);
        ASSERT_TRUE(c->wait_count(MSG_OPEN_IFACE, 1)) << tc.sim_product;
        // Looking at the first frame shows that nothing, such as a version reply, was sent ahead
        // of the refusal.
        EXPECT_EQ(c->frames().front().msg_id(), MSG_OPEN_IFACE);
        EXPECT_STREQ(parse_product_text(c->frames().front()).text, tc.sim_product);
        EXPECT_EQ(proc().granted_sessions(), 0);
        m_sim->stop();
    }
}

TEST_F(N8SimSession, AccessIsRefusedUntilTheRequestCarriesThePasswordCrc) {
    m_options.has_access_password = true;
    m_options.access_password = "Studio 4";
    start();
    auto c = client();
    c->identify();
    ASSERT_TRUE(c->wait_count(MSG_ACCESS, 1));
    EXPECT_EQ(parse_access_reply(*c->last(MSG_ACCESS)), ACCESS_REFUSED);

    // Nothing a refused client sends is applied.
    const tsValueEntry before = proc().live_entry(PARAM_INP_ANALOG_GAIN);
    std::vector<uint16_t> one = {PARAM_INP_ANALOG_GAIN};
    tcSettings edit;
    edit.set_float(PARAM_INP_ANALOG_GAIN, -20, SRC_QUIET);
    tsGenericMsg f{};
    // The edit goes out ahead of the next access request on the same connection, so it has been
    // read by the time the second access reply arrives.
    build_settings_frames(f, edit, one, 0, [&](tsGenericMsg& m, int n) { c->send(m, n); });

    // Differs from the password only in the case of its first letter. The CRC runs over the bytes
    // as typed, so that is enough to be refused.
    const char* wrong = "studio 4";
    c->send_built(build_access_request, tcCrc32::calc(wrong, std::strlen(wrong)));
    ASSERT_TRUE(c->wait_count(MSG_ACCESS, 2));
    EXPECT_EQ(parse_access_reply(*c->last(MSG_ACCESS)), ACCESS_REFUSED);
    // A refused client must not have been sent any reports up to here.
    EXPECT_EQ(c->count(MSG_SETTINGS_INFO), 0u);

    const std::string right = m_options.access_password;
    // The CRC covers the characters alone, without a terminator; size() and the strlen above agree
    // on that.
    c->send_built(build_access_request, tcCrc32::calc(right.data(), right.size()));
    ASSERT_TRUE(c->wait_count(MSG_ACCESS, 3));
    EXPECT_EQ(parse_access_reply(*c->last(MSG_ACCESS)), ACCESS_GRANTED);
    // The reports follow the grant.
    EXPECT_TRUE(c->wait_count(MSG_SETTINGS_INFO, 1));
    EXPECT_TRUE(c->wait_count(MSG_GLOBALS, 1));
    EXPECT_EQ(proc().live_entry(PARAM_INP_ANALOG_GAIN).raw, before.raw);
    EXPECT_EQ(proc().granted_sessions(), 1);
}

// Runs the same steps for a settings value and for a global one, with a as the editor and b and c
// as listeners. Each listener must get a frame with just the edited entry, holding what the
// processor now holds.
TEST_F(N8SimSession, AnEditReachesTheOtherClientsAndIsNotEchoed) {
    struct tsCase {
        uint16_t msg_id;
        uint16_t param;
    };
    const tsCase cases[] = {{MSG_SETTINGS, PARAM_INP_ANALOG_GAIN}, {MSG_GLOBALS, GPARAM_FM_FREQ}};
    start();
    auto a = session();
    auto b = session();
    auto c = session();
    for (const tsCase& tc : cases) {
        // All three sessions have had settings and globals in their opening reports, so the checks
        // are relative to these counts.
        const size_t a_before = a->count(tc.msg_id);
        const size_t b_before = b->count(tc.msg_id);
        tsGenericMsg f{};
        const std::vector<uint16_t> ids = {tc.param};
        if (tc.msg_id == MSG_SETTINGS) {
            tcSettings edit;
            edit.set_float(tc.param, -7.5f, SRC_QUIET);
            build_settings_frames(f, edit, ids, 0, [&](tsGenericMsg& m, int n) { a->send(m, n); });
        } else {
            GLOBALS edit;
            edit.set_int(tc.param, 12, SRC_QUIET);
            build_globals_frames(f, edit, ids, [&](tsGenericMsg& m, int n) { a->send(m, n); });
        }
        ASSERT_TRUE(b->wait_count(tc.msg_id, b_before + 1)) << tc.msg_id;
        ASSERT_TRUE(c->wait_count(tc.msg_id, c->count(tc.msg_id) + 1));
        const tsGenericMsg& got = *b->last(tc.msg_id);
        // The two message kinds place their first entry at different offsets, so the offset has to
        // follow the kind.
        const int ofs = tc.msg_id == MSG_SETTINGS ? SETTINGS_ENTRIES_OFS : GLOBALS_ENTRIES_OFS;
        const int entries =
            tc.msg_id == MSG_SETTINGS ? parse_settings(got).entries : parse_globals(got).entries;
        ASSERT_EQ(entries, 1);
        const tsValueEntry e = read_value_entry(got, ofs);
        EXPECT_EQ(e.id, tc.param);
        const tsValueEntry held =
            tc.msg_id == MSG_SETTINGS ? proc().live_entry(tc.param) : proc().global_entry(tc.param);
        EXPECT_EQ(e.raw, held.raw);
        if (tc.msg_id == MSG_SETTINGS)
            EXPECT_EQ(e.raw, float_bits(-7.5f));
        else
            EXPECT_EQ(e.raw, 12u);

        // An echo would have reached a before the sync completes, so an unchanged count afterwards
        // means there was none.
        ASSERT_TRUE(a->sync());
        EXPECT_EQ(a->count(tc.msg_id), a_before) << "echoed to its sender";
    }
    // A value that is already held changes nothing and is not forwarded.
    const size_t b_before = b->count(MSG_SETTINGS);
    tcSettings same;
    // The first case left the gain at -7.5, and the globals case did not touch it, so this edit
    // repeats the live value.
    same.set_float(PARAM_INP_ANALOG_GAIN, -7.5f, SRC_QUIET);
    tsGenericMsg f{};
    build_settings_frames(f, same, {PARAM_INP_ANALOG_GAIN}, 0,
                          [&](tsGenericMsg& m, int n) { a->send(m, n); });
    // The sync of a proves that the edit was handled, the sync of b that a forwarded frame would
    // have arrived. Only then does an unchanged count mean anything.
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    EXPECT_EQ(b->count(MSG_SETTINGS), b_before);
}

TEST_F(N8SimSession, EventListsAreSentInBlocksAndReplacedWhole) {
    start();
    auto a = session();
    auto b = session();
    // Joins the entries of the event frames from index from onwards into one list, in order of
    // arrival. Passing a count taken earlier as from leaves out the lists received before.
    const auto received = [](const tcSimRawClient& c, size_t from) {
        std::vector<tsEventEntry> list;
        const auto frames = c.of(MSG_EVENTS);
        for (size_t i = from; i < frames.size(); i++) {
            const tsEventsMsg m = parse_events(*frames[i]);
            for (int k = 0; k < m.entries; k++)
                list.push_back(event_at(*frames[i], k));
        }
        return list;
    };

    // The factory schedule.
    a->send_built(build_events_request);
    ASSERT_TRUE(a->wait_count(MSG_EVENTS, 1));
    EXPECT_EQ(received(*a, 0), proc().events());
    EXPECT_FALSE(proc().events().empty());

    struct tsCase {
        size_t entries;
        size_t frames; // blocks of 128; an empty list is one empty block
    };
    // 200 entries split into 128 + 72, so two blocks. 128 fill one block exactly, with no empty
    // one behind it. 0 still sends a block, as a client could not learn otherwise that the list
    // was cleared.
    for (const tsCase tc : {tsCase{200, 2}, tsCase{128, 1}, tsCase{0, 1}}) {
        std::vector<tsEventEntry> list;
        for (size_t i = 0; i < tc.entries; i++)
            list.push_back({0x30000u + uint32_t(i), uint32_t(i % 160)});
        const size_t b_before = b->count(MSG_EVENTS);
        tsGenericMsg f{};
        build_events_frames(f, list, [&](tsGenericMsg& m, int n) { a->send(m, n); });
        // The other client is sent the new list; its sender is not.
        ASSERT_TRUE(b->wait_count(MSG_EVENTS, b_before + tc.frames)) << tc.entries;
        EXPECT_EQ(received(*b, b_before), list);
        EXPECT_EQ(proc().events(), list);

        const size_t a_before = a->count(MSG_EVENTS);
        a->send_built(build_events_request);
        // Asking for the list back checks the reading side too: it has to use the same number of
        // blocks as the sending side.
        ASSERT_TRUE(a->wait_count(MSG_EVENTS, a_before + tc.frames));
        EXPECT_EQ(received(*a, a_before), list);
        const tsEventsMsg first = parse_events(*a->of(MSG_EVENTS)[a_before]);
        EXPECT_EQ(first.block, 1);
        EXPECT_EQ(first.blocks, tc.frames);
    }

    // A list that does not start with block 1 is dropped.
    tsGenericMsg f{};
    // 130 entries make blocks of 128 and 2. The callback below swallows the first, so only the
    // block with the last two entries is sent.
    std::vector<tsEventEntry> list(130, tsEventEntry{0x18222u, 3});
    int block = 0;
    build_events_frames(f, list, [&](tsGenericMsg& m, int n) {
        if (++block == 2)
            a->send(m, n);
    });
    ASSERT_TRUE(a->sync());
    // The last case above left the list empty. Had the lone block been taken, two entries would be
    // here now.
    EXPECT_TRUE(proc().events().empty());
}

TEST_F(N8SimSession, ClockSetMovesTheReportedClock) {
    start();
    auto a = session();
    tsClockSet bad;
    bad.year = 2031;
    bad.month = 13;
    bad.day = 6;
    a->send_built(build_clock_set, bad);
    ASSERT_TRUE(a->sync());
    // The year itself was valid, so its absence shows that the whole request is dropped and not
    // just the bad month.
    EXPECT_NE(proc().clock_fields().year, 2031) << "month 13 is refused";

    tsClockSet c;
    c.year = 2031;
    c.month = 5;
    c.day = 6;
    c.day_of_week = 2;
    c.hour = 7;
    c.minute = 8;
    c.second = 9;
    c.sync_mode = 1;
    c.sync_value = 1234;
    a->send_built(build_clock_set, c);
    ASSERT_TRUE(a->sync());
    const tsSimClockFields now = proc().clock_fields();
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, 5);
    EXPECT_EQ(now.day, 6);
    EXPECT_EQ(now.hour, 7);
    EXPECT_EQ(now.minute, 8);
    // The clock runs on from the set time.
    EXPECT_GE(now.second, 9);
    EXPECT_LE(now.second, 59);
    EXPECT_TRUE(now.synced);
    EXPECT_EQ(now.sync_value, 1234u);
}

TEST_F(N8SimSession, FirmwareBlocksAreAcknowledgedThenFlashedToTheEnd) {
    struct tsCase {
        bool fail;
        uint16_t final_status;
    };
    // 2049 bytes: two full blocks and one of a single byte, behind the header a processor
    // looks for.
    std::vector<uint8_t> image(2049);
    // The arithmetic wraps at a byte: i = 36 gives 255 and i = 37 gives 262, stored as 6. The
    // header then overwrites the start of this filling.
    for (size_t i = 0; i < image.size(); i++)
        image[i] = uint8_t(i * 7 + 3);
    const char header[] = "TARVEN N8 UPGRADE\nAPVER:3.2.7\nENDHEADER\n";
    // The - 1 leaves out the terminator of the literal, which is not part of the header.
    std::copy(header, header + sizeof header - 1, image.begin());
    // The same image is sent twice; only the option decides whether the flash phase ends in status
    // 1 or 3.
    for (const tsCase tc : {tsCase{false, 1}, tsCase{true, 3}}) {
        m_options.firmware_fail = tc.fail;
        start();
        auto a = session();
        const uint16_t blocks = 3;
        for (uint16_t b = 1; b <= blocks; b++) {
            // Block numbers start at 1. For b = 3 the offset is 2048, and of the 2049 bytes one is
            // left, so len is 1.
            const size_t ofs = size_t(b - 1) * SOFTWARE_BLOCK_MAX_DATA;
            const int len = int(std::min<size_t>(SOFTWARE_BLOCK_MAX_DATA, image.size() - ofs));
            a->send_built(build_software_block, b, blocks, image.data() + ofs, len);
            // Each block is sent only after the one before has been acknowledged, so ack number b
            // belongs to block b.
            ASSERT_TRUE(a->wait_count(MSG_SOFTWARE_ACK, b));
            // The flash phase may follow the last ack at once, so look at this block's own.
            const tsSoftwareAckMsg ack = parse_software_ack(*a->of(MSG_SOFTWARE_ACK)[b - 1]);
            EXPECT_EQ(ack.block, b);
            EXPECT_EQ(ack.count, blocks);
            EXPECT_EQ(ack.status, 0);
        }
        // The flash phase: status 2 messages, then the end.
        ASSERT_TRUE(a->wait([&] {
            // Status 0 acknowledges a block and 2 reports progress, so another value means the
            // end. Waiting for that, and not for the expected status, lets a wrong ending show up
            // in the check below instead of as a timeout.
            const tsGenericMsg* m = a->last(MSG_SOFTWARE_ACK);
            return m && parse_software_ack(*m).status != 0 && parse_software_ack(*m).status != 2;
        }));
        const auto acks = a->of(MSG_SOFTWARE_ACK);
        // Three block acks, one message for each flash step and the closing one.
        ASSERT_EQ(acks.size(), size_t(blocks + m_options.flash_steps + 1));
        // Starts behind the three block acks, and i + 1 leaves out the closing message, which is
        // checked on its own.
        for (size_t i = blocks; i + 1 < acks.size(); i++)
            EXPECT_EQ(parse_software_ack(*acks[i]).status, 2);
        const tsSoftwareAckMsg last = parse_software_ack(*acks.back());
        EXPECT_EQ(last.status, tc.final_status);
        EXPECT_EQ(last.block, blocks);
        EXPECT_EQ(last.count, blocks);
        if (!tc.fail) {
            char crc[16];
            // The closing text has to quote the CRC over the whole image, header included, as
            // eight upper-case hex digits with leading zeros.
            std::snprintf(crc, sizeof crc, "%08X", tcCrc32::calc(image.data(), image.size()));
            EXPECT_NE(std::string(last.text).find(crc), std::string::npos) << last.text;
        }
        m_sim->stop();
    }
}

// What the processor refuses is refused as soon as the last block is in, without a flash phase
// or a restart: an image of another kind, a damaged one, and a block the option names.
TEST_F(N8SimSession, FirmwareImagesItDoesNotWriteAreRefused) {
    struct tsCase {
        const char* what;
        std::string image;
        int fail_block;
        uint16_t refused_block;
        const char* text;
    };
    // Makes each image longer than one block of 1024 and shorter than two: 1500, 1541 and 1528
    // bytes. The fixed count of two blocks below depends on it.
    const std::string body(1500, 'x');
    // The first two rows leave the option at 0 and are refused for their content. The third has a
    // header without a CRC line and is refused only because the option names block 2.
    const tsCase cases[] = {
        {"no header", std::string(1500, 'x'), 0, 2, "Not a SolvaneN8 image"},
        {"wrong crc", "TARVEN N8 UPGRADE\nCRC:00000000\nENDHEADER\n" + body, 0, 2,
         "Image CRC mismatch"},
        {"failing block", "TARVEN N8 UPGRADE\nENDHEADER\n" + body, 2, 2,
         "Flash buffer error at block 2"},
    };
    for (const tsCase& tc : cases) {
        m_options.firmware_fail_block = tc.fail_block;
        start();
        auto a = session();
        const auto* data = reinterpret_cast<const uint8_t*>(tc.image.data());
        a->send_built(build_software_block, uint16_t(1), uint16_t(2), data, 1024);
        ASSERT_TRUE(a->wait_count(MSG_SOFTWARE_ACK, 1)) << tc.what;
        // The rest of the image goes out as the second block, for instance 1500 - 1024 = 476 bytes
        // in the first row.
        a->send_built(build_software_block, uint16_t(2), uint16_t(2), data + 1024,
                      int(tc.image.size()) - 1024);
        // The ack of block 1 is already in, so the wait looks for status 3 and not just for
        // another message.
        ASSERT_TRUE(a->wait([&] {
            const tsGenericMsg* m = a->last(MSG_SOFTWARE_ACK);
            return m && parse_software_ack(*m).status == 3;
        })) << tc.what;
        const tsSoftwareAckMsg last = parse_software_ack(*a->last(MSG_SOFTWARE_ACK));
        EXPECT_EQ(last.block, tc.refused_block) << tc.what;
        EXPECT_STREQ(last.text, tc.text) << tc.what;
        // The count must still be zero, as a refused image is not taken as an upgrade.
        EXPECT_EQ(proc().upgrades(), 0) << tc.what;
        m_sim->stop();
    }
}

TEST_F(N8SimSession, FirmwareBlockOutOfSequenceIsAnError) {
    start();
    auto a = session();
    const uint8_t data[16] = {1, 2, 3};
    // Block 2 of 3 arrives with no block 1 before it, which is answered at once with status 3.
    a->send_built(build_software_block, uint16_t(2), uint16_t(3), data, 16);
    ASSERT_TRUE(a->wait_count(MSG_SOFTWARE_ACK, 1));
    EXPECT_EQ(parse_software_ack(*a->last(MSG_SOFTWARE_ACK)).status, 3);
    // Block 1 starts a new upgrade.
    a->send_built(build_software_block, uint16_t(1), uint16_t(3), data, 16);
    ASSERT_TRUE(a->wait_count(MSG_SOFTWARE_ACK, 2));
    EXPECT_EQ(parse_software_ack(*a->last(MSG_SOFTWARE_ACK)).status, 0);
}

TEST_F(N8SimSession, DropAfterClosesAfterThatManyFrames) {
    // Five is fewer than the frames of the opening reports, so the connection breaks off in the
    // middle of them.
    m_options.drop_after = 5;
    start();
    auto a = client();
    a->identify();
    ASSERT_TRUE(a->wait_closed());
    EXPECT_EQ(a->frames().size(), 5u);
    // The parser is back to looking for a frame start, so the close came between two frames and
    // left no partial one.
    EXPECT_EQ(a->parser().state(), tcIddApGui::tcCmndRecvState::ST_HUNT);
}

TEST_F(N8SimSession, StallMidFrameSendsHalfAFrameThenNothing) {
    m_options.stall_mid_frame = 2;
    start();
    auto a = client();
    a->identify();
    const auto& p = a->parser();
    // Two frames arrive whole, and the third stops with half of its length received, rounded down.
    // The parser is then still in the body, waiting for bytes that do not come.
    ASSERT_TRUE(a->wait([&] {
        return a->frames().size() == 2 && p.state() == tcIddApGui::tcCmndRecvState::ST_BODY &&
               p.count() == p.expected_length() / 2;
    }));
    // The connection stays open, so a client gets no sign from the socket that the peer has
    // stalled.
    EXPECT_FALSE(a->closed_by_peer());
}

TEST_F(N8SimSession, SilentAcceptsAndNeverSpeaks) {
    m_options.silent = true;
    start();
    auto a = client();
    tsGenericMsg f{};
    const int n1 = build_open_iface(f, PRODUCT_NAME);
    a->send(f, n1);
    const int n2 = build_version_request(f);
    a->send(f, n2);
    // The two frame lengths are added up so that the test can wait until both requests have been
    // read. Before that, the silence checked below would mean little.
    ASSERT_TRUE(a->wait([&] { return m_sim->bytes_received() >= uint64_t(n1 + n2); }));
    EXPECT_EQ(m_sim->client_count(), 1);
    EXPECT_EQ(proc().granted_sessions(), 0);
    EXPECT_TRUE(a->frames().empty());
    EXPECT_FALSE(a->closed_by_peer());
}

TEST_F(N8SimSession, ClientsBeyondTheLimitAreClosedAtOnce) {
    // The limit applies to connections, so it must be set before the simulator starts.
    m_options.max_clients = 2;
    start();
    auto a = session();
    auto b = session();
    // This client does get its connection, and then sees it closed by the simulator; the two
    // sessions already open must not notice.
    auto c = client();
    EXPECT_TRUE(c->wait_closed());
    EXPECT_TRUE(a->sync());
    EXPECT_TRUE(b->sync());
    // A place frees when a client leaves.
    a.reset();
    // The simulator learns of the departure only when it sees the connection close. Connecting d
    // before the count has dropped to 1 could make it a third client and get it closed as well.
    ASSERT_TRUE(b->wait([&] { return m_sim->client_count() == 1; }));
    auto d = client();
    EXPECT_TRUE(d->identify_and_wait(used_slots()));
}

TEST_F(N8SimSession, PingsKeepAQuietSessionAlive) {
    m_options.ping_ms = 100;
    start();
    auto a = session();
    const size_t before = a->count(MSG_PING);
    // The client sends nothing while it waits, so the two pings come from the simulator's own
    // timer. Pings that came during the opening are left out through the baseline.
    EXPECT_TRUE(a->wait_count(MSG_PING, before + 2));
}

TEST_F(N8SimSession, ReportsFollowOpenInterfaceAloneAfterAShortWait) {
    // The client below sends no version request, so the reports can start only when this wait runs
    // out; a short one keeps the test quick.
    m_options.report_wait_ms = 20;
    start();
    auto a = client();
    a->send_built(build_open_iface, PRODUCT_NAME);
    ASSERT_TRUE(a->wait_count(MSG_SETTINGS_INFO, 1));
    // The order is that of a full identification without its first frame: with no version request
    // there is no version reply.
    EXPECT_EQ(a->frames().front().msg_id(), MSG_NETINFO);
    EXPECT_EQ(a->count(MSG_VERSION_REPLY), 0u);
}

TEST_F(N8SimSession, RemoteCopiesAreListedInTheGuiTableWhileConnected) {
    start();
    auto a = session();
    auto b = session();
    tsGuiIdent me;
    const uint8_t mac[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    std::memcpy(me.mac, mac, 6);
    me.process_id = 777;
    // Taken after both sessions are open, so the waits count one table for the arrival of the copy
    // and another for its departure.
    const size_t tables = b->count(MSG_GUI_TABLE);
    a->send_built(build_gui_id, me);
    ASSERT_TRUE(b->wait_count(MSG_GUI_TABLE, tables + 1));
    std::vector<tsGuiTableRecord> gui = parse_gui_table(*b->last(MSG_GUI_TABLE));
    // Records 0 and 1 belong to the front-panel GUIs, so the first remote copy goes into record 2.
    EXPECT_EQ(gui[2].kind, 2);
    EXPECT_EQ(std::memcmp(gui[2].client.mac, mac, 6), 0);
    EXPECT_EQ(gui[2].client.process_id, 777u);
    // Its address as the bytes of 127.0.0.1, in network order.
    const uint8_t lo[4] = {127, 0, 0, 1};
    // The addresses are four bytes each and start at byte 68, so the one of record 2 is at 68 + 8
    // = 76.
    EXPECT_EQ(std::memcmp(&b->last(MSG_GUI_TABLE)->bytes[68 + 4 * 2], lo, 4), 0);

    // Destroying the client closes its connection, and b must be sent a new table without having
    // asked for it.
    a.reset();
    ASSERT_TRUE(b->wait_count(MSG_GUI_TABLE, tables + 2));
    gui = parse_gui_table(*b->last(MSG_GUI_TABLE));
    EXPECT_EQ(gui[0].kind, 0);
    EXPECT_EQ(gui[1].kind, 1);
    // The record is free again, while the two front-panel records stay in place.
    EXPECT_EQ(gui[2].kind, 0xFF);
}
