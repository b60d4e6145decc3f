// The baseline of the start-up measurement: the smallest Qt widget program that shows a window
// of the app's size and quits at its first paint, started the same way as the app.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
class tcFirstPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::black);
        QCoreApplication::exit(0);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tcFirstPaint w;
    w.resize(1280, 800);
    w.show();
    return app.exec();
}
