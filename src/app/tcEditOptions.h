#pragma once
// The options that make editing safe on a live processor: the on-air guard (changes that go
// to air at once ask first) and a wheel that turns only the focused control. Both are stored
// in the application store and offered in the "Setup" menu, with the screen reader's
// announcements of screen, page and value changes.
//
// Thread contract: GUI thread only.

class QMenu;
struct tsAppOptions;

class tcEditOptions {
public:
    static constexpr const char* GUARD_ENTRY = "Confirm On-Air Changes";
    static constexpr const char* WHEEL_ENTRY = "Wheel Adjusts Only the Focused Control";
    static constexpr const char* ANNOUNCE_ENTRY = "Announce value changes";

    // Hands the stored options to the screens and the skin engine.
    static void apply(const tsAppOptions& options);
    // Adds the checkable entries; each stores its option and applies it at once.
    static void add_menu_entries(QMenu* menu);
};
