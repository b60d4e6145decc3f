#pragma once
// Text that came from outside (a processor, a multicast peer, a device on the network, a file)
// made safe for a log line: control characters and bytes that are not plain ASCII become
// visible escapes, so a peer cannot move the cursor, recolour a terminal or forge log lines,
// and the text is cut to a sane length.
//
//   tc_printf(PRINT_ERROR, SRC, "product %s", tcLogText::escaped(product, n).c_str());
//
// Thread contract: pure functions, safe from any thread.

#include <QString>
#include <cstddef>
#include <string>

namespace tcLogText {

// Characters of outside text kept in one log line; the rest is cut and its size noted.
constexpr size_t MAX_CHARS = 120;

// Bytes: "\n", "\r", "\t" and "\\" as two-character escapes; every other byte below 0x20 or
// from 0x7F up as "\xNN". The text ends at the first NUL or after len bytes. Past max_chars
// input bytes the rest is replaced by "...(+N bytes)".
std::string escaped(const char* text, size_t len, size_t max_chars = MAX_CHARS);
// A NUL-terminated text.
std::string escaped(const char* text);

// Characters: the same escapes for control characters (C0, DEL, C1), and "\u{XXXX}" for
// invisible format characters (direction overrides and the like) and line or paragraph
// separators; other printable characters stay as they are. Past max_chars characters the
// rest is replaced by "...(+N chars)".
QString escaped(const QString& text, int max_chars = int(MAX_CHARS));

} // namespace tcLogText
