/*
 * Small helpers that poll a condition, read and write whole files, list a folder tree, and ask the
 * system for memory use or a free port. They share no state and can be called in any order. The
 * two waiting functions differ in whether Qt events are processed between polls, so a condition
 * that depends on a queued signal needs the one that runs the loop.
 */
#include "n8test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace n8test {

bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!pred()) {
        // The condition gets one more look after the deadline, so a change during the last sleep
        // still counts.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

size_t rss_bytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    // The second field of statm counts resident pages: 1000 pages of 4096 bytes give 4096000.
    return size_t(fields[1].toULongLong()) * size_t(::sysconf(_SC_PAGESIZE));
}

bool wait_busy(const std::function<bool()>& pred, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QThread::msleep(1);
    }
    return true;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too.
    return f.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList tree(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so only sorted listings can be compared.
    out.sort();
    return out;
}

uint16_t free_loopback_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    // The port stays zero here, which makes bind pick a free one; getsockname then tells which.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
    ::close(fd);
    return ok ? ntohs(sa.sin_port) : 0;
}

} // namespace n8test
