/*
 * Holds one parameter's value as an integer, or for floats as a step index, and turns it into
 * display text. The constructors repair the definition row first (reversed ranges, out-of-range
 * defaults, missing step data), so later code can rely on min not exceeding max. Writes then
 * follow one path: clamp, compare with the stored value, store, notify. Texts come from a list or
 * table entry where one applies, otherwise from a printf format that was checked before it was
 * stored.
 */
#include "tcValueMaps.h"

#include "tcPrintHooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const k_default_int_format = "%d";
const char* const k_default_float_format = "%+4.1f";

// The formats are checked by value_format_is_valid before they get here, so the one argument
// always matches the one conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
tcGString format_one_int(const char* format, uint32_t v) {
    // Longer output, for example from a large field width, is cut to 63 characters plus the
    // terminator.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return tcGString(buf);
}

tcGString format_one_double(const char* format, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, x);
    return tcGString(buf);
}
#pragma GCC diagnostic pop

} // namespace

bool value_format_is_valid(const char* format, bool float_kind) {
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; p++) {
        if (*p != '%')
            continue;
        // Steps past the percent sign; for "%%" the loop's own increment then passes the second
        // one, so "%d%%" counts as one conversion.
        p++;
        if (*p == '%')
            continue;
        // The test for the terminator must come first, because strchr also finds the terminating
        // zero of its set and p would run past the end of the string.
        while (*p && std::strchr("-+ #0'", *p))
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9')
                p++;
        }
        // A format that stops inside a conversion, such as "%5", must be refused here, since the
        // strchr lookups below would accept the terminator as a match.
        if (!*p)
            return false;
        const bool ok = float_kind ? std::strchr("fFeEgGaA", *p) != nullptr
                                   : std::strchr("diuxXo", *p) != nullptr;
        if (!ok)
            return false;
        conversions++;
    }
    return conversions == 1;
}

// ---- MAP_TYPE

MAP_TYPE::MAP_TYPE(uint16_t id, const char* name) : m_id(id), m_name(name ? name : "") {}

bool MAP_TYPE::set_format(const char* format) {
    if (!format) {
        m_format.clear();
        m_has_format = false;
        return true;
    }
    // On refusal the format already in use stays in place.
    if (!value_format_is_valid(format, format_kind() == FORMAT_FLOAT)) {
        tc_printf(PRINT_WARN, "MAP_TYPE::set_format", "%s: format refused\n", m_name.c_str());
        return false;
    }
    m_format = format;
    m_has_format = true;
    return true;
}

void MAP_TYPE::set_change_callback(tfMapChange callback, void* context) {
    m_callback = callback;
    m_context = context;
}

void MAP_TYPE::notify_change() {
    if (m_callback)
        m_callback(m_context, m_id);
}

tcGString MAP_TYPE::format_int(uint32_t v, const char* builtin) const {
    return format_one_int(m_has_format ? m_format.c_str() : builtin, v);
}

tcGString MAP_TYPE::format_float(float x, const char* builtin) const {
    return format_one_double(m_has_format ? m_format.c_str() : builtin, double(x));
}

// ---- MAP_INT

MAP_INT::MAP_INT(const PARAM_DEF& row)
    : MAP_TYPE(row.id, row.name), m_min(row.int_min), m_max(row.int_max), m_list(row.list),
      m_table(row.table) {
    if (m_max < m_min)
        m_max = m_min;
    // format_kind is virtual, so this call belongs in the subclass constructor; in the base
    // constructor the override would not be reachable yet.
    if (row.format)
        set_format(row.format);
    // Needs the corrected m_max from above.
    m_default = clamp(row.int_default);
    m_value = m_default;
}

bool MAP_INT::set_value(uint32_t v) {
    v = clamp(v);
    if (v == m_value)
        return false;
    // Stored before the callback runs, so a callback that reads the map sees the new value.
    m_value = v;
    notify_change();
    return true;
}

tcGString MAP_INT::value_text(uint32_t v) const {
    v = clamp(v);
    // A list or table shorter than the range falls back to the number rather than reading
    // past its end.
    if (m_list && v < m_list->count)
        return tcGString(m_list->texts[v]);
    if (m_table && v < m_table->count)
        return tcGString(m_table->entries[v].text);
    return format_int(v, k_default_int_format);
}

// ---- MAP_BOOL

MAP_BOOL::MAP_BOOL(const PARAM_DEF& row)
    : MAP_TYPE(row.id, row.name), m_value(row.bool_default != 0), m_default(row.bool_default != 0),
      m_labels(row.labels ? *row.labels : LABELS_OUT_IN) {}

bool MAP_BOOL::set_value(uint32_t v) {
    // Every nonzero input becomes 1, so writing 5 to a map that is already on changes nothing and
    // notifies nobody.
    const uint8_t b = v != 0;
    if (b == m_value)
        return false;
    m_value = b;
    notify_change();
    return true;
}

tcGString MAP_BOOL::value_text(uint32_t v) const {
    return tcGString(v == 0 ? m_labels.off : m_labels.on);
}

// ---- MAP_FLOAT

MAP_FLOAT::MAP_FLOAT(const PARAM_DEF& row)
    : MAP_TYPE(row.id, row.name), m_scale(teScaleKind(row.scale)), m_default(row.float_default),
      m_min(row.float_min), m_max(row.float_max) {
    if (row.format)
        set_format(row.format);
    if (m_max < m_min)
        m_max = m_min;
    if (m_default < m_min)
        m_default = m_min;
    if (m_default > m_max)
        m_default = m_max;

    if (m_scale == SCALE_TABLE && row.table && row.table->count) {
        // Must be set before step_of, which searches the table for this scale.
        m_table = row.table;
        m_min_step = step_of(m_min);
        m_max_step = step_of(m_max);
    } else if (m_scale == SCALE_LOG) {
        // At least one step, because value_of divides by this count.
        m_log_steps = row.log_steps ? row.log_steps : 1;
        m_max_step = m_log_steps;
        // Ratios need a positive floor; without one the steps are spread linearly.
        if (!(m_min > 0.0f))
            m_scale = SCALE_LINEAR;
    } else {
        // A missing or absurd step size (or a table row without a table) leaves a single step
        // rather than an undefined count.
        const float n = (m_max - m_min) / row.step + 0.5f;
        // For -12 to 12 in steps of 0.5, n is 48.5 and the top step 48. The bounds also reject NaN
        // and infinity before the cast.
        m_max_step = (row.step > 0.0f && n >= 0.0f && n < 4.0e9f) ? uint32_t(n) : 0;
        m_scale = SCALE_LINEAR;
    }
    // Comes last, since step_of depends on the final scale, range and step limits.
    m_step = step_of(m_default);
}

bool MAP_FLOAT::set_value(uint32_t step) {
    step = clamp_step(step);
    if (step == m_step)
        return false;
    m_step = step;
    notify_change();
    return true;
}

uint32_t MAP_FLOAT::step_of(float x) const {
    if (!(x >= m_min)) // also catches NaN
        x = m_min;
    if (x > m_max)
        x = m_max;
    switch (m_scale) {
    case SCALE_TABLE: {
        const VALUE_TEXT* t = m_table->entries;
        const uint32_t n = m_table->count;
        // Largest i with t[i].value <= x, built bit by bit from the highest bit below n.
        uint32_t top = 1;
        while (top * 2 < n)
            top *= 2;
        uint32_t i = 0;
        // Requires ascending entry values. With 5 entries and x between entries 2 and 3, bit 4 is
        // rejected, bit 2 taken and bit 1 rejected, leaving i = 2.
        for (uint32_t bit = top; bit; bit >>= 1) {
            if (i + bit < n && t[i + bit].value <= x)
                i += bit;
        }
        if (i + 1 < n && std::fabs(x - t[i].value) > std::fabs(x - t[i + 1].value))
            i++;
        return i;
    }
    case SCALE_LOG: {
        // The position of x as a fraction of the whole ratio: with 20 to 20000 in 30 steps, 200
        // gives 1/3 and so step 10.
        const float r = std::log(x / m_min) / std::log(m_max / m_min);
        if (!(r >= 0.0f)) // max == min gives 0/0
            return 0;
        return uint32_t(r * float(m_log_steps) + 0.5f);
    }
    default: {
        if (!(m_max > m_min))
            return 0;
        return uint32_t(float(m_max_step - m_min_step) * (x - m_min) / (m_max - m_min) + 0.5f);
    }
    }
}

float MAP_FLOAT::value_of(uint32_t step) const {
    // Keeps the table index below within the entries that the range covers.
    step = clamp_step(step);
    switch (m_scale) {
    case SCALE_TABLE:
        return m_table->entries[step].value;
    case SCALE_LOG:
        return m_min * std::exp(std::log(m_max / m_min) * float(step) / float(m_log_steps));
    default:
        // A single-step range would otherwise divide by zero.
        if (m_max_step == m_min_step)
            return m_min;
        return m_min + (m_max - m_min) * float(step) / float(m_max_step - m_min_step);
    }
}

tcGString MAP_FLOAT::value_text(uint32_t step) const {
    step = clamp_step(step);
    if (m_scale == SCALE_TABLE)
        return tcGString(m_table->entries[step].text);
    return format_float(value_of(step), k_default_float_format);
}

// ----

MAP_TYPE* make_value_map(const PARAM_DEF& row) {
    switch (row.type) {
    case PARAM_TYPE_FLOAT:
        return new MAP_FLOAT(row);
    case PARAM_TYPE_INT:
        return new MAP_INT(row);
    case PARAM_TYPE_BOOL:
        return new MAP_BOOL(row);
    default:
        return nullptr;
    }
}
