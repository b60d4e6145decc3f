#pragma once
// The simulated programme and the meter messages made from it.
//
// A small model of a music station's audio: songs with a tempo, a loudness and a spectral
// balance of their own, kick, snare and hi-hat transients on the beat, phrase-length swells
// and a short gap between songs. The running preset shapes what the processing does to it:
// how far the five-band AGC and compressor reduce gain, how often the 31 band limiters light,
// how hard the final clipper works, how dense and loud the output is and how wide the stereo
// image. From that state build() writes one meter message with the levels, lamps, clock and
// status fields and the analysis block of the view the global "Analysis" selects.
//
// Deterministic: the same seed and the same sequence of advance() and build() calls give the
// same bytes. Not thread-safe; the processor calls it under its own lock.

#include "tcSettings.h"

#include <cstdint>

// What of the running settings shapes the meters.
struct tsMeterShape {
    float drive_db = 0;     // into the five-band AGC/compressor
    float density = 50;     // %
    float limit_db = 0;     // 31-band limiter drive
    float clip_db = 0;      // final FM clipper drive
    float width_db = 0;     // stereo difference drive
    float punch_db = 0;     // bass clipper drive
    bool processing = true; // AGC, compressor and limiter in
    bool mono = false;      // FM multiplexer in mono
    int input_source = 0;   // 0 analog, 1 digital, 2 AES
    bool insert = false;    // insert loop in use
};
tsMeterShape sim_meter_shape(const tcSettings& live);

// The processor's clock and its synchronisation, as the meter message reports them.
struct tsSimClockFields {
    int year = 2024; // full year
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool synced = false;
    uint32_t sync_value = 0;
    int16_t time_zone = 0; // signed hours x 100 + minutes (bytes 33-34 of the message)
};

class tcSimProgramme {
public:
    static constexpr int BANDS = 31;          // one-third octaves, 20 Hz .. 20 kHz
    static constexpr int SPECTRUM_BINS = 500; // FM and HD spectra, log 20 Hz .. 20 kHz
    static constexpr int MPX_BINS = 1024;     // MPX spectrum, 0 .. 96 kHz
    static constexpr int SCOPE_SAMPLES = 500;
    static constexpr int BAND_FRAME_LEN = BANDS * 16; // E vs F and SDR: 16 readings a band
    static constexpr int ACLIP_LEN = 500;

    // Analysis views ("Analysis" global).
    enum teView {
        VIEW_FM_FFT = 0,
        VIEW_FM_SCOPE = 1,
        VIEW_FM_EFIELD = 2,
        VIEW_FM_3D = 3,
        VIEW_FM_SDR = 4,
        VIEW_ACLIP = 5,
        VIEW_LOUDNESS = 6,
        VIEW_STEREO = 7,
        VIEW_MPX_FFT = 8,
        VIEW_MPX_SCOPE = 9,
        VIEW_MPX_3D = 10,
        VIEW_HD_FFT = 11,
        VIEW_HD_SCOPE = 12,
        VIEW_HD_EFIELD = 13,
        VIEW_HD_3D = 14,
        VIEW_HD_SDR = 15,
        VIEW_HD_SYNC = 16,
    };

    // Outputs that can fall silent. The input takes everything after it along.
    enum teSilent : unsigned { SILENT_FM = 1, SILENT_HD = 2, SILENT_ANALOG = 4, SILENT_INPUT = 8 };

    explicit tcSimProgramme(uint32_t seed);

    // Dead air: the outputs (teSilent bits) fall silent from after_s seconds of programme time
    // on, for for_s seconds (< 0: for good); after_s < 0 switches it off. Their level bars
    // drop at once, as a cut feed does; the peak holds fall back as usual.
    void set_silence(double after_s, double for_s, unsigned outputs);
    // The teSilent bits silent at this programme time (0 outside the silence).
    unsigned silent_outputs() const;
    // Zeroes the level and peak bytes of the outputs silent now (for the test-tone meters,
    // which do not come from the programme).
    void write_silence(uint8_t* msg) const;
    // Overwrite the temperature reading and the over-temperature flag of a built message.
    static void write_temperature(uint8_t* msg, float celsius);
    static void write_temperature_alarm(uint8_t* msg, bool alarm);

    void set_shape(const tsMeterShape& shape) { m_shape = shape; }
    const tsMeterShape& shape() const { return m_shape; }

    // Moves the programme on by dt seconds (split into steps of at most 10 ms).
    void advance(double dt);
    double time() const { return m_t; }

    // Writes one meter message answering request tag `tag` into out (1168 bytes) and returns
    // its length: 644 when the analysis block fits in 500 bytes, else 1168.
    int build(uint8_t* out, uint8_t tag, int view, const tsSimClockFields& clock);

    // Overwrites the meters of a built message with a steady test tone of db dBFS (see
    // tsSimOptions::meter_test).
    static void write_test_level(uint8_t* msg, int db);

    // Length of the analysis block of a view (0 for the views fed by meter bytes only).
    static int analysis_length(int view);

private:
    void step(double dt);
    void new_song();
    float rnd();    // 0 .. 1
    float rnd_pm(); // -1 .. 1
    // Output spectrum (dB) at frequency f, interpolated over the bands.
    float out_level_at(float hz) const;
    float audio_sample(double t, float side) const;
    void update_ripple(int bins, float depth_db);
    void write_spectrum(uint8_t* dst, int bins, bool fm_band, float span_db);
    void write_mpx_spectrum(uint8_t* dst);
    void write_band_frames(uint8_t* dst);
    void write_aclip(uint8_t* dst);
    void write_scope(uint8_t* dst, int view);

    tsMeterShape m_shape;
    uint32_t m_rng;
    double m_silence_after = -1, m_silence_for = -1;
    unsigned m_silence_outputs = 0;
    double m_t = 0;

    // The song.
    double m_song_end = 0;
    float m_bpm = 110;
    double m_beat0 = 0;
    float m_song_db = -20; // average input level of this song
    float m_song_tilt = 0; // dB per octave above 250 Hz, on top of the usual fall
    float m_song_bass = 0; // dB
    float m_song_stereo = 0.3f;
    float m_key_hz = 55; // root of the bass line

    // Instantaneous state.
    float m_kick = 0, m_snare = 0, m_hat = 0; // envelopes 0..1
    long m_note = -1;                         // the sixteenth note now playing
    float m_accent = 0;                       // its accent, dB
    float m_gap = 1;                          // 0 in the gap between songs
    float m_band_noise[BANDS] = {};
    float m_bin_ripple[MPX_BINS] = {};     // spectrum ripple, dB: smooth across bins and time
    float m_in_band[BANDS] = {};           // input band levels, dBFS
    float m_out_band[BANDS] = {};          // output band levels, dBFS
    float m_in_rms = -60, m_in_peak = -60; // input, dBFS
    float m_in_vu = -60;                   // input with VU ballistics
    float m_in_slow = -20;                 // input averaged over seconds (the AGC's view)
    float m_agc_gain = 0;                  // wideband AGC gain, dB
    float m_comp_gr[5] = {};               // five-band gain reduction, dB
    float m_lim_gr[BANDS] = {};            // 31-band limiter gain reduction, dB
    float m_clip_gr = 0, m_bass_gr = 0, m_hd_gr = 0, m_mpx_gr = 0, m_width_gr = 0;
    float m_out_rms = -60, m_out_peak = -60;
    float m_loud[4] = {-60, -60, -60, -60}; // 10 ms, 400 ms, 10 s, 30 s
    float m_stereo = 0;

    // Peak holds: level, hold time left.
    struct tsHold {
        float db = -100;
        float left_s = 0;
        void update(float level, double dt);
    };
    // Left and right of: input peak, input VU, FM, HD and analog outputs, loop send, return.
    static constexpr int HOLDS = 14;
    enum { METER_INPUT_PEAK = 0, METER_INPUT_VU = 1 };
    // The teSilent bits that silence level meter m (0 .. HOLDS / 2 - 1): its own output's, and
    // the input's for everything.
    static unsigned silent_bits(int m) {
        static const unsigned own[HOLDS / 2] = {0, 0, SILENT_FM, SILENT_HD, SILENT_ANALOG, 0, 0};
        return own[m] | SILENT_INPUT;
    }
    // How fast a peak bar falls, dB per second (a programme meter's return).
    static constexpr float PEAK_FALL_DB_S = 12;
    float m_bar[HOLDS] = {-100, -100, -100, -100, -100, -100, -100,
                          -100, -100, -100, -100, -100, -100, -100};
    tsHold m_hold[HOLDS];
    tsHold m_comp_hold[5];
};
