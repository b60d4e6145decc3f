#include "PresetsNewFolderDlg.h"

#include "QSoftKeyValidator.h"
#include "tcPresetFolders.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchy.h"

bool PresetsNewFolderDlg::ask(QWidget* parent, QString& name) {
    QString text;
    tsTouchyEntryOptions options;
    options.validator_mode = QSoftKeyValidator::MODE_ANY;
    for (;;) {
        if (!touchy_str_entry(parent, "New Folder", tcSoftKeybdWidget::FMT_QWERTYEX, 100, text,
                              options) ||
            text.isEmpty())
            return false;
        const QString verdict = tcPresetFolders::check_folder_name(text);
        if (verdict.isEmpty()) {
            name = text;
            return true;
        }
        touchy_warning(parent, "New Folder", verdict);
    }
}
