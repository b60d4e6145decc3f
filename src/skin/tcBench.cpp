/*
 * Loads a skin from XML into objects, colours, fonts and offsets, paints it, and routes pointer,
 * key and encoder input to its objects and groups. A load empties the bench, parses, then settles
 * fonts, message colours and background; a failure empties it again and calls on_load_failed().
 * Changed areas collect in a list of dirty rectangles, which painting shortens as it draws. A grid
 * over the objects' paint rectangles tells which of them lie near an area, and is rebuilt on
 * demand after the object list changes. The group list is guarded by m_lock; objects, focus and
 * captures are not.
 */
#include "tcBench.h"

#include "tcGuiImage.h"
#include "tcGuiMeter.h"
#include "tcGuiMeterDynRange.h"
#include "tcLogText.h"
#include "tcPrintHooks.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {
// One instance for the whole process, made on first use, so all benches share the same options.
tsSkinOptions& options_store() {
    static tsSkinOptions s;
    return s;
}
} // namespace

void tcBench::set_options(const tsSkinOptions& options) {
    options_store() = options;
}

const tsSkinOptions& tcBench::options() {
    return options_store();
}

// Clearing an empty bench still matters: it reserves the colour, gradient and font tables before
// anything can point into them.
tcBench::tcBench(QObject* parent) : tcXmlData2(nullptr, parent) {
    clear_resources();
}

// Virtual calls in a destructor stop at this class, so a derived class with an unload() of its own
// must call it from its own destructor, as tcAP3Bench does.
tcBench::~tcBench() {
    unload();
}

// Without a skin path the current directory stands in, which is then also the folder that entities
// are looked up in.
QString tcBench::skin_folder() const {
    if (m_skin_path.isEmpty())
        return QDir::currentPath();
    return QFileInfo(m_skin_path).absolutePath();
}

// --- printing -----------------------------------------------------------------------------

namespace {
// Long enough for a full path and the object name in the line.
constexpr int LOG_LINE_CHARS = 400;
} // namespace

// Formats one message and sends it to the debug output, to m_messages and, when it starts with
// ERROR or WARNING, to the log file. The prefix thus decides whether a message is kept on disk.
void tcBench::print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    tcGString text;
    text.vsprintf(fmt, args);
    va_end(args);
    QString line = text.to_qstring();
    // Callers may end the text in newlines or not; they are taken off here because the log line
    // below gets exactly one.
    while (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    // Names and values in these lines come from the skin file: no control characters from it
    // reach the console or the log.
    line = tcLogText::escaped(line, LOG_LINE_CHARS);
    qDebug().noquote() << line;
    m_messages << line;
    if (line.startsWith(QLatin1String("ERROR")) || line.startsWith(QLatin1String("WARNING")))
        append_log(line + QLatin1Char('\n'));
}

// Writes the text as it stands, so the caller supplies the newline. Without a path, or when the
// file cannot be opened, the text is dropped quietly.
void tcBench::append_log(const QString& text) {
    if (m_log_path.isEmpty())
        return;
    QFile f(m_log_path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        f.write(text.toUtf8());
}

void tcBench::show_message(const QString& title, const QString& text) {
    if (m_message_hook)
        m_message_hook(title, text);
}

// --- resources ----------------------------------------------------------------------------

void tcBench::clear_resources() {
    // Tables and name indexes are emptied together, because the indexes hold positions in the
    // tables.
    m_colours.clear();
    m_colours.reserve(MAX_COLOURS);
    m_colour_names.clear();
    m_gradients.clear();
    m_gradients.reserve(MAX_GRADIENTS);
    m_gradient_names.clear();
    m_fonts.clear();
    m_fonts.reserve(MAX_FONTS); // font pointers held by objects stay valid: never regrown
    m_font_names.clear();
    m_offsets.clear();
    m_offset_names.clear();
    m_regions.clear();
    m_region_names.clear();
    m_tab_lists.clear();
    m_settings.clear();
    for (auto& c : m_controls)
        c.clear();
    m_msg_colours = tsMsgBoxColours{};
    // Both point into m_fonts, which was just emptied; finish_load() looks them up again.
    m_heading_font = nullptr;
    m_mono_font = nullptr;
}

// Empties the bench in an order that leaves no pointer to a deleted object behind: groups, then
// dialogs, captures and focus, then the objects, then the resources. Running it on an empty bench
// is fine. The messages, the skin path and the link and stale states are kept.
void tcBench::unload() {
    // Owned groups go first; their destructors may unregister themselves.
    std::vector<std::unique_ptr<tcBenchGroup>> owned;
    {
        tcMutexLocker lock(m_lock);
        // Swapped out under the lock but destroyed after it is released, so the groups'
        // destructors do not run inside this locked section.
        owned.swap(m_owned_groups);
    }
    owned.clear();
    {
        tcMutexLocker lock(m_lock);
        m_groups.clear();
    }
    m_open_dialogs.clear();
    m_capture = nullptr;
    m_right_capture = nullptr;
    m_focus_obj = nullptr;
    m_focus_index = -1;
    m_focus_list.clear();
    m_background = nullptr;
    for (tcGuiObject* o : m_objects)
        delete o;
    m_objects.clear();
    m_object_names.clear();
    // The grid holds indexes into m_objects and must be rebuilt before its next use.
    m_grid_ok = false;
    m_dialogs.clear();
    clear_resources();
    m_repaint_area = QRect();
}

tcGuiObject* tcBench::find_object(const QString& name) const {
    auto it = m_object_names.find(name.toStdString());
    if (it == m_object_names.end())
        return nullptr;
    // Several objects may share a name: answer the first loaded.
    tcGuiObject* best = it->second;
    // The walk compares serials rather than rely on the container's order: of serials 12, 5 and 9
    // the object with 5 is returned.
    auto range = m_object_names.equal_range(name.toStdString());
    for (auto i = range.first; i != range.second; ++i) {
        if (i->second->serial() < best->serial())
            best = i->second;
    }
    return best;
}

// Sorted by serial, so the result is in load order; an unknown name gives an empty list.
std::vector<tcGuiObject*> tcBench::find_objects(const QString& name) const {
    std::vector<tcGuiObject*> out;
    auto range = m_object_names.equal_range(name.toStdString());
    for (auto i = range.first; i != range.second; ++i)
        out.push_back(i->second);
    std::sort(out.begin(), out.end(),
              [](tcGuiObject* a, tcGuiObject* b) { return a->serial() < b->serial(); });
    return out;
}

// Objects of other types may carry the same name, so the type is checked before the cast and the
// first image in load order wins.
tcGuiImage* tcBench::find_image(const QString& name) const {
    for (tcGuiObject* o : find_objects(name)) {
        if (o->type() == GUI_IMAGE)
            return static_cast<tcGuiImage*>(o);
    }
    return nullptr;
}

// The result points into the region table itself, so it must not be kept across an unload().
const tsSkinRegion* tcBench::find_region(const QString& name) const {
    auto it = m_region_names.constFind(name);
    return it == m_region_names.constEnd() ? nullptr : &m_regions[size_t(*it)];
}

// Pass null to ask only whether the name exists. On failure *value is left alone, so a default set
// beforehand survives.
bool tcBench::find_offset(const QString& name, int* value) const {
    auto it = m_offset_names.constFind(name);
    if (it == m_offset_names.constEnd())
        return false;
    if (value)
        *value = m_offsets[size_t(*it)];
    return true;
}

// Leaves *colour untouched when it returns false; finish_load() relies on the result to keep the
// default message colours.
bool tcBench::find_colour(const QString& name, QColor* colour) const {
    auto it = m_colour_names.constFind(name);
    if (it == m_colour_names.constEnd())
        return false;
    if (colour)
        *colour = m_colours[size_t(*it)];
    return true;
}

const tsSkinFont* tcBench::find_font(const QString& name) const {
    auto it = m_font_names.constFind(name);
    return it == m_font_names.constEnd() ? nullptr : &m_fonts[size_t(*it)];
}

const QString* tcBench::find_gradient(const QString& name) const {
    auto it = m_gradient_names.constFind(name);
    return it == m_gradient_names.constEnd() ? nullptr : &m_gradients[size_t(*it)];
}

const tsSkinDialog* tcBench::find_dialog(const QString& name) const {
    for (const auto& d : m_dialogs) {
        if (d->name == name)
            return d.get();
    }
    return nullptr;
}

// Only objects that lie wholly inside the region count; one that sticks out by a pixel is left
// out.
QStringList tcBench::objects_in_region(const tsSkinRegion& region) const {
    QStringList names;
    for (tcGuiObject* o : m_objects) {
        if (o != m_background && region.rect.contains(o->rect()))
            names << o->name();
    }
    return names;
}

// The bench takes ownership and deletes the object in unload(). The name is indexed as it is now,
// so it must be set before this call. Serials run from 1 in load order: the third object gets 3.
void tcBench::add_object(tcGuiObject* obj) {
    obj->set_serial(int(m_objects.size()) + 1);
    m_objects.push_back(obj);
    m_grid_ok = false;
    m_object_names.emplace(obj->name().toStdString(), obj);
}

// --- value formats ------------------------------------------------------------------------

bool tcBench::parse_flag(const char* text) {
    // Text that does not start with a number reads as 0, so "1" is true while "0", "true" and null
    // are false.
    return text && std::atoi(text) != 0;
}

// Accepts two letters, the vertical one first, or longer words. Null, a single character and
// unknown text give the default, top left.
int tcBench::parse_align(const char* text) {
    int v = Qt::AlignTop, h = Qt::AlignLeft;
    const size_t n = text ? std::strlen(text) : 0;
    if (n == 2) {
        const char a = text[0], b = text[1];
        const bool ok = (a == 't' || a == 'c' || a == 'r') && (b == 'l' || b == 'c' || b == 'r');
        if (ok) {
            v = a == 't' ? Qt::AlignTop : a == 'c' ? Qt::AlignVCenter : Qt::AlignBottom;
            h = b == 'l' ? Qt::AlignLeft : b == 'c' ? Qt::AlignHCenter : Qt::AlignRight;
        }
    } else if (n > 2) {
        // Each direction is searched on its own with "center" tried last, so "center" alone
        // centres both ways, while "top center" gives top and horizontal centre.
        if (std::strstr(text, "top"))
            v = Qt::AlignTop;
        else if (std::strstr(text, "bottom"))
            v = Qt::AlignBottom;
        else if (std::strstr(text, "center"))
            v = Qt::AlignVCenter;
        if (std::strstr(text, "left"))
            h = Qt::AlignLeft;
        else if (std::strstr(text, "right"))
            h = Qt::AlignRight;
        else if (std::strstr(text, "center"))
            h = Qt::AlignHCenter;
    }
    return v | h;
}

// Up to six digits are read as red, green, blue with full opacity; longer text has alpha in its
// last byte. "FF8000" gives 255, 128, 0 and alpha 255, "FF800080" the same colour with alpha 128.
QColor tcBench::parse_hex_colour(const char* text) {
    if (!text)
        return QColor(0, 0, 0);
    const size_t n = std::strlen(text);
    char buf[9] = {};
    // At most 8 characters go into 9 zeroed bytes, so the copy stays terminated and the value fits
    // in 32 bits.
    std::memcpy(buf, text, std::min<size_t>(n, 8));
    const unsigned long v = std::strtoul(buf, nullptr, 16);
    if (n < 7)
        return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), 255);
    return QColor(int((v >> 24) & 0xFF), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF),
                  int(v & 0xFF));
}

// Names win over digits: a skin colour whose name also reads as hex is taken by name.
QColor tcBench::parse_colour(const char* text) const {
    if (!text)
        return QColor(0, 0, 0);
    QColor c;
    if (find_colour(QString::fromUtf8(text), &c))
        return c;
    return parse_hex_colour(text);
}

// Reads "position,colour" pairs parted by semicolons and skips a pair without a comma or with an
// unreadable position. "1.5,00FF00;0,FF0000" gives red at 0 and green at 1: the 1.5 is brought
// down to 1, then the pairs are sorted.
QGradientStops tcBench::parse_stops(const QString& text) {
    QGradientStops stops;
    const QStringList pairs = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const int comma = pair.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        bool ok = false;
        const double pos = pair.left(comma).trimmed().toDouble(&ok);
        if (!ok)
            continue;
        const QByteArray hex = pair.mid(comma + 1).trimmed().toLatin1();
        stops << QGradientStop(qBound(0.0, pos, 1.0), parse_hex_colour(hex.constData()));
    }
    // QGradient wants ascending positions.
    std::stable_sort(
        stops.begin(), stops.end(),
        [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    // DEFAULT_GRADIENT must itself yield at least one stop, or this call would repeat without end.
    if (stops.isEmpty())
        return parse_stops(QString::fromLatin1(DEFAULT_GRADIENT));
    return stops;
}

// The whole text is tried as a gradient name before it is read as a list of stops.
QGradientStops tcBench::parse_gradient(const char* text) const {
    const QString t = QString::fromUtf8(text ? text : "");
    if (const QString* named = find_gradient(t))
        return parse_stops(*named);
    return parse_stops(t);
}

// Evaluates numbers and offset names joined by + - * / without brackets, products before sums. For
// "10+4*2" the product is folded to 8 first and the sum gives 18. Division truncates and runs left
// to right: "7/2*2" is 3*2 = 6.
int tcBench::scan_offset(const char* text) {
    if (!text)
        return 0;
    // Blanks and tabs removed; then operands and operators apart.
    std::string s;
    for (const char* c = text; *c; ++c) {
        if (*c != ' ' && *c != '\t')
            s += *c;
    }
    if (s.empty())
        return 0;
    // The whole text is looked up before it is split, so an offset name may itself contain an
    // operator, such as "A-B".
    int named = 0;
    if (find_offset(QString::fromStdString(s), &named))
        return named;

    // Each operator opens a new operand, so there is one operand more than operators. Empty
    // operands are kept and count as 0, which makes a leading sign work: "-5" becomes 0 - 5.
    std::vector<std::string> operands(1);
    std::vector<char> ops;
    for (char c : s) {
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            ops.push_back(c);
            operands.emplace_back();
        } else {
            operands.back() += c;
        }
    }
    // Values are kept in 64 bits and saturated to int so that no skin text can overflow.
    auto sat = [](long long v) -> long long {
        return std::clamp<long long>(v, INT32_MIN, INT32_MAX);
    };
    std::vector<long long> vals;
    vals.reserve(operands.size());
    for (const std::string& op : operands) {
        long long v = 0;
        // Digits are read up to the first other character, so "12px" gives 12. An operand that
        // starts with neither a digit nor a letter counts as 0 without a message.
        if (!op.empty() && op[0] >= '0' && op[0] <= '9') {
            v = sat(std::strtoll(op.c_str(), nullptr, 10));
        } else if (!op.empty() &&
                   ((op[0] >= 'a' && op[0] <= 'z') || (op[0] >= 'A' && op[0] <= 'Z'))) {
            // An unknown name is reported and counts as 0; the load goes on.
            int found = 0;
            if (find_offset(QString::fromStdString(op), &found)) {
                v = found;
            } else {
                print("ERROR: Could not find a definition for offset \"%s\" on line %d of the "
                      "skin file.",
                      op.c_str(), current_line());
            }
        }
        vals.push_back(v);
    }
    if (vals.size() != ops.size() + 1) {
        tc_printf(PRINT_DEBUG, "tcBench", "tcBench::scan_offset - Something went wrong...\n");
        return 0;
    }
    // "*" and "/" first, left to right.
    std::vector<long long> sum_vals{vals[0]};
    // Each entry of sum_vals is a product in the making, and sum_ops holds the plus and minus
    // signs between them, so the last pass only has to add up.
    std::vector<char> sum_ops;
    for (size_t i = 0; i < ops.size(); ++i) {
        const long long rhs = vals[i + 1];
        if (ops[i] == '*') {
            // Both factors lie in the int range, so the product fits in 64 bits before it is
            // saturated again.
            sum_vals.back() = sat(sum_vals.back() * rhs);
        } else if (ops[i] == '/') {
            // A zero divisor is logged and the left side stays as it is: "12/0+1" gives 13.
            if (rhs == 0)
                tc_printf(PRINT_DEBUG, "tcBench", "tcBench::scan_offset - Divide by Zero in %s\n",
                          text);
            else
                sum_vals.back() = sat(sum_vals.back() / rhs);
        } else {
            sum_ops.push_back(ops[i]);
            sum_vals.push_back(rhs);
        }
    }
    long long result = sum_vals[0];
    for (size_t i = 0; i < sum_ops.size(); ++i)
        result = sat(sum_ops[i] == '+' ? result + sum_vals[i + 1] : result - sum_vals[i + 1]);
    return int(result);
}

// --- loading ------------------------------------------------------------------------------

void tcBench::before_load() {
    // tcXmlData2 calls this at the start of every parse; the bench does its own set-up in
    // load() so that a parse of bytes (tests, fuzzing) and of a file behave alike.
}

bool tcBench::external_entity_bytes(const char* system_id, QByteArray& out) {
    // Entities are read only from inside the skin's folder: no absolute paths, no "..",
    // and the resolved file (links followed) must still lie inside the folder.
    const QString id = QString::fromUtf8(system_id ? system_id : "");
    // The folder is resolved in the same way as the file below, links included, so that the two
    // paths can be compared as text.
    const QString folder = QFileInfo(skin_folder()).canonicalFilePath();
    bool ok = !id.isEmpty() && !QDir::isAbsolutePath(id) && !id.contains(QLatin1Char('\\')) &&
              !id.contains(QLatin1Char(':')) && !folder.isEmpty();
    if (ok) {
        const QStringList parts = id.split(QLatin1Char('/'));
        ok = !parts.contains(QStringLiteral(".."));
    }
    QString path;
    if (ok) {
        path = QFileInfo(QDir(folder).filePath(id)).canonicalFilePath();
        // canonicalFilePath() is empty for a missing file. The added slash keeps a sibling folder
        // out: with the folder /skins/a, the file /skins/ab/x does not match.
        ok = !path.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
    }
    if (!ok) {
        print("ERROR: Skin entity \"%s\" is outside the skin folder or missing; not read.",
              id.toUtf8().constData());
        return false;
    }
    return read_file(path, out) == 0;
}

// Both ways of loading start here with an empty bench, so nothing of an earlier skin mixes in. The
// messages are cleared here and not in unload(), which also runs after a failure: the lines that
// explain the failure stay readable.
void tcBench::begin_load() {
    unload();
    m_anon = 0;
    m_messages.clear();
    // Two fonts exist before the skin is read.
    const struct {
        const char* name;
        const char* face;
        int size;
    } builtin[] = {{"GQGUI_HFONT", "Lato", 14}, {"GQGUI_MONOFONT", "Source Code Pro", 15}};
    // finish_load() looks these up by name, so heading and mono fonts exist even when the skin
    // defines no font.
    for (const auto& b : builtin) {
        tsSkinFont f;
        f.name = QString::fromLatin1(b.name);
        f.face = QString::fromLatin1(b.face);
        f.size = b.size;
        f.space = 11;
        f.rebuild();
        m_font_names.insert(f.name, int(m_fonts.size()));
        m_fonts.push_back(f);
    }
}

// Common end of a load that could not be read or parsed. The bench is emptied before
// on_load_failed() is called, so the handler meets no leftover objects; the result is -1 for the
// caller to pass on.
int tcBench::fail_load() {
    tcGString msg;
    msg.sprintf("ERROR: Loading the skin file %s", m_skin_path.toUtf8().constData());
    print("%s", msg.c_str());
    print("%s/n", msg.c_str());
    show_message(QStringLiteral("Error"), msg.to_qstring());
    // What was built up to the error is dropped: the bench stays cleanly empty.
    unload();
    on_load_failed();
    return -1;
}

// An empty skin path skips reading and parsing and goes straight to finish_load(), which then
// fails for want of a BKGRND object.
int tcBench::load() {
    begin_load();
    if (m_skin_path.isEmpty())
        return finish_load();
    print("Opening skin file: %s", m_skin_path.toUtf8().constData());
    set_file_name(m_skin_path.toUtf8().constData());
    QByteArray bytes;
    if (read_file(m_skin_path, bytes) != 0) {
        tcGString why;
        why.sprintf("Could not read the skin file %s\n", m_skin_path.toUtf8().constData());
        append_log(why.to_qstring());
        return fail_load();
    }
    return parse_and_finish(bytes);
}

// Leaves m_skin_path alone, so entities named in the bytes are still looked up in that path's
// folder.
int tcBench::load_xml(const QByteArray& bytes) {
    begin_load();
    return parse_and_finish(bytes);
}

int tcBench::parse_and_finish(const QByteArray& bytes) {
    // The base class does the parsing; the call is qualified because the bench declares a load()
    // of its own.
    if (tcXmlData2::load(bytes) != 0) {
        append_log(last_error().empty() ? QStringLiteral("Unknown Parser Errors\n")
                                        : last_error().to_qstring());
        return fail_load();
    }
    return finish_load();
}

// Makes the parsed objects usable. after_load() runs once all objects exist, and the background
// must be found and measured before the size, scale and widget can follow from it. A background
// that is missing or out of range undoes the load and returns -1.
int tcBench::finish_load() {
    m_heading_font = find_font(QStringLiteral("GQGUI_HFONT"));
    m_mono_font = find_font(QStringLiteral("GQGUI_MONOFONT"));

    // The order must match the message colour indexes, as entry i fills colour[i]. A name that the
    // skin lacks keeps its default.
    static const char* const msg_names[MSGC_COUNT] = {
        "INFO_BG",   "INFO_TITLE", "INFO_TEXT", "INFO_HINT",  "WARN_BG",   "WARN_TITLE",
        "WARN_TEXT", "WARN_HINT",  "QSTN_BG",   "QSTN_TITLE", "QSTN_TEXT", "QSTN_HINT"};
    for (int i = 0; i < MSGC_COUNT; ++i) {
        QColor c;
        if (find_colour(QString::fromLatin1(msg_names[i]), &c)) {
            m_msg_colours.colour[i] = c;
            m_msg_colours.from_skin[i] = true;
        }
    }

    for (tcGuiObject* o : m_objects)
        o->after_load();
    // The link state outlives a reload, so it is handed to the meters just created.
    set_link_up(m_link_up);

    m_background = find_object(QStringLiteral("BKGRND"));
    if (!m_background) {
        print("ERROR: Loading the skin file, no BKGRND image found");
        show_message(QStringLiteral("Error"),
                     QStringLiteral("ERROR: Loading the skin file\nno BKGRND image found"));
        unload();
        on_load_failed();
        return -1;
    }
    if (!tc_skin_size_ok(m_background->w(), m_background->h())) {
        print("ERROR: Loading the skin file, BKGRND size %dx%d is out of range", m_background->w(),
              m_background->h());
        show_message(QStringLiteral("Error"),
                     QStringLiteral("ERROR: Loading the skin file\nBKGRND size out of range"));
        unload();
        on_load_failed();
        return -1;
    }
    m_background->m_visible = true;
    m_size = QSize(m_background->w(), m_background->h());
    // The grid's columns and rows follow from m_size, so one built before this point no longer
    // fits.
    m_grid_ok = false;
    // The first tab list becomes the focus order only if none has been set by now.
    if (m_tab_lists.size() > 0 && m_focus_list.isEmpty())
        m_focus_list = m_tab_lists.front().refs;
    set_scale(m_sx, m_sy);
    if (m_widget) {
        // Qt hides a visible window when its flags change, so it has to be shown again afterwards.
        m_widget->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
        m_widget->resize(scaled_size());
    }
    // Sent last, so that receivers find background, size and focus list in place.
    emit sig_loaded();
    return 0;
}

// --- surface ------------------------------------------------------------------------------

QSize tcBench::scaled_size() const {
    // Fractions are cut off: a width of 801 at 1.5 gives 1201.
    return QSize(int(m_size.width() * m_sx), int(m_size.height() * m_sy));
}

// to_bench() divides by these factors, so zero must not get in. Each axis is checked on its own: 0
// and 2 become 1 and 2.
void tcBench::set_scale(double sx, double sy) {
    // Factors that cannot give a picture are taken as 1.
    if (!std::isfinite(sx) || sx <= 0.0 || sx > 16.0)
        sx = 1.0;
    if (!std::isfinite(sy) || sy <= 0.0 || sy > 16.0)
        sy = 1.0;
    m_sx = sx;
    m_sy = sy;
    m_scaling = !(sx == 1.0 && sy == 1.0);
    if (m_widget && m_size.isValid())
        m_widget->resize(scaled_size());
}

// Turns a widget position into bench coordinates, rounded to the nearest: x = 16 at scale 1.5 is
// 10.67 and becomes 11.
QPoint tcBench::to_bench(QPoint wp) const {
    return QPoint(int(std::lround(wp.x() / m_sx)), int(std::lround(wp.y() / m_sy)));
}

// Rounds outwards so that partly covered pixels are included. QRect's right() is the last pixel
// inside, hence the + 1 and - 1: pixels 3 to 7 at 1.5 span 4.5 to 12 and become pixels 4 to 11.
static QRect scaled_rect(const QRect& r, double sx, double sy) {
    const int x0 = int(std::floor(r.left() * sx)), y0 = int(std::floor(r.top() * sy));
    const int x1 = int(std::ceil((r.right() + 1) * sx)), y1 = int(std::ceil((r.bottom() + 1) * sy));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// A rectangle inside a listed one adds nothing. The test goes one way only: a large one joins the
// list beside smaller ones that it covers, and painting it removes them all.
void tcBench::add_dirty(const QRect& rect) {
    // Only the bench itself can be painted; areas outside it would stay pending for ever.
    const QRect r = m_size.isValid() ? rect.intersected(QRect(QPoint(0, 0), m_size)) : rect;
    if (r.isEmpty())
        return;
    for (const QRect& d : m_dirty) {
        if (d.contains(r))
            return;
    }
    m_dirty.push_back(r);
}

// Marks the area for paint_dirty() and also asks the widget, in scaled coordinates, to repaint.
// m_repaint_area holds the latest request only, not a sum. The top dialog's widget is updated as a
// whole.
void tcBench::invalidate(const QRect& rect) {
    m_repaint_area = rect;
    add_dirty(rect);
    if (m_widget)
        m_widget->update(scaled_rect(rect, m_sx, m_sy));
    if (!m_open_dialogs.empty() && m_open_dialogs.back().widget)
        m_open_dialogs.back().widget->update();
}

// m_repaint_area becomes the rectangle around all of them, while the dirty list keeps them apart
// so that the space between is not repainted.
void tcBench::invalidate_rects(const QRect* rects, int count) {
    if (count <= 0)
        return;
    QRect bounds;
    for (int i = 0; i < count; ++i) {
        add_dirty(rects[i]);
        bounds |= rects[i];
        if (m_widget)
            m_widget->update(scaled_rect(rects[i], m_sx, m_sy));
    }
    m_repaint_area = bounds;
    if (!m_open_dialogs.empty() && m_open_dialogs.back().widget)
        m_open_dialogs.back().widget->update();
}

void tcBench::invalidate_region(const QRegion& region) {
    std::vector<QRect> rects(region.begin(), region.end());
    invalidate_rects(rects.data(), int(rects.size()));
}

QRegion tcBench::dirty_region() const {
    QRegion r;
    for (const QRect& d : m_dirty)
        r += d;
    return r;
}

void tcBench::build_grid() const {
    // Rounded up so that a partly filled last cell counts: with cells of 100, a width of 250 gives
    // 3 columns.
    m_grid_w = qMax(1, (m_size.width() + GRID_CELL - 1) / GRID_CELL);
    m_grid_h = qMax(1, (m_size.height() + GRID_CELL - 1) / GRID_CELL);
    m_grid.assign(size_t(m_grid_w) * size_t(m_grid_h), {});
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const QRect r = m_objects[i]->paint_rect();
        // Whatever lies outside the bench is clamped to the edge cells. objects_near() clamps its
        // query in the same way, so such an object is still found.
        const int x0 = qBound(0, r.left() / GRID_CELL, m_grid_w - 1);
        const int x1 = qBound(0, r.right() / GRID_CELL, m_grid_w - 1);
        const int y0 = qBound(0, r.top() / GRID_CELL, m_grid_h - 1);
        const int y1 = qBound(0, r.bottom() / GRID_CELL, m_grid_h - 1);
        for (int gy = y0; gy <= y1; ++gy) {
            for (int gx = x0; gx <= x1; ++gx)
                m_grid[size_t(gy) * size_t(m_grid_w) + size_t(gx)].push_back(int(i));
        }
    }
    m_grid_ok = true;
}

// Returns the objects that share a grid cell with the rectangle, which need not touch it, so
// callers must test further as occluded() does. The result is a shared buffer that a call for
// another area overwrites; do not keep the reference.
const std::vector<tcGuiObject*>& tcBench::objects_near(const QRect& rect) const {
    if (!m_grid_ok) {
        build_grid();
        m_near_rect = QRect();
    }
    // The bench and its groups ask about the same area one after the other.
    if (rect == m_near_rect)
        return m_near;
    m_near_rect = rect;
    m_near_index.clear();
    const int x0 = qBound(0, rect.left() / GRID_CELL, m_grid_w - 1);
    const int x1 = qBound(0, rect.right() / GRID_CELL, m_grid_w - 1);
    const int y0 = qBound(0, rect.top() / GRID_CELL, m_grid_h - 1);
    const int y1 = qBound(0, rect.bottom() / GRID_CELL, m_grid_h - 1);
    for (int gy = y0; gy <= y1; ++gy) {
        for (int gx = x0; gx <= x1; ++gx) {
            const auto& cell = m_grid[size_t(gy) * size_t(m_grid_w) + size_t(gx)];
            m_near_index.insert(m_near_index.end(), cell.begin(), cell.end());
        }
    }
    // Sorting the indexes restores load order and lets unique() drop objects found in several
    // cells: 7, 2, 7 becomes 2, 7.
    std::sort(m_near_index.begin(), m_near_index.end());
    m_near_index.erase(std::unique(m_near_index.begin(), m_near_index.end()), m_near_index.end());
    m_near.clear();
    for (int i : m_near_index)
        m_near.push_back(m_objects[size_t(i)]);
    return m_near;
}

// One object must cover the whole rectangle. Two that cover half each do not count, and the
// background is then painted as usual.
bool tcBench::occluded(const QRect& rect) const {
    for (const tcGuiObject* o : objects_near(rect)) {
        // A faded (stale) object lets the background through.
        if (o->visible() && o->rect().contains(rect) && !o->drawn_stale() && o->opaque_over(rect))
            return true;
    }
    return false;
}

// Builds each rectangle up in layers: background, then the groups, then a dark veil while a dialog
// is open. Changing that order would hide the groups or leave them undimmed.
void tcBench::paint_rects(QPainter& p, const QRect* rects, int count) {
    // Drawn straight into the target (the window's backing store keeps what was drawn): no
    // bench-sized picture of our own to hold, fill and copy out on every paint.
    const QRect bench(QPoint(0, 0), m_size);
    // Paired with restore() at the end, so the scale, clip and hints set here do not reach the
    // caller.
    p.save();
    // The objects draw as on a fresh painter, whatever the caller left set.
    p.setRenderHints(p.renderHints(), false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_scaling) {
        // The bench is drawn at the scaled resolution, so text and lines stay sharp.
        p.scale(m_sx, m_sy);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
    }
    // One rectangle at a time: Qt's raster engine draws far faster under a plain rectangle
    // clip than under a clip region of many rectangles.
    for (int i = 0; i < count; ++i) {
        const QRect r = rects[i].intersected(bench);
        if (r.isEmpty())
            continue;
        // Set after the scale, so r is in bench coordinates; it replaces the clip of the rectangle
        // before.
        p.setClipRect(r);
        // Under an opaque part of an object (a meter bar) the background cannot show.
        if (!occluded(r)) {
            if (m_background)
                m_background->paint(p);
            else
                p.fillRect(r, Qt::black);
        }
        {
            // Taken anew for each rectangle, so the lock is released between two of them.
            tcMutexLocker lock(m_lock);
            for (size_t g = 0; g < m_groups.size(); ++g)
                m_groups[g]->paint(p, r);
        }
        if (!m_open_dialogs.empty())
            p.fillRect(r, QColor(0, 0, 0, 96));
        // What this painted is no longer pending.
        m_dirty.erase(std::remove_if(m_dirty.begin(), m_dirty.end(),
                                     [&](const QRect& d) { return r.contains(d); }),
                      m_dirty.end());
    }
    p.restore();
}

void tcBench::paint_region(QPainter& p, const QRegion& region) {
    std::vector<QRect> rects(region.begin(), region.end());
    paint_rects(p, rects.data(), int(rects.size()));
}

void tcBench::paint(QPainter& p, const QRect& rect) {
    paint_rects(p, &rect, 1);
}

// The list is moved out first because paint_rects() erases from m_dirty while it reads its
// rectangles through a pointer.
void tcBench::paint_dirty(QPainter& p) {
    std::vector<QRect> dirty;
    dirty.swap(m_dirty);
    paint_rects(p, dirty.data(), int(dirty.size()));
    m_dirty.clear();
}

// Only the two meter types are told; the type check is what permits the static casts.
void tcBench::set_link_up(bool up) {
    m_link_up = up;
    for (tcGuiObject* o : m_objects) {
        if (o->type() == GUI_METER)
            static_cast<tcGuiMeter*>(o)->slot_coproc_connect(up);
        else if (o->type() == GUI_DRMETER)
            static_cast<tcGuiMeterDynRange*>(o)->slot_coproc_connect(up);
    }
}

// Only a real change repaints, and then the whole bench, since values and meters can lie anywhere
// on it.
void tcBench::set_stale(bool values, bool meters) {
    if (values == m_values_stale && meters == m_meters_stale)
        return;
    m_values_stale = values;
    m_meters_stale = meters;
    invalidate(QRect(QPoint(0, 0), m_size));
}

// True means that the edit was refused and the caller must go no further. Only objects that edit
// values are held back, and only while values are stale. Null gives false, so a failed hit can be
// passed straight in.
bool tcBench::refuse_edit(const tcGuiObject* o) {
    if (!m_values_stale || !o || !o->edits_values())
        return false;
    if (m_edit_refused)
        m_edit_refused();
    return true;
}

void tcBench::objects_tick() {
    for (tcGuiObject* o : m_objects)
        o->tick();
}

// --- groups -------------------------------------------------------------------------------

void tcBench::register_group(tcBenchGroup* group) {
    // Registering a group twice changes nothing and null is ignored. The order of registration is
    // the order of painting and of offering keys.
    tcMutexLocker lock(m_lock);
    if (group && std::find(m_groups.begin(), m_groups.end(), group) == m_groups.end())
        m_groups.push_back(group);
}

void tcBench::adopt_group(std::unique_ptr<tcBenchGroup> group) {
    if (!group)
        return;
    // register_group() takes the lock itself, so it is called before the lock below.
    register_group(group.get());
    tcMutexLocker lock(m_lock);
    m_owned_groups.push_back(std::move(group));
}

// Takes the group off the call list only; an adopted group stays owned until unload().
void tcBench::unregister_group(tcBenchGroup* group) {
    tcMutexLocker lock(m_lock);
    m_groups.erase(std::remove(m_groups.begin(), m_groups.end(), group), m_groups.end());
}

int tcBench::group_count() const {
    tcMutexLocker lock(m_lock);
    return int(m_groups.size());
}

// A group may unregister itself (or another) while being called: walk by index.
#define FOR_EACH_GROUP(call)                                                                       \
    do {                                                                                           \
        tcMutexLocker lock(m_lock);                                                                \
        for (size_t i = 0; i < m_groups.size(); ++i)                                               \
            m_groups[i]->call;                                                                     \
    } while (0)

// This and the broadcasts below call the groups in registration order with m_lock held, so a slow
// group holds up whoever else needs the lock.
void tcBench::groups_paint(QPainter& p, const QRect& rect) {
    FOR_EACH_GROUP(paint(p, rect));
}
void tcBench::bench_reset() {
    FOR_EACH_GROUP(bench_reset());
}
void tcBench::status_update(const void* status) {
    FOR_EACH_GROUP(status_update(status));
}
void tcBench::receiver_update() {
    FOR_EACH_GROUP(receiver_update());
}
void tcBench::setting_changed(int id, int channel) {
    FOR_EACH_GROUP(setting_changed(id, channel));
}
void tcBench::global_changed(int id) {
    FOR_EACH_GROUP(global_changed(id));
}
#undef FOR_EACH_GROUP

// An open dialog gets the key alone: its answer is returned even when that is -1. Otherwise the
// groups are offered the key in turn, and the first that returns 0 ends the walk.
int tcBench::key_press(int key) {
    if (!m_open_dialogs.empty())
        return dialog_key(key);
    tcMutexLocker lock(m_lock);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->key_press(key) == 0)
            return 0;
    }
    return -1;
}

// Follows the rule of key_press(), but the route is chosen anew from the dialogs open at the time
// of the release.
int tcBench::key_release(int key) {
    if (!m_open_dialogs.empty()) {
        const tsOpenDialog& top = m_open_dialogs.back();
        return top.group ? top.group->key_release(key) : -1;
    }
    tcMutexLocker lock(m_lock);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->key_release(key) == 0)
            return 0;
    }
    return -1;
}

int tcBench::dialog_key(int key) {
    if (m_open_dialogs.empty())
        return -1;
    const tsOpenDialog& top = m_open_dialogs.back();
    return top.group ? top.group->key_press(key) : -1;
}

// The whole bench is repainted because paint_rects() darkens it while a dialog is open.
void tcBench::push_dialog(const tsOpenDialog& open) {
    m_open_dialogs.push_back(open);
    invalidate(QRect(QPoint(0, 0), m_size));
}

void tcBench::pop_dialog() {
    if (m_open_dialogs.empty())
        return;
    m_open_dialogs.pop_back();
    // Ends any capture that belonged to the dialog.
    m_capture = nullptr;
    m_right_capture = nullptr;
    invalidate(QRect(QPoint(0, 0), m_size));
}

const tsSkinDialog* tcBench::top_dialog() const {
    return m_open_dialogs.empty() ? nullptr : m_open_dialogs.back().dialog;
}

// --- focus --------------------------------------------------------------------------------

void tcBench::set_focus_list(const QStringList& names) {
    m_focus_list = names;
    // -1 means that no entry is current, so focus_next() begins at entry 0.
    m_focus_index = -1;
}

// The old object loses the focus before the new one gets it. An object that is not in the focus
// list leaves m_focus_index alone, so focus_next() goes on from the last listed place.
void tcBench::set_focus_object(tcGuiObject* obj) {
    if (obj == m_focus_obj)
        return;
    if (m_focus_obj)
        m_focus_obj->set_focus(false);
    m_focus_obj = obj;
    if (obj) {
        obj->set_focus(true);
        const int i = m_focus_list.indexOf(obj->name());
        if (i >= 0)
            m_focus_index = i;
    }
}

// Starts at the last entry so that the step wraps round: with 3 names, 2 + 1 becomes 0. If that
// entry cannot take the focus, the next one that can is chosen.
void tcBench::focus_first() {
    if (m_focus_list.isEmpty())
        return;
    m_focus_index = int(m_focus_list.size()) - 1;
    focus_next();
}

// Tries each entry at most once in the given direction and moves index only on success. Adding n
// before the second remainder keeps it from going negative: from 0 back in a list of 4, -1 becomes
// 3.
static tcGuiObject* focus_step(tcBench& b, const QStringList& list, int& index, int dir) {
    const int n = int(list.size());
    if (n == 0)
        return nullptr;
    int i = index;
    for (int step = 0; step < n; ++step) {
        i = ((i + dir) % n + n) % n;
        tcGuiObject* o = b.find_object(list[i]);
        if (o && o->can_focus()) {
            index = i;
            return o;
        }
    }
    return nullptr;
}

void tcBench::focus_next() {
    if (tcGuiObject* o = focus_step(*this, m_focus_list, m_focus_index, +1))
        set_focus_object(o);
}

void tcBench::focus_prev() {
    if (tcGuiObject* o = focus_step(*this, m_focus_list, m_focus_index, -1))
        set_focus_object(o);
}

// Worked out from the objects on each call, independently of m_focus_list, so it follows objects
// that are shown, hidden or disabled and stays within an open dialog.
std::vector<tcGuiObject*> tcBench::tab_order() const {
    std::vector<tcGuiObject*> list;
    for (tcGuiObject* o : m_objects) {
        if (o->visible() && o->enabled() && o->takes_keys() && o->can_focus() &&
            in_open_dialog(o) && !o->decorates())
            list.push_back(o);
    }
    return reading_order(std::move(list));
}

std::vector<tcGuiObject*> tcBench::reading_order(std::vector<tcGuiObject*> list) {
    // Rows: an object whose vertical centre lies within the first object of a row joins it.
    std::stable_sort(list.begin(), list.end(), [](const tcGuiObject* a, const tcGuiObject* b) {
        return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
    });
    size_t i = 0;
    while (i < list.size()) {
        // A row is measured by its topmost object. At y 10 and height 20 its bottom is 29: an
        // object at y 18 of the same height has its centre at 27 and joins, one at y 22 has it at
        // 31 and starts the next row. Within a row, x decides.
        const QRect first = list[i]->rect();
        size_t j = i + 1;
        while (j < list.size() && list[j]->rect().center().y() <= first.bottom())
            ++j;
        std::stable_sort(
            list.begin() + long(i), list.begin() + long(j),
            [](const tcGuiObject* a, const tcGuiObject* b) { return a->x() < b->x(); });
        i = j;
    }
    return list;
}

// Wraps at both ends: back from place 0 of 4 is (0 - 1 + 4) % 4 = 3. When the focused object is
// not in the order, Tab starts at the first and backward at the last; an empty order leaves the
// focus as it is.
tcGuiObject* tcBench::focus_tab(bool forward) {
    const std::vector<tcGuiObject*> order = tab_order();
    if (order.empty())
        return m_focus_obj;
    const auto at = std::find(order.begin(), order.end(), m_focus_obj);
    long i;
    if (at == order.end())
        i = forward ? 0 : long(order.size()) - 1;
    else
        i = ((at - order.begin()) + (forward ? 1 : -1) + long(order.size())) % long(order.size());
    set_focus_object(order[size_t(i)]);
    return m_focus_obj;
}

// --- input --------------------------------------------------------------------------------

bool tcBench::in_open_dialog(const tcGuiObject* obj) const {
    // With dialogs open, only objects of the topmost one qualify; those of a dialog beneath it do
    // not.
    return m_open_dialogs.empty() || obj->skin_dialog() == m_open_dialogs.back().dialog;
}

// Walks in load order, so the earliest loaded of several overlapping objects wins. One that does
// not accept this kind of input is passed over, and another at the same spot can answer.
tcGuiObject* tcBench::first_hit(int x, int y, bool (tcGuiObject::*accepts)() const) const {
    for (tcGuiObject* o : m_objects) {
        if (o->visible() && (o->*accepts)() && o->hit(x, y) && in_open_dialog(o))
            return o;
    }
    return nullptr;
}

// The object is captured only if its press() returns true, and then gets the moves and the
// release. A refused edit also reports true, so the press counts as used, but it sets no capture.
bool tcBench::pointer_press(int x, int y, int flags) {
    m_last_pointer = QPoint(x, y);
    tcGuiObject* o = first_hit(x, y, &tcGuiObject::takes_pointer);
    if (refuse_edit(o))
        return true;
    if (o && o->press(x, y, flags)) {
        m_capture = o;
        return true;
    }
    return false;
}

void tcBench::pointer_move(int x, int y, int flags) {
    m_last_pointer = QPoint(x, y);
    if (m_capture) {
        m_capture->drag(x, y, flags);
        return;
    }
    if (m_right_capture)
        return;
    // There is no hit test here: objects that track hovering also hear of moves outside them.
    for (tcGuiObject* o : m_objects) {
        if (o->visible() && o->tracks_hover())
            o->hover_move(x, y, flags);
    }
}

bool tcBench::pointer_release(int x, int y) {
    m_last_pointer = QPoint(x, y);
    tcGuiObject* o = m_capture;
    // Cleared before release() runs, so whatever that call sets off finds no capture in place.
    m_capture = nullptr;
    if (!o)
        return false;
    o->release(x, y);
    return true;
}

bool tcBench::pointer_right_press(int x, int y) {
    m_last_pointer = QPoint(x, y);
    tcGuiObject* o = first_hit(x, y, &tcGuiObject::takes_right_press);
    if (o && o->right_press(x, y)) {
        m_right_capture = o;
        return true;
    }
    return false;
}

bool tcBench::pointer_right_release(int x, int y) {
    tcGuiObject* o = m_right_capture;
    m_right_capture = nullptr;
    if (!o)
        return false;
    o->right_release(x, y);
    return true;
}

// The call carries no position, so the last recorded pointer position picks the object.
bool tcBench::pointer_wheel(int steps, int flags) {
    tcGuiObject* o = first_hit(m_last_pointer.x(), m_last_pointer.y(), &tcGuiObject::takes_wheel);
    if (!o)
        return false;
    // A pointer merely passing over a control must not change it.
    if (options().wheel_focus_only && o != m_focus_obj)
        return false;
    if (refuse_edit(o))
        return true;
    o->wheel(steps, flags);
    return true;
}

bool tcBench::pointer_double_click(int x, int y) {
    m_last_pointer = QPoint(x, y);
    tcGuiObject* o = first_hit(x, y, &tcGuiObject::takes_double_click);
    if (!o)
        return false;
    if (refuse_edit(o))
        return true;
    o->double_click(x, y);
    return true;
}

// A left capture ends as a release far away; a right one is dropped without right_release().
// Halving INT_MIN leaves room to subtract an object's position without overflow.
void tcBench::cancel_capture() {
    if (m_capture)
        m_capture->release(INT_MIN / 2, INT_MIN / 2); // outside everything: no click
    m_capture = nullptr;
    m_right_capture = nullptr;
}

// Returns -1 when encoder mode is off or nothing has the focus. A refused edit returns 0 instead,
// so the caller can tell it from a step that had no receiver.
int tcBench::encoder_step(int n) {
    if (!tcGuiObject::encoder_mode() || !m_focus_obj)
        return -1;
    if (refuse_edit(m_focus_obj))
        return 0;
    return m_focus_obj->encoder_step(n);
}

int tcBench::encoder_push(bool pressed) {
    if (!tcGuiObject::encoder_mode() || !m_focus_obj)
        return -1;
    return m_focus_obj->encoder_push(pressed);
}

// Returns whether some object took the key. A focused object that is hidden, takes no keys or lies
// outside the top dialog is passed over, and the pointer position decides as if nothing had the
// focus.
bool tcBench::object_key(int code) {
    const int x = m_last_pointer.x(), y = m_last_pointer.y();
    bool took = false;
    // The focused control takes the keys (Tab put it there, or a click); without one they
    // go to the controls under the pointer.
    tcGuiObject* f = m_focus_obj;
    if (f && f->visible() && f->takes_keys() && in_open_dialog(f)) {
        f->key(x, y, code);
        // Other keys end here. Escape goes on to the visible objects that ask for it, wherever the
        // pointer is; the focused one is left out because it has already had it.
        if (code != BKEY_ESCAPE)
            return true;
        for (size_t i = 0; i < m_objects.size(); ++i) {
            tcGuiObject* o = m_objects[i];
            if (o != f && o->visible() && o->takes_keys() && o->takes_escape() && in_open_dialog(o))
                o->key(x, y, code);
        }
        return true;
    }
    // Objects may hide or show others from key(): walk by index over a stable list.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        tcGuiObject* o = m_objects[i];
        if (!o->visible() || !o->takes_keys() || !in_open_dialog(o))
            continue;
        const bool under = o->hit(x, y);
        if (under || (code == BKEY_ESCAPE && o->takes_escape())) {
            // Escape gets through even while values are stale. A refused key counts as taken, and
            // the walk goes on to the other objects.
            if (code != BKEY_ESCAPE && refuse_edit(o)) {
                took = true;
                continue;
            }
            o->key(x, y, code);
            took = true;
        }
    }
    return took;
}
