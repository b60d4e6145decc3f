#pragma once
// Where a program of this project finds itself and its read-only data. A build tree keeps
// the data beside the program (build/src/app/gp_skins); an installed tree keeps programs in
// <prefix>/bin and the data in <prefix>/share/n8remote, so each program looks for the
// installed layout relative to its own folder first and never at a path fixed at build time.
//
// Thread contract: pure functions over the file system, safe from any thread.

#include <QString>

class tcAppPaths {
public:
    // The folder of the program file named by argv0 (the first command-line argument). A name
    // without a folder was found through PATH (a desktop menu, a shell): that folder is
    // looked up, never taken to be the current one. Empty argv0: the current folder.
    static QString program_dir(const QString& argv0);

    // The folder of the read-only data that belongs to a program in program_dir: the
    // installed data folder when the program sits in an installed tree, else program_dir.
    static QString data_dir(const QString& program_dir);

    // The installed data folder relative to the installed program folder ("../share/n8remote").
    static QString installed_data_relative();
};
