#include "tcPresetGrabber.h"

#include <QEventLoop>

namespace {
bool valid_slot(uint8_t slot) {
    return slot < tsPresetSummary::NUM_SLOTS;
}
} // namespace

// ---- grabber ---------------------------------------------------------------------------------

int tcPresetGrabber::grab_preset(tcApIface* iface, QWidget* widget, uint8_t slot, tcSettings* rec) {
    Q_UNUSED(widget);
    if (!valid_slot(slot))
        return XFER_BAD_SLOT;
    if (m_owner.busy())
        return XFER_BUSY;
    m_done.store(false);
    m_slot.store(slot);
    int rc = XFER_LOST;
    if (iface && iface->is_connected() && iface->send_pset_request(slot) == 0)
        rc = m_owner.wait(iface, widget, m_done);
    m_slot.store(IDLE);
    if (rec)
        rec->assign(m_rec);
    return rc;
}

// ---- pusher ----------------------------------------------------------------------------------

int tcPresetPusher::push_preset(tcApIface* iface, QWidget* widget, uint8_t slot,
                                const tcSettings& rec, const tsPresetSummary& summary) {
    Q_UNUSED(widget);
    if (!valid_slot(slot))
        return XFER_BAD_SLOT;
    if (m_owner.busy())
        return XFER_BUSY;
    m_done.store(false);
    m_slot.store(slot);
    int rc = XFER_LOST;
    if (iface && iface->is_connected()) {
        // The summary message carries the table's entry for the slot.
        iface->host().set_preset_summary(slot, summary);
        if (iface->send_pset(slot, rec) >= 0 && iface->send_pset_sum(slot) == 0)
            rc = m_owner.wait(iface, widget, m_done);
    }
    m_slot.store(IDLE);
    return rc;
}

// ---- the waits -------------------------------------------------------------------------------

tcPresetTransfer::tcPresetTransfer(QObject* parent) : QObject(parent) {}

tcPresetTransfer::~tcPresetTransfer() {
    end_waits();
}

int tcPresetTransfer::wait(tcApIface* iface, QWidget* widget, const std::atomic<bool>& done) {
    Q_UNUSED(widget);
    m_lost.store(false);
    m_iface = iface;
    QEventLoop loop;
    // Both arrive queued from the receive thread, or directly when the interface is deleted
    // from inside this loop (the user going off line).
    const auto c1 = connect(iface, &tcApIface::sig_coproc_connect, &loop, [this, &loop](bool up) {
        if (!up) {
            m_lost.store(true);
            loop.quit();
        }
    });
    const auto c2 = connect(iface, &QObject::destroyed, &loop, [this, &loop] {
        m_lost.store(true);
        loop.quit();
    });
    m_loop = &loop;
    m_waiting_on = &done;
    // A link that dropped between the send and here has already emitted its signal (queued),
    // which the loop delivers; the flag check covers an answer that came first.
    if (!done.load() && iface->is_connected())
        loop.exec();
    m_loop = nullptr;
    m_waiting_on = nullptr;
    disconnect(c1);
    disconnect(c2);
    m_iface.clear();
    return done.load() ? XFER_OK : XFER_LOST;
}

void tcPresetTransfer::end_waits() {
    if (m_loop) {
        m_lost.store(true);
        m_loop->quit();
    }
}

void tcPresetTransfer::wake() {
    // Queued to this object's (the GUI) thread. A stale wake of an earlier transfer finds the
    // new transfer's flag clear and does nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_loop && m_waiting_on && m_waiting_on->load())
                m_loop->quit();
        },
        Qt::QueuedConnection);
}

tcSettings* tcPresetTransfer::grab_record(int slot) {
    if (slot < 0 || slot != int(m_grabber.m_slot.load()) || m_grabber.m_done.load())
        return nullptr;
    return &m_grabber.m_rec;
}

void tcPresetTransfer::grab_complete(int slot) {
    if (slot != int(m_grabber.m_slot.load()))
        return;
    m_grabber.m_done.store(true);
    wake();
}

void tcPresetTransfer::summary_arrived(int slot) {
    if (slot != int(m_pusher.m_slot.load()))
        return;
    m_pusher.m_done.store(true);
    wake();
}
