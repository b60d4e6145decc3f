/*
 * Connects a Qt widget to a bench: paint events become bench rectangles, and mouse, wheel and key
 * events become bench calls in bench coordinates and codes. The bench gets the first say on a left
 * press, and what it declines can become a window drag or a swipe. The press handler records the
 * state that the move and release handlers rely on. The bench may be null, and when the widget
 * owns it, closing or destroying the widget deletes it.
 */
#include "tcGQGuiWidget.h"

#include "tcBench.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

tcGQGuiWidget::tcGQGuiWidget(tcBench* bench, QWidget* parent)
    : QWidget(parent), m_bench(bench), m_drag_window(tcBench::options().window_dragging),
      m_swipe(tcBench::options().swiping) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent must cover the whole dirty
    // area itself, hence the black fill when there is no background.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    if (m_bench)
        m_bench->set_widget(this);
}

tcGQGuiWidget::~tcGQGuiWidget() {
    // The bench is detached only if it still points here, since another widget may have taken it
    // over.
    if (m_bench && m_bench->widget() == this)
        m_bench->set_widget(nullptr);
    if (m_owns)
        delete m_bench;
}

int tcGQGuiWidget::bench_key(int k) {
    switch (k) {
    case Qt::Key_Escape:
        return BKEY_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return BKEY_ENTER;
    case Qt::Key_Left:
        return BKEY_LEFT;
    case Qt::Key_Up:
        return BKEY_UP;
    case Qt::Key_Right:
        return BKEY_RIGHT;
    case Qt::Key_Down:
        return BKEY_DOWN;
    case Qt::Key_PageUp:
        return BKEY_PAGE_UP;
    case Qt::Key_PageDown:
        return BKEY_PAGE_DOWN;
    default:
        return -1;
    }
}

int tcGQGuiWidget::modifier_flags(Qt::KeyboardModifiers mods) {
    return ((mods & Qt::ShiftModifier) ? GMOD_SHIFT : 0) |
           ((mods & Qt::ControlModifier) ? GMOD_CTRL : 0);
}

void tcGQGuiWidget::center_on_desktop() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The frame geometry includes the window border, and move() places the frame as well, so the
    // window is centred with its title bar.
    QRect r = frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

bool tcGQGuiWidget::event(QEvent* e) {
    // Tab is caught here because QWidget::event uses it to change focus before keyPressEvent sees
    // it. Shift+Tab normally arrives as Backtab, so both forms count as backwards.
    if (e->type() == QEvent::KeyPress && m_bench) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool other_mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !other_mods) {
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            m_bench->focus_tab(!back);
            return true;
        }
    }
    return QWidget::event(e);
}

void tcGQGuiWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (!m_bench || !m_bench->background()) {
        p.fillRect(e->rect(), Qt::black);
        return;
    }
    // The bench area under the widget's dirty region. Many meter bars of different heights
    // reach Qt as a region split into thousands of bands; then the bench's own list of what
    // it invalidated is painted instead, plus the rest of the region (an exposed window).
    const double sx = m_bench->scale_x(), sy = m_bench->scale_y();
    // Rounds outwards so that partly covered bench pixels are included. At scale 1.5, widget
    // columns 3 to 10 give int(3 / 1.5) = 2 and int(11 / 1.5 + 1) = 8.
    auto to_bench = [&](const QRect& wr) {
        const int x0 = int(wr.left() / sx), y0 = int(wr.top() / sy);
        const int x1 = int((wr.right() + 1) / sx + 1), y1 = int((wr.bottom() + 1) / sy + 1);
        return QRect(QPoint(x0, y0), QPoint(x1, y1));
    };
    const QRegion& wr = e->region();
    if (wr.rectCount() <= 32) {
        std::vector<QRect> rects;
        for (const QRect& r : wr)
            rects.push_back(to_bench(r));
        m_bench->paint_rects(p, rects.data(), int(rects.size()));
        return;
    }
    QRegion rest = wr;
    for (const QRect& d : m_bench->dirty_rects())
        rest -= QRect(QPoint(int(d.left() * sx), int(d.top() * sy)),
                      QPoint(int((d.right() + 1) * sx), int((d.bottom() + 1) * sy)));
    m_bench->paint_dirty(p);
    if (!rest.isEmpty()) {
        // The remainder is painted as one bounding rectangle, which may repeat some areas but
        // avoids thousands of small calls.
        const QRect b = to_bench(rest.boundingRect());
        m_bench->paint_rects(p, &b, 1);
    }
}

void tcGQGuiWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_bench)
        return;
    const QPoint b = m_bench->to_bench(e->pos());
    if (e->button() == Qt::LeftButton) {
        m_left_down = true;
        m_press_pos = e->pos();
        m_press_global = e->globalPos();
        m_object_press = m_bench->pointer_press(b.x(), b.y(), modifier_flags(e->modifiers()));
        // A window drag starts only if no object took the press and it fell in the top 30 widget
        // pixels.
        m_moving = !m_object_press && m_drag_window && e->pos().y() < 30;
        m_moved = false;
        m_window_origin = window()->pos();
    } else if (e->button() == Qt::RightButton) {
        if (!m_bench->pointer_right_press(b.x(), b.y()) && m_context)
            m_context(e->globalPos());
    }
}

void tcGQGuiWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!m_bench)
        return;
    if (m_moving) {
        // Global coordinates are used because the widget moves along with the window. Once an axis
        // exceeds 10 pixels, m_moved stays set, so dragging back near the start still moves the
        // window.
        const QPoint d = e->globalPos() - m_press_global;
        if (!m_moved && (qAbs(d.x()) > 10 || qAbs(d.y()) > 10))
            m_moved = true;
        if (m_moved)
            window()->move(m_window_origin + d);
        return;
    }
    const QPoint b = m_bench->to_bench(e->pos());
    m_bench->pointer_move(b.x(), b.y(), modifier_flags(e->modifiers()));
}

void tcGQGuiWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_bench)
        return;
    const QPoint b = m_bench->to_bench(e->pos());
    if (e->button() == Qt::LeftButton) {
        m_left_down = false;
        m_moving = false;
        const bool had = m_bench->pointer_release(b.x(), b.y());
        // A swipe needs more than 100 pixels sideways and a release the bench did not take: -101
        // is a left swipe, -100 is nothing.
        if (!had && m_swipe) {
            const int dx = e->pos().x() - m_press_pos.x();
            if (dx < -100)
                emit sig_swipe_left();
            else if (dx > 100)
                emit sig_swipe_right();
        }
    } else if (e->button() == Qt::RightButton) {
        m_bench->pointer_right_release(b.x(), b.y());
    }
}

void tcGQGuiWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_bench || e->button() != Qt::LeftButton)
        return;
    const QPoint b = m_bench->to_bench(e->pos());
    m_bench->pointer_double_click(b.x(), b.y());
}

int tcGQGuiWidget::wheel_step(const QWheelEvent* e, bool left_down) {
    if (left_down || (e->buttons() & Qt::LeftButton))
        return 0;
    // Horizontal movement counts only when there is no vertical one, and the size is dropped: a
    // delta of 240 still gives one step.
    const int dy = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    return dy > 0 ? 1 : dy < 0 ? -1 : 0;
}

void tcGQGuiWidget::wheelEvent(QWheelEvent* e) {
    if (!m_bench)
        return;
    const int step = wheel_step(e, m_left_down);
    if (step)
        m_bench->pointer_wheel(step, modifier_flags(e->modifiers()));
}

void tcGQGuiWidget::keyPressEvent(QKeyEvent* e) {
    const int code = bench_key(e->key());
    if (!m_bench || code < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    // The bench's objects are offered the key first; key_press gets only what they decline.
    if (!m_bench->object_key(code))
        m_bench->key_press(code);
}

void tcGQGuiWidget::keyReleaseEvent(QKeyEvent* e) {
    const int code = bench_key(e->key());
    if (!m_bench || code < 0) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    m_bench->key_release(code);
}

void tcGQGuiWidget::closeEvent(QCloseEvent* e) {
    if (m_on_close)
        m_on_close();
    if (m_owns && m_bench) {
        // The bench is detached before deletion, and the cleared pointer and flag keep the
        // destructor from deleting it again. The close callback above still runs with the bench
        // alive.
        m_bench->set_widget(nullptr);
        delete m_bench;
        m_bench = nullptr;
        m_owns = false;
    }
    QWidget::closeEvent(e);
}
