#pragma once
// Helpers shared by every test program.

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace n8test {

// Runs the Qt event loop until pred() holds or timeout_ms passes; returns pred().
// Use instead of sleeping: it returns as soon as the condition is met.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);

// Writes bytes to a file, creating folders; returns false on failure.
bool write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

} // namespace n8test
