/*
 * Describes the AGC screen's controls in tables and shows them one page at a time: master, one
 * page per band, effects. tsTables expands the short constant lists into names, ids and parameter
 * numbers once, and setup() hands the result to the base class. A page button leads through
 * select_page() to apply_page(), which lights the button, shows the page's region and then sets
 * each control's visibility from page_of(). Table order and id order must agree, because both the
 * builder and page_of() compute one from the other.
 */
#include "tcControlGroupAGC.h"

#include <QByteArray>
#include <vector>

namespace {

using A = tcControlGroupAGC;

// name is the stem to which pair() adds _KNOB and _DSPY; for band rows, param is band 1's number.
struct tsPair {
    const char* name;
    uint16_t param;
    const char* units;
};

// The master page's knobs, in table order.
const tsPair k_master[] = {
    {"AGC_MB_AGC_G_THR", 0x3438, "dB"}, {"AGC_DRIVE", 0x340E, "dB"},
    {"AGC_IAGC_T_THR", 0x330C, "dB"},   {"AGC_IAGC_D_ZERO", 0x3308, "mS"},
    {"AGC_IAGC_U_ZERO", 0x3307, "mS"},  {"AGC_IAGC_C_MIN", 0x330D, "dB"},
    {"AGC_IAGC_C_MAX", 0x330E, "dB"},
};

// Band n's knob of each kind: parameter base + n - 1.
const tsPair k_band[A::BAND_KINDS] = {
    {"ST_EN", 0x3429, "dB"}, {"BANDM", 0x3424, "dB"}, {"RATIO", 0x3415, ""},
    {"C_ATK", 0x341A, "mS"}, {"C_RLS", 0x341F, "mS"}, {"DENSE", 0x3446, "%"},
    {"G_THR", 0x343B, "dB"}, {"A_ATK", 0x342E, "mS"}, {"A_RLS", 0x3433, "mS"},
    {"COUPL", 0x3441, "%"},
};

// A row's position fixes its three ids, and page is what page_of() returns for them, so moving a
// row renumbers controls.
struct tsTweeker {
    int number;
    const char* name;
    int page;
};

// Tweekers in table order with the page that shows them. 13..17 appear twice: as each band's
// density (A) and all together on the effects page (B).
const tsTweeker k_tweekers[] = {
    {9, "TWEEKER_08", 0},   {10, "TWEEKER_09", 0},  {11, "TWEEKER_10", 0},  {7, "TWEEKER_06", 0},
    {8, "TWEEKER_07", 0},   {12, "TWEEKER_11", 0},  {13, "TWEEKER_12A", 1}, {14, "TWEEKER_13A", 2},
    {15, "TWEEKER_14A", 3}, {16, "TWEEKER_15A", 4}, {17, "TWEEKER_16A", 5}, {13, "TWEEKER_12B", 6},
    {14, "TWEEKER_13B", 6}, {15, "TWEEKER_14B", 6}, {16, "TWEEKER_15B", 6}, {17, "TWEEKER_16B", 6},
    {22, "TWEEKER_21", 1},  {23, "TWEEKER_22", 2},  {24, "TWEEKER_23", 3},  {25, "TWEEKER_24", 4},
    {26, "TWEEKER_25", 1},  {27, "TWEEKER_26", 2},  {28, "TWEEKER_27", 3},  {29, "TWEEKER_28", 4},
    {30, "TWEEKER_29", 5},
};
constexpr int TWEEKERS = int(sizeof k_tweekers / sizeof k_tweekers[0]);
// Each row takes three ids, so adding or removing one moves the end of the range and stops the
// build until the ids in the header follow.
static_assert(A::tweeker_knob(TWEEKERS) == A::AGC_LAST_ID + 1, "ids 1001..1214");

constexpr int MASTER_PAIRS = int(sizeof k_master / sizeof k_master[0]);
// Seven master pairs, ten kinds per band and one mix knob per band: with five bands 7 + 50 + 5 =
// 62.
constexpr int PAIRS = MASTER_PAIRS + A::BAND_KINDS * A::BANDS + A::BANDS;
// One name per id, which relies on ids without gaps. The arrays below have one more element for
// the end mark.
constexpr int NAMES = A::AGC_LAST_ID - A::AGC_FREE_DRAW + 1;

// The tables, with the names built once and kept for the program's lifetime.
struct tsTables {
    std::vector<QByteArray> text; // storage of every built name
    tsCtrlName names[NAMES + 1];
    tsCtrlKnob knobs[PAIRS + 1];
    tsCtrlKnombo knombos[3] = {
        {A::AGC_IAGC_MB_REF_KNOB, A::AGC_IAGC_MB_REF_DSPY, 0x3440, 0},
        {A::AGC_IAGC_G_MODE_KNOB, A::AGC_IAGC_G_MODE_DSPY, 0x343A, 0},
        {CTRL_END, 0, 0, 0},
    };
    tsCtrlTweeker tweekers[TWEEKERS + 1];
    // Points into this object's own arrays, so a tsTables must not be copied or moved.
    tsCtrlTables all;

    int n_names = 0, n_knobs = 0;

    // The pointer stays valid because text has room reserved for NAMES entries and no entry is
    // changed later.
    const char* keep(const QByteArray& s) {
        text.push_back(s);
        return text.back().constData();
    }
    void name(int id, const char* n) { names[n_names++] = {id, n}; }
    // The display's id must directly follow the knob's. The stem AGC_DRIVE files AGC_DRIVE_KNOB at
    // knob and AGC_DRIVE_DSPY at knob + 1, plus one knob row joining both to the parameter.
    void pair(int knob, const QByteArray& base, uint16_t param, const char* units) {
        name(knob, keep(base + "_KNOB"));
        name(knob + 1, keep(base + "_DSPY"));
        knobs[n_knobs++] = {knob, knob + 1, param, units};
    }

    tsTables() {
        // Every name is built before any pointer into the storage is taken.
        text.reserve(NAMES);
        name(A::AGC_FREE_DRAW, "AGC_FREE_DRAW");
        name(A::AGC_MASTER_DRAW, "AGC_MASTER_DRAW");
        name(A::AGC_BAND_DRAW, "AGC_BAND_DRAW");
        name(A::AGC_EFFECTS_DRAW, "AGC_EFFECTS_DRAW");
        name(A::AGC_MSTR_BTN, "AGC_MSTR_BTN");
        for (int b = 1; b <= A::BANDS; ++b)
            name(A::AGC_BAND1_BTN + b - 1, keep("AGC_BAND" + QByteArray::number(b) + "_BTN"));
        name(A::AGC_EFCTS_BTN, "AGC_EFCTS_BTN");

        for (int i = 0; i < MASTER_PAIRS; ++i)
            pair(A::AGC_MB_AGC_G_THR_KNOB + 2 * i, k_master[i].name, k_master[i].param,
                 k_master[i].units);
        for (int b = 1; b <= A::BANDS; ++b) {
            // Band 3's RATIO, for example, gets parameter 0x3415 + 3 - 1 = 0x3417 and the stem
            // AGC_BAND3_RATIO.
            for (int k = 0; k < A::BAND_KINDS; ++k)
                pair(A::band_knob(b, k), "AGC_BAND" + QByteArray::number(b) + "_" + k_band[k].name,
                     uint16_t(k_band[k].param + b - 1), k_band[k].units);
        }
        for (int b = 1; b <= A::BANDS; ++b)
            pair(A::bmix_knob(b), "AGC_EFCTS_BMIX" + QByteArray::number(b),
                 uint16_t(A::PARAM_BANDM_BASE + b - 1), "dB");
        knobs[n_knobs] = {CTRL_END, 0, 0, nullptr};

        name(A::AGC_IAGC_MB_REF_KNOB, "AGC_IAGC_MB_REF_KNOB");
        name(A::AGC_IAGC_MB_REF_DSPY, "AGC_IAGC_MB_REF_DSPY");
        name(A::AGC_IAGC_G_MODE_KNOB, "AGC_IAGC_G_MODE_KNOB");
        name(A::AGC_IAGC_G_MODE_DSPY, "AGC_IAGC_G_MODE_DSPY");

        for (int t = 0; t < TWEEKERS; ++t) {
            const int knob = A::tweeker_knob(t);
            const QByteArray base(k_tweekers[t].name);
            name(knob, keep(base + "_KNOB"));
            name(knob + 1, keep(base + "_DSPY"));
            name(knob + 2, keep(base + "_LABEL"));
            // The parameter counts from 0: number 11 gives 0x3000 + 10 = 0x300A. Rows that repeat
            // a number, such as TWEEKER_12A and TWEEKER_12B, share the parameter 0x300C under
            // separate ids.
            tweekers[t] = {k_tweekers[t].number, knob, knob + 1, knob + 2,
                           0x3000 + k_tweekers[t].number - 1};
        }
        tweekers[TWEEKERS] = {CTRL_END, 0, 0, 0, 0};
        // The name list ends with a null name, unlike the other three, which end with CTRL_END.
        names[n_names] = {0, nullptr};

        all.names = names;
        all.knobs = knobs;
        all.knombos = knombos;
        all.tweekers = tweekers;
    }
};

const tsTables& tables() {
    // Built on the first call, and only once even if threads race for it.
    static const tsTables t;
    return t;
}

const int k_regions[] = {A::AGC_MASTER_DRAW, A::AGC_BAND_DRAW, A::AGC_EFFECTS_DRAW};

// Band pages are numbered from 1, so page 3 gives AGC_BAND1_BTN + 2, the button of band 3.
int page_button(int page) {
    return page == A::PAGE_MASTER    ? A::AGC_MSTR_BTN
           : page == A::PAGE_EFFECTS ? A::AGC_EFCTS_BTN
                                     : A::AGC_BAND1_BTN + page - 1;
}

// All bands share one region; what tells them apart is the visibility of each control set in
// apply_page().
int page_region(int page) {
    return page == A::PAGE_MASTER    ? A::AGC_MASTER_DRAW
           : page == A::PAGE_EFFECTS ? A::AGC_EFFECTS_DRAW
                                     : A::AGC_BAND_DRAW;
}

} // namespace

const tsCtrlTables& tcControlGroupAGC::static_tables() {
    return tables().all;
}

// Works from id ranges alone. Ids below the first knob or above AGC_LAST_ID belong to no page and
// give -1.
int tcControlGroupAGC::page_of(int id) {
    if (id >= AGC_MB_AGC_G_THR_KNOB && id < AGC_BAND_FIRST)
        return PAGE_MASTER;
    if (id >= AGC_BAND_FIRST && id < AGC_EFCTS_BMIX_FIRST) {
        // Two ids per pair, ten pairs per band: offset 45 is pair 22, so kind 22 % 10 = 2 (RATIO)
        // at band index 22 / 10 = 2, which is band 3's page.
        const int pair = (id - AGC_BAND_FIRST) / 2;
        // The stereo enhance knobs of all bands sit together on the effects page.
        return pair % BAND_KINDS == BAND_ST_EN ? PAGE_EFFECTS : PAGE_BAND1 + pair / BAND_KINDS;
    }
    if (id >= AGC_EFCTS_BMIX_FIRST && id < AGC_IAGC_MB_REF_KNOB)
        return PAGE_EFFECTS;
    if (id >= AGC_IAGC_MB_REF_KNOB && id < AGC_TWEEKER_FIRST)
        return PAGE_MASTER;
    // Offset 20 is row 20 / 3 = 6, TWEEKER_12A, whose label it is, and gives page 1.
    if (id >= AGC_TWEEKER_FIRST && id <= AGC_LAST_ID)
        return k_tweekers[(id - AGC_TWEEKER_FIRST) / 3].page;
    return -1;
}

tcControlGroupAGC::tcControlGroupAGC(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_PROCESSING) {}

void tcControlGroupAGC::setup() {
    set_tables(static_tables());
    bind_controls();
}

void tcControlGroupAGC::init_knombo_lists() {
    set_choices(AGC_IAGC_MB_REF_KNOB, QStringLiteral("Band 2;Band 3"));
    set_choices(AGC_IAGC_G_MODE_KNOB, QStringLiteral("Slow Release;Hold"));
}

// Ids that match no page button are ignored.
void tcControlGroupAGC::button_push_callback(int id, QPoint point) {
    (void)point;
    for (int p = 0; p < PAGES; ++p) {
        if (page_button(p) == id) {
            select_page(p);
            return;
        }
    }
}

// An invalid page leaves the current one in place. The base refresh_all() is named explicitly
// because this class's override would run apply_page() a second time.
void tcControlGroupAGC::select_page(int page) {
    if (page < 0 || page >= PAGES)
        return;
    m_page = page;
    // The page's twins of controls shown elsewhere (band mix, density) show the value now.
    tcN8GuiControlGroup::refresh_all();
    apply_page();
}

// The page is applied after the base refresh, so its visibility settings have the last word.
void tcControlGroupAGC::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    apply_page();
}

void tcControlGroupAGC::apply_page() {
    for (int p = 0; p < PAGES; ++p)
        set_state(page_button(p), p == m_page ? 1 : 0);
    // Hide the other pages' regions first: objects that lie in several regions stay shown.
    const int region = page_region(m_page);
    for (int r : k_regions) {
        if (r != region)
            show_region(r, false);
    }
    show_region(region, true);
    // Comes after the regions, because showing the shared band region cannot pick out one band. On
    // the effects page this also brings up the ST_EN pairs of every band.
    for (int id = AGC_MB_AGC_G_THR_KNOB; id <= AGC_LAST_ID; ++id)
        set_visible(id, page_of(id) == m_page);
}
