#pragma once
// A few settings change what the listeners hear the moment they reach the processor: the
// input source, the analog L/R output's source, the test tone, stereo or mono, and the
// outputs that can be switched off. A stray wheel notch over one of them must not go to air,
// so the control groups ask here before they write one; the question goes through the dialog
// API ("Yes;No"), and only "Yes" lets the change through. Changes that take the station back
// to programme (the test tone out) are never held up.
//
// The guard is off until the application turns it on from its option (a studio bench may
// turn it off); screens built without an application ask nothing.
//
// Thread contract: GUI thread only.

#include <QString>
#include <cstdint>

class QWidget;

class tcOnAirGuard {
public:
    static constexpr uint16_t GLOBAL_TEST_TONE = 0x0204; // "FM TEST "
    static constexpr const char* TITLE = "On air";

    static void set_enabled(bool on);
    static bool enabled();

    // The question for a change of param from `from` to `to`, or an empty text when that
    // change needs none.
    static QString question(uint16_t param, uint32_t from, uint32_t to);
    // Whether confirm() would ask for this change (the guard on, nothing approved it).
    static bool would_ask(uint16_t param, uint32_t from, uint32_t to);
    // Whether the change may go ahead: asks when the guard is on, nothing approved it already
    // and the change has a question.
    static bool confirm(QWidget* parent, uint16_t param, uint32_t from, uint32_t to);
    // Asks an own question (a change of several settings at once); true when approved.
    static bool confirm_text(QWidget* parent, const QString& text);

    // While one lives, confirm() lets every change through: the caller asked once for a change
    // of several settings.
    class tsApproved {
    public:
        tsApproved();
        ~tsApproved();
        tsApproved(const tsApproved&) = delete;
        tsApproved& operator=(const tsApproved&) = delete;
    };
};
