#pragma once
// One text drawn in a rectangle as QPainter::drawText(rect, flags, text) draws it, from a
// layout kept between paints. Laying text out (shaping) costs far more than drawing its
// glyphs, and skin objects draw the same texts on every repaint of every small area; the
// layout is made again only when the text, font, flags or rectangle size change. Texts the
// kept layout cannot reproduce (several lines, mnemonics, tabs, text that needs clipping to
// its rectangle, flags beyond alignment) are drawn by drawText as before.
//
// Thread contract: GUI thread; an object is used by one painter at a time.

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;

class tcTextCache {
public:
    // Draws text in r with flags (alignment, Qt::TextDontClip) in the painter's font and pen.
    // Nothing is drawn when the text lies wholly outside the painter's clip.
    void draw(QPainter& p, const QRect& r, int flags, const QString& text);
    // The area the last drawn text covers (logical coordinates, generous by a few pixels for
    // anti-aliasing and hinting at other scales); null before the first draw and for text
    // that drawText may lay out anywhere.
    QRect bounds() const { return m_bounds; }
    // Forgets the layout (the next draw makes it again).
    void clear();

private:
    void prepare(QPainter& p, const QRect& r, int flags, const QString& text);
    bool m_valid = false;
    bool m_simple = false;
    QString m_text;
    QFont m_font;
    int m_flags = 0;
    QSize m_size;
    QStaticText m_static;
    QPointF m_offset; // of the text's top left from the rectangle's
    QRect m_box;      // relative to the rectangle's top left, with the margin
    QRect m_bounds;
};
