#pragma once
// A small key/value store kept in an XML file with root "INI": one element per section,
// one attribute per key. Entries are addressed as "section:key" and kept ordered by that key.
// Reading takes every element except "INI" (at any depth) as a section; an element whose name
// holds a colon is skipped, since the key could not be written back as the same section.
// The store never reports errors: a missing or malformed file gives whatever could be read,
// and getters fall back to their defaults.
//
// Thread contract: not locked; the owner serialises access (the application globals hold one
// lock for their stores).

#include "tcGString.h"

#include <QString>
#include <cstddef>
#include <map>

class tcXmlIni {
public:
    tcXmlIni() = default;
    explicit tcXmlIni(const QString& path, bool disabled = false) { open(path, disabled); }
    ~tcXmlIni(); // flushes
    tcXmlIni(const tcXmlIni&) = delete;
    tcXmlIni& operator=(const tcXmlIni&) = delete;

    // Flushes pending changes of a previously open file, empties the store and, unless
    // disabled, reads the file. A disabled store never touches the disk.
    void open(const QString& path, bool disabled = false);

    // A private store's file is readable and writable by its owner only (0600), also when
    // the file existed before with wider permissions. Takes effect on the next write.
    void set_private(bool on) { m_private = on; }
    bool is_private() const { return m_private; }

    const QString& path() const { return m_path; }
    bool is_disabled() const { return m_disabled; }
    bool is_modified() const { return m_modified; }

    // Setters mark the store modified. Section and key must be XML names (ASCII letters,
    // digits, '_', '-', '.', ':'; no ':' in the section, section not "INI"); other names are
    // refused with a warning, since they would make the whole file unreadable.
    void set_text(const QString& section, const QString& key, const char* value);
    void set_text(const QString& section, const QString& key, const QString& value);
    void set_text(const QString& section, const QString& key, const tcGString& value);
    void set_int(const QString& section, const QString& key, int value);     // "%d"
    void set_bool(const QString& section, const QString& key, bool value);   // "%d" of 0/1
    void set_float(const QString& section, const QString& key, float value); // "%f"

    QString get_text(const QString& section, const QString& key, const QString& def) const;
    tcGString get_gstring(const QString& section, const QString& key, const tcGString& def) const;
    // Copies the UTF-8 value into buf (at most n − 1 bytes, never splitting a character) and
    // always terminates it when n > 0.
    void get_text(const QString& section, const QString& key, const char* def, char* buf,
                  size_t n) const;
    int get_int(const QString& section, const QString& key, int def) const;
    bool get_bool(const QString& section, const QString& key, bool def) const;
    float get_float(const QString& section, const QString& key, float def) const;

    // Writes the file when modified (and not disabled). The write is atomic; a file that
    // cannot be written keeps its old content, a warning is printed and the store stays
    // modified so that a later flush tries again.
    void flush();

    // The entries, keyed "section:key".
    const std::map<QString, QString>& entries() const { return m_entries; }

    // The file text for the current entries.
    QByteArray to_xml() const;

private:
    void set_value(const QString& section, const QString& key, const QString& value);
    const QString* find(const QString& section, const QString& key) const;
    void read_file();

    QString m_path;
    bool m_disabled = false;
    bool m_modified = false;
    bool m_private = false;
    std::map<QString, QString> m_entries;
};
