/*
 * Stores the running settings in a processor slot. save_running has running_as build the slot's
 * summary, puts it in the host's slot table and only then sends the record, name, summary and
 * running-preset notice, in that order.
 */
#include "tcPresetStore.h"

#include "tcApIface.h"
#include "tcApIfaceHost.h"
#include "tcLiveSettings.h"

tsPresetSummary tcPresetStore::running_as(const tcApIfaceHost& host, const QString& name) {
    tsPresetSummary s;
    tcLiveSettings* live = host.live_settings();
    if (!live)
        return s;
    live->get_summary(0, &s);
    s.set_name(name.toLatin1().constData());
    s.valid = 1;
    s.lock = tsPresetSummary::UNLOCKED;
    // Computed from the live record, so the slot's checksums replace the ones get_summary gave.
    const tsSettingsCrcs crcs = live->settings(0)->crcs();
    s.normal_crc = crcs.normal.crc;
    s.normal_count = uint16_t(crcs.normal.count);
    s.follow_crc = crcs.follow.crc;
    s.follow_count = int16_t(crcs.follow.count);
    s.secret_crc = crcs.secret.crc;
    s.secret_count = int16_t(crcs.secret.count);
    return s;
}

bool tcPresetStore::save_running(tcApIface& iface, tcApIfaceHost& host, int slot,
                                 const QString& name, tsPresetSummary* sent) {
    tcLiveSettings* live = host.live_settings();
    if (!live || slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
        return false;
    const tsPresetSummary s = running_as(host, name);
    // send_pset_sum below is given a slot number and no summary, so the table entry has to be in
    // place first.
    host.set_preset_summary(slot, s);
    iface.send_pset(uint8_t(slot), *live->settings(0));
    iface.send_pset_rename(uint8_t(slot), name.toLatin1().constData());
    iface.send_pset_sum(uint8_t(slot));
    iface.send_settings_info(0, s);
    if (sent)
        *sent = s;
    return true;
}
