#pragma once
// The three lists of the preset library: the processor's slots (tcPDlgArcBox), the favorite
// folders (tcPDlgFavFoldersBox) and the preset files of the selected folder
// (tcPDlgFavFilesBox). Each has its own context menu whose actions also fill the library's
// menu bar while the list holds the focus, and each takes part in drag and drop between lists.
//
// Thread contract: GUI thread only.

#include "tcPresetViewActions.h"

#include <QIcon>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <vector>

class CPresetsDlg;
class QMenu;
class QMenuBar;

class tcPDlgListBox : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr const char* MIME_TEXT = "Brackmoore_TR2400_Presets";
    enum teRole { ROLE_DATA = Qt::UserRole, ROLE_KIND = Qt::UserRole + 1 };
    // Which menu of the menu bar an action goes to.
    enum teMenu { MENU_FILE, MENU_EDIT, MENU_VIEW, MENU_SGUI };

    explicit tcPDlgListBox(CPresetsDlg* dlg, QWidget* parent = nullptr);

    QMenu* context_menu() const { return m_menu; }
    // The action whose text (before any tab) is text, null when absent.
    QAction* action(const QString& text) const { return m_actions.value(text); }
    bool list_enabled() const { return m_enabled; }
    void set_list_enabled(bool on);
    // Fills the menu bar with this list's menus.
    void fill_menu_bar(QMenuBar* bar);

    // Recomputes which actions are enabled.
    virtual void update_actions() = 0;
    // Copies the selection into the dialog's clipboard (a fresh one); false when nothing was
    // copied.
    virtual bool copy_selection() = 0;
    // Pastes the dialog's clipboard at item (a slot or a folder).
    virtual void paste_at(QTreeWidgetItem* item) = 0;

signals:
    void sig_take_my_menu(tcPDlgListBox* list);
    void sig_ptree_change();
    void sig_summary_changed();

protected:
    QAction* add_action(const QString& text, teMenu menu, const std::function<void()>& handler,
                        const QKeySequence& key = QKeySequence());
    void add_separator();
    // The "View" submenu (Settings, Live Settings, Diff, Print, CSV Export).
    void add_view_menu();
    enum teView { VIEW_SETTINGS, VIEW_LIVE, VIEW_DIFF, VIEW_PRINT, VIEW_CSV };
    void do_view(teView what);
    // The presets of the selected rows for the View submenu, in selection order.
    virtual std::vector<tcPresetViewActions::tsItem> view_items() { return {}; }
    // The right-hand label of a difference against this list's preset.
    virtual QString diff_label() const { return "Favorite"; }

    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    CPresetsDlg* m_dlg;
    QMenu* m_menu = nullptr;
    QMenu* m_view_menu = nullptr;
    QMenu* m_sgui_menu = nullptr;
    bool m_enabled = true;

private:
    struct tsMenuAction {
        QAction* action; // null for a separator
        teMenu menu;
    };
    QMap<QString, QAction*> m_actions;
    std::vector<tsMenuAction> m_bar_actions;
    QPoint m_press;
    QTreeWidgetItem* m_drag_current = nullptr; // current item when a drag entered
};

class tcPDlgArcBox : public tcPDlgListBox {
    Q_OBJECT
public:
    enum teColumn { COL_NUMBER = 0, COL_NAME = 1 };

    explicit tcPDlgArcBox(CPresetsDlg* dlg, QWidget* parent = nullptr);

    // The colour mark of a slot's lock state (a tcVStyle::teMark; 0 for a plain slot).
    static int mark_of(int lock);
    // What the marks mean, in their colours, for a label under the list.
    static QString legend_html();

    // One row per slot from the slot table.
    void rebuild();
    // Selected slots (0..159) in slot order.
    std::vector<int> selected_slots() const;
    void select_slots(const std::vector<int>& slots_to_select);
    // Selects the slots that hold a preset (Ctrl+A).
    void select_valid();

    void update_actions() override;
    bool copy_selection() override;
    void paste_at(QTreeWidgetItem* item) override;

    void do_save();
    void do_take();
    void do_paste();
    void do_delete();
    void do_rename();
    void do_lock(int state);
    void do_sgui_view();
    void do_create_factory_pkg();
    void do_install_factory_pkg();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    std::vector<tcPresetViewActions::tsItem> view_items() override;
    QString diff_label() const override;
};

class tcPDlgFavFoldersBox : public tcPDlgListBox {
    Q_OBJECT
public:
    enum teKind { KIND_FOLDER = 0, KIND_PACKAGE = 1 };

    explicit tcPDlgFavFoldersBox(CPresetsDlg* dlg, QWidget* parent = nullptr);

    // Rebuilds the tree, selecting the folder select_path when given (else the root).
    void rebuild(const QString& select_path = QString());
    QString current_path() const;
    QTreeWidgetItem* item_for(const QString& path) const;

    void update_actions() override;
    bool copy_selection() override { return false; }
    void paste_at(QTreeWidgetItem* item) override;

    void do_save();
    void do_new_folder();
    void do_delete();
    void do_rename();
    void do_build_pkg();
    void do_install_pkg();

signals:
    void sig_folder_change(QString path);

private:
    // The selected folder other than the root, else null after telling the user why.
    QTreeWidgetItem* chosen_subfolder(const char* title, const char* verb);
    void add_children(QTreeWidgetItem* parent, const QString& path, int depth);
};

class tcPDlgFavFilesBox : public tcPDlgListBox {
    Q_OBJECT
public:
    explicit tcPDlgFavFilesBox(CPresetsDlg* dlg, QWidget* parent = nullptr);

    const QString& folder() const { return m_folder; }
    // Lists the preset files of path in index order.
    void set_folder(const QString& path);
    void refresh();
    // Absolute paths of the selected files.
    QStringList selected_paths() const;
    void select_name(const QString& base_name);

    void update_actions() override;
    bool copy_selection() override;
    void paste_at(QTreeWidgetItem* item) override;

    void do_save();
    void do_take();
    void do_paste();
    void do_delete();
    void do_rename();
    void do_sort(bool up);
    void do_sgui_view();
    void do_sgui_clear();

protected:
    std::vector<tcPresetViewActions::tsItem> view_items() override;

private:
    bool protected_folder() const;

    QString m_folder;
};
