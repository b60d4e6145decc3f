#pragma once
// n8ctl exporter: a long-running Prometheus exporter for a fleet of processors. One link per
// processor, kept up as the app keeps it; their meters on one shared socket or inside meters
// frames; /metrics served from the newest snapshots, so a scrape never waits for a processor.
//
// Thread contract: run() on the main thread (the links' signals arrive there); HTTP requests
// run on the server's threads and only read the published snapshots.

#include "tcCtlOptions.h"

#include <QString>
#include <functional>

class tcCtlExporter {
public:
    explicit tcCtlExporter(const tsCtlOptions& options) : m_opt(options) {}
    // Serves until tcCtlSession::stop is set; a teCtlExit code, *error when it is not CTL_OK.
    int run(QString* error);
    // Told the bound HTTP port once it serves (tests and benchmarks listen on port 0).
    std::function<void(int port)> on_serving;

private:
    const tsCtlOptions& m_opt;
};
