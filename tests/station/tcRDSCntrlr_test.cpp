// The RDS controller: normalisation of the setters, what a local edit sends and what an edit
// from a peer announces, the active data set sent twice, the data-set files, and bad peer
// datagrams.

#include "iddGuiGui.h"
#include "n8test.h"
#include "tcGuiGuiIface.h"
#include "tcRDSCntrlr.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <cstring>
#include <thread>

using namespace iddGuiGui;

namespace {

const uint8_t kGroup[6] = {0x02, 0x4E, 0x38, 0x53, 0xDA, 0x63};
const uint8_t kOwn[6] = {0x02, 0, 0, 0, 0, 0x31};
// The address the simulated panel sends from, different from the controller's own.
const uint8_t kPanel[6] = {0x02, 0x4E, 0x38, 0x47, 0x55, 0x10};

struct tsSent {
    tsHeader header;
    std::vector<uint8_t> payload;
    template <class M>
    M as() const {
        M m;
        m.unpack(payload.data(), int(payload.size()));
        return m;
    }
};

// Keeps every datagram instead of sending it.
class tcCaptureIface : public tcGuiGuiIface {
public:
    // These steps send a hello through the transmit override. It is removed so that the tests
    // start from an empty list.
    tcCaptureIface() : tcGuiGuiIface(nullptr, false) {
        set_identity(kOwn, 4711);
        set_online(true);
        set_group_mac(kGroup);
        sent.clear(); // the hello
    }
    std::vector<tsSent> sent;

    // A datagram from the left front panel.
    void from_panel(uint16_t type, tcMsgBaseClass& msg) {
        // The message is packed and wrapped exactly as it would arrive, then handed to the receive
        // step on the calling thread. A test can therefore play the receive thread by calling this
        // from another thread.
        std::vector<uint8_t> payload;
        msg.pack(payload);
        tsHeader h;
        std::memcpy(h.group_mac, kGroup, 6);
        std::memcpy(h.sender_mac, kPanel, 6);
        h.sender_pid = 1201;
        h.type = type;
        h.payload_length = uint16_t(payload.size());
        std::vector<uint8_t> d(HEADER_SIZE);
        h.to_wire(d.data());
        d.insert(d.end(), payload.begin(), payload.end());
        process_datagram(d.data(), int(d.size()));
    }

protected:
    // Reports the whole datagram as sent, so the interface sees no failure.
    int transmit(const uint8_t* bytes, int length) override {
        tsSent s;
        EXPECT_TRUE(s.header.from_wire(bytes, length));
        s.payload.assign(bytes + HEADER_SIZE, bytes + length);
        sent.push_back(s);
        return length;
    }
};

// The order of the members matters: the controller is given the interface's address, and the spies
// connect to the controller. Each must exist before the next and outlive it.
struct tcRDSCntrlrTest : ::testing::Test {
    tcCaptureIface iface;
    tcRDSCntrlr rds{QString(), &iface, false};
    QSignalSpy setting{&rds, &tcRDSCntrlr::sig_RDS_setting_changed};
    QSignalSpy dataset{&rds, &tcRDSCntrlr::sig_RDS_dataset_changed};
    QSignalSpy active{&rds, &tcRDSCntrlr::sig_active_dataset_changed};
};

} // namespace

TEST_F(tcRDSCntrlrTest, FrequencyListsAreBroughtIntoTheBand) {
    // Values below or above the band move to its nearest end: 80 becomes 87.6 and 110 becomes
    // 107.9. Text without any number gives the lower end.
    const struct {
        const char* typed;
        const char* stored;
    } rows[] = {
        {"80 88.1 110", "87.6 88.1 107.9"}, {"88.1", "88.1"}, {"87.6 107.9", "87.6 107.9"},
        {"87.5 108", "87.6 107.9"},         {"abc", "87.6"},
    };
    for (const auto& r : rows) {
        // Both records are emptied for each row, so the counts below belong to this row alone.
        dataset.clear();
        iface.sent.clear();
        // The first argument tells where an edit comes from. False is a local edit, which is sent
        // to the peers. True stands for one that came from a peer and is not sent back.
        rds.set_AF(false, 4, r.typed);
        EXPECT_EQ(rds.dataset(4).AF, r.stored) << r.typed;
        ASSERT_EQ(iface.sent.size(), 1u);
        EXPECT_EQ(iface.sent[0].header.type, MSG_RDS_DATASET_SETTING);
        const auto m = iface.sent[0].as<tcMsgRDSDataSetSetting>();
        EXPECT_EQ(m.dsn.value, 4);
        // Peers receive the corrected text, not what was typed.
        EXPECT_EQ(m.AF.value, r.stored);
        // The screen is told only when it has to show a corrected text.
        EXPECT_EQ(dataset.count(), QString(r.typed) == r.stored ? 0 : 1) << r.typed;
    }
    rds.set_MF(false, "80 88.1 110");
    EXPECT_EQ(rds.basic().MF, "87.6 88.1 107.9");
    // The typed text was corrected, so this local edit is announced as well.
    EXPECT_EQ(setting.count(), 1);
}

TEST_F(tcRDSCntrlrTest, UecpListsDropDuplicatesAndOutOfRangeAndZeroMeansAll) {
    // A 0 anywhere in the list stands for all, which makes the other numbers meaningless.
    rds.set_uecp_site(false, "5 0 7");
    EXPECT_EQ(rds.basic().uecp_site, "0");
    rds.set_uecp_site(false, "5 5 2000 7");
    EXPECT_EQ(rds.basic().uecp_site, "5 7");
    // 1023 is the highest site address. The larger numbers, the extra space and the letter are
    // dropped without losing the valid entry.
    rds.set_uecp_site(false, "1023 1024  x 70000");
    EXPECT_EQ(rds.basic().uecp_site, "1023");
    // Encoder addresses have the smaller limit of 63, and the order typed is kept.
    rds.set_uecp_enc(false, "63 64 1");
    EXPECT_EQ(rds.basic().uecp_enc, "63 1");
    ASSERT_EQ(iface.sent.size(), 4u);
    EXPECT_EQ(iface.sent[3].as<tcMsgRDSSetting>().uecp_enc.value, "63 1");
}

TEST_F(tcRDSCntrlrTest, CountryComesFromTheTableOrIsAManualEntry) {
    // The name is found in the table, so the codes passed with it, 1 and 0, are replaced by the
    // table's own.
    rds.set_country(false, 1, 0, "Germany D");
    tsRDSBasic b = rds.basic();
    EXPECT_EQ(b.CC, 0xD);
    EXPECT_EQ(b.ECC, 0xE0);
    EXPECT_EQ(b.country, "Germany D");
    EXPECT_EQ(rds.country_index(), tcRDSCntrlr::find_country("Germany D"));
    EXPECT_EQ(tcRDSCntrlr::countries()[rds.country_index()].CC, 0xD);
    ASSERT_EQ(iface.sent.size(), 1u);
    const auto m = iface.sent[0].as<tcMsgRDSSetting>();
    // The codes and the name travel together in one message. A field that was not edited stays
    // absent, so the peer leaves its own value alone.
    EXPECT_TRUE(m.CC.present && m.ECC.present && m.country.present);
    EXPECT_EQ(m.country.value, "Germany D");
    EXPECT_FALSE(m.MF.present);

    // Typing a code switches to a manual entry; the CC keeps its low four bits.
    rds.set_country(false, 0x13, 0xE0, "");
    b = rds.basic();
    EXPECT_EQ(b.CC, 3);
    EXPECT_EQ(b.country, "Manual Entry");
    // Index 0 is the manual entry, so a list on the screen can select it directly.
    EXPECT_EQ(rds.country_index(), 0);
    EXPECT_EQ(tcRDSCntrlr::num_countries(), 53);
    EXPECT_STREQ(tcRDSCntrlr::countries()[52].name, "Venezuela");
}

TEST_F(tcRDSCntrlrTest, LevelStaysAtItsDefaultUntilTheFirstEditThenIsClamped) {
    // The default of 50 lies above the limit of 10 that the setter applies. It is therefore only
    // seen until the level is first set.
    EXPECT_FLOAT_EQ(rds.basic().level, 50.0f);
    rds.set_level(false, 12.5f);
    EXPECT_FLOAT_EQ(rds.basic().level, 10.0f);
    rds.set_level(false, 3.46f);
    ASSERT_EQ(iface.sent.size(), 2u);
    // The message carries tenths as a whole number: 10.0 is sent as 100, and 3.46 is rounded to
    // 35.
    EXPECT_EQ(iface.sent[0].as<tcMsgRDSSetting>().level.value, 100);
    EXPECT_EQ(iface.sent[1].as<tcMsgRDSSetting>().level.value, 35);
    rds.set_level(false, -1.0f);
    EXPECT_FLOAT_EQ(rds.basic().level, 0.0f);
    EXPECT_EQ(setting.count(), 0); // local edits announce nothing
}

TEST_F(tcRDSCntrlrTest, DataSetClampsAndCuts) {
    // The value is held between 4 and 7, so 9 becomes 7 and 1 becomes 4.
    rds.set_DPSR(false, 2, 9);
    EXPECT_EQ(rds.dataset(2).DPSR, 7);
    rds.set_DPSR(false, 2, 1);
    EXPECT_EQ(rds.dataset(2).DPSR, 4);
    // Text longer than its field is cut and not refused: 100 and 70 characters become 64, and 200
    // become 128.
    rds.set_RT(false, 2, QString(100, 'r'));
    rds.set_DPS(false, 2, QString(70, 'd'));
    rds.set_TRT(false, 2, QString(200, 't'));
    EXPECT_EQ(rds.dataset(2).RT.size(), 64);
    EXPECT_EQ(rds.dataset(2).DPS.size(), 64);
    EXPECT_EQ(rds.dataset(2).TRT.size(), 128);
    iface.sent.clear();
    // Data set 253 and UDP unit 4 do not exist. Such an edit must not reach the peers either.
    rds.set_PS(false, 253, "nowhere");
    rds.set_udp_port(false, 4, 1);
    EXPECT_TRUE(iface.sent.empty());
    rds.set_udp_format(false, 3, 2);
    EXPECT_EQ(rds.udp(3).format, 2);
    ASSERT_EQ(iface.sent.size(), 1u);
    const auto u = iface.sent[0].as<tcMsgRDSUDPSetting>();
    EXPECT_EQ(u.unit.value, 3);
    // The format is stored as an index but sent by name.
    EXPECT_EQ(u.format.value, "TEXT PS");
}

TEST_F(tcRDSCntrlrTest, TheActiveDataSetIsSentTwice) {
    rds.set_active_dataset(false, 6);
    EXPECT_EQ(rds.active_dataset(), 6);
    EXPECT_EQ(active.count(), 1);
    // One change gives two identical datagrams but only one local signal. Receivers must accept
    // the repeat.
    ASSERT_EQ(iface.sent.size(), 2u);
    for (const tsSent& s : iface.sent) {
        EXPECT_EQ(s.header.type, MSG_RDS_ACTIVE_DATASET);
        EXPECT_EQ(s.as<tcMsgRDSDataSetSetting>().dsn.value, 6);
    }
    // A number out of range keeps the current choice and sends nothing.
    rds.set_active_dataset(false, 253);
    EXPECT_EQ(rds.active_dataset(), 6);
    EXPECT_EQ(iface.sent.size(), 2u);
}

namespace {
// Announcements of peer edits wait in this thread's event queue. Several rounds also deliver an
// event that was posted while an earlier one was handled.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

TEST_F(tcRDSCntrlrTest, PeerEditsAreStoredAndAnnouncedNeverSentBack) {
    tcMsgRDSSetting b;
    b.enabled.set(true);
    // The level arrives in tenths, so 47 is stored as 4.7.
    b.level.set(47);
    b.CC.set(0xD);
    b.ECC.set(0xE0);
    b.country.set("Germany D");
    iface.from_panel(MSG_RDS_SETTING, b);
    // The values are stored as soon as the datagram is processed. Only the signal waits for the
    // event loop.
    EXPECT_TRUE(rds.basic().enabled);
    EXPECT_FLOAT_EQ(rds.basic().level, 4.7f);
    EXPECT_EQ(rds.basic().country, "Germany D");
    // A peer's changes are announced on this thread once its events run, merged.
    settle();
    // Five fields came in one message, and they give one signal.
    EXPECT_EQ(setting.count(), 1);

    tcMsgRDSDataSetSetting d;
    d.dsn.set(11);
    d.PS.set("PANEL");
    d.RT.set(std::string(300, 'x')); // longer than its field
    d.PTY.set(200);                  // no such programme type
    d.AF.set("80 99.9");
    iface.from_panel(MSG_RDS_DATASET_SETTING, d);
    const tsRDSDataSet ds = rds.dataset(11);
    EXPECT_EQ(ds.PS, "PANEL");
    // Peer values pass the same limits as local ones: the text is cut to 64, the unknown type
    // becomes 0 and 80 moves up to 87.6.
    EXPECT_EQ(ds.RT.size(), 64);
    EXPECT_EQ(ds.PTY, 0);
    EXPECT_EQ(ds.AF, "87.6 99.9");
    settle();
    ASSERT_EQ(dataset.count(), 1);
    EXPECT_EQ(dataset.last().at(0).toInt(), 11);

    // Unknown data sets and units change nothing.
    tcMsgRDSDataSetSetting far;
    far.dsn.set(253);
    far.PS.set("nowhere");
    iface.from_panel(MSG_RDS_DATASET_SETTING, far);
    tcMsgRDSUDPSetting u;
    u.unit.set(7);
    u.enable.set(true);
    iface.from_panel(MSG_RDS_UDP_SETTING, u);
    tcMsgRDSUDPSetting fmt;
    fmt.unit.set(1);
    fmt.format.set("NO SUCH FORMAT");
    // A starting value is needed to see that the unknown name changes nothing. The true flag sets
    // it without sending, which the final check on the sent list relies on.
    rds.set_udp_format(true, 1, 3);
    iface.from_panel(MSG_RDS_UDP_SETTING, fmt);
    EXPECT_EQ(rds.udp(1).format, 3);

    tcMsgRDSDataSetSetting a;
    a.dsn.set(9);
    iface.from_panel(MSG_RDS_ACTIVE_DATASET, a);
    EXPECT_EQ(rds.active_dataset(), 9);
    settle();
    EXPECT_EQ(active.count(), 1);
    // This covers the whole test. Sending a peer's edit back would make two applications answer
    // each other without end.
    EXPECT_TRUE(iface.sent.empty());
}

// A peer flooding from its receive thread while this thread is busy: each kind of change is
// announced once per data set, with the newest active data set, never once per datagram.
TEST_F(tcRDSCntrlrTest, PeerFloodIsAnnouncedOncePerKindAndDataSet) {
    // The lambda uses the fixture by reference, so the thread has to be joined before the test
    // ends.
    std::thread receive([&] {
        for (int i = 0; i < 5000; ++i) {
            tcMsgRDSSetting b;
            b.level.set(uint16_t(i % 100));
            iface.from_panel(MSG_RDS_SETTING, b);
            tcMsgRDSDataSetSetting d;
            d.dsn.set(uint16_t(i % 3));
            d.PS.set("P" + std::to_string(i));
            iface.from_panel(MSG_RDS_DATASET_SETTING, d);
            tcMsgRDSDataSetSetting a;
            a.dsn.set(uint16_t(i % 7));
            iface.from_panel(MSG_RDS_ACTIVE_DATASET, a);
        }
    });
    // No events run on this thread until the flood is over. All 15000 datagrams are therefore
    // waiting to be merged when settle begins.
    receive.join();
    settle();
    EXPECT_EQ(setting.count(), 1);
    ASSERT_EQ(dataset.count(), 3);
    // The remainder of 3 touched data sets 0, 1 and 2. Each is announced once, in rising order.
    for (int dsn = 0; dsn < 3; ++dsn)
        EXPECT_EQ(dataset.at(dsn).at(0).toInt(), dsn);
    ASSERT_EQ(active.count(), 1);
    // 4999 % 7 is 1, the last number sent. The choices before it are never announced.
    EXPECT_EQ(active.first().at(0).toInt(), 4999 % 7);
    // 4999 % 3 is also 1, so data set 1 holds the text of the last round. Merging signals must not
    // lose stored values.
    EXPECT_EQ(rds.dataset(4999 % 3).PS, "P4999");
}

TEST_F(tcRDSCntrlrTest, DataSetFilesHoldOneDataSetAsNumberOne) {
    QTemporaryDir dir;
    // No interface is given, so storing, saving and loading must work without any peer.
    tcRDSCntrlr local(dir.path(), nullptr, false);
    // The folder exists already after construction, although nothing has been saved yet.
    EXPECT_TRUE(QFileInfo(local.dataset_folder()).isDir());
    EXPECT_TRUE(local.dataset_folder().endsWith("/RDS Data Sets"));
    local.set_PS(false, 6, "SEVEN");
    local.set_PI(false, 6, 0x54A8);
    const QString file = dir.filePath("seven.rdsdataset");
    ASSERT_EQ(local.save_dataset_file(6, file), 0);
    const QByteArray text = n8test::read_file(file);
    // Index 6 was saved, yet the file says 1. The source's number is not kept, so the file can be
    // loaded into any data set.
    EXPECT_TRUE(text.contains("<dataset dsn=\"1\" PI=\"54A8\""));
    EXPECT_EQ(text.count("<dataset "), 1);

    QSignalSpy changed(&local, &tcRDSCntrlr::sig_RDS_dataset_changed);
    ASSERT_EQ(local.load_dataset_file(11, file), 0);
    // The target comes from the call and not from the number in the file.
    EXPECT_EQ(local.dataset(11).PS, "SEVEN");
    EXPECT_EQ(local.dataset(11).PI, 0x54A8);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 11);

    ASSERT_TRUE(n8test::write_file(dir.filePath("bad.rdsdataset"), "<rdssettings><dataset"));
    EXPECT_EQ(local.load_dataset_file(11, dir.filePath("bad.rdsdataset")), -1);
    EXPECT_EQ(local.load_dataset_file(11, dir.filePath("missing.rdsdataset")), -1);
    // Neither the broken nor the missing file may leave a half-loaded data set, so the earlier
    // content is still there.
    EXPECT_EQ(local.dataset(11).PS, "SEVEN");

    // The target comes first and the source second.
    local.copy_dataset(20, 11);
    EXPECT_EQ(local.dataset(20).PS, "SEVEN");
}

// A data set pasted or loaded from a file reaches the front panels whole, as local edits of
// its fields would, so the panels put the same data on air as this application.
TEST_F(tcRDSCntrlrTest, PastedAndLoadedDataSetsReachThePanels) {
    // A second controller with its own interface plays the panel, so its state can be compared
    // with what was sent.
    tcCaptureIface panel_iface;
    tcRDSCntrlr panel{QString(), &panel_iface, false};
    // Passes on everything sent so far, then empties the list so that nothing is delivered twice.
    // Every message is read as a data set setting, so no other kind of edit may be waiting.
    const auto deliver = [&] {
        for (const tsSent& m : iface.sent) {
            auto msg = m.as<tcMsgRDSDataSetSetting>();
            panel_iface.from_panel(m.header.type, msg);
        }
        iface.sent.clear();
    };
    // Compares field by field. A field added to the data set must be added here too, or its loss
    // on the way would go unnoticed.
    const auto same = [](const tsRDSDataSet& a, const tsRDSDataSet& b) {
        return a.PI == b.PI && a.AF == b.AF && a.PTY == b.PTY && a.DPTY == b.DPTY &&
               a.TADV == b.TADV && a.TPRG == b.TPRG && a.MUSP == b.MUSP && a.STMN == b.STMN &&
               a.COMP == b.COMP && a.PS == b.PS && a.DPSR == b.DPSR && a.DPS == b.DPS &&
               a.RT == b.RT && a.TRT == b.TRT;
    };
    rds.set_PI(false, 3, 0xC201);
    rds.set_PS(false, 3, "ROCK FM");
    rds.set_RT(false, 3, "Now playing");
    rds.set_TRT(false, 3, "Traffic");
    rds.set_DPS(false, 3, "Rock all day");
    rds.set_DPSR(false, 3, 7);
    rds.set_AF(false, 3, "88.1 101.5");
    rds.set_PTY(false, 3, 5);
    rds.set_MUSP(false, 3, true);
    rds.set_TADV(false, 3, true);
    deliver();
    // Single edits must arrive correctly first, or the comparison after the paste would prove
    // nothing.
    ASSERT_TRUE(same(panel.dataset(3), rds.dataset(3)));
    // Data set 9 differs on the panel until the paste.
    panel.set_PS(true, 9, "OLD");

    rds.copy_dataset(9, 3);
    // The paste goes out as one message holding all fields, not as one message per field.
    ASSERT_EQ(iface.sent.size(), 1u);
    EXPECT_EQ(iface.sent[0].header.type, MSG_RDS_DATASET_SETTING);
    EXPECT_EQ(iface.sent[0].as<tcMsgRDSDataSetSetting>().dsn.value, 9);
    deliver();
    // The panel's copy is compared with the source, so this checks the local copy and the transfer
    // together.
    EXPECT_TRUE(same(panel.dataset(9), rds.dataset(3)));

    QTemporaryDir dir;
    const QString file = dir.filePath("rock.rdsdataset");
    ASSERT_EQ(rds.save_dataset_file(3, file), 0);
    // Saving changes no data, so the peers hear nothing.
    EXPECT_TRUE(iface.sent.empty());
    ASSERT_EQ(rds.load_dataset_file(12, file), 0);
    ASSERT_EQ(iface.sent.size(), 1u);
    deliver();
    // Both sides must match after the load, and the next line makes sure they are not merely both
    // empty.
    EXPECT_TRUE(same(panel.dataset(12), rds.dataset(12)));
    EXPECT_EQ(panel.dataset(12).PS, "ROCK FM");
    // A file that does not parse sends nothing.
    ASSERT_TRUE(n8test::write_file(dir.filePath("bad.rdsdataset"), "<rdssettings><dataset"));
    EXPECT_EQ(rds.load_dataset_file(12, dir.filePath("bad.rdsdataset")), -1);
    EXPECT_TRUE(iface.sent.empty());
}

TEST_F(tcRDSCntrlrTest, TheLoggerListsAndClears) {
    QSignalSpy events(&rds.logger(), &tcRDSLogger::sig_log_event);
    QSignalSpy cleared(&rds.logger(), &tcRDSLogger::sig_log_clear);
    rds.logger().add("one");
    rds.logger().add("two");
    EXPECT_EQ(rds.logger().count(), 2);
    EXPECT_EQ(rds.logger().text(1), "two");
    // An index past the end gives an empty text, so callers need not check the count first.
    EXPECT_EQ(rds.logger().text(2), "");
    // Cleared through the controller, which must reach the same logger the spies watch.
    rds.clear_log();
    EXPECT_EQ(rds.logger().count(), 0);
    // Each added line is announced by itself and at once, without waiting for the event loop as
    // peer edits do.
    EXPECT_EQ(events.count(), 2);
    EXPECT_EQ(cleared.count(), 1);
}
