// The firmware download dialog on its own: blocks, acknowledgements, the flash phase, the
// bars, the count-downs and the endings, with a recording block callback and scripted acks.

#include "tcFileDownloader.h"
#include "tcTouchy.h"

#include "n8test.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One call of the block callback. Only the first data byte is copied, so no pointer into the image
// is kept; that byte is enough to tell which block was sent, because start() fills every block
// with its own number.
struct tsSent {
    int block, blocks, length;
    uint8_t first;
};

// The tests stand in for both the processor and the clock: they hand acknowledgements to
// process_ack(), call slot_timer() once per tick, and read the results from m_sent, m_boxes and
// the dialog's getters. No real time passes in the count-downs.
class DownloaderTest : public ::testing::Test {
protected:
    // An image of size bytes in memory; every block the dialog sends is recorded.
    std::unique_ptr<tcFileDownloader> start(int size) {
        m_image.resize(size_t(size));
        // Bytes 0 to 1023 hold 1, bytes 1024 to 2047 hold 2, and so on, so block b starts with the
        // value b. The value wraps after 255 blocks.
        for (size_t i = 0; i < m_image.size(); ++i)
            m_image[i] = uint8_t(i / 1024 + 1);
        tsDownloadParams p;
        p.set_device("SolvaneN8");
        p.from_file = false;
        // The dialog gets a raw pointer into m_image, which is a member so that the bytes outlive
        // this function. A further start() rewrites them and, for a larger size, may move them.
        p.buffer = m_image.data();
        p.size = qint64(m_image.size());
        // The call is recorded before the link state is looked at, so a refused send also appears
        // in m_sent. m_link_up is read at each call, not when the dialog is made.
        p.block_cb = [this](int block, int blocks, int length, const uint8_t* data) {
            m_sent.push_back({block, blocks, length, data[0]});
            return m_link_up ? 0 : -1;
        };
        return std::make_unique<tcFileDownloader>(nullptr, p);
    }
    // Lets the queued hand-overs of the dialog run.
    static void settle() {
        // Several passes, so that an event posted while another is handled is delivered too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<uint8_t> m_image;
    std::vector<tsSent> m_sent;
    bool m_link_up = true;
    std::vector<tcTouchy::tsRequest> m_boxes;
    // Answers each box at once, so no test waits for a user. Declared after m_boxes, it is
    // destroyed first, and its lambda cannot write to a list that is gone.
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        m_boxes.push_back(r);
        return tcTouchy::accept();
    }};
};

TEST_F(DownloaderTest, SizesAroundTheBlockSizeGiveTheirBlocks) {
    const struct {
        int size;
        // The last block carries the remainder: 2049 gives 1024 + 1024 + 1, while 2048 divides
        // evenly and must not add an empty third block.
        std::vector<int> lengths;
    } cases[] = {
        {2047, {1024, 1023}},
        {2048, {1024, 1024}},
        {2049, {1024, 1024, 1}},
    };
    for (const auto& c : cases) {
        // Must come before start(): block 1 is sent while the dialog is being constructed, without
        // an acknowledgement or a turn of the event loop.
        m_sent.clear();
        auto d = start(c.size);
        const int n = int(c.lengths.size());
        EXPECT_EQ(d->blocks(), n);
        for (int b = 1; b <= n; ++b) {
            // One block is outstanding at a time, so block b + 1 may appear only after block b is
            // acknowledged. The assertion also protects the back() calls below from an empty list.
            ASSERT_EQ(int(m_sent.size()), b) << c.size;
            EXPECT_EQ(m_sent.back().block, b);
            EXPECT_EQ(m_sent.back().blocks, n);
            EXPECT_EQ(m_sent.back().length, c.lengths[size_t(b - 1)]) << c.size;
            EXPECT_EQ(m_sent.back().first, uint8_t(b)) << "block " << b << " starts at its offset";
            d->process_ack(uint16_t(b), uint16_t(n), 0, "ok");
            settle();
        }
        EXPECT_EQ(int(m_sent.size()), n) << "nothing after the last block";
        EXPECT_TRUE(d->flashing());
        EXPECT_EQ(d->lower_value(), 100);
        // Status 0 for the last block only started the flash phase; status 1 for that same block
        // ends the download as a success.
        d->process_ack(uint16_t(n), uint16_t(n), 1, "done");
        settle();
        EXPECT_TRUE(d->succeeded()) << c.size;
        ASSERT_FALSE(m_boxes.empty());
        EXPECT_EQ(m_boxes.back().title, "Download Success");
        EXPECT_EQ(m_boxes.back().text, "Reboot the SolvaneN8 for the changes to take effect.");
    }
}

TEST_F(DownloaderTest, ForeignAndRepeatedAcksNeitherAdvanceNorResetTheCountdown) {
    auto d = start(3 * 1024);
    // Two ticks bring the count-down from 10 to 8, so a wrong restart by one of the acks below
    // would show as 10.
    d->slot_timer();
    d->slot_timer();
    ASSERT_EQ(d->ack_countdown(), 8);
    d->process_ack(2, 3, 0, "not sent yet");   // another block
    d->process_ack(1, 4, 0, "another image");  // another total
    d->process_ack(3, 3, 1, "finished early"); // an end for a block not sent
    settle();
    EXPECT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(d->ack_countdown(), 8);
    EXPECT_FALSE(d->finished());
    // Matches both the outstanding block and the total, so block 2 goes out and the count-down
    // starts again at 10.
    d->process_ack(1, 3, 0, "ok");
    settle();
    EXPECT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(d->ack_countdown(), 10);
    // The same ack again (a duplicate) sends nothing more.
    d->process_ack(1, 3, 0, "ok");
    settle();
    EXPECT_EQ(m_sent.size(), 2u);
}

TEST_F(DownloaderTest, FlashMessagesShowButDoNotExtendTheLimit) {
    auto d = start(1024);
    d->process_ack(1, 1, 0, "ok");
    settle();
    ASSERT_TRUE(d->flashing());
    EXPECT_EQ(d->message_text(),
              "Writing SolvaneN8 Image To Flash ROM...\nThis may take several seconds.");
    // Half of the flash limit: 30 ticks leave 30 of 60. Had the status 2 message restarted the
    // count, it would read 60 below and the next 30 ticks would not end the download.
    for (int i = 0; i < 30; ++i)
        d->slot_timer();
    d->process_ack(1, 1, 2, "Writing flash 50%");
    settle();
    EXPECT_EQ(d->message_text(), "Writing flash 50%");
    EXPECT_EQ(d->flash_countdown(), 30);
    for (int i = 0; i < 30; ++i)
        d->slot_timer();
    settle();
    EXPECT_TRUE(d->finished());
    EXPECT_FALSE(d->succeeded());
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.back().title, "Download Error");
    EXPECT_EQ(m_boxes.back().text, "Error: No response from the SolvaneN8.");
}

TEST_F(DownloaderTest, PassesReportedWithBlockOneMoveTheUpperBar) {
    auto d = start(4 * 1024);
    d->process_ack(1, 4, 4, "Erasing");
    d->process_ack(1, 4, 4, "Erasing again");
    settle();
    // Two passes (0 and 1) and a quarter of the blocks of the second.
    EXPECT_GE(d->upper_value(), 25);
    // Block 1 of 4 is 25 percent; the second report starts the lower bar over instead of adding to
    // it.
    EXPECT_EQ(d->lower_value(), 25);
    EXPECT_EQ(d->message_text(), "Erasing again");
    EXPECT_EQ(m_sent.size(), 1u) << "a progress report is not an acknowledgement";
}

TEST_F(DownloaderTest, EndingsSayWhatHappened) {
    const struct {
        const char* what;
        // Runs while block 1 of 3 is still unacknowledged.
        std::function<void(tcFileDownloader&)> act;
        const char* text; // the start of the error box text
    } cases[] = {
        {"processor error",
         [](tcFileDownloader& d) { d.process_ack(1, 3, 3, "Flash buffer error at block 1"); },
         "Error: Flash buffer error at block 1"},
        {"no acknowledgement",
         [](tcFileDownloader& d) {
             // Ten ticks use up the whole acknowledgement count-down.
             for (int i = 0; i < 10; ++i)
                 d.slot_timer();
         },
         "Error: No response from the SolvaneN8."},
        {"link lost while sending", [](tcFileDownloader& d) { d.link_lost(); },
         "Error: The connection was lost after block 1 of 3 was sent.\n\nThe SolvaneN8 had not "
         "begun"},
    };
    for (const auto& c : cases) {
        m_boxes.clear();
        m_sent.clear();
        auto d = start(3 * 1024);
        c.act(*d);
        settle();
        EXPECT_TRUE(d->finished()) << c.what;
        EXPECT_FALSE(d->succeeded()) << c.what;
        // Exactly one box: an ending must not be reported twice.
        ASSERT_EQ(m_boxes.size(), 1u) << c.what;
        EXPECT_EQ(m_boxes[0].title, "Download Error");
        EXPECT_TRUE(m_boxes[0].text.startsWith(c.text)) << m_boxes[0].text.toStdString();
        EXPECT_EQ(m_sent.size(), 1u) << c.what << ": nothing sent after the end";
    }
    // Lost while writing the flash: the user hears that the processor may be restarting.
    m_boxes.clear();
    // A single block, so one acknowledgement is enough to reach the flash phase, where a lost link
    // gets a different text.
    auto d = start(1024);
    d->process_ack(1, 1, 0, "ok");
    settle();
    d->link_lost();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("writing the new software to its flash ROM"));
    // A send that fails is a lost link too.
    m_boxes.clear();
    // Set before start(), since the first send already happens in the constructor.
    m_link_up = false;
    auto e = start(1024);
    settle();
    EXPECT_TRUE(e->finished());
    ASSERT_EQ(m_boxes.size(), 1u);
}

TEST_F(DownloaderTest, UnreadableSourcesEndBeforeAnythingIsSent) {
    tsDownloadParams p;
    p.from_file = false;
    p.block_cb = [this](int b, int n, int l, const uint8_t* data) {
        m_sent.push_back({b, n, l, data[0]});
        return 0;
    };
    // The buffer and size were never set in p, so there is no image to send.
    tcFileDownloader empty_buffer(nullptr, p);
    QTemporaryDir tmp;
    // The same parameters now name a file that was never created in the fresh directory.
    p.from_file = true;
    p.path = tmp.filePath("missing.vbn");
    tcFileDownloader missing_file(nullptr, p);
    settle();
    EXPECT_TRUE(m_sent.empty());
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "Error: Invalid buffer");
    EXPECT_EQ(m_boxes[1].text, "Error: File read failed");
}

} // namespace
