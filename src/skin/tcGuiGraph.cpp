/*
 * Maps values to pixels along two axes and composes gutters, grid, labels and titles into a pixmap
 * that paint() copies out. Derived classes add their content through draw_fill() and
 * draw_curves(). after_load() runs setup_axes() before any drawing, because the grid uses the
 * stored tick pixels. Later changes show only after mark_redraw(); altered axes or gutters also
 * need setup_axes() again.
 */
#include "tcGuiGraph.h"

#include "tcBench.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// "Round" here means add one half and truncate.
int rnd(double v) {
    // Truncation goes towards zero, so 2.5 gives 3 but -1.4 gives 0: positions just before the
    // start land on it.
    return int(v + 0.5);
}
} // namespace

// Pixel 0 is lo for LOG and LINEAR_RIGHT but hi for LINEAR_UP, as y grows downwards. With size
// 300, LOG from 20 to 20000 puts 200 at 100; LINEAR_UP from 0 to 100 puts 25 at 300 - 75 = 225.
// Results are not clamped.
int tsGraphAxis::to_pixel(double v) const {
    const double S = size;
    switch (kind) {
    case LOG:
        // The logarithm needs a positive ratio and the division a non-empty range; otherwise the
        // start of the axis is returned.
        if (v <= 0.0 || lo <= 0.0 || hi <= lo)
            return 0;
        return rnd(std::log10(v / lo) * S / std::log10(hi / lo));
    case LINEAR_RIGHT:
        return hi == lo ? 0 : rnd((v - lo) / (hi - lo) * S);
    default:
        return hi == lo ? size : size - rnd((v - lo) / (hi - lo) * S);
    }
}

// The inverse of to_pixel() without the rounding: pixel 225 in the linear example gives 25 again.
// A size of 0 counts as 1 to avoid dividing by zero.
double tsGraphAxis::to_value(double p) const {
    const double S = size > 0 ? size : 1;
    switch (kind) {
    case LOG:
        return lo * std::pow(10.0, p * std::log10(hi / lo) / S);
    case LINEAR_RIGHT:
        return lo + p / S * (hi - lo);
    default:
        return lo + (S - p) / S * (hi - lo);
    }
}

void tsGraphAxis::place_ticks() {
    for (tsGraphTick& t : ticks) {
        t.pixel = to_pixel(t.value);
        // A tick exactly at size is kept. Cleared flags are not restored, so ticks need filling in
        // again before placing them on new limits.
        if (t.pixel < 0 || t.pixel > size)
            t.flags = 0;
    }
}

tcGuiGraph::tcGuiGraph(tcBench* bench, teGuiType type, const QString& name)
    : tcGuiObject(bench, type, name) {}

void tcGuiGraph::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiGraph*>(&src)) {
        m_radius = s->m_radius;
        m_c = s->m_c;
        m_title = s->m_title;
    }
}

QRect tcGuiGraph::plot_rect() const {
    // Gutters wider than the object give an empty area: 50 wide with 30 on both sides is 0, not
    // -10.
    return QRect(m_gl, m_gt, qMax(0, m_p.w - m_gl - m_gr), qMax(0, m_p.h - m_gt - m_gb));
}

void tcGuiGraph::setup_axes() {
    const QRect pr = plot_rect();
    m_left.size = pr.height();
    m_bottom.size = pr.width();
    m_left.place_ticks();
    m_bottom.place_ticks();
}

void tcGuiGraph::after_load() {
    tcGuiObject::after_load();
    setup_axes();
    m_redraw = true;
}

void tcGuiGraph::draw_background(QPainter& p) {
    const QRect all(0, 0, m_p.w, m_p.h);
    p.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    p.setPen(Qt::NoPen);
    p.setBrush(m_c.gutter_bg);
    p.drawRoundedRect(all, m_radius, m_radius);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(plot_rect(), m_c.plot_bg);
    if (!m_title.isEmpty()) {
        const tsSkinFont* f = bench() ? bench()->heading_font() : nullptr;
        if (f)
            p.setFont(f->font);
        p.setPen(m_c.gutter_fg);
        p.drawText(QRect(m_gl + 10, 1, m_p.w, m_gt), Qt::AlignLeft | Qt::AlignTop, m_title);
    }
}

void tcGuiGraph::draw_grid(QPainter& p, bool major) {
    const QRect pr = plot_rect();
    const int want = major ? tsGraphTick::MAJOR : tsGraphTick::MINOR;
    const QColor line = major ? m_c.axis_major : m_c.axis_minor;
    // Lines first, then labels, for this class of tick.
    p.setPen(line);
    for (const tsGraphTick& t : m_bottom.ticks) {
        if ((t.flags & want) && (t.flags & tsGraphTick::LINE))
            p.drawLine(pr.x() + t.pixel, pr.y(), pr.x() + t.pixel, pr.y() + pr.height());
    }
    for (const tsGraphTick& t : m_left.ticks) {
        if ((t.flags & want) && (t.flags & tsGraphTick::LINE))
            p.drawLine(pr.x(), pr.y() + t.pixel, pr.x() + pr.width(), pr.y() + t.pixel);
    }
    p.setPen(m_c.gutter_fg);
    for (const tsGraphTick& t : m_bottom.ticks) {
        if ((t.flags & want) && (t.flags & tsGraphTick::LABEL) && !t.label.isEmpty()) {
            const int cx = pr.x() + t.pixel, ty = m_p.h - m_gb + 3;
            p.drawText(QRect(cx - 30, ty, 60, m_gb), Qt::AlignHCenter | Qt::AlignTop, t.label);
        }
    }
    for (const tsGraphTick& t : m_left.ticks) {
        if ((t.flags & want) && (t.flags & tsGraphTick::LABEL) && !t.label.isEmpty()) {
            const int cy = pr.y() + t.pixel;
            if (m_right_axis)
                p.drawText(QRect(pr.right() + 4, cy - 10, m_gr, 20),
                           Qt::AlignLeft | Qt::AlignVCenter, t.label);
            else
                p.drawText(QRect(0, cy - 10, m_gl - 3, 20), Qt::AlignRight | Qt::AlignVCenter,
                           t.label);
        }
    }
}

void tcGuiGraph::refresh_cache() {
    // A new size alone does not trigger a rebuild; it has to be marked.
    if (!m_redraw && !m_cache.isNull())
        return;
    m_redraw = false;
    if (!tc_skin_size_ok(m_p.w, m_p.h)) {
        m_cache = QPixmap();
        return;
    }
    if (m_cache.size() != QSize(m_p.w, m_p.h))
        m_cache = QPixmap(m_p.w, m_p.h);
    m_cache.fill(Qt::transparent);
    QPainter p(&m_cache);
    if (bench() && bench()->heading_font())
        p.setFont(bench()->heading_font()->font);
    draw_background(p);
    // Saving the painter keeps the clip and whatever draw_fill() sets away from the grid, whose
    // labels lie outside the plot area.
    p.save();
    if (m_clip)
        p.setClipRect(plot_rect());
    draw_fill(p);
    p.restore();
    draw_grid(p, false);
    draw_grid(p, true);
    const QRect pr = plot_rect();
    if (!m_left.title.isEmpty()) {
        p.save();
        // Rotated about the middle of a band along the left edge, so that all of the title lies
        // inside the graph (the tick labels beside it are right-aligned).
        p.translate(9, m_gt + pr.height() / 2);
        p.rotate(270);
        p.setPen(m_c.gutter_fg);
        // After the turn the box is 18 wide and 100 high, covering x 0 to 18; the text reads
        // upwards.
        p.drawText(QRect(-50, -9, 100, 18), Qt::AlignCenter, m_left.title);
        p.restore();
    }
    if (!m_bottom.title.isEmpty()) {
        p.setPen(m_c.gutter_fg);
        p.drawText(QRect(pr.x() + pr.width() / 2 - 50, pr.y() + pr.height() + 2, 100, 20),
                   Qt::AlignCenter, m_bottom.title);
    }
    p.save();
    if (m_clip)
        p.setClipRect(plot_rect());
    // Last, so that curves lie over the grid and titles.
    draw_curves(p);
    p.restore();
}

void tcGuiGraph::paint(QPainter& p) {
    if (!m_visible)
        return;
    refresh_cache();
    if (!m_cache.isNull())
        p.drawPixmap(m_p.x, m_p.y, m_cache);
    draw_focus(p);
}
