// lbnbuild: writes a front-panel upgrade script from a folder and a step list (see
// tcLbnBuilder.h for the steps), then checks the result as the loader will.

#include "tcLbnBuilder.h"
#include "tcLbnScript.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

static int usage() {
    std::fprintf(stderr,
                 "usage: lbnbuild [--header TEXT] FOLDER STEPS OUT.lbn\n"
                 "  FOLDER  the files that FPUT and SAVE steps name\n"
                 "  STEPS   the step list, one step a line (MSG, MKDIR, RMDIR, FPUT, FGET,\n"
                 "          SAVE, FDEL, CHMOD, EXEC, DELAY, REBOOT)\n"
                 "  OUT     the script to write (\"SolvaneN8_Left_*.lbn\" or\n"
                 "          \"SolvaneN8_Right_*.lbn\" for the loader to offer it)\n");
    // Exit code 2 marks a wrong command line; failures further on return 1.
    return 2;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QByteArray header = tcLbnScript::HEADER;
    // The option is recognised only as the first argument. Its text replaces the default header
    // for both the build and the check below, so that the two agree.
    if (args.size() >= 2 && args[0] == QLatin1String("--header")) {
        header = args[1].toUtf8();
        args = args.mid(2);
    }
    if (args.size() != 3)
        return usage();
    QFile steps(args[1]);
    if (!steps.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lbnbuild: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const tsLbnBuildResult r = lbn_build(args[0], steps.readAll(), header);
    if (!r.ok) {
        std::fprintf(stderr, "lbnbuild: %s: %s\n", qPrintable(args[1]), qPrintable(r.error));
        return 1;
    }
    // QBuffer takes a pointer to a byte array it may change, and r is const, so the check reads a
    // copy.
    QByteArray copy = r.script;
    QBuffer check(&copy);
    check.open(QIODevice::ReadOnly);
    // The check comes before the output file is opened, so a refused script leaves an existing OUT
    // as it was.
    const tsLbnValidation v = tcLbnScript::validate(check, header);
    if (v.result != tsLbnValidation::VALID) {
        std::fprintf(stderr, "lbnbuild: the script would be refused at line %lld\n",
                     static_cast<long long>(v.line));
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A short write
    // returns before that, and the old file stays in place.
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(r.script) != r.script.size() ||
        !out.commit()) {
        std::fprintf(stderr, "lbnbuild: cannot write %s: %s\n", qPrintable(args[2]),
                     qPrintable(out.errorString()));
        return 1;
    }
    std::printf("%s: %lld bytes\n", qPrintable(args[2]), static_cast<long long>(r.script.size()));
    return 0;
}
