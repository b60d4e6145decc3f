#pragma once
// The exporter's HTTP side: GET /metrics answers with what the body function returns (the
// Prometheus text format), GET / with a short page that links to it; anything else is 404.
// The server is cpp-httplib; requests run on its own small thread pool, never on the thread
// that keeps the processors' links.
//
// Thread contract: start() and stop() on the owner's thread; the body function runs on the
// server's threads and must not wait for a processor.

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class tcCtlHttp {
public:
    using tfBody = std::function<std::string()>;
    static constexpr const char* METRICS_TYPE = "text/plain; version=0.0.4; charset=utf-8";

    explicit tcCtlHttp(tfBody metrics);
    ~tcCtlHttp();
    tcCtlHttp(const tcCtlHttp&) = delete;
    tcCtlHttp& operator=(const tcCtlHttp&) = delete;

    // Binds address:port (0: a free port) and serves on a thread of its own; false with
    // *error when the address cannot be bound.
    bool start(const std::string& address, int port, std::string* error);
    int port() const { return m_port; }
    void stop();

private:
    tfBody m_metrics;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};
