#include "tcApWidget.h"

#include "tcAppGlobal.h"

#include <QCloseEvent>
#include <QPalette>

tcApWidget::tcApWidget(QWidget* parent) : QMainWindow(parent) {
    // The skinned surface is 1280 x 800; the window opens at that size.
    resize(1280, 800);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x14, 0x16, 0x1a));
    setPalette(pal);
    setAutoFillBackground(true);
}

tcApWidget::~tcApWidget() = default;

void tcApWidget::startup(const QStringList& /*args*/) {
    setWindowTitle(WINDOW_TITLE);
}

void tcApWidget::closeEvent(QCloseEvent* event) {
    // From here on nothing is sent and receive handlers return at once.
    if (tcAppGlobal* g = app_global())
        g->set_shutting_down();
    event->accept();
}

AP3Widget::AP3Widget(QWidget* parent) : tcApWidget(parent) {}

AP3Widget::~AP3Widget() = default;
