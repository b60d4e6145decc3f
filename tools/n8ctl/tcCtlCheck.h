#pragma once
// n8ctl check: a monitoring plugin (Nagios, Icinga, Checkmk, ...). It samples each
// processor's meters for a few seconds, runs the alarm rules over them and prints one status
// line per processor with performance data; the exit code is the worst state of all.
//
// Thread contract: run() on the main thread (the links' signals arrive there).

#include "tcCtlOptions.h"

#include <QByteArray>

class tcCtlCheck {
public:
    enum tePluginState : int { OK = 0, WARNING = 1, CRITICAL = 2, UNKNOWN = 3 };

    explicit tcCtlCheck(const tsCtlOptions& options) : m_opt(options) {}
    // A tePluginState; the status lines are in out.
    int run();
    QByteArray out;

    // The worse of two states for a fleet: CRITICAL, then WARNING, then UNKNOWN, then OK.
    static int worse(int a, int b);
    static const char* state_word(int state);

private:
    const tsCtlOptions& m_opt;
};
