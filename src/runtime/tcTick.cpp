/*
 * Turns a monotonic clock into a 32-bit millisecond count, relative to a base captured on the
 * first reading.
 */
#include "tcTick.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {
uint32_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

std::atomic<tfTickSource> g_source{&monotonic_ms};
std::atomic<uint32_t> g_base{0};
std::atomic<bool> g_have_base{false};
std::mutex g_base_lock;
} // namespace

uint32_t tc_tick_ms() {
    const uint32_t now = g_source.load()();
    if (!g_have_base.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(g_base_lock);
        // Another thread may have stored the base while this one waited for the lock; storing it
        // again would shift the zero point.
        if (!g_have_base.load(std::memory_order_relaxed)) {
            g_base.store(now, std::memory_order_relaxed);
            g_have_base.store(true, std::memory_order_release);
        }
    }
    // Unsigned subtraction survives a wrap of the source: base 4294967290 and now 4 give 10.
    return tc_tick_elapsed(g_base.load(std::memory_order_relaxed), now);
}

void tc_tick_set_source_for_test(tfTickSource source) {
    std::lock_guard<std::mutex> guard(g_base_lock);
    g_source.store(source ? source : &monotonic_ms);
    g_have_base.store(false, std::memory_order_release);
}
