#pragma once
// Check boxes that edit one bit each of the I/O-follow mask (global 512, "FOLLOW FLAGS"). A
// ticked box means that its group follows preset recalls, which the mask says with a clear
// bit; so a box is ticked while its bit is clear, and unticking it sets the bit.
//
// Thread contract: GUI thread.

#include "tcGUIBenchObject.h"

#include <cstddef>
#include <cstdint>

struct tsFollowCheck {
    int id;       // check-box control id
    uint32_t bit; // follow group bit (0x01 Input ... 0x20 Insert Point)
};

constexpr uint16_t GLOBAL_FOLLOW_FLAGS = 0x0200;

// Redraws every box of the list from the mask.
inline void refresh_follow_checks(tcGUIBenchObject& g, const tsFollowCheck* rows, size_t n) {
    const uint32_t mask = g.param_value(GLOBAL_FOLLOW_FLAGS);
    for (size_t i = 0; i < n; ++i)
        g.set_check_state(rows[i].id, (mask & rows[i].bit) ? 0 : 1);
}

// When id is one of the list's boxes: stores its bit from the new state (source GUI), redraws
// them all and answers true; otherwise false.
inline bool toggle_follow_check(tcGUIBenchObject& g, const tsFollowCheck* rows, size_t n, int id,
                                int state) {
    for (size_t i = 0; i < n; ++i) {
        if (rows[i].id != id)
            continue;
        const uint32_t mask = g.param_value(GLOBAL_FOLLOW_FLAGS);
        g.set_param_value(GLOBAL_FOLLOW_FLAGS, state ? mask & ~rows[i].bit : mask | rows[i].bit);
        refresh_follow_checks(g, rows, n);
        return true;
    }
    return false;
}

template <size_t N>
void refresh_follow_checks(tcGUIBenchObject& g, const tsFollowCheck (&rows)[N]) {
    refresh_follow_checks(g, rows, N);
}

template <size_t N>
bool toggle_follow_check(tcGUIBenchObject& g, const tsFollowCheck (&rows)[N], int id, int state) {
    return toggle_follow_check(g, rows, N, id, state);
}
