// Draws the application artwork into <out>/Resources: the window icon (a gold "V" on a dark
// rounded square), the maker logo (250 x 38, transparent) and the 16 x 16 tree icons of the
// preset dialogs (folders, package folders, preset pages with their lock marks, the processor);
// and the window icon again at the desktop theme's sizes into <out>/icons.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {
// Drawn on a 64 x 64 grid and scaled, so that every size is drawn, not resampled.
bool draw_icon(const QString& path, int size = 64) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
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

// ---- tree icons ------------------------------------------------------------------------------

enum teMark { MARK_NONE, MARK_PACKAGE, MARK_LOCK_BLUE, MARK_LOCK_RED, MARK_HIDDEN };

QImage blank16() {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A folder: tab and body; open folders show a lighter front flap tipped forward.
bool draw_folder(const QString& path, bool open, bool package) {
    QImage img = blank16();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = package ? QColor(0xC0, 0x78, 0x30) : QColor(0xE0, 0xB0, 0x40);
    const QColor edge = body.darker(160);
    p.setPen(QPen(edge, 1));
    p.setBrush(body.darker(115));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(8, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(body.lighter(open ? 125 : 105));
    QPainterPath front;
    if (open) {
        front.moveTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13, 13.5);
        front.lineTo(1.5, 13.5);
    } else {
        front.moveTo(1.5, 6.5);
        front.lineTo(14.5, 6.5);
        front.lineTo(14.5, 13.5);
        front.lineTo(1.5, 13.5);
    }
    front.closeSubpath();
    p.drawPath(front);
    if (package) {
        // A small parcel mark: the folder holds a sealed set.
        p.setPen(QPen(QColor(0x40, 0x20, 0x08), 1));
        p.setBrush(QColor(0xF8, 0xE8, 0xC0));
        p.drawRect(QRectF(6.5, 8.5, 5, 4));
        p.drawLine(QPointF(9, 8.5), QPointF(9, 12.5));
    }
    p.end();
    return img.save(path);
}

void draw_padlock(QPainter& p, const QColor& c) {
    p.setPen(QPen(c.darker(150), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 6.5, 5, 5), 0, 180 * 16);
    p.setPen(QPen(c.darker(170), 1));
    p.setBrush(c);
    p.drawRect(QRectF(8.5, 9.5, 6, 5));
}

// A preset page with a folded corner and a mark.
bool draw_doc(const QString& path, teMark mark) {
    QImage img = blank16();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    const bool dim = mark == MARK_HIDDEN;
    p.setPen(QPen(dim ? QColor(0x90, 0x90, 0x60) : QColor(0x50, 0x58, 0x68), 1));
    p.setBrush(dim ? QColor(0xE8, 0xE8, 0xC8) : QColor(0xFA, 0xFC, 0xFF));
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
    // Three level bars: a preset is a set of processing levels.
    const QColor bar = dim ? QColor(0xA0, 0xA0, 0x70) : QColor(0x30, 0x90, 0x50);
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(4, 11 - i * 2.5, 2 + i * 2, 1.5), bar);
    switch (mark) {
    case MARK_PACKAGE:
        p.setPen(QPen(QColor(0x80, 0x40, 0x10), 1));
        p.setBrush(QColor(0xE0, 0x90, 0x30));
        p.drawEllipse(QRectF(8.5, 9.5, 6, 6));
        break;
    case MARK_LOCK_BLUE:
        draw_padlock(p, QColor(0x30, 0x50, 0xD0));
        break;
    case MARK_LOCK_RED:
        draw_padlock(p, QColor(0xD0, 0x30, 0x30));
        break;
    case MARK_HIDDEN:
        p.setPen(QPen(QColor(0x80, 0x80, 0x00), 1.5));
        p.drawLine(QPointF(9, 10), QPointF(15, 15));
        p.drawLine(QPointF(15, 10), QPointF(9, 15));
        break;
    case MARK_NONE:
        break;
    }
    p.end();
    return img.save(path);
}

// The processor: a rack unit with a lit meter.
bool draw_unit(const QString& path) {
    QImage img = blank16();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x22, 0x28), 1));
    p.setBrush(QColor(0x48, 0x4C, 0x58));
    p.drawRoundedRect(QRectF(0.5, 4.5, 15, 8), 1.5, 1.5);
    p.fillRect(QRectF(2, 7, 6, 3), QColor(0x10, 0x10, 0x10));
    p.fillRect(QRectF(2, 7, 4, 3), QColor(0x40, 0xE0, 0x60));
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(11, 7, 3, 3));
    p.end();
    return img.save(path);
}

// The desktop's copies of the window icon, one per size of the hicolor theme that menus and
// docks ask for: <out>/icons/hicolor/NxN/apps/<name>.png.
bool draw_theme_icons(const QString& out, const QString& name) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1/icons/hicolor/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir) || !draw_icon(dir + "/" + name + ".png", size))
            return false;
    }
    return true;
}

bool draw_tree_icons(const QString& dir) {
    return draw_folder(dir + "/folder.png", false, false) &&
           draw_folder(dir + "/ofolder.png", true, false) &&
           draw_folder(dir + "/pfolder.png", false, true) &&
           draw_folder(dir + "/opfolder.png", true, true) &&
           draw_doc(dir + "/doc.png", MARK_NONE) && draw_doc(dir + "/pdoc.png", MARK_PACKAGE) &&
           draw_doc(dir + "/updoc.png", MARK_HIDDEN) &&
           draw_doc(dir + "/mpdoc.png", MARK_LOCK_BLUE) &&
           draw_doc(dir + "/fldoc.png", MARK_LOCK_RED) && draw_unit(dir + "/user.png");
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: n8art <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString dir = out + "/Resources";
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "n8art: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    const bool ok = draw_icon(dir + "/tarven_vee.png") &&
                    draw_logo(dir + "/brack_logo_250x38.png") && draw_tree_icons(dir) &&
                    draw_theme_icons(out, "com.brackmoore.n8remote");
    if (!ok)
        std::fprintf(stderr, "n8art: cannot write the images\n");
    return ok ? 0 : 1;
}
