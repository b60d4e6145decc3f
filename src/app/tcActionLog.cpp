/*
 * Builds the one-line texts of the action log as plain strings; it keeps no state and sends
 * nothing itself. The texts that name a slot share one helper, so number and quoting look the same
 * in each.
 */
#include "tcActionLog.h"

namespace tcActionLog {
namespace {
QString slot_text(const char* what, int slot, const QString& name) {
    // Slots come in from 0: slot 4 named Rock reads Preset Take (005) "Rock". The name is
    // appended, not passed through the format, so a percent sign in it stays as typed.
    return QString::asprintf("%s (%03d) \"", what, slot + 1) + name + '"';
}
} // namespace

QString preset_take(int slot, const QString& name) {
    return slot_text("Preset Take", slot, name);
}
QString preset_save(int slot, const QString& name) {
    return slot_text("Preset Save", slot, name);
}
QString preset_delete(int slot, const QString& name) {
    return slot_text("Preset Delete", slot, name);
}
QString preset_rename(int slot, const QString& from, const QString& to) {
    return slot_text("Preset Rename", slot, from) + " to \"" + to + '"';
}
QString favorite_take(const QString& name) {
    return "Favorite Preset Take \"" + name + '"';
}
QString favorite_save(const QString& name) {
    return "Favorite Preset Save \"" + name + '"';
}
QString package_install(const QString& file, const QString& folder) {
    return "Preset Package Install \"" + file + "\" as \"" + folder + '"';
}
QString package_failed(const QString& file, const QString& why) {
    return "Preset Package Install Failed \"" + file + "\": " + why;
}
QString factory_install(const QString& file, const QString& slot_list) {
    return "Factory Preset Package Install \"" + file + "\" slots " + slot_list;
}
} // namespace tcActionLog
