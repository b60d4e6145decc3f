#pragma once
// "Preset Library": the processor's slots on the left, the favorite folders above their preset
// files on the right, a menu bar that shows the menus of the list that last took the focus,
// and the dialog's clipboard that Copy fills and Paste and drops empty into another list.
//
//   auto* dlg = new CPresetsDlg(ctx, main_window);
//   connect(main_window, &X::sig_summary_changed, dlg, &CPresetsDlg::slot_summary_changed);
//   dlg->show();
//
// Thread contract: GUI thread only.

#include "tcPDlgListBox.h"
#include "tcPresetActions.h"
#include "tcVDialog.h"

#include <QPointer>

class CPresetsDlg;
class QAction;
class QMenuBar;
class QTreeWidgetItem;
class QPushButton;
class QSplitter;
class tcPDlgArcBox;
class tcPDlgFavFilesBox;
class tcPDlgFavFoldersBox;
class tcPDlgListBox;

// The lower half of the library's right side: folders above files, and "Close".
class tcPDlgFavWidget : public QWidget {
    Q_OBJECT
public:
    tcPDlgFavWidget(CPresetsDlg* dlg, QWidget* parent = nullptr);
    tcPDlgFavFoldersBox* folders() const { return m_folders; }
    tcPDlgFavFilesBox* files() const { return m_files; }
    QPushButton* close_button() const { return m_close; }

signals:
    void sig_folder_change(QString path);

private:
    tcPDlgFavFoldersBox* m_folders = nullptr;
    tcPDlgFavFilesBox* m_files = nullptr;
    QPushButton* m_close = nullptr;
};

class CPresetsDlg : public tcVDialog {
    Q_OBJECT
public:
    explicit CPresetsDlg(const tsPresetContext& ctx, QWidget* parent = nullptr);
    ~CPresetsDlg() override;

    tcPresetActions& actions() { return m_actions; }
    const tsPresetContext& context() const { return m_actions.context(); }
    tcPresetClipboard& clipboard() { return m_clip; }

    tcPDlgArcBox* arc_box() const { return m_arc; }
    tcPDlgFavFoldersBox* folders_box() const;
    tcPDlgFavFilesBox* files_box() const;
    tcPDlgFavWidget* fav_widget() const { return m_fav; }
    QMenuBar* menu_bar() const { return m_bar; }
    tcPDlgListBox* menu_owner() const { return m_menu_owner; }

    // Slot-list refreshes wait while a delete is being sent.
    void set_delete_in_progress(bool on) { m_deleting = on; }
    // The list a drag started from, for the drop that follows.
    void set_drag_source(tcPDlgListBox* list) { m_drag_source = list; }
    tcPDlgListBox* drag_source() const { return m_drag_source; }
    // A drop on item of target: the source copies its selection into a fresh clipboard, which
    // is pasted at item.
    void drop(tcPDlgListBox* target, QTreeWidgetItem* item);

    // Shows a table of (preset, map flag text) rows: "SG Flag View".
    void show_sg_flags(const QList<QPair<QString, QString>>& rows);

public slots:
    // The slot table changed (here or reported by the processor): rebuild the slot list.
    void slot_summary_changed();
    // Folders or files changed.
    void slot_ptree_change();
    void slot_take_my_menu(tcPDlgListBox* list);

signals:
    void sig_summary_changed();

private:
    tcPresetActions m_actions;
    tcPresetClipboard m_clip;
    QMenuBar* m_bar = nullptr;
    QAction* m_back_up_all = nullptr;
    QSplitter* m_split = nullptr;
    tcPDlgArcBox* m_arc = nullptr;
    tcPDlgFavWidget* m_fav = nullptr;
    QPointer<tcPDlgListBox> m_menu_owner;
    QPointer<tcPDlgListBox> m_drag_source;
    bool m_deleting = false;
};
