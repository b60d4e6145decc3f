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
QString coproc_connect();
QString log_cleared();
// text + " by Remote App @ <address> (<user>)".
QString with_origin(const QString& text, const QString& nic_address, const QString& user);
} // namespace tcActionLog
