#pragma once
// The one-third-octave band data shared by the E vs F and SDR views: a ring of the last 16
// frames of 31 band levels, the average over the integration length, and the high and low
// peaks that jump to a new extreme at once and release towards the newest frame.
// Depths run from 0 at the top of the plot to 1 at the bottom.
//
// Thread contract: GUI thread only (owned by a view).

#include <array>
#include <cstddef>
#include <cstdint>

class tcAnalysisBands {
public:
    static constexpr int BANDS = 31;
    static constexpr int FRAMES = 16;
    static constexpr int BYTES_PER_BAND = 16;
    static constexpr int FRAME_BYTES = BANDS * BYTES_PER_BAND;
    static constexpr float SILENCE_DB = -80.0f;

    tcAnalysisBands() { reset(); }

    // Newest frame at 0, every level at silence, peaks set so the first frame sets both.
    void reset();
    // The plot's dB window (for depths).
    void set_window(int db_top, int db_range);
    // intg_time in ms (100..1000, 100 ms a frame, 1..10 frames); rls_rate 1..50.
    void set_integration(float intg_time_ms);
    void set_release(int rls_rate);
    int integration() const { return m_intg; }
    float release() const { return m_release; }

    // One analysis block; false (nothing changed) for a scope block or a short block.
    bool add_frame(const uint8_t* bytes, int length);

    // Per band: the level of the newest frame, the average level and the depths.
    float level(int band) const { return m_levels[size_t(m_newest)][size_t(band)]; }
    float average_db(int band) const { return m_avg_db[size_t(band)]; }
    float avg_depth(int band) const { return m_avg[size_t(band)]; }
    float hi_depth(int band) const { return m_hi[size_t(band)]; }
    float lo_depth(int band) const { return m_lo[size_t(band)]; }
    bool has_data() const { return m_frames > 0; }

    // A byte of the block: 0 and 1 read as silence, others (b / 255 - 1) x 50 dB.
    static float byte_db(uint8_t b);

    static const char* const LABELS[BANDS];

private:
    float depth(float db) const;
    std::array<std::array<float, BANDS>, FRAMES> m_levels{};
    int m_newest = 0;
    int m_frames = 0;
    std::array<float, BANDS> m_avg{}, m_avg_db{}, m_hi{}, m_lo{};
    int m_db_top = -12, m_db_range = 38;
    int m_intg = 4;
    float m_release = 0.03f;
};

class QPainter;
class QFont;
class QColor;
class QRect;
// The band ticks and labels under a band plot (band unit u), then the axis line.
void draw_band_labels(QPainter& p, const QRect& plot, double u, const QColor& text,
                      const QFont& font);
