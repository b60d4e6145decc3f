#pragma once
// "Audio Processor Devices": lists the known processors and adds, edits, deletes and picks
// them. Changes go to the device list (and its files) at once; the pick is only handed back,
// since switching the processor is the main window's business:
//
//   tcDevicesDlg dlg(list, this);
//   if (dlg.exec() == QDialog::Accepted)
//       use(dlg.chosen_name());
//
// The editor opens window-modal (open(), not exec()), so the dialog never nests an event
// loop of its own and tests can drive both dialogs.
//
// Thread contract: GUI thread only.

#include "tcDeviceEditDlg.h"
#include "tcVDialog.h"

#include <QPointer>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class tcDeviceList;

class tcDevicesDlg : public tcVDialog {
    Q_OBJECT
public:
    enum teColumn { COL_NAME = 0, COL_ADDRESS = 1 };

    // The list must outlive the dialog.
    explicit tcDevicesDlg(tcDeviceList& list, QWidget* parent = nullptr);

    // The device picked with "Select" or a double click; empty until then.
    const QString& chosen_name() const { return m_chosen; }

    // The open editor of "Add..." or "Edit...", null when none is open.
    tcDeviceEditDlg* editor() const { return m_editor; }
    QTreeWidget* tree() const { return m_tree; }

    // Rebuilds the rows from the list and highlights the device called highlight (the
    // selected device when empty or absent).
    void refresh(const QString& highlight = QString());

private slots:
    void slot_add();
    void slot_edit();
    void slot_delete();
    void slot_select();
    void slot_manage();
    void slot_current_changed();
    void slot_double_clicked(QTreeWidgetItem* item);
    void slot_editor_finished(int result);

private:
    QString current_name() const;
    void open_editor(tcDeviceEditDlg::teMode mode, const tsDevice& rec);

    tcDeviceList& m_list;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_manage = nullptr;
    QPointer<tcDeviceEditDlg> m_editor;
    QString m_edited_name; // the device the open editor edits; empty when adding
    QString m_chosen;
};
