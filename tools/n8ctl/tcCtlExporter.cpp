#include "tcCtlExporter.h"

#include "tcCtlHttp.h"
#include "tcCtlMeterDemux.h"
#include "tcCtlMetrics.h"
#include "tcCtlRules.h"
#include "tcCtlSession.h"
#include "tcCtlWatched.h"
#include "tcTick.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// As the app's meter tick: every processor's newest meters, link watch and rules.
constexpr int TICK_MS = 100;
} // namespace

int tcCtlExporter::run(QString* error) {
    QString address;
    int port = 0;
    ctl_parse_listen(m_opt.monitor.listen, &address, &port);

    // Meters from every processor on one socket (any local address: they come from the
    // processors' network); a processor whose datagrams cannot arrive sends frames instead.
    tcCtlMeterDemux demux(uint16_t(m_opt.meter_port), 0);
    if (demux.port() == 0)
        std::fprintf(stderr,
                     "n8ctl: exporter: UDP port %d is in use here; meters can only come as "
                     "frames on the connections\n",
                     m_opt.meter_port);

    std::vector<std::unique_ptr<tcCtlWatched>> watched;
    std::vector<std::unique_ptr<tcCtlRules>> rules;
    for (const QString& h : m_opt.hosts) {
        watched.push_back(std::make_unique<tcCtlWatched>(m_opt, h, &demux));
        rules.push_back(std::make_unique<tcCtlRules>(m_opt.monitor));
        tcCtlRules* r = rules.back().get();
        watched.back()->rules = [r](tcCtlWatched& w, uint32_t now, tsCtlSnapshot& s) {
            r->update(w, now, s);
        };
        if (!watched.back()->start()) {
            *error = watched.back()->why();
            return CTL_USAGE;
        }
    }
    const auto body = [&watched] {
        std::vector<tsCtlSnapshot> snaps;
        snaps.reserve(watched.size());
        for (const auto& w : watched)
            snaps.push_back(w->snapshot());
        return tcCtlMetrics::render(snaps);
    };
    tcCtlHttp http(body);
    std::string why;
    if (!http.start(address.toStdString(), port, &why)) {
        *error = QString::fromStdString(why);
        return CTL_LINK;
    }
    std::fprintf(stderr, "n8ctl: exporter: serving http://%s:%d/metrics for %d processor%s\n",
                 qPrintable(address), http.port(), int(watched.size()),
                 watched.size() == 1 ? "" : "s");
    if (on_serving)
        on_serving(http.port());

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&watched] {
        const uint32_t now = tc_tick_ms();
        for (auto& w : watched)
            w->tick(now);
    });
    tick.start(TICK_MS);
    while (!tcCtlSession::stop.load()) {
        // Sleeps until an event (at the latest the next tick): the timed overload ignores
        // WaitForMoreEvents and would spin.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    tick.stop();
    http.stop();
    return CTL_OK;
}
