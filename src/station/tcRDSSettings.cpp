/*
 * Holds the encoder settings in memory and in an XML file. On loading, the grammar tables route
 * elements and attributes to handlers; basic values go straight into the fields, while data sets
 * and UDP units are gathered in m_rd_ds and m_rd_udp and copied over when their element ends. On
 * saving, document() renders the fields under the lock and write() stores the text, called by the
 * timer or the destructor when the dirty flag is set. Code that edits a field has to call
 * set_dirty() itself, since loading and set_defaults() do not.
 */
#include "tcRDSSettings.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const tcRDSSettings::FILE_NAME = "n8pro_rdssettings.xml";
// These texts are what the file stores, and format_index() matches them exactly. A file holding a
// name that is no longer listed loads as entry 0.
const char* const tcRDSSettings::FORMAT_NAMES[4] = {"UECP STRICT", "UECP UNPACKED", "TEXT PS",
                                                    "TEXT RT"};

namespace {
// Parser states, numbered from 1 because 0 is the state outside the root element in k_states.
enum {
    S_ROOT = 1,
    S_BASIC,
    S_DATASET,
    S_UDPRX,
};
// Tags that tell a shared attribute handler which attribute it was given. A new attribute needs a
// tag, a table row, a case in the handler and a place in the written text.
enum {
    A_ENABLED = 1,
    A_DATASET,
    A_LEVEL,
    A_MF,
    A_COUNTRY,
    A_CC,
    A_ECC,
    A_CLKT,
    A_UECP_SITE,
    A_UECP_ENC,
    A_DSN,
    A_PI,
    A_AF,
    A_PTY,
    A_DPTY,
    A_TADV,
    A_TPRG,
    A_MUSP,
    A_STMN,
    A_COMP,
    A_PS,
    A_DPSR,
    A_DPS,
    A_RT,
    A_TRT,
    A_UNIT,
    A_ENABLE,
    A_PORT,
    A_FORMAT,
};

// A whole number in the given base; false (and *out untouched) when the text is not one, so
// that a malformed attribute keeps the value it had.
bool parse_long(const char* text, int base, long* out) {
    if (!text)
        return false;
    // Blanks are skipped before the empty test so that text made only of blanks is refused instead
    // of read as 0.
    while (*text == ' ')
        ++text;
    if (!*text)
        return false;
    char* end = nullptr;
    // strtol() reports overflow only through errno and never resets it, so a stale value would
    // make a good number fail.
    errno = 0;
    const long v = std::strtol(text, &end, base);
    while (end && *end == ' ')
        ++end;
    // With no digits at all, end still points at the first character, so this one test refuses
    // both "abc" and "12x".
    if (errno != 0 || !end || *end)
        return false;
    *out = v;
    return true;
}

// A number other than 0 counts as true; text such as "yes" is not a number and leaves *out as it
// was.
void read_flag(const char* text, bool* out) {
    long v;
    if (parse_long(text, 10, &v))
        *out = v != 0;
}

QByteArray flag(bool b) {
    return b ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QByteArray hex(unsigned v, int width) {
    return QByteArray::number(v, 16).toUpper().rightJustified(width, '0');
}
} // namespace

// The file grammar; a friend so that its rows may name the private handlers.
struct tsRDSGrammar {
    using M = tcRDSSettings;
    static const tsXmlAttrRow k_basic_attrs[];
    static const tsXmlAttrRow k_dataset_attrs[];
    static const tsXmlAttrRow k_udprx_attrs[];
    static const tsXmlElemRow k_doc_children[];
    static const tsXmlElemRow k_root_children[];
    static const tsXmlElemRow k_no_children[];
    static const tsXmlStateRow k_states[];
};

// Each row goes to the same handler and differs only in its tag. The null row ends the table, so
// new rows go above it.
const tsXmlAttrRow tsRDSGrammar::k_basic_attrs[] = {
    {"enabled", A_ENABLED, M::xml_attr<&M::on_basic_attr>},
    {"dataset", A_DATASET, M::xml_attr<&M::on_basic_attr>},
    {"level", A_LEVEL, M::xml_attr<&M::on_basic_attr>},
    {"country", A_COUNTRY, M::xml_attr<&M::on_basic_attr>},
    {"CC", A_CC, M::xml_attr<&M::on_basic_attr>},
    {"ECC", A_ECC, M::xml_attr<&M::on_basic_attr>},
    {"MF", A_MF, M::xml_attr<&M::on_basic_attr>},
    {"CLKT", A_CLKT, M::xml_attr<&M::on_basic_attr>},
    {"uecp_site", A_UECP_SITE, M::xml_attr<&M::on_basic_attr>},
    {"uecp_enc", A_UECP_ENC, M::xml_attr<&M::on_basic_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsRDSGrammar::k_dataset_attrs[] = {
    {"dsn", A_DSN, M::xml_attr<&M::on_dataset_attr>},
    {"PI", A_PI, M::xml_attr<&M::on_dataset_attr>},
    {"PTY", A_PTY, M::xml_attr<&M::on_dataset_attr>},
    {"DPTY", A_DPTY, M::xml_attr<&M::on_dataset_attr>},
    {"TADV", A_TADV, M::xml_attr<&M::on_dataset_attr>},
    {"TPRG", A_TPRG, M::xml_attr<&M::on_dataset_attr>},
    {"MUSP", A_MUSP, M::xml_attr<&M::on_dataset_attr>},
    {"STMN", A_STMN, M::xml_attr<&M::on_dataset_attr>},
    {"COMP", A_COMP, M::xml_attr<&M::on_dataset_attr>},
    {"AF", A_AF, M::xml_attr<&M::on_dataset_attr>},
    {"PS", A_PS, M::xml_attr<&M::on_dataset_attr>},
    {"DPS", A_DPS, M::xml_attr<&M::on_dataset_attr>},
    {"DPSR", A_DPSR, M::xml_attr<&M::on_dataset_attr>},
    {"RT", A_RT, M::xml_attr<&M::on_dataset_attr>},
    {"TRT", A_TRT, M::xml_attr<&M::on_dataset_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsRDSGrammar::k_udprx_attrs[] = {
    {"unit", A_UNIT, M::xml_attr<&M::on_udprx_attr>},
    {"enable", A_ENABLE, M::xml_attr<&M::on_udprx_attr>},
    {"port", A_PORT, M::xml_attr<&M::on_udprx_attr>},
    {"format", A_FORMAT, M::xml_attr<&M::on_udprx_attr>},
    {nullptr, 0, nullptr}};
const tsXmlElemRow tsRDSGrammar::k_doc_children[] = {
    {"rdssettings", nullptr, M::xml_start<&M::on_root>}, {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsRDSGrammar::k_root_children[] = {
    {"basic", k_basic_attrs, M::xml_start<&M::on_basic>},
    {"dataset", k_dataset_attrs, M::xml_start<&M::on_dataset>},
    {"udprx", k_udprx_attrs, M::xml_start<&M::on_udprx>},
    {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsRDSGrammar::k_no_children[] = {{nullptr, nullptr, nullptr}};
// The inner elements allow no children. S_BASIC has no end handler because its attributes are
// stored as they arrive, whereas the data set and UDP rows need one to copy the gathered element.
const tsXmlStateRow tsRDSGrammar::k_states[] = {
    {0, k_doc_children, nullptr},
    {S_ROOT, k_root_children, nullptr},
    {S_BASIC, k_no_children, nullptr},
    {S_DATASET, k_no_children, M::xml_end<&M::end_dataset>},
    {S_UDPRX, k_no_children, M::xml_end<&M::end_udprx>},
    {-1, nullptr, nullptr},
};

tcRDSSettings::tcRDSSettings(const QString& path, bool autosave, QObject* parent)
    : tcXmlData2(path.toUtf8().constData(), parent), m_path(path), m_autosave(autosave) {
    // Defaults come first so that whatever the file leaves out still has a value.
    set_defaults();
    if (!m_path.isEmpty() && QFileInfo::exists(m_path)) {
        QByteArray bytes;
        // A missing or unreadable file leaves the defaults; a broken one keeps what was read.
        if (read_file(m_path, bytes) == 0)
            load_document(bytes);
    }
    m_timer.setInterval(SAVE_PERIOD_MS);
    connect(&m_timer, &QTimer::timeout, this, &tcRDSSettings::slot_save_tick);
    // Without autosave the timer never starts, and the file changes only when write() is called.
    if (m_autosave && !m_path.isEmpty())
        m_timer.start();
}

tcRDSSettings::~tcRDSSettings() {
    QString why;
    // No further tick will come to retry a failed write, so the reason goes to the log here.
    if (m_autosave && !m_path.isEmpty() && m_dirty.load() && write(&why) != 0)
        qWarning("RDS settings not saved to %s: %s", qUtf8Printable(m_path), qUtf8Printable(why));
}

void tcRDSSettings::set_defaults() {
    tcMutexLocker guard(m_lock);
    basic = tsRDSBasic();
    for (tsRDSDataSet& ds : datasets)
        ds = tsRDSDataSet();
    for (int i = 0; i < NUM_UDP_UNITS; ++i) {
        udp[size_t(i)] = tsRDSUdpRx();
        // The units get different ports, 30001 to 30004, instead of the single default in the
        // struct.
        udp[size_t(i)].port = uint16_t(30001 + i);
    }
}

int tcRDSSettings::load_document(const QByteArray& bytes) {
    // Held for the whole parse: the handlers touch the fields without locking, and other threads
    // that take the lock cannot see half-loaded settings.
    tcMutexLocker guard(m_lock);
    return load(bytes);
}

const tsXmlStateRow* tcRDSSettings::state_table() const {
    return tsRDSGrammar::k_states;
}

void tcRDSSettings::on_root(const char*, const char**) {
    set_state(S_ROOT);
}

void tcRDSSettings::on_basic(const char*, const char**) {
    set_state(S_BASIC);
}

// Runs under the lock taken by load_document(). A value that fails to parse leaves the field
// alone.
void tcRDSSettings::on_basic_attr(const char* value, int tag) {
    long v;
    switch (tag) {
    case A_ENABLED:
        read_flag(value, &basic.enabled);
        break;
    case A_DATASET:
        // The file counts from 1 and the field from 0: "7" is stored as 6, "0" as 0 and "300" as
        // 252. Clamping before the cast keeps large numbers from wrapping.
        if (parse_long(value, 10, &v))
            basic.dataset = uint16_t(std::clamp(v, 1L, long(NUM_DATASETS)) - 1);
        break;
    case A_LEVEL: {
        bool ok = false;
        const double d = QByteArray(value).trimmed().toDouble(&ok);
        if (ok)
            basic.level = float(d);
        break;
    }
    case A_COUNTRY:
        basic.country = QString::fromUtf8(value);
        break;
    case A_CC:
        // Hexadecimal, and only the low four bits are kept: "1F" is stored as F.
        if (parse_long(value, 16, &v))
            basic.CC = uint8_t(v & 0x0F);
        break;
    case A_ECC:
        if (parse_long(value, 16, &v))
            basic.ECC = uint8_t(v);
        break;
    case A_MF:
        basic.MF = QString::fromUtf8(value);
        break;
    case A_CLKT:
        read_flag(value, &basic.CLKT);
        break;
    case A_UECP_SITE:
        // Lists are cleaned on loading too, so one edited by hand follows the same limits and
        // duplicate rules.
        basic.uecp_site = normalise_uecp_list(QString::fromUtf8(value), UECP_SITE_LIMIT);
        break;
    case A_UECP_ENC:
        basic.uecp_enc = normalise_uecp_list(QString::fromUtf8(value), UECP_ENC_LIMIT);
        break;
    default:
        break;
    }
}

// Clears the gathered set before its attributes arrive, so nothing leaks over from the previous
// element; -1 marks that no number has been read yet.
void tcRDSSettings::on_dataset(const char*, const char**) {
    set_state(S_DATASET);
    m_rd_ds = tsRDSDataSet();
    m_rd_dsn = -1;
}

void tcRDSSettings::on_dataset_attr(const char* value, int tag) {
    long v;
    tsRDSDataSet& ds = m_rd_ds;
    switch (tag) {
    case A_DSN:
        // An out-of-range number is pulled to the nearest end, not refused: "300" addresses the
        // last set, index 252.
        if (parse_long(value, 10, &v))
            m_rd_dsn = int(std::clamp(v, 1L, long(NUM_DATASETS)) - 1);
        break;
    case A_PI:
        if (parse_long(value, 16, &v))
            ds.PI = uint16_t(v);
        break;
    case A_PTY:
        // A type without a name would leave the screens nothing to show.
        if (parse_long(value, 10, &v) && v >= 0 && v <= MAX_PTY)
            ds.PTY = uint8_t(v);
        break;
    case A_DPTY:
        read_flag(value, &ds.DPTY);
        break;
    case A_TADV:
        read_flag(value, &ds.TADV);
        break;
    case A_TPRG:
        read_flag(value, &ds.TPRG);
        break;
    case A_MUSP:
        read_flag(value, &ds.MUSP);
        break;
    case A_STMN:
        read_flag(value, &ds.STMN);
        break;
    case A_COMP:
        read_flag(value, &ds.COMP);
        break;
    case A_AF:
        ds.AF = QString::fromUtf8(value);
        break;
    case A_PS:
        ds.PS = QString::fromUtf8(value);
        break;
    case A_DPS:
        ds.DPS = QString::fromUtf8(value);
        break;
    case A_DPSR:
        // Pulled into 4 to 7, so "9" is stored as 7; text that is not a number keeps the default
        // of 5.
        if (parse_long(value, 10, &v))
            ds.DPSR = int(std::clamp(v, 4L, 7L));
        break;
    case A_RT:
        ds.RT = QString::fromUtf8(value);
        break;
    case A_TRT:
        ds.TRT = QString::fromUtf8(value);
        break;
    default:
        break;
    }
}

// Replaces the stored set as a whole: an attribute missing from the element takes its struct
// default, not the value held before. If a number occurs twice, the later element wins.
void tcRDSSettings::end_dataset() {
    // Without a number there is no data set it could belong to.
    if (m_rd_dsn >= 0 && m_rd_dsn < NUM_DATASETS)
        datasets[size_t(m_rd_dsn)] = m_rd_ds;
}

void tcRDSSettings::on_udprx(const char*, const char**) {
    set_state(S_UDPRX);
    m_rd_udp = tsRDSUdpRx();
    m_rd_unit = -1;
}

void tcRDSSettings::on_udprx_attr(const char* value, int tag) {
    long v;
    switch (tag) {
    case A_UNIT:
        // Unlike a data-set number, a unit outside 1 to 4 is not clamped. It leaves m_rd_unit at
        // -1, and end_udprx() then drops the element.
        if (parse_long(value, 10, &v) && v >= 1 && v <= NUM_UDP_UNITS)
            m_rd_unit = int(v - 1);
        break;
    case A_ENABLE:
        read_flag(value, &m_rd_udp.enable);
        break;
    case A_PORT:
        // Checked before the cast, as 65536 would otherwise wrap to port 0.
        if (parse_long(value, 10, &v) && v >= 0 && v <= 65535)
            m_rd_udp.port = uint16_t(v);
        break;
    case A_FORMAT:
        // An unknown name gives -1, which is raised to 0 so that the field stays a valid index
        // into FORMAT_NAMES.
        m_rd_udp.format = std::max(0, format_index(QString::fromUtf8(value)));
        break;
    default:
        break;
    }
}

void tcRDSSettings::end_udprx() {
    if (m_rd_unit >= 0 && m_rd_unit < NUM_UDP_UNITS)
        udp[size_t(m_rd_unit)] = m_rd_udp;
}

// The comparison is exact, including case and blanks.
int tcRDSSettings::format_index(const QString& name) {
    for (int i = 0; i < 4; ++i) {
        if (name == QLatin1String(FORMAT_NAMES[i]))
            return i;
    }
    return -1;
}

// Forces the entries into 87.6 to 107.9 without dropping or sorting them: "88.1 120 x" becomes
// "88.1 107.9 87.6". An entry already in range keeps its text as typed.
QString tcRDSSettings::normalise_freq_list(const QString& text) {
    QStringList parts = text.split(QLatin1Char(' '));
    for (QString& p : parts) {
        const double v = p.toDouble(); // not a number reads as 0, so below the band
        if (v < 87.6)
            p = QStringLiteral("87.6");
        else if (v > 107.9)
            p = QStringLiteral("107.9");
    }
    return parts.join(QLatin1Char(' '));
}

// Keeps the first occurrence of each valid number in the order given; limit itself is excluded.
// With limit 64, "5 3 5 64 x" becomes "5 3", and "5 0 7" becomes "0".
QString tcRDSSettings::normalise_uecp_list(const QString& text, unsigned limit) {
    std::vector<unsigned> kept;
    for (const QString& p : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        // toUShort() also refuses negative numbers and those above 65535, so they are dropped like
        // any other bad entry.
        const unsigned v = p.toUShort(&ok);
        if (!ok || v >= limit || std::find(kept.begin(), kept.end(), v) != kept.end())
            continue;
        kept.push_back(v);
    }
    // Address 0 reaches every site (encoder): no other entry means anything beside it.
    if (std::find(kept.begin(), kept.end(), 0u) != kept.end())
        return QStringLiteral("0");
    QStringList out;
    for (unsigned v : kept)
        out << QString::number(v);
    return out.join(QLatin1Char(' '));
}

// Makes text fit for an attribute value in double quotes, which is why the apostrophe needs no
// escape. Text from the user has to pass through here before it is written.
QByteArray tcRDSSettings::escape(const QString& text) {
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // A parser turns raw tabs and line ends inside attribute values into blanks.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        // Bytes of multi-byte UTF-8 characters are negative where char is signed; the cast to
        // uint8_t keeps them from being dropped as control characters.
        default:
            // XML cannot carry the other control characters at all, not even as references:
            // one of them would make the whole file unreadable.
            if (uint8_t(c) >= 0x20)
                out += c;
            break;
        }
    }
    return out;
}

// The declared encoding matches the UTF-8 that escape() produces. The root element opened here is
// closed by document_tail().
QByteArray tcRDSSettings::document_head() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<rdssettings>\n");
}

QByteArray tcRDSSettings::document_tail() {
    return QByteArrayLiteral("</rdssettings>\n");
}

// The set does not know its own number, so the caller passes it and can write a set under a
// different one. Attribute names must match k_dataset_attrs, or the value is lost on the next
// load. PI is padded to four digits: 0x1A is written as 001A.
QByteArray tcRDSSettings::dataset_line(const tsRDSDataSet& ds, int dsn1) {
    QByteArray l = "  <dataset dsn=\"" + QByteArray::number(dsn1) + "\" PI=\"" + hex(ds.PI, 4) +
                   "\" PTY=\"" + QByteArray::number(ds.PTY) + "\" DPTY=\"" + flag(ds.DPTY) +
                   "\" TADV=\"" + flag(ds.TADV) + "\" TPRG=\"" + flag(ds.TPRG) + "\" MUSP=\"" +
                   flag(ds.MUSP) + "\" STMN=\"" + flag(ds.STMN) + "\" COMP=\"" + flag(ds.COMP) +
                   "\" AF=\"" + escape(ds.AF) + "\" PS=\"" + escape(ds.PS) + "\" DPS=\"" +
                   escape(ds.DPS) + "\" DPSR=\"" + QByteArray::number(unsigned(ds.DPSR)) +
                   "\" RT=\"" + escape(ds.RT) + "\" TRT=\"" + escape(ds.TRT) + "\"/>\n";
    return l;
}

// Takes the lock itself and holds it throughout, so the text shows all fields at one moment.
// Data-set and unit numbers are written from 1, matching the subtraction done on loading.
QByteArray tcRDSSettings::document() {
    tcMutexLocker guard(m_lock);
    QByteArray out = document_head();
    const tsRDSBasic& b = basic;
    // Numbers through QByteArray: the C library's printf would follow the user's locale.
    out += "  <basic enabled=\"" + flag(b.enabled) + "\" dataset=\"" +
           QByteArray::number(b.dataset + 1) + "\" level=\"" +
           QByteArray::number(double(b.level), 'f', 1) + "\" country=\"" + escape(b.country) +
           "\" CC=\"" + QByteArray::number(b.CC, 16).toUpper() + "\" ECC=\"" +
           QByteArray::number(b.ECC, 16).toUpper() + "\" MF=\"" + escape(b.MF) + "\" CLKT=\"" +
           flag(b.CLKT) + "\"\n";
    out +=
        "    uecp_site=\"" + escape(b.uecp_site) + "\" uecp_enc=\"" + escape(b.uecp_enc) + "\"/>\n";
    for (int i = 0; i < NUM_DATASETS; ++i)
        out += dataset_line(datasets[size_t(i)], i + 1);
    for (int i = 0; i < NUM_UDP_UNITS; ++i) {
        const tsRDSUdpRx& u = udp[size_t(i)];
        // The field is a public int, so an index outside the table is written as entry 0 instead
        // of reading past the array.
        const int f = u.format >= 0 && u.format < 4 ? u.format : 0;
        out += "  <udprx unit=\"" + QByteArray::number(i + 1) + "\" enable=\"" + flag(u.enable) +
               "\" port=\"" + QByteArray::number(u.port) + "\" format=\"" +
               escape(QLatin1String(FORMAT_NAMES[f])) + "\"/>\n";
    }
    out += document_tail();
    return out;
}

int tcRDSSettings::write(QString* why) {
    // Cleared before the snapshot: an edit made after document() has run sets the flag again and
    // is saved by the next tick. Clearing it after the save would lose that edit.
    m_dirty.store(false);
    // The lock is free again once the text is built, so other threads do not wait for the disk.
    const QByteArray bytes = document();
    QString reason;
    if (save_file(m_path, bytes, false, &reason) != 0) {
        // Nothing entered is lost: the change stays pending and the next tick tries again.
        m_dirty.store(true);
        if (why)
            *why = reason;
        // The change stays pending, so a lasting fault fails again on each tick; this flag keeps
        // the signal from being repeated. *why is filled in every time.
        if (!m_write_failing) {
            m_write_failing = true;
            emit sig_write_failed(m_path, reason);
        }
        return -1;
    }
    // A success arms the signal again for the next run of failures.
    m_write_failing = false;
    return 0;
}

// Several edits between two ticks end up in one write, and a tick without changes leaves the file
// alone.
void tcRDSSettings::slot_save_tick() {
    if (m_dirty.load())
        write();
}
