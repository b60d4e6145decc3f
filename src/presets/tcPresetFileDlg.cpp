/*
 * Asks for a file name through the installed responder if there is one, else through Qt's own
 * dialog, so callers need not know which of them answered.
 */
#include "tcPresetFileDlg.h"

#include <QFileDialog>

namespace tcPresetFileDlg {
namespace {
// Built on first use, so it exists whenever it is first set or asked.
tfResponder& responder() {
    static tfResponder r;
    return r;
}
} // namespace

void set_responder(tfResponder r) {
    responder() = std::move(r);
}

QString save_name(QWidget* parent, const QString& title, const QString& proposed,
                  const QString& filter) {
    if (responder())
        return responder()({true, title, proposed, filter});
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

QString open_name(QWidget* parent, const QString& title, const QString& folder,
                  const QString& filter) {
    if (responder())
        return responder()({false, title, folder, filter});
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

} // namespace tcPresetFileDlg
