/*
 * Sends formatted texts to one hook per kind, held in an atomic table so that hooks can be changed
 * while other threads print. tc_printf hands its arguments to tc_vprintf, which formats the text,
 * picks the hook and calls it; print_to_stderr stands in for a null hook or a kind outside the
 * table. No lock is held around a hook, so it can run in several threads at once.
 */
#include "tcPrintHooks.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::atomic<tfPrintHook> g_hooks[PRINT_KIND_COUNT];

void print_to_stderr(const char* source, char* text) {
    tc_strip_line_ends(text);
    std::fprintf(stderr, "%s: %s\n", source ? source : "", text);
}
} // namespace

void tc_print_hooks_install(tfPrintHook hook) {
    for (auto& slot : g_hooks)
        slot.store(hook);
}

void tc_print_hook_set(tePrintFlags kind, tfPrintHook hook) {
    if (kind >= 0 && kind < PRINT_KIND_COUNT)
        g_hooks[kind].store(hook);
}

void tc_strip_line_ends(char* text) {
    size_t len = std::strlen(text);
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r'))
        text[--len] = '\0';
}

void tc_vprintf(tePrintFlags kind, const char* source, const char* fmt, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // The first pass uses up its argument list, so it measures on a copy and leaves args fresh for
    // a second pass.
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0)
        return;
    char* text = small;
    std::vector<char> big;
    // 511 characters still fit with their NUL; 512 need the heap buffer, sized 513.
    if (size_t(needed) >= sizeof small) {
        big.resize(size_t(needed) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, args);
        text = big.data();
    }
    tfPrintHook hook =
        (kind >= 0 && kind < PRINT_KIND_COUNT) ? g_hooks[kind].load() : tfPrintHook(nullptr);
    (hook ? hook : print_to_stderr)(source, text);
}

void tc_printf(tePrintFlags kind, const char* source, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    tc_vprintf(kind, source, fmt, args);
    va_end(args);
}

namespace {
std::atomic<bool> s_diagnostics{false};
} // namespace

void tc_set_diagnostics(bool on) {
    s_diagnostics.store(on, std::memory_order_relaxed);
}

bool tc_diagnostics() {
    return s_diagnostics.load(std::memory_order_relaxed);
}
