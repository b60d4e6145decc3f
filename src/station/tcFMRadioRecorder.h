#pragma once
// The receiver-audio recording as a state machine: asks the front-panel GUI for a recording of
// a given length, takes its acknowledgement and sample blocks, watches both time-outs and
// writes the result as a stereo 16-bit WAV file. The widgets (progress, questions, the file
// chooser) live in tcFMRadioRecorderGui, which derives from this.
//
// States: 0 idle, 1 failed, 2 waiting for the acknowledgement, 3 receiving, 4 cancelled,
// 5 complete. Any failure emits sig_error(text); a complete recording emits sig_rec_save().
// Both are meant for queued connections to the GUI thread.
//
// Blocks are taken only in order: a block must start where the samples so far end. A repeated
// block is ignored; after a lost one nothing more fits, and the data time-out reports it.
//
// Thread contract: refused(), accepted() and data() run on the GUI-to-GUI receive thread; the
// rest on the GUI thread. One lock guards the state and the buffers.

#include "tcMutex.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class tcFMRadioRecorder : public QObject {
    Q_OBJECT
public:
    enum teState {
        ST_IDLE = 0,
        ST_FAILED = 1,
        ST_WAIT_ACK = 2,
        ST_RECEIVING = 3,
        ST_CANCELLED = 4,
        ST_COMPLETE = 5,
    };
    static constexpr int COUNTDOWN_MS = 5000;
    static constexpr int TICK_MS = 100;
    static constexpr int MAX_SECONDS = 600;
    // The longest acknowledged recording we hold (600 s at 48 kHz, with a second to spare).
    static constexpr uint32_t MAX_SAMPLES = 601u * 48000u;
    static constexpr int WAV_HEADER = 44;

    // Sends the start request (GUI-to-GUI type 770); 0 or negative.
    using tfSendStart =
        std::function<int(uint32_t pid, uint32_t address, uint16_t number, uint16_t seconds)>;

    explicit tcFMRadioRecorder(QObject* parent = nullptr);
    ~tcFMRadioRecorder() override;

    // Who we are in requests: our process id and IPv4 address (host order).
    void set_identity(uint32_t pid, uint32_t address);
    void set_sender(tfSendStart send) { m_send = std::move(send); }

    // GUI thread. 0 started; -1 ignored (not idle); -2 failed (illegal length, reported).
    int start(int seconds);
    // One 100 ms step of the countdown; answers whether the timer should keep running.
    bool tick();
    // The user gave up: state 4. Answers the samples received so far.
    uint32_t cancel();
    // Back to idle with everything freed.
    void reset();
    // Writes the received samples; false (file untouched) when it cannot be written whole.
    bool save_wav(const QString& path) const;

    // Receive thread.
    void refused(uint32_t pid, uint32_t address, uint16_t number, const QString& reason);
    void accepted(uint32_t pid, uint32_t address, uint16_t number, uint32_t rate, uint32_t total);
    void data(uint32_t pid, uint32_t address, uint16_t number, uint32_t first, uint32_t count,
              const std::vector<uint16_t>& left, const std::vector<uint16_t>& right);

    // Snapshot (any thread).
    int state() const;
    uint16_t request_number() const;
    uint32_t received() const;
    uint32_t total() const;
    uint32_t sample_rate() const;
    int countdown_ms() const;
    // received x 100 / total; 0 while the total is unknown.
    int progress() const;

    // The canonical 44-byte header of a stereo 16-bit file; the rate is 44100 when given as
    // such, otherwise 48000.
    static QByteArray wav_header(uint32_t rate, uint32_t samples);

signals:
    void sig_error(QString text);
    void sig_rec_save();

protected:
    // Called on the GUI thread when a recording has started (the GUI opens its progress).
    virtual void started() {}
    void fail(const QString& text); // lock held or not; emits sig_error

private:
    bool matches(uint32_t pid, uint32_t address, uint16_t number) const;

    mutable tcMutex m_lock; // guards everything below
    tfSendStart m_send;
    int m_state = ST_IDLE;
    uint32_t m_pid = 0;
    uint32_t m_address = 0;
    uint16_t m_number = 0;
    int m_seconds = 0;
    uint32_t m_rate = 0;
    uint32_t m_total = 0;
    uint32_t m_received = 0;
    std::vector<int16_t> m_left, m_right;
    int m_countdown_ms = 0;
};
