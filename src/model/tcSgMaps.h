#pragma once
// The settings-to-GUI map: up to 50 tweekers, macro controls whose positions move several
// processing parameters at once. Loaded once from the enciphered map file; a tweeker's
// position lives in the preset parameter "Tweeker nn" (id 0x3000 + n − 1), so presets recall
// tweeker positions like any other value.
//
// Thread contract: GUI thread.

#include "tcGString.h"
#include "tcXmlData2.h"

#include <QString>
#include <cstdint>
#include <vector>

class tcGSVmapBase;

// A symbolic name for a parameter id.
struct tsSgSid {
    tcGString name;
    uint16_t id = 0;
};

enum teSgAdjMode { SGADJ_NONE = 0, SGADJ_RELATIVE = 1, SGADJ_ABSOLUTE = 2, SGADJ_BOOLEAN = 3 };

// One link of a tweeker to a parameter: per position a float (relative, absolute) or a byte
// (boolean).
struct tsSgAdj {
    uint16_t id = 0;
    int mode = SGADJ_NONE;
    std::vector<float> values;
    std::vector<uint8_t> bytes;
};

// One tweeker's definition.
struct tsSgMap {
    tcGString title;
    int offset = 0;
    int numsteps = 11;
    bool hide_title = false;
    std::vector<tcGString> labels;
    std::vector<tsSgAdj> links;
};

struct tsSgMemberSetting {
    uint16_t id = 0;
    float value = 0;
};

struct tsSgMember {
    tcGString name;
    tcGString tag;
    std::vector<tsSgMemberSetting> settings;
};

struct tsSgGroup {
    tcGString name;
    tcGString tag;
    bool has_other = false;
    tcGString other_name;
    tcGString other_tag;
    std::vector<tsSgMember> members;
};

class tcSgMaps : public tcXmlData2 {
    Q_OBJECT
public:
    static constexpr int NUM_TWEEKERS = 50;
    static constexpr int MAX_NUMSTEPS = 256; // more positions than any knob can show
    static constexpr uint16_t TWEEKER_ID_BASE = 0x3000;
    static constexpr int KEY_LEN = 7;
    // The map file's key when no setting names another. Files we ship are enciphered with it.
    static const uint8_t DEFAULT_KEY[KEY_LEN];

    // Creates or empties the log file (when given), keys the loader and clears the map.
    tcSgMaps(const QString& map_path, const QString& log_path, const uint8_t* key = DEFAULT_KEY,
             size_t key_len = KEY_LEN, QObject* parent = nullptr);
    ~tcSgMaps() override;

    // Reads and parses the map file; 0, or −1 with the details in the log file (the map is
    // then empty).
    virtual int load_map();
    virtual void clear();

    // The entry of tweeker n (1..50) on page 0, else null. Every entry exists.
    const tsSgMap* tweeker(int page, int n) const;
    // Text of position p: the p-th label, else "%d" of p + offset.
    static tcGString position_text(const tsSgMap& entry, int p);

    uint16_t map_version() const { return m_map_version; }
    const tcGString& product() const { return m_product; }
    const tcGString& map_file_version() const { return m_file_version; }
    const std::vector<tsSgSid>& sids() const { return m_sids; }
    const std::vector<tsSgGroup>& groups() const { return m_groups; }
    const QString& map_path() const { return m_map_path; }
    const QString& log_path() const { return m_log_path; }
    // Parameter id of a symbolic name; 0 when no "sid" defines it.
    uint16_t sid_id(const char* name) const;

    // Applying a position through the value door. Parameter id of tweeker n (1..50).
    static uint16_t tweeker_param(int n) { return uint16_t(TWEEKER_ID_BASE + n - 1); }
    // True when moving tweeker n to position p would drive a relative link out of its range.
    static bool would_clip(const tsSgMap& entry, int n, int p, const tcGSVmapBase& map);
    // Stores p and moves every linked parameter. Refused (−1, nothing changed) when p is not
    // a position of the entry or a relative link would leave its range; 0 otherwise.
    static int apply(const tsSgMap& entry, int n, int p, tcGSVmapBase& map);

    const tsXmlStateRow* state_table() const override;

    // Builds a link's per-position values as the map grammar describes ("val" list, or a
    // spread from min to max, linear or "log", optionally reversed). Public for the tools.
    static tsSgAdj build_link(uint16_t id, const char* type, const char* val, float min, float max,
                              const char* curve, int reverse, int numsteps);

private:
    friend struct tsSgMapsGrammar;
    void append_log(const tcGString& text) const;
    void log_error(const tcGString& text) const;

    // Grammar handlers.
    void on_sgmap(const char* name, const char** attrs);
    void on_sgmap_attr(const char* value, int tag);
    void on_sid(const char* name, const char** attrs);
    void on_sid_attr(const char* value, int tag);
    void end_sid();
    void on_map(const char* name, const char** attrs);
    void on_map_attr(const char* value, int tag);
    void end_map();
    void on_label(const char* name, const char** attrs);
    void on_label_attr(const char* value, int tag);
    void on_adj(const char* name, const char** attrs);
    void on_adj_attr(const char* value, int tag);
    void end_adj();
    void on_group(const char* name, const char** attrs);
    void on_group_attr(const char* value, int tag);
    void end_group();
    void on_member(const char* name, const char** attrs);
    void on_member_attr(const char* value, int tag);
    void end_member();
    void on_setting(const char* name, const char** attrs);
    void on_setting_attr(const char* value, int tag);
    void end_setting();
    void on_other(const char* name, const char** attrs);
    void on_other_attr(const char* value, int tag);

    QString m_map_path;
    QString m_log_path;
    uint16_t m_map_version = 1;
    tcGString m_product;
    tcGString m_file_version;
    std::vector<tsSgSid> m_sids;
    tsSgMap m_tweekers[NUM_TWEEKERS];
    std::vector<tsSgGroup> m_groups;

    // Elements being read.
    tsSgSid m_cur_sid;
    int m_cur_table = 0;
    tsSgMap m_cur_map;
    struct {
        tcGString sid, type, val, curve;
        float min = 0, max = 0;
        int reverse = 0;
    } m_cur_adj;
    tsSgGroup m_cur_group;
    tsSgMember m_cur_member;
    tcGString m_cur_setting_sid;
    float m_cur_setting_value = 0;
};
