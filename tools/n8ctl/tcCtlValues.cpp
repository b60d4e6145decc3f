#include "tcCtlValues.h"

#include "tcParamRecord.h"

#include <QStringList>
#include <cmath>

namespace {
QString norm(const QString& text) {
    return text.simplified().toLower();
}

// What follows the number at the start of a display text ("dB" of "-3.5 dB"), without blanks;
// false when the text does not start with a number.
bool unit_after_number(const QString& text, QString* unit) {
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    while (i < t.size() && t[i] == ' ')
        ++i;
    const int digits_from = i;
    while (i < t.size() && (t[i].isDigit() || t[i] == '.' || t[i] == ','))
        ++i;
    if (i == digits_from)
        return false;
    *unit = t.mid(i).remove(' ');
    return true;
}

// The unit a parameter's display shows with its numbers; empty when it shows none.
QString unit_of(const tcParamRecord& rec, uint16_t id) {
    QString unit;
    for (uint32_t step : {rec.min(id), rec.max(id)}) {
        if (unit_after_number(QString::fromLatin1(rec.value_text(id, step).c_str()), &unit))
            return unit;
    }
    return QString();
}

bool find_in(const tcParamRecord& rec, const QString& what, uint16_t* id) {
    bool ok = false;
    const QString t = what.trimmed();
    const uint32_t number =
        t.startsWith("0x", Qt::CaseInsensitive) ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    if (ok && number <= 0xFFFF && rec.table().contains(uint16_t(number))) {
        *id = uint16_t(number);
        return true;
    }
    const QString want = norm(t);
    for (const PARAM_DEF& row : rec.table()) {
        if (norm(QString::fromLatin1(row.name)) == want) {
            *id = row.id;
            return true;
        }
    }
    return false;
}

// Steps searched for a value text; wider ranges (addresses, frequencies in Hz) take numbers.
constexpr uint32_t TEXT_SEARCH_LIMIT = 20000;
} // namespace

bool tcCtlValues::find(const tcParamRecord& presets, const tcParamRecord& globals,
                       const QString& what, tsCtlParam* out) {
    uint16_t id = 0;
    if (find_in(presets, what, &id)) {
        *out = {&presets, id, false};
        return true;
    }
    if (find_in(globals, what, &id)) {
        *out = {&globals, id, true};
        return true;
    }
    return false;
}

tcCtlValues::teParse tcCtlValues::parse(const tsCtlParam& p, const QString& text, bool raw,
                                        uint32_t* value) {
    const tcParamRecord& rec = *p.rec;
    const int type = rec.table().type(p.id);
    const uint32_t lo = rec.min(p.id), hi = rec.max(p.id);
    const QString t = text.trimmed();
    bool ok = false;
    if (raw) {
        const qulonglong v = t.toULongLong(&ok, 0);
        if (!ok)
            return VALUE_UNKNOWN;
        if (v < lo || v > hi)
            return VALUE_OUT_OF_RANGE;
        *value = uint32_t(v);
        return VALUE_OK;
    }
    // The text exactly as a screen shows it.
    const QString want = norm(t);
    if (hi >= lo && hi - lo <= TEXT_SEARCH_LIMIT) {
        for (uint32_t v = lo;; ++v) {
            if (norm(QString::fromLatin1(rec.value_text(p.id, v).c_str())) == want) {
                *value = v;
                return VALUE_OK;
            }
            if (v == hi)
                break;
        }
    }
    if (type == PARAM_TYPE_BOOL) {
        static const QStringList on = {"1", "on", "in", "true", "yes"};
        static const QStringList off = {"0", "off", "out", "false", "no"};
        if (on.contains(want) || off.contains(want)) {
            *value = on.contains(want) ? 1 : 0;
            return VALUE_OK;
        }
        return VALUE_UNKNOWN;
    }
    // A number in the parameter's unit ("-3.5" or "-3.5 dB" for "-3.5 dB"); a unit that is
    // given must be the display's own, as the screens' value entry insists.
    const QString number = t.section(' ', 0, 0);
    const QString typed_unit = t.section(' ', 1).remove(' ');
    if (!typed_unit.isEmpty() && typed_unit.compare(unit_of(rec, p.id), Qt::CaseInsensitive) != 0)
        return VALUE_WRONG_UNIT;
    if (type == PARAM_TYPE_FLOAT) {
        const double x = number.toDouble(&ok);
        if (!ok || !std::isfinite(x))
            return VALUE_UNKNOWN;
        const double fmin = rec.float_min(p.id), fmax = rec.float_max(p.id);
        const double slack = 1e-4 * std::max(1.0, std::fabs(fmax - fmin));
        if (x < fmin - slack || x > fmax + slack)
            return VALUE_OUT_OF_RANGE;
        *value = rec.step_of(p.id, float(x));
        return VALUE_OK;
    }
    const qlonglong v = number.toLongLong(&ok, 10);
    if (!ok)
        return VALUE_UNKNOWN;
    if (v < qlonglong(lo) || v > qlonglong(hi))
        return VALUE_OUT_OF_RANGE;
    *value = uint32_t(v);
    return VALUE_OK;
}
