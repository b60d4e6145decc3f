#pragma once
// The firmware download dialog: sends an image in numbered blocks of 1024 bytes through the
// block callback, one block per acknowledgement, then follows the processor's flash-writing
// phase to its end. Two bars: the lower one for the blocks of the current pass, the upper one
// for the passes the processor reports (four fill it). No acknowledgement for 10 s, or no end
// of the flash phase within 60 s of the last block, ends it with the no-response texts.
//
// Thread contract: process_ack() may be called from any thread (the processor interface's
// receive thread); everything else, and every state change, happens on the GUI thread.

#include <QDialog>
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

struct tsDownloadParams {
    // Source: a file, or a memory buffer (not owned; must outlive the dialog).
    bool from_file = true;
    QString path;
    const uint8_t* buffer = nullptr;
    qint64 size = 0;
    int block_size = 1024;
    int ack_timeout_s = 10;
    int flash_timeout_s = 60;
    // Sends one block; a negative answer means it could not be sent (the link is gone).
    std::function<int(int block, int blocks, int length, const uint8_t* data)> block_cb;
    QString no_response_text;
    QString flash_no_response_text;
    QString success_text;
    QString flashing_text;

    // The four texts made with a device name.
    void set_device(const QString& device);
};

class tcFileDownloader : public QDialog {
    Q_OBJECT
public:
    enum teStatus {
        ST_ACCEPTED = 0,
        ST_FINISHED = 1,
        ST_MESSAGE = 2,
        ST_ERROR = 3,
        ST_PROGRESS = 4
    };

    // Starts at once: the timer runs and block 1 is sent (or the dialog ends with an error).
    tcFileDownloader(QWidget* parent, const tsDownloadParams& params);
    ~tcFileDownloader() override;

    // One software ack of the processor. Any thread.
    void process_ack(unsigned short block, unsigned short total, unsigned short status,
                     const char* text);
    // The link to the processor went: ends the download and says what state the processor may
    // be in. GUI thread.
    void link_lost();

    // State (tests and the caller).
    int blocks() const { return m_blocks; }
    int current_block() const { return m_block; }
    qint64 bytes_sent() const { return m_offset; }
    bool flashing() const { return m_flashing; }
    bool finished() const { return m_finished; }
    bool succeeded() const { return m_succeeded; }
    int ack_countdown() const { return m_ack_countdown; }
    int flash_countdown() const { return m_flash_countdown; }
    int lower_value() const;
    int upper_value() const;
    QString message_text() const;
    QString last_message() const { return m_last_message; }

signals:
    void sig_downloader_status(int status, QString text);
    void sig_downloader_progress(int block, int total, int pass);
    void sig_downloader_ack(int block, int total);

public slots:
    void slot_downloader_status(int status, QString text);
    void slot_downloader_progress(int block, int total, int pass);
    void slot_downloader_ack(int block, int total);
    // Once a second.
    void slot_timer();

protected:
    void reject() override;

private:
    void handle_ack(int block, int total, int status, const QString& text);
    void send_next_block();
    void fail(const QString& text);

    tsDownloadParams m_p;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_offset = 0;
    int m_blocks = 0;
    int m_block = 0;
    int m_pass = -1;
    QString m_last_message;
    bool m_flashing = false;
    bool m_finished = false;
    bool m_error_pending = false; // an error is on its way to the status slot
    bool m_succeeded = false;
    int m_ack_countdown = 0;
    int m_flash_countdown = 0;
    QTimer* m_timer = nullptr;
    QLabel* m_message = nullptr;
    QProgressBar* m_upper = nullptr;
    QProgressBar* m_lower = nullptr;
    QPushButton* m_cancel = nullptr;
};
