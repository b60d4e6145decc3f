// Station services end to end: the app and the simulator over loopback (processor link and
// multicast group). An event added in the app reaches the simulator's list and its clock fires
// it; a recording from the simulator's front panel is a WAV file of its test tone, and a panel
// that refuses says so in the error box.

#include "n8g2g_fixture.h"

#include "tcEventScheduler.h"
#include "tcFMRadioRecorderGui.h"
#include "tcSimGuiPeers.h"
#include "tcSimPresets.h"
#include "tcTouchy.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

using n8test::kNoMulticast;
using n8test::wait_until;
using ES = tcEventScheduler;

class StationTest : public n8test::G2GAppTest {
protected:
    // On line, with the group named by the processor's network data (its MAC).
    bool online_in_group() {
        if (!joined())
            return false;
        return wait_until([&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; },
                          8000) &&
               wait_until([&] {
                   const auto mac = m_globals->coproc_mac();
                   return std::any_of(mac.begin(), mac.end(), [](uint8_t b) { return b != 0; });
               });
    }
};

// Upward zero crossings of one channel of interleaved 16-bit stereo samples.
int rising_crossings(const QByteArray& pcm, int channel) {
    const int frames = pcm.size() / 4;
    int n = 0;
    int16_t prev = 0;
    for (int i = 0; i < frames; ++i) {
        const int16_t v = qFromLittleEndian<qint16>(pcm.constData() + 4 * i + 2 * channel);
        if (i > 0 && prev < 0 && v >= 0)
            ++n;
        prev = v;
    }
    return n;
}

} // namespace

TEST_F(StationTest, AnEventAddedInTheAppFiresInTheSimulator) {
    start_with(nullptr);
    ASSERT_TRUE(
        wait_until([&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 10000));
    // Due two seconds from the processor's own time, on its weekday, recalling a preset that is
    // not running.
    const tsSimClockFields c = m_sim->processor().clock_fields();
    struct tm t {};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second + 2;
    const time_t due = timegm(&t);
    struct tm d {};
    gmtime_r(&due, &d);
    const int slot = 7;
    const tsPresetSummary target = m_sim->processor().slot_summary(slot);
    ASSERT_TRUE(target.valid);
    ASSERT_NE(std::strncmp(m_sim->processor().current_summary().name, target.name, 40), 0);
    const ES::tsEntry e{ES::with_week_time(ES::KIND_WEEK | (1u << (8 + d.tm_wday)),
                                           {d.tm_hour, d.tm_min, d.tm_sec}),
                        uint32_t(slot)};
    ES* sched = m_window->scheduler();
    ASSERT_TRUE(sched);
    const int fired_before = m_sim->processor().events_fired();
    ASSERT_TRUE(sched->append(e));
    ASSERT_GT(sched->send_list(), 0); // frames sent

    ASSERT_TRUE(wait_until([&] {
        const auto list = m_sim->processor().events();
        return std::find(list.begin(), list.end(), e) != list.end();
    }));
    ASSERT_TRUE(wait_until(
        [&] {
            return std::strncmp(m_sim->processor().current_summary().name, target.name, 40) == 0;
        },
        8000));
    EXPECT_GT(m_sim->processor().events_fired(), fired_before);
}

TEST_F(StationTest, ARecordingIsAWavFileOfTheTestTone) {
    start_with(nullptr);
    if (!online_in_group())
        GTEST_SKIP() << kNoMulticast;
    const QString path = m_tmp.filePath("tone.wav");
    tcFMRadioRecorderGui* rec = m_window->recorder();
    ASSERT_TRUE(rec);
    rec->set_file_chooser([&](QWidget*, const QString&) { return path; });
    ASSERT_EQ(rec->start(1), 0);
    ASSERT_TRUE(wait_until([&] { return rec->state() == tcFMRadioRecorder::ST_IDLE; }, 10000))
        << health_text();
    const QByteArray f = n8test::read_file(path);
    ASSERT_EQ(f.size(), 44 + 48000 * 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(f.constData() + 24), 48000u);
    // One second: a rising zero crossing per cycle of each channel's tone.
    const QByteArray pcm = f.mid(44);
    EXPECT_NEAR(rising_crossings(pcm, 0), tcSimGuiPeers::REC_LEFT_HZ, 2);
    EXPECT_NEAR(rising_crossings(pcm, 1), tcSimGuiPeers::REC_RIGHT_HZ, 2);
}

TEST_F(StationTest, ARefusedRecordingShowsWhy) {
    start_with([](tsSimOptions& o) { o.rec_refuse = true; });
    if (!online_in_group())
        GTEST_SKIP() << kNoMulticast;
    std::vector<tcTouchy::tsRequest> boxes;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.push_back(r);
        return tcTouchy::accept();
    });
    tcFMRadioRecorderGui* rec = m_window->recorder();
    ASSERT_EQ(rec->start(60), 0);
    ASSERT_TRUE(wait_until([&] { return !boxes.empty(); }, 5000));
    EXPECT_EQ(boxes[0].title, "Record Error");
    EXPECT_EQ(boxes[0].text, "Record failed: Off-air receiver not available");
    EXPECT_EQ(rec->state(), tcFMRadioRecorder::ST_IDLE);
    EXPECT_FALSE(rec->progress_dialog());
}
