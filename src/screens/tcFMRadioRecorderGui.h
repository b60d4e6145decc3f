#pragma once
// The receiver recording with its windows: the progress dialog "Recording Receiver Audio"
// while it runs (its Cancel stops the recording and offers to save what arrived), the error
// box "Record Error", and the file chooser for the WAV file.
//
//   rec->set_identity(pid, address);
//   rec->set_sender(...);          // the GUI-to-GUI start request
//   rec->start(60);                // the MPX screen's record button
//
// The GUI-to-GUI receive thread calls refused(), accepted() and data() directly; errors and
// completion come back to the GUI thread through queued signals.
//
// Thread contract: GUI thread, except the three receive calls of the base.

#include "tcFMRadioRecorder.h"

#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <functional>

class QWidget;

class tcFMRadioRecorderGui : public tcFMRadioRecorder {
    Q_OBJECT
public:
    static constexpr const char* PROGRESS_NAME = "radiorecorder";
    // Asks for the file to write (empty: none chosen).
    using tfChooseFile = std::function<QString(QWidget* parent, const QString& folder)>;

    tcFMRadioRecorderGui(QWidget* window, const QString& data_dir, QObject* parent = nullptr);
    ~tcFMRadioRecorderGui() override;

    void set_file_chooser(tfChooseFile choose) { m_choose = std::move(choose); }
    // A new progress box as a recording shows it (not shown yet).
    static QProgressDialog* make_progress(QWidget* window);
    // The progress dialog while a recording runs, else null.
    QProgressDialog* progress_dialog() const { return m_progress.data(); }
    bool timer_running() const { return m_timer.isActive(); }

public slots:
    void slot_error(QString text);
    void slot_rec_save();
    void slot_timer();
    void slot_rec_cancel();

protected:
    void started() override;

private:
    void close_progress();
    void save_and_finish();

    QWidget* m_window;
    QString m_data_dir;
    QTimer m_timer;
    QPointer<QProgressDialog> m_progress;
    tfChooseFile m_choose;
};
