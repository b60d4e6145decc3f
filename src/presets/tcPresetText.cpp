/*
 * Checks preset names and turns flags, masks and names into display texts or file names. The
 * functions keep no state between calls; check_name reports through its text, with OKAY as the one
 * passing result.
 */
#include "tcPresetText.h"

#include <QStringList>

QString tcPresetText::check_name(const QString& name) {
    if (name.isEmpty() || name.size() > 40)
        return "Invalid length";
    if (name.front() == ' ' || name.back() == ' ')
        return "Can not start or end with a space";
    const QString specials = SPECIAL_CHARS;
    // Compares character codes, so accented letters fail. SPECIAL_CHARS has no dot or slash, so
    // "v1.2" is refused.
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = u == ' ' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                        (u >= 'a' && u <= 'z') || specials.contains(c);
        if (!ok)
            return QString("There are invalid characters in the name\n") +
                   "Valid characters: " + "A-Z a-z space " + specials;
    }
    return OKAY;
}

QString tcPresetText::map_flag_text(uint16_t flag) {
    if (flag == 0)
        return "Legacy Preset";
    if (flag == 0xFFFE)
        return "GUI Pro Tweeked";
    if (flag == 0xFFFF)
        return "Factory Preset";
    // Zero was handled above, so this covers 1 to 4095: 12 gives "GUI Lite mapver=12", while 4096
    // to 0xFFFD is unknown.
    if (flag <= 4095)
        return QString::asprintf("GUI Lite mapver=%d", int(flag));
    return "Unknown flag type";
}

// Bit 0 is the first name: 0x05 gives "Input, FM Output". A zero mask gives an empty string, and
// bits above 5 are ignored.
QString tcPresetText::follow_text(uint32_t mask) {
    static const char* const names[] = {"Input",     "MPX Output", "FM Output",
                                        "HD Output", "Analog L/R", "Insert Point"};
    QStringList parts;
    for (int bit = 0; bit < 6; ++bit) {
        if (mask & (1u << bit))
            parts << names[bit];
    }
    return parts.join(", ");
}

QString tcPresetText::safe_file_name(const QString& preset_name) {
    // Names from the processor or an old file are not bound by our name rule: keep them from
    // naming another folder or a hidden file.
    QString base = preset_name;
    for (QChar& c : base) {
        if (c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20 || c == '*' || c == '?' ||
            c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    }
    // Together with the loop this turns ".a/b" into "_a_b", before the extension is added.
    if (base.startsWith('.'))
        base[0] = '_';
    return file_name(base);
}
