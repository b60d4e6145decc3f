/*
 * Turns pointer, wheel, key and encoder input into changes of a bounded number and draws the
 * result as one section of an image strip. Both classes share that input code: movements end in
 * the virtual step(), which in tcGuiKnob changes m_p.value and in tcGuiKnombo moves a preview
 * index that commit() makes final. Image names are read from the skin first and turned into image
 * pointers by after_load(). The LED mask is cached for painting, so a change of value, range or
 * ring must be followed by update_ring().
 */
#include "tcGuiKnob.h"

#include "tcBench.h"
#include "tcGuiImage.h"
#include "tcTick.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstring>

namespace {
// The order must match teRing, since ring_from_name() returns the index as the ring number.
const char* const k_ring_names[] = {"SIMPLE",      "RING_DOT", "RING_BAR", "RING_REBAR",
                                    "RING_SPREAD", "RING_Q",   "RING_PAN"};

int clamp_step(int d) {
    return d > 1 ? 1 : d < -1 ? -1 : d;
}
} // namespace

tcGuiKnob::tcGuiKnob(tcBench* bench, const QString& name) : tcGuiKnob(bench, GUI_KNOB, name) {}

tcGuiKnob::tcGuiKnob(tcBench* bench, teGuiType type, const QString& name)
    : tcGuiObject(bench, type, name) {
    // Set in the shared constructor, so a knombo starts with the same alignment.
    m_p.align = Qt::AlignHCenter | Qt::AlignBottom;
}

// Skin data is copied only from another knob; other sources give just the base part. The image
// pointers are not copied: after_load() looks them up from the names.
void tcGuiKnob::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiKnob*>(&src))
        m_d = s->m_d;
    update_ring();
}

int tcGuiKnob::ring_from_name(const char* name) {
    for (int i = 0; name && i < int(sizeof k_ring_names / sizeof *k_ring_names); ++i) {
        if (std::strcmp(name, k_ring_names[i]) == 0)
            return i;
    }
    return -1;
}

void tcGuiKnob::xml_element(tcBench&, tsXmlAttrs attrs) {
    if (const char* v = skin_attr(attrs, "type")) {
        const int r = ring_from_name(v);
        // An unknown name leaves the ring as it was.
        if (r >= 0)
            m_d.ring = r;
    }
}

bool tcGuiKnob::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "bitmap") != 0)
        return tcGuiObject::xml_child(b, name, attrs);
    if (const char* v = skin_attr(attrs, "kimage"))
        m_d.kimage = QString::fromUtf8(v);
    if (const char* v = skin_attr(attrs, "limage"))
        m_d.limage = QString::fromUtf8(v);
    // Only tcGuiKnombo draws this image; keeping its name here lets one bitmap element serve both
    // classes.
    if (const char* v = skin_attr(attrs, "timage"))
        m_d.timage = QString::fromUtf8(v);
    return true;
}

void tcGuiKnob::after_load() {
    tcGuiObject::after_load();
    if (bench()) {
        m_kimg = m_d.kimage.isEmpty() ? nullptr : bench()->find_image(m_d.kimage);
        m_limg = m_d.limage.isEmpty() ? nullptr : bench()->find_image(m_d.limage);
    }
    // A valid ring image takes precedence over the knob image as the source of the default size.
    const tcGuiImage* size_from = m_limg && m_limg->valid() ? m_limg : m_kimg;
    if (size_from && size_from->valid()) {
        if (!w_set())
            m_p.w = size_from->section_size().width();
        if (!h_set())
            m_p.h = size_from->section_size().height();
    }
    update_ring();
}

void tcGuiKnob::set_ring(int ring) {
    m_d.ring = ring;
    update_ring();
}

// Works in 64 bits, so max - min cannot overflow. An empty range, or a value outside it, lights
// nothing. With 64 on 0..127, p is about 0.504: RING_DOT lights LED 10 (bit 12), RING_BAR LEDs
// 0..10 and RING_REBAR the rest, 11..20.
uint32_t tcGuiKnob::ring_mask(int ring, int value, int min, int max) {
    const long long a = (long long)value - min, r = (long long)max - min;
    if (ring == SIMPLE || r <= 0 || a < 0 || a > r)
        return 0;
    auto led = [](long long k) { return uint32_t(1) << (k + 2); };
    auto span = [&](long long from, long long to) {
        uint32_t m = 0;
        for (long long k = from < 0 ? 0 : from; k <= to && k < LEDS; ++k)
            m |= led(k);
        return m;
    };
    const double p = double(a) / double(r);
    switch (ring) {
    case RING_DOT:
        return led((long long)(20.0 * p + 0.5));
    case RING_BAR:
        // The -1 leaves the bar empty at min and ends it on LED 20 at max.
        return span(0, (long long)(21.0 * p + 0.5) - 1);
    case RING_REBAR:
        return span((long long)(21.0 * p + 0.5), 20);
    case RING_SPREAD: {
        // LEDs lit on each side of LED 10: none at min, 21 / 2 = 10 at max. RING_Q runs the other
        // way, from the full ring at min to LED 10 alone at max.
        const long long s = 21 * a / (2 * r);
        return span(10 - s, 10 + s);
    }
    case RING_Q: {
        const long long q = 21 * (r - a) / (2 * r);
        return span(10 - q, 10 + q);
    }
    case RING_PAN: {
        // At max the quotient is 21, one past the last LED, hence the limit. On 0..127, value 64
        // gives LED 10 alone and 0 gives LEDs 0..10.
        long long end = 21 * a / r;
        if (end > 20)
            end = 20;
        return end >= 10 ? span(10, end) : span(end, 10);
    }
    default:
        return 0;
    }
}

void tcGuiKnob::update_ring() {
    m_leds = ring_mask(m_d.ring, m_p.value, m_p.min, m_p.max);
}

// Rounds to the nearest section: position 64 of 127 on 31 sections is 15.1, so 15. An empty range
// or a single section gives 0.
int tcGuiKnob::section_of(int p, int range, int sections) {
    if (range <= 0 || sections <= 1)
        return 0;
    const int s = int(double(p) / range * (sections - 1) + 0.5);
    return s < 0 ? 0 : s >= sections ? sections - 1 : s;
}

bool tcGuiKnob::press(int x, int y, int) {
    m_last = QPoint(x, y);
    m_pressed = true;
    // Stays −1 until the first drag(), so a plain click shows no step tag.
    m_drag_flags = -1;
    return true;
}

void tcGuiKnob::release(int x, int y) {
    m_pressed = false;
    m_drag_flags = -1;
    tcGuiObject::release(x, y);
    if (bench())
        bench()->set_focus_object(this);
    repaint();
}

void tcGuiKnob::drag(int x, int y, int flags) {
    const int dx = x - m_last.x();
    const int dy = m_last.y() - y; // upwards is positive
    // Updated even when the move is ignored below, so that the next one is measured from here.
    m_last = QPoint(x, y);
    const int mode = flags & (GMOD_SHIFT | GMOD_CTRL);
    // A modifier pressed or let go changes the tag's text even if the value stays put.
    if (mode != m_drag_flags) {
        m_drag_flags = mode;
        repaint();
    }
    if ((dx > 0 && dy < 0) || (dx < 0 && dy > 0))
        return; // a move against itself says nothing
    // The larger distance counts. From (100, 50) to (103, 48) dx is 3 and dy 2, so d is 3; Shift
    // makes it 15. Control is applied last and cuts it to 1, even together with Shift.
    int d = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? dx : dy;
    if (flags & GMOD_SHIFT)
        d *= 5;
    if (flags & GMOD_CTRL)
        d = clamp_step(d);
    if (d != 0)
        step(d);
}

QString tcGuiKnob::step_label(int flags) {
    if (flags & GMOD_CTRL)
        return QStringLiteral("FINE");
    return flags & GMOD_SHIFT ? QStringLiteral("\u00D75") : QStringLiteral("\u00D71");
}

void tcGuiKnob::wheel(int steps, int flags) {
    int d = steps;
    // Shift counts ten here against five in drag(); Control again comes last and wins.
    if (flags & GMOD_SHIFT)
        d *= 10;
    if (flags & GMOD_CTRL)
        d = clamp_step(d);
    step(d);
}

void tcGuiKnob::double_click(int, int) {
    emit_dclick();
}

void tcGuiKnob::key(int, int, int code) {
    switch (code) {
    case BKEY_ENTER:
        emit_dclick();
        break;
    case BKEY_PAGE_UP:
        step(10);
        break;
    case BKEY_PAGE_DOWN:
        step(-10);
        break;
    case BKEY_UP:
    case BKEY_RIGHT:
        step(1);
        break;
    case BKEY_DOWN:
    case BKEY_LEFT:
        step(-1);
        break;
    default:
        break;
    }
}

// Modifier keys play no part here; the tenfold step is chosen with set_coarse().
int tcGuiKnob::encoder_step(int n) {
    step(m_coarse ? 10 * n : n);
    return 0;
}

void tcGuiKnob::step(int d) {
    // Added in 64 bits, so a large d near the int limits is clamped instead of overflowing.
    const long long want = (long long)m_p.value + d;
    const int v = int(want < m_p.min ? m_p.min : want > m_p.max ? m_p.max : want);
    if (v == m_p.value)
        return;
    m_p.value = v;
    update_ring();
    repaint();
    emit_value(v);
}

// Clamps like step() but does not call emit_value(), so the owner can set a value without having
// it reported back.
void tcGuiKnob::set_value(int v) {
    v = v < m_p.min ? m_p.min : v > m_p.max ? m_p.max : v;
    if (v == m_p.value)
        return;
    m_p.value = v;
    update_ring();
    repaint();
}

void tcGuiKnob::draw_strip(QPainter& p, int position, int range) {
    if (m_kimg && m_kimg->valid()) {
        const QSize s = m_kimg->section_size();
        m_kimg->draw_section(p, section_of(position, range, m_kimg->sections()),
                             m_p.x + (m_p.w - s.width()) / 2, m_p.y + (m_p.h - s.height()) / 2);
    }
}

void tcGuiKnob::paint(QPainter& p) {
    if (!m_visible)
        return;
    if (m_p.bg.isValid())
        p.fillRect(rect(), m_p.bg);
    // Positions count from min: value 0 on −64..63 is position 64 of 127.
    draw_strip(p, m_p.value - m_p.min, m_p.max - m_p.min);
    if (m_d.ring != SIMPLE && m_limg && m_limg->valid()) {
        const QSize s = m_limg->section_size();
        const int x = m_p.x + (m_p.w - s.width()) / 2, y = m_p.y + (m_p.h - s.height()) / 2;
        // Section 0 never stands for a LED: a strip may use it for the unlit ring.
        m_limg->draw_section(p, 0, x, y);
        for (int bit = 2; bit < 2 + LEDS; ++bit) {
            if (m_leds & (uint32_t(1) << bit))
                m_limg->draw_section(p, bit, x, y);
        }
    }
    tcGuiObject::paint(p);
    if (m_drag_flags >= 0) {
        // The step of the drag under way, on a tag at the knob's foot.
        const QString label = step_label(m_drag_flags);
        QFont f(QStringLiteral("Lato"));
        f.setPixelSize(qMax(9, m_p.h / 5));
        f.setBold(true);
        const QFontMetrics fm(f);
        const int w = fm.horizontalAdvance(label) + 8, h = fm.height() + 2;
        // The intersection keeps the tag within the knob's own area when the label is wider or
        // taller than the knob.
        const QRect tag =
            QRect(m_p.x + (m_p.w - w) / 2, m_p.y + m_p.h - h, w, h).intersected(rect());
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(255, 190, 60));
        p.setBrush(QColor(16, 18, 22, 230));
        p.drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setFont(f);
        p.drawText(tag, Qt::AlignCenter, label);
        p.restore();
    }
}

// --- knombo ---------------------------------------------------------------------------------

tcGuiKnombo::tcGuiKnombo(tcBench* bench, const QString& name)
    : tcGuiKnob(bench, GUI_KNOMBO, name) {}

void tcGuiKnombo::inherit_from(const tcGuiObject& src) {
    tcGuiKnob::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiKnombo*>(&src))
        m_k = s->m_k;
}

void tcGuiKnombo::xml_element(tcBench& b, tsXmlAttrs attrs) {
    tcGuiKnob::xml_element(b, attrs);
    if (const char* v = skin_attr(attrs, "rollover"))
        m_k.rollover = tcBench::parse_flag(v);
    if (const char* v = skin_attr(attrs, "needack"))
        m_k.needack = tcBench::parse_flag(v);
}

void tcGuiKnombo::after_load() {
    tcGuiKnob::after_load();
    if (bench())
        m_timg = m_d.timage.isEmpty() ? nullptr : bench()->find_image(m_d.timage);
}

// The committed index is kept if it still fits, otherwise it becomes the last choice, or 0 for an
// empty list. A pending preview is dropped, and nothing is reported.
void tcGuiKnombo::set_choices(const QStringList& choices) {
    m_choices = choices;
    const int n = count();
    if (m_committed >= n)
        m_committed = n > 0 ? n - 1 : 0;
    m_preview = m_committed;
    repaint();
}

bool tcGuiKnombo::timer_running() const {
    return m_timer_on;
}

void tcGuiKnombo::step(int d) {
    const int n = count();
    if (n <= 0 || d == 0)
        return;
    int p;
    if (m_k.rollover) {
        // The % operator keeps the sign of the dividend, so a negative remainder needs n added:
        // with 5 choices, preview 1 and d −3, −2 becomes 3.
        p = int(((long long)m_preview + d) % n);
        if (p < 0)
            p += n;
    } else {
        const long long want = (long long)m_preview + d;
        p = int(want < 0 ? 0 : want > n - 1 ? n - 1 : want);
    }
    // At an end stop this return also leaves a running time-out unchanged.
    if (p == m_preview)
        return;
    m_preview = p;
    // Without a time-out the preview stays until it is confirmed or escaped.
    m_timer_on = tcBench::options().knombo_timeout_ms > 0;
    m_timer_start = tc_tick_ms();
    repaint();
    // With needack the preview waits to be confirmed; otherwise commit() runs at once and switches
    // the timer off again.
    if (m_k.needack)
        emit_preview(1, m_preview);
    else
        commit(m_preview, true);
}

// Ends any preview. The lower bound is applied last, so an empty list gives 0 and not −1. The end
// of the preview is reported even if nothing changed, the selection only for a new index with
// notify set. Members are written before the reports, so a handler that reads them sees the final
// state.
void tcGuiKnombo::commit(int index, bool notify) {
    const int n = count();
    index = index >= n ? n - 1 : index;
    index = index < 0 ? 0 : index;
    const bool changed = index != m_committed;
    const bool moved = index != m_preview || changed;
    m_committed = m_preview = index;
    m_timer_on = false;
    emit_preview(0, index);
    if (moved)
        repaint();
    if (changed && notify)
        emit_select(index);
}

void tcGuiKnombo::release(int x, int y) {
    tcGuiKnob::release(x, y);
    // Letting go confirms a drag; in encoder mode the preview stays pending, for instance until
    // encoder_push().
    if (!encoder_mode())
        commit(m_preview, true);
}

int tcGuiKnombo::encoder_push(bool pressed) {
    if (pressed)
        commit(m_preview, true);
    return 0;
}

void tcGuiKnombo::key(int x, int y, int code) {
    if (code == BKEY_ESCAPE) {
        if (m_preview != m_committed) {
            m_preview = m_committed;
            m_timer_on = false;
            repaint();
            emit_preview(0, m_committed);
        }
        return;
    }
    // Handled here because the base class answers Enter with emit_dclick().
    if (code == BKEY_ENTER) {
        commit(m_preview, true);
        return;
    }
    tcGuiKnob::key(x, y, code);
}

// The time-out is polled, so it takes effect only when this is called. On expiry the preview is
// dropped, not committed. The limit is read afresh here, so setting it to 0 lets a pending preview
// stay.
void tcGuiKnombo::tick() {
    if (!m_timer_on)
        return;
    const int timeout_ms = tcBench::options().knombo_timeout_ms;
    if (timeout_ms <= 0 || tc_tick_elapsed(m_timer_start, tc_tick_ms()) < uint32_t(timeout_ms))
        return;
    m_timer_on = false;
    m_preview = m_committed;
    repaint();
    emit_preview(0, m_committed);
}

int tcGuiKnombo::tick_spacing(int n) {
    return n <= 1 ? 8 : n == 2 ? 6 : n == 3 ? 4 : n <= 6 ? 3 : n <= 14 ? 2 : 1;
}

void tcGuiKnombo::paint(QPainter& p) {
    if (!m_visible)
        return;
    if (m_p.bg.isValid())
        p.fillRect(rect(), m_p.bg);
    const int n = count();
    if (m_timg && m_timg->valid() && m_kimg && m_timg->sections() == m_kimg->sections() && n > 0) {
        const int sections = m_timg->sections();
        const int sp = tick_spacing(n);
        // Centres the marks on the strip: 31 sections and 5 choices give spacing 3, start (30 -
        // 15) / 2 = 7 and marks from 7 to 22. With many choices start can be negative, and the
        // loop skips marks off the strip.
        const int start = (sections - 1 - n * sp) / 2;
        const QSize s = m_timg->section_size();
        const int x = m_p.x + (m_p.w - s.width()) / 2, y = m_p.y + (m_p.h - s.height()) / 2;
        for (int k = 0; k <= n; ++k) {
            const int sec = start + k * sp;
            if (sec >= 0 && sec < sections)
                m_timg->draw_section(p, sec, x, y);
        }
    }
    // Shows the preview, not the committed choice; with fewer than two choices the range is 0,
    // which gives section 0.
    draw_strip(p, m_preview, n > 1 ? n - 1 : 0);
    tcGuiObject::paint(p);
}
