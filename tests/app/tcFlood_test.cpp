// The app under floods: every message id a processor can send, and every GUI-to-GUI datagram
// kind, many thousands at a time while the GUI thread is busy (it runs no events until the
// flood has been read). The memory the app holds must stay within 10 MB of where it started,
// both when the flood has been read and after the GUI thread caught up, and the log must stay
// short. The figures of each case are printed; N8_FLOOD_FRAMES changes the count (default
// 100,000 frames each).

#include "tcApIfaceN8.h"
#include "tcApMessages.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGlobals.h"
#include "tcGuiGuiIface.h"
#include "tcLinkHealth.h"
#include "tcMeterRecv.h"
#include "tcPrintHooks.h"
#include "tcSettings.h"
#include "tcTouchy.h"

#include "n8app_fixture.h"
#include "n8test.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace msgs = tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

// Resident size is read in bytes and compared in KB, so the 10 MB limit becomes 10485760 / 1024 =
// 10240 KB in flood().
constexpr size_t MB = 1024 * 1024;
constexpr size_t MEMORY_BOUND = 10 * MB;
// Lines a flood of one kind may add to the log.
constexpr int LOG_BOUND = 200;

// An unset variable or one that is not a number reads as 0, and both 0 and negative values fall
// back to 100,000 frames.
int flood_count() {
    const int n = qEnvironmentVariableIntValue("N8_FLOOD_FRAMES");
    return n > 0 ? n : 100000;
}

// Counts every line the app logs, through the print hooks or Qt's messages, and keeps none.
std::atomic<int> g_lines{0};
// The counter is atomic because lines may be logged from the flood's own thread or the app's
// threads while the GUI thread is kept busy.
void count_hook(const char*, char*) {
    g_lines.fetch_add(1);
}
void count_message(QtMsgType, const QMessageLogContext&, const QString&) {
    g_lines.fetch_add(1);
}

// A processor that floods: one client on 127.0.0.1, everything the app sends is read and
// dropped, send() writes whole buffers.
class tcFloodPeer {
public:
    // The port in the zeroed address is 0, so the system picks a free one and getsockname() reads
    // it back. The socket is listening before the thread starts, so the app can connect as soon as
    // the constructor has returned.
    tcFloodPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 4);
        socklen_t len = sizeof sa;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { loop(); });
    }
    // The loop polls both sockets, so the thread is joined before they are closed. With its poll
    // timeout of 50 ms it notices m_stop soon, and after the join m_client can be read without a
    // lock.
    ~tcFloodPeer() {
        m_stop.store(true);
        m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listen);
    }
    uint16_t port() const { return m_port; }
    bool connected() const { return m_client_ready.load(); }
    // Call this after connected() has turned true, since m_client is a plain int that the loop
    // thread publishes through that flag. The socket blocks, so a slow reader slows the sender
    // down. One call may take part of the buffer, hence the loop; on false, some bytes may already
    // have gone out.
    bool send(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_client, bytes.data() + done, bytes.size() - done, 0);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

private:
    // Runs on m_thread: it waits on the listening socket until a client is there, then on the
    // client. Draining what the app sends keeps the app's own writes from stalling on a full
    // socket buffer during a flood.
    void loop() {
        std::vector<uint8_t> sink(65536);
        while (!m_stop.load()) {
            pollfd p{m_client >= 0 ? m_client : m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if (m_client < 0) {
                m_client = ::accept(m_listen, nullptr, nullptr);
                // The store comes after m_client is set, so a thread that sees true also sees the
                // descriptor. A failed accept leaves -1 and false, and the next round waits on the
                // listening socket again.
                m_client_ready.store(m_client >= 0);
                continue;
            }
            // The client closing, or an error, ends the thread. No second client is accepted, so a
            // test that loses the link cannot get it back.
            if (::recv(m_client, sink.data(), sink.size(), 0) <= 0)
                return;
        }
    }

    int m_listen = -1;
    int m_client = -1; // set once by the loop before m_client_ready
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_client_ready{false};
    std::thread m_thread;
};

// Copies the first length bytes, so the result outlives the message it was built in. The length
// must be the one its builder reported.
std::vector<uint8_t> frame_bytes(const tsGenericMsg& msg, int length) {
    return std::vector<uint8_t>(msg.bytes, msg.bytes + length);
}

// The frames of one kind a flood cycles through.
using tfFrames = std::function<std::vector<std::vector<uint8_t>>()>;

// The frames are held as a function, so those of a case are built when its turn comes and not for
// the whole list at once.
struct tsFloodCase {
    const char* name;
    tfFrames frames;
};

// For kinds where one repeated frame will do. The builder fills the message and returns its length
// in bytes.
std::vector<std::vector<uint8_t>> one(const std::function<int(tsGenericMsg&)>& build) {
    tsGenericMsg msg;
    const int n = build(msg);
    return {frame_bytes(msg, n)};
}

// Two value records apart in every value, so that alternate frames change everything.
template <class REC>
std::vector<std::vector<uint8_t>> value_frames(bool globals) {
    // Record a keeps its default values. In b each value goes up by one, or down to its minimum if
    // it is at its maximum already: with a range of 0 to 1, a 0 becomes 1 and a 1 becomes 0. Both
    // results stay within the range.
    REC a, b;
    std::vector<uint16_t> ids;
    for (const auto& row : b.table()) {
        ids.push_back(row.id);
        const uint32_t v = b.current(row.id);
        b.set(row.id, v < b.max(row.id) ? v + 1 : b.min(row.id), SRC_QUIET);
    }
    std::vector<std::vector<uint8_t>> out;
    // The frames of a come first, then those of b. If the values of a record need three frames,
    // the series is a1 a2 a3 b1 b2 b3, and going round it switches every value twice.
    for (REC* rec : {&a, &b}) {
        tsGenericMsg msg;
        // A builder may call this several times for one record. The bytes are copied within the
        // call, so what it does to the message afterwards does not matter.
        const auto sink = [&](tsGenericMsg& m, int length) {
            out.push_back(frame_bytes(m, length));
        };
        if (globals)
            msgs::build_globals_frames(msg, *rec, ids, sink);
        else
            msgs::build_settings_frames(msg, *rec, ids, 0, sink);
    }
    return out;
}

// The cases run in this order over one connection. Kinds whose content can change mostly get two
// or more differing frames, so that the app meets new values and not just repeats it could drop as
// unchanged.
std::vector<tsFloodCase> processor_cases() {
    std::vector<tsFloodCase> c;
    c.push_back({"version reply", [] {
                     std::vector<std::vector<uint8_t>> out;
                     // Builds 1 and 2 alternate, so the version differs from one reply to the next
                     // within a batch.
                     for (uint16_t build = 1; build <= 2; ++build) {
                         msgs::tsVersionInfo v;
                         v.major = 3;
                         v.build = build;
                         tsGenericMsg msg;
                         out.push_back(frame_bytes(msg, msgs::build_version_reply(msg, v)));
                     }
                     return out;
                 }});
    c.push_back({"incorrect device", [] {
                     return one([](tsGenericMsg& m) {
                         return msgs::build_incorrect_device(m, "Other Processor 7");
                     });
                 }});
    c.push_back({"software ack", [] {
                     return one([](tsGenericMsg& m) {
                         return msgs::build_software_ack(m, 1, 10, 3, "message");
                     });
                 }});
    c.push_back({"access granted", [] {
                     return one([](tsGenericMsg& m) {
                         return msgs::build_access_reply(m, msgs::ACCESS_GRANTED);
                     });
                 }});
    c.push_back({"access refused", [] {
                     return one([](tsGenericMsg& m) {
                         return msgs::build_access_reply(m, msgs::ACCESS_REFUSED);
                     });
                 }});
    c.push_back({"ping", [] { return one([](tsGenericMsg& m) { return msgs::build_ping(m); }); }});
    c.push_back({"meters", [] {
                     // A meter block of zeros with just the magic and the format version filled
                     // in. The lambda may hold it by reference because one() calls the builder
                     // before this function returns.
                     std::vector<uint8_t> meter(tcMeterRecv::MSG_SIZE, 0);
                     std::memcpy(meter.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
                     meter[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
                     return one([&](tsGenericMsg& m) {
                         return msgs::build_meters(m, meter.data(), int(meter.size()));
                     });
                 }});
    c.push_back({"events", [] {
                     std::vector<msgs::tsEventEntry> list(msgs::EVENTS_MAX_ENTRIES);
                     // The list is filled to the maximum, and both numbers of an entry follow from
                     // its index: entry 3 is {3, 21}.
                     for (size_t i = 0; i < list.size(); ++i)
                         list[i] = {uint32_t(i), uint32_t(i * 7)};
                     std::vector<std::vector<uint8_t>> out;
                     tsGenericMsg msg;
                     msgs::build_events_frames(msg, list, [&](tsGenericMsg& m, int length) {
                         out.push_back(frame_bytes(m, length));
                     });
                     return out;
                 }});
    c.push_back({"pset block", [] {
                     SETTINGS rec;
                     std::vector<std::vector<uint8_t>> out;
                     tsGenericMsg msg;
                     msgs::build_pset_frames(msg, rec, 3, [&](tsGenericMsg& m, int length) {
                         out.push_back(frame_bytes(m, length));
                     });
                     return out;
                 }});
    c.push_back({"pset summaries", [] {
                     std::vector<std::vector<uint8_t>> out;
                     // Two full summaries for the same slots, differing in the checksum: every
                     // slot has 1 in the first and 2 in the second, so each frame that follows the
                     // other changes all of them.
                     for (uint32_t crc = 1; crc <= 2; ++crc) {
                         std::vector<msgs::tsSlotSummary> items(msgs::PSET_SUM_MAX);
                         for (size_t i = 0; i < items.size(); ++i) {
                             items[i].slot = uint8_t(i);
                             items[i].summary.normal_crc = crc;
                         }
                         tsGenericMsg msg;
                         out.push_back(frame_bytes(
                             msg, msgs::build_pset_sum(msg, items.data(), int(items.size()))));
                     }
                     return out;
                 }});
    c.push_back({"pset rename", [] {
                     return one([](tsGenericMsg& m) { return msgs::build_pset_rename(m, 4, "X"); });
                 }});
    c.push_back({"pset delete", [] {
                     return one([](tsGenericMsg& m) { return msgs::build_pset_delete(m, 0, 160); });
                 }});
    c.push_back({"pset lock", [] {
                     return one([](tsGenericMsg& m) { return msgs::build_pset_lock(m, 4, 1); });
                 }});
    c.push_back({"globals", [] { return value_frames<GLOBALS>(true); }});
    c.push_back({"settings", [] { return value_frames<SETTINGS>(false); }});
    c.push_back({"settings info", [] {
                     std::vector<std::vector<uint8_t>> out;
                     // Both the checksum and the map flag go from 1 to 2, so alternate frames
                     // report a changed preset.
                     for (uint16_t v = 1; v <= 2; ++v) {
                         tsPresetSummary s;
                         s.normal_crc = v;
                         s.map_flag = v;
                         tsGenericMsg msg;
                         out.push_back(frame_bytes(msg, msgs::build_settings_info(msg, 0, s)));
                     }
                     return out;
                 }});
    c.push_back({"sgmap version", [] {
                     return one([](tsGenericMsg& m) { return msgs::build_sgmap_version(m, 9); });
                 }});
    c.push_back({"netinfo", [] {
                     std::vector<std::vector<uint8_t>> out;
                     // The two MAC addresses differ in their last byte, 1 or 2, so the address
                     // changes from frame to frame.
                     for (uint8_t last = 1; last <= 2; ++last) {
                         const uint8_t mac[6] = {0x00, 0x1B, 0x7A, 0, 0, last};
                         tsGenericMsg msg;
                         out.push_back(frame_bytes(msg, msgs::build_netinfo(msg, mac)));
                     }
                     return out;
                 }});
    c.push_back({"gui table", [] {
                     msgs::tsGuiTableRecord r[2];
                     r[0].kind = 0;
                     r[1].kind = 1;
                     return one([&](tsGenericMsg& m) { return msgs::build_gui_table(m, r, 2); });
                 }});
    c.push_back({"rds packets", [] {
                     std::vector<std::vector<uint8_t>> out;
                     for (uint32_t v = 1; v <= 2; ++v) {
                         tsGenericMsg msg;
                         out.push_back(frame_bytes(msg, msgs::build_rds_pkts(msg, v)));
                     }
                     return out;
                 }});
    c.push_back({"ignored 6800", [] {
                     // Put together by hand: begin() sets the id and the returned 6 must equal the
                     // length set. Though ignored by name, the frame has to be counted in
                     // frames_in, or the flood would wait for its target until it timed out.
                     return one([](tsGenericMsg& m) {
                         m.begin(msgs::MSG_IGNORED_6800);
                         m.set_length(6);
                         return 6;
                     });
                 }});
    c.push_back({"unknown id", [] {
                     // The same holds for an id with no builder here: the receiver must step over
                     // its 8 bytes, count it and find the next frame, since 32 of them go out back
                     // to back in one buffer.
                     return one([](tsGenericMsg& m) {
                         m.begin(0x7777);
                         m.set_length(8);
                         return 8;
                     });
                 }});
    return c;
}

// The app on line to a flooding processor, meters over the connection, the fixture skin.
class FloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps Qt's standard paths in their test locations, so that a run does not touch the
        // settings of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        // Files the app writes by relative path land in the temporary folder. The old folder is
        // kept so that TearDown can go back before the temporary one is removed.
        QDir::setCurrent(m_tmp.path());
        // Peer boxes stay open (their repeats merge), as with a person away from the desk.
        m_guard = std::make_unique<tcTouchy::tsResponderGuard>(
            [](const tcTouchy::tsRequest&) { return tcTouchy::tsAnswer{}; });
        const QStringList args{"/opt/n8/n8remote",
                               "-data",
                               m_tmp.filePath("data"),
                               "-nic",
                               "127.0.0.1",
                               "-devname",
                               "Flood",
                               "-devip",
                               "127.0.0.1"};
        n8test::start_app(m_globals, m_window, args, m_peer.port());
        ASSERT_EQ(m_window->load_skin(N8_FIXTURE_SKIN, false), 0);
        // Two waits, as the link comes up in steps: first the peer has accepted the connection,
        // which also makes its send() usable, then the app has left state 0.
        ASSERT_TRUE(n8test::wait_until([&] { return m_peer.connected(); }, 10000));
        ASSERT_TRUE(n8test::wait_until([&] { return m_window->conn_state() != 0; }, 5000));
        settle();
        // The counting hooks go in last, so whatever is logged while starting up still reaches its
        // usual place if SetUp fails. From here to TearDown, logged lines are counted and not
        // shown.
        tc_print_hooks_install(&count_hook);
        m_previous_handler = qInstallMessageHandler(&count_message);
    }
    // The log handlers come out first, so that closing the app logs normally again. The window
    // goes before the globals it was started with, and the responder stays until both are gone, so
    // a box raised while closing is still answered. This also works after a failed SetUp: a null
    // handler restores Qt's default.
    void TearDown() override {
        qInstallMessageHandler(m_previous_handler);
        tc_print_hooks_install(nullptr);
        m_window.reset();
        m_globals.reset();
        m_guard.reset();
        QDir::setCurrent(m_old_cwd);
    }
    // Handling one event can post others, so a single pass may leave work behind; twenty passes
    // let such chains run out. It does not wait for timers that are not yet due.
    static void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // The memory figures are differences between two readings of the resident size and are
    // negative when memory was given back. The first is one reading at the end of the flood, not
    // the highest value on the way.
    struct tsFigures {
        long peak_kb = 0; // growth when the flood has been read, before the GUI thread ran
        long end_kb = 0;  // growth after the GUI thread caught up
        qint64 catch_up_ms = 0;
        int lines = 0;
    };

    // Runs one flood: `count` calls of send_one(i) on a thread of its own, while this (the
    // GUI) thread waits busy until done() holds; then lets the GUI thread catch up.
    tsFigures flood(const char* name, int count, const std::function<bool(int)>& send_one,
                    const std::function<bool()>& done) {
        // Work left over from the case before is finished first, so that it does not count against
        // this one.
        settle();
        const size_t start = n8test::rss_bytes();
        const int lines = g_lines.load();
        std::atomic<bool> sent_ok{true};
        // The sender stops at the first failed send, and sent_ok carries that back to the check
        // below.
        std::thread sender([&] {
            for (int i = 0; i < count && sent_ok.load(); ++i)
                if (!send_one(i))
                    sent_ok.store(false);
        });
        // No events run during this wait, so whatever the app queues for the GUI thread piles up;
        // that pile is what the first memory reading measures. done() must therefore depend on
        // work done by other threads.
        const bool read_all = n8test::wait_busy(done, 120000);
        sender.join();
        tsFigures f;
        // Both sizes are cast to long before subtracting, because an unsigned difference would
        // wrap round to a huge number when memory has shrunk.
        f.peak_kb = (long(n8test::rss_bytes()) - long(start)) / 1024;
        // The GUI thread catches up: how long until a call queued now runs.
        QElapsedTimer t;
        t.start();
        bool ran = false;
        // The lambda holds ran by reference, which is sound because the loop below does not end
        // before it has run.
        QTimer::singleShot(0, m_window.get(), [&] { ran = true; });
        while (!ran)
            QCoreApplication::processEvents();
        f.catch_up_ms = t.elapsed();
        // The queued call may run before all the work that the flood caused, so the queue is
        // emptied further before the second reading.
        settle();
        f.end_kb = (long(n8test::rss_bytes()) - long(start)) / 1024;
        f.lines = g_lines.load() - lines;
        std::printf("flood %-20s %6d: memory %+6ld KB when read, %+6ld KB after, catch-up %lld ms, "
                    "%d log lines\n",
                    name, count, f.peak_kb, f.end_kb, static_cast<long long>(f.catch_up_ms),
                    f.lines);
        // Flushed at once, so the figures of this case are already out if a later case brings the
        // program down.
        std::fflush(stdout);
        // These are EXPECT checks because ASSERT cannot be used in a function that returns a
        // value. It also means one run reports every limit that was broken.
        EXPECT_TRUE(sent_ok.load()) << name;
        EXPECT_TRUE(read_all) << name << ": the flood was not read in time";
        EXPECT_LT(f.peak_kb, long(MEMORY_BOUND / 1024)) << name;
        EXPECT_LT(f.end_kb, long(MEMORY_BOUND / 1024)) << name;
        // The limit does not grow with the count: 199 lines pass and 200 fail, whereas one line a
        // frame would give 100,000. Repeated messages therefore have to be merged or dropped.
        EXPECT_LT(f.lines, LOG_BOUND) << name;
        return f;
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    // A member, so it is listening and its port is known before SetUp starts the app.
    tcFloodPeer m_peer;
    std::unique_ptr<tcTouchy::tsResponderGuard> m_guard;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
    QtMessageHandler m_previous_handler = nullptr;
};

TEST_F(FloodTest, EveryProcessorMessageIdIsBoundedInMemoryAndLog) {
    const int count = flood_count();
    for (const tsFloodCase& c : processor_cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<uint8_t>> frames = c.frames();
        ASSERT_FALSE(frames.empty());
        // Frames go out in batches, so that the app reads full buffers as from a real flood.
        std::vector<std::vector<uint8_t>> batches(frames.size());
        constexpr int PER_BATCH = 32;
        // Batch k begins with frame k and goes round the series. With two frames, batch 0 holds 0,
        // 1, 0, 1 and so on, and batch 1 holds 1, 0, 1, 0. A series longer than 32 frames is still
        // covered, as later batches begin further along.
        for (size_t k = 0; k < frames.size(); ++k)
            for (int j = 0; j < PER_BATCH; ++j)
                batches[k].insert(batches[k].end(), frames[(k + size_t(j)) % frames.size()].begin(),
                                  frames[(k + size_t(j)) % frames.size()].end());
        // Rounded up to whole batches: 100,000 frames make 3125 sends, and 100 frames make 4
        // sends, which is 128 frames.
        const int sends = (count + PER_BATCH - 1) / PER_BATCH;
        // frames_in runs on from case to case, so the target is set from its present value. It has
        // to rise while the GUI thread is busy, since the wait polls it without running events.
        const uint64_t before = m_window->link_health()->snapshot().frames_in;
        const uint64_t target = before + uint64_t(sends) * PER_BATCH;
        flood(
            c.name, sends * PER_BATCH,
            [&](int i) {
                // flood() counts frames but a send carries 32, so a batch goes out at i = 0, 32,
                // 64 and so on, and the calls between just report success. At i = 64 the batch
                // index is 2, taken modulo the number of batches.
                return i % PER_BATCH != 0 ||
                       m_peer.send(batches[size_t(i / PER_BATCH) % batches.size()]);
            },
            [&] { return m_window->link_health()->snapshot().frames_in >= target; });
        // The cases share one connection and the peer takes no second one, so after a lost link
        // the remaining cases would fail for the wrong reason.
        ASSERT_NE(m_window->conn_state(), tcApWidget::CONN_OFFLINE) << "the link went down";
    }
}

// After an incorrect-device reply the link names what answered.
TEST_F(FloodTest, IncorrectDeviceIsShownOnTheLink) {
    tsGenericMsg msg;
    const int n = msgs::build_incorrect_device(msg, "Other Processor 7");
    // The one frame the peer sends in this test. It is silent afterwards, which is what brings on
    // the no-reply state awaited below.
    ASSERT_TRUE(m_peer.send(frame_bytes(msg, n)));
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->status_text(1) == "Wrong device: Other Processor 7"; }, 5000))
        << m_window->status_text(1).toStdString();
    // It stays so when the processor falls silent, rather than turning into "No reply".
    ASSERT_TRUE(n8test::wait_until(
        [&] { return m_window->conn_state() == tcApWidget::CONN_NO_REPLY; }, 8000));
    EXPECT_EQ(m_window->status_text(1), "Wrong device: Other Processor 7");
    // The status text and the link view are both checked, so that the two places cannot come to
    // tell different stories.
    EXPECT_EQ(m_window->link_view().state_text, "Wrong device: Other Processor 7");
}

// ---- the GUI-to-GUI channel ----

std::vector<uint8_t> datagram(const uint8_t group[6], uint16_t type,
                              iddGuiGui::tcMsgBaseClass* msg) {
    // The payload is packed first because the header needs its length. A null message gives a bare
    // header with a payload length of 0.
    std::vector<uint8_t> payload;
    if (msg)
        msg->pack(payload);
    iddGuiGui::tsHeader h;
    std::memcpy(h.group_mac, group, 6);
    const uint8_t other[6] = {0x02, 0, 0, 0, 0, 0x42};
    std::memcpy(h.sender_mac, other, 6);
    h.sender_pid = 4242;
    h.type = type;
    h.payload_length = uint16_t(payload.size());
    std::vector<uint8_t> out(iddGuiGui::HEADER_SIZE);
    h.to_wire(out.data());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST_F(FloodTest, EveryGuiToGuiKindIsBoundedInMemoryAndLog) {
    using namespace iddGuiGui;
    tcGuiGuiIface* g2g = m_globals->gui_gui();
    ASSERT_NE(g2g, nullptr);
    const uint8_t group[6] = {0x00, 0x1B, 0x7A, 0x11, 0x22, 0x33};
    // The interface is put on line with the same group that the datagrams below carry in their
    // headers, so they count as coming from its own group.
    g2g->set_online(true);
    g2g->set_group_mac(group);
    // The log screen is where log replies end up.
    QImage tiny(4, 4, QImage::Format_RGB32);
    // A real 4 by 4 PNG made in memory, so that the picture kind carries data that can be decoded
    // and not just filler.
    tiny.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    tiny.save(&buf, "PNG");

    struct tsKind {
        const char* name;
        std::function<std::vector<std::vector<uint8_t>>()> make;
    };
    // The lambdas hold group and png by reference and are called within this test, while both
    // still exist.
    const tsKind kinds[] = {
        {"hello", [&] { return std::vector<std::vector<uint8_t>>{datagram(group, 1, nullptr)}; }},
        {"rds setting",
         [&] {
             std::vector<std::vector<uint8_t>> out;
             // Two datagrams with levels 10 and 20, so that the setting changes with each one
             // received.
             for (uint16_t level = 10; level <= 20; level += 10) {
                 tcMsgRDSSetting m;
                 m.level.set(level);
                 m.MF.set("87.6 88.1");
                 out.push_back(datagram(group, MSG_RDS_SETTING, &m));
             }
             return out;
         }},
        {"rds data set",
         [&] {
             std::vector<std::vector<uint8_t>> out;
             // 253 data sets, numbered 0 to 252, each with a name from its last digit: number 252
             // is called FLOOD2. This flood spreads over many entries, where the others repeat one
             // or two.
             for (uint16_t dsn = 0; dsn < 253; ++dsn) {
                 tcMsgRDSDataSetSetting m;
                 m.dsn.set(dsn);
                 m.PS.set("FLOOD" + std::to_string(dsn % 10));
                 out.push_back(datagram(group, MSG_RDS_DATASET_SETTING, &m));
             }
             return out;
         }},
        {"rds active data set",
         [&] {
             std::vector<std::vector<uint8_t>> out;
             for (uint16_t dsn = 0; dsn < 2; ++dsn) {
                 tcMsgRDSDataSetSetting m;
                 m.dsn.set(dsn);
                 out.push_back(datagram(group, MSG_RDS_ACTIVE_DATASET, &m));
             }
             return out;
         }},
        {"rds udp",
         [&] {
             tcMsgRDSUDPSetting m;
             m.unit.set(1);
             m.port.set(4000);
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_RDS_UDP_SETTING, &m)};
         }},
        {"net config",
         [&] {
             tcMsgNetConfig m;
             m.addr[0].set(0x0A000001u);
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_NET_CONFIG, &m)};
         }},
        {"log reply",
         [&] {
             tcMsgLogReply m;
             m.request.set(0);
             m.flags.set(0);
             m.date.set("2026-12-18");
             m.time.set("04:00:00");
             m.text.set("Preset Take (001) \"A fairly long preset name for the log\"");
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_LOG_REPLY, &m)};
         }},
        {"recording refused",
         [&] {
             // The three recording kinds use the same pid, address and number, 1, 2 and 3, so they
             // all speak of one recording.
             tcMsgRadioRecNak m;
             m.pid.set(1);
             m.address.set(2);
             m.number.set(3);
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_RADIO_REC_NAK, &m)};
         }},
        {"recording accepted",
         [&] {
             tcMsgRadioRecAck m;
             m.pid.set(1);
             m.address.set(2);
             m.number.set(3);
             m.sample_rate.set(48000);
             m.samples.set(480000);
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_RADIO_REC_ACK, &m)};
         }},
        {"recording data",
         [&] {
             tcMsgRadioRecData m;
             m.pid.set(1);
             m.address.set(2);
             m.number.set(3);
             m.first.set(0);
             // The count matches the 256 samples in each channel. With first at 0 throughout, the
             // same stretch of the recording arrives again and again.
             m.count.set(256);
             m.left.set(std::vector<uint16_t>(256, 7));
             m.right.set(std::vector<uint16_t>(256, 9));
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_RADIO_REC_DATA, &m)};
         }},
        {"hd picture",
         [&] {
             tcMsgHDSynchImage m;
             m.id.set(1);
             // Block 1 of 1 with the length of the whole PNG, so every datagram is a complete
             // picture and none waits for further blocks.
             m.block.set(1);
             m.blocks.set(1);
             m.block_len.set(uint16_t(png.size()));
             m.data.set(std::vector<uint8_t>(png.begin(), png.end()));
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_HDSYNCH_IMAGE, &m)};
         }},
        {"hd stats",
         [&] {
             tcMsgHDSynchStats m;
             m.v85.set(1);
             m.v86.set(2);
             m.v87.set(3);
             m.v88.set(4);
             m.v89.set(5);
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_HDSYNCH_STATS, &m)};
         }},
        {"screen saver",
         [&] {
             tcMsgScreenSaverSleep m;
             m.state.set(1);
             return std::vector<std::vector<uint8_t>>{datagram(group, MSG_SCREEN_SAVER_SLEEP, &m)};
         }},
        {"bad magic",
         [&] {
             std::vector<uint8_t> d = datagram(group, MSG_LOG_REPLY, nullptr);
             // Inverting all bits of the first byte is certain to change it, whatever the header
             // starts with. Refusing such a datagram must be as cheap in memory and log lines as
             // handling a good one.
             d[0] ^= 0xFF;
             return std::vector<std::vector<uint8_t>>{d};
         }},
    };
    const int count = flood_count();
    for (const tsKind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::vector<std::vector<uint8_t>> grams = k.make();
        // Counts calls that have returned, not datagrams accepted, so kinds that are refused reach
        // the target too. It starts at 0 for each kind.
        std::atomic<int> handled{0};
        // The receive thread's own call, made from a thread of the test: what the socket
        // would deliver, without depending on multicast routing.
        flood(
            k.name, count,
            [&](int i) {
                // Goes round the series: with 253 data sets, 100,000 datagrams make 395 full
                // rounds and 65 more.
                const std::vector<uint8_t>& d = grams[size_t(i) % grams.size()];
                g2g->process_datagram(d.data(), int(d.size()), 0x7F000001u);
                handled.fetch_add(1);
                return true;
            },
            [&] { return handled.load() >= count; });
    }
}

} // namespace
