// The main window's watch over the link: when the processor counts as answering, silent or
// streaming meters, how stale data looks, the link indicator, the Link Status dialog and the
// notice for a refused edit. Kept apart from tcApWidget.cpp, which holds the lifecycle itself.

#include "tcAPBench.h"
#include "tcAlarmWatch.h"
#include "tcApIfaceN8.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcControlGroupMain.h"
#include "tcLinkHealth.h"
#include "tcLinkPeers.h"
#include "tcTick.h"

#include <QTimer>

namespace {
// How long the edit-refused notice stays on the preset line.
constexpr int NOTICE_MS = 3000;
} // namespace

// An empty function brings back tc_tick_ms. Both start times are taken again from the new clock,
// since a difference between readings of two clocks means nothing. The alarm watch must already
// exist here, as it is told of the change without a test.
void tcApWidget::set_clock(std::function<uint32_t()> clock) {
    m_clock = clock ? std::move(clock) : std::function<uint32_t()>(&tc_tick_ms);
    m_state_since = m_tcp_since = m_clock();
    m_alarm_watch->clock_replaced();
}

bool tcApWidget::meters_over_tcp() const {
    return m_health && m_health->last_meter_path() == tcLinkHealth::PATH_TCP;
}

// Moves the state between online, trying and no reply by the length of the silence. The stale
// display is updated last, so it works from the state this pass has just set.
void tcApWidget::watch_link() {
    const uint32_t now = m_clock();
    m_health->watch(now);
    // While a password is asked for, silence means nothing.
    if (m_iface && m_tcp_up && !m_refused && m_state != CONN_PENDING) {
        // Only an online link is probed; the version request gives a quiet processor something to
        // answer before the silence reaches NO_REPLY_MS.
        if (m_state == CONN_ONLINE && m_health->probe_due(now))
            m_iface->send_version_request();
        if (m_health->silence_ms(now) >= tcLinkHealth::NO_REPLY_MS) {
            // Status and state are set on entering CONN_NO_REPLY only, so further passes during
            // the same silence do not repeat them.
            if (m_state != CONN_NO_REPLY) {
                if (m_wrong_device.isEmpty())
                    set_status(1, "No reply", 2);
                else
                    set_status(1, wrong_device_text(), 1);
                set_state(CONN_NO_REPLY);
            }
        } else if (m_state == CONN_NO_REPLY) {
            // The silence has ended. A processor that had answered goes back online and its meters
            // are timed from now; one that had not goes back to trying. A wrong device keeps its
            // own text in place of "Trying..".
            if (m_answered) {
                set_status(1, "Online", 0);
                m_health->meters_requested(now);
                set_state(CONN_ONLINE);
            } else {
                if (m_wrong_device.isEmpty())
                    set_status(1, "Trying..", 2);
                else
                    set_status(1, wrong_device_text(), 1);
                set_state(CONN_TRYING);
            }
        }
    }
    update_stale();
}

QString tcApWidget::wrong_device_text() const {
    return QStringLiteral("Wrong device: %1").arg(m_wrong_device);
}

// Acts on the change between running and stalled meters, so the bench is reset once and not on
// every pass. Example: when an online link with running meters falls to no reply, stalled turns
// true and the meters drop to rest, but the status text set by watch_link stays because online is
// false.
void tcApWidget::update_stale() {
    if (!m_health)
        return;
    const bool online = m_state == CONN_ONLINE;
    const bool stalled =
        !online || m_health->meter_age_ms(m_clock()) >= tcLinkHealth::METER_STALE_MS;
    if (stalled != m_meters_stalled) {
        m_meters_stalled = stalled;
        // Frozen levels must never pass for live audio: every meter and lamp falls to rest.
        if (stalled)
            m_bench->bench_reset();
        if (online)
            set_status(1, stalled ? "Meters stalled" : "Online", stalled ? 2 : 0);
    }
    // Passed on at each call and not only on a change of stalled: a link whose meters had already
    // stalled can go off line while stalled stays true, and the bench must still learn of it.
    m_bench->set_stale(!online, stalled);
    if (m_main_group)
        m_main_group->set_link_level(link_level());
}

// Red means no connection, green needs an online state with running meters and no recent drops,
// and amber is what remains, such as a connected processor that does not reply. It reads
// m_meters_stalled, so update_stale sets that flag before asking for the level.
int tcApWidget::link_level() const {
    if (!m_tcp_up || m_state == CONN_OFFLINE || m_state == CONN_INITIAL)
        return tsLinkStatusView::LEVEL_RED;
    if (m_state == CONN_ONLINE && !m_meters_stalled && m_health->recent_drops() == 0)
        return tsLinkStatusView::LEVEL_GREEN;
    return tsLinkStatusView::LEVEL_AMBER;
}

tsLinkStatusView tcApWidget::link_view() const {
    tsLinkStatusView v;
    const uint32_t now = m_clock();
    v.level = link_level();
    v.state_text = m_status_text[0].trimmed();
    v.tcp_up = m_tcp_up;
    v.in_state_ms = now - m_state_since;
    v.tcp_ms = now - m_tcp_since;
    if (const tcAppGlobal* g = app_global())
        v.address = g->coproc_address();
    v.port = coproc_port();
    v.counters = m_health->snapshot();
    // In other states the age is set to the largest value, which fails both freshness tests below,
    // so the path text becomes one of the "none arriving" ones.
    v.meter_age_ms = m_state == CONN_ONLINE || m_state == CONN_NO_REPLY
                         ? m_health->meter_age_ms(now)
                         : UINT32_MAX;
    v.meter_rate = m_health->meter_rate();
    // The path the meters arrive on, as the processor chose it; without meters, why not.
    const uint16_t udp = m_meters ? m_meters->port() : 0;
    const int path = m_health->last_meter_path();
    // The order matters: fresh meters name their path, and only without them is a reason sought,
    // first no open port, then a port other than the wanted one. With a first port of 5000 and a
    // listening port of 5001 the text says that 5000 is taken and 5001 is used.
    if (v.meter_age_ms < tcLinkHealth::METER_STALE_MS && path == tcLinkHealth::PATH_UDP)
        v.meters_path = QString("UDP port %1").arg(udp);
    else if (v.meter_age_ms < tcLinkHealth::METER_STALE_MS && path == tcLinkHealth::PATH_TCP)
        v.meters_path = "TCP (meters frames on the connection)";
    else if (udp == 0)
        v.meters_path = "none arriving (no UDP port could be opened; only frames on the "
                        "connection can bring them)";
    else if (m_meter_cfg.first_port != 0 && udp != m_meter_cfg.first_port)
        v.meters_path = QString("none arriving (UDP port %1 is taken, listening on %2; frames "
                                "on the connection would be taken too)")
                            .arg(m_meter_cfg.first_port)
                            .arg(udp);
    else
        v.meters_path = QString("none arriving on UDP port %1 or on the connection").arg(udp);
    v.alarm_states = m_alarm_watch->state_texts();
    if (m_link_peers) {
        v.peers = m_link_peers->peers_heard();
        v.peer_channel = QString::fromStdString(m_link_peers->channel_figures());
    }
    return v;
}

void tcApWidget::slot_link_status() {
    if (m_link_dlg) {
        m_link_dlg->raise();
        m_link_dlg->activateWindow();
        return;
    }
    // The dialog is given a function and not a finished view, so each call it makes reads the
    // figures of that moment.
    m_link_dlg = new tcLinkStatusDlg([this] { return link_view(); }, this);
    m_link_dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_link_dlg->show();
}

void tcApWidget::slot_edit_refused() {
    // Says why on the preset line, kept readable, then gives the line back.
    if (!m_notice) {
        m_notice = true;
        m_notice_saved = m_status_text[2];
        m_notice_saved_flag = m_status_flag[2];
        if (m_main_group)
            m_main_group->set_preset_line_live(true);
        // With this window as the context object, the callback is dropped if the window is
        // destroyed before the time is up.
        QTimer::singleShot(NOTICE_MS, this, [this] {
            m_notice = false;
            if (m_main_group)
                m_main_group->set_preset_line_live(false);
            set_status(3, m_notice_saved, m_notice_saved_flag);
        });
    }
    set_status(3, QString("Edit refused: not on line (%1)").arg(m_status_text[0].trimmed()), 1);
}
