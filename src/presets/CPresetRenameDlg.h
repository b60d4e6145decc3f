#pragma once
// The rename prompt of the preset library: a preset (mode 0, "Rename Preset"), a favorite file
// (1, "Rename Favorite File") or a favorite folder (2, "Rename Favorite Folder", up to 100
// characters): a "Name:" field with "Okay" and "Cancel". "Okay" applies the preset name rule;
// a refused name is shown ("Illegal name\n" and the reason, titled "Rename") and the prompt
// stays open with the typed text. The prompt is the application's name entry (tcTouchy), so
// tests answer it with a responder.
//
// Thread contract: GUI thread only.

#include <QString>

class QWidget;

class CPresetRenameDlg {
public:
    enum teMode { MODE_PRESET = 0, MODE_FILE = 1, MODE_FOLDER = 2 };

    static QString title(int mode);
    static int max_length(int mode) { return mode == MODE_FOLDER ? 100 : 40; }
    // name: the present name in, the accepted name out. false when cancelled.
    static bool ask(QWidget* parent, int mode, QString& name);
};
