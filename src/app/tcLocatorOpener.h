#pragma once
// Opens the locator window the way the device dialogs do: "Device Manager" to look at the
// network, "Select A Device To Add" to pick a processor for the device editor. The window
// lists the processors of this product line first and stores a newly chosen network card as
// the application's NIC setting.
//
// Thread contract: GUI thread.

#include "tcLocatorWidget.h"

#include <memory>

namespace tcLocatorOpener {

// The window, configured and sized but not yet run. parent: the opening dialog.
std::unique_ptr<tcLocatorWidgetDlg> make_window(QWidget* parent, tcLocatorWidget2::teMode mode);
// Runs the window modally; for the picker, true and the first selected row when accepted.
bool run(QWidget* parent, tcLocatorWidget2::teMode mode, tcModelLocator::tsRow* chosen);
// Renders the picker to a PNG once the first devices have answered (or after a second
// without any): the screenshot run.
bool render(QWidget* parent, const QString& path);

} // namespace tcLocatorOpener
