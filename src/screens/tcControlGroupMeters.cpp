/*
 * Feeds bar meters, dynamic-range meters and band lamps from raw meter messages. setup binds the
 * controls, then collect sorts the bound objects by type into lists; meter_update walks those
 * lists for each message and bench_reset clears what they show. Which byte drives which bar is
 * kept in one layout table, read by meter_bytes.
 */
#include "tcControlGroupMeters.h"

#include "tcGuiButton.h"
#include "tcGuiMeter.h"
#include "tcGuiMeterDynRange.h"

namespace {

using M = tcControlGroupMeters;

// MB_LAMP_01 .. MB_LAMP_31: names built once, kept for the table's lifetime.
struct tsNames {
    // The rows hold bare pointers into these byte arrays, so both live in one object and the
    // arrays must not change once built.
    QByteArray lamp_names[M::BAND_LAMPS];
    // The 10 extra rows are the eight before the lamps, METERS_MB_LABEL after them and the end
    // row.
    tsCtrlName rows[M::BAND_LAMPS + 10];
    tsNames() {
        int n = 0;
        rows[n++] = {M::METERS_FREE_DRAW, "METERS_FREE_DRAW"};
        rows[n++] = {M::METERS_MB_DRAW, "METERS_MB_DRAW"};
        rows[n++] = {M::METER_INP, "METER_INP"};
        rows[n++] = {M::METER_AGC, "METER_AGC"};
        rows[n++] = {M::METER_FIN, "METER_FIN"};
        rows[n++] = {M::METER_DR, "METER_DR"};
        rows[n++] = {M::METER_OUT, "METER_OUT"};
        rows[n++] = {M::METER_LOOP, "METER_LOOP"};
        for (int i = 0; i < M::BAND_LAMPS; ++i) {
            // Padded to two digits: i = 0 gives MB_LAMP_01, i = 30 gives MB_LAMP_31. The id is
            // computed as MB_LAMP_01 + i, so the lamp ids must be consecutive.
            lamp_names[i] =
                QByteArray("MB_LAMP_") + QByteArray::number(i + 1).rightJustified(2, '0');
            rows[n++] = {M::MB_LAMP_01 + i, lamp_names[i].constData()};
        }
        rows[n++] = {M::METERS_MB_LABEL, "METERS_MB_LABEL"};
        rows[n] = {0, nullptr};
    }
};

const tsCtrlName* names() {
    static const tsNames t;
    return t.rows;
}

// A position here is also the index into m_meters; collect relies on METER_FIN being number 2.
const int k_bar_meters[] = {M::METER_INP, M::METER_AGC, M::METER_FIN, M::METER_OUT, M::METER_LOOP};

// Offsets of levels (first) and peaks (second); −1 is a zero byte.
struct tsLayout {
    int id;
    // Only the first count entries of level and peak are used.
    int count;
    int level[M::MAX_BARS];
    int peak[M::MAX_BARS];
};
const tsLayout k_layout[] = {
    {M::METER_INP, 4, {48, 49, 52, 53}, {50, 51, 54, 55}},
    {M::METER_AGC, 7, {98, 83, 84, 85, 86, 87, 99}, {-1, 88, 89, 90, 91, 92, -1}},
    {M::METER_FIN, 6, {99, 131, 132, 134, 133, 135}, {-1, -1, -1, -1, -1, -1}},
    {M::METER_OUT, 6, {56, 57, 60, 61, 64, 65}, {58, 59, 62, 63, 66, 67}},
    {M::METER_LOOP, 4, {68, 69, 72, 73}, {70, 71, 74, 75}},
};

} // namespace

// An id without a layout row returns the default-made result. The message must reach at least
// offset 135, the highest in the table.
tcControlGroupMeters::tsMeterBytes tcControlGroupMeters::meter_bytes(int id, const uint8_t* msg) {
    tsMeterBytes out;
    for (const tsLayout& l : k_layout) {
        if (l.id != id)
            continue;
        out.count = l.count;
        for (int i = 0; i < l.count; ++i) {
            out.level[i] = l.level[i] < 0 ? 0 : msg[l.level[i]];
            out.peak[i] = l.peak[i] < 0 ? 0 : msg[l.peak[i]];
        }
        break;
    }
    // Two bars show a converted value instead of the raw byte: the first of the AGC meter and the
    // second of the final meter. This has to follow the loop, which would otherwise overwrite
    // them.
    if (id == METER_AGC)
        out.level[0] = tcMeterDecoder::agc_wideband_shown(msg[tcMeterDecoder::OFS_AGC_WIDEBAND]);
    else if (id == METER_FIN)
        out.level[1] = tcMeterDecoder::clipper_shown(msg[tcMeterDecoder::OFS_FINAL]);
    return out;
}

tcControlGroupMeters::tcControlGroupMeters(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx) {}

void tcControlGroupMeters::setup() {
    tsCtrlTables t;
    t.names = names();
    set_tables(t);
    bind_controls();
    collect();
}

// Sorting once here spares meter_update the lookups and type tests on each message. Each list is
// cleared first, so a second call does not enter objects twice.
void tcControlGroupMeters::collect() {
    for (int k = 0; k < BAR_METERS; ++k) {
        m_meters[k].clear();
        for (tcGuiObject* o : objects_of(k_bar_meters[k])) {
            if (o->type() == GUI_METER)
                m_meters[k].push_back(static_cast<tcGuiMeter*>(o));
        }
    }
    // The final meter shows gain reduction with a peak segment.
    for (tcGuiMeter* m : m_meters[2])
        m->set_gr_peak(true);
    m_dr.clear();
    for (tcGuiObject* o : objects_of(METER_DR)) {
        if (o->type() == GUI_DRMETER)
            m_dr.push_back(static_cast<tcGuiMeterDynRange*>(o));
    }
    for (int i = 0; i < BAND_LAMPS; ++i) {
        m_lamps[size_t(i)].clear();
        for (tcGuiObject* o : objects_of(MB_LAMP_01 + i)) {
            // Three kinds of object can act as a band lamp; all are kept as tcGuiStated, since
            // only their state is set.
            if (o->type() == GUI_LAMP || o->type() == GUI_BUTTON || o->type() == GUI_CHECKBOX)
                m_lamps[size_t(i)].push_back(static_cast<tcGuiStated*>(o));
        }
    }
}

void tcControlGroupMeters::meter_update(const uint8_t* msg) {
    // The bars are given no overloads: the zeros stand in for that argument of set_levels.
    static const uint8_t no_overloads[MAX_BARS] = {};
    // The meters and lamps compare with what they show and repaint only what changed.
    for (int k = 0; k < BAR_METERS; ++k) {
        if (m_meters[k].empty())
            continue;
        const tsMeterBytes b = meter_bytes(k_bar_meters[k], msg);
        for (tcGuiMeter* m : m_meters[k])
            m->set_levels(b.level, b.peak, no_overloads);
    }
    if (!m_dr.empty()) {
        // The same bytes as the first two bars of METER_INP and METER_OUT in k_layout; a change of
        // offsets there applies here too.
        const uint8_t in_l[2] = {msg[48], msg[49]}, in_p[2] = {msg[50], msg[51]};
        const uint8_t out_l[2] = {msg[56], msg[57]}, out_p[2] = {msg[58], msg[59]};
        for (tcGuiMeterDynRange* m : m_dr)
            m->set_meter_level(msg[MOFS_DR_MODE], in_l, in_p, out_l, out_p);
    }
    for (int i = 0; i < BAND_LAMPS; ++i) {
        // One byte per lamp, in lamp order from MOFS_BAND_LAMPS.
        const int state = band_lamp_state(msg[MOFS_BAND_LAMPS + i]);
        for (tcGuiStated* l : m_lamps[size_t(i)])
            l->set_state(state);
    }
}

// Goes through the lists filled by collect, so objects that were not collected are not reset here.
void tcControlGroupMeters::bench_reset() {
    for (const auto& meters : m_meters) {
        for (tcGuiMeter* m : meters)
            m->reset();
    }
    for (tcGuiMeterDynRange* m : m_dr)
        m->reset();
    for (const auto& lamps : m_lamps) {
        for (tcGuiStated* l : lamps)
            l->set_state(0);
    }
}
