#pragma once
// Fetching a slot's full settings from the processor (grab) and storing a settings record and
// its summary into a slot (push). Each call waits for the processor's answer in a local event
// loop, so the window keeps painting and meters keep moving while the caller does not return.
// The only ends are the answer and the loss of the link (or of the interface itself): there is
// no time-out, since a busy processor answers late but does answer.
//
//   tcPresetTransfer transfer;              // one for the application
//   iface->set_preset_waits(&transfer);     // whenever an interface is created
//   SETTINGS rec;
//   if (transfer.grabber().grab_preset(iface, this, 11, &rec) == 0) ...
//
// widget names the window the transfer is made for; the transfer itself needs no widgets (a
// command-line tool runs it too), so GUI callers show the wait cursor there themselves
// (tcWaitCursor).
//
// Only one grab or push runs at a time: a call made while another waits (from a handler run
// by the nested loop) is refused with BUSY and sends nothing.
//
// Thread contract: grab_preset, push_preset and end_waits on the GUI thread; the tcPresetWaits
// members on the interface's receive thread (they fill the record and set the done flags).

#include "tcApIface.h"
#include "tcSettings.h"
#include "tsPresetSummary.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>

class QEventLoop;
class QWidget;
class tcPresetTransfer;

// Results of a grab or push.
enum tePresetXfer : int {
    XFER_OK = 0,
    XFER_BAD_SLOT = -1, // 255 or above 159: nothing sent
    XFER_LOST = -2,     // the link went (or was never up) before the answer
    XFER_BUSY = -3,     // another grab or push is waiting
};

class tcPresetGrabber {
public:
    static constexpr uint8_t IDLE = 255;

    // Requests slot and waits for its last block; rec (when given) receives the values.
    // XFER_OK, or the failure above. After XFER_LOST rec receives whatever arrived.
    int grab_preset(tcApIface* iface, QWidget* widget, uint8_t slot, tcSettings* rec);

    // The slot being fetched, IDLE between grabs. Any thread.
    uint8_t slot() const { return m_slot.load(); }

private:
    friend class tcPresetTransfer;
    explicit tcPresetGrabber(tcPresetTransfer& owner) : m_owner(owner) {}

    tcPresetTransfer& m_owner;
    std::atomic<uint8_t> m_slot{IDLE};
    std::atomic<bool> m_done{false};
    SETTINGS m_rec; // filled quietly (source 0) by the receive thread
};

class tcPresetPusher {
public:
    static constexpr uint8_t IDLE = 255;

    // Writes summary into the slot table of host, sends the record and the summary for slot and
    // waits until the processor reports that slot's summary back.
    int push_preset(tcApIface* iface, QWidget* widget, uint8_t slot, const tcSettings& rec,
                    const tsPresetSummary& summary);

    uint8_t slot() const { return m_slot.load(); }

private:
    friend class tcPresetTransfer;
    explicit tcPresetPusher(tcPresetTransfer& owner) : m_owner(owner) {}

    tcPresetTransfer& m_owner;
    std::atomic<uint8_t> m_slot{IDLE};
    std::atomic<bool> m_done{false};
};

class tcPresetTransfer : public QObject, public tcPresetWaits {
    Q_OBJECT
public:
    explicit tcPresetTransfer(QObject* parent = nullptr);
    ~tcPresetTransfer() override;

    tcPresetGrabber& grabber() { return m_grabber; }
    tcPresetPusher& pusher() { return m_pusher; }

    // True while a grab or push waits.
    bool busy() const { return m_loop != nullptr; }
    // Ends a waiting grab or push as lost (the main window going off line).
    void end_waits();

    // tcPresetWaits (receive thread).
    tcSettings* grab_record(int slot) override;
    void grab_complete(int slot) override;
    void summary_arrived(int slot) override;

private:
    friend class tcPresetGrabber;
    friend class tcPresetPusher;

    // Runs the local loop until done is set, the link goes or the interface is deleted.
    // XFER_OK or XFER_LOST.
    int wait(tcApIface* iface, QWidget* widget, const std::atomic<bool>& done);
    // Receive thread: ask the GUI thread to look at the flags again.
    void wake();

    tcPresetGrabber m_grabber{*this};
    tcPresetPusher m_pusher{*this};
    QEventLoop* m_loop = nullptr; // GUI thread
    const std::atomic<bool>* m_waiting_on = nullptr;
    QPointer<tcApIface> m_iface;
    std::atomic<bool> m_lost{false};
};
