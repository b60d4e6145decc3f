#pragma once
// "Take Preset": the favorites tree (folders and their preset files in index order) and, while
// on line, the processor's slots under "SolvaneN8". Double click or "Okay" takes the item:
// a file is read and made the running preset, a slot is recalled on the processor; a folder
// does nothing. Favorite items carry their kind as the item tag; slot items carry the slot index
// plus SLOT_TAG, so the tag tells the two apart.
//
// Thread contract: GUI thread only.

#include "tcPresetActions.h"
#include "tcVDialog.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class tcPresetTakeDlg : public tcVDialog {
    Q_OBJECT
public:
    static constexpr int SLOT_TAG = 0x8000;
    enum teRole { ROLE_TAG = Qt::UserRole, ROLE_PATH = Qt::UserRole + 1 };

    explicit tcPresetTakeDlg(const tsPresetContext& ctx, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    // Rebuilds the tree (favorites, then the processor's slots while on line).
    void rebuild();
    // Takes an item as a double click would; true when something was taken.
    bool take_item(QTreeWidgetItem* item);

signals:
    void sig_taken();

private slots:
    void slot_okay();

private:
    void add_folder(QTreeWidgetItem* parent, const QString& path, int depth);

    tcPresetActions m_actions;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_okay = nullptr;
    QPushButton* m_close = nullptr;
};
