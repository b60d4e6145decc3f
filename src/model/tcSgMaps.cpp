/*
 * Parses an XML map file into knob entries with step counts, labels and links to preset
 * parameters, and applies a chosen position to a value map. load_map() empties the object, reads
 * the file and hands the bytes to the base parser, which is driven by k_states and calls the
 * handlers here. For most elements the start handler resets an m_cur_ object, attributes fill it,
 * and the end handler stores it. Names become ids during the parse, so sid elements must precede
 * the adj and setting elements that use them. apply() tests a move with would_clip() before
 * writing anything.
 */
#include "tcSgMaps.h"

#include "tcGSVmapBase.h"
#include "tcLogText.h"
#include "tcPrintHooks.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Our own key; a setting may name another (the files we ship use this one).
const uint8_t tcSgMaps::DEFAULT_KEY[tcSgMaps::KEY_LEN] = {0x5E, 0x17, 0xA9, 0x3C, 0xD2, 0x64, 0x8B};

namespace {
// State numbers start above 0, which is the document row of k_states, and must stay clear of -1,
// which ends that table.
enum {
    S_SGMAP = 10,
    S_SID,
    S_MAP,
    S_LABEL,
    S_ADJ,
    S_GROUP,
    S_MEMBER,
    S_SETTING,
    S_OTHER,
};

// Tags start at 1 because 0 fills the terminating row of each attribute list. One tag may serve
// several elements; the handler it is passed to gives it its meaning.
enum {
    A_NAME = 1,
    A_TAG,
    A_ID,
    A_MAPVER,
    A_PRODUCT,
    A_SGMAPVER,
    A_TABLE,
    A_OFFSET,
    A_NUMSTEPS,
    A_SKINLABEL,
    A_TEXT,
    A_SID,
    A_TYPE,
    A_VAL,
    A_MIN,
    A_MAX,
    A_CURVE,
    A_REVERSE,
    A_VALUE
};

// Reads a hexadecimal number; false when no digit is there.
bool parse_hex(const char* text, unsigned long& out) {
    char* end = nullptr;
    // strtoul leaves end at the start of the text when it finds no digit, which tells "zz" from a
    // real "0". Trailing characters are ignored, so "1Fx" gives 31.
    out = std::strtoul(text, &end, 16);
    return end != text;
}

// Comma-separated numbers in order.
std::vector<double> parse_list(const char* text) {
    std::vector<double> out;
    const char* p = text;
    // An empty field still takes a place as 0, so later numbers keep their positions: "1,,3" gives
    // 1, 0, 3. A trailing comma adds nothing, and null or empty text gives an empty list.
    while (p && *p) {
        out.push_back(std::atof(p));
        p = std::strchr(p, ',');
        if (p)
            ++p;
    }
    return out;
}

} // namespace

// The map grammar; a friend so that its rows may name the private handlers.
struct tsSgMapsGrammar {
    using M = tcSgMaps;
    static const tsXmlAttrRow k_sgmap_attrs[];
    static const tsXmlAttrRow k_sid_attrs[];
    static const tsXmlAttrRow k_map_attrs[];
    static const tsXmlAttrRow k_label_attrs[];
    static const tsXmlAttrRow k_adj_attrs[];
    static const tsXmlAttrRow k_group_attrs[];
    static const tsXmlAttrRow k_member_attrs[];
    static const tsXmlAttrRow k_setting_attrs[];
    static const tsXmlAttrRow k_other_attrs[];
    static const tsXmlElemRow k_doc_children[];
    static const tsXmlElemRow k_sgmap_children[];
    static const tsXmlElemRow k_map_children[];
    static const tsXmlElemRow k_group_children[];
    static const tsXmlElemRow k_member_children[];
    static const tsXmlElemRow k_no_children[];
    static const tsXmlStateRow k_states[];
};

// All attributes of an element go to one handler, which tells them apart by tag. A row added here
// needs a matching case there, and the null row must stay last.
const tsXmlAttrRow tsSgMapsGrammar::k_sgmap_attrs[] = {
    {"mapver", A_MAPVER, M::xml_attr<&M::on_sgmap_attr>},
    {"product", A_PRODUCT, M::xml_attr<&M::on_sgmap_attr>},
    {"sgmapver", A_SGMAPVER, M::xml_attr<&M::on_sgmap_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_sid_attrs[] = {{"name", A_NAME, M::xml_attr<&M::on_sid_attr>},
                                                     {"id", A_ID, M::xml_attr<&M::on_sid_attr>},
                                                     {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_map_attrs[] = {
    {"table", A_TABLE, M::xml_attr<&M::on_map_attr>},
    {"name", A_NAME, M::xml_attr<&M::on_map_attr>},
    {"offset", A_OFFSET, M::xml_attr<&M::on_map_attr>},
    {"numsteps", A_NUMSTEPS, M::xml_attr<&M::on_map_attr>},
    {"skinlabel", A_SKINLABEL, M::xml_attr<&M::on_map_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_label_attrs[] = {
    {"text", A_TEXT, M::xml_attr<&M::on_label_attr>}, {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_adj_attrs[] = {
    {"sid", A_SID, M::xml_attr<&M::on_adj_attr>},
    {"type", A_TYPE, M::xml_attr<&M::on_adj_attr>},
    {"val", A_VAL, M::xml_attr<&M::on_adj_attr>},
    {"min", A_MIN, M::xml_attr<&M::on_adj_attr>},
    {"max", A_MAX, M::xml_attr<&M::on_adj_attr>},
    {"curve", A_CURVE, M::xml_attr<&M::on_adj_attr>},
    {"reverse", A_REVERSE, M::xml_attr<&M::on_adj_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_group_attrs[] = {
    {"tag", A_TAG, M::xml_attr<&M::on_group_attr>},
    {"name", A_NAME, M::xml_attr<&M::on_group_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_member_attrs[] = {
    {"tag", A_TAG, M::xml_attr<&M::on_member_attr>},
    {"name", A_NAME, M::xml_attr<&M::on_member_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_setting_attrs[] = {
    {"sid", A_SID, M::xml_attr<&M::on_setting_attr>},
    {"value", A_VALUE, M::xml_attr<&M::on_setting_attr>},
    {nullptr, 0, nullptr}};
const tsXmlAttrRow tsSgMapsGrammar::k_other_attrs[] = {
    {"tag", A_TAG, M::xml_attr<&M::on_other_attr>},
    {"name", A_NAME, M::xml_attr<&M::on_other_attr>},
    {nullptr, 0, nullptr}};

const tsXmlElemRow tsSgMapsGrammar::k_doc_children[] = {
    {"sgmap", k_sgmap_attrs, M::xml_start<&M::on_sgmap>}, {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsSgMapsGrammar::k_sgmap_children[] = {
    {"sid", k_sid_attrs, M::xml_start<&M::on_sid>},
    {"map", k_map_attrs, M::xml_start<&M::on_map>},
    {"group", k_group_attrs, M::xml_start<&M::on_group>},
    {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsSgMapsGrammar::k_map_children[] = {
    {"label", k_label_attrs, M::xml_start<&M::on_label>},
    {"adj", k_adj_attrs, M::xml_start<&M::on_adj>},
    {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsSgMapsGrammar::k_group_children[] = {
    {"member", k_member_attrs, M::xml_start<&M::on_member>},
    {"other", k_other_attrs, M::xml_start<&M::on_other>},
    {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsSgMapsGrammar::k_member_children[] = {
    {"setting", k_setting_attrs, M::xml_start<&M::on_setting>}, {nullptr, nullptr, nullptr}};
const tsXmlElemRow tsSgMapsGrammar::k_no_children[] = {{nullptr, nullptr, nullptr}};

// Each row joins a state to the child elements listed for it and to the handler for its end tag.
// The start handlers select the row with set_state(), so a new element needs a state, a row here
// and an entry in its parent's child list.
const tsXmlStateRow tsSgMapsGrammar::k_states[] = {
    {0, k_doc_children, nullptr},
    {S_SGMAP, k_sgmap_children, nullptr},
    {S_SID, k_no_children, M::xml_end<&M::end_sid>},
    {S_MAP, k_map_children, M::xml_end<&M::end_map>},
    {S_LABEL, k_no_children, nullptr},
    {S_ADJ, k_no_children, M::xml_end<&M::end_adj>},
    {S_GROUP, k_group_children, M::xml_end<&M::end_group>},
    {S_MEMBER, k_member_children, M::xml_end<&M::end_member>},
    {S_SETTING, k_no_children, M::xml_end<&M::end_setting>},
    {S_OTHER, k_no_children, nullptr},
    {-1, nullptr, nullptr},
};

tcSgMaps::tcSgMaps(const QString& map_path, const QString& log_path, const uint8_t* key,
                   size_t key_len, QObject* parent)
    : tcXmlData2(map_path.toUtf8().constData(), parent), m_map_path(map_path),
      m_log_path(log_path) {
    // Truncating here gives each object an empty log; append_log() later only adds to it. Failing
    // to create it is just a warning, and the object stays usable.
    if (!m_log_path.isEmpty()) {
        QFile log(m_log_path);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            tc_printf(PRINT_WARN, "tcSgMaps", "Cannot create the map log %s\n",
                      qPrintable(m_log_path));
    }
    set_key(key, key_len);
    clear();
}

tcSgMaps::~tcSgMaps() = default;

const tsXmlStateRow* tcSgMaps::state_table() const {
    return tsSgMapsGrammar::k_states;
}

void tcSgMaps::clear() {
    // Version 1 is also what on_sgmap_attr() falls back to for an unreadable or zero mapver.
    m_map_version = 1;
    m_product.clear();
    m_file_version.clear();
    m_sids.clear();
    m_groups.clear();
    for (auto& entry : m_tweekers)
        entry = tsSgMap();
}

const tsSgMap* tcSgMaps::tweeker(int page, int n) const {
    // Only page 0 exists, and n counts from 1 while the array counts from 0.
    if (page != 0 || n < 1 || n > NUM_TWEEKERS)
        return nullptr;
    return &m_tweekers[n - 1];
}

tcGString tcSgMaps::position_text(const tsSgMap& entry, int p) {
    // A label wins over the number. Without one the offset shifts the position: with offset 10,
    // position 3 reads "13". A negative position falls through to the number as well.
    if (p >= 0 && size_t(p) < entry.labels.size())
        return entry.labels[size_t(p)];
    return tc_format("%d", p + entry.offset);
}

// Returns the first match in file order, so a repeated name keeps its earlier id. An unknown name
// gives 0, which the links and settings then carry.
uint16_t tcSgMaps::sid_id(const char* name) const {
    for (const auto& sid : m_sids) {
        if (sid.name == name)
            return sid.id;
    }
    return 0;
}

void tcSgMaps::append_log(const tcGString& text) const {
    if (m_log_path.isEmpty())
        return;
    // The file is opened and closed for each message, so no handle stays open between calls. If it
    // cannot be opened the text is dropped.
    QFile log(m_log_path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(text.c_str(), qint64(text.length()));
}

void tcSgMaps::log_error(const tcGString& text) const {
    // The text goes through "%s" because it may contain file names or file content with percent
    // signs.
    tc_printf(PRINT_ERROR, "tcSgMaps", "%s", text.c_str());
    append_log(text);
}

// Loads all or nothing: any failure returns -1 and leaves the object as after clear(), so entries
// from a previous load are gone too.
int tcSgMaps::load_map() {
    clear();
    QByteArray bytes;
    if (read_file(m_map_path, bytes) != 0) {
        log_error(tc_format("ERROR: could not open file: %s\n", qPrintable(m_map_path)));
        clear();
        return -1;
    }
    int rc = 0;
    if (load(bytes) != 0) {
        // An empty parser message is replaced by a fixed one, so a failed parse still has a text
        // to log.
        append_log(last_error().empty() ? tcGString("Unknown Parser Errors\n") : last_error());
        rc = -1;
    }
    // The product check runs whether or not the parse succeeded.
    if (!(m_product == "N8")) {
        // The product code is file content, so it is escaped before it goes into the message.
        log_error(m_product.empty() ? tcGString("ERROR: Missing product code\n")
                                    : tc_format("ERROR: Invalid product code: %s\n",
                                                tcLogText::escaped(m_product.c_str()).c_str()));
        rc = -1;
    }
    if (rc != 0)
        clear();
    return rc;
}

// ---- grammar ----

void tcSgMaps::on_sgmap(const char*, const char**) {
    set_state(S_SGMAP);
}

void tcSgMaps::on_sgmap_attr(const char* value, int tag) {
    switch (tag) {
    case A_MAPVER: {
        unsigned long v = 0;
        // The version is hexadecimal: "10" gives 16 and "FFFF" is capped to 4095. The cap comes
        // before the cast, so a large number cannot wrap to a small one in 16 bits.
        if (!parse_hex(value, v) || v == 0)
            m_map_version = 1;
        else
            m_map_version = uint16_t(std::min<unsigned long>(v, 4095));
        break;
    }
    case A_PRODUCT:
        m_product = value;
        break;
    case A_SGMAPVER:
        m_file_version = value;
        break;
    default:
        break;
    }
}

void tcSgMaps::on_sid(const char*, const char**) {
    set_state(S_SID);
    m_cur_sid = tsSgSid();
}

void tcSgMaps::on_sid_attr(const char* value, int tag) {
    if (tag == A_NAME) {
        m_cur_sid.name = value;
    } else if (tag == A_ID) {
        unsigned long v = 0;
        m_cur_sid.id = parse_hex(value, v) ? uint16_t(v) : 0;
    }
}

void tcSgMaps::end_sid() {
    m_sids.push_back(m_cur_sid);
}

void tcSgMaps::on_map(const char*, const char**) {
    set_state(S_MAP);
    // Table 0 lies outside the range end_map() accepts, so a map without a table attribute is
    // parsed and then dropped.
    m_cur_table = 0;
    m_cur_map = tsSgMap();
}

void tcSgMaps::on_map_attr(const char* value, int tag) {
    switch (tag) {
    case A_TABLE:
        m_cur_table = std::atoi(value);
        break;
    case A_NAME:
        m_cur_map.title = value;
        break;
    case A_OFFSET:
        m_cur_map.offset = std::atoi(value);
        break;
    case A_NUMSTEPS: {
        // A count beyond any knob's reach would only allocate; keep it to what can be shown.
        const int n = std::atoi(value);
        // Negative counts become 0. The limit matters because build_link() allocates two arrays of
        // this length for each link.
        m_cur_map.numsteps = std::clamp(n, 0, MAX_NUMSTEPS);
        if (n != m_cur_map.numsteps)
            append_log(tc_format("WARNING: numsteps %d of map %d limited to %d\n", n, m_cur_table,
                                 m_cur_map.numsteps));
        break;
    }
    case A_SKINLABEL:
        m_cur_map.hide_title = std::atoi(value) != 0;
        break;
    default:
        break;
    }
}

// Stores the finished map under its one-based table number. A second map with the same number
// replaces the first.
void tcSgMaps::end_map() {
    if (m_cur_table >= 1 && m_cur_table <= NUM_TWEEKERS)
        m_tweekers[m_cur_table - 1] = std::move(m_cur_map);
    // Moving leaves the members in an unspecified state, and a rejected map is still filled, so
    // both cases are reset here.
    m_cur_map = tsSgMap();
}

void tcSgMaps::on_label(const char*, const char**) {
    set_state(S_LABEL);
}

// Labels are appended in file order, and that order alone decides which position each one names.
void tcSgMaps::on_label_attr(const char* value, int tag) {
    if (tag == A_TEXT)
        m_cur_map.labels.emplace_back(value);
}

void tcSgMaps::on_adj(const char*, const char**) {
    set_state(S_ADJ);
    m_cur_adj = {};
}

void tcSgMaps::on_adj_attr(const char* value, int tag) {
    switch (tag) {
    case A_SID:
        m_cur_adj.sid = value;
        break;
    case A_TYPE:
        m_cur_adj.type = value;
        break;
    case A_VAL:
        m_cur_adj.val = value;
        break;
    case A_MIN:
        m_cur_adj.min = float(std::atof(value));
        break;
    case A_MAX:
        m_cur_adj.max = float(std::atof(value));
        break;
    case A_CURVE:
        m_cur_adj.curve = value;
        break;
    case A_REVERSE:
        m_cur_adj.reverse = std::atoi(value);
        break;
    default:
        break;
    }
}

// The link is built at the end tag, when all its attributes are known whatever their order. It
// uses the step count of the enclosing map, so that must have been read by then.
void tcSgMaps::end_adj() {
    m_cur_map.links.push_back(build_link(
        sid_id(m_cur_adj.sid.c_str()), m_cur_adj.type.c_str(), m_cur_adj.val.c_str(), m_cur_adj.min,
        m_cur_adj.max, m_cur_adj.curve.c_str(), m_cur_adj.reverse, m_cur_map.numsteps));
}

// Turns the attributes of one link into a value for each knob position. Both arrays get numsteps
// entries whatever the mode, and positions with no given value stay 0. An unknown type gives
// SGADJ_NONE, which apply() passes over.
tsSgAdj tcSgMaps::build_link(uint16_t id, const char* type, const char* val, float min, float max,
                             const char* curve, int reverse, int numsteps) {
    tsSgAdj adj;
    adj.id = id;
    const int n = std::max(numsteps, 0);
    adj.values.assign(size_t(n), 0.0f);
    adj.bytes.assign(size_t(n), 0);
    if (std::strcmp(type, "relative") == 0)
        adj.mode = SGADJ_RELATIVE;
    else if (std::strcmp(type, "absolute") == 0)
        adj.mode = SGADJ_ABSOLUTE;
    else if (std::strcmp(type, "boolean") == 0)
        adj.mode = SGADJ_BOOLEAN;
    else
        adj.mode = SGADJ_NONE;

    if (adj.mode == SGADJ_RELATIVE || adj.mode == SGADJ_ABSOLUTE) {
        // Equal limits, including the case where neither was given, select the explicit list. It
        // is cut or zero-filled to n: "1,2" with four steps gives 1, 2, 0, 0.
        if (min == max || n <= 0) {
            const auto list = parse_list(val);
            for (size_t i = 0; i < list.size() && i < size_t(n); ++i)
                adj.values[i] = float(list[i]);
        } else {
            const bool log = std::strcmp(curve, "log") == 0;
            // A log curve interpolates between exponents, so both limits must be above zero. From
            // 1 to 100 in three steps, v runs 0, 1, 2 and the values are 1, 10, 100.
            const float lo = log ? std::log10(min) : min;
            const float hi = log ? std::log10(max) : max;
            // n positions span n - 1 intervals, so both ends are reached: 0 to 10 in five steps
            // moves by 2.5. A single position takes the lower end and avoids a division by zero.
            const float step = n > 1 ? (hi - lo) / float(n - 1) : 0.0f;
            float v = lo;
            for (int i = 0; i < n; ++i) {
                adj.values[size_t(i)] = log ? std::pow(10.0f, v) : v;
                v += step;
            }
            // Reversing the finished values puts the maximum at position 0. It applies only to
            // computed curves; an explicit list keeps the order in which it was written.
            if (reverse != 0)
                std::reverse(adj.values.begin(), adj.values.end());
        }
    } else if (adj.mode == SGADJ_BOOLEAN) {
        const auto list = parse_list(val);
        // Numbers are cut to integers before the test, so "1,0.5,2" gives 1, 0, 1. Positions past
        // the end of the list stay off.
        for (size_t i = 0; i < list.size() && i < size_t(n); ++i)
            adj.bytes[i] = int(list[i]) != 0 ? 1 : 0;
    }
    return adj;
}

void tcSgMaps::on_group(const char*, const char**) {
    set_state(S_GROUP);
    m_cur_group = tsSgGroup();
}

void tcSgMaps::on_group_attr(const char* value, int tag) {
    if (tag == A_TAG)
        m_cur_group.tag = value;
    else if (tag == A_NAME)
        m_cur_group.name = value;
}

void tcSgMaps::end_group() {
    // The moved-from group is not reset here; on_group() assigns a fresh one before the next is
    // filled.
    m_groups.push_back(std::move(m_cur_group));
}

void tcSgMaps::on_member(const char*, const char**) {
    set_state(S_MEMBER);
    m_cur_member = tsSgMember();
}

void tcSgMaps::on_member_attr(const char* value, int tag) {
    if (tag == A_TAG)
        m_cur_member.tag = value;
    else if (tag == A_NAME)
        m_cur_member.name = value;
}

void tcSgMaps::end_member() {
    // Members are nested in groups, so m_cur_group must still be the open group when a member
    // ends.
    m_cur_group.members.push_back(std::move(m_cur_member));
}

void tcSgMaps::on_setting(const char*, const char**) {
    set_state(S_SETTING);
    m_cur_setting_sid.clear();
    m_cur_setting_value = 0;
}

void tcSgMaps::on_setting_attr(const char* value, int tag) {
    if (tag == A_SID)
        m_cur_setting_sid = value;
    else if (tag == A_VALUE)
        m_cur_setting_value = float(std::atof(value));
}

void tcSgMaps::end_setting() {
    // The name is resolved now against the sids read so far; one that is not yet known is stored
    // as id 0.
    m_cur_member.settings.push_back({sid_id(m_cur_setting_sid.c_str()), m_cur_setting_value});
}

void tcSgMaps::on_other(const char*, const char**) {
    set_state(S_OTHER);
    // Set by the element itself, so an other element without attributes still counts as present.
    m_cur_group.has_other = true;
}

void tcSgMaps::on_other_attr(const char* value, int tag) {
    if (tag == A_TAG)
        m_cur_group.other_tag = value;
    else if (tag == A_NAME)
        m_cur_group.other_name = value;
}

// ---- applying positions ----

namespace {
// Index into a link's values for a stored position that may lie outside the entry's range
// (a preset written by another map version).
size_t value_index(const tsSgAdj& link, uint32_t pos) {
    // A stored position past the end uses the last entry: 25 in a list of 10 reads index 9. The
    // list must not be empty, because size() - 1 would wrap; relative_result() tests that first.
    return std::min<size_t>(pos, link.values.size() - 1);
}

// Computes what a relative link would set its parameter to: the old position's contribution is
// taken out and the new one put in, which keeps any offset the user added. With the parameter at
// 5.0, an old value of 2.0 and a new one of 3.5, the result is 6.5.
bool relative_result(const tsSgAdj& link, uint32_t old_pos, int p, const tcGSVmapBase& map,
                     float& result) {
    if (link.mode != SGADJ_RELATIVE || link.values.empty())
        return false;
    // Only the old position is clamped. The new one must already be inside the list, which
    // would_clip() ensures by testing p against numsteps, the length build_link() gives each list.
    result = map.preset_float(link.id) - link.values[value_index(link, old_pos)] +
             link.values[size_t(p)];
    return true;
}
} // namespace

// Tells whether moving knob n to p must be refused, without changing anything. Only relative links
// are weighed against their parameter's limits; absolute and boolean links never cause a refusal.
bool tcSgMaps::would_clip(const tsSgMap& entry, int n, int p, const tcGSVmapBase& map) {
    // Also protects the indexing further on: p is not negative and lies below numsteps once this
    // test is passed.
    if (p < 0 || p >= entry.numsteps)
        return true;
    const uint32_t old_pos = map.preset_int(tweeker_param(n));
    // Staying put moves no link, so it is allowed even if a parameter is already outside its
    // limits.
    if (uint32_t(p) == old_pos)
        return false;
    for (const tsSgAdj& link : entry.links) {
        float result = 0;
        if (!relative_result(link, old_pos, p, map, result))
            continue;
        const float lo = map.preset_float_min(link.id);
        const float hi = map.preset_float_max(link.id);
        // Sums of float steps land a hair beside a limit they should reach exactly.
        const float slack = (hi - lo) * 1e-5f;
        // For a range of -24 to 24 the slack is 0.00048, so 24.0004 passes and 24.001 is refused.
        if (result < lo - slack || result > hi + slack)
            return true;
    }
    return false;
}

// Moves knob n to p and carries its links along. The whole move is checked first, so a refusal
// returns -1 with neither the position nor any parameter written.
int tcSgMaps::apply(const tsSgMap& entry, int n, int p, tcGSVmapBase& map) {
    if (would_clip(entry, n, p, map))
        return -1;
    const uint16_t param = tweeker_param(n);
    // The old position has to be read before the next line overwrites it, since relative links
    // subtract the value that belonged to it.
    const uint32_t old_pos = map.preset_int(param);
    map.set_preset_int(param, uint32_t(p));
    // The position is written even when it is unchanged, but the links are left alone, so an
    // absolute link does not overwrite a parameter that was adjusted by hand since.
    if (uint32_t(p) == old_pos)
        return 0;
    for (const tsSgAdj& link : entry.links) {
        switch (link.mode) {
        case SGADJ_RELATIVE: {
            float result = 0;
            if (relative_result(link, old_pos, p, map, result))
                map.set_preset_float(link.id, result);
            break;
        }
        case SGADJ_ABSOLUTE:
            // A position without an entry in the list leaves the parameter as it is.
            if (size_t(p) < link.values.size())
                map.set_preset_float(link.id, link.values[size_t(p)]);
            break;
        case SGADJ_BOOLEAN:
            if (size_t(p) < link.bytes.size())
                map.set_preset_bool(link.id, link.bytes[size_t(p)] != 0);
            break;
        default:
            break;
        }
    }
    return 0;
}
