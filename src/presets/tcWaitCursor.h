#pragma once
// The wait cursor on a window for the length of one preset transfer (a grab or a push waits in
// a local event loop, so the window keeps painting meanwhile).
//
// Thread contract: GUI thread.

#include <QPointer>
#include <QWidget>

class tcWaitCursor {
public:
    explicit tcWaitCursor(QWidget* w) : m_w(w) {
        if (m_w)
            m_w->setCursor(Qt::WaitCursor);
    }
    ~tcWaitCursor() {
        if (m_w)
            m_w->setCursor(Qt::ArrowCursor);
    }
    tcWaitCursor(const tcWaitCursor&) = delete;
    tcWaitCursor& operator=(const tcWaitCursor&) = delete;

private:
    QPointer<QWidget> m_w;
};
