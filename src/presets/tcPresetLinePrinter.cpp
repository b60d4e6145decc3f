/*
 * Lays out text as pages on a printer or into a PDF file. begin() picks the output, opens the
 * painter and derives the line metrics; print_line() then moves m_y down the page and starts a new
 * page when needed; end() closes the job. Lines are drawn only between a successful begin() and
 * end(), which m_active records.
 */
#include "tcPresetLinePrinter.h"

#include <QFontMetrics>
#include <QPrintDialog>

namespace {
QString& pdf_target() {
    static QString path;
    return path;
}
} // namespace

void tcPresetLinePrinter::set_pdf_target(const QString& path) {
    pdf_target() = path;
}

tcPresetLinePrinter::tcPresetLinePrinter() : m_font("Lucida Console", 8) {
    // Without that font the system's fixed-width one keeps the columns.
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    m_printer.setCopyCount(1);
}

tcPresetLinePrinter::~tcPresetLinePrinter() {
    end();
}

bool tcPresetLinePrinter::begin(const QString& header, const QString& title, QWidget* parent) {
    if (!pdf_target().isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(pdf_target());
    } else {
        QPrintDialog dlg(&m_printer, parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    m_header = header;
    m_title = title;
    m_printer.setDocName(header + " - " + title);
    if (!m_painter.begin(&m_printer))
        return false;
    m_active = true;
    m_painter.setFont(m_font);
    // Measured against the printer, not the screen, since the sizes are used in its units. A
    // height of 42 gives lines of 42 + 4 = 46.
    const QFontMetrics fm(m_font, &m_printer);
    const int h = fm.height();
    m_line = h + h / 10;
    m_left = 5 * fm.horizontalAdvance('X');
    m_reserve = 3 * m_line;
    m_page = 1;
    page_header();
    return true;
}

void tcPresetLinePrinter::page_header() {
    const int width = m_painter.device()->width();
    // With lines of 46 the title row starts at 138, the rule lies at 184 and text begins at 230.
    m_y = 3 * m_line;
    const QRect row(m_left, m_y, width - 2 * m_left, m_line);
    m_painter.setPen(QColor(0, 0, 255));
    m_painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    m_painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter,
                       QString::asprintf("Page %d", m_page));
    m_painter.setPen(QColor(255, 150, 0));
    m_painter.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, m_header);
    m_y += m_line;
    m_painter.setPen(QColor(0, 0, 255));
    m_painter.drawLine(m_left, m_y, width - m_left, m_y);
    m_y += m_line;
}

void tcPresetLinePrinter::print_line(const QString& text, const QColor& pen) {
    if (!m_active)
        return;
    // Keeps three lines free at the bottom: with a page height of 1000 and lines of 46, a line at
    // 828 still prints and one at 874 goes to the next page.
    if (m_y + m_reserve >= m_painter.device()->height()) {
        m_printer.newPage();
        ++m_page;
        page_header();
    }
    // Set after the possible page_header(), which leaves its own blue pen behind.
    m_painter.setPen(pen);
    m_painter.drawText(QRect(m_left, m_y, m_painter.device()->width() - m_left, m_line),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
    m_y += m_line;
}

void tcPresetLinePrinter::end() {
    if (m_active)
        m_painter.end();
    m_active = false;
}
