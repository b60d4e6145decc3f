#pragma once
// "Choose Skin": the skins folder's skin folders or packed ".skin" files; a folder can be
// packed into a file and a file unpacked into a folder (when packing is enabled, which the
// main window does only when the packer program is there).
//
// Thread contract: GUI thread only.

#include "tcSkinPkg.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class tcSkinDlg : public QDialog {
    Q_OBJECT
public:
    enum teView { VIEW_FOLDERS = 1, VIEW_FILES };

    // current: the skin in use ("NAME" for a folder, "NAME.skin" for a file): its view is
    // shown and it is selected.
    tcSkinDlg(QWidget* parent, const QString& skins_folder, const QString& current,
              bool packing_enabled);

    // The selected entry: a folder's name, or a file's name with ".skin"; empty when none.
    QString chosen_name() const;
    teView view() const { return m_view; }
    QStringList entries() const;
    bool select(const QString& entry);
    // The package support the pack and unpack buttons use (its packer and results folders).
    tcSkinPkg& pkg() { return m_pkg; }

    QPushButton* button(const QString& caption) const;

public slots:
    void slot_folder_click();
    void slot_file_click();
    void slot_pack_click();
    void slot_unpack_click();

private:
    void fill();
    void accept_selected();
    QString selected_entry() const;

    QString m_folder;
    bool m_packing = false;
    teView m_view = VIEW_FOLDERS;
    tcSkinPkg m_pkg;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_folders = nullptr;
    QPushButton* m_files = nullptr;
    QPushButton* m_unpack = nullptr;
    QPushButton* m_pack = nullptr;
};
