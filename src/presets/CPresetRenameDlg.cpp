/*
 * Asks for a new preset, file or folder name: the mode picks title and length limit, and the check
 * passed along answers with an empty text to accept or with the reason to refuse.
 */
#include "CPresetRenameDlg.h"

#include "tcPresetText.h"
#include "tcTouchy.h"

QString CPresetRenameDlg::title(int mode) {
    switch (mode) {
    case MODE_PRESET:
        return "Rename Preset";
    case MODE_FILE:
        return "Rename Favorite File";
    case MODE_FOLDER:
        return "Rename Favorite Folder";
    default:
        return "Rename";
    }
}

bool CPresetRenameDlg::ask(QWidget* parent, int mode, QString& name) {
    const auto check = [](const QString& text) {
        const QString verdict = tcPresetText::check_name(text);
        return verdict == tcPresetText::OKAY ? QString() : "Illegal name\n" + verdict;
    };
    return touchy_name_entry(parent, title(mode), max_length(mode), name, check, "Rename");
}
