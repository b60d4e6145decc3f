#pragma once
// The processor's list of scheduled events, mirrored here: weekly events (days of the week and
// a time of day) and date events (month, day and time), each recalling a preset, an RDS data
// set or both. The list arrives from the processor in blocks and goes back whole after every
// local change.
//
// Entry words (exchanged unchanged with the processor):
//   a, weekly: bits 0-2 kind 1, 8-14 days (bit 8 Sunday .. 14 Saturday), 15-19 hour,
//              20-25 minute, 26-31 second;
//   a, date:   bits 0-2 kind 2, 5-8 month, 9-13 day, 14-18 hour, 19-24 minute, 25-30 second;
//   b:         bits 0-15 preset (0-based), bit 23 no preset ("RDS Only"), 24-31 RDS data set
//              (0 none). Bits not named here are carried as they are.
//
// Thread contract: receive() and empty_notice() run on the processor interface's receive
// thread while the GUI thread is not editing (the processor only answers requests); every
// other member runs on the GUI thread. sig_new_events() is emitted on the calling thread.

#include "tcApMessages.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class tcEventScheduler : public QObject {
    Q_OBJECT
public:
    using tsEntry = tcApMessages::tsEventEntry;

    static constexpr int MAX_EVENTS = 1000;
    static constexpr uint32_t KIND_MASK = 7;
    static constexpr uint32_t KIND_WEEK = 1;
    static constexpr uint32_t KIND_DATE = 2;
    static constexpr uint32_t EMPTY_A = 0x30000;        // how an unused slot reads
    static constexpr uint32_t WEEK_DEFAULT_A = 0x33E01; // Monday to Friday, 06:00:00
    static constexpr uint32_t DATE_DEFAULT_A = 0x18222; // 1 January, 06:00:00
    static constexpr uint32_t NO_PRESET_BIT = 0x00800000;
    static constexpr uint32_t ALL_DAYS = 0x7F;

    // Sends the whole list (frames of 128 entries) / asks the processor for it; 0 or negative.
    using tfSendList = std::function<int(const std::vector<tsEntry>& entries)>;
    using tfRequest = std::function<int()>;
    // The name of a preset slot (0-based), or false when the slot holds no preset.
    using tfPresetName = std::function<bool(int slot, QString* name)>;

    explicit tcEventScheduler(QObject* parent = nullptr);

    void set_link(tfSendList send, tfRequest request);

    int get() const { return m_count; }
    // The entry at index, or the empty entry outside 0..count-1.
    tsEntry entry(int index) const;
    std::vector<tsEntry> entries() const;

    // One received entry: first empties the list, the entry is kept while fewer than 1000 are
    // held, last announces the new list.
    void receive(const tsEntry& e, bool first, bool last);
    // The processor holds no events.
    void empty_notice();

    // Local edits (the caller sends the list afterwards). append answers false when full;
    // replace and remove act on every entry equal in both words and answer how many.
    bool append(const tsEntry& e);
    int replace(const tsEntry& old_entry, const tsEntry& new_entry);
    int remove(const tsEntry& e);

    int send_list();
    int request_list();

    // ---- fields and texts ----
    static bool day_test(uint32_t day_mask, const tsEntry& e) {
        return ((e.a >> 8) & ALL_DAYS & day_mask) != 0;
    }
    static uint32_t kind(const tsEntry& e) { return e.a & KIND_MASK; }
    static bool no_preset(const tsEntry& e) { return (e.b & NO_PRESET_BIT) != 0; }
    static int preset(const tsEntry& e) { return int(e.b & 0xFFFF); }
    static int dataset(const tsEntry& e) { return int(e.b >> 24); }

    struct tsTime {
        int hour = 0, minute = 0, second = 0;
    };
    static tsTime week_time(uint32_t a) {
        return {int((a >> 15) & 0x1F), int((a >> 20) & 0x3F), int((a >> 26) & 0x3F)};
    }
    static tsTime date_time(uint32_t a) {
        return {int((a >> 14) & 0x1F), int((a >> 19) & 0x3F), int((a >> 25) & 0x3F)};
    }
    static int date_month(uint32_t a) { return int((a >> 5) & 0x0F); }
    static int date_day(uint32_t a) { return int((a >> 9) & 0x1F); }
    static uint32_t with_week_time(uint32_t a, const tsTime& t);
    static uint32_t with_date_time(uint32_t a, const tsTime& t);
    static uint32_t with_date(uint32_t a, int month, int day);

    // "SMTWTFS" with "_" for each day that is off (bits 8-14 of a).
    static QString days_text(uint32_t a);
    // "hh:mm:ss" or, on the 12-hour clock, "hh:mm:ss am".
    static QString time_text(const tsTime& t, bool twelve_hour);
    static QString month_name(int month); // "Jan".."Dec", "???" outside 1..12
    // The four list texts of an entry: days or date, time, RDS data set, preset.
    static QStringList entry_texts(const tsEntry& e, bool twelve_hour,
                                   const tfPresetName& preset_name);

signals:
    void sig_new_events();

private:
    std::array<tsEntry, MAX_EVENTS> m_list;
    int m_count = 0;
    tfSendList m_send;
    tfRequest m_request;
};
