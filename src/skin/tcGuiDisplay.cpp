/*
 * Shows a text cut to a number of characters, in colours chosen by its state, and scrolls it when
 * it is a marquee too long to fit. The full text is kept in m_full, and refresh_shown() derives
 * from it the window m_shown that paint() draws, so a change of text, length, padding or marquee
 * position has to be followed by that call. tick() moves the marquee, and clicks and double clicks
 * both end in emit_dclick().
 */
#include "tcGuiDisplay.h"

#include "tcBench.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

tcGuiDisplay::tcGuiDisplay(tcBench* bench, const QString& name)
    : tcGuiObject(bench, GUI_DISPLAY, name) {
    m_p.align = Qt::AlignCenter;
    m_p.fg = Qt::white;
}

void tcGuiDisplay::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiDisplay*>(&src))
        m_d = s->m_d;
    // m_full and m_shown are derived values, so they are rebuilt once the settings and the base
    // part have been taken over.
    m_full = m_text.to_qstring();
    refresh_shown();
}

bool tcGuiDisplay::xml_child(tcBench& b, const char* name, tsXmlAttrs attrs) {
    if (std::strcmp(name, "text") == 0) {
        // The base reads its own attributes first; the window is then rebuilt from the resulting
        // text and the new length.
        tcGuiObject::xml_child(b, name, attrs);
        if (const char* v = skin_attr(attrs, "maxchars"))
            m_d.maxchars = qBound(0, b.scan_offset(v), 1024);
        if (const char* v = skin_attr(attrs, "pad"))
            m_d.pad = tcBench::parse_flag(v);
        m_full = m_text.to_qstring();
        refresh_shown();
        return true;
    }
    if (std::strcmp(name, "color") == 0) {
        auto col = [&](const char* a, QColor& c) {
            if (const char* v = skin_attr(attrs, a))
                c = b.parse_colour(v);
        };
        col("fg", m_p.fg);
        col("bg", m_d.bg);
        col("fg_error", m_d.fg_err);
        col("bg_error", m_d.bg_err);
        col("fg_warn", m_d.fg_warn);
        col("bg_warn", m_d.bg_warn);
        col("frame", m_d.frame);
        return true;
    }
    if (std::strcmp(name, "mode") == 0) {
        if (const char* v = skin_attr(attrs, "marquee"))
            m_d.marquee = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "dclickable"))
            m_d.dclickable = tcBench::parse_flag(v);
        if (const char* v = skin_attr(attrs, "clickable"))
            m_d.clickable = tcBench::parse_flag(v);
        return true;
    }
    return tcGuiObject::xml_child(b, name, attrs);
}

void tcGuiDisplay::set_text(const char* text) {
    if (!text)
        text = "";
    // Setting the same text again returns early, so a running marquee is not thrown back to its
    // start.
    if (m_text == text)
        return;
    store_text(text);
    m_full = m_qtext;
    m_pos = 0;
    m_ticks = 0;
    refresh_shown();
    repaint();
}

void tcGuiDisplay::refresh_shown() {
    const int n = m_d.maxchars;
    if (m_d.marquee && m_full.size() > n) {
        // Two copies with the gap between them let the window run across the seam. Ten letters
        // "ABCDEFGHIJ", the gap of 7 and n = 8 show "...  ABC" at position 12.
        const QString loop = m_full + QLatin1String(MARQUEE_GAP) + m_full;
        m_shown = loop.mid(m_pos, n);
        return;
    }
    m_shown = m_full.left(n);
    if (m_d.pad && m_shown.size() < n)
        m_shown = m_shown.leftJustified(n, QLatin1Char(' '));
}

void tcGuiDisplay::tick() {
    if (!m_d.marquee || m_full.size() <= m_d.maxchars)
        return;
    // The marquee moves one character on every third tick.
    if (++m_ticks < 3)
        return;
    m_ticks = 0;
    // One round is the text plus one gap: for ten letters, position 16 is followed by 0, because
    // 17 would show the same window as 0.
    m_pos = (m_pos + 1) % int(m_full.size() + std::strlen(MARQUEE_GAP));
    refresh_shown();
    if (m_visible)
        repaint();
}

void tcGuiDisplay::set_display_state(int state) {
    if (state == m_state)
        return;
    m_state = state;
    repaint();
}

bool tcGuiDisplay::press(int, int, int) {
    // A read-out that is not clickable refuses the press.
    m_pressed = m_d.clickable;
    return m_pressed;
}

void tcGuiDisplay::release(int x, int y) {
    // A press dragged off the read-out before release is no click.
    const bool click = m_pressed && hit(x, y);
    m_pressed = false;
    tcGuiObject::release(x, y);
    if (click)
        emit_dclick();
}

void tcGuiDisplay::double_click(int, int) {
    if (m_d.dclickable)
        emit_dclick();
}

QString tcGuiDisplay::elided_text(int width) const {
    // Measuring text is costly, so an unchanged text and width reuse the last result; set_elide()
    // clears the stored key to force a new one.
    if (width == m_elided_width && m_shown == m_elided_for)
        return m_elided;
    m_elided_for = m_shown;
    m_elided_width = width;
    const QFontMetrics fm(qfont());
    // Padding blanks at the end never count as text that does not fit.
    QString t = m_shown;
    while (t.endsWith(QLatin1Char(' ')) && fm.horizontalAdvance(t) > width)
        t.chop(1);
    // Trimming first keeps leftover padding from taking the room of real characters, above all
    // when the end of the text is the part kept. A very narrow display can give a negative width,
    // hence the lower limit of 0.
    m_elided =
        fm.horizontalAdvance(t) <= width
            ? t
            : fm.elidedText(t.trimmed(), m_elide == ELIDE_START ? Qt::ElideLeft : Qt::ElideRight,
                            std::max(0, width));
    return m_elided;
}

void tcGuiDisplay::paint(QPainter& p) {
    if (!m_visible)
        return;
    const QColor bg = m_state == ERROR ? m_d.bg_err : m_state == WARNING ? m_d.bg_warn : m_d.bg;
    const QColor fg = m_state == ERROR ? m_d.fg_err : m_state == WARNING ? m_d.fg_warn : m_p.fg;
    if (bg.isValid())
        p.fillRect(rect(), bg);
    if (m_d.frame.isValid()) {
        p.setPen(m_d.frame);
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline from drawRect() reaches one pixel beyond the rectangle's size, so it
        // is shrunk to stay inside.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!m_shown.isEmpty()) {
        p.setFont(qfont());
        p.setPen(fg);
        // The text ends at the display's own right edge, whatever its offset.
        QRect tr = text_rect();
        tr.setRight(std::min(tr.right(), rect().right() - 2));
        // A marquee is not elided, as its hidden part scrolls into view; the clip below cuts what
        // is too wide.
        const QString s = m_d.marquee ? m_shown : elided_text(tr.width());
        // Saving and restoring limits the clip to the text, so focus and decorations are drawn
        // without it.
        p.save();
        p.setClipRect(rect(), Qt::IntersectClip);
        m_text_cache.draw(p, tr, m_p.align, s);
        p.restore();
    }
    draw_focus(p);
    paint_decorations(p);
}
