#include "tcCtlWatched.h"

#include "tcApIfaceN8.h"
#include "tcCrc32.h"
#include "tcCtlMeterDemux.h"
#include "tcMeterRecv.h"
#include "tcTick.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

namespace {
// As the app: a ping and a version request (the round trip) this often.
constexpr uint32_t PING_MS = 15000;
// The running preset is compared with its slot's summary this often, as the app does.
constexpr uint32_t CRC_CHECK_MS = 1000;
// Meters that stay away on a live link are asked for again this often.
constexpr uint32_t STALLED_REQUEST_MS = 10000;
// The follow groups of "FOLLOW FLAGS": Input, MPX, FM, HD, Analog, Insert.
constexpr uint32_t FOLLOW_GROUP_BITS = 0x3F;

QString ipv4_of(const QString& host) {
    QHostAddress a;
    if (a.setAddress(host))
        return a.protocol() == QAbstractSocket::IPv4Protocol ? a.toString() : QString();
    for (const QHostAddress& h : QHostInfo::fromName(host).addresses()) {
        if (h.protocol() == QAbstractSocket::IPv4Protocol)
            return h.toString();
    }
    return QString();
}

QString name_of(const tsPresetSummary& s) {
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name).trimmed();
}
} // namespace

void tcCtlWatched::split_entry(const QString& entry, QString* host, QString* name) {
    const QString s = entry.trimmed();
    const int gap = s.indexOf(QRegularExpression("\\s"));
    *host = gap < 0 ? s : s.left(gap);
    *name = gap < 0 ? QString() : s.mid(gap).trimmed();
}

tcCtlWatched::tcCtlWatched(const tsCtlOptions& options, const QString& entry,
                           tcCtlMeterDemux* demux)
    : m_opt(options), m_demux(demux) {
    split_entry(entry, &m_host_text, &m_name);
    if (m_name.isEmpty())
        m_name = m_host_text;
    m_now.processor = m_name;
    m_now.address = m_host_text;
    m_now.state = "Offline";
    m_published = m_now;
}

tcCtlWatched::~tcCtlWatched() {
    if (m_demux && m_meters)
        m_demux->remove(m_meters.get());
    if (m_iface) {
        m_host.closing.store(true);
        m_iface->stop();
        m_iface.reset();
    }
}

bool tcCtlWatched::start() {
    QString name = m_host_text;
    m_port = m_opt.port;
    if (name.count(':') == 1) {
        bool ok = false;
        const int p = name.section(':', 1).toInt(&ok);
        if (!ok || p < 1 || p > 65535) {
            m_why = QString("%1: not ADDRESS:PORT").arg(m_host_text);
            return false;
        }
        m_port = uint16_t(p);
        name = name.section(':', 0, 0);
    }
    const QString addr = ipv4_of(name);
    if (addr.isEmpty()) {
        m_why = QString("%1 has no IPv4 address").arg(name);
        return false;
    }
    m_now.address = QString("%1:%2").arg(addr).arg(m_port);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_published = m_now;
    }
    // Meters come through the shared socket or inside meters frames; no socket of its own.
    tcMeterRecv::tsConfig cfg;
    cfg.port_count = 0;
    m_meters = std::make_unique<tcMeterRecv>(cfg);
    m_meters->set_health(&m_health);
    if (m_demux)
        m_demux->add(m_meters.get());
    const QByteArray ip = addr.toLatin1();
    m_iface = std::make_unique<tcApIfaceN8>(m_host, ip.constData(), m_port, nullptr, nullptr);
    tcTcp::tsTiming timing;
    timing.rx_wait_ms = 200; // stop soon
    timing.stop_poll_ms = 2;
    m_iface->set_timing(timing);
    m_iface->set_link_health(&m_health);
    m_iface->set_meter_receiver(m_meters.get());
    tcApIface* i = m_iface.get();
    QObject::connect(i, &tcApIface::sig_coproc_connect, i, [this](bool up) { on_connect(up); });
    QObject::connect(i, &tcApIface::sig_processor_answered, i, [this] {
        if (!m_answered && !m_refused && !m_pending)
            on_accepted();
    });
    QObject::connect(i, &tcApIface::sig_connect_accepted, i, [this] { on_accepted(); });
    QObject::connect(i, &tcApIface::sig_wrong_device, i,
                     [this](const QString& product) { m_wrong_device = product; });
    QObject::connect(i, &tcApIface::sig_connect_rejected, i, [this] {
        m_refused = true;
        m_pending = false;
        // The password once per connection: a wrong one is not tried again and again.
        if (m_opt.has_password && !m_password_sent && m_iface) {
            const QByteArray pw = m_opt.password.toUtf8();
            m_password_sent = true;
            m_pending = true;
            m_iface->send_access_request(tcCrc32::calc(pw.constData(), size_t(pw.size())));
        }
    });
    if (m_iface->start(TC_PRIORITY_NORMAL) != 0) {
        m_why = "cannot start the link";
        return false;
    }
    return true;
}

void tcCtlWatched::on_connect(bool up) {
    const uint32_t now = tc_tick_ms();
    m_tcp_up = up;
    m_answered = m_refused = m_pending = m_password_sent = m_no_reply = false;
    m_online = false;
    m_wrong_device.clear();
    if (up)
        m_health.connection_up(now);
}

void tcCtlWatched::on_accepted() {
    if (!m_tcp_up)
        return;
    const uint32_t now = tc_tick_ms();
    m_answered = true;
    m_refused = m_pending = false;
    m_online = m_ever_online = true;
    m_health.connection_up(now);
    request_meters(now);
}

void tcCtlWatched::request_meters(uint32_t now_ms) {
    if (!m_iface)
        return;
    m_health.meters_requested(now_ms);
    m_stalled_request = now_ms;
    const uint16_t counter = m_demux ? m_demux->request(m_meters.get()) : m_meters->next_request();
    m_iface->send_meters_request(counter);
}

void tcCtlWatched::tick(uint32_t now) {
    if (!m_iface)
        return;
    uint8_t msg[tcMeterRecv::MSG_SIZE];
    m_took = false;
    if (m_meters->take(msg) == 0 && m_online) {
        tsMeterReading r;
        if (tcMeterDecoder::decode(msg, int(sizeof msg), &r)) {
            m_reading = r;
            m_has_reading = m_took = true;
            m_reading_at = now;
        }
    }
    m_health.watch(now);
    // The app's watch: silence while not asking for a password is "No reply".
    if (m_tcp_up && !m_refused && !m_pending) {
        if (m_online && m_health.probe_due(now))
            m_iface->send_version_request();
        if (m_health.silence_ms(now) >= tcLinkHealth::NO_REPLY_MS) {
            m_no_reply = true;
            m_online = false;
        } else if (m_no_reply) {
            m_no_reply = false;
            if (m_answered) {
                m_online = true;
                m_health.meters_requested(now);
            }
        }
    }
    if (m_online) {
        if (tc_tick_elapsed(m_last_ping, now) >= PING_MS) {
            m_last_ping = now;
            m_iface->send_ping();
            m_iface->send_version_request();
        }
        if (m_health.meter_age_ms(now) >= tcLinkHealth::METER_STALE_MS &&
            tc_tick_elapsed(m_stalled_request, now) >= STALLED_REQUEST_MS)
            request_meters(now);
    }
    fill(now);
}

void tcCtlWatched::fill(uint32_t now) {
    tsCtlSnapshot& s = m_now;
    s.up = m_online;
    if (m_online)
        s.state = "Online";
    else if (!m_wrong_device.isEmpty())
        s.state = QString("Wrong device: %1").arg(m_wrong_device);
    else if (m_refused)
        s.state = m_pending ? "Pending" : "Access refused";
    else if (m_no_reply)
        s.state = "No reply";
    else if (m_tcp_up)
        s.state = "Trying";
    else
        s.state = "Offline";
    const tcLinkHealth::tsCounters c = m_health.snapshot();
    s.rtt_s = c.rtt_ms < 0 ? -1 : c.rtt_ms / 1000.0;
    s.reconnects = c.connects > 0 ? c.connects - 1 : 0;
    s.meters_total = m_meters ? m_meters->accepted_count() : 0;
    const uint32_t age = m_has_reading ? tc_tick_elapsed(m_reading_at, now) : UINT32_MAX;
    s.has_reading = m_has_reading;
    s.reading = m_reading;
    s.meters_fresh = m_online && age < tcLinkHealth::METER_STALE_MS;
    s.meter_age_s = age == UINT32_MAX ? -1 : age / 1000.0;

    // The running preset (settings info) and whether the running values still match it.
    tsPresetSummary running;
    tcLiveSettings* live = m_host.live_settings();
    // Before the processor's report the summary is blank.
    s.has_preset = m_answered && live->get_summary(0, &running) == 0 && running.valid &&
                   !name_of(running).isEmpty();
    if (s.has_preset) {
        s.preset = name_of(running);
        s.slot = -1;
        for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
            const tsPresetSummary t = m_host.preset_summary(slot);
            if (t.valid && t.normal_crc == running.normal_crc && name_of(t) == s.preset) {
                s.slot = slot;
                break;
            }
        }
        if (tc_tick_elapsed(m_last_crc, now) >= CRC_CHECK_MS) {
            m_last_crc = now;
            const tsSettingsCrcs crcs = live->settings(0)->crcs();
            bool modified = crcs.normal.crc != running.normal_crc;
            const GLOBALS* g = m_host.globals_record();
            const uint32_t follow = g->follow_flags() ? g->follow_flags()->get_value() : 0;
            if (follow & FOLLOW_GROUP_BITS)
                modified = modified || crcs.follow.crc != running.follow_crc;
            m_modified = modified;
        }
        s.modified = m_modified;
    }
    const GLOBALS* g = m_host.globals_record();
    s.test_tone = m_answered && g->fm_test() && g->fm_test()->get_value() != 0;
    if (rules)
        rules(*this, now, s);
    std::lock_guard<std::mutex> hold(m_lock);
    m_published = s;
}

tsCtlSnapshot tcCtlWatched::snapshot() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_published;
}
