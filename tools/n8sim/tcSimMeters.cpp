#include "tcSimMeters.h"

#include "tcMeterRecv.h"
#include "tcParamTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double PI = 3.14159265358979323846;

// Meter message offsets that the message layout fixes.
enum : int {
    OFS_MODE = 18,
    OFS_YEAR = 20,
    OFS_MONTH = 21,
    OFS_DAY = 22,
    OFS_HOUR = 24,
    OFS_MINUTE = 25,
    OFS_SECOND = 26,
    OFS_ANALOG_IN = 28,
    OFS_DIGITAL_IN = 29,
    OFS_INSERT_RETURN = 30,
    OFS_NETWORK = 31,
    OFS_TEMP_ALARM = 32,
    OFS_TIME_ZONE = 33, // i16, signed hours x 100 + minutes
    OFS_SYNCED = 35,
    OFS_SYNC_VALUE = 36,
    OFS_STATUS = 40,
    OFS_TEMPERATURE = 44,
    OFS_INPUT = 48,
    OFS_OUTPUT = 56,
    OFS_LOOP = 68,
    OFS_AGC_BARS = 83,
    OFS_AGC_HOLDS = 88,
    OFS_AGC_WIDEBAND = 98,
    OFS_LIMITER = 99,
    OFS_BAND_LAMPS = 100,
    OFS_FINAL = 131,
    OFS_LOUDNESS = 136, // 10 ms, 400 ms, 10 s, 30 s
    OFS_STEREO = 141,
};

// Input state codes: the active input with signal, another input with signal, no signal.
constexpr uint8_t INPUT_ACTIVE = 0;
constexpr uint8_t INPUT_PRESENT = 1;
constexpr uint8_t INPUT_IDLE = 3;

float band_hz(int i) {
    return 20.0f * std::pow(2.0f, float(i) / 3.0f);
}

// Level in dBFS to a meter byte: 255 at full scale, 0.25 dB a step.
uint8_t level_byte(float db) {
    return uint8_t(std::clamp(std::lround(255 + 4 * db), 0L, 255L));
}
// Gain reduction in dB to a meter byte: 255 for none, 0.25 dB a step.
uint8_t gr_byte(float gr, float steps_per_db = 4) {
    return uint8_t(std::clamp(std::lround(255 - steps_per_db * gr), 0L, 255L));
}
// Level in dB to an analysis byte over a span: 255 at 0 dB, 0 at -span.
uint8_t span_byte(float db, float span) {
    return uint8_t(std::clamp(std::lround(255 * (1 + db / span)), 0L, 255L));
}

// Moves value toward target with separate rise and fall time constants (seconds).
float follow(float value, float target, float rise_s, float fall_s, double dt) {
    const float tau = target > value ? rise_s : fall_s;
    if (tau <= 0)
        return target;
    return value + (target - value) * float(1 - std::exp(-dt / tau));
}

float power_sum_db(const float* db, int n) {
    double p = 0;
    for (int i = 0; i < n; i++)
        p += std::pow(10.0, db[i] / 10.0);
    return p > 0 ? float(10 * std::log10(p)) : -100.0f;
}

// Five-band group of a one-third-octave band, by the default crossovers.
int group_of(int band) {
    const float f = band_hz(band);
    return f < 120 ? 0 : f < 300 ? 1 : f < 780 ? 2 : f < 2900 ? 3 : 4;
}

// Deterministic noise in -1..1 for a sample time (the scopes need noise that does not
// disturb the generator's sequence).
float hash_noise(double t) {
    const double x = std::sin(t * 12345.6789) * 43758.5453;
    return float(2 * (x - std::floor(x)) - 1);
}

} // namespace

tsMeterShape sim_meter_shape(const tcSettings& live) {
    // The parameters that shape the meters, by id.
    enum : uint16_t {
        AGC_IN = 0x3400,
        AGC_COMP_DRV = 0x340E,
        AGC_DENSITY_1 = 0x3446,
        MB_LIM_IN = 0x3500,
        FM_LIM_CLIP_DRV = 0x370C,
        L_R_DRIVE = 0x3408,
        BC80_DRV = 0x3520,
        FM_MULTIPLEXER = 0x370D, // 1 = mono
        INP_SOURCE = 0x3A02,
    };
    tsMeterShape s;
    s.drive_db = live.float_value(AGC_COMP_DRV);
    s.density = live.float_value(AGC_DENSITY_1);
    s.limit_db = live.float_value(PARAM_MB_LIM_DRIVE);
    s.clip_db = live.float_value(FM_LIM_CLIP_DRV);
    s.width_db = live.float_value(L_R_DRIVE);
    s.punch_db = live.float_value(BC80_DRV);
    s.processing = live.bool_value(AGC_IN) && live.bool_value(MB_LIM_IN);
    s.mono = live.int_value(FM_MULTIPLEXER) == 1;
    s.input_source = int(live.int_value(INP_SOURCE));
    s.insert = live.bool_value(PARAM_INSERT_ENABLE);
    return s;
}

void tcSimProgramme::tsHold::update(float level, double dt) {
    if (level >= db) {
        db = level;
        left_s = 1.5f;
    } else if (left_s > 0) {
        left_s -= float(dt);
    } else {
        db = std::max(level, db - 20 * float(dt));
    }
}

tcSimProgramme::tcSimProgramme(uint32_t seed) : m_rng(seed ? seed : 0x9E3779B9u) {
    new_song();
    // Start inside a song, not in the gap before it, and with settled averages.
    m_beat0 -= 4;
    for (int i = 0; i < 300; i++)
        step(0.01);
    for (float& l : m_loud)
        l = m_loud[1];
}

float tcSimProgramme::rnd() {
    // xorshift32: small, fast and the same on every platform.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return float(m_rng >> 8) / float(1u << 24);
}

float tcSimProgramme::rnd_pm() {
    return 2 * rnd() - 1;
}

void tcSimProgramme::new_song() {
    m_beat0 = m_t;
    m_bpm = 84 + 56 * rnd();
    m_song_end = m_t + 150 + 90 * rnd();
    m_song_db = -28 + 6 * rnd();
    m_song_tilt = 0.25f * rnd_pm();
    m_song_bass = 3 * rnd_pm();
    m_song_stereo = 0.2f + 0.2f * rnd();
    static const float keys[] = {41.2f, 43.7f, 46.2f, 49.0f, 51.9f, 55.0f, 58.3f, 61.7f};
    m_key_hz = keys[int(rnd() * 8) & 7];
}

void tcSimProgramme::advance(double dt) {
    while (dt > 1e-9) {
        const double d = std::min(dt, 0.01);
        step(d);
        dt -= d;
    }
}

void tcSimProgramme::step(double dt) {
    m_t += dt;
    if (m_t >= m_song_end)
        new_song();
    const tsMeterShape& sh = m_shape;
    const float density = std::clamp(sh.density, 0.0f, 100.0f);

    // Song gap: near silence, then the next song fades in over a moment.
    const double since = m_t - m_beat0;
    m_gap = since < 0.8 ? 0.02f : since < 1.5 ? float((since - 0.8) / 0.7) : 1.0f;

    // Beat transients: kick on 1 and 3, snare on 2 and 4, hi-hat on the eighths.
    const double beats = since * m_bpm / 60;
    const int beat = int(std::floor(beats)) & 3;
    const float frac = float(beats - std::floor(beats));
    m_kick = (beat & 1) == 0 ? std::exp(-frac * 9) : 0.0f;
    m_snare = (beat & 1) == 1 ? std::exp(-frac * 7) : 0.0f;
    const double eighths = beats * 2;
    m_hat = std::exp(-float(eighths - std::floor(eighths)) * 14);
    // Notes and syllables: every sixteenth gets an accent of its own, so the level never
    // sits still between the drum hits.
    const double sixteenths = beats * 4;
    const long note = long(std::floor(sixteenths));
    if (note != m_note) {
        m_note = note;
        m_accent = 8 * rnd() * std::sqrt(rnd());
    }
    const float accent = m_accent * std::exp(-float(sixteenths - double(note)) * 3);
    const float swell =
        2.5f * float(std::sin(2 * PI * beats / 32)) + 1.5f * float(std::sin(2 * PI * m_t / 37.0));

    // Input spectrum: a static balance that sums to the song's level, plus what moves.
    float shape[BANDS];
    for (int i = 0; i < BANDS; i++) {
        const float f = band_hz(i);
        shape[i] = -3.2f * (1 + m_song_tilt) * std::max(0.0f, std::log2(f / 300)) -
                   8 * std::max(0.0f, std::log2(45 / f)) + (f < 150 ? m_song_bass : 0);
    }
    const float norm = power_sum_db(shape, BANDS);
    const float sq = float(std::sqrt(dt));
    for (int i = 0; i < BANDS; i++) {
        const float f = band_hz(i);
        float& n = m_band_noise[i];
        n += -n * float(dt) / 0.3f + 2.5f * sq * rnd_pm();
        const float lk = std::log2(f / 60);
        const float ls = std::log2(f / 220);
        const float lh = std::log2(f / 3500);
        const float transient = 8 * m_kick * std::exp(-lk * lk) + accent +
                                6 * m_snare * (std::exp(-ls * ls) + 0.8f * std::exp(-lh * lh)) +
                                5 * m_hat * (f > 6000 ? 1.0f : 0.0f);
        m_in_band[i] = shape[i] - norm + m_song_db + swell + transient + n +
                       20 * std::log10(std::max(m_gap, 0.001f));
    }
    m_in_rms = power_sum_db(m_in_band, BANDS);
    m_in_peak = std::min(-0.5f, m_in_rms + 10 + 3 * m_kick);

    // Wideband AGC: rides the slow average toward the reference, frozen in the gaps.
    m_in_vu = follow(m_in_vu, m_in_rms, 0.3f, 0.3f, dt);
    if (m_in_rms > -45)
        m_in_slow = follow(m_in_slow, m_in_rms, 3, 3, dt);
    m_agc_gain = sh.processing ? std::clamp(-20 - m_in_slow, -12.0f, 12.0f) : 0.0f;

    // Five-band compressor: its gain reduction rises with drive and density and breathes
    // with the band's excursions above its own average.
    float group_level[5];
    float group_ref[5];
    for (int k = 0; k < 5; k++) {
        float lv[BANDS], rf[BANDS];
        int n = 0;
        for (int i = 0; i < BANDS; i++) {
            if (group_of(i) == k) {
                lv[n] = m_in_band[i];
                rf[n] = shape[i] - norm + m_song_db;
                n++;
            }
        }
        group_level[k] = power_sum_db(lv, n);
        group_ref[k] = power_sum_db(rf, n);
    }
    for (int k = 0; k < 5; k++) {
        const float excess = group_level[k] - group_ref[k];
        const float target =
            sh.processing ? std::max(0.0f, sh.drive_db * 0.5f + density * 0.05f + excess * 0.8f)
                          : 0.0f;
        m_comp_gr[k] = follow(m_comp_gr[k], std::min(target, 24.0f), 0.05f, 0.6f, dt);
        m_comp_hold[k].update(m_comp_gr[k], dt);
    }

    // 31-band limiter: transients above a band's levelled average (the AGC has taken the
    // phrase swells out), pushed by the limiter drive.
    for (int i = 0; i < BANDS; i++) {
        const float excess = m_in_band[i] - (shape[i] - norm + m_song_db + swell);
        const float target =
            sh.processing
                ? std::max(0.0f, excess * 0.8f + sh.limit_db * 0.3f + density * 0.01f - 2.5f)
                : 0.0f;
        m_lim_gr[i] = follow(m_lim_gr[i], std::min(target, 20.0f), 0.005f, 0.08f, dt);
    }

    // Final stages.
    const float clip_target = sh.processing
                                  ? std::max(0.0f, 0.5f + sh.clip_db * 0.35f + density * 0.012f +
                                                       (m_kick + m_snare) * 1.5f - 1)
                                  : 0.0f;
    m_clip_gr = follow(m_clip_gr, clip_target, 0, 0.05f, dt);
    m_bass_gr =
        follow(m_bass_gr, std::max(0.0f, sh.punch_db * (0.25f * m_kick + 0.05f)), 0, 0.1f, dt);
    m_hd_gr = follow(m_hd_gr, 0.5f * m_clip_gr + 0.5f * m_snare, 0.002f, 0.1f, dt);
    m_mpx_gr = follow(m_mpx_gr, std::max(0.0f, sh.clip_db * 0.1f + 0.3f * m_hat), 0, 0.05f, dt);

    // Output: dense presets hold it near their target, light ones let the music breathe.
    const float dyn = m_in_rms - m_in_slow;
    if (sh.processing) {
        const float target = -14 + sh.drive_db * 0.25f + density * 0.03f + sh.clip_db * 0.3f;
        m_out_rms = std::min(-1.0f, target + dyn * (1 - density / 110));
        const float crest = 9 - density * 0.05f - sh.clip_db * 0.5f + 2 * m_kick;
        m_out_peak = std::min(-0.3f, m_out_rms + std::max(1.0f, crest));
    } else {
        m_out_rms = m_in_rms;
        m_out_peak = std::min(0.0f, m_in_peak);
    }
    // Multiband processing lifts the top relative to the bass, the more so the denser.
    const float brighten = sh.processing ? density / 100 * 1.5f : 0.0f;
    for (int i = 0; i < BANDS; i++) {
        const float lift = brighten * std::max(0.0f, std::log2(band_hz(i) / 300));
        m_out_band[i] = m_in_band[i] + (m_out_rms - m_in_rms) - 0.5f * m_lim_gr[i] + lift;
    }

    // Stereo: the song's width scaled by the difference drive; the width limiter holds the
    // widest moments back.
    const float ratio = sh.mono ? 0.0f
                                : std::clamp(m_song_stereo * std::pow(10.0f, sh.width_db / 20) +
                                                 0.04f * m_band_noise[15] / 2.5f,
                                             0.0f, 0.95f);
    m_width_gr = follow(m_width_gr, std::clamp((ratio - 0.35f) * 10, 0.0f, 4.0f), 0.01f, 0.3f, dt);
    m_stereo = follow(m_stereo, ratio, 0.05f, 0.05f, dt);

    // Loudness at four integration times.
    const float taus[4] = {0.01f, 0.4f, 10, 30};
    const float l = m_out_rms - 0.7f;
    for (int j = 0; j < 4; j++)
        m_loud[j] = follow(m_loud[j], l, taus[j], taus[j], dt);

    // The level meters: input (peak, average), FM, HD and analog outputs, the insert loop's
    // send and return; left then right. Each bar is what its hold marker holds: a peak bar
    // rises at once and falls at a programme-meter rate, the VU bar keeps its own ballistics
    // and a peak reading never lies below the average of the same signal.
    const float side = 0.8f * m_stereo * float(std::sin(2 * PI * m_t / 5.3));
    const float hd_out = m_out_peak - 0.5f;
    const float loop = m_in_peak + m_agc_gain;
    const float sources[HOLDS / 2] = {
        m_in_peak, m_in_vu, m_out_peak, hd_out, m_out_peak - 2, loop, m_shape.insert ? loop : -100};
    const unsigned silent = silent_outputs();
    for (int m = 0; m < HOLDS / 2; m++) {
        const bool quiet = (silent & silent_bits(m)) != 0;
        for (int c = 0; c < 2; c++) {
            const int k = 2 * m + c;
            const float target = sources[m] + (c == 0 ? side : -side);
            float& bar = m_bar[k];
            if (quiet)
                bar = -100;
            else if (m == METER_INPUT_VU)
                bar = target;
            else
                bar = target >= bar ? target : std::max(target, bar - PEAK_FALL_DB_S * float(dt));
            if (m == METER_INPUT_PEAK && !quiet)
                bar = std::max(bar, m_in_vu + (c == 0 ? side : -side));
            m_hold[k].update(bar, dt);
        }
    }
}

float tcSimProgramme::out_level_at(float hz) const {
    const float p = std::clamp(3 * std::log2(std::max(hz, 1.0f) / 20), 0.0f, float(BANDS - 1));
    const int i = std::min(int(p), BANDS - 2);
    const float w = p - float(i);
    return m_out_band[i] * (1 - w) + m_out_band[i + 1] * w;
}

float tcSimProgramme::audio_sample(double t, float side) const {
    const double beats = (t - m_beat0) * m_bpm / 60;
    const int beat = int(std::floor(beats)) & 3;
    const float frac = float(beats - std::floor(beats));
    const float k = (beat & 1) == 0 ? std::exp(-frac * 9) : 0.0f;
    const float s = (beat & 1) == 1 ? std::exp(-frac * 7) : 0.0f;
    const double w = 2 * PI * m_key_hz;
    const float bass = 0.35f * float(std::sin(w * t)) + 0.12f * float(std::sin(2 * w * t + 1));
    const float kick = 0.6f * k * float(std::sin(2 * PI * (50 + 60 * k) * t));
    const float mids = 0.15f * float(std::sin(4 * w * t + 0.3 + side)) +
                       0.10f * float(std::sin(6 * w * t + 1.1 - side)) +
                       0.08f * float(std::sin(5.04 * w * t + 2));
    const float snare = 0.3f * s * hash_noise(t);
    return (bass + kick + mids + snare + 0.02f * hash_noise(t + 7)) * m_gap;
}

int tcSimProgramme::analysis_length(int view) {
    switch (view) {
    case VIEW_FM_FFT:
    case VIEW_FM_3D:
    case VIEW_HD_FFT:
    case VIEW_HD_3D:
        return SPECTRUM_BINS;
    case VIEW_MPX_FFT:
    case VIEW_MPX_3D:
        return MPX_BINS;
    case VIEW_FM_EFIELD:
    case VIEW_FM_SDR:
    case VIEW_HD_EFIELD:
    case VIEW_HD_SDR:
        return BAND_FRAME_LEN;
    case VIEW_ACLIP:
        return ACLIP_LEN;
    case VIEW_FM_SCOPE:
    case VIEW_MPX_SCOPE:
    case VIEW_HD_SCOPE:
        return SCOPE_SAMPLES;
    default:
        return 0; // loudness and stereo read meter bytes; HD-Sync comes from the GUIs
    }
}

// A real analyser's bins wander with the programme: neighbours move together and a bin keeps
// part of its last reading. White noise per bin and frame made the waterfall look like snow.
void tcSimProgramme::update_ripple(int bins, float depth_db) {
    float across = 0;
    for (int k = 0; k < bins; k++) {
        across = 0.9f * across + 0.1f * depth_db * 15 * rnd_pm();
        m_bin_ripple[k] = 0.6f * m_bin_ripple[k] + 0.4f * across;
    }
}

void tcSimProgramme::write_spectrum(uint8_t* dst, int bins, bool fm_band, float span_db) {
    update_ripple(bins, 1.5f);
    for (int k = 0; k < bins; k++) {
        const float f = 20 * std::pow(1000.0f, float(k) / float(bins - 1));
        float db = out_level_at(f) - 3 + m_bin_ripple[k] + 0.2f * rnd_pm();
        // FM audio stops at 15 kHz (the pilot sits above it); HD rolls off near 20 kHz.
        if (fm_band && f > 15000)
            db -= (f - 15000) / 100;
        else if (!fm_band && f > 16000)
            db -= (f - 16000) / 400;
        dst[k] = span_byte(db, span_db);
    }
    dst[0] &= 0xFE; // level data, not scope samples
}

void tcSimProgramme::write_mpx_spectrum(uint8_t* dst) {
    const float bin_hz = 96000.0f / MPX_BINS;
    const float side_db = 20 * std::log10(m_stereo * 1.4f + 0.02f);
    update_ripple(MPX_BINS, 1.2f);
    for (int k = 0; k < MPX_BINS; k++) {
        const float f = (float(k) + 0.5f) * bin_hz;
        float db;
        if (f < 15000) {
            db = out_level_at(std::max(f, 20.0f)) - 10; // L+R
        } else if (std::fabs(f - 19000) < bin_hz) {
            db = -21; // pilot at 9 % injection
        } else if (f >= 23000 && f <= 53000) {
            const float a = std::fabs(f - 38000); // L-R sidebands, carrier suppressed
            db = a < 100 ? -70 : out_level_at(std::max(a, 20.0f)) - 10 + side_db;
        } else if (f >= 54600 && f <= 59400) {
            const float a = std::fabs(f - 57000); // RDS, notched at its carrier
            db = a < 100 ? -60 : -38 - a / 240;
        } else {
            db = -73;
        }
        dst[k] = span_byte(db + m_bin_ripple[k] + 0.2f * rnd_pm(), 80);
    }
    dst[0] &= 0xFE;
}

void tcSimProgramme::write_band_frames(uint8_t* dst) {
    // Each frame catches a band somewhere in its short-term dynamics: mostly near its level, at
    // times well below it between beats. Bass and the top move most, with the kick and the
    // hats. The offset averages to zero, so the band's mean level stays where it is.
    for (int i = 0; i < BANDS; i++) {
        const float edge = std::fabs(float(i) - BANDS / 2.0f) / (BANDS / 2.0f);
        const float depth = 7 + 7 * edge;
        const float r = rnd();
        const float offset = depth * (1.0f / 3.0f - r * r);
        for (int j = 0; j < 16; j++) {
            const uint8_t b = span_byte(m_out_band[i] - 4 + offset + 0.8f * rnd_pm(), 50);
            dst[16 * i + j] = std::max<uint8_t>(b, 2); // 0 and 1 read as silence
        }
    }
    dst[0] &= 0xFE;
}

void tcSimProgramme::write_aclip(uint8_t* dst) {
    // Clip depth per frequency: the clipper works hardest in the presence region, and on the
    // kick when the bass is driven.
    const float activity = 2 + 2 * m_clip_gr;
    const float bass = std::clamp(m_shape.punch_db / 10, 0.0f, 1.5f);
    for (int k = 0; k < ACLIP_LEN; k++) {
        const float f = 20 * std::pow(1000.0f, float(k) / float(ACLIP_LEN - 1));
        const float p = std::log2(f / 3500);
        const float b = std::log2(f / 90);
        const float depth =
            -31 + activity * (std::exp(-p * p / 2) + 0.6f * bass * m_kick * std::exp(-b * b)) +
            0.8f * rnd_pm();
        dst[k] = span_byte(depth, 50);
    }
    dst[0] &= 0xFE;
}

void tcSimProgramme::write_scope(uint8_t* dst, int view) {
    const float drive = std::pow(10.0f, (m_out_rms + 14) / 20);
    for (int i = 0; i < SCOPE_SAMPLES; i++) {
        float y;
        if (view == VIEW_MPX_SCOPE) {
            // Composite: L+R, the 19 kHz pilot, L-R on the suppressed 38 kHz carrier.
            const double t = m_t + i / 192000.0;
            const float mono = audio_sample(t, 0) * drive;
            const float diff = audio_sample(t + 0.0003, 0.7f) * drive * m_stereo;
            y = 0.85f * std::tanh(mono + diff * float(std::sin(2 * PI * 38000 * t))) +
                0.09f * float(std::sin(2 * PI * 19000 * t));
        } else {
            // Programme at 25 kHz; the FM path is clipped harder than the HD path.
            const double t = m_t + i / 25000.0;
            const float gain = view == VIEW_HD_SCOPE ? 1.1f : 1.6f;
            y = std::tanh(audio_sample(t, 0) * drive * gain) *
                (view == VIEW_HD_SCOPE ? 0.85f : 0.93f);
        }
        dst[i] = uint8_t(int8_t(std::clamp(std::lround(y * 127), -128L, 127L)));
    }
    dst[0] |= 1; // scope samples
}

void tcSimProgramme::set_silence(double after_s, double for_s, unsigned outputs) {
    m_silence_after = after_s;
    m_silence_for = for_s;
    m_silence_outputs = outputs;
}

unsigned tcSimProgramme::silent_outputs() const {
    if (m_silence_after < 0 || m_t < m_silence_after)
        return 0;
    if (m_silence_for >= 0 && m_t >= m_silence_after + m_silence_for)
        return 0;
    return m_silence_outputs;
}

void tcSimProgramme::write_silence(uint8_t* msg) const {
    const unsigned silent = silent_outputs();
    // Pairs of level bars as build() writes them: levels then peak holds, left and right.
    static const int pair_ofs[HOLDS / 2] = {OFS_INPUT,      OFS_INPUT + 4,  OFS_OUTPUT,
                                            OFS_OUTPUT + 4, OFS_OUTPUT + 8, OFS_LOOP,
                                            OFS_LOOP + 4};
    for (int m = 0; m < HOLDS / 2; m++) {
        if (silent & silent_bits(m))
            std::memset(msg + pair_ofs[m], 0, 4);
    }
}

void tcSimProgramme::write_temperature(uint8_t* msg, float celsius) {
    uint32_t bits;
    std::memcpy(&bits, &celsius, sizeof bits);
    for (int i = 0; i < 4; i++)
        msg[OFS_TEMPERATURE + i] = uint8_t(bits >> (8 * i));
}

void tcSimProgramme::write_temperature_alarm(uint8_t* msg, bool alarm) {
    msg[OFS_TEMP_ALARM] = alarm ? 1 : 0;
}

void tcSimProgramme::write_test_level(uint8_t* msg, int db) {
    // Levels and gain reductions share the scale: 0.25 dB a step below 255.
    const uint8_t b = level_byte(float(db));
    std::memset(msg + OFS_INPUT, b, size_t(OFS_LOOP + 8 - OFS_INPUT));
    std::memset(msg + OFS_AGC_BARS, b, size_t(OFS_AGC_HOLDS + 5 - OFS_AGC_BARS));
    msg[OFS_AGC_WIDEBAND] = b;
    msg[OFS_LIMITER] = b;
    std::memset(msg + OFS_BAND_LAMPS, b, size_t(OFS_FINAL + 5 - OFS_BAND_LAMPS));
    write_temperature(msg, 40.0f);
}

int tcSimProgramme::build(uint8_t* out, uint8_t tag, int view, const tsSimClockFields& clock) {
    std::memset(out, 0, tcMeterRecv::MSG_SIZE);
    std::memcpy(out, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    out[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    out[tcMeterRecv::OFS_TAG] = tag;
    out[OFS_MODE] = 1; // non-zero: the dynamic-range meter takes this message

    out[OFS_YEAR] = uint8_t(clock.year - 2000);
    out[OFS_MONTH] = uint8_t(clock.month);
    out[OFS_DAY] = uint8_t(clock.day);
    out[OFS_HOUR] = uint8_t(clock.hour);
    out[OFS_MINUTE] = uint8_t(clock.minute);
    out[OFS_SECOND] = uint8_t(clock.second);
    const tsMeterShape& sh = m_shape;
    out[OFS_ANALOG_IN] = sh.input_source == 0 ? INPUT_ACTIVE : INPUT_PRESENT;
    out[OFS_DIGITAL_IN] = sh.input_source != 0 ? INPUT_ACTIVE : INPUT_PRESENT;
    out[OFS_INSERT_RETURN] = sh.insert ? INPUT_ACTIVE : INPUT_IDLE;
    out[OFS_NETWORK] = 1;
    out[OFS_TEMP_ALARM] = 0;
    out[OFS_SYNCED] = clock.synced ? 1 : 0;
    out[OFS_TIME_ZONE] = uint8_t(uint16_t(clock.time_zone) & 0xFF);
    out[OFS_TIME_ZONE + 1] = uint8_t(uint16_t(clock.time_zone) >> 8);
    auto put_u32 = [out](int ofs, uint32_t v) {
        for (int i = 0; i < 4; i++)
            out[ofs + i] = uint8_t(v >> (8 * i));
    };
    put_u32(OFS_SYNC_VALUE, clock.sync_value);
    put_u32(OFS_STATUS, 0);
    const float temperature = 41.5f + 2 * float(std::sin(2 * PI * m_t / 900)) +
                              std::clamp(sh.density, 0.0f, 100.0f) * 0.02f;
    uint32_t temp_bits;
    std::memcpy(&temp_bits, &temperature, sizeof temp_bits);
    put_u32(OFS_TEMPERATURE, temp_bits);

    // Level meters: left and right levels, then left and right peak holds, per pair.
    auto pair = [&](int ofs, int hold) {
        out[ofs] = level_byte(m_bar[hold]);
        out[ofs + 1] = level_byte(m_bar[hold + 1]);
        out[ofs + 2] = level_byte(m_hold[hold].db);
        out[ofs + 3] = level_byte(m_hold[hold + 1].db);
    };
    pair(OFS_INPUT, 0);
    pair(OFS_INPUT + 4, 2);
    pair(OFS_OUTPUT, 4);
    pair(OFS_OUTPUT + 4, 6);
    pair(OFS_OUTPUT + 8, 8);
    pair(OFS_LOOP, 10);
    if (sh.insert) {
        pair(OFS_LOOP + 4, 12);
    } // else the return carries no signal and reads 0

    // Gain reduction: five-band compressor with holds, the wideband AGC (shown at half
    // scale, so a byte covers its +/-12 dB), the limiter's average, the band lamps.
    for (int k = 0; k < 5; k++) {
        out[OFS_AGC_BARS + k] = gr_byte(m_comp_gr[k]);
        out[OFS_AGC_HOLDS + k] = gr_byte(m_comp_hold[k].db);
    }
    out[OFS_AGC_WIDEBAND] = gr_byte(12 - m_agc_gain);
    float lim_avg = 0;
    for (int i = 0; i < BANDS; i++) {
        out[OFS_BAND_LAMPS + i] = gr_byte(m_lim_gr[i]);
        lim_avg += m_lim_gr[i] / BANDS;
    }
    out[OFS_LIMITER] = gr_byte(lim_avg);
    // Final meter: the clipper in 0.05 dB steps (shown five times coarser), then the bass
    // clipper, the MPX limiter, the HD limiter and the stereo width limiter.
    out[OFS_FINAL] = gr_byte(m_clip_gr, 20);
    out[OFS_FINAL + 1] = gr_byte(m_bass_gr);
    out[OFS_FINAL + 2] = gr_byte(m_mpx_gr);
    out[OFS_FINAL + 3] = gr_byte(m_hd_gr);
    out[OFS_FINAL + 4] = gr_byte(m_width_gr);

    // Analysis meter bytes: loudness at 10 ms, 400 ms, 10 s and 30 s, the stereo ratio.
    for (int j = 0; j < 4; j++)
        out[OFS_LOUDNESS + j] = level_byte(m_loud[j]);
    out[OFS_STEREO] = uint8_t(std::clamp(std::lround(m_stereo * 255), 0L, 255L));

    const int n = analysis_length(view);
    out[tcMeterRecv::OFS_ANALYSIS_LEN] = uint8_t(n);
    out[tcMeterRecv::OFS_ANALYSIS_LEN + 1] = uint8_t(n >> 8);
    uint8_t* a = out + tcMeterRecv::FIXED_PART;
    switch (view) {
    case VIEW_FM_FFT:
    case VIEW_FM_3D:
        write_spectrum(a, SPECTRUM_BINS, true, 50);
        break;
    case VIEW_HD_FFT:
    case VIEW_HD_3D:
        write_spectrum(a, SPECTRUM_BINS, false, 50);
        break;
    case VIEW_MPX_FFT:
    case VIEW_MPX_3D:
        write_mpx_spectrum(a);
        break;
    case VIEW_FM_EFIELD:
    case VIEW_FM_SDR:
    case VIEW_HD_EFIELD:
    case VIEW_HD_SDR:
        write_band_frames(a);
        break;
    case VIEW_ACLIP:
        write_aclip(a);
        break;
    case VIEW_FM_SCOPE:
    case VIEW_MPX_SCOPE:
    case VIEW_HD_SCOPE:
        write_scope(a, view);
        break;
    default:
        break;
    }
    return tcMeterRecv::FIXED_PART + n <= tcMeterRecv::SHORT_MSG_SIZE ? tcMeterRecv::SHORT_MSG_SIZE
                                                                      : tcMeterRecv::MSG_SIZE;
}
