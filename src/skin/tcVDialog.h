#pragma once
// Base of the application's own dialogs. Each takes the application's dialog look
// (tcVStyle::dialog_sheet, at the GUI size) at construction.
// Frameless dialogs have no title bar to move them by, so a dialog that sets both drag flags
// can be dragged by its top band instead.
//
// Thread contract: GUI thread only.

#include <QDialog>
#include <QPoint>

class tcVDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int DRAG_BAND_H = 40; // height of the band that starts a move
    static constexpr int DRAG_SLOP = 10;   // side of the square the pointer must leave first

    explicit tcVDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Dragging needs both: the dialog may move, and its top band acts as a title bar.
    void set_drag_flags(bool movable, bool band) {
        m_movable = movable;
        m_band = band;
    }
    bool movable() const { return m_movable; }
    bool drags_by_band() const { return m_band; }
    bool dragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_movable = false;
    bool m_band = false;
    bool m_armed = false;    // a press in the band, pointer not yet out of the square
    bool m_dragging = false; // following the pointer
    QPoint m_press_global;
    QPoint m_press_pos; // the dialog's position at the press
};
