/*
 * Turns outside text into a printable form for logs, with one overload for bytes and one for Qt
 * characters that share escape_of for the short escapes. Both cut the input first and escape
 * afterwards, so the limit counts input and the result can be longer. The backslash is escaped
 * too, which keeps a real line feed distinct from a backslash followed by an n in the input.
 */
#include "tcLogText.h"

#include <cstdio>
#include <cstring>

namespace {

// The escape of one byte or code unit below 0x100 that is not printable ASCII; false when it
// can stay as it is.
bool escape_of(unsigned c, char out[8]) {
    switch (c) {
    case '\n':
        std::strcpy(out, "\\n");
        return true;
    case '\r':
        std::strcpy(out, "\\r");
        return true;
    case '\t':
        std::strcpy(out, "\\t");
        return true;
    case '\\':
        std::strcpy(out, "\\\\");
        return true;
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0xFF)) {
        // The longest escape is four characters and a NUL, so it fits in out; 0x1B becomes "\x1B".
        std::snprintf(out, 8, "\\x%02X", c & 0xFFu);
        return true;
    }
    return false;
}

} // namespace

std::string tcLogText::escaped(const char* text, size_t len, size_t max_chars) {
    std::string out;
    if (!text)
        return out;
    const size_t n = strnlen(text, len);
    const size_t kept = n < max_chars ? n : max_chars;
    // With 130 input bytes and max_chars 120, 120 are kept and the result ends in "...(+10
    // bytes)".
    out.reserve(kept + 16);
    char esc[8];
    for (size_t i = 0; i < kept; ++i) {
        const unsigned c = static_cast<unsigned char>(text[i]);
        if (escape_of(c, esc))
            out += esc;
        else
            out += char(c);
    }
    if (kept < n)
        out += "...(+" + std::to_string(n - kept) + " bytes)";
    return out;
}

std::string tcLogText::escaped(const char* text) {
    // strlen must not be given a null pointer; the other overload turns null into an empty string.
    return escaped(text, text ? std::strlen(text) : 0);
}

QString tcLogText::escaped(const QString& text, int max_chars) {
    const int n = text.size();
    const int kept = n < max_chars ? n : (max_chars < 0 ? 0 : max_chars);
    QString out;
    out.reserve(kept + 16);
    char esc[8];
    for (int i = 0; i < kept; ++i) {
        const QChar ch = text.at(i);
        const unsigned u = ch.unicode();
        // C1 controls sit in 0x80-0x9F; the printable Latin-1 characters above them stay.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == '\\') {
            // escape_of returns true for every code this test lets in, so esc is filled on each
            // use.
            escape_of(u, esc);
            out += QLatin1String(esc);
            continue;
        }
        const QChar::Category cat = ch.category();
        if (cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph || cat == QChar::Other_Control) {
            out += QLatin1String("\\u{") +
                   QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('}');
            continue;
        }
        out += ch;
    }
    if (kept < n)
        out += QStringLiteral("...(+%1 chars)").arg(n - kept);
    return out;
}
