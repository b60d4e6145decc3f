/*
 * Formats printf-style text into the string, trying a stack buffer first and growing the string
 * only for longer results. Replacing and appending share one helper that only appends, so
 * replacing clears the text first.
 */
#include "tcGString.h"

#include <cstdio>

namespace {
__attribute__((format(printf, 2, 0))) void format_into(std::string& out, const char* fmt,
                                                       va_list args) {
    // The first pass uses up the list it is given; the copy keeps args intact for a second.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0)
        return;
    if (size_t(needed) < sizeof small) {
        out.append(small, size_t(needed));
        return;
    }
    const size_t start = out.size();
    // The extra byte holds the terminator, trimmed afterwards: 300 characters onto 10 resize to
    // 311, then 310.
    out.resize(start + size_t(needed) + 1);
    std::vsnprintf(&out[start], size_t(needed) + 1, fmt, args);
    out.resize(start + size_t(needed));
}
} // namespace

tcGString& tcGString::vsprintf(const char* fmt, va_list args) {
    m_text.clear();
    format_into(m_text, fmt, args);
    return *this;
}

tcGString& tcGString::sprintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vsprintf(fmt, args);
    va_end(args);
    return *this;
}

tcGString& tcGString::append_sprintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    format_into(m_text, fmt, args);
    va_end(args);
    return *this;
}

tcGString tc_format(const char* fmt, ...) {
    tcGString out;
    va_list args;
    va_start(args, fmt);
    out.vsprintf(fmt, args);
    va_end(args);
    return out;
}
