/*
 * Draws frameless rounded boxes and sizes them to their text, once in each constructor and again
 * when a message box's text is replaced. The base class takes its colours from the skin layer when
 * built, paints the frame and title, and supplies the line painting and button helpers that the
 * message box and the question use. Text rows are one title-font line high both where sizes are
 * computed and where lines are drawn, so the two calculations must change together. Boxes end
 * through QDialog's accept() or reject(); a question stores the pressed caption first.
 */
#include "tcTouchyDlg.h"

#include "tcVStyle.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
// Sizes are given at GUI size 1.0; the boxes grow with the GUI size as the screens do.
QFont lato(int pt, bool bold = false) {
    // A fractional point size keeps intermediate scales exact: 11 pt at scale 1.5 gives 16.5 pt.
    QFont f(QStringLiteral("Lato"));
    f.setPointSizeF(pt * tcVStyle::scale());
    f.setBold(bold);
    return f;
}

int px(int size_at_1) {
    return tcVStyle::px(size_at_1);
}

QString css_colour(const QColor& c) {
    // All four channels, alpha included, are written as 0 to 255, so opaque black becomes "rgba(0,
    // 0, 0, 255)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

int widest(const QFont& font, const QStringList& lines) {
    // Starts at 0, so an empty list adds no width and the title or minimum width decides.
    int w = 0;
    for (const QString& l : lines)
        w = qMax(w, tcTouchyDlg::text_width(font, l));
    return w;
}
} // namespace

// --- tcTouchyDlg ------------------------------------------------------------------------------

tcTouchyDlg::tcTouchyDlg(QWidget* parent, const QString& title, teTouchyKind kind)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_title(title), m_kind(kind),
      m_colours(tcTouchy::colours(kind)) {
    // Leaves the corners outside the rounded rectangle see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // The title and text are painted: screen readers get them from here.
    setAccessibleName(title);
    const QString hint = QString::fromLatin1(HINT);
    // Room for the hint is reserved here even for a box that does not show it. The message box
    // constructor builds on this width and height.
    setFixedSize(qMax(text_width(title_font(), title), text_width(hint_font(), hint)) + px(40),
                 font_height(title_font()) + font_height(hint_font()) + px(40));
}

void tcTouchyDlg::set_colours(const tsTouchyColours& colours) {
    m_colours = colours;
    update();
}

QFont tcTouchyDlg::title_font() {
    return lato(11, true);
}

QFont tcTouchyDlg::text_font() {
    return lato(10);
}

QFont tcTouchyDlg::hint_font() {
    return lato(8);
}

QFont tcTouchyDlg::button_font() {
    return lato(10);
}

int tcTouchyDlg::text_width(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

int tcTouchyDlg::font_height(const QFont& font) {
    return QFontMetrics(font).height();
}

QStringList tcTouchyDlg::split_lines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString t = text;
    // Turns "\r\n" into a single break. A trailing break still yields a last empty line:
    // "a\r\nb\n" gives "a", "b" and "", which takes up a row.
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}

void tcTouchyDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_colours.title, 1.0));
    p.setBrush(m_colours.bg);
    // The 1-pixel pen is centred on the path, so insetting by half a pixel keeps the whole outline
    // inside the widget: at width 200 the path runs from 0.5 to 199.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), RADIUS, RADIUS);
    p.setFont(title_font());
    // The band sits a few pixels down so the title clears the outline at the top.
    p.drawText(QRect(0, 4, width(), qMax(int(TITLE_BAND_H), font_height(title_font()))),
               Qt::AlignCenter, m_title);
}

void tcTouchyDlg::paint_lines(QPainter& p, const QStringList& lines, int y) const {
    const int line_h = font_height(title_font());
    p.setFont(text_font());
    p.setPen(m_colours.text);
    for (const QString& l : lines) {
        p.drawText(QRect(0, y, width(), line_h), Qt::AlignCenter, l);
        y += line_h;
    }
}

QPushButton* tcTouchyDlg::make_button(const QString& caption) {
    // "&" would otherwise underline the next letter as a shortcut.
    auto* b =
        new QPushButton(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")), this);
    b->setFont(button_font());
    // A pressed Enter must not pick an answer the user did not look at.
    b->setAutoDefault(false);
    // The colours are written into the style sheet now, so m_colours must already be set. Pressing
    // swaps the outline and fill colours.
    b->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 5px; "
                                    "color: %2; background-color: %3; padding: 0px; }"
                                    "QPushButton:pressed { color: %3; background-color: %1; }")
                         .arg(css_colour(m_colours.title), css_colour(m_colours.text),
                              css_colour(m_colours.bg.darker(150))));
    return b;
}

// --- tcTouchyMsgBox ---------------------------------------------------------------------------

tcTouchyMsgBox::tcTouchyMsgBox(QWidget* parent, const QString& title, const QString& text,
                               int timeout_s, bool hint, teTouchyKind kind)
    : tcTouchyDlg(parent, title, kind), m_lines(split_lines(text)), m_timeout_s(timeout_s),
      m_hint(hint) {
    setAccessibleDescription(text);
    const int th = font_height(title_font());
    // width() and height() still hold the base constructor's size here. With a 20-pixel title
    // line, three lines of text add 60 pixels.
    setFixedSize(qMax(width(), widest(text_font(), m_lines) + px(40)),
                 height() + th * int(m_lines.size()));
    m_timer.setSingleShot(true);
    // Seconds to milliseconds, 5 becoming 5000. A negative timeout is clamped to 0, and
    // showEvent() starts no timer for it.
    m_timer.setInterval(qMax(0, timeout_s) * 1000);
    connect(&m_timer, &QTimer::timeout, this, &tcTouchyMsgBox::slot_timeout);
}

void tcTouchyMsgBox::set_text(const QString& text) {
    m_lines = split_lines(text);
    setAccessibleDescription(text);
    const int th = font_height(title_font());
    // Rebuilds the base constructor's size from scratch, because the current size already includes
    // the previous text.
    const int base_w = qMax(text_width(title_font(), title()),
                            text_width(hint_font(), QString::fromLatin1(HINT))) +
                       px(40);
    const int base_h = th + font_height(hint_font()) + px(40);
    const QSize fit(qMax(base_w, widest(text_font(), m_lines) + px(40)),
                    base_h + th * int(m_lines.size()));
    setFixedSize(isVisible() ? fit.expandedTo(size()) : fit);
    update();
}

void tcTouchyMsgBox::slot_timeout() {
    reject();
}

void tcTouchyMsgBox::showEvent(QShowEvent* event) {
    tcTouchyDlg::showEvent(event);
    // A further show event while the countdown is running does not restart it.
    if (m_timeout_s > 0 && !m_timer.isActive())
        m_timer.start();
}

void tcTouchyMsgBox::paintEvent(QPaintEvent* event) {
    // The base call must come first because it fills the background. Its painter has ended by the
    // time it returns, so a second one can be opened on the widget.
    tcTouchyDlg::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int th = font_height(title_font());
    // Leaves px(20) above the text; the other half of the px(40) in the box height remains below
    // the hint.
    int y = th + px(20);
    paint_lines(p, m_lines, y);
    y += th * int(m_lines.size());
    if (m_hint) {
        p.setFont(hint_font());
        p.setPen(colours().hint);
        p.drawText(QRect(0, y, width(), font_height(hint_font())), Qt::AlignCenter,
                   QString::fromLatin1(HINT));
    }
}

void tcTouchyMsgBox::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    event->accept();
}

// The release may land outside after a finger slid; the box was pressed, so it closes.
void tcTouchyMsgBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release without a preceding press on this box does not close it.
    if (m_pressed) {
        m_pressed = false;
        m_timer.stop();
        accept();
    }
}

void tcTouchyMsgBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        m_timer.stop();
        accept();
        return;
    }
    tcTouchyDlg::keyPressEvent(event);
}

// --- tcTouchyQuestion -------------------------------------------------------------------------

tcTouchyQuestion::tcTouchyQuestion(QWidget* parent, const QString& title, const QString& text,
                                   const QString& buttons)
    : tcTouchyDlg(parent, title, TOUCHY_QUESTION), m_lines(split_lines(text)) {
    setAccessibleDescription(text);
    // Empty parts are dropped, so "Yes;;No" gives two buttons.
    m_captions = buttons.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (m_captions.isEmpty())
        m_captions << QStringLiteral("Okay");

    const int th = font_height(title_font());
    const int count = int(m_captions.size());
    // All buttons share the width of the widest caption, with px(MIN_BUTTON_W) as the floor.
    const int bw = qMax(widest(button_font(), m_captions) + px(10), px(MIN_BUTTON_W));
    const int bh = font_height(button_font()) + px(10);
    const int text_w = qMax(text_width(title_font(), title), widest(text_font(), m_lines));
    const int text_h = th + th * int(m_lines.size()); // the title and one line each
    const int w = qMax(text_w + px(40), (bw + px(BUTTON_GAP)) * count + px(20));
    setFixedSize(w, text_h + bh + px(50));

    // Centres the row, with gaps only between buttons. At scale 1, two 80-pixel buttons and short
    // text give w = 220 and row_w = 180, so the buttons start at x = 20 and 120.
    const int row_w = bw * count + px(BUTTON_GAP) * (count - 1);
    int x = (w - row_w) / 2;
    // Must agree with the height set above: the row starts px(30) below the title and text
    // heights, leaving px(20) under it.
    const int y = th + px(20) + th * int(m_lines.size()) + px(10);
    for (const QString& c : m_captions) {
        QPushButton* b = make_button(c);
        b->setGeometry(x, y, bw, bh);
        connect(b, &QPushButton::clicked, this, [this, c] {
            // Stored before accept(), so that code reacting to the dialog's end can already read
            // the answer.
            m_answer = c;
            accept();
        });
        m_buttons.push_back(b);
        x += bw + px(BUTTON_GAP);
    }
}

QPushButton* tcTouchyQuestion::button(const QString& caption) const {
    // m_buttons runs parallel to m_captions, so the index fits both. The lookup uses the plain
    // caption, not the button's text with its doubled "&"; for duplicate captions the first button
    // is returned.
    const int i = m_captions.indexOf(caption);
    return i < 0 ? nullptr : m_buttons[size_t(i)];
}

void tcTouchyQuestion::paintEvent(QPaintEvent* event) {
    tcTouchyDlg::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint_lines(p, m_lines, font_height(title_font()) + px(20));
}
