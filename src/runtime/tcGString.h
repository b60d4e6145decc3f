#pragma once
// The application's own 8-bit text: names, error texts and file names in the lower layers.
// Owns its bytes on the heap; QString appears only at the Qt boundary.

#include <QByteArray>
#include <QString>
#include <cstdarg>
#include <cstddef>
#include <string>

class tcGString {
public:
    tcGString() = default;
    tcGString(const char* text) : m_text(text ? text : "") {} // NOLINT: implicit by design
    tcGString(const char* text, size_t len) : m_text(text ? text : "", text ? len : 0) {}
    explicit tcGString(const std::string& text) : m_text(text) {}
    explicit tcGString(const QString& text) : m_text(text.toUtf8().toStdString()) {}

    const char* c_str() const { return m_text.c_str(); }
    size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    void clear() { m_text.clear(); }

    tcGString& operator=(const char* text) {
        m_text = text ? text : "";
        return *this;
    }
    tcGString& operator+=(const tcGString& other) {
        m_text += other.m_text;
        return *this;
    }
    tcGString& operator+=(const char* text) {
        if (text)
            m_text += text;
        return *this;
    }
    tcGString& operator+=(char c) {
        m_text += c;
        return *this;
    }
    bool operator==(const tcGString& other) const { return m_text == other.m_text; }
    bool operator!=(const tcGString& other) const { return m_text != other.m_text; }
    bool operator==(const char* text) const { return m_text == (text ? text : ""); }
    bool operator<(const tcGString& other) const { return m_text < other.m_text; }

    // printf-style replacement of the whole text; returns *this for chaining.
    tcGString& sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    tcGString& vsprintf(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
    // printf-style append.
    tcGString& append_sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    QString to_qstring() const { return QString::fromUtf8(m_text.data(), int(m_text.size())); }
    QByteArray to_bytes() const { return QByteArray(m_text.data(), int(m_text.size())); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

// Formats like sprintf into a new text.
tcGString tc_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
