#pragma once
// The print-hook table: the lower layers print printf-style texts through these hooks so that
// start-up decides where they go (the debug log in the app, the console in the simulator).
// Until a hook is installed, texts go to standard error.

#include <cstdarg>

enum tePrintFlags {
    PRINT_INFO = 0,  // ordinary progress texts
    PRINT_WARN = 1,  // something odd that the program handled
    PRINT_ERROR = 2, // a failure
    PRINT_DEBUG = 3, // detail only a developer reads
    PRINT_KIND_COUNT
};

// A hook receives the source name given by the caller and the formatted text (which it may
// change in place, e.g. to strip line ends).
using tfPrintHook = void (*)(const char* source, char* text);

// Points every kind at the same hook (null restores standard error). Thread-safe.
void tc_print_hooks_install(tfPrintHook hook);
// Points one kind at a hook (null restores standard error for that kind).
void tc_print_hook_set(tePrintFlags kind, tfPrintHook hook);

// Formats and prints through the hook of the kind. Safe from any thread.
void tc_printf(tePrintFlags kind, const char* source, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void tc_vprintf(tePrintFlags kind, const char* source, const char* fmt, va_list args)
    __attribute__((format(printf, 3, 0)));

// Periodic diagnostic counters (call counts, rates) are printed only while this is on (off
// at start; the application turns it on from its option). Safe from any thread.
void tc_set_diagnostics(bool on);
bool tc_diagnostics();

// Removes trailing line feeds and carriage returns in place; the hooks share this rule.
void tc_strip_line_ends(char* text);
