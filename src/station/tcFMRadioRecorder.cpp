/*
 * Asks for a radio recording of a given length, collects its left and right samples block by block
 * and writes them as a 16-bit stereo WAV file. start() goes from idle to waiting for the
 * acknowledgement, accepted() sizes the buffers and begins receiving, and data() fills them in
 * order until the total is reached. tick() has to be called regularly, as it turns a silent peer
 * into a failure. After completion, failure or cancel(), start() refuses until reset() returns to
 * idle. The recording state is guarded by m_lock.
 */
#include "tcFMRadioRecorder.h"

#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

tcFMRadioRecorder::tcFMRadioRecorder(QObject* parent) : QObject(parent) {}

tcFMRadioRecorder::~tcFMRadioRecorder() = default;

// Replies are matched against these values, so changing them during a recording makes its
// remaining replies be ignored until the countdown runs out.
void tcFMRadioRecorder::set_identity(uint32_t pid, uint32_t address) {
    tcMutexLocker l(m_lock);
    m_pid = pid;
    m_address = address;
}

// Returns -1 unless idle and -2 for a length out of range. The bad length also leaves ST_FAILED,
// so reset() is needed before the next try.
int tcFMRadioRecorder::start(int seconds) {
    uint32_t pid = 0, address = 0;
    uint16_t number = 0;
    {
        tcMutexLocker l(m_lock);
        if (m_state != ST_IDLE)
            return -1;
        if (seconds < 1 || seconds > MAX_SECONDS) {
            fail(QStringLiteral("Illegal recording length."));
            return -2;
        }
        // A new number for each request lets matches() turn away replies that belong to an earlier
        // one.
        number = ++m_number;
        pid = m_pid;
        address = m_address;
        m_seconds = seconds;
        m_left.clear();
        m_left.shrink_to_fit();
        m_right.clear();
        m_right.shrink_to_fit();
        m_rate = 0;
        m_total = 0;
        m_received = 0;
        m_state = ST_WAIT_ACK;
        m_countdown_ms = COUNTDOWN_MS;
    }
    // The state is set and the lock released before the request goes out, so an acknowledgement
    // that arrives at once already finds ST_WAIT_ACK.
    started();
    if (m_send)
        m_send(pid, address, number, uint16_t(seconds));
    return 0;
}

// Takes one TICK_MS step off the countdown and returns true while a reply is still awaited, so the
// caller can stop ticking on false. A countdown of 0 means nothing is being timed.
bool tcFMRadioRecorder::tick() {
    tcMutexLocker l(m_lock);
    if (m_countdown_ms == 0)
        return false;
    // The last step is caught here, so the subtraction below cannot go under zero and always
    // leaves something to count.
    if (m_countdown_ms <= TICK_MS) {
        m_countdown_ms = 0;
        if (m_state == ST_WAIT_ACK)
            fail(QStringLiteral("Timeout while waiting to receive acknowledgement."));
        else if (m_state == ST_RECEIVING)
            fail(QStringLiteral("Timeout while receivng data."));
        return false;
    }
    m_countdown_ms -= TICK_MS;
    return m_state == ST_WAIT_ACK || m_state == ST_RECEIVING;
}

// Works from any state. Blocks arriving later are ignored, but the samples already held stay, so
// the returned count is what save_wav() can still write.
uint32_t tcFMRadioRecorder::cancel() {
    tcMutexLocker l(m_lock);
    m_state = ST_CANCELLED;
    m_countdown_ms = 0;
    return m_received;
}

// The request number and identity are kept, so late replies to the old request do not match the
// next one.
void tcFMRadioRecorder::reset() {
    tcMutexLocker l(m_lock);
    m_state = ST_IDLE;
    m_countdown_ms = 0;
    m_rate = 0;
    m_total = 0;
    m_received = 0;
    m_left = {};
    m_right = {};
}

// The calls in this file come with m_lock already held, so the mutex must let the same thread lock
// it again. sig_error() is emitted under the lock too, and a directly connected receiver should
// not wait for another thread that needs the recorder.
void tcFMRadioRecorder::fail(const QString& text) {
    tcMutexLocker l(m_lock);
    m_state = ST_FAILED;
    m_countdown_ms = 0;
    emit sig_error(text);
}

// Reads guarded fields without locking; the caller holds m_lock.
bool tcFMRadioRecorder::matches(uint32_t pid, uint32_t address, uint16_t number) const {
    return pid == m_pid && address == m_address && number == m_number;
}

void tcFMRadioRecorder::refused(uint32_t pid, uint32_t address, uint16_t number,
                                const QString& reason) {
    tcMutexLocker l(m_lock);
    // Only a request still running can be refused; a late refusal changes nothing.
    if ((m_state != ST_WAIT_ACK && m_state != ST_RECEIVING) || !matches(pid, address, number))
        return;
    fail(QStringLiteral("Record failed: ") +
         (reason.isEmpty() ? QStringLiteral("Unknown Error") : reason));
}

void tcFMRadioRecorder::accepted(uint32_t pid, uint32_t address, uint16_t number, uint32_t rate,
                                 uint32_t total) {
    tcMutexLocker l(m_lock);
    // A total of 0 is ignored rather than failed, so the request goes on waiting until its
    // countdown ends.
    if (m_state != ST_WAIT_ACK || !matches(pid, address, number) || total == 0)
        return;
    // The total comes from the peer and sets the size of both buffers, so it is limited before
    // anything is allocated.
    if (total > MAX_SAMPLES) {
        fail(QStringLiteral("Invalid data length received."));
        return;
    }
    m_rate = rate;
    m_total = total;
    m_received = 0;
    m_left.assign(total, 0);
    m_right.assign(total, 0);
    m_state = ST_RECEIVING;
    m_countdown_ms = COUNTDOWN_MS;
}

void tcFMRadioRecorder::data(uint32_t pid, uint32_t address, uint16_t number, uint32_t first,
                             uint32_t count, const std::vector<uint16_t>& left,
                             const std::vector<uint16_t>& right) {
    tcMutexLocker l(m_lock);
    if (m_state != ST_RECEIVING || !matches(pid, address, number))
        return;
    // count is samples per channel, and both channels must carry exactly that many, since the
    // copies below run over the whole vectors.
    if (count != left.size() || count != right.size()) {
        fail(QStringLiteral("Invalid data length received."));
        return;
    }
    // In order only: a repeat or a block after a gap is dropped (see the header).
    if (first != m_received || uint64_t(first) + count > m_total)
        return;
    // Restarted only by an accepted block, so a stream of repeats or misplaced blocks still times
    // out.
    m_countdown_ms = COUNTDOWN_MS;
    // The words carry signed samples in unsigned form: 0xFFFF becomes -1.
    std::transform(left.begin(), left.end(), m_left.begin() + first,
                   [](uint16_t v) { return int16_t(v); });
    std::transform(right.begin(), right.end(), m_right.begin() + first,
                   [](uint16_t v) { return int16_t(v); });
    m_received = first + count;
    if (m_received == m_total) {
        m_state = ST_COMPLETE;
        m_countdown_ms = 0;
        // Emitted with m_lock held, after the state is final, so a receiver already sees
        // ST_COMPLETE.
        emit sig_rec_save();
    }
}

int tcFMRadioRecorder::state() const {
    tcMutexLocker l(m_lock);
    return m_state;
}
uint16_t tcFMRadioRecorder::request_number() const {
    tcMutexLocker l(m_lock);
    return m_number;
}
uint32_t tcFMRadioRecorder::received() const {
    tcMutexLocker l(m_lock);
    return m_received;
}
uint32_t tcFMRadioRecorder::total() const {
    tcMutexLocker l(m_lock);
    return m_total;
}
uint32_t tcFMRadioRecorder::sample_rate() const {
    tcMutexLocker l(m_lock);
    return m_rate;
}
int tcFMRadioRecorder::countdown_ms() const {
    tcMutexLocker l(m_lock);
    return m_countdown_ms;
}
int tcFMRadioRecorder::progress() const {
    tcMutexLocker l(m_lock);
    // The product needs 64 bits from 42,949,673 samples on. The result is rounded down, so 999 of
    // 1000 gives 99, and 100 appears only when all have arrived.
    return m_total ? int(uint64_t(m_received) * 100 / m_total) : 0;
}

// Builds the 44 bytes before the samples. One sample here is a left and right pair of 4 bytes, so
// 48000 samples at 48000 Hz give a data size of 192000, a RIFF size of 192036 and 192000 bytes per
// second.
QByteArray tcFMRadioRecorder::wav_header(uint32_t rate, uint32_t samples) {
    // Only 44100 is passed on; every other rate is written as 48000.
    const uint32_t r = rate == 44100 ? 44100 : 48000;
    const uint32_t data_size = samples * 4;
    uchar p[WAV_HEADER] = {};
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian<quint32>(v, p + at); };
    auto put16 = [&](int at, uint16_t v) { qToLittleEndian<quint16>(v, p + at); };
    memcpy(p, "RIFF", 4);
    put32(4, 36 + data_size);
    memcpy(p + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, r);
    put32(28, r * 4);
    put16(32, 4);
    put16(34, 16);
    memcpy(p + 36, "data", 4);
    put32(40, data_size);
    return QByteArray(reinterpret_cast<const char*>(p), WAV_HEADER);
}

// Writes the m_received samples held, whatever the state, so a cancelled recording can be saved in
// part. The lock is held throughout, which keeps the buffers from changing but makes other calls
// wait for the disk.
bool tcFMRadioRecorder::save_wav(const QString& path) const {
    tcMutexLocker l(m_lock);
    // Written beside the target and renamed over it only when every byte is out, so a full
    // disk never leaves a cut-off file under the chosen name.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(wav_header(m_rate, m_received)) != WAV_HEADER)
        return false;
    constexpr uint32_t CHUNK = 8192;
    QByteArray buf;
    // Interleaves the channels in pieces to keep the buffer small: 20000 samples go out as 8192,
    // 8192 and 3616.
    for (uint32_t at = 0; at < m_received; at += CHUNK) {
        const uint32_t n = std::min(CHUNK, m_received - at);
        buf.resize(int(n * 4));
        char* p = buf.data();
        for (uint32_t i = 0; i < n; ++i) {
            qToLittleEndian<qint16>(m_left[at + i], p + 4 * i);
            qToLittleEndian<qint16>(m_right[at + i], p + 4 * i + 2);
        }
        if (f.write(buf) != buf.size())
            return false;
    }
    // Returning earlier skips this commit, and QSaveFile then discards what was written and leaves
    // an existing target as it was.
    return f.commit();
}
