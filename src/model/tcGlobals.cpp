/*
 * Binds the members of the globals record to their parameter ids and turns some raw values into
 * display text. tcGlobals passes its table and one shared lock to the base record and forwards
 * changes to a replaceable handler; GLOBALS overrides the text methods for the ids that need their
 * own format and leaves the rest to the base.
 */
#include "tcGlobals.h"

namespace {

// 480000 samples at 48000 per second make 10 seconds.
constexpr uint32_t k_delay_max_samples = 480000;
constexpr uint32_t k_delay_sample_rate = 48000;
constexpr uint32_t k_hd_sync_freq_min = 881;  // 88.1 MHz
constexpr uint32_t k_hd_sync_freq_max = 1079; // 107.9 MHz

} // namespace

// Left undestroyed so that a record destroyed late during program exit can still take it.
tcMutex& tcGlobals::globals_lock() {
    // Made by the first globals record and never destroyed (see tcSettings::settings_lock).
    static tcMutex* lock = new tcMutex;
    return *lock;
}

// The base is built first, so the table and lock are in place before the members below are bound.
tcGlobals::tcGlobals(tfGlobalsChange handler)
    : tcParamRecord(tcParamTable::globals(), globals_lock()), m_handler(std::move(handler)) {
    m_follow_flags = int_map(0x0200);
    m_hdpn_src = int_map(0x0201);
    m_fm_freq = int_map(0x0202);
    m_fm_level = int_map(0x0203);
    m_fm_test = bool_map(0x0204);
    m_analysis = int_map(0x0205);
    m_inp_fover = bool_map(0x0206);
    m_tx_vpp = bool_map(0x0207);
    m_rmt_pw_in = int_map(0x0400);
    m_rmt_pw_out = int_map(0x0401);
    m_time_ampm = bool_map(0x0500);
    m_delay_enable = bool_map(0x1000);
    m_delay_samples = int_map(0x1001);
    m_hd_sync_mode = int_map(0x1002);
    m_hd_sync_freq = int_map(0x1003);
    m_hd_sync_speed = int_map(0x1004);
    m_hd_sync_offset = float_map(0x1005);
    m_rds_enable = bool_map(0x1100);
    m_rds_level = float_map(0x1101);
    m_mpx_stream_enable = bool_map(0x1200);
    m_mpx_mc_addr = int_map(0x1201);
    m_mpx_mc_port = int_map(0x1202);
    m_mpx_pkt_type = int_map(0x1203);
}

void tcGlobals::set_change_handler(tfGlobalsChange handler) {
    tcMutexLocker hold(lock());
    m_handler = std::move(handler);
}

void tcGlobals::changed(uint16_t id, uint8_t source) {
    // An empty handler is allowed; the change then goes unannounced.
    if (m_handler)
        m_handler(id, source);
}

// ---- GLOBALS

tcGString GLOBALS::value_text(uint16_t id, uint32_t v) const {
    switch (id) {
    case GPARAM_DELAY_SAMPLES:
        if (v == 0)
            return tcGString("OFF");
        if (v >= k_delay_max_samples)
            return tcGString("480000");
        return tc_format("%u", v);
    case GPARAM_HD_SYNC_FREQ:
        // Raw values are tenths of a MHz, limited for display only: 0 shows as 88.1 MHz, 950 as
        // 95.0 MHz and 1200 as 107.9 MHz. The stored value is untouched.
        v = v < k_hd_sync_freq_min ? k_hd_sync_freq_min : v;
        v = v > k_hd_sync_freq_max ? k_hd_sync_freq_max : v;
        return tc_format("%3.1f MHz", double(v) / 10.0);
    default:
        return tcGlobals::value_text(id, v);
    }
}

tcGString GLOBALS::current_text(uint16_t id) const {
    if (id == GPARAM_MPX_MC_ADDR) {
        const uint32_t a = current(id);
        // The highest byte comes first: 0xEF000001 reads 239.0.0.1.
        return tc_format("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    }
    return tcGlobals::current_text(id);
}

tcGString GLOBALS::delay_time_text(uint32_t samples) {
    if (samples == 0)
        return tcGString("OFF");
    // At or above the limit the text is fixed, eight characters wide like the seconds below.
    if (samples >= k_delay_max_samples)
        return tcGString("10.0000S");
    // 72000 samples give "1.500000".
    return tc_format("%8.6f", double(samples) / double(k_delay_sample_rate));
}
