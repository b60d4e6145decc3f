#include "tcLbnSFtp.h"

tcLbnSFtp::tcLbnSFtp(QObject* parent) : tcSFtp(parent) {
    // Queued: the status arrives from the worker thread, the log lives in the GUI thread.
    connect(
        this, &tcSFtp::sig_status, this, [this](const QString& text) { emit sig_print(1, text); },
        Qt::QueuedConnection);
}
