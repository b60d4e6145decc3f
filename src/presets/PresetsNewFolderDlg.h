#pragma once
// "New Folder": the name of a new favorites folder. Letters, digits, space, "#" and "_", not
// starting or ending with a space; a refused name is shown and the entry opens again. The
// entry is the application's text entry (tcTouchy).
//
// Thread contract: GUI thread only.

#include <QString>

class QWidget;

class PresetsNewFolderDlg {
public:
    // name receives the accepted name; false when cancelled or left empty.
    static bool ask(QWidget* parent, QString& name);
};
