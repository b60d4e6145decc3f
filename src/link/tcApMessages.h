#pragma once
// The processor message catalogue: ids, and builders and parsers for every message in both
// directions. The application's interface and the processor simulator share these, so a layout
// lives in one place only.
//
// Pure functions over tcIddApGui::tsGenericMsg: no sockets, no globals, no locks of their own
// (the record functions take the record's lock per value, as the record does). Builders clear
// the frame, write every field and the header, and return the total length to send. Parsers
// read a frame as the receive parser delivers it (zero past its own length) and never read
// past its length for anything counted: an entry count larger than the frame holds yields only
// the whole entries inside it.

#include "tcApIfaceHost.h"
#include "tcIddApGui.h"
#include "tsPresetSummary.h"

#include <cstdint>
#include <functional>
#include <vector>

class tcParamRecord;

namespace tcApMessages {

using tcIddApGui::tsGenericMsg;

// Message ids; the names follow the processor's.
enum teMsgId : uint16_t {
    MSG_NONE = 0x0000,            // from: ignored
    MSG_VERSION_REQUEST = 0x0001, // to
    MSG_VERSION_REPLY = 0x0002,   // from
    MSG_OPEN_IFACE = 0x0003,      // to: open interface; from: incorrect device
    MSG_SOFTWARE_BLOCK = 0x0011,  // to
    MSG_SOFTWARE_ACK = 0x0012,    // from
    MSG_ACCESS = 0x0014,          // to: access request; from: access reply
    MSG_PING = 0x0015,            // both
    MSG_METERS_REQUEST = 0x1101,  // to
    MSG_METERS = 0x1102,          // from
    MSG_METERS_ACK = 0x1103,      // to
    MSG_CLOCK_SET = 0x1200,       // to
    MSG_EVENTS_REQUEST = 0x1201,  // to
    MSG_EVENTS = 0x1202,          // both
    MSG_PSET_REQUEST = 0x2000,    // to
    MSG_PSET = 0x2001,            // both
    MSG_PSET_SUM = 0x2002,        // both
    MSG_PSET_RENAME = 0x2003,     // both
    MSG_PSET_DELETE = 0x2004,     // both
    MSG_PSET_LOCK = 0x2005,       // both
    MSG_PSET_TAKE = 0x2007,       // to
    MSG_GLOBALS = 0x3001,         // both
    MSG_SETTINGS = 0x4000,        // both
    MSG_SETTINGS_INFO = 0x4001,   // both
    MSG_SGMAP_VERSION = 0x5000,   // both: SGMAP_VERSION_MSG
    MSG_NETINFO = 0x6000,         // from
    MSG_GUI_ID = 0x6003,          // to
    MSG_GUI_TABLE = 0x6004,       // from
    MSG_RDS_PKTS = 0x6007,        // from
    MSG_IGNORED_6800 = 0x6800,    // from: ignored
};

// ---- limits and fixed lengths ----
constexpr int NUM_SLOTS = tsPresetSummary::NUM_SLOTS; // preset slots 0..159
constexpr int NAME_LEN = tsPresetSummary::NAME_LEN;
constexpr int VALUE_ENTRY_LEN = 8;
constexpr int WIRE_SUMMARY_LEN = 160;
constexpr int PRODUCT_TEXT_LEN = 32;

constexpr int SETTINGS_MAX_ENTRIES = 254; // a full settings frame is 2040 bytes
constexpr int GLOBALS_MAX_ENTRIES = 255;  // a full globals frame is 2048 bytes
constexpr int PSET_MAX_ENTRIES = 254;
constexpr int SETTINGS_ENTRIES_OFS = 8;
constexpr int GLOBALS_ENTRIES_OFS = 8;
constexpr int PSET_ENTRIES_OFS = 12;
constexpr int PSET_SUM_OFS = 8;

constexpr int LEN_VERSION_REQUEST = 6;
constexpr int LEN_VERSION_REPLY = 116;
constexpr int LEN_OPEN_IFACE = 40;
constexpr int LEN_SOFTWARE_BLOCK = 1036;
constexpr int SOFTWARE_BLOCK_MAX_DATA = 1024;
constexpr int LEN_ACCESS_REQUEST = 12;
constexpr int LEN_ACCESS_REPLY = 8;
constexpr int LEN_PING = 6;
constexpr int LEN_METERS_REQUEST = 8;
constexpr int LEN_METERS_ACK = 6;
constexpr int METERS_PAYLOAD_OFS = 8;
constexpr int LEN_CLOCK_SET = 28;
constexpr int LEN_EVENTS_REQUEST = 6;
constexpr int LEN_EVENTS = 1036;
constexpr int EVENTS_MAX_ENTRIES = 128;
constexpr int LEN_PSET_REQUEST = 8;
constexpr int LEN_PSET_RENAME = 48;
constexpr int LEN_PSET_DELETE = 10;
constexpr int LEN_PSET_LOCK = 8;
constexpr int LEN_PSET_TAKE = 12;
constexpr int LEN_SETTINGS_INFO = 168;
constexpr int LEN_SGMAP_VERSION = 8;
constexpr int LEN_NETINFO = 14;
constexpr int LEN_GUI_ID = 72;
constexpr int LEN_GUI_TABLE = 1328;
constexpr int GUI_TABLE_RECORDS = 20;
constexpr int LEN_RDS_PKTS = 12;

// Access reply states.
constexpr uint16_t ACCESS_GRANTED = 2;
constexpr uint16_t ACCESS_REFUSED = 3;

// The product name sent with open interface.
constexpr const char* PRODUCT_NAME = "solvanen8";

// ---- value entries (settings, globals, pset) ----

// One value entry as raw wire fields: the id and the 4 value bytes as a little-endian u32
// (float bits, the integer, or 0/1 in the low byte for a bool).
struct tsValueEntry {
    uint16_t id = 0;
    uint32_t raw = 0;
};

tsValueEntry read_value_entry(const tsGenericMsg& msg, int ofs);
void put_value_entry(tsGenericMsg& msg, int ofs, const tsValueEntry& entry);

// The entry of id from rec by the parameter's type: float value of the current step, the
// integer, or the bool byte. False (nothing written) for an id of unknown type.
bool entry_from_record(const tcParamRecord& rec, uint16_t id, tsValueEntry* out);
// Writes one entry into rec with source: 1 changed, 0 unchanged, -1 unknown id (skipped).
int apply_entry(tcParamRecord& rec, const tsValueEntry& entry, uint8_t source);

// Whole entries a frame holds from ofs when it claims count of them.
int whole_entries(const tsGenericMsg& msg, int ofs, int count);
// Applies n entries starting at ofs into rec; returns how many changed a value.
int apply_entries(const tsGenericMsg& msg, int ofs, int n, tcParamRecord& rec, uint8_t source);

// Receives each built frame of a batch: (frame, total length).
using tfFrameOut = std::function<void(tsGenericMsg& msg, int length)>;

// ---- settings 0x4000 / globals 0x3001 / pset 0x2001 ----

// Settings frames of the ids (in the order given) taken from rec, 254 entries a frame; ids of
// unknown type are skipped. Returns the number of frames built.
int build_settings_frames(tsGenericMsg& msg, const tcParamRecord& rec,
                          const std::vector<uint16_t>& ids, uint8_t channel, const tfFrameOut& out);
// Globals frames, 255 entries a frame (a full frame is 2048 bytes).
int build_globals_frames(tsGenericMsg& msg, const tcParamRecord& rec,
                         const std::vector<uint16_t>& ids, const tfFrameOut& out);
// Every parameter of the record's table in table order, as pset blocks of 254 entries for slot:
// blocks = count / 254 rounded up, the last block carries the rest (254 when it divides).
int build_pset_frames(tsGenericMsg& msg, const tcParamRecord& rec, uint8_t slot,
                      const tfFrameOut& out);

struct tsSettingsMsg {
    uint8_t channel = 0;
    int claimed = 0; // the count byte
    int entries = 0; // whole entries inside the frame (at most claimed)
};
tsSettingsMsg parse_settings(const tsGenericMsg& msg);

struct tsGlobalsMsg {
    int claimed = 0;
    int entries = 0;
};
tsGlobalsMsg parse_globals(const tsGenericMsg& msg);

struct tsPsetMsg {
    uint8_t slot = 0;
    uint8_t block = 0;  // from 1
    uint8_t blocks = 0; // number of blocks
    int claimed = 0;
    int entries = 0;
};
tsPsetMsg parse_pset(const tsGenericMsg& msg);

// ---- preset summaries ----

// The 160-byte wire form: slot byte first, name/in-use/lock one byte later than in memory,
// the CRCs, counts and map flag at their in-memory offsets, the in-memory tail not sent.
void summary_to_wire(const tsPresetSummary& s, uint8_t slot, uint8_t* wire160);
// Returns the slot byte.
uint8_t summary_from_wire(const uint8_t* wire160, tsPresetSummary* out);

// pset sum with the given (slot, summary) pairs; returns the length (8 + 160 x count). At most
// 12 summaries fit a frame; extra ones are left out.
struct tsSlotSummary {
    uint8_t slot = 0;
    tsPresetSummary summary;
};
constexpr int PSET_SUM_MAX = (tcIddApGui::MAX_FRAME_LEN - PSET_SUM_OFS) / WIRE_SUMMARY_LEN;
int build_pset_sum(tsGenericMsg& msg, const tsSlotSummary* items, int count);
// Whole summaries in the frame (at most the claimed count); read each with pset_sum_at().
int parse_pset_sum_count(const tsGenericMsg& msg, int* claimed = nullptr);
uint8_t pset_sum_at(const tsGenericMsg& msg, int index, tsPresetSummary* out);

int build_settings_info(tsGenericMsg& msg, uint8_t channel, const tsPresetSummary& s);
struct tsSettingsInfoMsg {
    uint8_t channel = 0;
    tsPresetSummary summary;
};
tsSettingsInfoMsg parse_settings_info(const tsGenericMsg& msg);

// ---- preset management ----
int build_pset_request(tsGenericMsg& msg, uint8_t slot);
uint8_t parse_pset_request(const tsGenericMsg& msg);

// name: at most 40 characters are sent (null sends an empty name).
int build_pset_rename(tsGenericMsg& msg, uint8_t slot, const char* name);
struct tsPsetRenameMsg {
    uint8_t slot = 0;
    char name[NAME_LEN] = {}; // zero-padded, not terminated at 40 characters
};
tsPsetRenameMsg parse_pset_rename(const tsGenericMsg& msg);

int build_pset_delete(tsGenericMsg& msg, uint16_t first, uint16_t number);
struct tsPsetDeleteMsg {
    uint16_t first = 0;
    uint16_t number = 0;
};
tsPsetDeleteMsg parse_pset_delete(const tsGenericMsg& msg);

int build_pset_lock(tsGenericMsg& msg, uint8_t slot, uint8_t state);
struct tsPsetLockMsg {
    uint8_t slot = 0;
    uint8_t state = 0;
};
tsPsetLockMsg parse_pset_lock(const tsGenericMsg& msg);

constexpr uint16_t TAKE_MODE_ALL = 0;
constexpr uint16_t TAKE_MODE_FOLLOW = 2;
int build_pset_take(tsGenericMsg& msg, uint16_t mode, uint16_t slot, uint16_t channel);
struct tsPsetTakeMsg {
    uint16_t mode = 0;
    uint16_t slot = 0;
    uint16_t channel = 0;
};
tsPsetTakeMsg parse_pset_take(const tsGenericMsg& msg);

// ---- identification and access ----
int build_version_request(tsGenericMsg& msg);
// product: the name, cut to 32 characters.
int build_open_iface(tsGenericMsg& msg, const char* product);
// The incorrect-device reply carries the processor's product text in the same place.
int build_incorrect_device(tsGenericMsg& msg, const char* product_text);
// The product text of either: at most 32 characters, always terminated.
struct tsProductText {
    char text[PRODUCT_TEXT_LEN + 1] = {};
};
tsProductText parse_product_text(const tsGenericMsg& msg);

int build_access_request(tsGenericMsg& msg, uint32_t password);
uint32_t parse_access_request(const tsGenericMsg& msg);
int build_access_reply(tsGenericMsg& msg, uint16_t status);
uint16_t parse_access_reply(const tsGenericMsg& msg);

int build_ping(tsGenericMsg& msg);

struct tsVersionInfo {
    uint16_t major = 0, minor = 0, build = 0;
    char text[3][33] = {}; // the three 32-byte texts, terminated
    uint32_t boot_u32 = 0; // +108
    uint8_t boot_major = 0, boot_minor = 0;
    uint16_t boot_u16 = 0; // +114
};
int build_version_reply(tsGenericMsg& msg, const tsVersionInfo& v);
// Reads the first 116 bytes; a shorter frame reads as zero-extended.
tsVersionInfo parse_version_reply(const tsGenericMsg& msg);

// GUI id: this application as one GUI client (type 3).
struct tsGuiIdent {
    uint8_t client_type = 3;
    uint8_t mac[6] = {};
    uint16_t version_major = 1, version_minor = 2, version_build = 0;
    char build_date[20] = {}; // the 20th byte is sent as 0
    char build_time[20] = {};
    uint32_t process_id = 0;
};
int build_gui_id(tsGenericMsg& msg, const tsGuiIdent& id);
tsGuiIdent parse_gui_id(const tsGenericMsg& msg);

// GUI table: up to 20 records, each a kind and a client. Builders write all 20 (unused ones
// zero, which reads as kind 0, so callers pass kind 0xFF for a free record).
struct tsGuiTableRecord {
    uint8_t kind = 0xFF;
    tsGuiClient client;
};
int build_gui_table(tsGenericMsg& msg, const tsGuiTableRecord* records, int count);
// Always 20 records, from the frame zero-extended to 1328 bytes.
std::vector<tsGuiTableRecord> parse_gui_table(const tsGenericMsg& msg);

// ---- status ----
int build_sgmap_version(tsGenericMsg& msg, uint16_t version);
uint16_t parse_sgmap_version(const tsGenericMsg& msg);

int build_netinfo(tsGenericMsg& msg, const uint8_t mac[6]);
void parse_netinfo(const tsGenericMsg& msg, uint8_t mac[6]);

int build_rds_pkts(tsGenericMsg& msg, uint32_t value);
uint32_t parse_rds_pkts(const tsGenericMsg& msg);

// ---- meters ----
int build_meters_request(tsGenericMsg& msg, uint16_t counter);
uint16_t parse_meters_request(const tsGenericMsg& msg);
int build_meters_ack(tsGenericMsg& msg);
// A meters frame around one meter message (cut to fit the frame).
int build_meters(tsGenericMsg& msg, const uint8_t* meter_msg, int length);
// The meter message inside a meters frame: pointer into msg and its length (0 when none).
const uint8_t* meters_payload(const tsGenericMsg& msg, int* length);

// ---- clock and events ----
struct tsClockSet {
    int year = 2000; // full year; sent as year - 2000 modulo 256
    uint8_t month = 1, day = 1;
    uint8_t day_of_week = 0; // 0 Sunday .. 6 Saturday
    uint8_t hour = 0, minute = 0, second = 0;
    uint8_t sync_mode = 0; // 1 synchronised, 0 manual
    uint32_t sync_value = 0;
    int32_t time_zone = 0; // signed hours x 100 + minutes
};
int build_clock_set(tsGenericMsg& msg, const tsClockSet& c);
// The year comes back as 2000 + the year byte.
tsClockSet parse_clock_set(const tsGenericMsg& msg);

int build_events_request(tsGenericMsg& msg);

struct tsEventEntry {
    uint32_t a = 0;
    uint32_t b = 0;
    bool operator==(const tsEventEntry& o) const { return a == o.a && b == o.b; }
};
// Events frames of 128 entries each, always 1036 bytes; an empty list is one frame, block 1
// of 1, count 0. Returns the number of frames built.
int build_events_frames(tsGenericMsg& msg, const std::vector<tsEventEntry>& entries,
                        const tfFrameOut& out);
struct tsEventsMsg {
    uint16_t block = 0;
    uint16_t blocks = 0;
    int claimed = 0;
    int entries = 0; // at most 128 and what the frame holds
};
tsEventsMsg parse_events(const tsGenericMsg& msg);
tsEventEntry event_at(const tsGenericMsg& msg, int index);

// ---- firmware ----
// -1 (nothing built) when the data is longer than 1024 bytes.
int build_software_block(tsGenericMsg& msg, uint16_t block, uint16_t blocks, const uint8_t* data,
                         int length);
struct tsSoftwareBlockMsg {
    uint16_t block = 0;
    uint16_t blocks = 0;
    uint16_t length = 0;           // cut to 1024
    const uint8_t* data = nullptr; // into the frame
};
tsSoftwareBlockMsg parse_software_block(const tsGenericMsg& msg);

int build_software_ack(tsGenericMsg& msg, uint16_t block, uint16_t count, uint16_t status,
                       const char* text);
struct tsSoftwareAckMsg {
    uint16_t block = 0;
    uint16_t count = 0;
    uint16_t status = 0;
    char text[tcIddApGui::MAX_FRAME_LEN - 14 + 1] = {}; // the text up to the frame's end
};
tsSoftwareAckMsg parse_software_ack(const tsGenericMsg& msg);

// The catalogue name of an id as the receive log writes it, or null for an unknown id.
const char* msg_name(uint16_t id);

} // namespace tcApMessages
