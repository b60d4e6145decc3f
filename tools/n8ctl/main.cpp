// n8ctl: the processor from the command line, for scripts, backups and fleets.
//
// Results go to standard output, messages to standard error. Several hosts run at once, each
// session on its own thread (the preset transfers wait in local event loops); their outputs
// are printed in the order the hosts were given, and the exit code is the worst of all.

#include "tcCtlCheck.h"
#include "tcCtlExporter.h"
#include "tcCtlOptions.h"
#include "tcCtlSession.h"
#include "tcPrintHooks.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {
void quiet(const char*, char*) {}

std::mutex g_out_lock;

void write_out(const QByteArray& bytes) {
    std::lock_guard<std::mutex> hold(g_out_lock);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void on_signal(int) {
    tcCtlSession::stop.store(true);
}

// Exit codes rank by how bad they are for a script: a dropped link outranks a refusal.
int worse(int a, int b) {
    static const int rank[] = {0, 4, 3, 2, 1}; // by code: ok, usage, link, refused, file
    return rank[b] > rank[a] ? b : a;
}

// One host's session on a thread of its own.
class tcHostRun : public QThread {
public:
    tcHostRun(const tsCtlOptions& o, const QString& host) : m_opt(o), m_host(host) {}
    void run() override {
        tcCtlSession s(m_opt, m_host);
        rc = s.run();
        out = s.out;
        json = s.json;
        error = s.error;
    }
    int rc = CTL_OK;
    QByteArray out;
    QJsonValue json;
    QString error;

private:
    const tsCtlOptions& m_opt;
    QString m_host;
};
} // namespace

int main(int argc, char** argv) {
    // The plain Unix event dispatcher: a tool has no GLib main loop to share, and each
    // transfer wait spins the loop.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    tsCtlOptions o;
    QString error;
    const int parsed = ctl_parse(args, &o, &error);
    if (parsed == 1) {
        write_out(ctl_help().toUtf8());
        return CTL_OK;
    }
    if (parsed < 0 && args.contains("check")) {
        // A monitoring plugin's usage error is UNKNOWN, on standard output where the
        // monitoring system reads it.
        write_out(QString("N8 UNKNOWN - %1\n").arg(error).toUtf8());
        return tcCtlCheck::UNKNOWN;
    }
    if (parsed < 0) {
        std::fprintf(stderr, "n8ctl: %s\nTry n8ctl --help.\n", qPrintable(error));
        return CTL_USAGE;
    }
    if (!o.verbose)
        tc_print_hooks_install(&quiet);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);

    if (o.command == "exporter") {
        tcCtlExporter exporter(o);
        const int rc = exporter.run(&error);
        if (rc != CTL_OK)
            std::fprintf(stderr, "n8ctl: %s\n", qPrintable(error));
        return rc;
    }
    if (o.command == "check") {
        tcCtlCheck check(o);
        const int rc = check.run();
        write_out(check.out);
        return rc;
    }

    const bool multi = o.hosts.size() > 1;
    if (!multi) {
        tcCtlSession s(o, o.hosts[0]);
        if (o.command == "watch")
            s.emit_line = &write_out;
        const int rc = s.run();
        if (rc != CTL_OK) {
            std::fprintf(stderr, "n8ctl: %s\n", qPrintable(s.error));
            return rc;
        }
        if (o.json && o.command != "watch") {
            QJsonObject doc({{"host", s.host_name()}, {"result", s.json}});
            write_out(QJsonDocument(doc).toJson());
        } else {
            write_out(s.out);
        }
        return CTL_OK;
    }

    std::vector<std::unique_ptr<tcHostRun>> runs;
    for (const QString& h : o.hosts) {
        runs.push_back(std::make_unique<tcHostRun>(o, h));
        runs.back()->start();
    }
    int rc = CTL_OK;
    QJsonArray docs;
    for (auto& r : runs) {
        r->wait();
        rc = worse(rc, r->rc);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const tcHostRun& r = *runs[i];
        const QString& host = o.hosts[int(i)];
        if (r.rc != CTL_OK)
            std::fprintf(stderr, "n8ctl: %s: %s\n", qPrintable(host), qPrintable(r.error));
        if (o.json) {
            QJsonObject d({{"host", host}, {"exit", r.rc}});
            if (r.rc == CTL_OK)
                d["result"] = r.json;
            else
                d["error"] = r.error;
            docs.append(d);
        } else {
            write_out(QString("== %1 ==\n").arg(host).toUtf8());
            write_out(r.rc == CTL_OK ? r.out : QByteArray("(failed: see standard error)\n"));
        }
    }
    if (o.json)
        write_out(QJsonDocument(docs).toJson());
    return rc;
}
