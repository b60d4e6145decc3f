#include "tcCtlHttp.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>

namespace {
constexpr const char* LANDING =
    "<!DOCTYPE html>\n<html><head><title>n8ctl exporter</title></head><body>\n"
    "<h1>Solvane N8 exporter</h1>\n<p><a href=\"/metrics\">Metrics</a></p>\n</body></html>\n";
} // namespace

tcCtlHttp::tcCtlHttp(tfBody metrics) : m_metrics(std::move(metrics)) {}

tcCtlHttp::~tcCtlHttp() {
    stop();
}

bool tcCtlHttp::start(const std::string& address, int port, std::string* error) {
    m_server = std::make_unique<httplib::Server>();
    httplib::Server& s = *m_server;
    // A scrape is small: a few threads, short time-outs, no request bodies.
    s.new_task_queue = [] { return new httplib::ThreadPool(4); };
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.set_keep_alive_timeout(5);
    s.set_payload_max_length(4096);
    // The library's default also sets SO_REUSEPORT, which would let a second exporter share
    // the port unnoticed; a port in use must be an error.
    s.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(m_metrics(), METRICS_TYPE);
    });
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(LANDING, "text/html; charset=utf-8");
    });
    errno = 0;
    if (port == 0) {
        m_port = s.bind_to_any_port(address);
    } else {
        m_port = s.bind_to_port(address, port) ? port : -1;
    }
    if (m_port <= 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port) +
                 (errno ? std::string(": ") + std::strerror(errno) : std::string());
        m_server.reset();
        m_port = 0;
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the loop runs would be missed: start returns once it runs.
    for (int i = 0; i < 2000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void tcCtlHttp::stop() {
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}
