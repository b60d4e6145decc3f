// n8sim: a simulated Solvane N8 co-processor for the Remote App, its tests and for learning the
// app without a processor. See --help.
#include "tcCrc32.h"
#include "tcPrintHooks.h"
#include "tcSimOptions.h"
#include "tcSimServer.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>

namespace {

// Console output with a time stamp, one line per text.
void print_line(const char* source, char* text) {
    tc_strip_line_ends(text);
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t {};
    localtime_r(&ts.tv_sec, &t);
    std::printf("%02d:%02d:%02d.%03ld %s: %s\n", t.tm_hour, t.tm_min, t.tm_sec,
                ts.tv_nsec / 1000000, source, text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    tsSimOptions options;
    std::string error;
    const int parsed = sim_parse_options(argc, argv, &options, &error);
    if (parsed == 1) {
        std::fputs(sim_help_text().c_str(), stdout);
        return 0;
    }
    if (parsed < 0) {
        std::fprintf(stderr, "n8sim: %s\n", error.c_str());
        return 2;
    }

    // Signals are taken by sigwait below, so every thread started from here on blocks them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    tcCrc32::build_tables();
    tc_print_hooks_install(print_line);

    tcSimServer server(options);
    if (server.start() != 0) {
        std::fprintf(stderr, "n8sim: %s\n", server.error().c_str());
        return 1;
    }
    std::string meters = "no meters";
    if (options.meter_rate > 0)
        meters = std::to_string(options.meter_rate) + " meter messages/s " +
                 (options.meters_over_tcp
                      ? std::string("over TCP")
                      : "to UDP port " + std::to_string(options.meter_port) +
                            (options.meters_over_tcp_clients.empty() ? "" : " or over TCP"));
    tc_printf(PRINT_INFO, "n8sim", "listening on %s:%u, %s%s", options.bind.c_str(),
              unsigned(server.port()), meters.c_str(),
              options.has_access_password ? ", access password set" : "");
    if (server.gui_peers())
        tc_printf(PRINT_INFO, "n8sim", "front-panel GUIs on group 238.38.38.41:%u via %s%s",
                  unsigned(options.g2g_port), options.nic.c_str(),
                  options.netconfig_notice ? ", network-change notice on hello" : "");
    if (server.locator())
        tc_printf(PRINT_INFO, "n8sim", "Corvonet-IP devices answer the locator on UDP port %u",
                  unsigned(options.locator_port));

    int sig = 0;
    sigwait(&stop_signals, &sig);
    tc_printf(PRINT_INFO, "n8sim", "stopping (signal %d)", sig);
    server.stop();
    tc_print_hooks_install(nullptr);
    return 0;
}
