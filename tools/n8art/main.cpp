// Draws the application artwork into <out>/Resources: the window icon (a gold "V" on a dark
// rounded square) and the maker logo (250 x 38, transparent).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {
bool draw_icon(const QString& path) {
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 64);
    bg.setColorAt(0, QColor(0x30, 0x34, 0x3c));
    bg.setColorAt(1, QColor(0x10, 0x12, 0x16));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.fillPath(frame, bg);
    p.setPen(QPen(QColor(0x60, 0x66, 0x70), 2));
    p.drawPath(frame);
    QPainterPath vee;
    vee.moveTo(14, 14);
    vee.lineTo(26, 14);
    vee.lineTo(32, 38);
    vee.lineTo(38, 14);
    vee.lineTo(50, 14);
    vee.lineTo(37, 52);
    vee.lineTo(27, 52);
    vee.closeSubpath();
    QLinearGradient gold(0, 14, 0, 52);
    gold.setColorAt(0, QColor(255, 228, 90));
    gold.setColorAt(1, QColor(200, 150, 20));
    p.fillPath(vee, gold);
    p.end();
    return img.save(path);
}

bool draw_logo(const QString& path) {
    QImage img(250, 38, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A mark of three rising bars, then the maker's name.
    const QColor gold(255, 215, 0);
    for (int i = 0; i < 3; ++i) {
        const int h = 12 + i * 9;
        p.fillRect(QRectF(4 + i * 9, 34 - h, 6, h), gold);
    }
    QFont f("Lato");
    f.setPixelSize(26);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    p.setFont(f);
    p.setPen(QColor(0xE8, 0xEC, 0xF4));
    p.drawText(QRect(36, 0, 214, 38), Qt::AlignVCenter | Qt::AlignLeft, "BRACKMOORE");
    p.end();
    return img.save(path);
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: n8art <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + "/Resources";
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "n8art: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    const bool ok = draw_icon(dir + "/tarven_vee.png") && draw_logo(dir + "/brack_logo_250x38.png");
    if (!ok)
        std::fprintf(stderr, "n8art: cannot write the images\n");
    return ok ? 0 : 1;
}
