/*
 * Translates GUI messages between typed fields and their wire bytes. Each message class states its
 * tags once, in visit(), and the base class runs a clearing, a packing or a storing visitor over
 * that table, so the three operations cannot disagree about the fields. The table order decides
 * the order of packed elements, whereas reading goes by tag alone. tsHeader is converted
 * separately from the payload, so its payload_length has to be filled in by the caller before
 * to_wire().
 */
#include "iddGuiGui.h"

#include <algorithm>
#include <cstring>

namespace iddGuiGui {

namespace {
// Shifting instead of copying memory makes the result independent of the host's byte order: 0x1234
// is stored as 12 34.
void put_be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}
uint32_t be32(const uint8_t* p) {
    // The casts come before the shifts because a byte promotes to signed int, where a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// The largest length the u16 length field can state; the variable-length writers cut their values
// to it.
constexpr size_t MAX_ELEMENT = 0xFFFF;
} // namespace

// ---- header ----------------------------------------------------------------------------------

void tsHeader::to_wire(uint8_t out[HEADER_SIZE]) const {
    // Clearing the whole header first is what zeroes the reserved bytes 22-23 and 26-27, which no
    // line below writes.
    std::memset(out, 0, HEADER_SIZE);
    // Ten characters without the terminator, as byte 10 already belongs to the group MAC.
    std::memcpy(out, MAGIC, MAGIC_LEN);
    std::memcpy(out + 10, group_mac, MAC_LEN);
    std::memcpy(out + 16, sender_mac, MAC_LEN);
    put_be16(out + 24, sender_pid);
    put_be16(out + 28, type);
    put_be16(out + 30, payload_length);
}

bool tsHeader::from_wire(const uint8_t* data, int length) {
    // All tests come before the first assignment, which keeps the old header intact on failure.
    if (!data || length < HEADER_SIZE || std::memcmp(data, MAGIC, MAGIC_LEN) != 0)
        return false;
    std::memcpy(group_mac, data + 10, MAC_LEN);
    std::memcpy(sender_mac, data + 16, MAC_LEN);
    sender_pid = be16(data + 24);
    type = be16(data + 28);
    payload_length = be16(data + 30);
    return true;
}

// ---- writer ----------------------------------------------------------------------------------

void tcTlvWriter::head(uint8_t tag, size_t length) {
    // The position is kept as an index because resize() may move the buffer; pointers are taken
    // after it. The length is narrowed to 16 bits below, so callers must have limited it to
    // MAX_ELEMENT.
    const size_t at = m_out.size();
    m_out.resize(at + 3);
    m_out[at] = tag;
    put_be16(&m_out[at + 1], uint16_t(length));
}

void tcTlvWriter::put_bool(uint8_t tag, bool v) {
    put_u8(tag, v ? 1 : 0);
}

void tcTlvWriter::put_u8(uint8_t tag, uint8_t v) {
    head(tag, 1);
    m_out.push_back(v);
}

void tcTlvWriter::put_u16(uint8_t tag, uint16_t v) {
    head(tag, 2);
    const size_t at = m_out.size();
    m_out.resize(at + 2);
    put_be16(&m_out[at], v);
}

void tcTlvWriter::put_u32(uint8_t tag, uint32_t v) {
    head(tag, 4);
    const size_t at = m_out.size();
    m_out.resize(at + 4);
    put_be32(&m_out[at], v);
}

void tcTlvWriter::put_string(uint8_t tag, const std::string& v) {
    // One byte is held back for the terminator: "abc" gets length 4, and the longest text is 65534
    // characters with length 65535. Measuring with strlen() ends the text at an embedded zero.
    const size_t len = std::min(std::strlen(v.c_str()), MAX_ELEMENT - 1);
    head(tag, len + 1);
    m_out.insert(m_out.end(), v.begin(), v.begin() + long(len));
    m_out.push_back(0);
}

void tcTlvWriter::put_bytes(uint8_t tag, const std::vector<uint8_t>& v) {
    const size_t len = std::min(v.size(), MAX_ELEMENT);
    head(tag, len);
    m_out.insert(m_out.end(), v.begin(), v.begin() + long(len));
}

void tcTlvWriter::put_u16_array(uint8_t tag, const std::vector<uint16_t>& v) {
    // Halving rounds down to 32767 values, or 65534 bytes, so a cut array still ends on a whole
    // value.
    const size_t count = std::min(v.size(), MAX_ELEMENT / 2);
    head(tag, count * 2);
    const size_t at = m_out.size();
    m_out.resize(at + count * 2);
    for (size_t i = 0; i < count; ++i)
        put_be16(&m_out[at + i * 2], v[i]);
}

// ---- reading rules ---------------------------------------------------------------------------

namespace tlv {
// A value byte other than zero counts as true, not just the 1 that put_bool() writes.
bool read_bool(const uint8_t* v, int len) {
    return len == 1 && v[0] != 0;
}
uint8_t read_u8(const uint8_t* v, int len) {
    return len == 1 ? v[0] : 0;
}
uint16_t read_u16(const uint8_t* v, int len) {
    // An element of another width is not widened or cut: a one-byte value 5 reads as 0 here.
    return len == 2 ? be16(v) : 0;
}
uint32_t read_u32(const uint8_t* v, int len) {
    return len == 4 ? be32(v) : 0;
}
std::string read_string(const uint8_t* v, int len) {
    // The length is tested first, since an empty element has no last byte to look at. The zero
    // required at the end also stops the constructor below inside the element: "ab", zero, "c",
    // zero reads as "ab".
    if (len < 1 || v[len - 1] != 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(v)); // up to the first zero byte
}
bool read_u16_array(const uint8_t* v, int len, std::vector<uint16_t>* out) {
    // Zero is even, so an empty element succeeds with an empty array. On an odd length out is left
    // as it was.
    if (len % 2 != 0)
        return false;
    out->resize(size_t(len / 2));
    for (int i = 0; i < len / 2; ++i)
        (*out)[size_t(i)] = be16(v + i * 2);
    return true;
}
} // namespace tlv

// ---- visitors --------------------------------------------------------------------------------

namespace {
// Resets whatever fields the table names; tags play no part here.
class tcClearVisitor : public tcFieldVisitor {
public:
    void field(uint8_t, fBool& f) override { f.clear(); }
    void field(uint8_t, fU8& f) override { f.clear(); }
    void field(uint8_t, fU16& f) override { f.clear(); }
    void field(uint8_t, fU32& f) override { f.clear(); }
    void field(uint8_t, fString& f) override { f.clear(); }
    void field(uint8_t, fBytes& f) override { f.clear(); }
    void field(uint8_t, fU16Array& f) override { f.clear(); }
};

// Writes present fields and leaves no trace of absent ones, so the receiver can tell "not sent"
// from a value of 0, false or empty.
class tcPackVisitor : public tcFieldVisitor {
public:
    explicit tcPackVisitor(std::vector<uint8_t>& out) : m_w(out) {}
    void field(uint8_t tag, fBool& f) override {
        if (f.present)
            m_w.put_bool(tag, f.value);
    }
    void field(uint8_t tag, fU8& f) override {
        if (f.present)
            m_w.put_u8(tag, f.value);
    }
    void field(uint8_t tag, fU16& f) override {
        if (f.present)
            m_w.put_u16(tag, f.value);
    }
    void field(uint8_t tag, fU32& f) override {
        if (f.present)
            m_w.put_u32(tag, f.value);
    }
    void field(uint8_t tag, fString& f) override {
        if (f.present)
            m_w.put_string(tag, f.value);
    }
    void field(uint8_t tag, fBytes& f) override {
        if (f.present)
            m_w.put_bytes(tag, f.value);
    }
    void field(uint8_t tag, fU16Array& f) override {
        if (f.present)
            m_w.put_u16_array(tag, f.value);
    }

private:
    tcTlvWriter m_w;
};

// Stores one element into the field with its tag (if the class has one).
class tcStoreVisitor : public tcFieldVisitor {
public:
    // The value pointer is borrowed from the datagram, so the visitor must be used while that
    // buffer exists; unpack() makes one per element and drops it at once.
    tcStoreVisitor(uint8_t tag, const uint8_t* v, int len) : m_tag(tag), m_v(v), m_len(len) {}
    // The visit passes every field of the class through these tests. An unknown tag matches none
    // of them and therefore changes nothing.
    void field(uint8_t tag, fBool& f) override {
        if (tag == m_tag)
            f.set(tlv::read_bool(m_v, m_len));
    }
    void field(uint8_t tag, fU8& f) override {
        if (tag == m_tag)
            f.set(tlv::read_u8(m_v, m_len));
    }
    void field(uint8_t tag, fU16& f) override {
        if (tag == m_tag)
            f.set(tlv::read_u16(m_v, m_len));
    }
    void field(uint8_t tag, fU32& f) override {
        if (tag == m_tag)
            f.set(tlv::read_u32(m_v, m_len));
    }
    void field(uint8_t tag, fString& f) override {
        if (tag == m_tag)
            f.set(tlv::read_string(m_v, m_len));
    }
    void field(uint8_t tag, fBytes& f) override {
        if (tag == m_tag)
            f.set(std::vector<uint8_t>(m_v, m_v + m_len));
    }
    // A bad length clears the field instead of leaving it alone, so a good element with the same
    // tag earlier in the payload is discarded as well.
    void field(uint8_t tag, fU16Array& f) override {
        if (tag != m_tag)
            return;
        std::vector<uint16_t> values;
        if (tlv::read_u16_array(m_v, m_len, &values))
            f.set(values);
        else
            f.clear();
    }

private:
    uint8_t m_tag;
    const uint8_t* m_v;
    int m_len;
};
} // namespace

void tcMsgBaseClass::clear() {
    tcClearVisitor v;
    visit(v);
}

void tcMsgBaseClass::pack(std::vector<uint8_t>& buf) {
    buf.clear();
    tcPackVisitor v(buf);
    visit(v);
}

bool tcMsgBaseClass::unpack(const uint8_t* data, int length) {
    // Without this, fields left from an earlier message would still count as present.
    clear();
    int at = 0;
    // Three bytes are the smallest element, a tag and a zero length, so a tail of one or two bytes
    // is ignored. Null data leaves the message cleared.
    while (data && length - at >= 3) {
        const uint8_t tag = data[at];
        const int len = be16(data + at + 1);
        // With 10 bytes left, a length of 7 just fits after the 3 bytes of tag and length; 8 ends
        // the walk.
        if (len > length - at - 3)
            break;
        tcStoreVisitor v(tag, data + at + 3, len);
        // When a tag repeats, the later element overwrites the earlier one.
        visit(v);
        // Even an empty element advances by 3, so the loop always ends.
        at += 3 + len;
    }
    return true;
}

// ---- field tables ----------------------------------------------------------------------------

void tcMsgRDSSetting::visit(tcFieldVisitor& v) {
    // The order is that of the wire and not numeric; moving a row changes the bytes pack()
    // produces.
    v.field(15, enabled);
    v.field(16, level);
    v.field(5, MF);
    v.field(7, CLKT);
    v.field(17, CC);
    v.field(18, ECC);
    v.field(19, country);
    v.field(20, uecp_site);
    v.field(21, uecp_enc);
}

void tcMsgRDSDataSetSetting::visit(tcFieldVisitor& v) {
    v.field(1, dsn);
    v.field(2, PI);
    v.field(8, PTY);
    v.field(9, DPTY);
    v.field(10, TADV);
    v.field(11, TPRG);
    v.field(12, MUSP);
    v.field(13, STMN);
    v.field(14, COMP);
    v.field(3, PS);
    v.field(28, DPSR);
    v.field(26, DPS);
    v.field(4, RT);
    v.field(27, TRT);
    v.field(6, AF);
}

namespace {
// The position in this table is the index that format_index() returns and format_text() takes, so
// the order must not change.
const char* const kUdpFormats[] = {"UECP STRICT", "UECP UNPACKED", "TEXT PS", "TEXT RT"};
}

// The comparison is exact, including case and spaces.
int tcMsgRDSUDPSetting::format_index(const std::string& text) {
    for (int i = 0; i < 4; ++i) {
        if (text == kUdpFormats[i])
            return i;
    }
    return -1;
}

// An index outside 0 to 3 gives an empty text, which format_index() in turn maps to -1.
const char* tcMsgRDSUDPSetting::format_text(int index) {
    return index >= 0 && index < 4 ? kUdpFormats[index] : "";
}

void tcMsgRDSUDPSetting::visit(tcFieldVisitor& v) {
    v.field(22, unit);
    v.field(23, enable);
    v.field(24, port);
    v.field(25, format);
}

void tcMsgNetConfig::visit(tcFieldVisitor& v) {
    // The tags are not consecutive, so the five entries are written out instead of looped.
    v.field(2, addr[0]);
    v.field(8, addr[1]);
    v.field(9, addr[2]);
    v.field(10, addr[3]);
    v.field(11, addr[4]);
}

void tcMsgLogEvent::visit(tcFieldVisitor& v) {
    v.field(64, flags);
    v.field(65, text);
}

void tcMsgLogRequest::visit(tcFieldVisitor& v) {
    v.field(68, request);
}

void tcMsgLogReply::visit(tcFieldVisitor& v) {
    v.field(68, request);
    v.field(64, flags);
    v.field(66, date);
    v.field(67, time);
    v.field(65, text);
}

void tcMsgRadioRecBase::visit(tcFieldVisitor& v) {
    v.field(91, pid);
    v.field(48, address);
    v.field(93, number);
}

void tcMsgRadioRecStart::visit(tcFieldVisitor& v) {
    // The base table has to be called by hand; without it the request fields would be neither
    // cleared, packed nor read.
    tcMsgRadioRecBase::visit(v);
    v.field(92, seconds);
}

void tcMsgRadioRecNak::visit(tcFieldVisitor& v) {
    tcMsgRadioRecBase::visit(v);
    v.field(65, reason);
}

void tcMsgRadioRecAck::visit(tcFieldVisitor& v) {
    tcMsgRadioRecBase::visit(v);
    v.field(96, sample_rate);
    // Tag 83 is 32 bits wide here but 16 in tcMsgRadioRecData. Tags have meaning only within a
    // class, so the header's type must choose the class before unpack().
    v.field(83, samples);
}

void tcMsgRadioRecData::visit(tcFieldVisitor& v) {
    tcMsgRadioRecBase::visit(v);
    v.field(81, first);
    v.field(83, count);
    v.field(94, left);
    v.field(95, right);
}

void tcMsgHDSynchImage::visit(tcFieldVisitor& v) {
    v.field(80, id);
    v.field(81, block);
    v.field(82, blocks);
    v.field(83, block_len);
    v.field(84, data);
}

void tcMsgHDSynchStats::visit(tcFieldVisitor& v) {
    v.field(85, v85);
    v.field(86, v86);
    v.field(87, v87);
    v.field(88, v88);
    v.field(89, v89);
}

void tcMsgScreenSaverSleep::visit(tcFieldVisitor& v) {
    v.field(90, state);
}

} // namespace iddGuiGui
