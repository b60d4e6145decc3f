#pragma once
// Bar meters ("meter"): up to the channel capacity of bars on one of twelve scales, with peak
// segments. Each bar is two pictures rendered once at load (section 0 lit, section 1 unlit);
// a level update repaints only the bar rectangles, and only when a byte changed.
//
// Thread contract: GUI thread only. set_max_chans before the skin is loaded.

#include "tcGuiObject.h"
#include "tcTextCache.h"

#include <QPixmap>
#include <cstdint>
#include <vector>

class tcGuiMeter : public tcGuiObject {
public:
    enum teStyle {
        VU30,
        VU40,
        VU60,
        VUFS30,
        VUFS40,
        VUFS60,
        GR15,
        GR20,
        GR30,
        MOD150,
        VU30D4,
        PROG256,
        STYLE_COUNT
    };
    static constexpr int LABELS = 11;

    // The channel capacity of meters created from now on (process-wide; default 2).
    static void set_max_chans(int n);
    static int max_chans();
    static int style_from_name(const char* name); // −1 when unknown
    static const char* style_name(int style);
    // Range of a dB style (dB), 150 for MOD150, 0 for PROG256.
    static int style_range(int style);
    static bool is_gr(int style) { return style == GR15 || style == GR20 || style == GR30; }

    explicit tcGuiMeter(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    void paint(QPainter& p) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    // One byte per channel each (count() bytes); overloads reduce to 0 or 1. Repaints only
    // what changed; nothing happens while hidden.
    void set_levels(const uint8_t* levels, const uint8_t* peaks, const uint8_t* overloads);
    void reset();
    // The processor link went up or down: the level parts are drawn only while it is up.
    void slot_coproc_connect(bool up);
    bool link_up() const { return m_link; }
    void set_gr_peak(bool on) { m_d.gr_peak = on; }

    int style() const { return m_d.style; }
    int capacity() const { return m_cap; }
    int count() const { return m_d.count; }
    bool vertical() const { return m_d.vertical; }
    int offset(uint8_t b) const { return m_table[b]; }
    QPoint label_pos(int k) const { return m_label_pos[k]; }
    const QString& label(int k) const { return m_labels[k]; }
    uint8_t level(int ch) const { return m_ch[size_t(ch)].level; }
    uint8_t peak(int ch) const { return m_ch[size_t(ch)].peak; }
    uint8_t overload(int ch) const { return m_ch[size_t(ch)].ovr; }
    QRect bar_rect(int ch) const { return m_ch[size_t(ch)].bar; }
    QRect ovr_rect(int ch) const { return m_ch[size_t(ch)].ovr_rect; }
    bool labels_on() const { return m_d.labels; }
    bool opaque_over(const QRect& r) const override;

private:
    void build_tables();
    struct tsChannel {
        QRect bar;      // relative to the object
        QRect ovr_rect; // relative to the object
        uint8_t level = 0, peak = 0, ovr = 0;
        QPixmap lit, unlit;
        bool opaque = false; // both pictures without alpha
    };
    // The stretch [a, b) of a bar (rows from its top, or columns from its left) that a level
    // lights, and that the peak segment of a peak byte covers; empty when none is drawn.
    int bar_len(const tsChannel& c) const;
    void lit_span(const tsChannel& c, uint8_t level, int& a, int& b) const;
    void peak_span(const tsChannel& c, uint8_t peak, int& a, int& b) const;
    QRect span_rect(const tsChannel& c, int a, int b) const;
    struct tsData {
        int style = VU30;
        int count = 2;
        bool vertical = true, clip = false, ticks = true, nopeak = false;
        int peakh = 5;
        bool gr_peak = false;
        bool labels = false;
        QString bar_image, ovr_image;
    } m_d;
    int m_cap;
    std::vector<tsChannel> m_ch;
    int m_table[256] = {};
    QPoint m_label_pos[LABELS];
    QString m_labels[LABELS];
    tcTextCache m_label_text[LABELS]; // laid out once, not on every paint
    bool m_link = false;
    std::vector<QRect> m_dirty_scratch; // reused by set_levels: no allocation per update
};
