#pragma once
// "Preset Difference": two presets side by side, parameter by parameter, the rows that differ
// in red; "Print..." prints the same rows.
//
// Thread contract: GUI thread only.

#include "tcPresetReport.h"
#include "tsPresetSummary.h"

#include "tcVDialog.h"

class QTreeWidget;
class tcSettings;

class tcPresetsDiffDlg : public tcVDialog {
    Q_OBJECT
public:
    struct tsSide {
        const tcSettings* rec = nullptr;
        tsPresetSummary summary;
        QString label;
    };
    tcPresetsDiffDlg(const tsSide& left, const tsSide& right, bool guru, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    const QVector<tcPresetReport::tsDiffRow>& rows() const { return m_rows; }
    // The "Print..." button: false when the print dialog was cancelled.
    bool print();

private:
    QTreeWidget* m_tree;
    QVector<tcPresetReport::tsDiffRow> m_rows;
};
