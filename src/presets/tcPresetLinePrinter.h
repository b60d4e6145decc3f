#pragma once
// The line printer of preset printouts and differences: one monospaced text line after the
// other, a page header (title, "Page %d" and the centred header over a rule) on every page.
//
// Thread contract: GUI thread only.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

class QWidget;

class tcPresetLinePrinter {
public:
    static constexpr const char* HEADER_PRESET = "Brackmoore Solvane N8 Remote App";
    static constexpr const char* HEADER_DIFF = "Brackmoore SolvaneN8";

    // Prints into this PDF file instead of asking with the print dialog (tests, tools);
    // empty: ask.
    static void set_pdf_target(const QString& path);

    tcPresetLinePrinter();
    ~tcPresetLinePrinter();
    tcPresetLinePrinter(const tcPresetLinePrinter&) = delete;
    tcPresetLinePrinter& operator=(const tcPresetLinePrinter&) = delete;

    // Asks for the printer; false when the dialog was cancelled (nothing is printed).
    bool begin(const QString& header, const QString& title, QWidget* parent);
    void print_line(const QString& text, const QColor& pen = QColor(0, 0, 0));
    // Sends the pages.
    void end();
    int page() const { return m_page; }

private:
    void page_header();

    QPrinter m_printer;
    QPainter m_painter;
    QFont m_font;
    QString m_header, m_title;
    int m_y = 0, m_line = 0, m_left = 0, m_reserve = 0, m_page = 0;
    bool m_active = false;
};
