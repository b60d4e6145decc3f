#pragma once
// Frequency-response plot of the parametric equaliser ("eq_graph") with draggable handles:
// handle 0 the low shelf, 1 and 2 bells 1 and 2, 3 the high shelf. Responses are recomputed
// lazily at the next paint after a change.
//
// Thread contract: GUI thread only.

#include "tcGuiGraph.h"

#include <QGradientStops>
#include <QImage>
#include <vector>

class tcGuiEqGraph : public tcGuiGraph {
public:
    static constexpr int HANDLES = 4;
    static constexpr const char* DEFAULT_GRADIENT =
        "0.0,C00000C0;0.33,C0C000C0;0.66,00C000C0;1.00,0000C0C0";
    static constexpr double LIFT_LIMIT = 14.0;
    enum teHook { HOOK_SELECT, HOOK_FREQ, HOOK_LIFT, HOOK_WIDTH, HOOK_ENABLE, HOOK_COUNT };
    using tfEqHook = void (*)(void* ctx, int id, int handle, double value);

    struct tsBell {
        float freq, width, lift;
        uint8_t enabled;
    };
    struct tsShelf {
        float freq, lift;
        uint8_t enabled;
    };

    // Responses in dB at f.
    static double bell_db(double f, double f0, double width, double lift);
    static double low_shelf_db(double f, double fs, double lift);
    static double high_shelf_db(double f, double fs, double lift);

    explicit tcGuiEqGraph(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool takes_wheel() const override { return true; }
    bool takes_double_click() const override { return true; }
    bool takes_keys() const override { return true; }
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    void drag(int x, int y, int flags) override;
    void wheel(int steps, int flags) override;
    void double_click(int x, int y) override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    void set_hook(teHook which, tfEqHook hook) { m_hooks[which] = hook; }

    void set_bell(int i, float freq, float width, float lift, bool enabled, bool repaint);
    void set_bell_freq(int i, float hz, bool repaint);
    void set_bell_lift(int i, float db, bool repaint);
    void set_shelf(int j, float freq, float lift, bool enabled, bool repaint);
    void set_shelf_freq(int j, float hz, bool repaint);
    void set_shelf_lift(int j, float db, bool repaint);
    void set_sum(bool on);
    void select(int handle);

    const tsBell& bell(int i) const { return m_bells[i & 3]; }
    const tsShelf& shelf(int j) const { return m_shelves[j & 1]; }
    bool sum() const { return m_sum; }
    int selected() const { return m_sel; }
    const std::vector<int>& order() const { return m_order; }
    int thumbsize() const { return m_thumb; }
    bool dragging() const { return m_drag; }
    // The handle's point and hit rectangle (object coordinates).
    QPoint handle_point(int h) const;
    QRect hit_rect(int h) const { return m_hit[h & 3]; }
    // Frequency, lift and enabled flag of a handle's section.
    double handle_freq(int h) const;
    double handle_lift(int h) const;
    bool handle_enabled(int h) const;
    QColor handle_colour(int h) const;
    // Recomputes the responses if out of date; then the arrays below are current.
    void update_responses();
    // Per plot column: dB of a handle's section, of the sum; plot rows of the same.
    const std::vector<float>& section_db(int h) const { return m_db[h & 3]; }
    const std::vector<float>& sum_db() const { return m_db[HANDLES]; }
    const std::vector<int>& section_rows(int h) const { return m_rows[h & 3]; }
    const std::vector<int>& sum_rows() const { return m_rows[HANDLES]; }
    double column_freq(int i) const {
        return i >= 0 && i < int(m_freqs.size()) ? m_freqs[size_t(i)] : 0.0;
    }

protected:
    void setup_axes() override;
    void draw_fill(QPainter& p) override;
    void draw_curves(QPainter& p) override;

private:
    void changed(bool repaint);
    void update_hits();
    void set_handle(int h, double freq, double lift);
    void call(teHook which, int handle, double value);
    double section_response(int h, double f) const;
    int handle_at(int lx, int ly) const; // −1 none

    tsBell m_bells[4];
    tsShelf m_shelves[2];
    bool m_sum = false;
    int m_thumb = 0;
    int m_sel = 0;
    std::vector<int> m_order{3, 2, 1};
    bool m_drag = false;
    bool m_stale = true;
    QRect m_hit[HANDLES];
    struct tsColourSet {
        QColor peq[4];
        QColor seq[2];
        QColor thumb{Qt::white};
        QGradientStops gradient;
    } m_ec;
    std::vector<double> m_freqs;
    std::vector<float> m_db[HANDLES + 1];
    std::vector<int> m_rows[HANDLES + 1];
    QImage m_grad; // the gradient across the plot
    tfEqHook m_hooks[HOOK_COUNT] = {};
};
