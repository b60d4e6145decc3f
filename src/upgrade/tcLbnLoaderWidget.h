#pragma once
// The loader's contents: host and script fields, Start/Cancel/Close, a run and a step progress
// bar and the log of information and error lines.
//
// Thread contract: GUI thread.

#include "tcLbnExecutive.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class tcLbnLoaderWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* PLAIN_PATTERN = "*.lbn";

    // base: the login, key and folder settings; host and file come from the fields.
    tcLbnLoaderWidget(QWidget* parent, const QString& host, const QString& file,
                      const QString& pattern, const tsLbnSettings& base);
    ~tcLbnLoaderWidget() override;

    QString host() const;
    QString file() const;
    void set_file(const QString& file);
    bool running() const { return m_exec.running(); }
    bool error() const { return m_error; }
    QString log_text() const;
    int run_progress() const;
    int step_progress() const;
    tcLbnExecutive& executive() { return m_exec; }
    QPushButton* start_button() const { return m_start; }
    QPushButton* cancel_button() const { return m_cancel; }
    QPushButton* close_button() const { return m_close; }

signals:
    void sig_close();
    void sig_complete(bool error);

public slots:
    void slot_start();
    void slot_cancel();
    void slot_close();
    void slot_browse();
    void slot_print(int flags, const QString& text);
    void slot_error_occurred();
    void slot_complete();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void set_buttons(bool start, bool cancel, bool close);
    void colour_bars(bool failed);

    tcLbnExecutive m_exec;
    tsLbnSettings m_base;
    QString m_pattern;
    bool m_error = false;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_run_bar = nullptr;
    QProgressBar* m_step_bar = nullptr;
    QPlainTextEdit* m_log = nullptr;
};
