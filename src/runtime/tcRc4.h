#pragma once
// RC4 stream cipher (the published algorithm). The same call enciphers and deciphers;
// successive transform() calls continue one keystream.

#include <cstddef>
#include <cstdint>

class tcRc4 {
public:
    tcRc4() = default;
    tcRc4(const uint8_t* key, size_t key_len) { set_key(key, key_len); }

    // Runs the key schedule; an empty key leaves the cipher unkeyed (transform copies).
    void set_key(const uint8_t* key, size_t key_len);
    bool keyed() const { return m_keyed; }
    void transform(uint8_t* data, size_t len);
    void transform(const uint8_t* in, uint8_t* out, size_t len);

private:
    uint8_t m_s[256] = {};
    uint8_t m_i = 0;
    uint8_t m_j = 0;
    bool m_keyed = false;
};
