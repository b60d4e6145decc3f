/*
 * Turns device records into locator datagrams and back. On the way out, the setters fill a record
 * and refresh its crc, items() lays it out as tagged items, and build_query() and build_message()
 * put the checked header in front. On the way in, tcRxParser::parse() runs a datagram through a
 * small state machine that hands whole messages to the sink, and read_items() turns a device-info
 * payload into a record. The parser keeps its state and counters between calls; the record's crc
 * must be refreshed after any change made without a setter.
 */
#include "iddCvipLocator.h"

#include "tcCrc32.h"

#include <cstring>

namespace IddCvipLocator {

// The sum is formed in a wider integer and cut to 16 bits by the cast. A query with 28 payload
// bytes gives 0xDEED + 12 + 0 + 1 + 28 = 0xDF16.
uint16_t header_checksum(uint16_t reserved, uint16_t type, uint16_t payload_len) {
    return uint16_t(MAGIC + HEADER_LEN + reserved + type + payload_len);
}

namespace {
void put_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t get_le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t get_be32(const uint8_t* p) {
    // The casts come before the shifts because a byte promoted to int would reach the sign bit
    // when shifted by 24.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void put_item_u32(std::vector<uint8_t>& out, uint8_t tag, uint32_t v) {
    out.insert(out.end(),
               {tag, 4, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}
void put_item_text(std::vector<uint8_t>& out, uint8_t tag, const std::string& text) {
    // At most 254 characters are written, so that n + 1 still fits the length byte as 255.
    const size_t n = std::min(text.size(), tsLocatorDevInfo::TEXT_MAX);
    out.push_back(tag);
    out.push_back(uint8_t(n + 1));
    out.insert(out.end(), text.begin(), text.begin() + long(n));
    out.push_back(0);
}
} // namespace

// Magic and checksum go out high byte first, the other four fields low byte first. A query with 28
// payload bytes starts DE ED DF 16 0C 00 00 00 01 00 1C 00.
void write_header(uint16_t type, uint16_t payload_len, uint8_t out[HEADER_LEN]) {
    const uint16_t sum = header_checksum(0, type, payload_len);
    out[0] = uint8_t(MAGIC >> 8);
    out[1] = uint8_t(MAGIC);
    out[2] = uint8_t(sum >> 8);
    out[3] = uint8_t(sum);
    put_le16(out + 4, HEADER_LEN);
    put_le16(out + 6, 0);
    put_le16(out + 8, type);
    put_le16(out + 10, payload_len);
}

// Decodes without judging, so the result means nothing until header_valid() has accepted it. The
// caller must supply all 12 bytes.
tsHeader read_header(const uint8_t in[HEADER_LEN]) {
    tsHeader h;
    h.magic = uint16_t((in[0] << 8) | in[1]);
    h.checksum = uint16_t((in[2] << 8) | in[3]);
    h.header_len = get_le16(in + 4);
    h.reserved = get_le16(in + 6);
    h.type = get_le16(in + 8);
    h.payload_len = get_le16(in + 10);
    return h;
}

bool header_valid(const tsHeader& h) {
    return h.magic == MAGIC && h.header_len == HEADER_LEN &&
           h.checksum == header_checksum(h.reserved, h.type, h.payload_len);
}

std::vector<uint8_t> build_message(uint16_t type, const std::vector<uint8_t>& payload) {
    // The cut comes before the header is written, so the length and checksum describe the bytes
    // really sent. A longer payload loses its tail, possibly in the middle of an item.
    const size_t n = std::min(payload.size(), size_t(MAX_PAYLOAD));
    std::vector<uint8_t> out(HEADER_LEN + n);
    write_header(type, uint16_t(n), out.data());
    std::memcpy(out.data() + HEADER_LEN, payload.data(), n);
    return out;
}

std::vector<uint8_t> build_query(uint16_t reply_port, const tsLocatorDevInfo* own) {
    // The port is big-endian, like the other integers inside items. These 4 bytes and the empty
    // record's four items of 6 bytes each make the 28 of QUERY_PAYLOAD_LEN.
    std::vector<uint8_t> payload{TAG_REPLY_PORT, 2, uint8_t(reply_port >> 8), uint8_t(reply_port)};
    const std::vector<uint8_t> items = own ? own->items() : tsLocatorDevInfo().items();
    payload.insert(payload.end(), items.begin(), items.end());
    return build_message(MSG_QUERY, payload);
}

// ---- receive parser ---------------------------------------------------------------------------

void tcRxParser::reset() {
    // The message and bad counters are left alone, so they run on over all datagrams. Stale bytes
    // in the buffers do no harm, because the lengths restart at 0.
    m_state = SEEK;
    m_head_len = 0;
    m_payload_len = 0;
}

// The reset drops a message left unfinished by the previous datagram, so a message can never be
// pieced together from two datagrams or two senders.
void tcRxParser::parse(const uint8_t* data, size_t len, uint32_t from_addr) {
    reset();
    for (size_t i = 0; i < len; i++)
        byte(data[i], from_addr);
}

// Takes one step of the state machine: SEEK and MAGIC2 find the two magic bytes, HEADER collects
// the remaining ten, and PAYLOAD collects as many as the header announced. After a message or a
// refused header it returns to SEEK, which lets several messages follow each other in one
// datagram.
void tcRxParser::byte(uint8_t b, uint32_t from_addr) {
    switch (m_state) {
    case SEEK:
        // Each byte skipped here adds one to m_bad, so leading junk of five bytes without a DE
        // counts five.
        if (b == 0xDE)
            m_state = MAGIC2;
        else
            m_bad++;
        return;
    case MAGIC2:
        if (b == 0xED) {
            m_head[0] = 0xDE;
            m_head[1] = 0xED;
            m_head_len = 2;
            m_state = HEADER;
        } else {
            // Counts the DE that led nowhere. For DE DE ED the first DE is counted, the state
            // stays MAGIC2, and the ED then completes the magic.
            m_bad++;
            // A second DE may itself start the magic.
            m_state = b == 0xDE ? MAGIC2 : SEEK;
        }
        return;
    case HEADER:
        // m_head_len runs from 2 to 11 here, since the magic already filled the first two places.
        m_head[m_head_len++] = b;
        if (m_head_len < HEADER_LEN)
            return;
        m_h = read_header(m_head);
        // The length limit is checked separately because a matching checksum does not bound the
        // length, and m_payload holds just MAX_PAYLOAD bytes. A refused header counts once, and
        // its 12 bytes are not searched again for another magic.
        if (!header_valid(m_h) || m_h.payload_len > MAX_PAYLOAD) {
            m_bad++;
            m_state = SEEK;
            return;
        }
        m_payload_len = 0;
        // An empty message must be delivered now: the PAYLOAD state stores a byte before it
        // compares lengths, so it would swallow the first byte of the next message.
        if (m_h.payload_len == 0) {
            m_messages++;
            m_state = SEEK;
            if (m_sink)
                m_sink->on_message(m_h, m_payload, 0, from_addr);
            return;
        }
        m_state = PAYLOAD;
        return;
    case PAYLOAD:
        m_payload[m_payload_len++] = b;
        if (m_payload_len < m_h.payload_len)
            return;
        // m_h still holds the header read before the payload began, so the sink gets both
        // together. The payload pointer is the parser's own buffer, which the next message
        // overwrites.
        m_messages++;
        m_state = SEEK;
        if (m_sink)
            m_sink->on_message(m_h, m_payload, m_payload_len, from_addr);
        return;
    }
}

} // namespace IddCvipLocator

// ---- device-info record -------------------------------------------------------------------------

using namespace IddCvipLocator;

// The crc covers the value but not the present flag. Setting an address to 0 on an empty record
// therefore adds an item and leaves the crc the same.
void tsLocatorDevInfo::set_addr(teAddr which, uint32_t value) {
    addr[which].value = value;
    addr[which].present = true;
    update_crc();
}

void tsLocatorDevInfo::set_text(teText which, const std::string& value) {
    const size_t max = which == TEXT_HOST_DATA ? HOST_DATA_MAX : TEXT_MAX;
    // The text also ends at its first zero character, as item_text() would end it on reading.
    // Without a zero, find() returns npos and the minimum is the length limit.
    text[which].text = value.substr(0, std::min(max, value.find('\0')));
    text[which].present = true;
    update_crc();
}

void tsLocatorDevInfo::set_mac(const uint8_t value[6]) {
    std::memcpy(mac, value, 6);
    mac_present = true;
    update_crc();
}

void tsLocatorDevInfo::set_reboot(bool value) {
    reboot = value;
    reboot_present = true;
    update_crc();
}

// Names are not checked for duplicates: a second detail of the same name is kept and sent, but
// detail() finds the first. The order of adding matters to the crc.
void tsLocatorDevInfo::add_detail(const std::string& name, const std::string& value,
                                  bool writable) {
    details.push_back({name, value, writable});
    update_crc();
}

void tsLocatorDevInfo::set_mac_writable(bool on) {
    mac_writable = on;
    update_crc();
}

// Marks the address as writable without making it present; the flag travels in the bit item, not
// in the address item.
void tsLocatorDevInfo::set_addr_writable(teAddr which, bool on) {
    addr[which].writable = on;
    update_crc();
}

void tsLocatorDevInfo::set_text_writable(teText which, bool on) {
    text[which].writable = on;
    update_crc();
}

// The pointer leads into the details vector, so adding a detail may leave it dangling.
const std::string* tsLocatorDevInfo::detail(const std::string& name) const {
    for (const tsDetail& d : details)
        if (d.name == name)
            return &d.value;
    return nullptr;
}

// Bit i stands for teAddr value i: a writable IP address and gateway give 1 + 4 = 5.
uint32_t tsLocatorDevInfo::addr_writable_bits() const {
    uint32_t bits = 0;
    for (int i = 0; i < ADDR_COUNT; i++)
        if (addr[i].writable)
            bits |= 1u << i;
    return bits;
}

// Bits follow teText, not the tag numbers: a writable name and location give 2 + 4 = 6.
uint32_t tsLocatorDevInfo::text_writable_bits() const {
    uint32_t bits = 0;
    for (int i = 0; i < TEXT_COUNT; i++)
        if (text[i].writable)
            bits |= 1u << i;
    return bits;
}

// Chains the parts by passing each result on as the start of the next. Missing addresses count as
// their value 0, empty texts add nothing, and the present flags are not covered.
uint32_t tsLocatorDevInfo::compute_crc() const {
    // MAC, the three addresses, the texts (host_data last), reboot, the details, then the
    // writable flags: the order the devices use, so equal contents give equal crcs.
    uint32_t c = tcCrc32::calc(mac, 6, 0);
    for (const tsAddr& a : addr)
        c = tcCrc32::calc_u32(a.value, c);
    // The table is needed because TEXT_HOST_DATA is 0 in the enum, so a plain loop over text[]
    // would take it first and change the crc.
    static const teText order[] = {TEXT_NAME,   TEXT_LOCATION, TEXT_CATEGORY,
                                   TEXT_VENDOR, TEXT_PRODUCT,  TEXT_COMPONENT,
                                   TEXT_SW,     TEXT_HW,       TEXT_HOST_DATA};
    for (teText t : order)
        if (!text[t].text.empty())
            c = tcCrc32::calc(text[t].text.data(), text[t].text.size(), c);
    const uint8_t rb = reboot ? 1 : 0;
    c = tcCrc32::calc(&rb, 1, c);
    for (const tsDetail& d : details) {
        if (!d.name.empty())
            c = tcCrc32::calc(d.name.data(), d.name.size(), c);
        if (!d.value.empty())
            c = tcCrc32::calc(d.value.data(), d.value.size(), c);
    }
    c = tcCrc32::calc_u32(mac_writable ? 1u : 0u, c);
    c = tcCrc32::calc_u32(addr_writable_bits(), c);
    c = tcCrc32::calc_u32(text_writable_bits(), c);
    return c;
}

// Lays out the stored fields in a fixed order. The four closing items are written even for an
// empty record, which thus takes 24 bytes.
std::vector<uint8_t> tsLocatorDevInfo::items() const {
    std::vector<uint8_t> out;
    if (mac_present) {
        out.insert(out.end(), {TAG_MACADDR, 6});
        out.insert(out.end(), mac, mac + 6);
    }
    // Indexed by teAddr, so the tags must stay in the order of that enum; the text tags below
    // follow teText in the same way.
    static const uint8_t addr_tags[ADDR_COUNT] = {TAG_IPADDR, TAG_NETMASK, TAG_GATEWAY};
    for (int i = 0; i < ADDR_COUNT; i++)
        if (addr[i].present)
            put_item_u32(out, addr_tags[i], addr[i].value);
    static const uint8_t text_tags[TEXT_COUNT] = {TAG_HOST_DATA, TAG_NAME,   TAG_LOCATION,
                                                  TAG_CATEGORY,  TAG_VENDOR, TAG_PRODUCT,
                                                  TAG_COMPONENT, TAG_SW,     TAG_HW};
    for (int i = 0; i < TEXT_COUNT; i++)
        if (text[i].present)
            put_item_text(out, text_tags[i], text[i].text);
    if (reboot_present)
        out.insert(out.end(), {TAG_REBOOT, 1, uint8_t(reboot ? 1 : 0)});
    for (const tsDetail& d : details) {
        // Name and value share the one-byte item length.
        const size_t nl = std::min(d.name.size(), size_t(254));
        // The name goes first and the value gets what is left. A name of 10 and a value of 300
        // characters send 10 and 244, for an item length of 1 + 10 + 244 = 255.
        const size_t vl = std::min(d.value.size(), size_t(254 - nl));
        out.push_back(d.writable ? TAG_DETAIL_RW : TAG_DETAIL_RO);
        out.push_back(uint8_t(1 + nl + vl));
        out.push_back(uint8_t(nl));
        out.insert(out.end(), d.name.begin(), d.name.begin() + long(nl));
        out.insert(out.end(), d.value.begin(), d.value.begin() + long(vl));
    }
    put_item_u32(out, TAG_MAC_WRITABLE, mac_writable ? 1u : 0u);
    put_item_u32(out, TAG_ADDR_WRITABLE, addr_writable_bits());
    put_item_u32(out, TAG_TEXT_WRITABLE, text_writable_bits());
    // Sends the stored crc without recomputing it, so a record that was read with a crc item
    // passes on that same value until a setter is called.
    put_item_u32(out, TAG_CRC, crc);
    return out;
}

namespace {
uint32_t item_u32(const uint8_t* v, size_t len) {
    // An item of the wrong length reads as 0 instead of making the whole message invalid.
    return len == 4 ? get_be32(v) : 0;
}
// The characters of a text item; empty unless it ends in its zero.
std::string item_text(const uint8_t* v, size_t len) {
    if (len == 0 || v[len - 1] != 0)
        return std::string();
    // Copying stops at the first zero, and the check above guarantees that there is one inside the
    // item.
    return std::string(reinterpret_cast<const char*>(v));
}
} // namespace

// Collects into a local record, so a false return leaves *out and *old_crc untouched. Either
// pointer may be null. When a tag is repeated, the last address or text wins, while details add up
// and writable flags stay set once set.
bool tsLocatorDevInfo::read_items(const uint8_t* payload, size_t len, tsLocatorDevInfo* out,
                                  uint32_t* old_crc) {
    tsLocatorDevInfo r;
    uint32_t old = 0;
    bool crc_item = false;
    uint32_t crc_value = 0;
    size_t pos = 0;
    while (pos < len) {
        const uint8_t tag = payload[pos];
        // A lone last byte is an item of tag 0 and length 0.
        const size_t n = pos + 1 < len ? payload[pos + 1] : 0;
        const uint8_t effective_tag = pos + 1 < len ? tag : 0;
        const size_t head = pos + 1 < len ? 2 : 1;
        // The subtraction cannot wrap, because head never exceeds the bytes left. With 10 bytes
        // and pos 6, a value of up to 2 bytes fits.
        if (n > len - pos - head)
            break; // runs past the payload: keep what was read
        const uint8_t* v = payload + pos + head;
        pos += head + n;
        switch (effective_tag) {
        case TAG_BASIC:
            // The 18 bytes are the MAC at 0, then IP, netmask and gateway at 6, 10 and 14.
            if (n != 18)
                return false;
            std::memcpy(r.mac, v, 6);
            r.mac_present = true;
            for (int i = 0; i < ADDR_COUNT; i++) {
                r.addr[i].value = get_be32(v + 6 + 4 * i);
                r.addr[i].present = true;
            }
            break;
        case TAG_NAME:
        case TAG_LOCATION:
        case TAG_HOST_DATA:
        case TAG_CATEGORY:
        case TAG_VENDOR:
        case TAG_PRODUCT:
        case TAG_COMPONENT:
        case TAG_SW:
        case TAG_HW: {
            // TAG_NAME has no case of its own in the inner switch and relies on this start value.
            teText which = TEXT_NAME;
            switch (effective_tag) {
            case TAG_LOCATION:
                which = TEXT_LOCATION;
                break;
            case TAG_HOST_DATA:
                which = TEXT_HOST_DATA;
                break;
            case TAG_CATEGORY:
                which = TEXT_CATEGORY;
                break;
            case TAG_VENDOR:
                which = TEXT_VENDOR;
                break;
            case TAG_PRODUCT:
                which = TEXT_PRODUCT;
                break;
            case TAG_COMPONENT:
                which = TEXT_COMPONENT;
                break;
            case TAG_SW:
                which = TEXT_SW;
                break;
            case TAG_HW:
                which = TEXT_HW;
                break;
            default:
                break;
            }
            std::string t = item_text(v, n);
            // The other texts need no cut: an item of at most 255 bytes including its zero holds
            // no more than TEXT_MAX characters.
            if (which == TEXT_HOST_DATA && t.size() > HOST_DATA_MAX)
                t.resize(HOST_DATA_MAX);
            r.text[which].text = std::move(t);
            r.text[which].present = true;
            break;
        }
        case TAG_DETAIL_RO:
        case TAG_DETAIL_RW: {
            tsDetail d;
            d.writable = effective_tag == TAG_DETAIL_RW;
            // A zero-length item has no name length to read and still adds a detail with empty
            // name and value.
            if (n > 0) {
                // A name longer than the item keeps what is there.
                const size_t nl = std::min(size_t(v[0]), n - 1);
                // With the three bytes 9, 'a', 'b', nl is min(9, 2) = 2, so the name is "ab" and
                // the value is empty.
                d.name.assign(reinterpret_cast<const char*>(v + 1), nl);
                d.value.assign(reinterpret_cast<const char*>(v + 1 + nl), n - 1 - nl);
            }
            r.details.push_back(std::move(d));
            break;
        }
        case TAG_CRC:
            // A separate flag is kept because 0 is a possible crc value and cannot mean that the
            // item was absent.
            crc_item = true;
            crc_value = item_u32(v, n);
            break;
        case TAG_REBOOT:
            r.reboot = n == 1 && v[0] != 0;
            r.reboot_present = true;
            break;
        case TAG_MACADDR:
            if (n == 6)
                std::memcpy(r.mac, v, 6);
            else
                std::memset(r.mac, 0, 6);
            r.mac_present = true;
            break;
        case TAG_IPADDR:
        case TAG_NETMASK:
        case TAG_GATEWAY: {
            // The three tags are consecutive and in teAddr order, so TAG_NETMASK gives 19 - 18 =
            // 1, ADDR_NETMASK.
            const int i = effective_tag - TAG_IPADDR;
            r.addr[i].value = item_u32(v, n);
            r.addr[i].present = true;
            break;
        }
        case TAG_MAC_WRITABLE:
            if (item_u32(v, n) & 1u)
                r.mac_writable = true;
            break;
        case TAG_ADDR_WRITABLE: {
            const uint32_t bits = item_u32(v, n);
            // Bits above the known addresses are ignored.
            for (int i = 0; i < ADDR_COUNT; i++)
                if (bits & (1u << i))
                    r.addr[i].writable = true;
            break;
        }
        case TAG_TEXT_WRITABLE: {
            const uint32_t bits = item_u32(v, n);
            for (int i = 0; i < TEXT_COUNT; i++)
                if (bits & (1u << i))
                    r.text[i].writable = true;
            break;
        }
        case TAG_OLD_CRC:
            old = item_u32(v, n);
            break;
        default:
            break; // unknown tags, the reply port of a query
        }
    }
    // Computed after the loop, since items may come in any order and the crc needs the complete
    // record.
    r.crc = crc_item ? crc_value : r.compute_crc();
    if (out)
        *out = std::move(r);
    if (old_crc)
        *old_crc = old;
    return true;
}

// Steps from item to item without building a record, and checks no other item's content. It
// returns the first item 25, whereas read_items() keeps the last. A result of 0 can also mean that
// the item's length was not 4.
uint32_t tsLocatorDevInfo::find_old_crc(const uint8_t* payload, size_t len) {
    size_t pos = 0;
    // Two bytes must remain for tag and length, which also keeps the subtraction below from
    // wrapping.
    while (pos + 1 < len) {
        const uint8_t tag = payload[pos];
        const size_t n = payload[pos + 1];
        if (n > len - pos - 2)
            break;
        if (tag == TAG_OLD_CRC)
            return item_u32(payload + pos + 2, n);
        pos += 2 + n;
    }
    return 0;
}
