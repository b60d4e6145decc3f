#pragma once
// The HD synchronisation picture and statistics that the processor's GUIs send over the
// GUI-to-GUI channel. Picture blocks are assembled in order; a complete picture is decoded
// (format detected from the data) and announced with sig_rx_image().
//
// Thread contract: the setters run on the GUI-to-GUI receive thread, the getters on the GUI
// thread; both under the object's lock. Construct and destroy on the GUI thread.
// sig_rx_image() is emitted on that thread, coalesced (one emit pending at most, however
// many pictures complete meanwhile; picture() holds the newest).

#include "tcCoalescedCall.h"
#include "tcMutex.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <cstdint>

namespace iddGuiGui {
class tcMsgHDSynchImage;
class tcMsgHDSynchStats;
} // namespace iddGuiGui

struct tsHDSynchStats {
    uint8_t a_hi = 0, a_lo = 0; // first 16-bit value
    uint8_t b_hi = 0, b_lo = 0; // second 16-bit value
    uint32_t c = 0;
    uint8_t d = 0, e = 0;
    bool valid = false;
};

class tcHDSynchData : public QObject {
    Q_OBJECT
public:
    // A picture larger than this is not assembled (a peer gone wrong cannot eat memory).
    static constexpr int MAX_PICTURE_BYTES = 8 * 1024 * 1024;

    explicit tcHDSynchData(QObject* parent = nullptr);

    // One block: picture id, block number from 1, block count, the block's length field and
    // its bytes. Blocks whose length field differs from the byte count are ignored; a block
    // out of order drops the picture under way until the next block 1.
    void rx_block(int picture_id, int block, int blocks, int block_len, const uint8_t* bytes,
                  int count);
    void set_stats(const tsHDSynchStats& stats);

    // The newest complete picture (null before any), its serial number (0 before any).
    QImage picture() const;
    uint64_t picture_serial() const;
    tsHDSynchStats stats() const;

signals:
    void sig_rx_image();

public slots:
    // Adapters for the GUI-to-GUI interface's signals (connect them directly).
    void slot_hdsynch_image(const iddGuiGui::tcMsgHDSynchImage& msg);
    void slot_hdsynch_stats(const iddGuiGui::tcMsgHDSynchStats& msg);

private:
    mutable tcMutex m_lock;
    QImage m_picture;
    uint64_t m_serial = 0;
    int m_id = -1;
    int m_blocks = 0;
    int m_last = 0; // 0: no picture under way
    QByteArray m_buffer;
    tsHDSynchStats m_stats;
    tcCoalescedCall m_rx_note; // last: goes first
};
