#pragma once
// Helpers shared by every test program.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace n8test {

// Runs the Qt event loop until pred() holds or timeout_ms passes; returns pred().
// Use instead of sleeping: it returns as soon as the condition is met.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);

// Writes bytes to a file, creating folders; returns false on failure.
bool write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

// Every path below root (hidden ones too), relative to it, sorted: what an operation that must
// not write outside its folder can be checked against.
QStringList tree(const QString& root);

// Resident memory of this process in bytes (0 where the system does not say).
size_t rss_bytes();

// Waits (without running the event loop, as a busy GUI thread would) until pred() holds or
// timeout_ms passes; returns pred().
bool wait_busy(const std::function<bool()>& pred, int timeout_ms = 60000);

// A loopback port of this socket type (SOCK_STREAM, SOCK_DGRAM) that was free a moment ago.
uint16_t free_loopback_port(int type);

} // namespace n8test
