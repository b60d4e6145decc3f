/*
 * Assembles numbered blocks into one picture on the receive thread and publishes it, with the
 * latest statistics, to readers on the GUI thread. The lock is held for assembly and again for
 * publishing, but not for decoding in between. Only a picture that decodes replaces the old one
 * and triggers the notification.
 */
#include "tcHDSynchData.h"

#include "iddGuiGui.h"

tcHDSynchData::tcHDSynchData(QObject* parent)
    : QObject(parent), m_rx_note([this] { emit sig_rx_image(); }) {}

void tcHDSynchData::rx_block(int picture_id, int block, int blocks, int block_len,
                             const uint8_t* bytes, int count) {
    if (block_len != count || count < 0 || blocks < 1 || block < 1 || block > blocks)
        return;
    QByteArray whole;
    {
        tcMutexLocker lock(m_lock);
        // Block 1 starts afresh even when another picture is still incomplete.
        if (block == 1) {
            m_id = picture_id;
            m_blocks = blocks;
            m_last = 1;
            m_buffer.clear();
        } else if (m_last > 0 && picture_id == m_id && blocks == m_blocks && block == m_last + 1) {
            m_last = block;
        } else {
            // Out of order: nothing more is taken until the next block 1.
            m_last = 0;
            m_buffer.clear();
            return;
        }
        // Tested before appending, so the buffer stays within the limit; with m_last at 0 the
        // remaining blocks are refused too.
        if (m_buffer.size() + count > MAX_PICTURE_BYTES) {
            m_last = 0;
            m_buffer.clear();
            return;
        }
        m_buffer.append(reinterpret_cast<const char*>(bytes), count);
        if (m_last != m_blocks)
            return;
        m_last = 0;
        // Takes the bytes without copying them and leaves the buffer empty for the next picture.
        whole.swap(m_buffer);
    }
    // Decoded outside the lock so that the GUI thread never waits for it.
    const QImage img = QImage::fromData(whole);
    // Undecodable data leaves the previous picture and its serial number in place.
    if (img.isNull())
        return;
    {
        tcMutexLocker lock(m_lock);
        m_picture = img;
        ++m_serial;
    }
    // Requested after the picture is stored and the lock released, so a receiver calling picture()
    // finds it.
    m_rx_note.request();
}

void tcHDSynchData::set_stats(const tsHDSynchStats& stats) {
    tcMutexLocker lock(m_lock);
    m_stats = stats;
    // Set here whatever the caller passed, so valid tells that statistics have arrived.
    m_stats.valid = true;
}

QImage tcHDSynchData::picture() const {
    tcMutexLocker lock(m_lock);
    return m_picture;
}

uint64_t tcHDSynchData::picture_serial() const {
    tcMutexLocker lock(m_lock);
    return m_serial;
}

tsHDSynchStats tcHDSynchData::stats() const {
    tcMutexLocker lock(m_lock);
    return m_stats;
}

void tcHDSynchData::slot_hdsynch_image(const iddGuiGui::tcMsgHDSynchImage& msg) {
    const auto& data = msg.data.value;
    rx_block(msg.id.value, msg.block.value, msg.blocks.value, msg.block_len.value, data.data(),
             int(data.size()));
}

void tcHDSynchData::slot_hdsynch_stats(const iddGuiGui::tcMsgHDSynchStats& msg) {
    tsHDSynchStats s;
    // Splits each 16-bit value into bytes: 0x1234 gives 0x12 and 0x34.
    s.a_hi = uint8_t(msg.v85.value >> 8);
    s.a_lo = uint8_t(msg.v85.value);
    s.b_hi = uint8_t(msg.v86.value >> 8);
    s.b_lo = uint8_t(msg.v86.value);
    s.c = msg.v87.value;
    s.d = msg.v88.value;
    s.e = msg.v89.value;
    set_stats(s);
}
