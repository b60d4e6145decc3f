// The baseline of the start-up measurements: the smallest Qt widget program that shows a window
// of the app's size and quits at its first paint, started the same way as the app.
//   n8qtminimal                 quits at the first paint (start-up time)
//   n8qtminimal --stay          stays open after it (resident memory)
//   n8qtminimal --frame-ms W H  prints the milliseconds one full W x H frame takes when the
//                               frame is a ready picture copied in (the floor of any paint)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {
class tcFirstPaint : public QWidget {
public:
    explicit tcFirstPaint(bool stay) : m_stay(stay) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::black);
        if (!m_stay)
            QCoreApplication::exit(0);
    }

private:
    bool m_stay;
};

int frame_ms(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return 2;
    QImage frame(w, h, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);
    QImage target(w, h, QImage::Format_ARGB32_Premultiplied);
    // Enough frames to outlast the timer's grain on a busy machine.
    const int frames = 200;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < frames; ++i) {
        QPainter p(&target);
        p.drawImage(0, 0, frame);
    }
    std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6 / frames);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int at = args.indexOf(QStringLiteral("--frame-ms"));
    if (at >= 0 && at + 2 < args.size())
        return frame_ms(args[at + 1].toInt(), args[at + 2].toInt());
    tcFirstPaint w(args.contains(QStringLiteral("--stay")));
    w.resize(1280, 800);
    w.show();
    return app.exec();
}
