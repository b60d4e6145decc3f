#pragma once
// Runs a script through the executive and collects what the loader would show.

#include "n8test.h"
#include "tcLbnExecutive.h"

#include <QStringList>
#include <QTemporaryDir>

struct tsLbnRun {
    int rc = 0;
    bool complete = false;
    bool failed = false;
    int errors = 0;    // sig_error_occurred
    QStringList log;   // flags 1 and 2, as the loader shows them
    QStringList debug; // flag 0
    QVector<tsLbnStep> steps;
    QVector<QByteArray> blobs;
    int last_run_progress = -1;

    bool logged(const QString& line) const { return log.contains(line); }
    bool logged_start(const QString& start) const {
        for (const QString& l : log)
            if (l.startsWith(start))
                return true;
        return false;
    }
};

// Writes script to dir/name and runs it with settings (file filled in); waits up to wait_ms for
// the run to complete.
inline tsLbnRun lbn_run(const QTemporaryDir& dir, const QByteArray& script, tsLbnSettings s,
                        int wait_ms = 60000, const char* name = "test.lbn") {
    s.file = dir.filePath(QString::fromLatin1(name));
    n8test::write_file(s.file, script);
    tsLbnRun r;
    tcLbnExecutive ex;
    QObject::connect(&ex, &tcLbnExecutive::sig_print, [&](int flags, const QString& text) {
        (flags ? r.log : r.debug).append(text);
    });
    QObject::connect(&ex, &tcLbnExecutive::sig_complete, [&] { r.complete = true; });
    QObject::connect(&ex, &tcLbnExecutive::sig_error_occurred, [&] { ++r.errors; });
    QObject::connect(&ex, &tcLbnExecutive::sig_run_progress,
                     [&](int p) { r.last_run_progress = p; });
    r.rc = ex.start(s);
    n8test::wait_until([&] { return r.complete; }, wait_ms);
    r.failed = ex.failed();
    r.steps = ex.steps();
    r.blobs = ex.blobs();
    return r;
}
