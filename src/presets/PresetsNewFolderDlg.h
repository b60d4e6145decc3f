#pragma once
// "New Folder": the name of a new favorites folder in a "Name:" field with "Okay" and
// "Cancel". Letters, digits, space, "#" and "_", not starting or ending with a space; a refused
// name is shown and the prompt stays open. The prompt is the application's name entry
// (tcTouchy).
//
// Thread contract: GUI thread only.

#include <QString>

class QWidget;

class PresetsNewFolderDlg {
public:
    // name receives the accepted name; false when cancelled or left empty.
    static bool ask(QWidget* parent, QString& name);
};
