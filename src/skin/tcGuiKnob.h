#pragma once
// A rotary knob ("knob"): a frame strip ("kimage") showing the value and an optional ring of
// 21 LEDs ("limage", section i lights bit i of a 24-bit mask; LED k is bit k + 2).
// Input handling (drag, wheel, keys, encoder) is kept apart from drawing.

#include "tcGuiObject.h"

#include <cstdint>

class tcGuiKnob : public tcGuiObject {
public:
    enum teRing { SIMPLE, RING_DOT, RING_BAR, RING_REBAR, RING_SPREAD, RING_Q, RING_PAN };
    static constexpr int LEDS = 21;

    explicit tcGuiKnob(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool takes_wheel() const override { return true; }
    bool takes_keys() const override { return !encoder_mode(); }
    // A double click (or Enter) asks the owner for a typed value.
    bool takes_double_click() const override { return true; }
    void double_click(int x, int y) override;
    bool flag_query() const override { return encoder_mode(); }
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    void drag(int x, int y, int flags) override;
    void wheel(int steps, int flags) override;
    void key(int x, int y, int code) override;
    int encoder_step(int n) override;
    void set_value(int v) override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    // Moves the value by d; repaints and reports when it changed.
    virtual void step(int d);
    void set_ring(int ring);
    int ring() const { return m_d.ring; }
    // LED mask of the value (bits 2..22).
    uint32_t led_mask() const { return m_leds; }
    static uint32_t ring_mask(int ring, int value, int min, int max);
    static int ring_from_name(const char* name); // −1 for an unknown name
    void set_coarse(bool on) { m_coarse = on; }
    // What a drag with these modifier flags moves by a pixel: "×1", "×5" (Shift, coarse) or
    // "FINE" (Control: one step a move). Shown on the knob while it is dragged.
    static QString step_label(int flags);
    // The label shown now; empty while the knob is not being dragged.
    QString drag_step_label() const {
        return m_drag_flags < 0 ? QString() : step_label(m_drag_flags);
    }
    // Frame-strip section for a position p of 0..range.
    static int section_of(int p, int range, int sections);

protected:
    tcGuiKnob(tcBench* bench, teGuiType type, const QString& name);
    void update_ring();
    void draw_strip(QPainter& p, int position, int range);
    struct tsData {
        int ring = SIMPLE;
        QString kimage, limage, timage;
    } m_d;
    tcGuiImage* m_kimg = nullptr;
    tcGuiImage* m_limg = nullptr;
    uint32_t m_leds = 0;
    QPoint m_last;
    bool m_coarse = false;
    int m_drag_flags = -1; // the modifier flags of the drag under way, −1 when none
};

// A knob that selects one of N texts ("knombo"), with a preview that waits for confirmation
// ("needack") or commits at once, optional wrap-around ("rollover") and a preview timeout.
class tcGuiKnombo : public tcGuiKnob {
public:
    explicit tcGuiKnombo(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool takes_escape() const override { return true; }
    // A choice is picked by stepping, not typed.
    bool takes_double_click() const override { return false; }
    void release(int x, int y) override;
    void key(int x, int y, int code) override;
    int encoder_push(bool pressed) override;
    void tick() override;
    void set_value(int v) override { commit(v, false); }
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    void step(int d) override;

    void set_choices(const QStringList& choices);
    const QStringList& choices() const { return m_choices; }
    int count() const { return int(m_choices.size()); }
    int committed() const { return m_committed; }
    int preview() const { return m_preview; }
    void commit(int index, bool notify);
    bool rollover() const { return m_k.rollover; }
    bool needack() const { return m_k.needack; }
    bool timer_running() const;
    // Tick-mark spacing (in strip sections) for n choices.
    static int tick_spacing(int n);

private:
    struct tsKnombo {
        bool rollover = false;
        bool needack = false;
    } m_k;
    QStringList m_choices;
    int m_committed = 0;
    int m_preview = 0;
    tcGuiImage* m_timg = nullptr;
    // Deadline of the preview on the program tick base; 0 = not running.
    bool m_timer_on = false;
    uint32_t m_timer_start = 0;
};
