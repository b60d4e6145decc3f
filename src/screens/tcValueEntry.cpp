/*
 * Turns typed text into a parameter step by comparing its number with the numbers in the steps'
 * own display texts, so no scaling formula is needed. parse() reads the texts of both ends first,
 * which give the range and the unit, then refuses bad input, and last searches for the step whose
 * text lies nearest. leading_number() reads typed and displayed text alike.
 */
#include "tcValueEntry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The unit part of a display text: what follows its number, without blanks.
QString unit_of(const QString& rest) {
    QString u = rest.trimmed();
    u.remove(QLatin1Char(' '));
    return u;
}

} // namespace

bool tcValueEntry::leading_number(const QString& text, double* value, QString* rest) {
    const QString t = text.trimmed();
    int i = 0;
    QString num;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        num += t[i++];
    while (i < t.size() && t[i] == QLatin1Char(' '))
        ++i; // "+ 3.5" as some formats pad the sign
    int digits = 0;
    while (i < t.size() && t[i].isDigit()) {
        num += t[i++];
        ++digits;
    }
    if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        num += QLatin1Char('.');
        ++i;
        while (i < t.size() && t[i].isDigit()) {
            num += t[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    if (rest)
        *rest = t.mid(i);
    return true;
}

int tcValueEntry::parse(const QString& typed, uint32_t min, uint32_t max, const tfStepText& text_of,
                        uint32_t* step, QString* error) {
    auto fail = [error](int code, const QString& why) {
        if (error)
            *error = why;
        return code;
    };
    // An empty range is refused before text_of is called.
    if (max < min)
        return fail(ENTRY_NO_NUMBERS, QStringLiteral("This control takes no typed value."));
    const QString lo_text = text_of(min).trimmed(), hi_text = text_of(max).trimmed();
    const QString range = QStringLiteral("Enter a value from %1 to %2.").arg(lo_text, hi_text);

    double x = 0;
    QString rest;
    if (!leading_number(typed, &x, &rest))
        return fail(ENTRY_NOT_A_NUMBER,
                    QStringLiteral("\"%1\" is not a number.\n").arg(typed.trimmed()) + range);

    // The unit may be left out; one that is given must be the display's own.
    double lo = 0, hi = 0;
    QString unit;
    const bool lo_ok = leading_number(lo_text, &lo, &unit);
    // Both ends must show a number; a control whose lowest step reads "Off" is refused here.
    if (!lo_ok || !leading_number(hi_text, &hi))
        return fail(ENTRY_NO_NUMBERS, QStringLiteral("This control takes no typed value."));
    const QString typed_unit = unit_of(rest);
    // Blanks and case don't count, so "3.5 DB" passes for "dB". A display without a unit refuses
    // any typed one.
    if (!typed_unit.isEmpty() && typed_unit.compare(unit_of(unit), Qt::CaseInsensitive) != 0)
        return fail(ENTRY_WRONG_UNIT,
                    QStringLiteral("\"%1\" is not in %2.\n").arg(typed.trimmed(), unit_of(unit)) +
                        range);
    // Displays may fall as the step rises; only the range check needs them in order.
    if (lo > hi)
        std::swap(lo, hi);
    // Rounding slack that grows with the value: 1e-9 up to 1, 1e-7 at 100.
    const double eps = 1e-9 * std::max(1.0, std::fabs(x));
    if (x < lo - eps || x > hi + eps)
        return fail(ENTRY_OUT_OF_RANGE, range);

    auto value_at = [&](uint32_t s, double* v) { return leading_number(text_of(s), v); };
    uint32_t best = min;
    double best_d = HUGE_VAL;
    auto consider = [&](uint32_t s) {
        double v = 0;
        if (!value_at(s, &v))
            return;
        const double d = std::fabs(v - x);
        // A tie keeps the step considered first: 0.25 between steps showing 0.0 and 0.5 takes the
        // lower step.
        if (d < best_d - 1e-12) {
            best_d = d;
            best = s;
        }
    };
    if (max - min <= SCAN_LIMIT) {
        // The exit test sits inside the loop because s <= max would never turn false for a max of
        // 0xFFFFFFFF.
        for (uint32_t s = min;; ++s) {
            consider(s);
            if (s == max)
                break;
        }
    } else {
        // Values rise (or fall) with the step: a binary search, then the neighbours.
        double vmin = 0, vmax = 0;
        value_at(min, &vmin);
        value_at(max, &vmax);
        const bool rising = vmax >= vmin;
        uint32_t a = min, b = max;
        while (b - a > 1) {
            const uint32_t m = a + (b - a) / 2;
            double v = 0;
            // A step without a number ends the halving; the bounds reached so far are still
            // compared below.
            if (!value_at(m, &v))
                break;
            // Moves the lower bound while the target lies at a higher step: v below x when rising,
            // v not below x when falling.
            if ((v < x) == rising)
                a = m;
            else
                b = m;
        }
        consider(a);
        consider(b);
    }
    // Still at its start value when no step considered gave a number.
    if (best_d == HUGE_VAL)
        return fail(ENTRY_NO_NUMBERS, QStringLiteral("This control takes no typed value."));
    *step = best;
    return ENTRY_OK;
}
