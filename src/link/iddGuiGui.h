#pragma once
// The GUI-to-GUI datagram: a 32-byte big-endian header and a payload of tag-length-value
// elements (tag u8, length u16 big-endian, value), and the message classes that every GUI of
// one processor exchanges on the multicast group.
//
// Reading never fails: an element whose length does not suit its kind still marks the field
// present with 0, false or empty (except an odd-length u16 array, which stays absent), an
// unknown tag is skipped, and a declared length that runs past the end stops the walk with
// the fields read so far kept.

#include <cstdint>
#include <string>
#include <vector>

namespace iddGuiGui {

constexpr int HEADER_SIZE = 32;
constexpr int MAGIC_LEN = 10;
constexpr char MAGIC[MAGIC_LEN + 1] = "TARVEN G2G";
constexpr int MAC_LEN = 6;
constexpr uint32_t GROUP_ADDR = 0xEE262629; // 238.38.38.41
constexpr uint16_t PORT = 52002;
// Every peer reads at most this many bytes of one datagram.
constexpr int MAX_DATAGRAM = 2000;
constexpr int MAX_PAYLOAD = MAX_DATAGRAM - HEADER_SIZE;

enum teMsgType : uint16_t {
    MSG_HELLO = 1,
    MSG_RDS_SETTING = 2,
    MSG_RDS_DATASET_SETTING = 3,
    MSG_RDS_ACTIVE_DATASET = 4,
    MSG_RDS_UDP_SETTING = 5,
    MSG_NET_CONFIG = 256,
    MSG_LOG_EVENT = 512,
    MSG_LOG_CLEAR = 513,
    MSG_LOG_REQUEST = 514,
    MSG_LOG_REPLY = 515,
    MSG_RADIO_REC_START = 770,
    MSG_RADIO_REC_NAK = 771,
    MSG_RADIO_REC_ACK = 772,
    MSG_RADIO_REC_DATA = 773,
    MSG_HDSYNCH_IMAGE = 1024,
    MSG_HDSYNCH_STATS = 1025,
    MSG_SCREEN_SAVER_SLEEP = 1280,
    MSG_SCREEN_SAVER_OTHER = 1281,
};

// The header in host form.
struct tsHeader {
    uint8_t group_mac[MAC_LEN] = {};
    uint8_t sender_mac[MAC_LEN] = {};
    uint16_t sender_pid = 0;
    uint16_t type = 0;
    uint16_t payload_length = 0;

    // Writes the 32 wire bytes (magic, zero reserved fields, big-endian numbers).
    void to_wire(uint8_t out[HEADER_SIZE]) const;
    // False (and *this untouched) when fewer than 32 bytes or the magic differs.
    bool from_wire(const uint8_t* data, int length);
};

// One field of a message: present or not, and its value.
template <class T>
struct tsField {
    bool present = false;
    T value{};
    void set(const T& v) {
        value = v;
        present = true;
    }
    void clear() {
        present = false;
        value = T{};
    }
};
using fBool = tsField<bool>;
using fU8 = tsField<uint8_t>;
using fU16 = tsField<uint16_t>;
using fU32 = tsField<uint32_t>;
using fString = tsField<std::string>;
using fBytes = tsField<std::vector<uint8_t>>;
using fU16Array = tsField<std::vector<uint16_t>>;

// Appends elements to a payload.
class tcTlvWriter {
public:
    explicit tcTlvWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void put_bool(uint8_t tag, bool v);
    void put_u8(uint8_t tag, uint8_t v);
    void put_u16(uint8_t tag, uint16_t v);
    void put_u32(uint8_t tag, uint32_t v);
    // The characters up to the first zero byte and a terminator; cut to fit a u16 length.
    void put_string(uint8_t tag, const std::string& v);
    void put_bytes(uint8_t tag, const std::vector<uint8_t>& v);
    void put_u16_array(uint8_t tag, const std::vector<uint16_t>& v);

private:
    void head(uint8_t tag, size_t length);
    std::vector<uint8_t>& m_out;
};

// The reading rules of each kind, for one element's value bytes.
namespace tlv {
bool read_bool(const uint8_t* v, int len);
uint8_t read_u8(const uint8_t* v, int len);
uint16_t read_u16(const uint8_t* v, int len);
uint32_t read_u32(const uint8_t* v, int len);
std::string read_string(const uint8_t* v, int len);
// False for an odd length (the field stays absent).
bool read_u16_array(const uint8_t* v, int len, std::vector<uint16_t>* out);
} // namespace tlv

class tcFieldVisitor;

class tcMsgBaseClass {
public:
    virtual ~tcMsgBaseClass() = default;
    // Marks every field absent.
    virtual void clear();
    // Empties buf, then appends one element per present field in the class's field order.
    virtual void pack(std::vector<uint8_t>& buf);
    // clear(), then walks the elements; always reports success.
    virtual bool unpack(const uint8_t* data, int length);

protected:
    // Calls the visitor once per field, in packing order.
    virtual void visit(tcFieldVisitor& v) = 0;
};

class tcFieldVisitor {
public:
    virtual ~tcFieldVisitor() = default;
    virtual void field(uint8_t tag, fBool& f) = 0;
    virtual void field(uint8_t tag, fU8& f) = 0;
    virtual void field(uint8_t tag, fU16& f) = 0;
    virtual void field(uint8_t tag, fU32& f) = 0;
    virtual void field(uint8_t tag, fString& f) = 0;
    virtual void field(uint8_t tag, fBytes& f) = 0;
    virtual void field(uint8_t tag, fU16Array& f) = 0;
};

// Type 2: RDS basic settings.
class tcMsgRDSSetting : public tcMsgBaseClass {
public:
    fBool enabled;     // 15
    fU16 level;        // 16: injection level x 10
    fString MF;        // 5
    fBool CLKT;        // 7
    fU8 CC;            // 17
    fU8 ECC;           // 18
    fString country;   // 19
    fString uecp_site; // 20
    fString uecp_enc;  // 21

protected:
    void visit(tcFieldVisitor& v) override;
};

// Types 3 (one field of one data set) and 4 (the active data set: dsn only).
class tcMsgRDSDataSetSetting : public tcMsgBaseClass {
public:
    fU16 dsn;    // 1: 0-based
    fU16 PI;     // 2
    fU8 PTY;     // 8
    fBool DPTY;  // 9
    fBool TADV;  // 10
    fBool TPRG;  // 11
    fBool MUSP;  // 12
    fBool STMN;  // 13
    fBool COMP;  // 14
    fString PS;  // 3
    fU32 DPSR;   // 28
    fString DPS; // 26
    fString RT;  // 4
    fString TRT; // 27
    fString AF;  // 6

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 5: one field of one RDS UDP receive unit.
class tcMsgRDSUDPSetting : public tcMsgBaseClass {
public:
    fU16 unit;      // 22: 0..3
    fBool enable;   // 23
    fU16 port;      // 24
    fString format; // 25

    // "UECP STRICT" 0, "UECP UNPACKED" 1, "TEXT PS" 2, "TEXT RT" 3; -1 for anything else.
    static int format_index(const std::string& text);
    static const char* format_text(int index);

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 256: another GUI changed the processor's network configuration.
class tcMsgNetConfig : public tcMsgBaseClass {
public:
    fU32 addr[5]; // tags 2, 8, 9, 10, 11

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 512: a new event-log entry.
class tcMsgLogEvent : public tcMsgBaseClass {
public:
    fU32 flags;   // 64
    fString text; // 65

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 514: a request for the event log.
class tcMsgLogRequest : public tcMsgBaseClass {
public:
    fU32 request; // 68

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 515: one event-log entry.
class tcMsgLogReply : public tcMsgBaseClass {
public:
    fU32 request; // 68
    fU32 flags;   // 64
    fString date; // 66
    fString time; // 67
    fString text; // 65

protected:
    void visit(tcFieldVisitor& v) override;
};

// The request fields shared by every receiver-recording message.
class tcMsgRadioRecBase : public tcMsgBaseClass {
public:
    fU32 pid;     // 91: requester process id
    fU32 address; // 48: requester IPv4
    fU16 number;  // 93: request number

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 770.
class tcMsgRadioRecStart : public tcMsgRadioRecBase {
public:
    fU16 seconds; // 92: 1..600

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 771.
class tcMsgRadioRecNak : public tcMsgRadioRecBase {
public:
    fString reason; // 65

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 772.
class tcMsgRadioRecAck : public tcMsgRadioRecBase {
public:
    fU32 sample_rate; // 96
    fU32 samples;     // 83: per channel, total

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 773.
class tcMsgRadioRecData : public tcMsgRadioRecBase {
public:
    fU32 first;      // 81: index of the block's first sample
    fU16 count;      // 83: samples in the block
    fU16Array left;  // 94
    fU16Array right; // 95

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 1024: one block of the HD synchronisation picture.
class tcMsgHDSynchImage : public tcMsgBaseClass {
public:
    fU16 id;        // 80
    fU16 block;     // 81: 1-based
    fU16 blocks;    // 82
    fU16 block_len; // 83
    fBytes data;    // 84

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 1025: HD synchronisation statistics.
class tcMsgHDSynchStats : public tcMsgBaseClass {
public:
    fU16 v85;
    fU16 v86;
    fU32 v87;
    fU8 v88;
    fU8 v89;

protected:
    void visit(tcFieldVisitor& v) override;
};

// Type 1280.
class tcMsgScreenSaverSleep : public tcMsgBaseClass {
public:
    fU8 state; // 90

protected:
    void visit(tcFieldVisitor& v) override;
};

} // namespace iddGuiGui
