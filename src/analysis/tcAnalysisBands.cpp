/*
 * Turns analysis blocks into 31 band levels and derives averages and peaks from them. add_frame
 * does all the work: it stores the frame in the ring, averages the newest frames, then moves both
 * peaks. Averages and peaks are kept as depths, where a smaller number is a louder level, so the
 * comparisons run opposite to dB. A changed window, integration or release therefore shows only
 * from the next frame on.
 */
#include "tcAnalysisBands.h"

#include <algorithm>
#include <cmath>

const char* const tcAnalysisBands::LABELS[BANDS] = {
    "20",    "25",  "31.5", "40",   "50",  "63",  "80",    "100",   "125",  "160", "200",
    "250",   "315", "400",  "500",  "630", "800", "1k",    "1.25k", "1.6k", "2k",  "2.5k",
    "3.15k", "4k",  "5k",   "6.3k", "8k",  "10k", "12.5k", "16k",   "20k"};

void tcAnalysisBands::reset() {
    m_newest = 0;
    m_frames = 0;
    for (auto& frame : m_levels)
        frame.fill(SILENCE_DB);
    m_avg.fill(1.0f);
    m_avg_db.fill(SILENCE_DB);
    m_hi.fill(1.0f);
    m_lo.fill(0.0f);
}

void tcAnalysisBands::set_window(int db_top, int db_range) {
    m_db_top = db_top;
    // At least 1, because depth divides by it.
    m_db_range = std::max(db_range, 1);
}

void tcAnalysisBands::set_integration(float intg_time_ms) {
    // Rounds down to whole frames: 450 ms gives 4. The limit of 10 stays below the ring's 16
    // frames.
    m_intg = std::clamp(int(std::floor(intg_time_ms / 100.0f)), 1, 10);
}

void tcAnalysisBands::set_release(int rls_rate) {
    // The share of the remaining distance a peak gives up per frame: a rate of 6 gives 0.03, 50
    // gives 0.25.
    m_release = float(rls_rate) * 0.005f;
}

float tcAnalysisBands::byte_db(uint8_t b) {
    // 255 gives 0 dB, 128 about -24.9 and 2 about -49.6; below that the level drops straight to
    // -80.
    return b > 1 ? (float(b) / 255.0f - 1.0f) * 50.0f : SILENCE_DB;
}

float tcAnalysisBands::depth(float db) const {
    // With a top of -12 and a range of 38, -31 dB gives 0.5. Silence gives about 1.79, past the
    // bottom, as nothing is clamped.
    return (float(m_db_top) - db) / float(m_db_range);
}

bool tcAnalysisBands::add_frame(const uint8_t* bytes, int length) {
    if (length <= 0 || (bytes[0] & 1))
        return false;
    m_newest = (m_newest + 1) % FRAMES;
    m_frames = std::min(m_frames + 1, FRAMES);
    auto& frame = m_levels[size_t(m_newest)];
    for (int i = 0; i < BANDS; ++i) {
        // A short block leaves the missing bands silent.
        float top = SILENCE_DB;
        // The loudest of a band's 16 bytes becomes its level.
        for (int j = 0; j < BYTES_PER_BAND; ++j) {
            const int k = BYTES_PER_BAND * i + j;
            if (k < length)
                top = std::max(top, byte_db(bytes[k]));
        }
        frame[size_t(i)] = top;
    }
    // Until the integration length has arrived, the frames there are (not silence).
    const int n_avg = std::min(m_intg, m_frames);
    for (int i = 0; i < BANDS; ++i) {
        float sum = 0;
        // Adding FRAMES keeps the index from going negative: with the newest at 2, three frames
        // back is slot 15.
        for (int n = 0; n < n_avg; ++n)
            sum += m_levels[size_t((m_newest - n + FRAMES) % FRAMES)][size_t(i)];
        const float avg_db = sum / float(n_avg);
        m_avg_db[size_t(i)] = avg_db;
        const float avg = depth(avg_db);
        m_avg[size_t(i)] = avg;
        const float c = depth(frame[size_t(i)]);
        // A louder frame moves the high peak at once; otherwise it sinks by a share of the gap. At
        // 0.2 with a new depth of 0.6 and a release of 0.03 it goes to 0.212.
        float& d = m_hi[size_t(i)];
        if (c < d)
            d = c;
        else
            d = d + m_release * std::fabs(d - c);
        if (avg < d)
            d = avg;
        float& f = m_lo[size_t(i)];
        if (f < c)
            f = c;
        else
            f = f - m_release * std::fabs(f - c);
        // The low peak lies at or below the average bar, as the high peak lies at or above it.
        if (avg > f)
            f = avg;
    }
    return true;
}

#include <QPainter>

void draw_band_labels(QPainter& p, const QRect& plot, double u, const QColor& text,
                      const QFont& font) {
    p.save();
    p.setFont(font);
    p.translate(plot.left(), plot.top() + plot.height());
    for (int i = 0; i < tcAnalysisBands::BANDS; ++i) {
        // The tick sits one unit into each three-unit slot, so the last one, at 91 units, leaves
        // one unit to the right edge.
        const int x = int(std::lround(3 * i * u + u));
        p.setPen(QColor(96, 96, 96));
        p.drawLine(x, 0, x, 4);
        p.setPen(text);
        // Neighbouring labels alternate between two rows so that they do not overlap.
        const int y = (i % 2 == 0) ? 4 : 14;
        p.drawText(QRect(x - 20, y, 40, 12), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(tcAnalysisBands::LABELS[i]));
    }
    p.setPen(QColor(192, 192, 192));
    p.drawLine(0, 0, plot.width(), 0);
    p.restore();
}
