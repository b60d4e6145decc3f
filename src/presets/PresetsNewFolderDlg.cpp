/*
 * Runs the application's name prompt with the folder-name check and writes the caller's string
 * only on success.
 */
#include "PresetsNewFolderDlg.h"

#include "tcPresetFolders.h"
#include "tcTouchy.h"

bool PresetsNewFolderDlg::ask(QWidget* parent, QString& name) {
    QString text;
    if (!touchy_name_entry(parent, "New Folder", 100, text, &tcPresetFolders::check_folder_name) ||
        text.isEmpty())
        return false;
    name = text;
    return true;
}
