/*
 * Turns preset files into settings records and back. Reading runs in a fixed order: the first line
 * is split in plain text, its signature picks the format, a binary body is deciphered, the body is
 * checked whole, and only then are values stored and the CRCs taken from the record. Writing
 * builds the same layout in memory, enciphers what follows the first line and hands the bytes to
 * tcXmlData2. Both sides depend on tcParamTable::presets(): the writer emits one record per row,
 * and the readers refuse a body that lacks one.
 */
#include "tcPresetFile.h"

#include "tcParamTable.h"
#include "tcRc4.h"
#include "tcSettings.h"
#include "tcXmlData2.h"

#include <QDateTime>
#include <QFile>
#include <cstring>
#include <vector>

const uint8_t tcPresetFile::DEFAULT_KEY[tcPresetFile::KEY_LEN] = {'S', 'v', 'N', '8',
                                                                  'p', 'K', '7'};

namespace {
struct tsHeader {
    QByteArray signature;
    QByteArray name;
    int body_start = -1; // offset after the first line's newline, -1 when there is none
    // The line ends within its 1023 characters and holds the two colons around the name.
    bool whole = false;
};

// The first line: at most 1023 characters, cut at CR or LF, split at its first two colons.
tsHeader split_header(const QByteArray& bytes) {
    // For "TARVEN N6 SG PRESET:Lead: \n" the newline is at offset 26, so body_start is 27 and name
    // is "Lead". The newline is sought in all the bytes, not just the first 1023, so an overlong
    // line still gets a body_start but is not whole.
    tsHeader h;
    const int nl = bytes.indexOf('\n');
    h.body_start = nl < 0 ? -1 : nl + 1;
    QByteArray line = bytes.left(tcPresetFile::MAX_HEADER_LINE);
    const int cut = line.indexOf('\n');
    if (cut >= 0)
        line.truncate(cut);
    const int cr = line.indexOf('\r');
    if (cr >= 0)
        line.truncate(cr);
    const int c1 = line.indexOf(':');
    if (c1 < 0) {
        // The signature is filled in even without a colon, so parse can tell a damaged preset (2)
        // from a file of another kind (1).
        h.signature = line;
        return h;
    }
    h.signature = line.left(c1);
    const int c2 = line.indexOf(':', c1 + 1);
    h.name = c2 < 0 ? line.mid(c1 + 1) : line.mid(c1 + 1, c2 - c1 - 1);
    // A newline at offset 1023 still passes, as exactly 1023 characters come before it.
    h.whole = c2 >= 0 && nl >= 0 && nl <= tcPresetFile::MAX_HEADER_LINE;
    return h;
}

// list holds signatures separated by semicolons. An entry must match in full and in case, so a
// longer or shorter signature is not taken for its neighbour.
bool signature_in(const QByteArray& signature, const char* list) {
    for (const QByteArray& entry : QByteArray(list).split(';')) {
        if (signature == entry)
            return true;
    }
    return false;
}

// Numbers are stored low byte first whatever the host: 0x34 0x12 reads as 0x1234.
uint16_t get_u16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t get_u32(const uint8_t* p) {
    // Each byte is widened before its shift, since p[3] << 24 on a plain int could run into the
    // sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put_u16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void put_u32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Stores one value read from a file into the record as a bulk write; unknown ids are ignored.
void store_value(tcSettings& record, uint16_t id, uint32_t raw) {
    switch (tcParamTable::presets().type(id)) {
    case PARAM_TYPE_FLOAT: {
        float x;
        std::memcpy(&x, &raw, sizeof x);
        record.set_float(id, x, SRC_BULK);
        break;
    }
    case PARAM_TYPE_INT:
        record.set_int(id, raw, SRC_BULK);
        break;
    case PARAM_TYPE_BOOL:
        record.set_bool(id, raw != 0, SRC_BULK);
        break;
    default:
        break;
    }
}

// The records of a binary body, checked whole before anything is stored: the block (and the
// map flag) complete, nothing but whole records after it, and a record for every preset
// parameter. A body cut short would otherwise leave the rest of a preset at its defaults.
bool binary_body_ok(const QByteArray& body, bool has_flag) {
    const int head = tcPresetFile::HEADER_BLOCK + (has_flag ? 2 : 0);
    const int n = body.size();
    // The length test must come first: 88 bytes against a head of 94 leave -6, and -6 % 6 is 0,
    // which would pass as whole records.
    if (n < head || (n - head) % tcPresetFile::RECORD_SIZE != 0)
        return false;
    const tcParamTable& table = tcParamTable::presets();
    std::vector<bool> seen(table.count(), false);
    uint32_t covered = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(body.constData());
    for (int pos = head; pos < n; pos += tcPresetFile::RECORD_SIZE) {
        const int at = table.index_of(get_u16(p + pos));
        // Unknown ids are passed over and a repeated id counts once, so covered reaches the
        // table's count only when every row was seen.
        if (at >= 0 && !seen[size_t(at)]) {
            seen[size_t(at)] = true;
            ++covered;
        }
    }
    return covered == table.count();
}

void read_binary_body(const QByteArray& body, bool has_flag, tcSettings* record,
                      tsPresetSummary& out) {
    // Needs a body that binary_body_ok has passed with the same has_flag, as the map flag at
    // offset 92 is read with no length check here. Records are stored in file order, so the last
    // of a repeated id wins.
    const auto* p = reinterpret_cast<const uint8_t*>(body.constData());
    const int n = body.size();
    int pos = tcPresetFile::HEADER_BLOCK;
    out.map_flag = 0;
    if (has_flag) {
        out.map_flag = get_u16(p + pos);
        pos += 2;
    }
    if (!record)
        return;
    for (; pos + tcPresetFile::RECORD_SIZE <= n; pos += tcPresetFile::RECORD_SIZE) {
        const uint16_t id = get_u16(p + pos);
        if (id != 0)
            store_value(*record, id, get_u32(p + pos + 2));
    }
}

// One line of the text format: id, value and optional text, colon-separated.
struct tsTextLine {
    uint16_t id = 0;
    QByteArray value;
};

// The lines of a text body, checked whole: every line an id and a value that reads as the
// parameter's type, and every preset parameter given.
bool text_body(const QByteArray& bytes, int start, std::vector<tsTextLine>* lines) {
    if (start < 0)
        return false;
    const tcParamTable& table = tcParamTable::presets();
    std::vector<bool> seen(table.count(), false);
    uint32_t covered = 0;
    for (const QByteArray& raw : bytes.mid(start).split('\n')) {
        const QByteArray line = raw.trimmed();
        // Blank lines are allowed, among them the empty piece that split yields after a final
        // newline.
        if (line.isEmpty())
            continue;
        // "12:0.5:Gain" gives id 12 and value "0.5"; whatever follows the second colon is ignored.
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 2)
            return false;
        bool ok = false;
        const uint id = fields[0].trimmed().toUInt(&ok);
        if (!ok || id > 0xFFFF)
            return false;
        const QByteArray value = fields[1].trimmed();
        const int at = table.index_of(uint16_t(id));
        // An unknown id is skipped before its value is looked at, so only the values of known
        // parameters can make the file damaged.
        if (id == 0 || at < 0)
            continue;
        // Only ok matters here; read_text_body repeats the same conversions later without checking
        // them. These use the C locale, so "0,5" is refused on every system, and a bool must be a
        // number, not a word.
        if (table.type(uint16_t(id)) == PARAM_TYPE_FLOAT)
            static_cast<void>(value.toFloat(&ok));
        else
            static_cast<void>(value.toLongLong(&ok));
        if (!ok)
            return false;
        if (!seen[size_t(at)]) {
            seen[size_t(at)] = true;
            ++covered;
        }
        lines->push_back({uint16_t(id), value});
    }
    return covered == table.count();
}

void read_text_body(const std::vector<tsTextLine>& lines, tcSettings* record) {
    if (!record)
        return;
    for (const tsTextLine& l : lines) {
        switch (tcParamTable::presets().type(l.id)) {
        case PARAM_TYPE_FLOAT:
            record->set_float(l.id, l.value.toFloat(), SRC_BULK);
            break;
        case PARAM_TYPE_INT:
            // Going through a 64-bit integer accepts both signed and unsigned spellings: "-1" and
            // "4294967295" both store 0xFFFFFFFF.
            record->set_int(l.id, uint32_t(l.value.toLongLong()), SRC_BULK);
            break;
        case PARAM_TYPE_BOOL:
            record->set_bool(l.id, l.value.toLongLong() != 0, SRC_BULK);
            break;
        default:
            break;
        }
    }
}
} // namespace

int tcPresetFile::parse(const QByteArray& bytes, tcSettings* record, tsPresetSummary& out,
                        const QByteArray& key, teFormat* format) {
    // Reset first, so that a failed parse does not leave an earlier preset's data in out.
    out.reset();
    if (format)
        *format = FORMAT_NONE;
    const tsHeader h = split_header(bytes);
    teFormat found = FORMAT_NONE;
    if (signature_in(h.signature, SIG_MAPFLAG))
        found = FORMAT_MAPFLAG;
    else if (signature_in(h.signature, SIG_PLAIN))
        found = FORMAT_PLAIN;
    else if (h.signature == SIG_TEXT)
        found = FORMAT_TEXT;
    if (found == FORMAT_NONE)
        return 1;
    // Set before the body is checked, so a caller learns the format of a damaged file too.
    if (format)
        *format = found;
    // A preset is taken whole or not at all: the record is not touched unless the header
    // and the body check out.
    if (!h.whole)
        return 2;
    std::vector<tsTextLine> lines;
    QByteArray body;
    if (found == FORMAT_TEXT) {
        if (!text_body(bytes, h.body_start, &lines))
            return 2;
    } else {
        // body is a copy of its own, so deciphering in place leaves the caller's bytes alone. RC4
        // keeps the length, so a wrong key passes the size tests and it is the id check in
        // binary_body_ok that has to catch it.
        body = bytes.mid(h.body_start);
        tcRc4 rc4(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
        rc4.transform(reinterpret_cast<uint8_t*>(body.data()), size_t(body.size()));
        if (!binary_body_ok(body, found == FORMAT_MAPFLAG))
            return 2;
    }
    out.set_name(h.name.left(tsPresetSummary::NAME_LEN).constData());
    out.map_flag = 0;
    if (found == FORMAT_TEXT)
        read_text_body(lines, record);
    else
        read_binary_body(body, found == FORMAT_MAPFLAG, record, out);
    // Must follow the storing of the values: the CRCs describe what the record now holds, not
    // anything kept in the file. Without a record these fields stay as reset left them.
    if (record) {
        out.valid = 1;
        const tsSettingsCrcs crcs = record->crcs();
        out.normal_crc = crcs.normal.crc;
        out.normal_count = uint16_t(crcs.normal.count);
        out.follow_crc = crcs.follow.crc;
        out.follow_count = int16_t(crcs.follow.count);
        out.secret_crc = crcs.secret.crc;
        out.secret_count = int16_t(crcs.secret.count);
        out.fourth_crc = 0;
        out.fourth_count = 0;
    }
    return 0;
}

int tcPresetFile::read_summary(const QString& path, tsPresetSummary& out, const QByteArray& key) {
    QByteArray bytes;
    if (tcXmlData2::read_file(path, bytes) != 0) {
        out.reset();
        return 1;
    }
    // With no record the body is still deciphered and checked in full, but nothing is stored.
    return parse(bytes, nullptr, out, key);
}

int tcPresetFile::read_preset(const QString& path, tcSettings& record, tsPresetSummary& out,
                              const QByteArray& key) {
    QByteArray bytes;
    if (tcXmlData2::read_file(path, bytes) != 0) {
        out.reset();
        return 1;
    }
    return parse(bytes, &record, out, key);
}

QByteArray tcPresetFile::to_bytes(const tsPresetSummary& summary, const tcSettings& record,
                                  teVariant variant, uint32_t time_s, const QByteArray& key) {
    char name[tsPresetSummary::NAME_LEN + 1];
    summary.name_text(name);
    // A line end inside the name would end the header line early.
    for (char& c : name) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    // The colon after the name is the second one split_header requires for a whole header.
    QByteArray out = QByteArray(SIG_MAPFLAG) + ":" + QByteArray(name) + ": \n";
    // Enciphering starts here; the header line stays plain so the format can be recognised before
    // a key is used.
    const int body_start = out.size();

    put_u32(out, time_s);
    // Both branches fill the 92-byte block: 4 + 4 + 4 + 80 for a package entry, 4 + 88 for a file.
    if (variant == VARIANT_PACKAGE_ENTRY) {
        put_u32(out, 0);
        put_u32(out, 0);
        out.append(QByteArray(80, char(0xFF)));
    } else {
        out.append(QByteArray(88, char(0xFF)));
    }
    put_u16(out,
            variant == VARIANT_PACKAGE_ENTRY ? tsPresetSummary::MAP_FACTORY : summary.map_flag);
    const tcParamTable& table = tcParamTable::presets();
    out.reserve(out.size() + int(table.count()) * 6);
    for (uint32_t i = 0; i < table.count(); ++i) {
        const PARAM_DEF& row = table.row(i);
        put_u16(out, row.id);
        uint32_t raw = 0;
        switch (row.type) {
        case PARAM_TYPE_FLOAT: {
            const float x = record.float_value(row.id);
            // Copies the bit pattern, not the number: 1.0f becomes 0x3F800000, and store_value
            // reverses this.
            std::memcpy(&raw, &x, sizeof raw);
            break;
        }
        case PARAM_TYPE_INT:
            raw = record.int_value(row.id);
            break;
        case PARAM_TYPE_BOOL:
            raw = record.bool_value(row.id) ? 1u : 0u;
            break;
        // A row of another type still gets a record, with value 0, because binary_body_ok wants
        // every id in the table.
        default:
            break;
        }
        put_u32(out, raw);
    }
    // Runs once everything is appended, as appending may move the buffer and the cipher must cover
    // the body in one pass.
    tcRc4 rc4(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
    rc4.transform(reinterpret_cast<uint8_t*>(out.data()) + body_start,
                  size_t(out.size() - body_start));
    return out;
}

bool tcPresetFile::write_preset(const QString& path, const tsPresetSummary& summary,
                                const tcSettings& record, const QByteArray& key, QString* why) {
    const uint32_t now = uint32_t(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFFu);
    // VARIANT_FILE keeps the summary's own map flag.
    const QByteArray bytes = to_bytes(summary, record, VARIANT_FILE, now, key);
    return tcXmlData2::save_file(path, bytes, false, why) == 0;
}
