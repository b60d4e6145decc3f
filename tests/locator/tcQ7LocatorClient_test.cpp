// The device list of the locator client: its update rules and their signals.
#include "locator_fixture.h"

#include "n8test.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <cstdio>
#include <thread>

using namespace n8loc;

namespace {
struct tsSpies {
    explicit tsSpies(tcQ7LocatorClient* c)
        : add(c, &tcQ7LocatorClient::sig_add_dev_info),
          del(c, &tcQ7LocatorClient::sig_del_dev_info),
          rep(c, &tcQ7LocatorClient::sig_rep_dev_info),
          same(c, &tcQ7LocatorClient::sig_nochange_dev_info) {}
    // "add", "del", "rep", "same" in the order of counts; all spies emptied. The signals come
    // on this thread once its events run.
    std::string take() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        std::string out;
        for (auto [name, spy] : {std::pair<const char*, QSignalSpy*>{"add", &add},
                                 {"del", &del},
                                 {"rep", &rep},
                                 {"same", &same}})
            for (int i = 0; i < spy->count(); i++)
                out += out.empty() ? name : std::string(" ") + name;
        add.clear();
        del.clear();
        rep.clear();
        same.clear();
        return out;
    }
    QSignalSpy add, del, rep, same;
};
} // namespace

using tcQ7ListTest = tcLocatorTest;

TEST_F(tcQ7ListTest, UpdateRules) {
    const uint32_t A = 0x0A000005u;
    const uint32_t B = 0x0A000006u;
    tsSpies s(client);
    const R one = processor("One");
    const R two = processor("Two");
    const R three = processor("Three");

    client->on_device_info(A, one, 0);
    EXPECT_EQ(s.take(), "add");
    client->on_device_info(A, one, 0); // (A, crc) listed already
    EXPECT_EQ(s.take(), "same");
    client->on_device_info(A, two, 0); // another crc from the same address: a second entry
    EXPECT_EQ(s.take(), "add");
    client->on_device_info(B, one, 0); // the same record from another address
    EXPECT_EQ(s.take(), "add");
    EXPECT_EQ(client->devices().size(), 3u);

    // Renamed with the old crc: replaced in place, the list keeps its size and order.
    client->on_device_info(A, three, one.crc);
    EXPECT_EQ(s.take(), "rep");
    auto list = client->devices();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().rec.get_text(R::TEXT_NAME), "Three");
    R found;
    EXPECT_TRUE(client->find_device(A, three.crc, &found));
    EXPECT_EQ(found.get_text(R::TEXT_NAME), "Three");
    EXPECT_FALSE(client->find_device(A, one.crc, &found));
    EXPECT_EQ(found.crc, R().crc); // an empty record when absent

    // Old crc unknown, new crc listed: no change.
    client->on_device_info(A, three, 0x12345678u);
    EXPECT_EQ(s.take(), "same");
    // Old and new both listed: the old entry goes.
    client->on_device_info(A, three, two.crc);
    EXPECT_EQ(s.take(), "del");
    EXPECT_FALSE(client->find_device(A, two.crc, nullptr));
    // Neither listed: added.
    client->on_device_info(B, two, 0x1u);
    EXPECT_EQ(s.take(), "add");

    // Removal of an unknown entry changes nothing and says nothing.
    client->on_device_removed(A, 0xDEADBEEFu);
    client->on_device_removed(0x0A0000FFu, three.crc);
    EXPECT_EQ(s.take(), "");
    client->on_device_removed(B, one.crc);
    EXPECT_EQ(s.take(), "del");

    // Clearing reports every entry in list order, then empties the list.
    s.take();
    const auto before = client->devices();
    client->clear_devices();
    ASSERT_EQ(s.del.count(), int(before.size()));
    int i = 0;
    for (const auto& e : before) {
        EXPECT_EQ(s.del.at(i).at(0).toUInt(), e.addr);
        EXPECT_EQ(s.del.at(i++).at(1).toUInt(), e.rec.crc);
    }
    EXPECT_TRUE(client->devices().empty());
}

TEST_F(tcQ7ListTest, FloodOfNewRecordsStopsAtTheCap) {
    tsSpies s(client);
    for (size_t i = 0; i < tcQ7LocatorClient::MAX_DEVICES + 10; i++) {
        R r = processor();
        r.add_detail("n", std::to_string(i), false);
        client->on_device_info(0x0A000005u, r, 0);
    }
    EXPECT_EQ(client->devices().size(), tcQ7LocatorClient::MAX_DEVICES);
    QCoreApplication::processEvents();
    EXPECT_EQ(size_t(s.add.count()), tcQ7LocatorClient::MAX_DEVICES);
    // A known device still changes.
    const R first = client->devices().front().rec;
    client->on_device_info(0x0A000005u, processor("Renamed"), first.crc);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.rep.count(), 1);
}

// Announcements from the receive threads while the GUI thread is busy: whatever their number,
// the window hears each change of the list once, in one pending call, and memory stays put.
TEST_F(tcQ7ListTest, FloodWhileTheWindowIsBusyReachesItAsTheChangesOnly) {
    tsSpies s(client);
    const uint32_t A = 0x0A000005u, B = 0x0A000006u;
    client->on_device_info(B, processor("Steady"), 0);
    s.take();
    const int count = 100000;
    const size_t start = n8test::rss_bytes();
    std::thread receive([&] {
        R previous = processor("Renamed 0");
        client->on_device_info(A, previous, 0);
        for (int i = 1; i < count; ++i) {
            // A device renamed over and over, another heard again and again, one that comes
            // and goes.
            const R next = processor(("Renamed " + std::to_string(i)).c_str());
            client->on_device_info(A, next, previous.crc);
            previous = next;
            client->on_device_info(B, processor("Steady"), 0);
            const R blink = processor("Blink", 0x0A000007u);
            client->on_device_info(0x0A000007u, blink, 0);
            client->on_device_removed(0x0A000007u, blink.crc);
        }
    });
    receive.join();
    const long grown_kb = (long(n8test::rss_bytes()) - long(start)) / 1024;
    std::printf("locator flood of %d announcements: memory %+ld KB before the window ran\n",
                count * 4, grown_kb);
    EXPECT_LT(grown_kb, 10 * 1024);
    EXPECT_EQ(s.take(), "add same") << "one new device, one heard again";
    ASSERT_EQ(client->devices().size(), 2u);
    EXPECT_EQ(client->devices().back().rec.get_text(R::TEXT_NAME),
              "Renamed " + std::to_string(count - 1));
}
