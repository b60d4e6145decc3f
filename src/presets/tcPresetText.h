#pragma once
// The texts that describe presets: the name rule with its messages, map-flag texts and
// follow-group texts.

#include <QString>
#include <cstdint>

class tcPresetText {
public:
    static constexpr const char* OKAY = "Okay";
    static constexpr const char* EXTENSION = ".solvanen8";
    // The characters a name may hold besides letters, digits and the space.
    static constexpr const char* SPECIAL_CHARS = "~!@#$%^&()_-+={}[];,";

    // "Okay" when the name may be used, else the reason as the user reads it.
    static QString check_name(const QString& name);
    static bool name_ok(const QString& name) { return check_name(name) == OKAY; }

    // "Legacy Preset", "GUI Pro Tweeked", "Factory Preset", "GUI Lite mapver=N" or
    // "Unknown flag type".
    static QString map_flag_text(uint16_t flag);
    // Names of the set follow-group bits, in bit order, joined by ", ".
    static QString follow_text(uint32_t mask);
    // The file name for a preset name.
    static QString file_name(const QString& preset_name) { return preset_name + EXTENSION; }
    // The file name for a name that did not pass the name rule (one from the processor or an
    // old file): path separators, control and wildcard characters and a leading "." become
    // "_".
    static QString safe_file_name(const QString& preset_name);
};
