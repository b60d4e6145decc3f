#pragma once
// Builds an upgrade script from a step list and a folder of files. One step a line:
//
//   MSG text                   print the text in the loader's log
//   MKDIR /remote/dir          RMDIR /remote/dir          FDEL /remote/file
//   FPUT file /remote/path     upload file (from the folder); "-" uploads the latest blob again
//   FGET /remote/path          download into a new blob
//   SAVE file local/path       write file (or "-": the latest blob) below the user data folder
//                              (a relative path without ".." parts)
//   CHMOD 755 /remote/path     EXEC command line          DELAY seconds          REBOOT
//
// Blank lines and lines starting with "#" are skipped. Files must lie inside the folder, links
// resolved, and be plain files.
//
// Thread contract: plain functions; any thread.

#include <QByteArray>
#include <QString>

struct tsLbnBuildResult {
    bool ok = false;
    QByteArray script;
    QString error; // "line N: ..." when not ok
};

tsLbnBuildResult lbn_build(const QString& folder, const QByteArray& steps,
                           const QByteArray& header);
