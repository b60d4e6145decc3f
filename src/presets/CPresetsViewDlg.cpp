/*
 * Fills a modal tree with the rows of the parameter report, all built once in the constructor.
 * Headers and rows both come from tcPresetReport with the same guru flag, so the two must agree on
 * the column layout. The sortable guru layout relies on the item class below for its comparison;
 * the plain layout keeps the report's own order.
 */
#include "CPresetsViewDlg.h"

#include "tcPresetReport.h"
#include "tcSettings.h"
#include "tcVStyle.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

bool TreeWidgetItem::operator<(const QTreeWidgetItem& other) const {
    // An item outside a tree has no sort column to ask for, so it is compared by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == ORD_COLUMN)
        return text(column).toInt() < other.text(column).toInt();
    return text(column) < other.text(column);
}

CPresetsViewDlg::CPresetsViewDlg(const tcSettings& rec, const tsPresetSummary* summary,
                                 const tcParamRecord* globals, bool guru, QWidget* parent)
    : tcVDialog(parent), m_tree(new QTreeWidget(this)) {
    setObjectName("CPresetsViewDlg");
    setWindowTitle("Preset View");
    setModal(true);
    const QStringList headers = tcPresetReport::view_headers(guru);
    m_tree->setColumnCount(headers.size());
    m_tree->setHeaderLabels(headers);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setColumnWidth(0, tcVStyle::px(110));
    m_tree->setMinimumHeight(tcVStyle::px(400));
    m_tree->setMinimumWidth(tcVStyle::px(guru ? 900 : 320));
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : tcPresetReport::view_rows(rec, summary, globals, guru))
        items << new TreeWidgetItem(row);
    m_tree->addTopLevelItems(items);
    if (guru) {
        m_tree->sortItems(TreeWidgetItem::ORD_COLUMN, Qt::AscendingOrder);
        // Sorting is switched on after the rows are in, so adding them does not sort the tree.
        m_tree->setSortingEnabled(true);
        m_tree->header()->setSortIndicator(TreeWidgetItem::ORD_COLUMN, Qt::AscendingOrder);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
}
