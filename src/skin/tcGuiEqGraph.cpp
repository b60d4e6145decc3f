/*
 * Computes, draws and edits the dB curves of four filter sections, each with a handle on the plot.
 * Setters and gestures write m_bells and m_shelves and then call changed(), which marks the
 * per-column arrays stale and moves the hit rectangles; update_responses() refills the arrays when
 * the curves are next drawn. setup_axes() has to run before that, because it sizes the arrays to
 * the plot width and renders the gradient. Selecting, dragging, wheel steps and double clicks
 * report through hooks after the state has changed, while the value setters stay silent.
 */
#include "tcGuiEqGraph.h"

#include "tcBench.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <complex>
#include <cstring>

namespace {
using cplx = std::complex<double>;

// A gain of 1 gives 0 dB and a gain of 10 gives 20 dB. The argument must not be zero, which holds
// for the callers here because their G is a power of ten and so positive.
double db_of(const cplx& h) {
    return 20.0 * std::log10(std::abs(h));
}

// Pairs of frequency in Hz and the text shown for it; the constructor looks them up by number.
const char* const k_freq_labels[][2] = {
    {"20", "20"},   {"50", "50"},   {"100", "100"}, {"200", "200"},   {"500", "500"},
    {"1000", "1K"}, {"2000", "2K"}, {"5000", "5K"}, {"10000", "10K"}, {"20000", "20K"}};
} // namespace

// The gain works out as (G + jqx) / (1 + jqx). At f = f0, x is 0 and the result is exactly the
// lift; far from f0 it tends to 0 dB. For a cut, q is scaled by G, which makes the curve the exact
// mirror of the boost by the same amount: -6 dB undoes +6 dB at each frequency.
double tcGuiEqGraph::bell_db(double f, double f0, double width, double lift) {
    if (f <= 0.0 || f0 <= 0.0 || width <= 0.0)
        return 0.0;
    const double G = std::pow(10.0, lift / 20.0);
    const double q = lift < 0.0 ? G / width : 1.0 / width;
    // Symmetric in pitch: f = 2 * f0 gives 1.5 and f = f0 / 2 gives -1.5, so both lie at the same
    // dB on the logarithmic axis.
    const double x = f / f0 - f0 / f;
    return db_of(1.0 + (G - 1.0) / cplx(1.0, q * x));
}

double tcGuiEqGraph::low_shelf_db(double f, double fs, double lift) {
    if (f <= 0.0 || fs <= 0.0)
        return 0.0;
    const double G = std::pow(10.0, lift / 20.0);
    // Well below fc the gain tends to G, well above it to 1. Dividing by G for a cut raises the
    // corner so that the cut mirrors the boost exactly. A boost at fs = 40 has its corner at 110
    // Hz.
    const double fc = lift < 0.0 ? 2.75 * fs / G : 2.75 * fs;
    const double x = f / fc;
    return db_of(1.0 + (G - 1.0) / cplx(1.0, x));
}

double tcGuiEqGraph::high_shelf_db(double f, double fs, double lift) {
    if (f <= 0.0 || fs <= 0.0)
        return 0.0;
    const double G = std::pow(10.0, lift / 20.0);
    // The low shelf turned round: the gain tends to 1 far below fc and to G far above. Here a cut
    // multiplies the corner by G, which again makes it the mirror of the boost.
    const double fc = lift < 0.0 ? 0.364 * fs * G : 0.364 * fs;
    const double x = f / fc;
    return db_of(1.0 + (G - 1.0) * cplx(0.0, x) / cplx(1.0, x));
}

tcGuiEqGraph::tcGuiEqGraph(tcBench* bench, const QString& name)
    : tcGuiGraph(bench, GUI_EQGRAPH, name) {
    // Bells start disabled and shelves enabled. The flag decides what enters the sum; the curves
    // of the handles are drawn either way. Bells 0 and 3 are stored but have no handle, so they
    // add nothing to the curves or the sum.
    m_bells[0] = {50.0f, 1.0f, 6.0f, 0};
    m_bells[1] = {800.0f, 2.0f / 3.0f, -8.0f, 0};
    m_bells[2] = {2800.0f, 5.0f / 9.0f, 10.0f, 0};
    m_bells[3] = {16000.0f, 2.5f, 8.0f, 0};
    m_shelves[0] = {40.0f, 10.0f, 1};
    m_shelves[1] = {16000.0f, -8.0f, 1};
    for (QColor& c : m_ec.peq)
        c = Qt::white;
    for (QColor& c : m_ec.seq)
        c = Qt::white;
    m_ec.gradient = tcBench::parse_stops(QString::fromLatin1(DEFAULT_GRADIENT));

    m_left.title = QStringLiteral("dB");
    m_left.kind = tsGraphAxis::LINEAR_UP;
    m_left.lo = -24.0;
    m_left.hi = 24.0;
    // Nine ticks from -24 to +24 in steps of 6, with 0 dB as the major one.
    for (int db = -24; db <= 24; db += 6) {
        tsGraphTick t;
        t.value = db;
        t.flags = (db == 0 ? tsGraphTick::MAJOR : tsGraphTick::MINOR) | tsGraphTick::LINE |
                  tsGraphTick::LABEL;
        t.label = db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db);
        m_left.ticks.push_back(t);
    }
    m_bottom.kind = tsGraphAxis::LOG;
    m_bottom.lo = 20.0;
    m_bottom.hi = 20000.0;
    for (int decade = 10; decade <= 10000; decade *= 10) {
        for (int m = 1; m <= 9; ++m) {
            const int f = decade * m;
            // The decades overshoot the axis at both ends: the first starts at 10 and the last
            // runs to 90000, so ticks outside 20 to 20000 are dropped.
            if (f < 20 || f > 20000)
                continue;
            tsGraphTick t;
            t.value = f;
            const bool major = f == 100 || f == 1000 || f == 10000;
            t.flags = (major ? tsGraphTick::MAJOR : tsGraphTick::MINOR) | tsGraphTick::LINE |
                      tsGraphTick::LABEL;
            // Frequencies without an entry, such as 300, keep their tick and line but have an
            // empty label.
            for (const auto& l : k_freq_labels) {
                if (std::atoi(l[0]) == f)
                    t.label = QString::fromLatin1(l[1]);
            }
            m_bottom.ticks.push_back(t);
        }
    }
}

void tcGuiEqGraph::inherit_from(const tcGuiObject& src) {
    tcGuiGraph::inherit_from(src);
    // Appearance is inherited, the equaliser's state is not: bells, shelves, selection and hooks
    // are left alone. The gradient image follows at the next setup_axes().
    if (const auto* s = dynamic_cast<const tcGuiEqGraph*>(&src)) {
        m_thumb = s->m_thumb;
        m_ec = s->m_ec;
    }
}

void tcGuiEqGraph::xml_element(tcBench& b, tsXmlAttrs attrs) {
    if (const char* v = skin_attr(attrs, "radius"))
        m_radius = tc_skin_coord(b.scan_offset(v));
    // A size of 0 switches the handles off: hit tests fail, drags and wheel steps are ignored, and
    // no markers are drawn.
    if (const char* v = skin_attr(attrs, "thumbsize"))
        m_thumb = qBound(0, b.scan_offset(v), 4096);
}

bool tcGuiEqGraph::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "color") != 0)
        return tcGuiGraph::xml_child(b, name, attrs);
    // An absent attribute leaves its colour unchanged, so a skin may name just the ones it wants
    // to alter.
    auto col = [&](const char* a, QColor& c) {
        if (const char* v = skin_attr(attrs, a))
            c = b.parse_colour(v);
    };
    col("plot_bg", m_c.plot_bg);
    col("gutter_fg", m_c.gutter_fg);
    col("gutter_bg", m_c.gutter_bg);
    col("axis_major", m_c.axis_major);
    col("axis_minor", m_c.axis_minor);
    col("peq1", m_ec.peq[0]);
    col("peq2", m_ec.peq[1]);
    col("peq3", m_ec.peq[2]);
    col("peq4", m_ec.peq[3]);
    col("seq1", m_ec.seq[0]);
    col("seq2", m_ec.seq[1]);
    col("thumb", m_ec.thumb);
    if (const char* v = skin_attr(attrs, "gradient"))
        m_ec.gradient = b.parse_gradient(v);
    return true;
}

void tcGuiEqGraph::setup_axes() {
    tcGuiGraph::setup_axes();
    const QRect pr = plot_rect();
    // An unusable object size counts as zero columns, which leaves the arrays empty.
    const int n = tc_skin_size_ok(m_p.w, m_p.h) ? pr.width() : 0;
    m_freqs.assign(size_t(qMax(0, n)), 20.0);
    if (n > 1) {
        // Columns are spaced by a constant ratio to fit the logarithmic axis, with 20 Hz in the
        // first and 20 kHz in the last. For n = 301, column 100 is 200 Hz and column 200 is 2000
        // Hz. A single column would divide by zero here, so it keeps 20 Hz.
        const float r = std::exp(std::log(1000.0f) / float(n - 1));
        for (int i = 0; i < n; ++i)
            m_freqs[size_t(i)] = 20.0 * std::pow(double(r), i);
    }
    // Runs to HANDLES inclusive because the extra slot holds the sum.
    for (int k = 0; k <= HANDLES; ++k) {
        m_db[k].assign(size_t(qMax(0, n)), 0.0f);
        m_rows[k].assign(size_t(qMax(0, n)), 0);
    }
    // Stays null when the plot has no area, which draw_fill() takes as the sign to skip the fill.
    m_grad = QImage();
    if (n > 0 && !pr.isEmpty()) {
        m_grad = QImage(pr.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and translucent gradient stops would blend with them.
        m_grad.fill(Qt::transparent);
        QPainter gp(&m_grad);
        QLinearGradient g(0, 0, pr.width(), 0);
        g.setStops(m_ec.gradient);
        gp.fillRect(m_grad.rect(), g);
    }
    // The stored rows and hit rectangles depend on the axes, so both are out of date after a new
    // layout.
    m_stale = true;
    update_hits();
}

void tcGuiEqGraph::after_load() {
    tcGuiGraph::after_load(); // sets up the axes
}

// This mapping of handles to sections recurs in the other handle getters, section_response(),
// set_handle() and double_click(), so a change must be made in all of them. The default branch
// takes numbers out of range as handle 3.
double tcGuiEqGraph::handle_freq(int h) const {
    switch (h) {
    case 0:
        return m_shelves[0].freq;
    case 1:
        return m_bells[1].freq;
    case 2:
        return m_bells[2].freq;
    default:
        return m_shelves[1].freq;
    }
}

double tcGuiEqGraph::handle_lift(int h) const {
    switch (h) {
    case 0:
        return m_shelves[0].lift;
    case 1:
        return m_bells[1].lift;
    case 2:
        return m_bells[2].lift;
    default:
        return m_shelves[1].lift;
    }
}

bool tcGuiEqGraph::handle_enabled(int h) const {
    switch (h) {
    case 0:
        return m_shelves[0].enabled;
    case 1:
        return m_bells[1].enabled;
    case 2:
        return m_bells[2].enabled;
    default:
        return m_shelves[1].enabled;
    }
}

QColor tcGuiEqGraph::handle_colour(int h) const {
    switch (h) {
    case 0:
        return m_ec.seq[0];
    case 1:
        return m_ec.peq[1];
    case 2:
        return m_ec.peq[2];
    default:
        return m_ec.seq[1];
    }
}

// Ignores the enabled flag; update_responses() applies it when it adds up the sum.
double tcGuiEqGraph::section_response(int h, double f) const {
    switch (h) {
    case 0:
        return low_shelf_db(f, m_shelves[0].freq, m_shelves[0].lift);
    case 1:
        return bell_db(f, m_bells[1].freq, m_bells[1].width, m_bells[1].lift);
    case 2:
        return bell_db(f, m_bells[2].freq, m_bells[2].width, m_bells[2].lift);
    default:
        return high_shelf_db(f, m_shelves[1].freq, m_shelves[1].lift);
    }
}

// A bell's point lies on the peak of its curve. A shelf's point lies a little off, since the curve
// reaches the full lift far from the corner: a 10 dB shelf has about 9.5 dB at its own frequency.
QPoint tcGuiEqGraph::handle_point(int h) const {
    const QRect pr = plot_rect();
    return QPoint(pr.x() + m_bottom.to_pixel(handle_freq(h)),
                  pr.y() + m_left.to_pixel(handle_lift(h)));
}

void tcGuiEqGraph::update_hits() {
    for (int h = 0; h < HANDLES; ++h) {
        if (m_thumb <= 0) {
            // An empty rectangle contains no point, so the handle cannot be hit.
            m_hit[h] = QRect();
            continue;
        }
        // The square's side is twice the marker's diameter, which makes small markers easier to
        // grab: size 10 draws a 10-pixel disc in a 20-pixel square.
        QRect r(0, 0, 2 * m_thumb, 2 * m_thumb);
        r.moveCenter(handle_point(h));
        m_hit[h] = r;
    }
}

// Works once per change, however often it is called, because the flag is cleared first. For each
// column it stores the dB and the pixel row of the sections and of their sum.
void tcGuiEqGraph::update_responses() {
    if (!m_stale)
        return;
    m_stale = false;
    const int n = int(m_freqs.size());
    for (int i = 0; i < n; ++i) {
        const double f = m_freqs[size_t(i)];
        double sum = 0.0;
        for (int h = 0; h < HANDLES; ++h) {
            const double db = section_response(h, f);
            m_db[h][size_t(i)] = float(db);
            m_rows[h][size_t(i)] = m_left.to_pixel(db);
            // Gains in series multiply, so their dB values add: +6 and -2 give +4. With the sum
            // switched off the total stays 0 dB, which leaves draw_fill() nothing to fill.
            if (m_sum && handle_enabled(h))
                sum += db;
        }
        m_db[HANDLES][size_t(i)] = float(sum);
        m_rows[HANDLES][size_t(i)] = m_left.to_pixel(sum);
    }
}

// Each change of a section has to come through here, or curves and hit areas keep the old values.
// Passing false for rep lets a caller make several changes and repaint once.
void tcGuiEqGraph::changed(bool rep) {
    m_stale = true;
    mark_redraw();
    update_hits();
    if (rep)
        repaint();
}

void tcGuiEqGraph::set_bell(int i, float freq, float width, float lift, bool enabled, bool rep) {
    if (i < 0 || i > 3)
        return;
    tsBell& b = m_bells[i];
    const tsBell nb{freq, width, lift, uint8_t(enabled ? 1 : 0)};
    // Setting the same values again costs no recomputation or repaint.
    if (b.freq == nb.freq && b.width == nb.width && b.lift == nb.lift && b.enabled == nb.enabled)
        return;
    b = nb;
    changed(rep);
}

void tcGuiEqGraph::set_bell_freq(int i, float hz, bool rep) {
    // The range test has to stand first, as it guards the array access after it.
    if (i < 0 || i > 3 || m_bells[i].freq == hz)
        return;
    m_bells[i].freq = hz;
    changed(rep);
}

void tcGuiEqGraph::set_bell_lift(int i, float db, bool rep) {
    if (i < 0 || i > 3 || m_bells[i].lift == db)
        return;
    m_bells[i].lift = db;
    changed(rep);
}

void tcGuiEqGraph::set_shelf(int j, float freq, float lift, bool enabled, bool rep) {
    // Index 1 is the high shelf, which as a handle has number 3.
    if (j < 0 || j > 1)
        return;
    tsShelf& s = m_shelves[j];
    const tsShelf ns{freq, lift, uint8_t(enabled ? 1 : 0)};
    if (s.freq == ns.freq && s.lift == ns.lift && s.enabled == ns.enabled)
        return;
    s = ns;
    changed(rep);
}

void tcGuiEqGraph::set_shelf_freq(int j, float hz, bool rep) {
    if (j < 0 || j > 1 || m_shelves[j].freq == hz)
        return;
    m_shelves[j].freq = hz;
    changed(rep);
}

void tcGuiEqGraph::set_shelf_lift(int j, float db, bool rep) {
    if (j < 0 || j > 1 || m_shelves[j].lift == db)
        return;
    m_shelves[j].lift = db;
    changed(rep);
}

void tcGuiEqGraph::set_sum(bool on) {
    if (on == m_sum)
        return;
    m_sum = on;
    changed(true);
}

void tcGuiEqGraph::call(teHook which, int handle, double value) {
    // An unset hook is skipped. The index is not checked, so which must lie below HOOK_COUNT.
    if (m_hooks[which])
        m_hooks[which](owner(), control_id(), handle, value);
}

void tcGuiEqGraph::select(int n) {
    if (n < 0 || n >= HANDLES || n == m_sel)
        return;
    // m_order lists the unselected handles from bottom to top, and the former selection goes on
    // top. Starting with 0 selected and {3, 2, 1}, select(2) gives {3, 1, 0}. A handle must never
    // be both in the list and selected, or draw_curves() draws it twice.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), n), m_order.end());
    m_order.push_back(m_sel);
    m_sel = n;
    update_hits();
    mark_redraw();
    repaint();
    call(HOOK_SELECT, n, n);
}

int tcGuiEqGraph::handle_at(int lx, int ly) const {
    if (m_thumb <= 0)
        return -1;
    // The selected handle is drawn on top, so it wins where squares overlap; among the others the
    // lowest number wins.
    if (m_hit[m_sel].contains(lx, ly))
        return m_sel;
    for (int h = 0; h < HANDLES; ++h) {
        if (m_hit[h].contains(lx, ly))
            return h;
    }
    return -1;
}

bool tcGuiEqGraph::press(int x, int y, int) {
    const int h = handle_at(x - m_p.x, y - m_p.y);
    // Set before select(), so a selection hook already sees dragging() as true. A press beside the
    // handles keeps the selection but starts no drag.
    m_drag = h >= 0;
    if (h >= 0 && h != m_sel)
        select(h);
    return true;
}

void tcGuiEqGraph::release(int, int) {
    m_drag = false;
}

// Writes the values without marking anything stale, so the caller must follow with changed().
// Width and enabled flag are kept.
void tcGuiEqGraph::set_handle(int h, double freq, double lift) {
    switch (h) {
    case 0:
        m_shelves[0].freq = float(freq);
        m_shelves[0].lift = float(lift);
        break;
    case 1:
    case 2:
        m_bells[h].freq = float(freq);
        m_bells[h].lift = float(lift);
        break;
    default:
        m_shelves[1].freq = float(freq);
        m_shelves[1].lift = float(lift);
        break;
    }
}

void tcGuiEqGraph::drag(int x, int y, int) {
    if (m_thumb <= 0 || !m_drag)
        return;
    const QRect pr = plot_rect();
    // The handle jumps to the pointer, with no offset from where it was grabbed. Pointer positions
    // outside the plot are held to 20 to 20000 Hz and to LIFT_LIMIT either way.
    const double f = qBound(20.0, m_bottom.to_value(x - pr.x() - m_p.x), 20000.0);
    const double l = qBound(-LIFT_LIMIT, m_left.to_value(y - pr.y() - m_p.y), LIFT_LIMIT);
    set_handle(m_sel, f, l);
    changed(true);
    // Read back after the store, so the hooks get the values as rounded to float.
    call(HOOK_FREQ, m_sel, handle_freq(m_sel));
    call(HOOK_LIFT, m_sel, handle_lift(m_sel));
}

void tcGuiEqGraph::wheel(int steps, int) {
    if (m_thumb < 1)
        return;
    const double old = handle_lift(m_sel);
    // Half a dB per step for the selected handle, wherever the pointer is: 13.8 goes to 14.0, and
    // a further step up returns below without calling the hook.
    const double l = qBound(-LIFT_LIMIT, old + 0.5 * steps, LIFT_LIMIT);
    if (l == old)
        return;
    set_handle(m_sel, handle_freq(m_sel), l);
    changed(true);
    call(HOOK_LIFT, m_sel, l);
}

void tcGuiEqGraph::double_click(int x, int y) {
    const int h = handle_at(x - m_p.x, y - m_p.y);
    if (h < 0)
        return;
    // Selecting first means the select hook comes before the enable hook.
    if (h != m_sel)
        select(h);
    uint8_t* en = h == 0   ? &m_shelves[0].enabled
                  : h == 3 ? &m_shelves[1].enabled
                           : &m_bells[h].enabled;
    *en = *en ? 0 : 1;
    changed(true);
    call(HOOK_ENABLE, h, *en);
}

void tcGuiEqGraph::draw_fill(QPainter& p) {
    update_responses();
    if (m_grad.isNull())
        return;
    const QRect pr = plot_rect();
    // Only the columns' spans between the 0 dB row and the sum's row keep the gradient.
    QImage fill = m_grad;
    const int zero = m_left.to_pixel(0.0);
    const int n = qMin(int(m_rows[HANDLES].size()), fill.width());
    for (int x = 0; x < fill.width(); ++x) {
        // Columns without a response get equal ends and are cleared below.
        int a = zero, b = x < n ? m_rows[HANDLES][size_t(x)] : zero;
        if (a > b)
            std::swap(a, b);
        for (int y = 0; y < fill.height(); ++y) {
            // Rows count downwards, so a boost has the smaller number: with 0 dB at row 100 and
            // the sum at row 80, rows 80 to 100 stay. Equal ends clear the column, or a flat sum
            // would leave a one-pixel line.
            if (y < a || y > b || a == b)
                reinterpret_cast<QRgb*>(fill.scanLine(y))[x] = 0;
        }
    }
    p.drawImage(pr.topLeft(), fill);
}

void tcGuiEqGraph::draw_curves(QPainter& p) {
    update_responses();
    const QRect pr = plot_rect();
    p.setRenderHint(QPainter::Antialiasing, true);
    std::vector<int> seq = m_order;
    // The selected handle comes last so that its curve and marker cover the others.
    seq.push_back(m_sel);
    std::vector<QPointF> pts;
    for (int h : seq) {
        const bool sel = h == m_sel;
        const QColor c = handle_colour(h);
        const std::vector<int>& rows = m_rows[h];
        pts.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            pts[i] = QPointF(pr.x() + 1 + int(i), pr.y() + rows[i]);
        QPen pen(c);
        pen.setWidth(sel ? 2 : 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (!pts.empty())
            p.drawPolyline(pts.data(), int(pts.size()));
        if (m_thumb <= 0)
            continue;
        const QPoint pt = handle_point(h);
        // The curve is already drawn by now; just the marker is left out when its point falls left
        // of or above the object.
        if (pt.x() < 0 || pt.y() < 0)
            continue;
        if (sel) {
            p.setBrush(m_ec.thumb);
            p.drawEllipse(QPointF(pt), m_thumb / 2.0, m_thumb / 2.0);
        } else {
            // Puts the ends of the cross on the circle the selected disc would fill: for size 10,
            // d is about 3.5 and the arms reach 5 pixels from the centre.
            const double d = m_thumb / 2.0 / std::sqrt(2.0);
            p.drawLine(QPointF(pt.x() - d, pt.y() - d), QPointF(pt.x() + d, pt.y() + d));
            p.drawLine(QPointF(pt.x() - d, pt.y() + d), QPointF(pt.x() + d, pt.y() - d));
        }
    }
}

void tcGuiEqGraph::paint(QPainter& p) {
    if (!m_visible)
        return;
    // setup_axes() sets the stale flag without asking for a redraw, so that is made up for here.
    if (m_stale)
        mark_redraw();
    tcGuiGraph::paint(p);
}
