/*
 * Holds the one live record and the preset summary beside it, both guarded by the lock that the
 * settings records share. A write to the live record comes back through forward(), which hands it
 * to the handler on the same thread with the lock held. The summary and the map version are plain
 * copies that notify nobody; their callers act on the return codes instead.
 */
#include "tcLiveSettings.h"

tcLiveSettings::tcLiveSettings(tfChangeHandler handler)
    : m_handler(std::move(handler)), m_summary(), m_settings(&tcLiveSettings::forward, this, 0) {
    // Nothing is known about the processor's preset until its summary arrives.
    m_summary.set_name("Unknown");
}

void tcLiveSettings::set_change_handler(tfChangeHandler handler) {
    tcMutexLocker hold(tcSettings::settings_lock());
    m_handler = std::move(handler);
}

int tcLiveSettings::forward(void* context, uint16_t id, uint16_t slot, uint8_t source) {
    auto* self = static_cast<tcLiveSettings*>(context);
    // Without a handler the result is -1, the non-zero answer for a source that was not handled.
    return self->m_handler ? self->m_handler(id, slot, source) : -1;
}

SETTINGS* tcLiveSettings::settings(uint16_t slot) {
    return slot < SLOT_COUNT ? &m_settings : nullptr;
}

const SETTINGS* tcLiveSettings::settings(uint16_t slot) const {
    return slot < SLOT_COUNT ? &m_settings : nullptr;
}

int tcLiveSettings::get_summary(uint16_t slot, tsPresetSummary* out) const {
    if (slot >= SLOT_COUNT || !out)
        return -1;
    tcMutexLocker hold(tcSettings::settings_lock());
    *out = m_summary;
    return 0;
}

int tcLiveSettings::set_summary(uint16_t slot, const tsPresetSummary& summary) {
    if (slot >= SLOT_COUNT)
        return -1;
    tcMutexLocker hold(tcSettings::settings_lock());
    // An equal summary is answered with -1 too, so a caller cannot tell it from a bad slot.
    if (summary == m_summary)
        return -1;
    m_summary = summary;
    return 0;
}

uint16_t tcLiveSettings::map_version(uint16_t slot) const {
    if (slot >= SLOT_COUNT)
        return 0;
    tcMutexLocker hold(tcSettings::settings_lock());
    return m_map_version;
}

int tcLiveSettings::store_map_version(uint16_t slot, uint16_t version) {
    if (slot >= SLOT_COUNT)
        return -1;
    tcMutexLocker hold(tcSettings::settings_lock());
    // The flag is written before the equality test, because set_summary() may have brought in
    // another flag while m_map_version stayed the same.
    m_summary.map_flag = version;
    if (m_map_version == version)
        return 0;
    m_map_version = version;
    return 1;
}
