#pragma once
// The program tick base: milliseconds since the first reading, as an unsigned 32-bit count that
// wraps after about 49.7 days. Always compare readings with tc_tick_elapsed(), never with <.

#include <cstdint>

// Milliseconds since the first call (the first call returns 0). Thread-safe.
uint32_t tc_tick_ms();

// b - a modulo 2^32: correct across one wrap of the counter; 0 when equal.
inline uint32_t tc_tick_elapsed(uint32_t a, uint32_t b) {
    return b - a;
}

// Tests replace the system tick source (a monotonic millisecond counter) to exercise wraps;
// null restores CLOCK_MONOTONIC. Resets the base, so the next reading returns 0.
using tfTickSource = uint32_t (*)();
void tc_tick_set_source_for_test(tfTickSource source);
