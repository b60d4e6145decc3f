/*
 * Shows two presets side by side in a modal three-column table and prints them. The constructor
 * builds the row list once; the tree and print() both read that list, so neither goes back to the
 * records.
 */
#include "tcPresetsDiffDlg.h"

#include "tcPresetLinePrinter.h"
#include "tcSettings.h"
#include "tcVStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

tcPresetsDiffDlg::tcPresetsDiffDlg(const tsSide& left, const tsSide& right, bool guru,
                                   QWidget* parent)
    : tcVDialog(parent), m_tree(new QTreeWidget(this)) {
    setObjectName("tcPresetsDiffDlg");
    setWindowTitle("Preset Difference");
    setModal(true);
    resize(tcVStyle::px(550), tcVStyle::px(400));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({"Setting", left.label, right.label});
    m_tree->setColumnWidth(0, tcVStyle::px(200));
    m_tree->setColumnWidth(1, tcVStyle::px(150));
    m_tree->setColumnWidth(2, tcVStyle::px(150));
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(false);
    // With either record null the row list stays empty: the dialog opens with its headings alone
    // and print() has no difference lines to send.
    if (left.rec && right.rec)
        m_rows =
            tcPresetReport::diff_rows(*left.rec, left.summary, *right.rec, right.summary, guru);
    for (const tcPresetReport::tsDiffRow& r : m_rows) {
        // The tree given as parent owns the item.
        auto* item = new QTreeWidgetItem(m_tree, {r.label, r.left, r.right});
        if (r.differs) {
            // Colour is set per column, so this bound must match the column count set above.
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, tcVStyle::mark_colour(tcVStyle::MARK_DIFFERS));
        }
    }
    auto* print_button = new QPushButton("Print...", this);
    connect(print_button, &QPushButton::clicked, this, [this] { print(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addStretch();
    buttons->addWidget(print_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
}

// A false begin() ends the call before any line is printed and without calling end().
bool tcPresetsDiffDlg::print() {
    tcPresetLinePrinter printer;
    if (!printer.begin(tcPresetLinePrinter::HEADER_DIFF, "Differences", this))
        return false;
    for (const tcPresetReport::tsDiffRow& r : m_rows)
        printer.print_line(tcPresetReport::diff_line(r),
                           r.differs ? QColor(192, 0, 0) : QColor(0, 0, 0));
    printer.end();
    return true;
}
