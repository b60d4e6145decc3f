#pragma once
// A generic plot frame: gutters around a plot area, a left (or right) and a bottom axis with
// ticks, grid lines and labels, and a cached picture that is rebuilt only when marked.

#include "tcGuiObject.h"

#include <QPixmap>
#include <vector>

struct tsGraphTick {
    enum { MAJOR = 1, MINOR = 2, LINE = 4, LABEL = 8 };
    double value = 0.0;
    int flags = 0;
    QString label;
    int pixel = 0;
};

// Maps values to pixels along one axis of S pixels.
struct tsGraphAxis {
    enum teKind { LINEAR_UP = 0, LOG = 1, LINEAR_RIGHT = 2 };
    QString title;
    int kind = LINEAR_UP;
    int size = 100;
    double lo = 0.0, hi = 1.0;
    std::vector<tsGraphTick> ticks;

    int to_pixel(double v) const;
    double to_value(double p) const;
    // Recomputes each tick's pixel; ticks outside 0 .. size lose their flags.
    void place_ticks();
};

class tcGuiGraph : public tcGuiObject {
public:
    struct tsColours {
        QColor plot_bg{Qt::black};
        QColor gutter_fg{Qt::white};
        QColor gutter_bg{Qt::black};
        QColor axis_major{192, 192, 192};
        QColor axis_minor{96, 96, 96};
    };

    tcGuiGraph(tcBench* bench, teGuiType type, const QString& name);
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    void paint(QPainter& p) override;

    QRect plot_rect() const; // relative to the object
    int gutter_left() const { return m_gl; }
    int gutter_right() const { return m_gr; }
    int gutter_top() const { return m_gt; }
    int gutter_bottom() const { return m_gb; }
    const tsGraphAxis& left_axis() const { return m_left; }
    const tsGraphAxis& bottom_axis() const { return m_bottom; }
    void set_title(const QString& title) {
        m_title = title;
        mark_redraw();
    }
    void set_clip(bool on) { m_clip = on; }
    bool clip() const { return m_clip; }
    // Uses the axis on the right instead of the left.
    void set_right_axis(bool on) { m_right_axis = on; }
    void mark_redraw() { m_redraw = true; }
    // Rebuilds the cached picture if marked (without drawing it).
    void refresh_cache();
    const QPixmap& cache() const { return m_cache; }
    int radius() const { return m_radius; }
    const tsColours& graph_colours() const { return m_c; }

protected:
    // Sizes the axes to the plot area and places their ticks.
    virtual void setup_axes();
    // Draws the content between the background and the grid (the area fill) and above it.
    virtual void draw_fill(QPainter& p) { (void)p; }
    virtual void draw_curves(QPainter& p) { (void)p; }
    void draw_grid(QPainter& p, bool major);
    void draw_background(QPainter& p);

    int m_gl = 30, m_gr = 30, m_gt = 15, m_gb = 20;
    int m_radius = 0;
    tsColours m_c;
    QString m_title;
    tsGraphAxis m_left, m_bottom;
    bool m_right_axis = false;
    bool m_clip = false;
    bool m_redraw = true;
    QPixmap m_cache;
};
