#pragma once
// The widget that shows a bench: translates Qt input into bench calls (keys, modifiers,
// press/drag/release capture, right press and context menu, double click, wheel, window
// dragging by the top 30 pixels, swipes) and divides pointer positions by the bench scale.
//
// Thread contract: GUI thread only.

#include <QPoint>
#include <QWidget>
#include <functional>

class tcBench;

class tcGQGuiWidget : public QWidget {
    Q_OBJECT
public:
    // The widget does not own the bench unless take_bench() is called.
    explicit tcGQGuiWidget(tcBench* bench, QWidget* parent = nullptr);
    ~tcGQGuiWidget() override;

    tcBench* bench() const { return m_bench; }
    // Closing the widget then deletes the bench.
    void take_bench() { m_owns = true; }
    // Called with the global pointer position when a right press finds no object.
    void set_context_menu(std::function<void(QPoint global)> fn) { m_context = std::move(fn); }
    // Called when the widget closes (the application globals learn of it).
    void set_close_hook(std::function<void()> fn) { m_on_close = std::move(fn); }
    void set_window_dragging(bool on) { m_drag_window = on; }
    void set_swiping(bool on) { m_swipe = on; }
    void center_on_desktop();

    // Qt key to bench key code, −1 for keys left to Qt.
    static int bench_key(int qt_key);
    static int modifier_flags(Qt::KeyboardModifiers mods);
    // The bench step of a wheel event: +1 or −1 whatever its angle, 0 while the left button
    // is held (left_down: a press this widget saw and whose release it has not).
    static int wheel_step(const QWheelEvent* e, bool left_down);

signals:
    void sig_swipe_left();
    void sig_swipe_right();

protected:
    // Tab and Shift+Tab move the focus through the bench's controls, not Qt's widgets.
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    tcBench* m_bench;
    bool m_owns = false;
    std::function<void(QPoint)> m_context;
    std::function<void()> m_on_close;
    bool m_drag_window;
    bool m_swipe;
    bool m_left_down = false;
    bool m_object_press = false;
    bool m_moving = false; // a window drag is armed
    bool m_moved = false;  // the pointer left the 10-pixel square
    QPoint m_press_pos;    // widget coordinates
    QPoint m_press_global;
    QPoint m_window_origin;
};
