/*
 * Fills a valid background colour, then lets tcGuiObject paint over it.
 */
#include "tcGuiLabel.h"

#include <QPainter>

void tcGuiLabel::paint(QPainter& p) {
    if (!m_visible)
        return;
    if (m_p.bg.isValid())
        p.fillRect(rect(), m_p.bg);
    tcGuiObject::paint(p);
}
