// Upload throughput of the upgrade transport against scp: one 50 MB file to the same
// throw-away sshd on 127.0.0.1 in the same run, best of three each, reported as a ratio. While
// the transport uploads, the event loop's longest gap between 10 ms timer ticks shows whether
// the GUI thread stays free.
//   n8sftpbench [MB]

#include "tcSFtp.h"
#include "tcSshd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

namespace {

// Seconds for one upload through tcSFtp; -1 on failure. max_gap_ms: the longest event-loop
// gap seen while it ran.
double sftp_upload(const tcSshd& sshd, const QString& known, const QByteArray& data,
                   qint64* max_gap_ms) {
    tcSFtp ftp;
    tcSFtp::tsOptions opt;
    opt.known_hosts = known;
    opt.key_file = sshd.client_key();
    ftp.set_options(opt);
    QEventLoop loop;
    bool error = false;
    QObject::connect(
        &ftp, &tcSFtp::sig_done, &loop,
        [&](bool e) {
            error = error || e;
            loop.quit();
        },
        Qt::QueuedConnection);
    ftp.cmnd_connect("127.0.0.1", sshd.user(), QString(), QString::number(sshd.port()));
    loop.exec();
    if (error)
        return -1;
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { *max_gap_ms = std::max(*max_gap_ms, gap.restart()); });
    QElapsedTimer t;
    t.start();
    gap.start();
    tick.start();
    ftp.cmnd_put(sshd.home() + "/sftp.bin", data);
    loop.exec();
    const double s = t.nsecsElapsed() / 1e9;
    tick.stop();
    return error ? -1 : s;
}

double scp_upload(const tcSshd& sshd, const QString& file) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start("scp", {"-q", "-i", sshd.client_key(), "-P", QString::number(sshd.port()), "-o",
                    "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
                    "BatchMode=yes", file, sshd.user() + "@127.0.0.1:" + sshd.home() + "/scp.bin"});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "scp failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    tcSshd sshd;
    QString why;
    if (!sshd.start(&why)) {
        std::fprintf(stderr, "sshd cannot start: %s\n", qPrintable(why));
        return 1;
    }
    QByteArray data(mb << 20, Qt::Uninitialized);
    QRandomGenerator gen(42);
    gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    const QString file = sshd.dir() + "/blob.bin";
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return 1;
    f.close();
    const QString known = sshd.dir() + "/known_hosts";
    double best_sftp = 1e9, best_scp = 1e9;
    qint64 max_gap = 0;
    for (int i = 0; i < 3; ++i) {
        const double a = sftp_upload(sshd, known, data, &max_gap);
        const double b = scp_upload(sshd, file);
        if (a < 0 || b < 0)
            return 1;
        best_sftp = std::min(best_sftp, a);
        best_scp = std::min(best_scp, b);
    }
    std::printf("%d MB over loopback, best of 3\n", mb);
    std::printf("  tcSFtp put : %6.3f s  %7.1f MB/s\n", best_sftp, mb / best_sftp);
    std::printf("  scp        : %6.3f s  %7.1f MB/s\n", best_scp, mb / best_scp);
    std::printf("  throughput ratio tcSFtp/scp: %.2f\n", best_scp / best_sftp);
    std::printf("  longest event-loop gap during the uploads: %lld ms\n",
                static_cast<long long>(max_gap));
    return 0;
}
