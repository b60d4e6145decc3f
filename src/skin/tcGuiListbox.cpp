/*
 * Shows rows of text cells, scrolls them and keeps at most one row selected. Keys, wheel and
 * encoder go through move_selection() into select(), which scrolls the row into view and reports
 * it; a click gets there through row_at() on release. Painting, hit testing and the rail share
 * m_first, the top visible row. Selection and scroll position are plain row indices, so they do
 * not follow a row's content when the list is replaced.
 */
#include "tcGuiListbox.h"

#include "tcBench.h"

#include <QPainter>
#include <cstring>

tcGuiListbox::tcGuiListbox(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_LISTBOX, name) {}

void tcGuiListbox::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiListbox*>(&src))
        m_d = s->m_d;
}

void tcGuiListbox::xml_element(tcBench& b, tsXmlAttrs attrs) {
    // At least 1, because visible_rows() and row_at() divide by it.
    if (const char* v = skin_attr(attrs, "rowheight"))
        m_d.row_h = qBound(1, b.scan_offset(v), MAX_SKIN_SIDE);
    if (const char* v = skin_attr(attrs, "font"))
        m_d.font = b.find_font(QString::fromUtf8(v));
    if (const char* v = skin_attr(attrs, "showheader"))
        m_d.show_header = tcBench::parse_flag(v);
    if (const char* v = skin_attr(attrs, "hdrheight"))
        m_d.hdr_h = qBound(0, b.scan_offset(v), MAX_SKIN_SIDE);
    if (const char* v = skin_attr(attrs, "hdrfont"))
        m_d.hdr_font = b.find_font(QString::fromUtf8(v));
}

bool tcGuiListbox::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "column") == 0) {
        tsColumn c;
        if (const char* v = skin_attr(attrs, "width"))
            c.width = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "header"))
            c.header = QString::fromUtf8(v);
        m_d.columns.push_back(c);
        // A separate copy for drawing: set_header() changes this one and leaves the text in the
        // column alone.
        m_d.headers << c.header;
        return true;
    }
    if (std::strcmp(name, "color") == 0) {
        auto col = [&](const char* a, QColor& c) {
            if (const char* v = skin_attr(attrs, a))
                c = b.parse_colour(v);
        };
        col("border", m_d.border);
        col("fg_header", m_d.fg_header);
        col("bg_header", m_d.bg_header);
        col("fg_list", m_d.fg_list);
        col("bg_list", m_d.bg_list);
        col("fg_select", m_d.fg_select);
        col("bg_select", m_d.bg_select);
        col("fg_rail", m_d.fg_rail);
        col("bg_rail", m_d.bg_rail);
        return true;
    }
    return tcGuiObject::xml_child(b, name, attrs);
}

int tcGuiListbox::visible_rows() const {
    // Only whole rows count: height 150, header 20 and rows of 20 give 130 / 20 = 6. A header
    // taller than the box gives 0.
    const int v = (m_p.h - header_height()) / m_d.row_h;
    return v > 0 ? v : 0;
}

void tcGuiListbox::set_header(int column, const QString& text) {
    if (column < 0 || column >= m_d.headers.size() || m_d.headers[column] == text)
        return;
    m_d.headers[column] = text;
    repaint();
}

QString tcGuiListbox::header(int column) const {
    return column >= 0 && column < m_d.headers.size() ? m_d.headers[column] : QString();
}

void tcGuiListbox::set_rows(const std::vector<QStringList>& rows) {
    m_rows = rows;
    if (m_sel >= row_count())
        m_sel = -1;
    // Pulls the view back so that the last page stays filled: 30 rows with 6 visible allow a first
    // row of at most 24.
    m_first = qBound(0, m_first, qMax(0, row_count() - visible_rows()));
    repaint();
}

void tcGuiListbox::add_row(const QStringList& columns) {
    m_rows.push_back(columns);
    repaint();
}

void tcGuiListbox::clear_rows() {
    m_rows.clear();
    m_sel = -1;
    m_first = 0;
    repaint();
}

// Scrolls no further than needed: with 6 rows visible from row 0, asking for row 8 makes row 3 the
// first.
void tcGuiListbox::scroll_into_view(int row) {
    const int vis = visible_rows();
    if (row < m_first)
        m_first = row;
    else if (vis > 0 && row >= m_first + vis)
        m_first = row - vis + 1;
}

void tcGuiListbox::select(int row, bool notify) {
    if (row < 0 || row >= row_count())
        return;
    if (notify) {
        if (row == m_sel)
            return;
        m_sel = row;
        scroll_into_view(row);
        repaint();
        emit_select(row);
        return;
    }
    if (row != m_sel)
        return;
    m_sel = -1;
    repaint();
    emit_select(-1);
}

void tcGuiListbox::set_selection(int row) {
    // −1 passes and clears the selection; other indices outside the list are ignored.
    if (row < -1 || row >= row_count())
        return;
    m_sel = row;
    if (row >= 0)
        scroll_into_view(row);
    repaint();
}

void tcGuiListbox::move_selection(int delta) {
    const int n = row_count();
    if (n == 0)
        return;
    // With nothing selected, moving down counts from before the first row: delta 1 gives row 0,
    // delta 6 row 5. Moving up gives row 0. At either end select() gets the same row again and
    // reports nothing.
    long long want = (long long)(m_sel < 0 ? 0 : m_sel) + delta;
    if (m_sel < 0 && delta > 0)
        want = delta - 1;
    want = want < 0 ? 0 : want >= n ? n - 1 : want;
    select(int(want), true);
}

int tcGuiListbox::row_at(int x, int y) const {
    if (!hit(x, y))
        return -1;
    if (has_rail() && x >= m_p.x + m_p.w - RAIL_W)
        return -1;
    const int ry = y - m_p.y - header_height();
    // Must come before the division, which rounds toward zero: 5 pixels up in the header, -5 / 20
    // would be 0 and pass as a row.
    if (ry < 0)
        return -1;
    const int row = ry / m_d.row_h + m_first;
    return row < row_count() ? row : -1;
}

bool tcGuiListbox::press(int x, int y, int) {
    m_pressed = true;
    m_rail_drag = has_rail() && x >= m_p.x + m_p.w - RAIL_W;
    // The list jumps to the pressed place on the rail at once, without waiting for a move.
    if (m_rail_drag)
        drag(x, y, 0);
    return true;
}

void tcGuiListbox::drag(int, int y, int) {
    if (!m_rail_drag)
        return;
    const int top = m_p.y + header_height(), len = qMax(1, m_p.h - header_height());
    const int span = qMax(0, row_count() - visible_rows());
    // Maps the height on the rail to a first row: 30 rows, 6 visible and a 130-pixel rail give
    // span 24, so 65 pixels down is 24 * 65 / 130 = 12. The selection stays where it is.
    const int first = qBound(0, span * qBound(0, y - top, len) / len, span);
    if (first != m_first) {
        m_first = first;
        repaint();
    }
}

void tcGuiListbox::release(int x, int y) {
    m_pressed = false;
    // Remembered before it is cleared: a rail drag may end over a row and must not select it.
    const bool rail = m_rail_drag;
    m_rail_drag = false;
    if (bench())
        bench()->set_focus_object(this);
    if (encoder_mode() || rail)
        return;
    const int row = row_at(x, y);
    if (row >= 0)
        select(row, true);
}

void tcGuiListbox::wheel(int steps, int flags) {
    // Positive steps move the selection up, towards row 0.
    int d = -steps;
    if (flags & GMOD_SHIFT)
        d *= 10;
    if (flags & GMOD_CTRL)
        d = d > 1 ? 1 : d < -1 ? -1 : d;
    move_selection(d);
}

void tcGuiListbox::key(int, int, int code) {
    switch (code) {
    case BKEY_PAGE_UP:
        move_selection(-visible_rows());
        break;
    case BKEY_PAGE_DOWN:
        move_selection(visible_rows());
        break;
    case BKEY_UP:
        move_selection(-1);
        break;
    case BKEY_DOWN:
        move_selection(1);
        break;
    default:
        break;
    }
}

int tcGuiListbox::encoder_step(int n) {
    move_selection(n);
    return 0;
}

int tcGuiListbox::encoder_push(bool pressed) {
    // Reports the row already selected, which select() would pass over as unchanged.
    if (!pressed && m_sel >= 0)
        emit_select(m_sel);
    return 0;
}

void tcGuiListbox::paint(QPainter& p) {
    if (!m_visible)
        return;
    const QRect r = rect();
    p.fillRect(r, m_d.bg_list);
    const int rail = has_rail() ? RAIL_W : 0;
    const int hh = header_height();
    const int inner_w = m_p.w - rail;
    auto draw_cells = [&](const QStringList& cells, int y, int h, const QColor& fg) {
        p.setPen(fg);
        int x = m_p.x + 3;
        const int ncol = m_d.columns.empty() ? 1 : int(m_d.columns.size());
        for (int c = 0; c < ncol && c < cells.size(); ++c) {
            // Without declared columns only the first cell is drawn, with 3 pixels free on either
            // side.
            const int w = m_d.columns.empty() ? inner_w - 6 : m_d.columns[size_t(c)].width;
            // Cuts the cell to the space left before the rail; past that point the width is 0, not
            // negative.
            p.drawText(QRect(x, y, qMax(0, qMin(w, m_p.x + inner_w - x)), h),
                       Qt::AlignVCenter | Qt::AlignLeft, cells[c]);
            x += w;
        }
    };
    p.save();
    p.setClipRect(r);
    if (hh > 0) {
        p.fillRect(QRect(m_p.x, m_p.y, inner_w, hh), m_d.bg_header);
        p.setFont(m_d.hdr_font ? m_d.hdr_font->font : qfont());
        draw_cells(m_d.headers, m_p.y, hh, m_d.fg_header);
    }
    p.setFont(m_d.font ? m_d.font->font : qfont());
    const int vis = visible_rows();
    for (int i = 0; i < vis; ++i) {
        const int row = m_first + i;
        if (row >= row_count())
            break;
        const int y = m_p.y + hh + i * m_d.row_h;
        QColor fg = m_d.fg_list;
        if (row == m_sel) {
            p.fillRect(QRect(m_p.x, y, inner_w, m_d.row_h), m_d.bg_select);
            fg = m_d.fg_select;
        }
        draw_cells(m_rows[size_t(row)], y, m_d.row_h, fg);
    }
    if (rail > 0) {
        const QRect rr(m_p.x + m_p.w - rail, m_p.y + hh, rail, m_p.h - hh);
        p.fillRect(rr, m_d.bg_rail);
        const int n = row_count();
        // The thumb's height is the visible share of the rows, at least 8 pixels: 130 * 6 / 30 =
        // 26. It travels over the other 104 pixels, so first row 12 of 24 puts it 52 down.
        const int th = qMax(8, rr.height() * vis / qMax(1, n));
        const int ty = rr.y() + (rr.height() - th) * m_first / qMax(1, n - vis);
        p.fillRect(QRect(rr.x() + 2, ty, rail - 4, th), m_d.fg_rail);
    }
    p.setPen(m_d.border);
    p.setBrush(Qt::NoBrush);
    // One pixel smaller, as a one-pixel outline reaches one pixel beyond the rectangle's width and
    // height.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
    // Drawn after restore(), so the clip set above no longer applies.
    draw_focus(p);
    paint_decorations(p);
}
