#include "tcApWidget.h"

#include "tcAppGlobal.h"

#include "tcSgMaps.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>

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

QString AP3Widget::map_error_text(const QString& log_path) {
    return QString("Error reading Solvane N8 Remote App map file.\nFor details see:\n") + log_path;
}

void AP3Widget::startup(const QStringList& args) {
    tcApWidget::startup(args);
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    tcSgMaps* maps = g->sg_maps();
    if (!g->sg_maps_failed())
        return;
    const QString text = map_error_text(maps->log_path());
    qWarning().noquote() << text;
    // A rendering run has nobody to answer a box.
    if (args.contains("--screenshot"))
        return;
    QTimer::singleShot(0, this, [this, text] { QMessageBox::critical(this, "ERROR", text); });
}
