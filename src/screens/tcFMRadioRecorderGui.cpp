/*
 * Wraps the base recorder in windows: a timer drives tick() and the progress bar, and queued
 * signals bring errors and completion to the GUI thread. started() opens the progress box, and
 * each slot that ends a recording stops the timer and closes that box before another window
 * appears. Completion and a confirmed cancel meet in save_and_finish(), which ends in reset() or,
 * when writing fails, in fail().
 */
#include "tcFMRadioRecorderGui.h"

#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

tcFMRadioRecorderGui::tcFMRadioRecorderGui(QWidget* window, const QString& data_dir,
                                           QObject* parent)
    : tcFMRadioRecorder(parent), m_window(window), m_data_dir(data_dir) {
    m_timer.setInterval(TICK_MS);
    connect(&m_timer, &QTimer::timeout, this, &tcFMRadioRecorderGui::slot_timer);
    // Queued, so the slot runs from the GUI thread's event loop even when the signal is emitted on
    // the receive thread.
    connect(this, &tcFMRadioRecorder::sig_error, this, &tcFMRadioRecorderGui::slot_error,
            Qt::QueuedConnection);
    connect(this, &tcFMRadioRecorder::sig_rec_save, this, &tcFMRadioRecorderGui::slot_rec_save,
            Qt::QueuedConnection);
    m_choose = [](QWidget* owner, const QString& folder) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save Recording"), folder,
                                            QStringLiteral("WAV Files (*.wav)"));
    };
}

tcFMRadioRecorderGui::~tcFMRadioRecorderGui() {
    close_progress();
}

QProgressDialog* tcFMRadioRecorderGui::make_progress(QWidget* window) {
    auto* dlg = new QProgressDialog(QStringLiteral("Recording Receiver Audio"),
                                    QStringLiteral("Cancel"), 0, 100, window);
    dlg->setObjectName(QString::fromLatin1(PROGRESS_NAME));
    dlg->setWindowTitle(QStringLiteral("Recording Receiver Audio"));
    dlg->setStyleSheet(tcVStyle::dialog_sheet());
    // At 100 the box would otherwise reset and hide itself; here slot_rec_save() decides when it
    // goes.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setMinimumDuration(0);
    dlg->setValue(0);
    return dlg;
}

void tcFMRadioRecorderGui::started() {
    // A box left from an earlier start goes first, so m_progress tracks one at a time.
    close_progress();
    QProgressDialog* dlg = make_progress(m_window);
    dlg->setAttribute(Qt::WA_DeleteOnClose, true);
    connect(dlg, &QProgressDialog::canceled, this, &tcFMRadioRecorderGui::slot_rec_cancel);
    m_progress = dlg;
    dlg->show();
    m_timer.start();
}

void tcFMRadioRecorderGui::close_progress() {
    if (!m_progress)
        return;
    // Closing it ourselves is no cancel.
    disconnect(m_progress.data(), nullptr, this, nullptr);
    m_progress->close();
    m_progress->deleteLater();
    // Deletion comes later, so the pointer is cleared now and a second call finds nothing to
    // close.
    m_progress = nullptr;
}

void tcFMRadioRecorderGui::slot_timer() {
    const bool go_on = tick();
    if (!go_on)
        m_timer.stop();
    if (m_progress)
        m_progress->setValue(progress());
}

void tcFMRadioRecorderGui::slot_error(QString text) {
    m_timer.stop();
    close_progress();
    touchy_warning(m_window, QStringLiteral("Record Error"), text);
    reset();
}

void tcFMRadioRecorderGui::slot_rec_save() {
    m_timer.stop();
    if (m_progress)
        m_progress->setValue(100);
    close_progress();
    save_and_finish();
}

void tcFMRadioRecorderGui::slot_rec_cancel() {
    // The amount recorded decides on the question: with 0 there is nothing to save and reset()
    // follows at once.
    const uint32_t got = cancel();
    m_timer.stop();
    close_progress();
    if (got > 0 &&
        touchy_question(m_window, QStringLiteral("Save Recording"),
                        QStringLiteral("Would you like to save what you have recorded so far?"),
                        QStringLiteral("Yes;No")) == QLatin1String("Yes")) {
        save_and_finish();
        return;
    }
    reset();
}

void tcFMRadioRecorderGui::save_and_finish() {
    QString path = m_choose ? m_choose(m_window, m_data_dir) : QString();
    if (!path.isEmpty()) {
        // "take1" becomes "take1.wav"; "take1.wav" stays as it is.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".wav");
        if (!save_wav(path)) {
            // Reported through the error path, which returns to idle.
            fail(QStringLiteral("File save failed."));
            return;
        }
    }
    reset();
}
