#pragma once
// The favorites folder tree: the kinds of folders and files the preset dialogs show, the
// package rules that protect preset package folders, and the tree icons.
//
// A preset package folder is a folder whose path relative to the favorites root is in the
// application's package list; it and every folder below it are protected: presets are not
// copied into them and a folder inside a package is not deleted alone.
//
// Thread contract: GUI thread (icons); the path functions from any thread.

#include <QIcon>
#include <QString>
#include <QStringList>

class tcPresetFolders {
public:
    enum teKind { KIND_FOLDER = 0, KIND_PACKAGE = 1, KIND_FILE = 2, KIND_PACKAGE_FILE = 3 };
    enum teIcon {
        ICON_FOLDER,       // folder.png
        ICON_OPEN_FOLDER,  // ofolder.png
        ICON_PACKAGE,      // pfolder.png
        ICON_OPEN_PACKAGE, // opfolder.png
        ICON_DOC,          // doc.png: a preset file, an unlocked or empty slot
        ICON_PACKAGE_DOC,  // pdoc.png: a file of a package
        ICON_HIDDEN_DOC,   // updoc.png: a hidden slot
        ICON_LOCKED_DOC,   // mpdoc.png: a locked slot
        ICON_FACTORY_DOC,  // fldoc.png: a factory-locked slot
        ICON_USER,         // user.png: the processor
        ICON_COUNT
    };

    // ":/Resources/<name>.png"; a null icon when the artwork is not compiled in.
    static QIcon icon(teIcon which);
    static const char* icon_resource(teIcon which);

    // path relative to root with "/" separators; empty for the root itself, "" too when path
    // lies outside root.
    static QString relative(const QString& root, const QString& path);
    // The package folder of the list that holds path (itself or an ancestor), else empty.
    static QString package_of(const QString& root, const QString& path,
                              const QStringList& packages);
    static bool is_package(const QString& root, const QString& path, const QStringList& packages);
    // A folder inside a package (or the package itself): presets may not be copied into it.
    static bool is_protected(const QString& root, const QString& path,
                             const QStringList& packages) {
        return !package_of(root, path, packages).isEmpty();
    }
    // Folder names of the new-folder dialog: letters, digits, space, "#" and "_"; not starting
    // or ending with a space. Empty when accepted, else the refusal text.
    static QString check_folder_name(const QString& name);
};
