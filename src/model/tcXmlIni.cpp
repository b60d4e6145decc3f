/*
 * Keeps settings as text in a sorted map under "section:key" and moves them between that map and
 * an XML file. Opening flushes, empties the map and lets expat fill it chunk by chunk through
 * on_element; to_xml turns the sorted entries back into one element per section. The typed setters
 * turn their value into text and end in set_value, which checks the names; the typed getters go
 * through find and then parse the text or hand back the default. Changes stay in memory until
 * flush runs, which open and the destructor also call.
 */
#include "tcXmlIni.h"

#include "tcPrintHooks.h"
#include "tcXmlData2.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <expat.h>

namespace {

constexpr int READ_CHUNK = 1000;
const char* const SOURCE = "tcXmlIni";

// Narrower than XML itself: ASCII letters, '_' and ':' may begin a name, while digits, '-' and '.'
// may only follow, so "band2" passes and "2band" does not.
bool is_name_char(QChar c, bool first) {
    const ushort u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':')
        return true;
    return !first && ((u >= '0' && u <= '9') || u == '-' || u == '.');
}

bool is_xml_name(const QString& name) {
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        if (!is_name_char(name[i], i == 0))
            return false;
    }
    return true;
}

// The writer names a section by the entry key up to its first colon.
bool is_writable_section(const QString& section) {
    // The colon is not tested here: to_xml has already cut the section at its first colon, and the
    // other callers test for it themselves.
    return !section.isEmpty() && section != QLatin1String("INI");
}

// The reader takes every element but "INI" as a section, and the writer splits the entry key
// at its first colon; a section outside these rules would not come back as written.
bool is_section_name(const QString& section) {
    return is_xml_name(section) && !section.contains(QLatin1Char(':')) &&
           is_writable_section(section);
}

// Works character by character, so the '&' that an escape brings in is not itself escaped again.
void append_escaped(QString& out, const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        // A parser turns raw tabs and line ends inside attribute values into blanks.
        case '\t':
            out += QLatin1String("&#9;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            // Other control characters cannot appear in an XML 1.0 file in any form; one of
            // them would make every later entry unreadable, so it is left out.
            if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
                break;
            out += c;
        }
    }
}

// atoi without its undefined overflow: out-of-range values saturate.
int parse_int(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Text without a leading number gives 0 and trailing text is ignored, so "12dB" gives 12.
    // Where long has 64 bits, "3000000000" fits and the clamp brings it down to 2147483647; where
    // it has 32 bits, strtol already stops there.
    const long value = std::strtol(bytes.constData(), nullptr, 10);
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// atof that ignores the process locale: values are always written with a '.'.
double parse_double(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    // Unlike atof, from_chars accepts neither leading blanks nor a '+', so both are stepped over
    // first.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // The '+' is skipped only when no second sign follows: in "+-5" it stays, from_chars fails on
    // it and the result is 0 instead of -5.
    if (p < end && *p == '+' && p + 1 < end && p[1] != '-' && p[1] != '+')
        ++p;
    double value = 0.0;
    // Parsing ends at the first character that does not belong to the number, so "1.5dB" gives
    // 1.5. No number at all, or one outside the range of double, gives 0.
    if (std::from_chars(p, end, value).ec != std::errc())
        return 0.0;
    return value;
}

void XMLCALL on_element(void* user, const XML_Char* name, const XML_Char** attrs) {
    // "INI" is the root. An element name with a colon is valid XML, but the writer splits the
    // entry key at its first colon and could not write such a section back as it was read.
    const QString element = QString::fromUtf8(name);
    if (element.contains(QLatin1Char(':')) || !is_writable_section(element))
        return;
    auto& entries = *static_cast<std::map<QString, QString>*>(user);
    const QString section = element + QLatin1Char(':');
    // Expat's list alternates names and values and ends with a null name. Assigning by index
    // merges a section that occurs twice in the file, and the later value of a repeated key wins.
    for (const XML_Char** a = attrs; a[0]; a += 2)
        entries[section + QString::fromUtf8(a[0])] = QString::fromUtf8(a[1]);
}

} // namespace

tcXmlIni::~tcXmlIni() {
    flush();
}

void tcXmlIni::open(const QString& path, bool disabled) {
    flush(); // pending changes belong to the file that was open before
    m_entries.clear();
    m_path = path;
    m_disabled = disabled;
    m_modified = false;
    // The entries arrive through on_element and not through set_value, so a store that was only
    // read is not modified and closing it does not rewrite the file.
    if (!m_disabled)
        read_file();
}

void tcXmlIni::read_file() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // no file yet: an empty store
    const QByteArray name = m_path.toUtf8();
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        tc_printf(PRINT_WARN, SOURCE, "Couldn't allocate memory for XML parser: %s\n",
                  name.constData());
        return;
    }
    XML_SetUserData(parser, &m_entries);
    XML_SetStartElementHandler(parser, on_element);
    for (;;) {
        // The file is read straight into expat's own buffer, which saves a copy. The buffer serves
        // one parse call, so each round asks for it again.
        void* buf = XML_GetBuffer(parser, READ_CHUNK);
        if (!buf) {
            tc_printf(PRINT_WARN, SOURCE,
                      "XML memory allocation error at line %d:%s of the ini file %s\n",
                      int(XML_GetCurrentLineNumber(parser)),
                      XML_ErrorString(XML_GetErrorCode(parser)), name.constData());
            break;
        }
        const qint64 count = file.read(static_cast<char*>(buf), READ_CHUNK);
        if (count < 0) {
            tc_printf(PRINT_WARN, SOURCE, "XML file read error: %s\n", name.constData());
            break;
        }
        // The last call must be marked final, or expat would not report a document that ends too
        // early. A 2500-byte file goes in as 1000, 1000 and 500 bytes with the third marked; an
        // empty file gives one final call with 0 bytes, which expat reports as an error.
        const bool final = count == 0 || file.atEnd();
        if (XML_ParseBuffer(parser, int(count), final) == XML_STATUS_ERROR) {
            tc_printf(PRINT_WARN, SOURCE, "Parse error at line %d:%s of the ini file %s\n",
                      int(XML_GetCurrentLineNumber(parser)),
                      XML_ErrorString(XML_GetErrorCode(parser)), name.constData());
            break;
        }
        if (final)
            break;
    }
    XML_ParserFree(parser);
}

QByteArray tcXmlIni::to_xml() const {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                  "standalone=\"yes\"?>\n<INI>\n");
    QString previous;
    bool open_element = false;
    // Keys with the same "section:" prefix stand side by side in the sorted map, so a single pass
    // that watches for a change of section yields one element per section.
    for (const auto& [entry_key, value] : m_entries) {
        // Only the first colon separates: "EQ:band:gain" is section EQ with the key "band:gain".
        const int colon = entry_key.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString section = entry_key.left(colon);
        if (!is_writable_section(section) || colon + 1 == entry_key.size())
            continue; // setters and reader never store these; the file must stay readable
        // The start tag stays open while entries are added to it as attributes. It is closed when
        // the section changes, or after the loop for the last section; an empty store leaves the
        // root with nothing inside.
        if (!open_element || section != previous) {
            if (open_element)
                text += QLatin1String("/>\n");
            text += QLatin1Char('<') + section + QLatin1Char('\n');
            previous = section;
            open_element = true;
        }
        text += QLatin1String("    ");
        append_escaped(text, entry_key.mid(colon + 1));
        text += QLatin1String("=\"");
        append_escaped(text, value);
        text += QLatin1String("\"\n");
    }
    if (open_element)
        text += QLatin1String("/>\n");
    text += QLatin1String("</INI>\n");
    return text.toUtf8();
}

void tcXmlIni::flush() {
    if (!m_modified)
        return;
    if (m_disabled) {
        // A disabled store has nothing to write, so its pending mark is simply dropped.
        m_modified = false;
        return;
    }
    QString why;
    if (tcXmlData2::save_file(m_path, to_xml(), m_private, &why) != 0) {
        tc_printf(PRINT_WARN, SOURCE, "settings not saved: cannot write %s (%s)\n",
                  m_path.toUtf8().constData(), why.toUtf8().constData());
        return;
    }
    m_modified = false;
}

void tcXmlIni::set_value(const QString& section, const QString& key, const QString& value) {
    m_modified = true;
    if (m_disabled)
        return;
    if (!is_section_name(section) || !is_xml_name(key)) {
        tc_printf(PRINT_WARN, SOURCE, "setting refused, not an XML name: \"%s\" \"%s\" in %s\n",
                  section.toUtf8().constData(), key.toUtf8().constData(),
                  m_path.toUtf8().constData());
        return;
    }
    m_entries[section + QLatin1Char(':') + key] = value;
}

// The result points into the map and holds only until the store is changed or reopened, so the
// getters copy or parse it at once. An entry with an empty text is still found; null means there
// is no entry.
const QString* tcXmlIni::find(const QString& section, const QString& key) const {
    if (m_disabled)
        return nullptr;
    const auto it = m_entries.find(section + QLatin1Char(':') + key);
    return it == m_entries.end() ? nullptr : &it->second;
}

void tcXmlIni::set_text(const QString& section, const QString& key, const char* value) {
    // A null text is stored as an empty value, so a later get_text returns an empty text and not
    // the default.
    set_value(section, key, QString::fromUtf8(value ? value : ""));
}

void tcXmlIni::set_text(const QString& section, const QString& key, const QString& value) {
    set_value(section, key, value);
}

void tcXmlIni::set_text(const QString& section, const QString& key, const tcGString& value) {
    set_value(section, key, value.to_qstring());
}

void tcXmlIni::set_int(const QString& section, const QString& key, int value) {
    set_value(section, key, QString::number(value));
}

void tcXmlIni::set_bool(const QString& section, const QString& key, bool value) {
    set_value(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void tcXmlIni::set_float(const QString& section, const QString& key, float value) {
    // Six decimals are kept: 0.1 is stored as "0.100000", and a value smaller than half a
    // millionth is stored as zero.
    set_value(section, key, QString::asprintf("%f", double(value)));
}

QString tcXmlIni::get_text(const QString& section, const QString& key, const QString& def) const {
    const QString* value = find(section, key);
    return value ? *value : def;
}

tcGString tcXmlIni::get_gstring(const QString& section, const QString& key,
                                const tcGString& def) const {
    const QString* value = find(section, key);
    return value ? tcGString(*value) : def;
}

void tcXmlIni::get_text(const QString& section, const QString& key, const char* def, char* buf,
                        size_t n) const {
    if (!buf || n == 0)
        return;
    const QString* value = find(section, key);
    const QByteArray bytes = value ? value->toUtf8() : QByteArray(def ? def : "");
    // One byte of n is kept for the terminator. With n = 4 and the text "ab" plus a two-byte
    // character, len starts at 3; bytes[3] is that character's second byte, so len drops to 2,
    // where the lead byte stops the loop and "ab" is copied.
    size_t len = std::min(size_t(bytes.size()), n - 1);
    if (len < size_t(bytes.size())) {
        // Back off to a character boundary rather than hand out half a UTF-8 sequence.
        while (len > 0 && (uchar(bytes[int(len)]) & 0xC0) == 0x80)
            --len;
    }
    std::memcpy(buf, bytes.constData(), len);
    buf[len] = '\0';
}

int tcXmlIni::get_int(const QString& section, const QString& key, int def) const {
    const QString* value = find(section, key);
    // The default stands in for a missing entry only; an entry without a number in it gives 0.
    return value ? parse_int(*value) : def;
}

bool tcXmlIni::get_bool(const QString& section, const QString& key, bool def) const {
    // Any non-zero number counts as true, while a stored word such as "true" parses to 0 and gives
    // false.
    return get_int(section, key, def ? 1 : 0) != 0;
}

float tcXmlIni::get_float(const QString& section, const QString& key, float def) const {
    const QString* value = find(section, key);
    return value ? float(parse_double(*value)) : def;
}
