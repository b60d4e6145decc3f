/*
 * Checks, reads and writes the line-based upgrade script: a header line, then blocks that open
 * with a bare keyword and close with "/KEYWORD:" and the CRC-32 of their content. validate() walks
 * the whole device and reports the line where it stopped; parse() then turns the same text into
 * blobs and steps without checking any sum again, so it must be given a validated device set back
 * to its start. Both passes share the line reader and keyword matching, and must agree on which
 * blocks create a blob. The writers at the end produce blocks in the form validate() accepts.
 */
#include "tcLbnScript.h"

#include "tcCrc32.h"

#include <cstring>

namespace {

struct tsKeyword {
    const char* name;
    teLbnStep step; // LBN_STEP_CONNECT for a BLOB (no step)
};

// FDEL is checked like every other block: a path that decides what gets deleted must not pass
// unverified.
constexpr tsKeyword KEYWORDS[] = {
    {"BLOB", LBN_STEP_CONNECT}, {"MKDIR", LBN_STEP_MKDIR}, {"RMDIR", LBN_STEP_RMDIR},
    {"CHMOD", LBN_STEP_CHMOD},  {"EXEC", LBN_STEP_EXEC},   {"REBOOT", LBN_STEP_REBOOT},
    {"MSG", LBN_STEP_MSG},      {"DELAY", LBN_STEP_DELAY}, {"FDEL", LBN_STEP_FDEL},
    {"SAVE", LBN_STEP_SAVE},    {"FPUT", LBN_STEP_FPUT},   {"FGET", LBN_STEP_FGET},
    {"FEDIT", LBN_STEP_FEDIT},
};
constexpr int NO_KEYWORD = -1;

// The match is exact and case-sensitive: "MKDIR" opens a block, "mkdir" or "MKDIR " does not.
int keyword_of(const QByteArray& line) {
    for (int i = 0; i < int(std::size(KEYWORDS)); ++i)
        if (line == KEYWORDS[i].name)
            return i;
    return NO_KEYWORD;
}

bool is_reboot(int k) {
    return k >= 0 && KEYWORDS[k].step == LBN_STEP_REBOOT;
}
// Relies on BLOB being the first row of KEYWORDS; keep it there when adding keywords.
bool is_blob(int k) {
    return k == 0;
}

// The keyword an end line names ("/MKDIR:..." or "/REBOOT"), or NO_KEYWORD.
int end_keyword_of(const QByteArray& line) {
    if (!line.startsWith('/'))
        return NO_KEYWORD;
    for (int i = 0; i < int(std::size(KEYWORDS)); ++i) {
        const int n = int(std::strlen(KEYWORDS[i].name));
        // The length test comes first so that memcmp never reads past the end of a short line.
        if (line.size() < n + 1 || std::memcmp(line.constData() + 1, KEYWORDS[i].name, n) != 0)
            continue;
        // REBOOT carries no sum and must match completely, while the others need a colon right
        // after the name: in "/MSG:1234" n is 3 and the colon is at index 4. The digits are not
        // looked at here; validate() compares them.
        if (is_reboot(i) ? line.size() == n + 1 : line.size() > n + 1 && line[n + 1] == ':')
            return i;
    }
    return NO_KEYWORD;
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
    if (c <= '9')
        return c - '0';
    // Setting bit 0x20 folds upper case to lower: 'B' (0x42) becomes 'b' (0x62), giving 11. Valid
    // only for characters that passed is_hex().
    return (c | 0x20) - 'a' + 10;
}

// Reads one line without its line end (LF, or CR LF as in text mode). Returns false at the end
// of the device; *too_long is set for a line longer than MAX_LINE.
bool read_line(QIODevice& dev, QByteArray* line, bool* too_long) {
    *too_long = false;
    line->resize(0); // keeps the capacity: one allocation serves many lines
    if (dev.atEnd())
        return false;
    // In pieces, so that no line costs more memory than it has bytes (up to the limit).
    char buf[16384];
    while (true) {
        // readLine() stores at most one byte less than the buffer size, so a longer line arrives
        // in several pieces and only the last one ends in a line feed.
        const qint64 n = dev.readLine(buf, sizeof buf);
        if (n <= 0)
            break;
        line->append(buf, int(n));
        if (buf[n - 1] == '\n')
            break;
        if (line->size() > tcLbnScript::MAX_LINE) {
            *too_long = true;
            // The rest of the line is still unread, so the caller has to stop here; another call
            // would take the remainder for a new line.
            return true;
        }
    }
    if (line->endsWith('\n')) {
        line->chop(1);
        if (line->endsWith('\r'))
            line->chop(1);
    }
    return true;
}

// Turns a device position into percentages and calls back only when one of them changes, so it can
// be fed after every line. It keeps a reference to the callback, which must outlive it. At
// position 100 of 200, validation (base 1) reports run 17 and step 50; parsing (base 33) reports
// run 49 and passes -1 as the step, because its step value is never updated.
class tcProgress {
public:
    // An empty or unknown size becomes 1 to avoid a division by zero.
    tcProgress(const tcLbnScript::tProgress& cb, qint64 size, int run_base, bool step)
        : m_cb(cb), m_size(size > 0 ? size : 1), m_run_base(run_base), m_step(step) {}
    void at(qint64 pos) {
        if (!m_cb)
            return;
        const int run = clamp(pos * 33 / m_size + m_run_base);
        const int step = m_step ? clamp(pos * 100 / m_size) : m_last_step;
        if (run != m_last_run || step != m_last_step) {
            m_last_run = run;
            m_last_step = step;
            m_cb(run, step);
        }
    }

private:
    static int clamp(qint64 v) { return int(v < 0 ? 0 : v > 100 ? 100 : v); }
    const tcLbnScript::tProgress& m_cb;
    qint64 m_size;
    int m_run_base;
    bool m_step;
    int m_last_run = -1;
    int m_last_step = -1;
};

} // namespace

QByteArray tcLbnScript::end_line(const QByteArray& keyword, uint32_t crc) {
    // Padded to eight upper-case digits: MSG with 0x1A2B gives "/MSG:00001A2B". validate()
    // compares the whole line, so lower-case digits or a missing zero make a script invalid.
    return "/" + keyword + ":" + QByteArray::number(crc, 16).toUpper().rightJustified(8, '0');
}

tsLbnValidation tcLbnScript::validate(QIODevice& dev, const QByteArray& header,
                                      const std::atomic<bool>* abort, const tProgress& progress) {
    tsLbnValidation v;
    tcProgress prog(progress, dev.size(), 1, true);
    QByteArray line;
    bool too_long = false;
    qint64 lineno = 1;
    if (!read_line(dev, &line, &too_long) || too_long || line != header) {
        v.line = 1;
        return v;
    }
    prog.at(dev.pos());
    int open = NO_KEYWORD;
    uint32_t crc = 0;
    bool has_content = false;
    int blobs = 0; // blocks so far that created a blob
    while (true) {
        // Checked once per line, so a cancel takes effect at the next line.
        if (abort && abort->load()) {
            v.result = tsLbnValidation::ABORTED;
            v.line = lineno;
            return v;
        }
        if (!read_line(dev, &line, &too_long))
            break;
        ++lineno;
        v.line = lineno;
        if (too_long)
            return v;
        const int kw = keyword_of(line);
        if (kw != NO_KEYWORD) {
            // Blocks do not nest, so a content line that equals a keyword also makes the script
            // invalid.
            if (open != NO_KEYWORD)
                return v;
            // SAVE and FPUT send the latest blob: without one the script is broken.
            const teLbnStep step = KEYWORDS[kw].step;
            if ((step == LBN_STEP_SAVE || step == LBN_STEP_FPUT) && blobs == 0)
                return v;
            // FGET and FEDIT count as well, since parse() gives each of them a blob of its own; a
            // later SAVE or FPUT may refer to it.
            if (is_blob(kw) || step == LBN_STEP_FGET || step == LBN_STEP_FEDIT)
                ++blobs;
            open = kw;
            crc = 0;
            has_content = false;
        } else if (const int end = end_keyword_of(line); end != NO_KEYWORD) {
            // Catches both an end line with no open block and one that names a different keyword.
            if (end != open)
                return v;
            if (!is_reboot(open)) {
                if (KEYWORDS[open].step == LBN_STEP_CHMOD && !has_content)
                    return v;
                if (line != end_line(KEYWORDS[open].name, crc))
                    return v;
            }
            open = NO_KEYWORD;
        } else if (open != NO_KEYWORD && !is_reboot(open)) {
            if (is_blob(open)) {
                // Every pair must be a byte; the single trailing character is dropped.
                for (int i = 0; i + 1 < line.size(); i += 2)
                    if (!is_hex(line[i]) || !is_hex(line[i + 1]))
                        return v;
            }
            // The sum runs over the text of the lines without their line ends, so LF and CR LF
            // files give the same value. For a BLOB it covers the hex characters, not the decoded
            // bytes.
            crc = tcCrc32::calc(line.constData(), size_t(line.size()), crc);
            has_content = true;
        }
        prog.at(dev.pos());
    }
    // A file that ends inside an open block was cut short.
    if (!dev.atEnd() || open != NO_KEYWORD) {
        v.line = lineno;
        return v;
    }
    v.result = tsLbnValidation::VALID;
    v.line = 0;
    return v;
}

// Decodes pairs of hex digits: "0AFF3" gives the bytes 0x0A and 0xFF, and the odd last character
// is dropped. A pair that is not hex becomes a zero byte, which keeps the following bytes in
// place.
QByteArray tcLbnScript::blob_bytes(const QByteArray& line) {
    QByteArray out;
    out.reserve(line.size() / 2);
    for (int i = 0; i + 1 < line.size(); i += 2) {
        const char a = line[i], b = line[i + 1];
        out.append(is_hex(a) && is_hex(b) ? char(hex_value(a) << 4 | hex_value(b)) : '\0');
    }
    return out;
}

void tcLbnScript::parse(QIODevice& dev, QVector<QByteArray>* blobs, QVector<tsLbnStep>* steps,
                        const tProgress& progress, const std::function<void(int)>& on_blob) {
    tcProgress prog(progress, dev.size(), 33, false);
    QByteArray line;
    bool too_long = false;
    // Every script is framed by a connect step and a closing disconnect step that have no block in
    // the file. A blob index of -1 means that the step uses none.
    steps->append(tsLbnStep{LBN_STEP_CONNECT, {}, -1, false});
    if (!read_line(dev, &line, &too_long)) // the header
        return;
    // Index of the latest blob. It counts from the start of the list, so blobs must be empty on
    // entry.
    int blob = -1;
    int open = NO_KEYWORD;
    QStringList content;
    while (read_line(dev, &line, &too_long)) {
        if (too_long)
            break;
        prog.at(dev.pos());
        if (open == NO_KEYWORD) {
            open = keyword_of(line);
            content.clear();
            if (open == NO_KEYWORD)
                continue;
            if (is_blob(open)) {
                ++blob;
                blobs->append(QByteArray());
                // Reported for BLOB blocks only, not for the entries that FGET and FEDIT add.
                if (on_blob)
                    on_blob(blob);
            }
            continue;
        }
        // Anything but the matching end line is content: hex for a BLOB, UTF-8 text for a step,
        // dropped for REBOOT.
        if (end_keyword_of(line) != open) {
            if (is_blob(open))
                (*blobs)[blob].append(blob_bytes(line));
            else if (!is_reboot(open))
                content.append(QString::fromUtf8(line));
            continue;
        }
        const teLbnStep kind = KEYWORDS[open].step;
        open = NO_KEYWORD;
        if (kind == LBN_STEP_CONNECT) // a BLOB: data only
            continue;
        tsLbnStep step{kind, content, -1, false};
        // The new entry must be added before the index is assigned below, so that FGET and FEDIT
        // get their own blob while SAVE and FPUT get the latest. The sequence BLOB, SAVE, FGET,
        // FPUT yields the indexes 0 for SAVE and 1 for both FGET and FPUT.
        if (kind == LBN_STEP_FGET || kind == LBN_STEP_FEDIT) {
            ++blob;
            blobs->append(QByteArray());
        }
        if (kind == LBN_STEP_SAVE || kind == LBN_STEP_FPUT || kind == LBN_STEP_FGET ||
            kind == LBN_STEP_FEDIT)
            step.blob = blob;
        steps->append(step);
    }
    steps->append(tsLbnStep{LBN_STEP_DISCONNECT, {}, -1, false});
}

QByteArray tcLbnScript::header_line(const QByteArray& header) {
    return header + "\n";
}

// The lines must hold no line feed and must not equal a keyword or an end line, or validate()
// rejects the result. Without lines the sum stays 0. Not usable for REBOOT, whose end line takes
// no sum.
QByteArray tcLbnScript::block(const QByteArray& keyword, const QList<QByteArray>& lines) {
    QByteArray out = keyword + "\n";
    uint32_t crc = 0;
    for (const QByteArray& l : lines) {
        crc = tcCrc32::calc(l.constData(), size_t(l.size()), crc);
        out += l + "\n";
    }
    return out + end_line(keyword, crc) + "\n";
}

QByteArray tcLbnScript::blob_block(const QByteArray& bytes, int bytes_per_line) {
    QList<QByteArray> lines;
    // Zero or a negative count falls back to 64 bytes, which is 128 characters a line: 130 bytes
    // give lines of 64, 64 and 2 bytes.
    const int per = bytes_per_line > 0 ? bytes_per_line : 64;
    for (int i = 0; i < bytes.size(); i += per)
        lines.append(bytes.mid(i, per).toHex().toUpper());
    return block("BLOB", lines);
}

QByteArray tcLbnScript::reboot_block() {
    return "REBOOT\n/REBOOT\n";
}
