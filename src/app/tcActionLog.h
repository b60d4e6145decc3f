#pragma once
// The texts of the action log: what this application did to the processor, as the event log
// records it. Slots are shown from 1.

#include <QString>

namespace tcActionLog {
QString preset_take(int slot, const QString& name);
QString preset_save(int slot, const QString& name);
QString preset_delete(int slot, const QString& name);
QString preset_rename(int slot, const QString& from, const QString& to);
QString favorite_take(const QString& name);
QString favorite_save(const QString& name);
QString package_install(const QString& file, const QString& folder);
QString package_failed(const QString& file, const QString& why);
QString factory_install(const QString& file, const QString& slot_list);
// "Connect to CoProcessor" is reported by the processor interface, "Log Cleared" and the
// " by Remote App @ <address> (<host>)" suffix by the event-log client that sends every line.
} // namespace tcActionLog
