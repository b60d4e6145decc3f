#pragma once
// The record of the 23 global parameters (box-wide settings that no preset stores).
// Thread contract: all globals records share one process-wide lock (tcGlobals::globals_lock(),
// made by the first record); every per-id operation takes it and the change handler runs
// under it, so the handler must not wait for anything that waits for this lock.

#include "tcParamRecord.h"

#include <cstdint>
#include <functional>

class tcGlobals : public tcParamRecord {
public:
    // Called after a write changed a value: (id, source). Returns the handler's own status.
    // Set it before other threads write the record.
    using tfGlobalsChange = std::function<int(uint16_t id, uint8_t source)>;

    explicit tcGlobals(tfGlobalsChange handler = {});

    static tcMutex& globals_lock();
    void set_change_handler(tfGlobalsChange handler);

    // The maps by name (hold lock() while using them).
    MAP_INT* follow_flags() const { return m_follow_flags; }
    MAP_INT* hdpn_src() const { return m_hdpn_src; }
    MAP_INT* fm_freq() const { return m_fm_freq; }
    MAP_INT* fm_level() const { return m_fm_level; }
    MAP_BOOL* fm_test() const { return m_fm_test; }
    MAP_INT* analysis() const { return m_analysis; }
    MAP_BOOL* inp_fover() const { return m_inp_fover; }
    MAP_BOOL* tx_vpp() const { return m_tx_vpp; }
    MAP_INT* rmt_pw_in() const { return m_rmt_pw_in; }
    MAP_INT* rmt_pw_out() const { return m_rmt_pw_out; }
    MAP_BOOL* time_ampm() const { return m_time_ampm; }
    MAP_BOOL* delay_enable() const { return m_delay_enable; }
    MAP_INT* delay_samples() const { return m_delay_samples; }
    MAP_INT* hd_sync_mode() const { return m_hd_sync_mode; }
    MAP_INT* hd_sync_freq() const { return m_hd_sync_freq; }
    MAP_INT* hd_sync_speed() const { return m_hd_sync_speed; }
    MAP_FLOAT* hd_sync_offset() const { return m_hd_sync_offset; }
    MAP_BOOL* rds_enable() const { return m_rds_enable; }
    MAP_FLOAT* rds_level() const { return m_rds_level; }
    MAP_BOOL* mpx_stream_enable() const { return m_mpx_stream_enable; }
    MAP_INT* mpx_mc_addr() const { return m_mpx_mc_addr; }
    MAP_INT* mpx_mc_port() const { return m_mpx_mc_port; }
    MAP_INT* mpx_pkt_type() const { return m_mpx_pkt_type; }

protected:
    void changed(uint16_t id, uint8_t source) override;

private:
    tfGlobalsChange m_handler;

    MAP_INT* m_follow_flags;
    MAP_INT* m_hdpn_src;
    MAP_INT* m_fm_freq;
    MAP_INT* m_fm_level;
    MAP_BOOL* m_fm_test;
    MAP_INT* m_analysis;
    MAP_BOOL* m_inp_fover;
    MAP_BOOL* m_tx_vpp;
    MAP_INT* m_rmt_pw_in;
    MAP_INT* m_rmt_pw_out;
    MAP_BOOL* m_time_ampm;
    MAP_BOOL* m_delay_enable;
    MAP_INT* m_delay_samples;
    MAP_INT* m_hd_sync_mode;
    MAP_INT* m_hd_sync_freq;
    MAP_INT* m_hd_sync_speed;
    MAP_FLOAT* m_hd_sync_offset;
    MAP_BOOL* m_rds_enable;
    MAP_FLOAT* m_rds_level;
    MAP_BOOL* m_mpx_stream_enable;
    MAP_INT* m_mpx_mc_addr;
    MAP_INT* m_mpx_mc_port;
    MAP_INT* m_mpx_pkt_type;
};

// The globals record with the product's texts: the HD delay in samples, the HD sync frequency
// in MHz and the multicast address as a dotted quad.
class GLOBALS : public tcGlobals {
public:
    using tcGlobals::tcGlobals;

    // "Delay Samples": "OFF" for 0, "480000" from 480000 up, else the number.
    // "HD Sync Freq": "%3.1f MHz" of the value / 10, clamped to 88.1 .. 107.9 MHz.
    tcGString value_text(uint16_t id, uint32_t v) const override;
    // "MPX Stream MC ADDR": the current address as a dotted quad; others as value_text.
    tcGString current_text(uint16_t id) const override;

    // The HD delay as time: "OFF", "10.0000S" from 480000 samples up, else seconds "%8.6f"
    // at 48 kHz.
    static tcGString delay_time_text(uint32_t samples);
};
