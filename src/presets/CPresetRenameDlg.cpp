#include "CPresetRenameDlg.h"

#include "QSoftKeyValidator.h"
#include "tcPresetText.h"
#include "tcSoftKeybdWidget.h"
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
    QString text = name;
    tsTouchyEntryOptions options;
    // Every key may be typed; the name rule below gives the reason for a refusal.
    options.validator_mode = QSoftKeyValidator::MODE_ANY;
    for (;;) {
        if (!touchy_str_entry(parent, title(mode), tcSoftKeybdWidget::FMT_QWERTYEX,
                              max_length(mode), text, options))
            return false;
        const QString verdict = tcPresetText::check_name(text);
        if (verdict == tcPresetText::OKAY) {
            name = text;
            return true;
        }
        touchy_warning(parent, "Rename", "Illegal name\n" + verdict);
    }
}
