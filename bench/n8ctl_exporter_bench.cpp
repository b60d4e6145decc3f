// n8ctl exporter: the CPU it spends per watched processor against n8ctl watch --meters for one
// processor, and the time of a /metrics scrape against a static body of the same size served
// by the same HTTP code. 32 simulated processors at 20 meter messages a second each.

#include "tcCrc32.h"
#include "tcCtlHttp.h"
#include "tcPrintHooks.h"
#include "tcSimServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// One simulator stands for one processor, and the exporter's CPU rate is divided by this number to
// give the cost of each.
constexpr int PROCESSORS = 32;
constexpr int METER_RATE = 20;
// One 10 ms tick over this window is an error of 1 ms per second, or about 0.03 once shared among
// 32 processors.
constexpr int MEASURE_MS = 10000; // CPU time comes in 10 ms ticks
constexpr int SCRAPES = 200;

void quiet(const char*, char*) {}

// QApplication keeps references to argc and argv, so they are static and outlive this call. The
// platform must be set before the constructor reads it.
void ensure_app() {
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "n8bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Binds to port 0 so that the kernel picks a free port, then reads the choice back. The socket is
// closed before returning because another process has to bind that port.
uint16_t free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// User and system CPU time of a process so far, in milliseconds.
double cpu_ms(qint64 pid) {
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold blanks): state is field 3, utime 14.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // The first field kept is number 3, so field n sits at index n - 3: utime (14) at 11 and stime
    // (15) at 12. That is why at least 13 fields are required.
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU milliseconds per second of a running process over MEASURE_MS.
double cpu_rate(qint64 pid) {
    const double before = cpu_ms(pid);
    QElapsedTimer t;
    t.start();
    // Events are handled throughout the window so that Qt objects on this thread keep being served
    // while the other process is measured.
    while (t.elapsed() < MEASURE_MS) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    // Divides by the time that really passed, since the last pass can overrun the window: 400 ms
    // of CPU over 10020 ms gives 39.9.
    return (cpu_ms(pid) - before) * 1000.0 / double(t.elapsed());
}

tsSimOptions sim_options(uint16_t meter_port) {
    tsSimOptions o;
    // Port 0 lets simulators run side by side, each on a port read back later with port(). The
    // meter port, in contrast, is shared by all that are given the same one.
    o.port = 0;
    o.quiet = true;
    o.gui_peers = false;
    o.meter_rate = METER_RATE;
    o.meter_port = meter_port;
    return o;
}

// Scrapes path SCRAPES times; microseconds per scrape, or -1.
double scrape_us(int port, const char* path, size_t* size) {
    httplib::Client http("127.0.0.1", port);
    // One connection serves all the requests, so its set-up is not paid again on each scrape.
    http.set_keep_alive(true);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < SCRAPES; ++i) {
        const httplib::Result res = http.Get(path);
        if (!res || res->status != 200)
            return -1;
        *size = res->body.size();
    }
    return double(t.nsecsElapsed()) / 1000.0 / SCRAPES;
}

void BM_ExporterAgainstWatchAndStaticScrape(benchmark::State& state) {
    ensure_app();
    tc_print_hooks_install(&quiet);
    tcCrc32::build_tables();
    const uint16_t meter_port = free_udp_port();
    std::vector<std::unique_ptr<tcSimServer>> sims;
    QByteArray hosts;
    for (int i = 0; i < PROCESSORS; ++i) {
        sims.push_back(std::make_unique<tcSimServer>(sim_options(meter_port)));
        if (sims.back()->start() != 0) {
            state.SkipWithError("a simulator did not start");
            return;
        }
        hosts += QString("127.0.0.1:%1 Studio %2\n").arg(sims.back()->port()).arg(i + 1).toUtf8();
    }
    QTemporaryDir dir;
    QFile list(QDir(dir.path()).filePath("hosts"));
    if (!list.open(QIODevice::WriteOnly) || list.write(hosts) != hosts.size()) {
        state.SkipWithError("cannot write the host list");
        return;
    }
    // Closing flushes the buffered list to disk before the exporter opens it.
    list.close();

    for (auto _ : state) {
        // The exporter with every processor up and streaming.
        QProcess exporter;
        exporter.start(N8CTL_BIN, {"--hosts", list.fileName(), "exporter", "--listen",
                                   "127.0.0.1:0", "--meter-port", QString::number(meter_port)});
        QByteArray told;
        int port = 0;
        QElapsedTimer t;
        t.start();
        // Output may arrive in pieces, so it is gathered in told. The pattern ends in a slash,
        // which keeps a port number cut short from matching. On a timeout port stays 0 and the
        // next loop is skipped.
        while (port == 0 && t.elapsed() < 10000) {
            exporter.waitForReadyRead(50);
            told += exporter.readAllStandardError();
            const QRegularExpressionMatch m =
                QRegularExpression("serving http://127\\.0\\.0\\.1:(\\d+)/").match(told);
            port = m.hasMatch() ? m.captured(1).toInt() : 0;
        }
        httplib::Client http("127.0.0.1", port);
        bool all_up = false;
        // The timer still counts from the exporter's start, so this wait ends 20 s after that, not
        // 20 s from here.
        while (port != 0 && !all_up && t.elapsed() < 20000) {
            const httplib::Result res = http.Get("/metrics");
            // Counts one fm_left line per processor, so CPU measurement starts only once all 32
            // have a level to show.
            all_up = res && QString::fromStdString(res->body).count(QRegularExpression(
                                "^n8_level_dbfs\\{[^}]*meter=\"fm_left\"\\}",
                                QRegularExpression::MultilineOption)) == PROCESSORS;
            QThread::msleep(100);
        }
        if (!all_up) {
            state.SkipWithError("the exporter did not bring every processor up");
            return;
        }
        // Taken before the timed scrapes, so their cost stays out of the streaming rate.
        const double exporter_rate = cpu_rate(exporter.processId());
        size_t size = 0;
        const double metrics_us = scrape_us(port, "/metrics", &size);
        exporter.terminate();
        exporter.waitForFinished(10000);

        // The same HTTP code serving a fixed body of the same size.
        const std::string body(size, 'x');
        // The handler refers to body, which is declared first and so outlives the server.
        tcCtlHttp fixed([&body] { return body; });
        std::string why;
        size_t fixed_size = 0;
        const double static_us = fixed.start("127.0.0.1", 0, &why)
                                     ? scrape_us(fixed.port(), "/metrics", &fixed_size)
                                     : -1;
        fixed.stop();

        // watch --meters for one processor, printing at its default interval.
        const uint16_t watch_port = free_udp_port();
        tcSimServer one(sim_options(watch_port));
        one.start();
        QProcess watch;
        watch.setStandardOutputFile(QProcess::nullDevice());
        watch.start(N8CTL_BIN, {"--host", QString("127.0.0.1:%1").arg(one.port()), "watch",
                                "--meters", "--meter-port", QString::number(watch_port)});
        bool watching = false;
        // Drops the exporter's text so that only output from watch can satisfy the search below.
        told.clear();
        t.restart();
        while (!watching && t.elapsed() < 10000) {
            watch.waitForReadyRead(50);
            told += watch.readAllStandardError();
            watching = told.contains("meters arrive");
        }
        const double watch_rate = watching ? cpu_rate(watch.processId()) : -1;
        watch.terminate();
        watch.waitForFinished(10000);
        one.stop();
        // The rate of watch must also be above zero because it is a divisor below. A process whose
        // CPU time cannot be read gives -1 at both ends, hence a rate of 0.
        if (metrics_us < 0 || static_us < 0 || watch_rate <= 0) {
            state.SkipWithError("a measurement failed");
            return;
        }
        // For example, 320 ms per second over 32 processors is 10 each; against a watch rate of 8
        // the ratio is 1.25.
        const double per_processor = exporter_rate / PROCESSORS;
        state.counters["exporter_cpu_ms_per_s"] = exporter_rate;
        state.counters["exporter_cpu_ms_per_s_per_processor"] = per_processor;
        state.counters["watch_cpu_ms_per_s"] = watch_rate;
        state.counters["ratio_per_processor_to_watch"] = per_processor / watch_rate;
        state.counters["metrics_bytes"] = double(size);
        state.counters["scrape_us"] = metrics_us;
        state.counters["static_scrape_us"] = static_us;
        state.counters["ratio_scrape_to_static"] = metrics_us / static_us;
    }
    for (auto& s : sims)
        s->stop();
}
// One pass already holds two 10 s CPU windows, so it is not repeated. Real time is used because
// the work is largely waiting and other processes' CPU.
BENCHMARK(BM_ExporterAgainstWatchAndStaticScrape)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
