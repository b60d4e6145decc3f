/*
 * Presents the current view's live settings as presets and the choice of view as a global. Every
 * preset read or write goes through live, which asks the view now showing, so the same id can work
 * on one view and fail on the next. Writes are clamped, passed to the view by set_live and
 * followed by a repaint. The integration time has two scales: step numbers in preset_current and
 * set_preset_current, milliseconds in the float methods.
 */
#include "tcAnalysisControls.h"

#include "tcAnalysis.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisSpecDyn.h"
#include "tcAnalysisView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Indexed by id - LIVE_BASE, so the order must follow the live ids and the count must match
// LIVE_COUNT.
const char* const LIVE_NAMES[] = {"peak_hold", "intg_time", "rls_rate"};
constexpr int LIVE_COUNT = 3;

bool is_live(uint16_t id) {
    return id >= tcAnalysisControls::LIVE_BASE && id < tcAnalysisControls::LIVE_BASE + LIVE_COUNT;
}

tcGString text_of(const QString& s) {
    return tcGString(s.toUtf8().constData());
}
} // namespace

QString tcAnalysisControls::view_name(int id) {
    switch (id) {
    case tcAnalysis::VIEW_LOUDNESS:
        return QStringLiteral("Loudness");
    case tcAnalysis::VIEW_STEREO:
        return QStringLiteral("Stereo");
    default:
        break;
    }
    // The order follows teView. The two empty entries only hold the places of the names returned
    // above.
    static const char* const TITLES[tcAnalysis::VIEW_COUNT] = {
        "FM FFT",     "FM O-Scope", "FM E vs F",   "FM 3-D Plot", "FM SDR",       "FM A-Clip",
        "",           "",           "MPX FFT",     "MPX O-Scope", "MPX 3-D Plot", "HD FFT",
        "HD O-Scope", "HD E vs F",  "HD 3-D Plot", "HD SDR",      "HD-Sync"};
    // A huge unsigned value cast to int by global_value_text can arrive negative, so both ends are
    // checked.
    return id >= 0 && id < tcAnalysis::VIEW_COUNT ? QString::fromLatin1(TITLES[id]) : QString();
}

// Returns false and leaves *value untouched when the id is not live or the current view lacks that
// setting; callers therefore start from 0.
bool tcAnalysisControls::live(uint16_t id, double* value) const {
    if (!is_live(id))
        return false;
    const int live_id = id - LIVE_BASE;
    tcAnalysisView* v = m_window.current_view();
    if (auto* e = qobject_cast<tcAnalysisEField*>(v)) {
        *value = e->live(live_id);
        return true;
    }
    if (auto* s = qobject_cast<tcAnalysisSpecDyn*>(v)) {
        // These views take the integration time and release rate but have no peak hold.
        if (live_id == tcAnalysisEField::LIVE_PEAK_HOLD)
            return false;
        *value = s->live(live_id);
        return true;
    }
    return false;
}

int tcAnalysisControls::set_live(uint16_t id, double value) {
    double now = 0;
    // Used only as a test that the current view has the setting; the value read is dropped.
    if (!live(id, &now))
        return -1;
    const int live_id = id - LIVE_BASE;
    tcAnalysisView* v = m_window.current_view();
    if (auto* e = qobject_cast<tcAnalysisEField*>(v))
        e->set_live(live_id, value);
    else if (auto* s = qobject_cast<tcAnalysisSpecDyn*>(v))
        s->set_live(live_id, value);
    m_window.update();
    return 0;
}

// The answer depends on the current view and can change with every switch of view.
bool tcAnalysisControls::is_preset(uint16_t id) const {
    double v = 0;
    return live(id, &v);
}

// Matches exact, case-sensitive names. A live name gives its id even when the current view lacks
// the setting, so is_preset still has to be asked.
uint16_t tcAnalysisControls::id_by_name(const char* name) const {
    if (!name)
        return NO_ID;
    if (std::strcmp(name, "Analysis") == 0)
        return VIEW;
    for (int i = 0; i < LIVE_COUNT; ++i) {
        if (std::strcmp(name, LIVE_NAMES[i]) == 0)
            return uint16_t(LIVE_BASE + i);
    }
    return NO_ID;
}

int tcAnalysisControls::preset_type(uint16_t id) const {
    switch (id) {
    case PEAK_HOLD:
        return 3;
    case INTG_TIME:
        return 1;
    case RLS_RATE:
        return 2;
    default:
        return 0;
    }
}

const char* tcAnalysisControls::preset_name(uint16_t id) const {
    return is_live(id) ? LIVE_NAMES[id - LIVE_BASE] : "";
}

// Here value is a step number for the integration time, turned back into milliseconds for display.
// No view is asked, so any value can be formatted.
tcGString tcAnalysisControls::preset_value_text(uint16_t id, uint32_t value) const {
    switch (id) {
    case PEAK_HOLD:
        return tcGString(value ? "On" : "Off");
    case INTG_TIME:
        return text_of(QString::number(INTG_MIN + int(value) * INTG_STEP) + " ms");
    case RLS_RATE:
        return text_of(QString::number(value));
    default:
        return tcGString();
    }
}

tcGString tcAnalysisControls::preset_text(uint16_t id) const {
    return is_preset(id) ? preset_value_text(id, preset_current(id)) : tcGString();
}

uint32_t tcAnalysisControls::preset_current(uint16_t id) const {
    double v = 0;
    if (!live(id, &v))
        return 0;
    // Milliseconds become the nearest step counted from INTG_MIN. Clamping first keeps the
    // difference from going negative before the unsigned cast.
    if (id == INTG_TIME)
        return uint32_t(std::lround((std::clamp(v, double(INTG_MIN), double(INTG_MAX)) - INTG_MIN) /
                                    INTG_STEP));
    return uint32_t(std::max(0L, std::lround(v)));
}

int tcAnalysisControls::set_preset_current(uint16_t id, uint32_t value) {
    // An unknown id has limits 0 and 0, and set_live then refuses it with -1.
    const uint32_t v = std::clamp(value, preset_min(id), preset_max(id));
    if (id == INTG_TIME)
        return set_live(id, INTG_MIN + double(v) * INTG_STEP);
    return set_live(id, v);
}

uint32_t tcAnalysisControls::preset_int(uint16_t id) const {
    return preset_current(id);
}

uint32_t tcAnalysisControls::preset_min(uint16_t id) const {
    return id == RLS_RATE ? 1 : 0;
}

uint32_t tcAnalysisControls::preset_max(uint16_t id) const {
    switch (id) {
    case PEAK_HOLD:
        return 1;
    case INTG_TIME:
        return (INTG_MAX - INTG_MIN) / INTG_STEP;
    case RLS_RATE:
        return 50;
    default:
        return 0;
    }
}

int tcAnalysisControls::set_preset_int(uint16_t id, uint32_t value) {
    // The integration time is taken in milliseconds here, clamped to its range but not rounded to
    // a step.
    return id == INTG_TIME ? set_preset_float(id, float(value)) : set_preset_current(id, value);
}

// Gives the view's value as it is, without clamping; 0 when the view lacks the setting.
float tcAnalysisControls::preset_float(uint16_t id) const {
    double v = 0;
    return live(id, &v) ? float(v) : 0.0f;
}

float tcAnalysisControls::preset_float_min(uint16_t id) const {
    return id == INTG_TIME ? float(INTG_MIN) : float(preset_min(id));
}

float tcAnalysisControls::preset_float_max(uint16_t id) const {
    return id == INTG_TIME ? float(INTG_MAX) : float(preset_max(id));
}

int tcAnalysisControls::set_preset_float(uint16_t id, float value) {
    return set_live(
        id, std::clamp(double(value), double(preset_float_min(id)), double(preset_float_max(id))));
}

bool tcAnalysisControls::preset_bool(uint16_t id) const {
    return preset_current(id) != 0;
}

// Only peak hold is a switch; other ids are refused, not converted.
int tcAnalysisControls::set_preset_bool(uint16_t id, bool value) {
    return id == PEAK_HOLD ? set_live(id, value ? 1 : 0) : -1;
}

uint32_t tcAnalysisControls::global_current(uint16_t id) const {
    return id == VIEW ? uint32_t(m_window.current_id()) : 0;
}

uint32_t tcAnalysisControls::global_max(uint16_t id) const {
    return id == VIEW ? uint32_t(tcAnalysis::VIEW_COUNT - 1) : 0;
}

int tcAnalysisControls::set_global_current(uint16_t id, uint32_t value) {
    // An id past the last view is rejected, not clamped as presets are, so a bad value never
    // switches the view.
    if (id != VIEW || value >= uint32_t(tcAnalysis::VIEW_COUNT))
        return -1;
    m_window.set_view(int(value));
    return 0;
}

tcGString tcAnalysisControls::global_value_text(uint16_t id, uint32_t value) const {
    return id == VIEW ? text_of(view_name(int(value))) : tcGString();
}

// For an id other than VIEW the current value is 0, but the text is still empty, not the name of
// view 0.
tcGString tcAnalysisControls::global_text(uint16_t id) const {
    return global_value_text(id, global_current(id));
}
