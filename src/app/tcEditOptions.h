#pragma once
// The options that make editing safe on a live processor: the on-air guard (changes that go
// to air at once ask first) and a wheel that turns only the focused control. Both are stored
// in the application store and offered in the "Setup" menu, with the screen reader's
// announcements of screen, page and value changes, beside a box that explains the
// knobs' drag, coarse and fine steps and the wheel.
//
// Thread contract: GUI thread only.

#include <QString>

class QMenu;
class QWidget;
struct tsAppOptions;

class tcEditOptions {
public:
    static constexpr const char* GUARD_ENTRY = "Confirm On-Air Changes";
    static constexpr const char* WHEEL_ENTRY = "Wheel Adjusts Only the Focused Control";
    static constexpr const char* ANNOUNCE_ENTRY = "Announce value changes";
    static constexpr const char* KNOBS_ENTRY = "Knobs and Mouse...";
    static constexpr const char* KNOBS_TITLE = "Knobs and Mouse";

    // Hands the stored options to the screens and the skin engine.
    static void apply(const tsAppOptions& options);
    // Adds the checkable entries, each storing its option and applying it at once, and
    // the entry that explains how knobs follow the mouse, the wheel and the keys.
    static void add_menu_entries(QMenu* menu);
    // What that entry's box says.
    static QString knob_help();
    static void show_knob_help(QWidget* parent);
};
