#pragma once
// The program's command line, checked before any window exists: --help and --version answer
// on standard output and end the run; an option nobody reads, or one missing its value, is
// refused with the usage on standard error, so that a typing mistake in a station's start-up
// script never passes unnoticed. Qt's own options (-platform, -style, ...) are let through
// for QApplication to take.
//
// Thread contract: none (pure functions).

#include <QString>
#include <QStringList>

class tcCommandLine {
public:
    enum teAction { RUN = 1, HELP, VERSION, REFUSED };

    struct tsResult {
        teAction action = RUN;
        QString error; // REFUSED: what was wrong, one line
    };

    // args as main() receives them, the program name first.
    static tsResult check(const QStringList& args);
    // Every option this program reads, one or two lines each.
    static QString usage();
    // "n8remote 1.2.0 (built <date> <time>)".
    static QString version();

    // What main() does with a result: prints the help, version or refusal and answers the
    // exit code, or −1 to go on and start the application.
    static int answer(const tsResult& result);
};
