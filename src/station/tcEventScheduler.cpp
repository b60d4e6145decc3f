/*
 * Holds a fixed array of event entries of which the first m_count are in use, and packs and
 * unpacks the bit fields of their words. Received blocks rebuild the array from the front, while
 * local edits change it in place and leave sending to the caller through send_list(). Slots from
 * m_count on hold k_empty, and each routine that shortens the list restores that. There is no
 * lock, so receiving and editing must not overlap.
 */
#include "tcEventScheduler.h"

namespace {
const tcEventScheduler::tsEntry k_empty{tcEventScheduler::EMPTY_A, 0};
} // namespace

tcEventScheduler::tcEventScheduler(QObject* parent) : QObject(parent) {
    m_list.fill(k_empty);
}

void tcEventScheduler::set_link(tfSendList send, tfRequest request) {
    m_send = std::move(send);
    m_request = std::move(request);
}

tcEventScheduler::tsEntry tcEventScheduler::entry(int index) const {
    return index >= 0 && index < m_count ? m_list[size_t(index)] : k_empty;
}

std::vector<tcEventScheduler::tsEntry> tcEventScheduler::entries() const {
    return std::vector<tsEntry>(m_list.begin(), m_list.begin() + m_count);
}

void tcEventScheduler::receive(const tsEntry& e, bool first, bool last) {
    if (first) {
        // Clearing the used part is enough, since the slots behind it are empty already.
        std::fill(m_list.begin(), m_list.begin() + m_count, k_empty);
        m_count = 0;
    }
    // Entries beyond MAX_EVENTS are dropped without notice, but the last one still announces the
    // list. A one-entry transfer has both first and last set.
    if (m_count < MAX_EVENTS)
        m_list[size_t(m_count++)] = e;
    if (last)
        emit sig_new_events();
}

void tcEventScheduler::empty_notice() {
    std::fill(m_list.begin(), m_list.begin() + m_count, k_empty);
    m_count = 0;
    emit sig_new_events();
}

bool tcEventScheduler::append(const tsEntry& e) {
    if (m_count >= MAX_EVENTS)
        return false;
    m_list[size_t(m_count++)] = e;
    return true;
}

int tcEventScheduler::replace(const tsEntry& old_entry, const tsEntry& new_entry) {
    int n = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_list[size_t(i)] == old_entry) {
            m_list[size_t(i)] = new_entry;
            ++n;
        }
    }
    return n;
}

// Closes the gaps in one pass and keeps the order: removing A from A, B, A, C moves B and C to
// slots 0 and 1, empties slots 2 and 3 and returns 2.
int tcEventScheduler::remove(const tsEntry& e) {
    int kept = 0;
    for (int i = 0; i < m_count; ++i) {
        if (!(m_list[size_t(i)] == e))
            m_list[size_t(kept++)] = m_list[size_t(i)];
    }
    const int removed = m_count - kept;
    std::fill(m_list.begin() + kept, m_list.begin() + m_count, k_empty);
    m_count = kept;
    return removed;
}

int tcEventScheduler::send_list() {
    // Without a link the answer is -1, the same as for request_list().
    return m_send ? m_send(entries()) : -1;
}

int tcEventScheduler::request_list() {
    return m_request ? m_request() : -1;
}

uint32_t tcEventScheduler::with_week_time(uint32_t a, const tsTime& t) {
    // The old time must be cleared before the new one is ORed in, or bits of both would mix.
    // Setting 18:30:00 in 0x33E01 leaves 0x3E01 and gives 0x1E93E01, with kind and days untouched.
    a &= ~((0x1Fu << 15) | (0x3Fu << 20) | (0x3Fu << 26));
    return a | (uint32_t(t.hour & 0x1F) << 15) | (uint32_t(t.minute & 0x3F) << 20) |
           (uint32_t(t.second & 0x3F) << 26);
}

uint32_t tcEventScheduler::with_date_time(uint32_t a, const tsTime& t) {
    // The date layout has its time one bit lower than the weekly one, so the function has to match
    // the entry's kind.
    a &= ~((0x1Fu << 14) | (0x3Fu << 19) | (0x3Fu << 25));
    return a | (uint32_t(t.hour & 0x1F) << 14) | (uint32_t(t.minute & 0x3F) << 19) |
           (uint32_t(t.second & 0x3F) << 25);
}

uint32_t tcEventScheduler::with_date(uint32_t a, int month, int day) {
    // Values are masked to their field but not checked against the calendar. 25 December put into
    // 0x18222 gives 0x1B382, still at 06:00:00.
    a &= ~((0x0Fu << 5) | (0x1Fu << 9));
    return a | (uint32_t(month & 0x0F) << 5) | (uint32_t(day & 0x1F) << 9);
}

QString tcEventScheduler::days_text(uint32_t a) {
    static const char k_days[] = "SMTWTFS";
    QString s;
    // Bit 8 is the first letter, so 0x33E01 reads "_MTWTF_".
    for (int d = 0; d < 7; ++d)
        s += QLatin1Char(a & (1u << (8 + d)) ? k_days[d] : '_');
    return s;
}

QString tcEventScheduler::time_text(const tsTime& t, bool twelve_hour) {
    if (!twelve_hour)
        return QString::asprintf("%02d:%02d:%02d", t.hour, t.minute, t.second);
    // Hours 0 and 12 both show as 12, told apart by am and pm; 13 becomes 01 pm.
    const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return QString::asprintf("%02d:%02d:%02d %s", h12, t.minute, t.second,
                             t.hour < 12 ? "am" : "pm");
}

QString tcEventScheduler::month_name(int month) {
    static const char* const k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(k_months[month - 1])
                                     : QStringLiteral("???");
}

QStringList tcEventScheduler::entry_texts(const tsEntry& e, bool twelve_hour,
                                          const tfPresetName& preset_name) {
    QStringList cols;
    // Whatever is not a date event is read with the weekly layout.
    if (kind(e) == KIND_DATE) {
        cols << QStringLiteral("%1 %2").arg(month_name(date_month(e.a))).arg(date_day(e.a));
        cols << time_text(date_time(e.a), twelve_hour);
    } else {
        cols << days_text(e.a);
        cols << time_text(week_time(e.a), twelve_hour);
    }
    cols << (dataset(e) ? QString::number(dataset(e)) : QStringLiteral("---"));
    // Tested before the slot number, because the preset bits mean nothing when this bit is set.
    if (no_preset(e)) {
        cols << QStringLiteral("--- None ---");
    } else {
        QString name;
        const int slot = preset(e);
        if (preset_name && preset_name(slot, &name))
            cols << QString::asprintf("%03d - ", slot + 1) + name;
        else
            cols << QString::asprintf("%03u - %s", unsigned(slot + 1), "????");
    }
    return cols;
}
