#pragma once
// "Preset View": every parameter of a preset with its value (and, with the guru option, its
// id, type, limits, default, follow groups and secret mark, then the global parameters).
//
// Thread contract: GUI thread only.

#include "tsPresetSummary.h"

#include "tcVDialog.h"
#include <QTreeWidgetItem>

class QTreeWidget;
class tcParamRecord;
class tcSettings;

// Sorts the "Ord" column as numbers (10 after 9), every other column as text.
class TreeWidgetItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    static constexpr int ORD_COLUMN = 2;
    bool operator<(const QTreeWidgetItem& other) const override;
};

class CPresetsViewDlg : public tcVDialog {
    Q_OBJECT
public:
    // summary and globals may be null.
    CPresetsViewDlg(const tcSettings& rec, const tsPresetSummary* summary,
                    const tcParamRecord* globals, bool guru, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};
