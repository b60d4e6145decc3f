/*
 * Owns one value map per table row and runs the per-id reads and writes on them under the family's
 * shared lock. A write finds the map by id, stores the value and calls the derived class's
 * changed() only if the value really moved. Reads follow the same lookup and fall back to a fixed
 * answer when the id is unknown or the map is of another kind.
 */
#include "tcParamRecord.h"

#include <cstring>

tcParamRecord::tcParamRecord(const tcParamTable& table, tcMutex& lock)
    : m_table(table), m_lock(lock) {
    // Maps are added in row order, so the position index_of() returns for a row is also the
    // position of its map.
    m_maps.reserve(table.count());
    for (const PARAM_DEF& row : table)
        m_maps.emplace_back(make_value_map(row));
}

MAP_TYPE* tcParamRecord::map(uint16_t id) const {
    const int i = m_table.index_of(id);
    return i < 0 ? nullptr : m_maps[size_t(i)].get();
}

MAP_FLOAT* tcParamRecord::float_map(uint16_t id) const {
    MAP_TYPE* m = map(id);
    // The type is compared first because the static cast itself checks nothing.
    return m && m->get_type() == PARAM_TYPE_FLOAT ? static_cast<MAP_FLOAT*>(m) : nullptr;
}

MAP_INT* tcParamRecord::int_map(uint16_t id) const {
    MAP_TYPE* m = map(id);
    return m && m->get_type() == PARAM_TYPE_INT ? static_cast<MAP_INT*>(m) : nullptr;
}

MAP_BOOL* tcParamRecord::bool_map(uint16_t id) const {
    MAP_TYPE* m = map(id);
    return m && m->get_type() == PARAM_TYPE_BOOL ? static_cast<MAP_BOOL*>(m) : nullptr;
}

int tcParamRecord::store(MAP_TYPE* m, uint32_t v) {
    // Never negative: the -1 of the set functions comes from their own lookup, before they get
    // here.
    return m->set_value(v) ? 1 : 0;
}

// ---- writes

int tcParamRecord::set(uint16_t id, uint32_t v, uint8_t source) {
    tcMutexLocker hold(m_lock);
    MAP_TYPE* m = map(id);
    if (!m)
        return -1;
    const int r = store(m, v);
    // The lock is still held here, so the handler sees the value just written and no other thread
    // can change it in between.
    if (r > 0)
        changed(id, source);
    return r;
}

int tcParamRecord::set_float(uint16_t id, float x, uint8_t source) {
    tcMutexLocker hold(m_lock);
    MAP_FLOAT* m = float_map(id);
    if (!m)
        return -1;
    // The comparison is made on steps, not floats: with a step of 0.1 and a current value of 0.5,
    // writing 0.52 gives the same step, returns 0 and notifies nobody.
    const int r = store(m, m->step_of(x));
    if (r > 0)
        changed(id, source);
    return r;
}

int tcParamRecord::set_int(uint16_t id, uint32_t v, uint8_t source) {
    tcMutexLocker hold(m_lock);
    MAP_TYPE* m = map(id);
    // Floats are refused because v would be taken as a raw step number; set() is the call that
    // accepts one.
    if (!m || m->get_type() == PARAM_TYPE_FLOAT)
        return -1;
    const int r = store(m, v);
    if (r > 0)
        changed(id, source);
    return r;
}

int tcParamRecord::set_bool(uint16_t id, bool b, uint8_t source) {
    tcMutexLocker hold(m_lock);
    MAP_BOOL* m = bool_map(id);
    if (!m)
        return -1;
    const int r = store(m, b ? 1 : 0);
    if (r > 0)
        changed(id, source);
    return r;
}

// ---- reads

uint32_t tcParamRecord::current(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m ? m->get_value() : 0;
}

uint32_t tcParamRecord::min(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m ? m->get_min() : 0;
}

uint32_t tcParamRecord::max(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    // The fallback is 255 and not 0, so an unknown id still reports a range that is not empty.
    return m ? m->get_max() : 255;
}

float tcParamRecord::float_value(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT* m = float_map(id);
    return m ? m->get_float() : 0.0f;
}

float tcParamRecord::float_default(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT* m = float_map(id);
    return m ? m->default_value() : 0.0f;
}

float tcParamRecord::float_min(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT* m = float_map(id);
    return m ? m->min_value() : 0.0f;
}

float tcParamRecord::float_max(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT* m = float_map(id);
    return m ? m->max_value() : 255.0f;
}

uint32_t tcParamRecord::int_value(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m && m->get_type() != PARAM_TYPE_FLOAT ? m->get_value() : 0;
}

uint32_t tcParamRecord::int_default(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    if (const MAP_INT* m = int_map(id))
        return m->get_default();
    // An id has one map of one kind, so at most one of these two lookups succeeds; a float falls
    // through to 0.
    if (const MAP_BOOL* b = bool_map(id))
        return b->get_default() ? 1 : 0;
    return 0;
}

uint32_t tcParamRecord::int_min(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m && m->get_type() != PARAM_TYPE_FLOAT ? m->get_min() : 0;
}

uint32_t tcParamRecord::int_max(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m && m->get_type() != PARAM_TYPE_FLOAT ? m->get_max() : 255;
}

bool tcParamRecord::bool_value(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_BOOL* m = bool_map(id);
    return m && m->get_value() != 0;
}

bool tcParamRecord::bool_default(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_BOOL* m = bool_map(id);
    return m && m->get_default();
}

uint32_t tcParamRecord::step_of(uint16_t id, float x) const {
    tcMutexLocker hold(m_lock);
    const MAP_FLOAT* m = float_map(id);
    return m ? m->step_of(x) : 0;
}

// ---- texts

tcGString tcParamRecord::value_text(uint16_t id, uint32_t v) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m ? m->value_text(v) : tcGString("????????");
}

tcGString tcParamRecord::current_text(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    // Goes through the virtual value_text(), so a derived record's own texts apply here as well.
    // That call locks m_lock again on this thread, so the mutex must allow nested locking.
    return m ? value_text(id, m->get_value()) : tcGString("????????");
}

size_t tcParamRecord::copy_current_text(uint16_t id, char* buf, size_t size) const {
    // The text is built under the lock and returned by value, so the copy into buf runs after the
    // lock is released.
    return tc_copy_text(current_text(id), buf, size);
}

tcGString tcParamRecord::map_name(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const MAP_TYPE* m = map(id);
    return m ? m->name() : tcGString("???");
}

size_t tcParamRecord::copy_name(uint16_t id, char* buf, size_t size) const {
    return tc_copy_text(map_name(id), buf, size);
}

size_t tc_copy_text(const tcGString& text, char* buf, size_t size) {
    if (buf && size) {
        // One byte is kept for the terminator: a text of 5 characters with size 4 copies 3 and
        // ends at buf[3]. The function still returns 5, so a result of size or more tells the
        // caller that the text was cut.
        const size_t n = text.length() < size ? text.length() : size - 1;
        std::memcpy(buf, text.c_str(), n);
        buf[n] = '\0';
    }
    return text.length();
}
