// The receiver recording's state machine: who may answer a request, both time-outs (driven by
// the 100 ms step, no clocks), blocks in and out of order, and the WAV file it writes.

#include "tcFMRadioRecorder.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

using R = tcFMRadioRecorder;

namespace {

// The pair identifies who asked for the recording. An answer has to carry both to be heard.
constexpr uint32_t kPid = 4711, kAddr = 0x7F000001;

// One call of the sender, with the fields in the order of its arguments.
struct tsStart {
    uint32_t pid = 0, addr = 0;
    uint16_t number = 0, seconds = 0;
};

// The recorder is declared before the spies because they connect to it, and members are built in
// declaration order.
struct tcRecorderFixture : ::testing::Test {
    R rec;
    std::vector<tsStart> starts;
    QSignalSpy errors{&rec, &R::sig_error};
    QSignalSpy saves{&rec, &R::sig_rec_save};

    // The sender stores the request and returns 0 for success, so no network is needed. The tests
    // play the receiver by calling accepted, refused and data themselves.
    tcRecorderFixture() {
        rec.set_identity(kPid, kAddr);
        rec.set_sender([this](uint32_t pid, uint32_t addr, uint16_t n, uint16_t s) {
            starts.push_back({pid, addr, n, s});
            return 0;
        });
    }
    QString last_error() const {
        return errors.isEmpty() ? QString() : errors.last()[0].toString();
    }
    // Number 0 means the current request, so this helper cannot send a block that is really
    // numbered 0. The right channel is the negated left one, which would show swapped channels.
    void block(uint32_t first, uint32_t count, uint16_t number = 0, int16_t value = 100) {
        rec.data(kPid, kAddr, number ? number : rec.request_number(), first, count,
                 std::vector<uint16_t>(count, uint16_t(value)),
                 std::vector<uint16_t>(count, uint16_t(-value)));
    }
    // tick returns true while the countdown runs. The step that returns false is counted too: 49
    // true results and one false give 50. The loop ends only if the recorder stops.
    int ticks_until_stop() {
        int n = 0;
        while (rec.tick())
            ++n;
        return n + 1;
    }
};

} // namespace

TEST_F(tcRecorderFixture, StartSendsTheRequestOnceAndChecksTheLength) {
    ASSERT_EQ(rec.start(60), 0);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].pid, kPid);
    EXPECT_EQ(starts[0].addr, kAddr);
    EXPECT_EQ(starts[0].number, 1);
    EXPECT_EQ(starts[0].seconds, 60);
    EXPECT_EQ(rec.state(), R::ST_WAIT_ACK);
    EXPECT_EQ(rec.countdown_ms(), 5000);
    // A second start while one runs does nothing.
    EXPECT_EQ(rec.start(10), -1);
    EXPECT_EQ(starts.size(), 1u);

    // Without the reset the running request would answer -1, and the length would never be judged.
    rec.reset();
    for (int bad : {0, 601, -5}) {
        EXPECT_EQ(rec.start(bad), -2) << bad;
        EXPECT_EQ(last_error(), "Illegal recording length.");
        rec.reset();
    }
    // None of the refused starts reached the sender.
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(tcRecorderFixture, TimeoutsWhileWaitingAndWhileReceiving) {
    rec.start(5);
    // 5000 ms in 100 ms steps: the 50th step fails.
    EXPECT_EQ(ticks_until_stop(), 50);
    EXPECT_EQ(rec.state(), R::ST_FAILED);
    EXPECT_EQ(last_error(), "Timeout while waiting to receive acknowledgement.");

    rec.reset();
    rec.start(5);
    // 30 steps use 3000 of the 5000 ms. The acceptance must set the countdown back to 5000 and not
    // go on from 2000.
    for (int i = 0; i < 30; ++i)
        rec.tick();
    rec.accepted(kPid, kAddr, rec.request_number(), 48000, 1000);
    EXPECT_EQ(rec.state(), R::ST_RECEIVING);
    EXPECT_EQ(rec.countdown_ms(), 5000); // re-armed
    block(0, 400);
    // 49 steps are 4900 ms, so the next block arrives with one step left.
    for (int i = 0; i < 49; ++i)
        rec.tick();
    block(400, 400); // re-arms again
    EXPECT_EQ(rec.countdown_ms(), 5000);
    // 800 of the 1000 announced samples are 80 percent.
    EXPECT_EQ(rec.progress(), 80);
    EXPECT_EQ(ticks_until_stop(), 50);
    EXPECT_EQ(last_error(), "Timeout while receivng data.");
}

TEST_F(tcRecorderFixture, OnlyTheMatchingRequestIsHeard) {
    rec.start(1);
    const uint16_t n = rec.request_number();
    // Another requester, another address, an older request number, or no samples at all.
    rec.accepted(kPid + 1, kAddr, n, 48000, 100);
    rec.accepted(kPid, kAddr + 1, n, 48000, 100);
    rec.accepted(kPid, kAddr, uint16_t(n - 1), 48000, 100);
    // An acceptance that promises no samples is ignored and not treated as a failure, so the
    // recorder goes on waiting.
    rec.accepted(kPid, kAddr, n, 48000, 0);
    rec.refused(kPid, kAddr, uint16_t(n + 1), "busy");
    EXPECT_EQ(rec.state(), R::ST_WAIT_ACK);
    // Foreign answers must not raise an error either, since the real one may still come.
    EXPECT_TRUE(errors.isEmpty());

    rec.accepted(kPid, kAddr, n, 48000, 100);
    block(0, 50, uint16_t(n + 1)); // a block of another request
    EXPECT_EQ(rec.received(), 0u);
    // This moves the next expected sample to 50. The repeat starts at 0 and the later block at 70,
    // so both are ignored without ending the recording.
    block(0, 50);
    block(0, 50);  // the same block again
    block(70, 30); // after a gap
    EXPECT_EQ(rec.received(), 50u);
    EXPECT_EQ(rec.state(), R::ST_RECEIVING);
    // Samples 50 to 99 continue exactly where the first block ended and reach the announced 100.
    // That completes the recording and asks once for it to be saved.
    block(50, 50);
    EXPECT_EQ(rec.state(), R::ST_COMPLETE);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(rec.progress(), 100);
}

TEST_F(tcRecorderFixture, RefusalsAndBadBlocksFail) {
    const struct {
        const char* reason;
        const char* text;
    } refusals[] = {{"Receiver busy", "Record failed: Receiver busy"},
                    {"", "Record failed: Unknown Error"}};
    for (const auto& r : refusals) {
        // Each case starts from a reset recorder, because the previous one left it failed.
        rec.reset();
        rec.start(3);
        rec.refused(kPid, kAddr, rec.request_number(), QString::fromLatin1(r.reason));
        EXPECT_EQ(rec.state(), R::ST_FAILED);
        EXPECT_EQ(last_error(), r.text);
    }
    rec.reset();
    rec.start(3);
    rec.accepted(kPid, kAddr, rec.request_number(), 48000, 100);
    // The block states 10 samples, but the right channel has only 9. Such a block ends the
    // recording, unlike a repeated or early one.
    rec.data(kPid, kAddr, rec.request_number(), 0, 10, std::vector<uint16_t>(10),
             std::vector<uint16_t>(9));
    EXPECT_EQ(last_error(), "Invalid data length received.");
    // A total beyond any recording we ask for is not allocated.
    rec.reset();
    rec.start(3);
    // Three seconds at 48000 are 144000 samples, so this total is far out of range. It must be
    // refused before memory is reserved, and the total stays 0.
    rec.accepted(kPid, kAddr, rec.request_number(), 48000, 0xFFFFFFFFu);
    EXPECT_EQ(rec.state(), R::ST_FAILED);
    EXPECT_EQ(rec.total(), 0u);
}

TEST_F(tcRecorderFixture, TenSecondsMakeACanonicalWavFile) {
    rec.start(10);
    rec.accepted(kPid, kAddr, rec.request_number(), 48000, 480000);
    // 800 blocks of 600 samples fill the 480000. Each block's value is its own index, so a sample
    // in the file shows which block it came from.
    for (uint32_t at = 0; at < 480000; at += 600)
        block(at, 600, 0, int16_t(at / 600));
    ASSERT_EQ(rec.state(), R::ST_COMPLETE);
    QTemporaryDir dir;
    const QString path = dir.filePath("ten.wav");
    ASSERT_TRUE(rec.save_wav(path));
    const QByteArray f = n8test::read_file(path);
    // The header takes 44 bytes, and each sample pair 4: two channels of 16 bits.
    ASSERT_EQ(f.size(), 44 + 480000 * 4);
    const uchar* p = reinterpret_cast<const uchar*>(f.constData());
    EXPECT_EQ(f.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1920044 - 8 = 1920036.
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 4), 1920036u);
    EXPECT_EQ(f.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 22), 2);
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 24), 48000u);
    // Bytes per second are the rate times the 4 bytes of a sample pair: 48000 * 4 = 192000.
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 28), 192000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 32), 4);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 34), 16);
    EXPECT_EQ(f.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 40), 1920000u);
    // Interleaved left, right: block 2's samples are 2 and -2.
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 44 + 1200 * 4), 2);
    // Right follows left by two bytes within the same pair.
    EXPECT_EQ(qFromLittleEndian<qint16>(p + 44 + 1200 * 4 + 2), -2);

    // Only 44100 is kept as it is; any other rate is written as 48000.
    for (const auto& [rate, written] :
         {std::pair<uint32_t, uint32_t>{44100, 44100}, {32000, 48000}}) {
        // With no data the RIFF size is 44 - 8 = 36, which shows that the second argument counts
        // only the samples.
        const QByteArray h = R::wav_header(rate, 0);
        EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 24), written);
        EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 4), 36u);
    }
}

TEST_F(tcRecorderFixture, CancelKeepsWhatArrivedAndAFailedSaveLeavesNoFile) {
    rec.start(2);
    // cancel returns the number of samples kept, so the caller can tell whether there is anything
    // to save.
    EXPECT_EQ(rec.cancel(), 0u); // before any data: nothing to keep
    EXPECT_EQ(rec.state(), R::ST_CANCELLED);
    // A cancelled recording has no countdown left that could turn into a time-out error.
    EXPECT_FALSE(rec.tick());
    rec.reset();

    rec.start(2);
    rec.accepted(kPid, kAddr, rec.request_number(), 44100, 88200);
    block(0, 1000);
    EXPECT_EQ(rec.cancel(), 1000u);
    block(1000, 1000); // after the cancel nothing more is taken
    EXPECT_EQ(rec.received(), 1000u);
    QTemporaryDir dir;
    ASSERT_TRUE(rec.save_wav(dir.filePath("part.wav")));
    // The file is sized by the 1000 samples that arrived, not by the 88200 announced.
    EXPECT_EQ(QFile(dir.filePath("part.wav")).size(), 44 + 1000 * 4);
    // The folder does not exist, so the save must report failure.
    EXPECT_FALSE(rec.save_wav(dir.filePath("no/such/folder/x.wav")));
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/x.wav")));
}
