#pragma once
// The file choosers of the preset library (package files, CSV exports), with a responder
// that scripted tests and screenshots install in place of the system dialog.
//
// Thread contract: GUI thread only.

#include <QString>
#include <functional>

class QWidget;

namespace tcPresetFileDlg {

struct tsRequest {
    bool save = false; // a save dialog, else an open dialog
    QString title;
    QString proposed; // the proposed file or starting folder
    QString filter;
};
// Answers the chosen path, or an empty text for a cancelled dialog.
using tfResponder = std::function<QString(const tsRequest& request)>;
// Installs a process-wide responder; null restores the system dialogs.
void set_responder(tfResponder responder);

QString save_name(QWidget* parent, const QString& title, const QString& proposed,
                  const QString& filter);
QString open_name(QWidget* parent, const QString& title, const QString& folder,
                  const QString& filter);

} // namespace tcPresetFileDlg
