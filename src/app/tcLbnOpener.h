#pragma once
// Opens the front-panel upgrade dialog from the Hardware menu: the host comes from the
// processor's table of front-panel GUIs, the login and port from the settings.
//
// Thread contract: GUI thread.

#include "tcLbnExecutive.h"

#include <QString>

class QWidget;
class tcAppGlobal;

namespace tcLbnOpener {

// The login password when the settings name none.
constexpr const char* DEFAULT_PASSWORD = "plum9orchard";

// The dotted quad of that side's front panel; empty while the processor has not named it.
QString host(const tcAppGlobal* g, int side);
// Login, key, port, known-hosts file and save folder from the settings and folders.
tsLbnSettings settings(tcAppGlobal* g);
// Runs the dialog modally for side 0 (left) or 1 (right).
void run(QWidget* parent, int side);
// Renders the dialog with a sample log to a PNG: the screenshot run.
bool render(QWidget* parent, const QString& path);

} // namespace tcLbnOpener
