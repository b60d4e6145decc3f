/*
 * Keeps a meter's skin settings in m_d and its running data in m_st, one state for each side and
 * channel. Levels and peaks arrive as bytes through set_meter_level(); paint() is given no levels,
 * so it depends on what the object holds at that time. The accessors that take a side or channel
 * mask it with & 1, so they cannot index outside the two-entry arrays: 2 reads entry 0.
 */
#pragma once
// Dynamic-range meter ("drmeter"): input and output bars for two channels with running
// averages, peak hold with timed fall-off (8.8 fixed point), and numeric read-outs.
//
// Thread contract: GUI thread only.

#include "tcGuiObject.h"

#include <QPixmap>
#include <cstdint>
#include <vector>

class tcGuiMeterDynRange : public tcGuiObject {
public:
    enum teMode { NONE = 0, DR = 1, VU = 2, LEVEL = 3, STATICDR = 4, STATICVU = 5 };
    enum teSide { IN = 0, OUT = 1 };
    static constexpr int LABELS = 11;
    // This is also the queue size in each of the four tsSideState entries, so it costs 4 * 4096 =
    // 16384 bytes in every meter, whatever average the skin asks for.
    static constexpr int MAX_AVG = 4096; // longest running average the skin may ask for

    static void set_max_chans(int n);
    static int max_chans();
    static int mode_from_name(const char* name); // case-insensitive; unknown gives DR
    // The 8.8 fall per call for a bleed time (clamped to 1 .. 30000 ms).
    static uint16_t bleed_coeff(int ms);

    explicit tcGuiMeterDynRange(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    void paint(QPainter& p) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    // C++ does not enforce the [2] in these parameters, so callers must take care to pass arrays
    // with one byte per channel.
    void set_meter_level(uint8_t marker, const uint8_t in_levels[2], const uint8_t in_peaks[2],
                         const uint8_t out_levels[2], const uint8_t out_peaks[2]);
    void reset();
    void slot_coproc_connect(bool up);
    bool link_up() const { return m_link; }

    // Skin setters.
    void xml_set_range(double db);
    void xml_set_vurange(double db);
    void xml_set_hold(int ms);
    void xml_set_ipk_bleed(int ms);
    void xml_set_opk_bleed(int ms);
    void xml_set_avgsize(int n);
    void xml_set_mode(int side, int mode) { m_d.mode[side & 1] = mode; }

    double range() const { return m_d.range; }
    double vurange() const { return m_d.vurange; }
    int hold_ms() const { return m_d.hold; }
    int avgsize() const { return m_d.avgsize; }
    int mode(int side) const { return m_d.mode[side & 1]; }
    int count() const { return m_d.count; }
    uint16_t coeff(int side) const { return m_d.coeff[side & 1]; }
    uint16_t held_peak(int side, int ch) const { return m_st[side & 1][ch & 1].peak; }
    uint16_t average(int side, int ch) const { return m_st[side & 1][ch & 1].avg; }
    // A uint8_t argument cannot leave the 256-entry tables, so no range check is needed here or in
    // vu_offset().
    int dr_offset(uint8_t b) const { return m_dr[b]; }
    int vu_offset(uint8_t b) const { return m_vu[b]; }
    // k is not checked, here or in label_y(): it must lie in 0 .. LABELS - 1.
    const QString& label(int k) const { return m_labels[k]; }
    int label_y(int k) const { return m_label_y[k]; }
    // Read-out texts as last drawn ("%0.1f" or "---").
    const QString& readout(int side) const { return m_readout[side & 1]; }
    int call_count() const { return m_calls; }

private:
    struct tsSideState {
        // In 8.8 form the high byte is the whole level and the low byte its fraction, so a fall of
        // less than 256 per call still adds up instead of being rounded away.
        uint16_t peak = 0, avg = 0;
        uint32_t peak_time = 0;
        uint8_t queue[MAX_AVG];
        int q_len = 0, q_head = 0;
        // A full queue sums to at most 4096 * 255 = 1044480, well within 32 bits.
        uint32_t q_sum = 0;
    };
    struct tsText {
        QRect r;
        QColor colour;
        const tsSkinFont* font = nullptr;
        int align = 0;
    };
    void update_side(int side, int ch, uint8_t level, uint8_t peak);
    void update_readouts();
    void draw_bar(QPainter& p, int side, int ch);
    struct tsData {
        int count = 2;
        QRect bkg[2], inp[2], out[2];
        QString img_bkg, img_inp, img_out;
        double range = 20.0, vurange = 40.0;
        bool ticks = true, invert = false, combine = false;
        int mode[2] = {DR, DR};
        int hold = 500;
        int bleed[2] = {3000, 3000};
        // 0x0888 is 2184, or about 8.53 levels per call in 8.8 form, so a fall from 255 to 0 takes
        // about 30 calls.
        uint16_t coeff[2] = {0x0888, 0x0888};
        int avgsize = 30;
        tsText cal, txt[2];
    } m_d;
    tsSideState m_st[2][2];
    QPixmap m_pm[3][2]; // bkg, inp, out per channel
    int m_dr[256] = {}, m_vu[256] = {};
    int m_label_y[LABELS] = {};
    QString m_labels[LABELS];
    QString m_readout[2];
    tcTextCache m_label_text[LABELS], m_readout_text[2]; // laid out once, not on every paint
    uint8_t m_marker = 0;
    bool m_link = false;
    int m_calls = 0;
    uint32_t m_report_tick = 0;
};
