/*
 * Gives a dialog its style sheet and lets it be dragged by its top band. A left press in the band
 * records the pointer and dialog positions, moves place the dialog relative to them, and the
 * release ends the drag.
 */
#include "tcVDialog.h"

#include "tcVStyle.h"

#include <QMouseEvent>

tcVDialog::tcVDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setStyleSheet(tcVStyle::dialog_sheet());
}

void tcVDialog::mousePressEvent(QMouseEvent* event) {
    if (m_movable && m_band && event->button() == Qt::LeftButton &&
        event->pos().y() < DRAG_BAND_H) {
        m_armed = true;
        m_dragging = false;
        m_press_global = event->globalPos();
        m_press_pos = pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void tcVDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!m_armed) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint d = event->globalPos() - m_press_global;
    // A small wobble of a finger on a touch screen is not yet a move.
    if (!m_dragging && qAbs(d.x()) <= DRAG_SLOP / 2 && qAbs(d.y()) <= DRAG_SLOP / 2)
        return;
    // Stays set until the release, so a pointer that comes back within 5 pixels of the press still
    // moves the dialog.
    m_dragging = true;
    move(m_press_pos + d);
    event->accept();
}

void tcVDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (m_armed && event->button() == Qt::LeftButton) {
        m_armed = false;
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
