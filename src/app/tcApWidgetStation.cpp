// The main window's station services: the event scheduler that mirrors the processor's event
// list, the receiver recorder, the clock dialog's view of the processor clock, and how each
// reaches the processor interface or the GUI-to-GUI channel.

#include "tcApIfaceN8.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcEventScheduler.h"
#include "tcFMRadioRecorderGui.h"
#include "tcGuiDialog_sched.h"
#include "tcGuiDialog_set_time.h"
#include "tcGuiGuiIface.h"
#include "tcLinkHandoffs.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QHostAddress>
#include <QTimer>
#include <memory>

void tcApWidget::create_station() {
    m_scheduler = std::make_unique<tcEventScheduler>();
    m_scheduler->set_link(
        [this](const std::vector<tcApMessages::tsEventEntry>& list) {
            return m_iface ? m_iface->send_events(list) : -1;
        },
        [this] { return m_iface ? m_iface->send_events_request() : -1; });

    tcAppGlobal* g = app_global();
    m_recorder = new tcFMRadioRecorderGui(this, g ? g->data_dir() : QString(), this);
    tcGuiGuiIface* g2g = g ? g->gui_gui() : nullptr;
    if (!g || !g2g)
        return;
    m_recorder->set_identity(g->process_id(), QHostAddress(g->nic_address()).toIPv4Address());
    m_recorder->set_sender(
        [g2g](uint32_t pid, uint32_t address, uint16_t number, uint16_t seconds) {
            return g2g->send_radio_rec_start(pid, address, number, seconds);
        });
    // The answers are taken on the channel's receive thread, under the recorder's lock.
    tcFMRadioRecorderGui* rec = m_recorder;
    const auto direct = Qt::DirectConnection;
    connect(
        g2g, &tcGuiGuiIface::sig_radio_rec_nak, rec,
        [rec](const iddGuiGui::tcMsgRadioRecNak& m) {
            rec->refused(m.pid.value, m.address.value, m.number.value,
                         QString::fromStdString(m.reason.value));
        },
        direct);
    connect(
        g2g, &tcGuiGuiIface::sig_radio_rec_ack, rec,
        [rec](const iddGuiGui::tcMsgRadioRecAck& m) {
            rec->accepted(m.pid.value, m.address.value, m.number.value, m.sample_rate.value,
                          m.samples.value);
        },
        direct);
    connect(
        g2g, &tcGuiGuiIface::sig_radio_rec_data, rec,
        [rec](const iddGuiGui::tcMsgRadioRecData& m) {
            rec->data(m.pid.value, m.address.value, m.number.value, m.first.value, m.count.value,
                      m.left.value, m.right.value);
        },
        direct);
}

void tcApWidget::link_station() {
    // The list arrives on the interface's receive thread; the scheduler is read and edited on
    // this one, so the entries are handed over in order through a bounded queue.
    tcLinkHandoffs* h = m_handoffs.get();
    m_iface->set_events_handlers([h] { h->events_empty(); },
                                 [h](const tcApMessages::tsEventEntry& e, bool first, bool last) {
                                     h->event(e, first, last);
                                 });
}

void tcApWidget::station_context(tsScreenContext& ctx) {
    ctx.scheduler = m_scheduler.get();
    ctx.save_folder = [] {
        const tcAppGlobal* g = app_global();
        return g ? g->data_dir() : QString();
    };
    ctx.preset_name = [](int slot, QString* name) {
        const tcAppGlobal* g = app_global();
        if (!g || slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
            return false;
        const tsPresetSummary s = g->preset_summary(slot);
        if (!s.valid)
            return false;
        *name = QString::fromLatin1(s.name, int(strnlen(s.name, sizeof s.name)));
        return true;
    };
    ctx.proc_clock_state = [] {
        tsScreenProcClockState st;
        if (const tcAppGlobal* g = app_global()) {
            const tsProcClock c = g->proc_clock();
            st.time = c.time;
            st.time_zone = c.time_zone;
            st.synchronised = c.synchronised;
            st.sntp_server = c.sync_value;
        }
        return st;
    };
    ctx.send_clock_set = [this](const tcApMessages::tsClockSet& clock) {
        if (m_iface)
            m_iface->send_clock_set(clock);
    };
    tcFMRadioRecorderGui* rec = m_recorder;
    ctx.record_receiver = [rec](int seconds) {
        if (rec)
            rec->start(seconds);
    };
}

bool tcApWidget::render_station_dialogs(const QString& folder) {
    if (!m_bench)
        return false;
    const tsScreenContext ctx = screen_context();
    bool ok = true;
    // Each dialog runs modally: its picture is taken from inside its loop.
    auto shoot = [&](const char* name, tcGuiDialogData* record) {
        const QString file = QDir(folder).filePath(QStringLiteral("dialog_%1.png").arg(name));
        auto done = std::make_shared<bool>(false);
        QTimer::singleShot(50, this, [done, file] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                *done = d->grab().save(file, "PNG");
                d->reject();
            }
        });
        tcGuiDialog::show_dialog(*m_bench, ctx, QString::fromLatin1(name), record);
        if (!*done)
            qWarning().noquote() << "Cannot write screenshot" << file;
        ok = *done && ok;
    };
    // A weekday morning event that recalls a preset and a data set, on the 12-hour clock.
    tcGuiDialogData_sched_week week;
    week.event.b = (2u << 24);
    week.twelve_hour = true;
    shoot(tcGuiDialog_sched_week::DIALOG_NAME, &week);
    tcGuiDialogData_sched_long date;
    date.event.a = tcEventScheduler::with_date(date.event.a, 12, 24);
    date.event.b = tcEventScheduler::NO_PRESET_BIT | (3u << 24);
    shoot(tcGuiDialog_sched_long::DIALOG_NAME, &date);
    shoot(tcGuiDialog_set_time::DIALOG_NAME, nullptr);
    return ok;
}
