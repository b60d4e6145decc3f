/*
 * Implements the preset settings record: copying between records, resetting tweekers, CRCs per
 * parameter class and the display text rules. All records use the lock from settings_lock(), and
 * methods here take it in nested fashion, as when current_text() calls value_text(), so tcMutex
 * has to be recursive. copy() writes through the record's setters and so announces changes with
 * the lock held, while assign() writes the maps directly and stays silent. The checksum methods
 * gather values under the lock and compute after releasing it.
 */
#include "tcSettings.h"

#include "tcCrc32.h"

namespace {

enum teCrcClass { CRC_NORMAL = 0, CRC_FOLLOW = 1, CRC_SECRET = 2, CRC_CLASS_COUNT };

// The order of the tests decides: a secret row counts as secret even if it has follow groups. A
// row with only FOLLOW_INSERT gives 0x20 & 0x1F = 0 and ends up normal.
teCrcClass crc_class(const PARAM_DEF& row) {
    if (row.secret)
        return CRC_SECRET;
    if (row.follow & FOLLOW_CRC_GROUPS)
        return CRC_FOLLOW;
    return CRC_NORMAL;
}

// The values of each class laid out big-endian, then one CRC per class: the same result as
// feeding the values one by one, without a call per value.
struct tsCrcBuffers {
    // Each class has room for all 502 rows (2008 bytes), so put() needs no bounds check as long as
    // a row is put at most once.
    uint8_t bytes[CRC_CLASS_COUNT][PRESET_PARAM_COUNT * 4];
    size_t len[CRC_CLASS_COUNT] = {};

    void put(teCrcClass c, uint32_t v) {
        uint8_t* p = bytes[c] + len[c];
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
        len[c] += 4;
    }
    tsSettingsCrc result(teCrcClass c) const {
        // Each value took four bytes, so a length of 12 gives a count of 3.
        return {tcCrc32::calc(bytes[c], len[c]), int(len[c] / 4)};
    }
};

const int k_off_on_given_step[] = {PARAM_AGC_FRZ_THR,    PARAM_FM_SCA1,    PARAM_FM_SCA2,
                                   PARAM_FM_TX1,         PARAM_FM_TX2,     PARAM_FM_AES_GAIN,
                                   PARAM_ANALOG_LR_GAIN, PARAM_HD_OUT_GAIN};
// SCA1 and SCA2 stand in both lists; the fill and the band level stand only here, so their floor
// reads as off in current_text() but keeps the map's own text in value_text().
const int k_off_on_current[] = {PARAM_COMP_MSTR_FILL, PARAM_FM_SCA1, PARAM_FM_SCA2,
                                PARAM_5BAND_LIM_BAND0};

template <size_t N>
bool listed(const int (&ids)[N], uint16_t id) {
    for (int x : ids) {
        if (x == id)
            return true;
    }
    return false;
}

const char* const k_off_text = "OFF     ";

} // namespace

tcMutex& tcSettings::settings_lock() {
    // Never destroyed: records may outlive any owner during static destruction.
    static tcMutex* lock = new tcMutex;
    return *lock;
}

tcSettings::tcSettings() : tcParamRecord(tcParamTable::presets(), settings_lock()) {}

tcSettings::tcSettings(tfSettingsChange callback, void* context, uint16_t slot)
    : tcParamRecord(tcParamTable::presets(), settings_lock()), m_callback(callback),
      m_context(context), m_slot(slot) {}

void tcSettings::changed(uint16_t id, uint8_t source) {
    if (m_callback)
        m_callback(m_context, id, m_slot, source);
}

void tcSettings::assign(const tcSettings& other) {
    if (&other == this)
        return;
    // The lock keeps a live source from changing under the copy.
    tcMutexLocker hold(lock());
    for (uint32_t i = 0; i < count(); i++) {
        MAP_TYPE* to = map_at(i);
        const MAP_TYPE* from = other.map_at(i);
        if (to->get_type() == PARAM_TYPE_FLOAT) {
            const auto* f = static_cast<const MAP_FLOAT*>(from);
            // The step is looked up again from the float, so the two records agree in value even
            // where their maps number the steps differently.
            to->set_value(static_cast<MAP_FLOAT*>(to)->step_of(f->get_float()));
        } else {
            to->set_value(from->get_value());
        }
    }
}

int tcSettings::copy(tcSettings* dst, const tcSettings* src, int mode, uint32_t follow_mask) {
    if ((mode & COPY_REFUSE) || !dst || !src)
        return -1;
    // Locking the destination covers the source too, since every record is built on the same
    // settings_lock().
    tcMutexLocker hold(dst->lock());
    const tcParamTable& table = dst->table();
    int changes = 0;
    for (uint32_t i = 0; i < table.count(); i++) {
        const PARAM_DEF& row = table.row(i);
        if (!table.copy_test(row.id, mode, follow_mask))
            continue;
        const MAP_TYPE* from = src->map_at(i);
        int r;
        if (row.type == PARAM_TYPE_FLOAT)
            r = dst->set_float(row.id, static_cast<const MAP_FLOAT*>(from)->get_float(), SRC_BULK);
        else
            r = dst->set(row.id, from->get_value(), SRC_BULK);
        // Only a positive result counts as a change; zero and negative results add nothing.
        changes += r > 0;
    }
    return changes;
}

void tcSettings::reset_tweekers(uint8_t source) {
    tcMutexLocker hold(lock());
    // Stepping by two from 0x3000 visits 25 ids and ends at 0x3030, because 0x3032 is past the
    // limit.
    for (uint16_t id = PARAM_TWEEKER_00; id <= PARAM_TWEEKER_49; id += 2) {
        if (MAP_TYPE* m = map(id))
            m->set_default();
        // Always announced: the screens re-read the knob even when the value stood still.
        if (m_callback)
            m_callback(m_context, id, m_slot, source);
    }
}

tsSettingsCrcs tcSettings::crcs() const {
    tsCrcBuffers buf;
    {
        // One hold over the whole loop makes the three CRCs describe the same moment.
        tcMutexLocker hold(lock());
        for (uint32_t i = 0; i < count(); i++)
            buf.put(crc_class(table().row(i)), map_at(i)->get_value());
    }
    return {buf.result(CRC_NORMAL), buf.result(CRC_FOLLOW), buf.result(CRC_SECRET)};
}

namespace {

uint32_t one_crc(const tcSettings& s, teCrcClass c, int* count) {
    tsCrcBuffers buf;
    {
        tcMutexLocker hold(s.lock());
        for (uint32_t i = 0; i < s.count(); i++) {
            // Rows of other classes are skipped but order is kept, so the result equals the
            // matching member of crcs().
            if (crc_class(s.table().row(i)) == c)
                buf.put(c, s.map_at(i)->get_value());
        }
    }
    const tsSettingsCrc r = buf.result(c);
    if (count)
        *count = r.count;
    return r.crc;
}

} // namespace

uint32_t tcSettings::follow_crc(int* count) const {
    return one_crc(*this, CRC_FOLLOW, count);
}

uint32_t tcSettings::secret_crc(int* count) const {
    return one_crc(*this, CRC_SECRET, count);
}

uint32_t tcSettings::normal_crc(int* count) const {
    return one_crc(*this, CRC_NORMAL, count);
}

// ---- SETTINGS

tcGString SETTINGS::value_text(uint16_t id, uint32_t v) const {
    tcMutexLocker hold(lock());
    const MAP_TYPE* m = map(id);
    if (!m)
        return tcGString("????????");
    // The floor of these levels switches the output off. Judged on the step asked about, so
    // that listing the texts of a range reads correctly whatever the current value is.
    if (listed(k_off_on_given_step, id) && m->get_type() == PARAM_TYPE_FLOAT) {
        // A step below the range is judged as the minimum: with a minimum of 3, asking for 1 also
        // gives the off text.
        const uint32_t step = v < m->get_min() ? m->get_min() : v;
        if (step == m->get_min())
            return tcGString(k_off_text);
    }
    return m->value_text(v);
}

tcGString SETTINGS::current_text(uint16_t id) const {
    tcMutexLocker hold(lock());
    const MAP_TYPE* m = map(id);
    if (!m)
        return tcGString("????????");
    if (listed(k_off_on_current, id) && m->get_value() == m->get_min())
        return tcGString(k_off_text);
    return value_text(id, m->get_value());
}
