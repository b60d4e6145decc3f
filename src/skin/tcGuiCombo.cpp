/*
 * Lets the user pick from a list or step a value through an arrow column, with a pop-up window for
 * the list. A press records its zone, tick() repeats steps while it is held, and release() either
 * opens the pop-up or makes a single step through roll(). The pop-up reads choices, index and
 * colours from the combo while it is open and hands a pressed row back through choose(). The combo
 * deletes its pop-up, and each opening builds a new one.
 */
#include "tcGuiCombo.h"

#include "tcBench.h"
#include "tcGuiImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cstring>

tcGuiCombo::tcGuiCombo(tcBench* bench, const QString& name) : tcGuiObject(bench, GUI_COMBO, name) {
    m_p.align = Qt::AlignVCenter | Qt::AlignLeft;
    m_p.fg = Qt::white;
}

tcGuiCombo::~tcGuiCombo() {
    // The pop-up keeps a plain pointer to this combo and must not outlive it. If the host widget
    // already deleted it, the guarded pointer is null and the delete does nothing.
    delete m_popup.data();
}

// Takes over the skin settings only; choices and index are not copied here, and images are
// resolved by after_load().
void tcGuiCombo::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiCombo*>(&src))
        m_d = s->m_d;
}

int tcGuiCombo::mode_from_name(const char* name) {
    if (!name)
        return -1;
    if (std::strcmp(name, "DROP") == 0)
        return DROP;
    if (std::strcmp(name, "ROLL") == 0)
        return ROLL;
    if (std::strcmp(name, "USER") == 0)
        return USER;
    return -1;
}

void tcGuiCombo::xml_element(tcBench&, tsXmlAttrs attrs) {
    // An unknown or missing type gives −1 and leaves the mode as it was.
    const int m = mode_from_name(skin_attr(attrs, "type"));
    if (m >= 0)
        m_d.mode = m;
}

bool tcGuiCombo::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "drop") == 0) {
        // At least one row keeps the list usable: 0 becomes 1, and 100 becomes 64.
        if (const char* v = skin_attr(attrs, "rows"))
            m_d.rows = qBound(1, b.scan_offset(v), 64);
        if (const char* v = skin_attr(attrs, "font"))
            m_d.drop_font = b.find_font(QString::fromUtf8(v));
        return true;
    }
    if (std::strcmp(name, "mode") == 0) {
        const int m = mode_from_name(skin_attr(attrs, "type"));
        if (m >= 0)
            m_d.mode = m;
        if (const char* v = skin_attr(attrs, "reverse"))
            m_d.reverse = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "autoroll"))
            m_d.autoroll = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "dclickable"))
            m_d.dclickable = tcBench::parse_flag(v);
        return true;
    }
    if (std::strcmp(name, "color") == 0) {
        // A colour whose attribute is absent keeps its default or inherited value.
        auto col = [&](const char* a, QColor& c) {
            if (const char* v = skin_attr(attrs, a))
                c = b.parse_colour(v);
        };
        col("fg", m_d.c.fg);
        col("bg", m_d.c.bg);
        col("fg_list", m_d.c.fg_list);
        col("bg_list", m_d.c.bg_list);
        col("fg_select", m_d.c.fg_select);
        col("bg_select", m_d.c.bg_select);
        col("fg_hilite", m_d.c.fg_hilite);
        col("bg_hilite", m_d.c.bg_hilite);
        col("bg_rail", m_d.c.bg_rail);
        return true;
    }
    if (std::strcmp(name, "bitmap") == 0) {
        const char* state = skin_attr(attrs, "state");
        const char* image = skin_attr(attrs, "image");
        const int k = state ? b.scan_offset(state) : 0;
        if (image && k >= 0 && k < 4)
            m_d.images[k] = QString::fromUtf8(image);
        return true;
    }
    return tcGuiObject::xml_child(b, name, attrs);
}

void tcGuiCombo::after_load() {
    tcGuiObject::after_load();
    for (int k = 0; k < 4 && bench(); ++k)
        m_img[k] = m_d.images[k].isEmpty() ? nullptr : bench()->find_image(m_d.images[k]);
}

void tcGuiCombo::set_choices(const QStringList& choices) {
    m_choices = choices;
    // Keeps the index inside a shortened list without reporting a selection: index 7 with three
    // choices becomes 2, and an empty list gives 0.
    if (m_index >= choices.size())
        m_index = choices.isEmpty() ? 0 : int(choices.size()) - 1;
    repaint();
}

// The range is not checked here; paint() draws no choice for an index outside the list, and roll()
// clamps its result.
void tcGuiCombo::set_index(int index) {
    if (index == m_index)
        return;
    m_index = index;
    repaint();
}

int tcGuiCombo::zone_at(int x, int y) const {
    if (!hit(x, y) || x < m_p.x + m_p.w - ARROW_W)
        return 0;
    // Integer division gives the odd pixel to the lower half: at height 25, offsets 0 to 11 are
    // zone 1 and 12 to 24 are zone 2.
    return y < m_p.y + m_p.h / 2 ? 1 : 2;
}

int tcGuiCombo::autoroll_size(int count) {
    // Ticks 1 to 4 do nothing, 5 to 14 step by one, 15 to 24 by five and later ones by ten, so a
    // short press does not repeat and a long one speeds up.
    return count < 5 ? 0 : count < 15 ? 1 : count < 25 ? 5 : 10;
}

bool tcGuiCombo::press(int x, int y, int) {
    const int z = zone_at(x, y);
    // A press on the text part is refused; only the arrow column starts one.
    if (z == 0)
        return false;
    m_zone = z;
    m_pressed = true;
    m_count = 0;
    repaint();
    return true;
}

void tcGuiCombo::drag(int x, int y, int) {
    // m_zone stays the zone of the press, so sliding to the other half does not turn the
    // direction. Leaving the column clears m_pressed, which pauses tick() until the pointer
    // returns.
    const bool in = zone_at(x, y) != 0;
    if (in != m_pressed) {
        m_pressed = in;
        repaint();
    }
}

void tcGuiCombo::hover_move(int x, int y, int) {
    const bool h = zone_at(x, y) != 0;
    if (h != m_hover) {
        m_hover = h;
        repaint();
    }
}

// Steps up for zone 1 and down for zone 2, swapped by "reverse". A size of 0 is the waiting time
// of the autoroll.
void tcGuiCombo::roll(int zone, int size) {
    if (size == 0)
        return;
    int dir = zone == 1 ? -1 : 1;
    if (m_d.reverse)
        dir = -dir;
    if (m_d.mode == USER) {
        // USER reports a signed step, not an index: size 5 in the upper zone gives −5, or +5 when
        // reversed.
        emit_select(dir * size);
        return;
    }
    const int n = int(m_choices.size());
    long long want = (long long)m_index + dir * size;
    // The upper limit comes first so that an empty list, whose limit is −1, still ends at 0. With
    // ten choices, index 8 and size 5 give 13, cut to 9; at the end of the list nothing is
    // reported.
    want = want > n - 1 ? n - 1 : want;
    want = want < 0 ? 0 : want;
    if (int(want) != m_index) {
        m_index = int(want);
        repaint();
        emit_select(m_index);
    }
}

void tcGuiCombo::release(int x, int y) {
    // The press state is copied and cleared before acting, so the pop-up or a selection handler
    // meets a combo that is no longer pressed.
    const bool was = m_pressed;
    const int zone = m_zone;
    const int count = m_count;
    m_pressed = false;
    m_zone = 0;
    m_count = 0;
    m_hover = zone_at(x, y) != 0;
    repaint();
    if (!was || zone == 0)
        return;
    if (m_d.mode == DROP) {
        open_popup();
        return;
    }
    // A held zone that already repeated adds no step on release.
    if (m_d.autoroll && count > 5)
        return;
    roll(zone, 1);
}

void tcGuiCombo::tick() {
    // DROP has nothing to repeat, since its pop-up opens on release.
    if (!m_d.autoroll || !m_pressed || m_zone == 0 || m_d.mode == DROP)
        return;
    ++m_count;
    roll(m_zone, autoroll_size(m_count));
}

void tcGuiCombo::double_click(int x, int y) {
    // Limited to the part left of the arrows, so fast clicking on them is not reported as a double
    // click.
    if (m_d.dclickable && hit(x, y) && x < m_p.x + m_p.w - ARROW_W)
        emit_dclick();
}

QWidget* tcGuiCombo::popup() const {
    return m_popup && m_popup->isVisible() ? m_popup : nullptr;
}

void tcGuiCombo::open_popup() {
    // The pop-up fixes its size, row count and font when built, so a hidden old one is replaced
    // rather than shown again.
    delete m_popup.data();
    m_popup = nullptr;
    if (m_choices.isEmpty())
        return;
    QWidget* host = widget();
    const double sx = bench() ? bench()->scale_x() : 1.0, sy = bench() ? bench()->scale_y() : 1.0;
    // Skin units become widget pixels, rounded by the 0.5: a height of 20 at scale 1.5 gives rows
    // of 30 pixels.
    auto* pop = new tcComboPopup(this, host, int(m_p.h * sy + 0.5), sx, sy);
    const QPoint below(int(m_p.x * sx + 0.5), int((m_p.y + m_p.h) * sy + 0.5));
    pop->move(host ? host->mapToGlobal(below) : below);
    m_popup = pop;
    pop->show();
}

void tcGuiCombo::choose(int index) {
    // Hides the list before the selection is reported. An index outside the list, such as −1, just
    // closes it; choosing the current row again is still reported, unlike in roll().
    if (m_popup)
        m_popup->hide();
    if (index < 0 || index >= m_choices.size())
        return;
    m_index = index;
    repaint();
    emit_select(index);
}

void tcGuiCombo::paint(QPainter& p) {
    if (!m_visible)
        return;
    const int state = m_pressed ? 1 : m_hover ? 2 : 0;
    tcGuiImage* img = m_img[state] ? m_img[state] : m_img[0];
    if (img && img->valid()) {
        // A state's own image is drawn from section 0. The shared image 0 uses the section of the
        // state if it has one: hovering takes section 2 of three, but section 0 of a single one.
        img->draw_section(p, img == m_img[0] && img->sections() > state ? state : 0, m_p.x, m_p.y);
    } else {
        p.fillRect(rect(), m_d.c.bg);
        const QRect arrow(m_p.x + m_p.w - ARROW_W, m_p.y, ARROW_W, m_p.h);
        p.fillRect(arrow, m_pressed ? m_d.c.bg_hilite : m_d.c.bg_rail);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(m_d.c.fg);
        // For a height of 24, h4 is 6: the upper triangle runs from 8 up to 3, the lower from 16
        // down to 21.
        const int cx = arrow.center().x(), h4 = m_p.h / 4;
        const QPointF up[3] = {{cx - 4.0, m_p.y + h4 + 2.0},
                               {cx + 4.0, m_p.y + h4 + 2.0},
                               {double(cx), m_p.y + h4 - 3.0}};
        const QPointF dn[3] = {{cx - 4.0, m_p.y + 3 * h4 - 2.0},
                               {cx + 4.0, m_p.y + 3 * h4 - 2.0},
                               {double(cx), m_p.y + 3 * h4 + 3.0}};
        p.drawPolygon(up, 3);
        p.drawPolygon(dn, 3);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const QRect tr = text_rect().adjusted(4, 0, -ARROW_W, 0);
    p.setFont(qfont());
    p.setPen(m_d.c.fg);
    // Only DROP draws the chosen entry; the other modes show the object's own text.
    if (m_d.mode == DROP && m_index >= 0 && m_index < m_choices.size())
        p.drawText(tr, m_p.align, m_choices[m_index]);
    else if (!m_text.empty())
        p.drawText(tr, m_p.align, m_qtext);
    draw_focus(p);
    paint_decorations(p);
}

// --- pop-up ---------------------------------------------------------------------------------

tcComboPopup::tcComboPopup(tcGuiCombo* combo, QWidget* parent, int row_h, double sx, double sy)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_combo(combo),
      m_row_h(row_h > 0 ? row_h : 1) {
    (void)sy;
    // Closing must not delete the window, because the combo does that itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, moves with no button held would not arrive and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    const int n = int(combo->choices().size());
    m_rows = qMin(n, combo->rows());
    // Centres the current choice where possible: 30 choices, 8 rows and index 20 start at row 16,
    // while index 29 is held at 22, the last full page.
    m_first = qBound(0, combo->index() - m_rows / 2, qMax(0, n - m_rows));
    resize(int(combo->w() * sx + 0.5), m_rows * m_row_h);
    if (combo->drop_font()) {
        QFont f = combo->drop_font()->font;
        f.setPixelSize(qMax(1, int(combo->drop_font()->size * sy + 0.5)));
        setFont(f);
    }
}

int tcComboPopup::rail_w() const {
    return int(m_combo->choices().size()) > m_rows ? 12 : 0;
}

int tcComboPopup::row_at(QPoint pt) const {
    if (!rect().contains(pt) || pt.x() >= width() - rail_w())
        return -1;
    // The constructor keeps m_row_h at 1 or more, so this cannot divide by zero. With rows of 20
    // pixels and m_first 16, y = 45 is row 18.
    const int row = pt.y() / m_row_h + m_first;
    return row < m_combo->choices().size() ? row : -1;
}

void tcComboPopup::scroll_to_rail(int y) {
    const int n = int(m_combo->choices().size());
    const int len = qMax(1, height());
    // Maps the pointer height onto the possible first rows: with 30 choices, 8 rows and 160
    // pixels, y = 80 gives 22 * 80 / 160 = 11.
    m_first = qBound(0, (n - m_rows) * qBound(0, y, len) / len, qMax(0, n - m_rows));
    update();
}

void tcComboPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& c = m_combo->colours();
    const QStringList& items = m_combo->choices();
    const int rw = rail_w();
    p.fillRect(rect(), c.bg_list);
    for (int i = 0; i < m_rows; ++i) {
        const int row = m_first + i;
        // The choices can shrink while the list is open, but m_rows stays as built.
        if (row >= items.size())
            break;
        const QRect r(0, i * m_row_h, width() - rw, m_row_h);
        QColor fg = c.fg_list;
        if (row == m_hilite) {
            p.fillRect(r, c.bg_hilite);
            fg = c.fg_hilite;
        } else if (row == m_combo->index()) {
            p.fillRect(r, c.bg_select);
            fg = c.fg_select;
        }
        p.setPen(fg);
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, items[row]);
    }
    if (rw > 0) {
        const int n = int(items.size());
        const QRect rail(width() - rw, 0, rw, height());
        p.fillRect(rail, c.bg_rail);
        // In the same example the thumb is 160 * 8 / 30 = 42 pixels high and sits at 118 * 11 / 22
        // = 59. The minimum of 8 keeps it visible in long lists.
        const int th = qMax(8, height() * m_rows / qMax(1, n));
        const int ty = (height() - th) * m_first / qMax(1, n - m_rows);
        p.fillRect(QRect(rail.x() + 2, ty, rw - 4, th), c.fg_list);
    }
}

void tcComboPopup::mousePressEvent(QMouseEvent* e) {
    if (!rect().contains(e->pos())) {
        hide();
        return;
    }
    if (rail_w() > 0 && e->pos().x() >= width() - rail_w()) {
        m_rail_drag = true;
        scroll_to_rail(e->pos().y());
        return;
    }
    const int row = row_at(e->pos());
    // choose() reports the selection, and a handler may destroy the combo and this pop-up with it,
    // so members are touched afterwards only if the guard still holds.
    QPointer<tcComboPopup> self(this);
    m_combo->choose(row);
    if (self)
        hide();
}

void tcComboPopup::mouseMoveEvent(QMouseEvent* e) {
    // A drag begun on the rail keeps scrolling even when the pointer strays over the rows.
    if (m_rail_drag) {
        scroll_to_rail(e->pos().y());
        return;
    }
    const int row = row_at(e->pos());
    if (row != m_hilite) {
        m_hilite = row;
        update();
    }
}

void tcComboPopup::mouseReleaseEvent(QMouseEvent*) {
    m_rail_drag = false;
}
