/*
 * Paints the start-up card into a pixmap sized to its own text and gives it to QSplashScreen as
 * the splash picture. lines() supplies the strings and line_font() their sizes, and render_card()
 * uses the same pair first to measure and then to draw, so the card fits what is drawn on it.
 * Text, font size and measured height of a line share one index.
 */
#include "tcSplash.h"

#include "tcVersion.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {
// The index must be 0 to 2, the range of the size table.
QFont line_font(int index) {
    static const int sizes[3] = {14, 12, 9};
    QFont f("Lato");
    f.setPointSize(sizes[index]);
    return f;
}
} // namespace

QStringList tcSplash::lines() {
    return {
        QStringLiteral("Solvane N8 Remote App") + " with Corvonet-IP and Tarven Technology",
        QString::asprintf("%sVersion: %d.%d.%d - Built: %s, %s%s", "", N8_VERSION_MAJOR,
                          N8_VERSION_MINOR, N8_VERSION_BUILD, n8_build_date(), n8_build_time(), ""),
        QStringLiteral("Remote control and monitoring for FM and HD Radio air chains"),
    };
}

QPixmap tcSplash::render_card() {
    const QStringList text = lines();
    const QPixmap logo(":/Resources/brack_logo_250x38.png");
    int width = 0;
    int heights[3];
    for (int i = 0; i < 3; ++i) {
        const QFontMetrics fm(line_font(i));
        width = qMax(width, fm.horizontalAdvance(text[i]));
        heights[i] = fm.height();
    }
    // 20 pixels of margin on either side of the widest line.
    width += 40;
    // The 73 is 20 above the logo, 15 below it, three line gaps of 6, and 20 at the bottom; a
    // change to the spacing used for drawing must be repeated here.
    const int height = logo.height() + heights[0] + heights[1] + heights[2] + 73;

    QPixmap card(width, height);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the rounded
    // path stay transparent.
    card.fill(Qt::transparent);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    // A dark card throughout: the gold text stays readable on every line (a gradient to
    // near-white behind the lower lines left them unreadable).
    QLinearGradient grad(0, 0, 0, height);
    grad.setColorAt(0.0, Qt::black);
    grad.setColorAt(0.8, QColor(28, 28, 56));
    grad.setColorAt(1.0, QColor(56, 56, 88));
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), 20, 20);
    p.fillPath(path, grad);
    p.setPen(QPen(QColor(255, 215, 0, 140), 1.5));
    p.drawPath(path);

    p.drawPixmap((width - logo.width()) / 2, 20, logo);
    p.setPen(QColor(255, 215, 0));
    int y = 20 + logo.height() + 15;
    for (int i = 0; i < 3; ++i) {
        p.setFont(line_font(i));
        p.drawText(QRect(0, y, width, heights[i]), Qt::AlignHCenter | Qt::AlignVCenter, text[i]);
        y += heights[i] + 6;
    }
    return card;
}

tcSplash::tcSplash(QWidget* parent) : QSplashScreen(render_card()) {
    // Passing the current window flags keeps the splash a window of its own; setParent() without
    // them would turn it into a child widget.
    if (parent)
        setParent(parent, windowFlags());
    setAttribute(Qt::WA_TranslucentBackground);
}
