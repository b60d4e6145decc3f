#include "tcAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Set by the build from the install folders, so that a changed layout stays one setting.
#ifndef N8_INSTALLED_DATA_RELATIVE
#define N8_INSTALLED_DATA_RELATIVE "../share/n8remote"
#endif

QString tcAppPaths::installed_data_relative() {
    return QStringLiteral(N8_INSTALLED_DATA_RELATIVE);
}

QString tcAppPaths::program_dir(const QString& argv0) {
    if (argv0.isEmpty())
        return QDir::currentPath();
    if (argv0.contains('/'))
        return QFileInfo(argv0).absoluteDir().absolutePath();
    // Found through PATH: the running program knows its own file; without an application
    // object the same PATH lookup the shell made finds it.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString found = QStandardPaths::findExecutable(argv0);
    return found.isEmpty() ? QDir::currentPath() : QFileInfo(found).absolutePath();
}

QString tcAppPaths::data_dir(const QString& program_dir) {
    const QString installed =
        QDir::cleanPath(QDir(program_dir).filePath(installed_data_relative()));
    return QFileInfo(installed).isDir() ? installed : program_dir;
}
