#pragma once
// The Corvonet-IP locator datagram protocol: header, tagged items, the device-info record with
// its CRC, the query, and the byte-wise receive parser. No sockets and no Qt here, so the
// simulator, the tests and the fuzz target use exactly the application's code.
//
// Wire format: a 12-byte header (magic DE ED, big-endian checksum, then little-endian header
// length, reserved, type and payload length) followed by items of tag u8, length u8, value.
// Integers inside items are big-endian.
//
// Thread contract: plain values; a tcRxParser belongs to one receive thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace IddCvipLocator {

constexpr uint16_t PORT = 55555;
constexpr uint32_t BROADCAST = 0xFFFFFFFFu;
constexpr int HEADER_LEN = 12;
constexpr int MAX_PAYLOAD = 1440;
constexpr uint16_t MAGIC = 0xDEED;
constexpr uint32_t EMPTY_RECORD_CRC = 0x6909ACB0u;
// The query's payload: item 32 and the empty record's items 21, 22, 23 and 15.
constexpr int QUERY_PAYLOAD_LEN = 28;
constexpr int QUERY_LEN = HEADER_LEN + QUERY_PAYLOAD_LEN;

enum teMsgType : uint16_t {
    MSG_QUERY = 1,
    MSG_DEVICE_INFO = 2,
    MSG_DEVICE_REMOVED = 3,
};

enum teTag : uint8_t {
    TAG_BASIC = 1,
    TAG_NAME = 2,
    TAG_LOCATION = 3,
    TAG_HOST_DATA = 5,
    TAG_CATEGORY = 6,
    TAG_VENDOR = 7,
    TAG_PRODUCT = 8,
    TAG_COMPONENT = 9,
    TAG_SW = 10,
    TAG_HW = 11,
    TAG_DETAIL_RO = 14,
    TAG_CRC = 15,
    TAG_REBOOT = 16,
    TAG_MACADDR = 17,
    TAG_IPADDR = 18,
    TAG_NETMASK = 19,
    TAG_GATEWAY = 20,
    TAG_MAC_WRITABLE = 21,
    TAG_ADDR_WRITABLE = 22,
    TAG_TEXT_WRITABLE = 23,
    TAG_DETAIL_RW = 24,
    TAG_OLD_CRC = 25,
    TAG_REPLY_PORT = 32,
};

// Header fields in host order.
struct tsHeader {
    uint16_t magic = MAGIC;
    uint16_t checksum = 0;
    uint16_t header_len = HEADER_LEN;
    uint16_t reserved = 0;
    uint16_t type = 0;
    uint16_t payload_len = 0;
};

// (0xDEED + 12 + reserved + type + payload length) mod 65536, as the header carries it.
uint16_t header_checksum(uint16_t reserved, uint16_t type, uint16_t payload_len);
void write_header(uint16_t type, uint16_t payload_len, uint8_t out[HEADER_LEN]);
tsHeader read_header(const uint8_t in[HEADER_LEN]);
// Magic, header length and checksum agree.
bool header_valid(const tsHeader& h);

} // namespace IddCvipLocator

// One device's description. Every setter recomputes crc; reading a received record lets its
// crc item override that.
struct tsLocatorDevInfo {
    enum teAddr { ADDR_IP = 0, ADDR_NETMASK = 1, ADDR_GATEWAY = 2, ADDR_COUNT = 3 };
    enum teText {
        TEXT_HOST_DATA = 0,
        TEXT_NAME = 1,
        TEXT_LOCATION = 2,
        TEXT_CATEGORY = 3,
        TEXT_VENDOR = 4,
        TEXT_PRODUCT = 5,
        TEXT_COMPONENT = 6,
        TEXT_SW = 7,
        TEXT_HW = 8,
        TEXT_COUNT = 9,
    };
    static constexpr size_t HOST_DATA_MAX = 31;
    // A text item's length byte counts the terminating zero.
    static constexpr size_t TEXT_MAX = 254;

    struct tsAddr {
        uint32_t value = 0;
        bool present = false;
        bool writable = false;
    };
    struct tsText {
        std::string text;
        bool present = false;
        bool writable = false;
    };
    struct tsDetail {
        std::string name;
        std::string value;
        bool writable = false;
        bool operator==(const tsDetail& o) const {
            return name == o.name && value == o.value && writable == o.writable;
        }
    };

    uint32_t crc = IddCvipLocator::EMPTY_RECORD_CRC;
    tsAddr addr[ADDR_COUNT];
    tsText text[TEXT_COUNT];
    uint8_t mac[6] = {0, 0, 0, 0, 0, 0};
    bool mac_present = false;
    bool mac_writable = false;
    bool reboot = false;
    bool reboot_present = false;
    std::vector<tsDetail> details;

    // ---- setters (each recomputes crc) ----
    void set_addr(teAddr which, uint32_t value);
    // host_data is cut to 31 characters, every text to 254.
    void set_text(teText which, const std::string& value);
    void set_mac(const uint8_t value[6]);
    void set_reboot(bool value);
    void add_detail(const std::string& name, const std::string& value, bool writable);
    void set_mac_writable(bool on);
    void set_addr_writable(teAddr which, bool on);
    void set_text_writable(teText which, bool on);

    // ---- reading ----
    const std::string& get_text(teText which) const { return text[which].text; }
    bool has_text(teText which) const { return text[which].present; }
    // The value of the first detail of that name; null when there is none.
    const std::string* detail(const std::string& name) const;
    uint32_t addr_writable_bits() const;
    uint32_t text_writable_bits() const;

    // The CRC-32 of the record's contents (see the .cpp for the byte order).
    uint32_t compute_crc() const;
    void update_crc() { crc = compute_crc(); }

    // The record as items: everything present, then the writable bits and, last, the crc.
    std::vector<uint8_t> items() const;
    // Reads a device-info payload. false: the message is invalid (a basic item of a length
    // other than 18). old_crc receives item 25, 0 when absent.
    static bool read_items(const uint8_t* payload, size_t len, tsLocatorDevInfo* out,
                           uint32_t* old_crc);
    // Item 25 of a payload, 0 when absent.
    static uint32_t find_old_crc(const uint8_t* payload, size_t len);
};

namespace IddCvipLocator {

// A whole datagram: header then payload (payload at most MAX_PAYLOAD bytes).
std::vector<uint8_t> build_message(uint16_t type, const std::vector<uint8_t>& payload);
// The query: item 32 with the reply port, then the items of the sender's own record (the
// empty record when null).
std::vector<uint8_t> build_query(uint16_t reply_port, const tsLocatorDevInfo* own = nullptr);

// Byte-wise receive parser; reset before each datagram, which may hold several messages.
class tcRxParser {
public:
    class tcSink {
    public:
        virtual ~tcSink() = default;
        // One whole message; payload is valid for the call only.
        virtual void on_message(const tsHeader& h, const uint8_t* payload, int len,
                                uint32_t from_addr) = 0;
    };

    explicit tcRxParser(tcSink* sink) : m_sink(sink) {}
    void reset();
    // Feeds one datagram from from_addr (host order); resets first.
    void parse(const uint8_t* data, size_t len, uint32_t from_addr);

    uint64_t messages() const { return m_messages; }
    // Bytes and headers that did not make a valid message.
    uint64_t bad() const { return m_bad; }

private:
    enum teState { SEEK, MAGIC2, HEADER, PAYLOAD };
    void byte(uint8_t b, uint32_t from_addr);

    tcSink* m_sink;
    teState m_state = SEEK;
    uint8_t m_head[HEADER_LEN] = {};
    int m_head_len = 0;
    tsHeader m_h;
    uint8_t m_payload[MAX_PAYLOAD] = {};
    int m_payload_len = 0;
    uint64_t m_messages = 0;
    uint64_t m_bad = 0;
};

} // namespace IddCvipLocator
