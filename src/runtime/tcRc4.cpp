/*
 * Builds a key-dependent permutation in set_key and XORs data with bytes drawn from it in
 * transform, where m_s, m_i and m_j carry the keystream position from one call to the next.
 */
#include "tcRc4.h"

#include <utility>

void tcRc4::set_key(const uint8_t* key, size_t key_len) {
    m_i = m_j = 0;
    m_keyed = key && key_len > 0;
    for (int n = 0; n < 256; ++n)
        m_s[n] = uint8_t(n);
    if (!m_keyed)
        return;
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = uint8_t(j + m_s[n] + key[size_t(n) % key_len]);
        std::swap(m_s[n], m_s[j]);
    }
}

void tcRc4::transform(uint8_t* data, size_t len) {
    transform(data, data, len);
}

void tcRc4::transform(const uint8_t* in, uint8_t* out, size_t len) {
    if (!m_keyed) {
        for (size_t n = 0; n < len; ++n)
            out[n] = in[n];
        return;
    }
    uint8_t i = m_i, j = m_j;
    for (size_t n = 0; n < len; ++n) {
        i = uint8_t(i + 1);
        j = uint8_t(j + m_s[i]);
        std::swap(m_s[i], m_s[j]);
        // in[n] is read before out[n] is written, so both may be the same buffer.
        out[n] = in[n] ^ m_s[uint8_t(m_s[i] + m_s[j])];
    }
    m_i = i;
    m_j = j;
}
