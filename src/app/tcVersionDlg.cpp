/*
 * Shows the application's version from construction on, with a placeholder below it that
 * show_version() replaces by the processor's lines. The text and position rules sit in the static
 * version_lines() and placement(), which need no dialog to run. showEvent() applies the position
 * when a parent exists, while a later show_version() changes the size without moving the dialog.
 */
#include "tcVersionDlg.h"

#include "tcVStyle.h"
#include "tcVersion.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

tcVersionDlg::tcVersionDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Processor Version");
    setStyleSheet(tcVStyle::dialog_background() + tcVStyle::label() + tcVStyle::push_button());
    auto* layout = new QVBoxLayout(this);
    m_gui = new QLabel(QString("Gui Version: %1.%2.%3")
                           .arg(N8_VERSION_MAJOR)
                           .arg(N8_VERSION_MINOR)
                           .arg(N8_VERSION_BUILD),
                       this);
    m_proc = new QLabel("Querying version info...", this);
    m_proc->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_gui);
    layout->addWidget(m_proc);
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

QStringList tcVersionDlg::version_lines(const tcApMessages::tsVersionInfo& v, const QString& mac) {
    QStringList lines;
    lines << QString::asprintf("Version: %d.%d.%d", v.major, v.minor, v.build);
    // The first text keeps its row even when empty; the two after it are dropped when they start
    // with a zero byte.
    lines << QString::fromLatin1(v.text[0]);
    for (int i = 1; i < 3; ++i) {
        if (v.text[i][0])
            lines << QString::fromLatin1(v.text[i]);
    }
    // One non-zero number is enough for the row, so version 0.3 is listed. The hex values are
    // zero-padded: a boot_u16 of 0x1A prints as 001A.
    if (v.boot_major || v.boot_minor)
        lines << QString::asprintf("Bootloader: %d.%d - %06X - %04X", v.boot_major, v.boot_minor,
                                   unsigned(v.boot_u32), unsigned(v.boot_u16));
    lines << QString::asprintf("MAC Address: %s", mac.toLatin1().constData());
    return lines;
}

void tcVersionDlg::show_version(const tcApMessages::tsVersionInfo& v, const QString& mac) {
    m_proc->setText(version_lines(v, mac).join('\n'));
    // The reply usually has more rows than the placeholder, so the dialog is fitted to the new
    // text.
    adjustSize();
}

QString tcVersionDlg::text() const {
    return m_gui->text() + '\n' + m_proc->text();
}

QPoint tcVersionDlg::placement(const QRect& parent_rect, QSize size, const QRect& screen) {
    // For a parent centred at (100, 100) and a size of 300 x 200 this gives (-50, 0); on a screen
    // starting at (0, 0) both are then raised to 50.
    QPoint p = parent_rect.center() - QPoint(size.width() / 2, size.height() / 2);
    p.setX(std::max(p.x(), screen.left() + 50));
    p.setY(std::max(p.y(), screen.top() + 50));
    return p;
}

void tcVersionDlg::showEvent(QShowEvent* e) {
    // The base class runs first because QDialog may position the dialog itself; the move below
    // must come last to take effect.
    QDialog::showEvent(e);
    if (QWidget* p = parentWidget()) {
        const QScreen* s = p->screen() ? p->screen() : QGuiApplication::primaryScreen();
        if (s)
            move(placement(p->frameGeometry(), frameGeometry().size(), s->availableGeometry()));
    }
}
