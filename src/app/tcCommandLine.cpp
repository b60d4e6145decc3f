/*
 * Decides from the raw command line whether the program starts at all, and prints the answer when
 * it does not. One option table drives both the parsing and the usage text, so an option added
 * there is accepted and documented at once. The argument list goes through check(), which only
 * classifies it, and the result goes to answer(), which prints and yields an exit code or -1 to
 * carry on. n8remote_main() does both before it creates QApplication, so the code here must not
 * rely on an application object or a display.
 */
#include "tcCommandLine.h"

#include "tcVersion.h"

#include <cstdio>

namespace {

// The value field steers parsing as well as the usage: non-null makes check() consume the
// following argument.
struct tsOption {
    const char* name;
    const char* value; // the value's name in the usage; null: a flag
    // Line breaks in the text become separate, aligned lines in usage().
    const char* help;
};

// Every option the program reads; the usage lists them in this order.
const tsOption k_options[] = {
    {"-data", "FOLDER", "keep the user data (settings, maps, presets, logs) in FOLDER"},
    {"-devname", "NAME", "select (and if new, add) the device NAME and go on line"},
    {"-devip", "ADDRESS", "the address of the device named by -devname"},
    {"-nic", "ADDRESS", "use the network card with this IPv4 address for this run"},
    {"--skin", "NAME", "load this skin folder or .skin file of the skins folder for this run"},
    {"--screen", "N",
     "open on screen N (2 system, 3 HD limiter, 4 AGC, 5 equaliser, 7 home,\n"
     "8 input, 9 MB limiter, 10 FM clipper, 11 MPX/outputs, 13 RDS, 14 log)"},
    {"--page", "P", "with --screen: open on page P"},
    {"--analysis", "V", "show analysis view V (0 to 16), or \"none\" for an empty region"},
    {"--screenshot", "FILE.png", "render the window into FILE.png and exit"},
    {"--screenshots", "DIR", "render every screen, page, dialog and analysis view into DIR"},
    {"--dialogs-only", nullptr, "with --screenshots: render only the application's dialogs"},
    {"--wait-online", nullptr, "before rendering, wait until on line and meters arrived"},
    {"--coproc-port", "PORT", "connect to the co-processor on another TCP port"},
    {"--g2g-port", "PORT", "use another port for the GUI-to-GUI multicast group"},
    {"--exit-painted", nullptr, "quit once the main window has painted (start-up timing)"},
    {"--exit-online-painted", nullptr, "quit once a frame has painted on line (start-up timing)"},
    {"--diagnostics", nullptr, "write periodic diagnostic counters to the debug log"},
    {"--debug", nullptr, "show the debug log on the console"},
    {"--help", nullptr, "print this help and exit (also -h)"},
    {"--version", nullptr, "print the version and exit"},
};

// Options QApplication takes out of the command line itself (with one or two dashes).
const char* const k_qt_with_value[] = {"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "qwindowtitle",
                                       "qwindowicon",
                                       "display",
                                       "geometry",
                                       "style",
                                       "stylesheet",
                                       "session",
                                       "name",
                                       "title",
                                       "visual",
                                       "ncols",
                                       "cmap",
                                       "qmljsdebugger"};
// Names stand without dashes, as qt_option() strips them. An option that takes a value belongs in
// the list above; put here, its value would be refused as an unexpected argument.
const char* const k_qt_flags[] = {"reverse", "nograb",      "dograb",
                                  "sync",    "widgetcount", "testability"};

// Matches the whole argument, case included, so "--screen=4" is not found; the program's own
// options take their value as the next argument.
const tsOption* find_option(const QString& arg) {
    for (const tsOption& o : k_options) {
        if (arg == QLatin1String(o.name))
            return &o;
    }
    return nullptr;
}

// 0: not one of Qt's; 1: a flag; 2: takes the next argument (unless given with "=").
int qt_option(const QString& arg) {
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const int eq = name.indexOf(QLatin1Char('='));
    const bool inline_value = eq >= 0;
    if (inline_value)
        name.truncate(eq);
    // "-style fusion" gives 2, while "--style=fusion" is cut to "style" and gives 1, because its
    // value is already inside the argument.
    for (const char* q : k_qt_with_value) {
        if (name == QLatin1String(q))
            return inline_value ? 1 : 2;
    }
    for (const char* q : k_qt_flags) {
        if (name == QLatin1String(q))
            return 1;
    }
    return 0;
}

} // namespace

// Stops at the first problem. Values are not examined here: "--screen abc" passes, and
// n8remote_main() later turns the failed number into -1.
tcCommandLine::tsResult tcCommandLine::check(const QStringList& args) {
    tsResult r;
    // Help and version get a pass of their own, so they win even when an earlier argument would be
    // refused. Index 0 is the program name.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h") ||
            a == QLatin1String("-help")) {
            r.action = HELP;
            return r;
        }
        if (a == QLatin1String("--version")) {
            r.action = VERSION;
            return r;
        }
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (const tsOption* o = find_option(a)) {
            if (!o->value)
                continue;
            // A value is required to exist but may look like anything, even another option: in
            // "--skin --debug", "--debug" is the skin's name.
            if (i + 1 >= args.size()) {
                r.action = REFUSED;
                r.error = QStringLiteral("option %1 needs a value (%2)").arg(a, o->value);
                return r;
            }
            ++i;
            continue;
        }
        // A lone "-" or an empty argument is not an option and falls through to the last refusal.
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            const int q = qt_option(a);
            // If the Qt option comes last, this steps past the end and the loop simply finishes,
            // with no refusal.
            if (q == 2)
                ++i;
            if (q)
                continue;
            r.action = REFUSED;
            r.error = QStringLiteral("unknown option %1").arg(a);
            return r;
        }
        r.action = REFUSED;
        r.error = QStringLiteral("unexpected argument \"%1\"").arg(a);
        return r;
    }
    return r;
}

QString tcCommandLine::usage() {
    QString u = QStringLiteral("Usage: n8remote [OPTION]...\n"
                               "The Remote App of the Solvane N8 FM/HD audio processor.\n\n"
                               "Options:\n");
    for (const tsOption& o : k_options) {
        QString head = QStringLiteral("  %1").arg(QLatin1String(o.name));
        if (o.value)
            head += QLatin1Char(' ') + QLatin1String(o.value);
        const QStringList lines = QString::fromLatin1(o.help).split(QLatin1Char('\n'));
        const int col = 28;
        // Keeps at least two blanks before the help text: a head of 26 characters is padded to 28,
        // one of 27 gets a line to itself.
        if (head.size() >= col - 1) {
            u += head + QLatin1Char('\n');
            head.clear();
        }
        for (const QString& line : lines) {
            u += head.leftJustified(col, QLatin1Char(' ')) + line + QLatin1Char('\n');
            // With the head emptied, further help lines are padded with 28 blanks and line up
            // under the first.
            head.clear();
        }
    }
    u += QStringLiteral("\nQt's own options (-platform, -style, ...) are passed on to Qt.\n");
    return u;
}

QString tcCommandLine::version() {
    return QStringLiteral("n8remote %1.%2.%3 (built %4 %5)")
        .arg(N8_VERSION_MAJOR)
        .arg(N8_VERSION_MINOR)
        .arg(N8_VERSION_BUILD)
        .arg(QLatin1String(n8_build_date()), QLatin1String(n8_build_time()));
}

// Requested output goes to stdout with code 0, a refusal to stderr with code 1. The caller exits
// on any result of 0 or more, so -1 is what lets start-up continue.
int tcCommandLine::answer(const tsResult& result) {
    switch (result.action) {
    case HELP:
        std::fputs(usage().toLocal8Bit().constData(), stdout);
        return 0;
    case VERSION:
        std::fputs((version() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        return 0;
    case REFUSED:
        std::fprintf(stderr, "n8remote: %s\n\n%s", result.error.toLocal8Bit().constData(),
                     usage().toLocal8Bit().constData());
        return 1;
    case RUN:
        break;
    }
    return -1;
}
