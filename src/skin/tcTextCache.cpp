#include "tcTextCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
// Flags the kept layout reproduces: alignment and not clipping.
constexpr int k_simple_flags =
    Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextDontClip | Qt::TextSingleLine;

bool plain_line(const QString& s) {
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\n' || u == '\r' || u == '\t' || u == '&' || u == QChar::LineSeparator ||
            u == QChar::ParagraphSeparator || c.isHighSurrogate() || c.direction() == QChar::DirR ||
            c.direction() == QChar::DirAL)
            return false;
    }
    return true;
}
} // namespace

void tcTextCache::clear() {
    m_valid = false;
    m_bounds = QRect();
}

void tcTextCache::prepare(QPainter& p, const QRect& r, int flags, const QString& text) {
    m_valid = true;
    m_text = text;
    m_font = p.font();
    m_flags = flags;
    m_size = r.size();
    m_simple = false;
    // Metrics of the device the text lands on, as drawText takes them.
    const QFontMetricsF fm(m_font, p.device());
    const qreal w = fm.horizontalAdvance(text);
    const qreal h = fm.ascent() + fm.descent();
    qreal x = 0, y = 0;
    if (flags & Qt::AlignRight)
        x = r.width() - w;
    else if (flags & Qt::AlignHCenter)
        x = (r.width() - w) / 2;
    if (flags & Qt::AlignBottom)
        y = r.height() - h;
    else if (flags & Qt::AlignVCenter)
        y = (r.height() - h) / 2;
    m_offset = QPointF(x, y);
    // A margin for glyphs that reach past their advance (italics, hinting at another scale).
    const int margin = 2 + int(std::ceil(h / 4));
    m_box = QRect(int(std::floor(x)) - margin, int(std::floor(y)) - margin,
                  int(std::ceil(w)) + 2 * margin + 1, int(std::ceil(h)) + 2 * margin + 1);
    const bool fits = x >= 0 && y >= 0 && x + w <= r.width() && y + h <= r.height();
    if ((flags & ~k_simple_flags) || (flags & Qt::AlignJustify) || !plain_line(text) ||
        (!fits && !(flags & Qt::TextDontClip))) {
        // drawText draws it: about the rectangle (it clips only text that overflows, so glyph
        // edges may reach past it), or anywhere when it may not clip (never culled then).
        m_box = flags & Qt::TextDontClip
                    ? QRect()
                    : QRect(QPoint(0, 0), r.size()).adjusted(-margin, -margin, margin, margin);
        return;
    }
    m_static = QStaticText(text);
    m_static.setTextFormat(Qt::PlainText);
    m_static.setPerformanceHint(QStaticText::AggressiveCaching);
    m_static.prepare(p.transform(), m_font);
    m_simple = true;
}

void tcTextCache::draw(QPainter& p, const QRect& r, int flags, const QString& text) {
    if (text.isEmpty()) {
        m_bounds = QRect();
        return;
    }
    if (!m_valid || m_flags != flags || m_size != r.size() || m_text != text || m_font != p.font())
        prepare(p, r, flags, text);
    m_bounds = m_box.isNull() ? QRect() : m_box.translated(r.topLeft());
    if (!m_bounds.isNull() && p.hasClipping() && !p.clipBoundingRect().intersects(m_bounds))
        return;
    if (!m_simple) {
        p.drawText(r, flags, text);
        return;
    }
    p.drawStaticText(QPointF(r.x() + m_offset.x(), r.y() + m_offset.y()), m_static);
}
