/*
 * Decides from path text alone whether a folder belongs to a preset package, and supplies the tree
 * icons. Both package tests go through relative, which makes paths absolute and clean, and then
 * compare the result with the listed packages, minding case.
 */
#include "tcPresetFolders.h"

#include <QDir>

namespace {
// In the order of teIcon, whose values index this array.
const char* const RESOURCES[tcPresetFolders::ICON_COUNT] = {
    ":/Resources/folder.png",   ":/Resources/ofolder.png", ":/Resources/pfolder.png",
    ":/Resources/opfolder.png", ":/Resources/doc.png",     ":/Resources/pdoc.png",
    ":/Resources/updoc.png",    ":/Resources/mpdoc.png",   ":/Resources/fldoc.png",
    ":/Resources/user.png"};
} // namespace

const char* tcPresetFolders::icon_resource(teIcon which) {
    return which >= 0 && which < ICON_COUNT ? RESOURCES[which] : "";
}

QIcon tcPresetFolders::icon(teIcon which) {
    static QIcon cache[ICON_COUNT];
    static bool loaded = false;
    // Loaded on the first call, when the application object exists, and not guarded by a lock,
    // hence the GUI thread rule.
    if (!loaded) {
        for (int i = 0; i < ICON_COUNT; ++i)
            cache[i] = QIcon(RESOURCES[i]);
        loaded = true;
    }
    return which >= 0 && which < ICON_COUNT ? cache[which] : QIcon();
}

QString tcPresetFolders::relative(const QString& root, const QString& path) {
    const QString r = QDir::cleanPath(QDir(root).absolutePath());
    const QString p = QDir::cleanPath(QDir(path).absolutePath());
    if (p == r)
        return QString();
    // The added slash keeps siblings out: with root "/fav", "/fav/Rock" gives "Rock" but
    // "/fav2/Rock" is outside.
    if (!p.startsWith(r + '/'))
        return QString();
    return p.mid(r.size() + 1);
}

QString tcPresetFolders::package_of(const QString& root, const QString& path,
                                    const QStringList& packages) {
    const QString rel = relative(root, path);
    if (rel.isEmpty())
        return QString();
    for (const QString& raw : packages) {
        // Cleaning drops a trailing slash, so "Bank/A/" in the list matches the folder "Bank/A".
        const QString pkg = QDir::cleanPath(raw.trimmed());
        if (pkg.isEmpty() || pkg == ".")
            continue;
        // "Bank/A/Live" belongs to "Bank/A", "Bank/AB" does not. The first match in list order is
        // returned.
        if (rel == pkg || rel.startsWith(pkg + '/'))
            return pkg;
    }
    return QString();
}

bool tcPresetFolders::is_package(const QString& root, const QString& path,
                                 const QStringList& packages) {
    const QString rel = relative(root, path);
    // Without this a blank list entry would equal the root's empty relative path and make the root
    // a package.
    if (rel.isEmpty())
        return false;
    for (const QString& raw : packages) {
        if (QDir::cleanPath(raw.trimmed()) == rel)
            return true;
    }
    return false;
}

QString tcPresetFolders::check_folder_name(const QString& name) {
    if (name.startsWith(' ') || name.endsWith(' '))
        return "A folder name cannot start or end with a space.";
    // Only ASCII letters and digits pass, so accented letters, dots and slashes are refused and a
    // name cannot step into another folder.
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || u == ' ' || u == '#' || u == '_';
        if (!ok)
            return "There are invalid characters in the name.\nUse characters A-Z a-z _ # space";
    }
    return QString();
}
