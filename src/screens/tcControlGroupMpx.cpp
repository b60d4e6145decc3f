/*
 * Runs a four-page control screen: static tables tie control ids to names, parameters, choices and
 * pages, and the methods move values between those parameters and the screen objects. setup()
 * installs the tables, binds the controls and sorts the bound objects into pages by name;
 * apply_page() then decides what is visible. Changes from outside arrive through setting_changed()
 * and global_changed(), which refresh just the affected controls, while user input arrives through
 * the knob, button, check and edit box callbacks. The delay is stored as one sample count but
 * edited through three knobs, so each edit is split, changed, joined and shown again. Ids with no
 * special handling here go on to the base class.
 */
#include "tcControlGroupMpx.h"

#include "tcGlobals.h"
#include "tcGuiEditBox.h"
#include "tcGuiMeter.h"
#include "tcGuiObject.h"
#include "tcTouchy.h"
#include "tsFollowCheck.h"

#include <cmath>

namespace {

using M = tcControlGroupMpx;

// Builds the id and its text from one token, so a table name cannot differ from the enumerator's
// spelling.
#define N8_NAME(x)                                                                                 \
    { M::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(MPX_FREE_DRAW),
    N8_NAME(MPX_PROC_SCA_DRAW),
    N8_NAME(MPX_OUTPUT_DRAW),
    N8_NAME(MPX_DLY_TEST_DRAW),
    N8_NAME(MPX_CVIP_CFG_DRAW),
    N8_NAME(MPX_PROC_SCA_BTN),
    N8_NAME(MPX_OUTPUT_BTN),
    N8_NAME(MPX_DLY_TEST_BTN),
    N8_NAME(MPX_CVIP_CFG_BTN),
    N8_NAME(MPX_PROC_MODE_KNOB),
    N8_NAME(MPX_PROC_MODE_DSPY),
    N8_NAME(MPX_PROC_MPX_STYLE_KNOB),
    N8_NAME(MPX_PROC_MPX_STYLE_DSPY),
    N8_NAME(MPX_PROC_BS_PROC_KNOB),
    N8_NAME(MPX_PROC_BS_PROC_DSPY),
    N8_NAME(MPX_SIDEBAND_MODE_KNOB),
    N8_NAME(MPX_SIDEBAND_MODE_DSPY),
    N8_NAME(MPX_PROC_BS_STYLE_KNOB),
    N8_NAME(MPX_PROC_BS_STYLE_DSPY),
    N8_NAME(MPX_OUT_MPX_USE_TXV_KNOB),
    N8_NAME(MPX_OUT_MPX_USE_TXV_DSPY),
    N8_NAME(MPX_OUT_MPX_TX2_M_KNOB),
    N8_NAME(MPX_OUT_MPX_TX2_M_DSPY),
    N8_NAME(MPX_OUT_ANA_SRC_KNOB),
    N8_NAME(MPX_OUT_ANA_SRC_DSPY),
    N8_NAME(MPX_OUT_ANA_PREDLY_KNOB),
    N8_NAME(MPX_OUT_ANA_PREDLY_DSPY),
    N8_NAME(MPX_OUT_ANA_DEEPMH_KNOB),
    N8_NAME(MPX_OUT_ANA_DEEPMH_DSPY),
    N8_NAME(MPX_OUT_FMD_PREDLY_KNOB),
    N8_NAME(MPX_OUT_FMD_PREDLY_DSPY),
    N8_NAME(MPX_OUT_FMD_TYPE_KNOB),
    N8_NAME(MPX_OUT_FMD_TYPE_DSPY),
    N8_NAME(MPX_OUT_FMD_DEEMPH_KNOB),
    N8_NAME(MPX_OUT_FMD_DEEMPH_DSPY),
    N8_NAME(MPX_OUT_HDD_SWAP_KNOB),
    N8_NAME(MPX_OUT_HDD_SWAP_DSPY),
    N8_NAME(MPX_OUT_HDD_PHASE_KNOB),
    N8_NAME(MPX_OUT_HDD_PHASE_DSPY),
    N8_NAME(MPX_PROC_SCAINPUT_KNOB),
    N8_NAME(MPX_PROC_SCAINPUT_DSPY),
    N8_NAME(HDDELAY_ENABLE_KNOB),
    N8_NAME(HDDELAY_ENABLE_DSPY),
    N8_NAME(HDDELAY_STYLE_KNOB),
    N8_NAME(HDDELAY_STYLE_DSPY),
    N8_NAME(HDDELAY_SPEED_KNOB),
    N8_NAME(HDDELAY_SPEED_DSPY),
    N8_NAME(MPX_TEST_ENABLE_KNOB),
    N8_NAME(MPX_TEST_ENABLE_DSPY),
    N8_NAME(CVIP_MPX_ENABLE_KNOB),
    N8_NAME(CVIP_MPX_ENABLE_DSPY),
    N8_NAME(MPX_PROC_MP_LIM_KNOB),
    N8_NAME(MPX_PROC_MP_LIM_DSPY),
    N8_NAME(MPX_PROC_MPX_PROC_KNOB),
    N8_NAME(MPX_PROC_MPX_PROC_DSPY),
    N8_NAME(MPX_PROC_BS_THR_KNOB),
    N8_NAME(MPX_PROC_BS_THR_DSPY),
    N8_NAME(MPX_PROC_SCA1_KNOB),
    N8_NAME(MPX_PROC_SCA1_DSPY),
    N8_NAME(MPX_PROC_SCA2_KNOB),
    N8_NAME(MPX_PROC_SCA2_DSPY),
    N8_NAME(MPX_PROC_PILOT_KNOB),
    N8_NAME(MPX_PROC_PILOT_DSPY),
    N8_NAME(MPX_OUT_MPX_TX1_KNOB),
    N8_NAME(MPX_OUT_MPX_TX1_DSPY),
    N8_NAME(MPX_OUT_MPX_TX2_KNOB),
    N8_NAME(MPX_OUT_MPX_TX2_DSPY),
    N8_NAME(MPX_OUT_MPX_TX1V_KNOB),
    N8_NAME(MPX_OUT_MPX_TX1V_DSPY),
    N8_NAME(MPX_OUT_MPX_TX2V_KNOB),
    N8_NAME(MPX_OUT_MPX_TX2V_DSPY),
    N8_NAME(MPX_OUT_ANA_LEVEL_KNOB),
    N8_NAME(MPX_OUT_ANA_LEVEL_DSPY),
    N8_NAME(MPX_OUT_FMD_LEVEL_KNOB),
    N8_NAME(MPX_OUT_FMD_LEVEL_DSPY),
    N8_NAME(MPX_OUT_HDD_LEVEL_KNOB),
    N8_NAME(MPX_OUT_HDD_LEVEL_DSPY),
    N8_NAME(HDSYNC_OFFSET_KNOB),
    N8_NAME(HDSYNC_OFFSET_DSPY),
    N8_NAME(HDDELAY_RXFREQ_KNOB),
    N8_NAME(HDDELAY_RXFREQ_DSPY),
    N8_NAME(MPX_TEST_LEVEL_KNOB),
    N8_NAME(MPX_TEST_LEVEL_DSPY),
    N8_NAME(MPX_TEST_FREQ_KNOB),
    N8_NAME(MPX_TEST_FREQ_DSPY),
    N8_NAME(HDDELAY_SECS_KNOB),
    N8_NAME(HDDELAY_SECS_DSPY),
    N8_NAME(HDDELAY_MSECS_KNOB),
    N8_NAME(HDDELAY_MSECS_DSPY),
    N8_NAME(HDDELAY_EXTRA_KNOB),
    N8_NAME(HDDELAY_EXTRA_DSPY),
    N8_NAME(MPX_PROC_DISABLED_SCA1_KNOB),
    N8_NAME(MPX_PROC_DISABLED_SCA1_DSPY),
    N8_NAME(MPX_PROC_DISABLED_SCA2_KNOB),
    N8_NAME(MPX_PROC_DISABLED_SCA2_DSPY),
    N8_NAME(TWEEKER_38_KNOB),
    N8_NAME(TWEEKER_38_DSPY),
    N8_NAME(TWEEKER_38_LABEL),
    N8_NAME(MPX_FOLLOW_CHK),
    N8_NAME(FMO_FOLLOW_CHK),
    N8_NAME(HDO_FOLLOW_CHK),
    N8_NAME(ALR_FOLLOW_CHK),
    N8_NAME(HDDELAY_TOTSAMPLE_DSPY),
    N8_NAME(HDDELAY_TOTTIME_DSPY),
    N8_NAME(HDDELAY_ERRSAMPLE_DSPY),
    N8_NAME(HDDELAY_ERRTIME_DSPY),
    N8_NAME(RADIO_RSSI_LABEL),
    N8_NAME(RADIO_RSSI_METER),
    N8_NAME(RADIO_MULTIPATH_LABEL),
    N8_NAME(RADIO_MULTIPATH_METER),
    N8_NAME(RADIO_FM_METER),
    N8_NAME(RADIO_HD_METER),
    N8_NAME(RADIO_RECORD_BTN),
    N8_NAME(CVIP_MPX_MCADDR_EDIT),
    N8_NAME(CVIP_MPX_MCPORT_EDIT),
    N8_NAME(CVIP_MPX_MCTYPE_EDIT),
    N8_NAME(MPX_PAGE_LABEL),
    N8_NAME(MPX_OUT_MPX_TX1_LABEL),
    N8_NAME(MPX_OUT_MPX_TX2_LABEL),
    N8_NAME(MPX_PROC_SCA1_LABEL),
    N8_NAME(MPX_PROC_SCA2_LABEL),
    {0, nullptr},
};
#undef N8_NAME
// Ids are assigned by counting up from 1388, so an enumerator inserted in the middle moves every
// later one; this stops the build when the total shifts.
static_assert(M::LAST_ID == 1508, "the MPX screen owns ids 1388..1508");
// 1508 - 1388 + 2 = 122 entries: 121 ids plus the closing null row.
static_assert(sizeof(k_names) / sizeof(k_names[0]) == M::LAST_ID - M::FIRST_ID + 2,
              "one name per id");

// The follow checks edit bits of global 512 and have no parameter of their own.
const tsCtrlCheck k_checks[] = {
    {M::MPX_FOLLOW_CHK, 0, 0}, {M::FMO_FOLLOW_CHK, 0, 0}, {M::HDO_FOLLOW_CHK, 0, 0},
    {M::ALR_FOLLOW_CHK, 0, 0}, {CTRL_END, 0, 0},
};

// Each row holds knob, display, parameter and unit. A parameter of 0 marks the three delay knobs,
// whose range and value come from k_delay through init_knob() and knob_value_changed().
const tsCtrlKnob k_knobs[] = {
    {M::MPX_PROC_MP_LIM_KNOB, M::MPX_PROC_MP_LIM_DSPY, 0x3713, "%"},
    {M::MPX_PROC_MPX_PROC_KNOB, M::MPX_PROC_MPX_PROC_DSPY, 0x3715, "dB"},
    {M::MPX_PROC_BS_THR_KNOB, M::MPX_PROC_BS_THR_DSPY, 0x3714, "dB"},
    {M::MPX_PROC_SCA1_KNOB, M::MPX_PROC_SCA1_DSPY, 0x3718, "%"},
    {M::MPX_PROC_SCA2_KNOB, M::MPX_PROC_SCA2_DSPY, 0x3719, "%"},
    {M::MPX_PROC_PILOT_KNOB, M::MPX_PROC_PILOT_DSPY, 0x3717, "%"},
    {M::MPX_OUT_MPX_TX1_KNOB, M::MPX_OUT_MPX_TX1_DSPY, 0x371A, "dB"},
    {M::MPX_OUT_MPX_TX2_KNOB, M::MPX_OUT_MPX_TX2_DSPY, 0x371B, "dB"},
    {M::MPX_OUT_MPX_TX1V_KNOB, M::MPX_OUT_MPX_TX1V_DSPY, 0x372F, "V P-P"},
    {M::MPX_OUT_MPX_TX2V_KNOB, M::MPX_OUT_MPX_TX2V_DSPY, 0x3730, "V P-P"},
    {M::MPX_OUT_ANA_LEVEL_KNOB, M::MPX_OUT_ANA_LEVEL_DSPY, 0x372C, "dB"},
    {M::MPX_OUT_FMD_LEVEL_KNOB, M::MPX_OUT_FMD_LEVEL_DSPY, 0x371D, "dB"},
    {M::MPX_OUT_HDD_LEVEL_KNOB, M::MPX_OUT_HDD_LEVEL_DSPY, 0x3801, "dB"},
    {M::HDSYNC_OFFSET_KNOB, M::HDSYNC_OFFSET_DSPY, 0x1005, ""},
    {M::HDDELAY_RXFREQ_KNOB, M::HDDELAY_RXFREQ_DSPY, 0x1003, "MHz"},
    {M::MPX_TEST_LEVEL_KNOB, M::MPX_TEST_LEVEL_DSPY, 0x0203, "%"},
    {M::MPX_TEST_FREQ_KNOB, M::MPX_TEST_FREQ_DSPY, 0x0202, "Hz"},
    // The HD delay is one global in samples: handled here.
    {M::HDDELAY_SECS_KNOB, M::HDDELAY_SECS_DSPY, 0, "S"},
    {M::HDDELAY_MSECS_KNOB, M::HDDELAY_MSECS_DSPY, 0, "mS"},
    {M::HDDELAY_EXTRA_KNOB, M::HDDELAY_EXTRA_DSPY, 0, ""},
    {CTRL_END, 0, 0, nullptr},
};

// The third column is a setting id and the fourth a global id; each row fills exactly one of them
// and leaves the other 0.
const tsCtrlKnombo k_knombos[] = {
    {M::MPX_PROC_MODE_KNOB, M::MPX_PROC_MODE_DSPY, 0x370D, 0},
    {M::MPX_PROC_MPX_STYLE_KNOB, M::MPX_PROC_MPX_STYLE_DSPY, 0x370F, 0},
    {M::MPX_PROC_BS_PROC_KNOB, M::MPX_PROC_BS_PROC_DSPY, 0x3720, 0},
    {M::MPX_SIDEBAND_MODE_KNOB, M::MPX_SIDEBAND_MODE_DSPY, 0x372B, 0},
    {M::MPX_PROC_BS_STYLE_KNOB, M::MPX_PROC_BS_STYLE_DSPY, 0x4208, 0},
    {M::MPX_OUT_MPX_USE_TXV_KNOB, M::MPX_OUT_MPX_USE_TXV_DSPY, 0, M::GLOBAL_TX_VPP},
    {M::MPX_OUT_MPX_TX2_M_KNOB, M::MPX_OUT_MPX_TX2_M_DSPY, 0x3712, 0},
    {M::MPX_OUT_ANA_SRC_KNOB, M::MPX_OUT_ANA_SRC_DSPY, 0x371C, 0},
    {M::MPX_OUT_ANA_PREDLY_KNOB, M::MPX_OUT_ANA_PREDLY_DSPY, 0x372E, 0},
    {M::MPX_OUT_ANA_DEEPMH_KNOB, M::MPX_OUT_ANA_DEEPMH_DSPY, 0x372D, 0},
    {M::MPX_OUT_FMD_PREDLY_KNOB, M::MPX_OUT_FMD_PREDLY_DSPY, 0x3711, 0},
    {M::MPX_OUT_FMD_TYPE_KNOB, M::MPX_OUT_FMD_TYPE_DSPY, 0x3724, 0},
    {M::MPX_OUT_FMD_DEEMPH_KNOB, M::MPX_OUT_FMD_DEEMPH_DSPY, 0x371E, 0},
    {M::MPX_OUT_HDD_SWAP_KNOB, M::MPX_OUT_HDD_SWAP_DSPY, 0x3806, 0},
    {M::MPX_OUT_HDD_PHASE_KNOB, M::MPX_OUT_HDD_PHASE_DSPY, 0x3804, 0},
    {M::MPX_PROC_SCAINPUT_KNOB, M::MPX_PROC_SCAINPUT_DSPY, M::PARAM_SCA_ANALYSIS, 0},
    {M::HDDELAY_ENABLE_KNOB, M::HDDELAY_ENABLE_DSPY, 0, 0x1000},
    {M::HDDELAY_STYLE_KNOB, M::HDDELAY_STYLE_DSPY, 0, 0x1002},
    {M::HDDELAY_SPEED_KNOB, M::HDDELAY_SPEED_DSPY, 0, 0x1004},
    {M::MPX_TEST_ENABLE_KNOB, M::MPX_TEST_ENABLE_DSPY, 0, 0x0204},
    {M::CVIP_MPX_ENABLE_KNOB, M::CVIP_MPX_ENABLE_DSPY, 0, 0x1200},
    {CTRL_END, 0, 0, 0},
};

// Texts are separated by semicolons and their order carries meaning: apply_page() takes a nonzero
// global 519 as "V P-P" and a true PARAM_SCA_ANALYSIS as "Analysis", the second text in both
// lists. Each knombo of k_knombos needs a row here. The table is walked by range, so it has no end
// row.
const struct {
    int id;
    const char* choices;
} k_choices[] = {
    {M::MPX_PROC_MODE_KNOB, "Stereo;Mono"},
    {M::MPX_PROC_MPX_STYLE_KNOB, "Limiter;Clipper"},
    {M::MPX_PROC_BS_PROC_KNOB, "Off;On"},
    {M::MPX_SIDEBAND_MODE_KNOB, "DSB;SSB"},
    {M::MPX_PROC_BS_STYLE_KNOB, "Peaky;Normal"},
    {M::MPX_OUT_MPX_USE_TXV_KNOB, "dBu;V P-P"},
    {M::MPX_OUT_MPX_TX2_M_KNOB, "MPX Out;Pilot"},
    {M::MPX_OUT_ANA_SRC_KNOB, "HD;FM"},
    {M::MPX_OUT_ANA_PREDLY_KNOB, "No;Yes"},
    {M::MPX_OUT_ANA_DEEPMH_KNOB, "No;Yes"},
    {M::MPX_OUT_FMD_PREDLY_KNOB, "No;Yes"},
    {M::MPX_OUT_FMD_TYPE_KNOB, "AES-3;BB 192"},
    {M::MPX_OUT_FMD_DEEMPH_KNOB, "No;Yes"},
    {M::MPX_OUT_HDD_SWAP_KNOB, "No;Yes"},
    {M::MPX_OUT_HDD_PHASE_KNOB, "No;Yes"},
    {M::MPX_PROC_SCAINPUT_KNOB, "SCA;Analysis"},
    {M::HDDELAY_ENABLE_KNOB, "Off;On"},
    {M::HDDELAY_STYLE_KNOB, "Manual;Monitor;Auto Adjust"},
    {M::HDDELAY_SPEED_KNOB, "Slowest;Slow;Normal;Fast;Fastest"},
    {M::MPX_TEST_ENABLE_KNOB, "No;Yes"},
    {M::CVIP_MPX_ENABLE_KNOB, "Disabled;Enabled"},
};

// Only the input format is set here. Which global an edit box writes is decided in
// editbox_enter_callback(), and its title and length in init_edits().
const tsCtrlEdit k_edits[] = {
    {M::CVIP_MPX_MCADDR_EDIT, "IPADDR"},
    {M::CVIP_MPX_MCPORT_EDIT, "NUMERIC_ONLY"},
    {M::CVIP_MPX_MCTYPE_EDIT, "NUMERIC_ONLY"},
    {CTRL_END, nullptr},
};

const tsCtrlTweeker k_tweekers[] = {
    {39, M::TWEEKER_38_KNOB, M::TWEEKER_38_DSPY, M::TWEEKER_38_LABEL, 0x3000 + 38},
    {CTRL_END, 0, 0, 0, 0},
};

// Each check owns one separate bit of the flags. Drawing and toggling both work from this table,
// so a new check needs a row here as well as in k_checks.
const tsFollowCheck k_follow[] = {
    {M::MPX_FOLLOW_CHK, 0x02},
    {M::FMO_FOLLOW_CHK, 0x04},
    {M::HDO_FOLLOW_CHK, 0x08},
    {M::ALR_FOLLOW_CHK, 0x10},
};

// Indexed by tePage, so the rows must keep the order of that enum; a swapped row would make a
// button open the wrong page.
const struct {
    int button;
    int region;
    const char* title;
} k_pages[M::PAGES] = {
    {M::MPX_PROC_SCA_BTN, M::MPX_PROC_SCA_DRAW, "STEREO GENERATOR & SCA"},
    {M::MPX_OUTPUT_BTN, M::MPX_OUTPUT_DRAW, "OUTPUTS"},
    {M::MPX_DLY_TEST_BTN, M::MPX_DLY_TEST_DRAW, "HD DELAY, RECEIVER & TEST TONE"},
    {M::MPX_CVIP_CFG_BTN, M::MPX_CVIP_CFG_DRAW, "CORVONET MPX STREAM"},
};

// Page of an object by the start of its name. Decorations sit in a container per page
// ("MPX::OUT::..."); controls carry the prefix of their block.
const struct {
    // The first matching row wins, though at present no prefix is the start of another. A control
    // with a new prefix counts as shared by all pages, and is not hidden on a page change, until a
    // row is added.
    const char* prefix;
    int page;
} k_page_prefixes[] = {
    {"MPX::PROC::", M::PAGE_PROC_SCA},
    {"MPX_PROC_", M::PAGE_PROC_SCA},
    {"MPX_SIDEBAND_", M::PAGE_PROC_SCA},
    {"TWEEKER_38_", M::PAGE_PROC_SCA},
    {"MPX::OUT::", M::PAGE_OUTPUT},
    {"MPX_OUT_", M::PAGE_OUTPUT},
    {"MPX_FOLLOW_", M::PAGE_OUTPUT},
    {"FMO_", M::PAGE_OUTPUT},
    {"HDO_", M::PAGE_OUTPUT},
    {"ALR_", M::PAGE_OUTPUT},
    {"MPX::DLY::", M::PAGE_DLY_TEST},
    {"HDDELAY_", M::PAGE_DLY_TEST},
    {"HDSYNC_", M::PAGE_DLY_TEST},
    {"RADIO_", M::PAGE_DLY_TEST},
    {"MPX_TEST_", M::PAGE_DLY_TEST},
    {"MPX::CVIP::", M::PAGE_CVIP_CFG},
    {"CVIP_", M::PAGE_CVIP_CFG},
};

// One of the three knobs that together edit the single delay global. The max serves both as the
// knob's range and as the limit applied to incoming values.
struct tsDelayKnob {
    int knob, display;
    uint32_t max;
    const char* format; // %1: the value
};
// The order seconds, milliseconds, extra samples must match the parts arrays in refresh_delay()
// and knob_value_changed(), which share its index. Extra stops at 47 because 48 samples make a
// full millisecond at 48 kHz.
const tsDelayKnob k_delay[3] = {
    {M::HDDELAY_SECS_KNOB, M::HDDELAY_SECS_DSPY, 10, "%1.0 S"},
    {M::HDDELAY_MSECS_KNOB, M::HDDELAY_MSECS_DSPY, 999, "%1 mS"},
    {M::HDDELAY_EXTRA_KNOB, M::HDDELAY_EXTRA_DSPY, 47, "%1"},
};

// Index into k_delay, or -1 for any other knob, which tells the callers to leave the work to the
// base class.
int delay_index(int knob_id) {
    for (int i = 0; i < 3; ++i) {
        if (k_delay[i].knob == knob_id)
            return i;
    }
    return -1;
}

// Real SCA level knobs and their stand-ins.
const struct {
    int knob, display, stand_in_knob, stand_in_display, caption;
    uint16_t param;
    const char* name;
} k_sca[2] = {
    {M::MPX_PROC_SCA1_KNOB, M::MPX_PROC_SCA1_DSPY, M::MPX_PROC_DISABLED_SCA1_KNOB,
     M::MPX_PROC_DISABLED_SCA1_DSPY, M::MPX_PROC_SCA1_LABEL, 0x3718, "SCA 1"},
    {M::MPX_PROC_SCA2_KNOB, M::MPX_PROC_SCA2_DSPY, M::MPX_PROC_DISABLED_SCA2_KNOB,
     M::MPX_PROC_DISABLED_SCA2_DSPY, M::MPX_PROC_SCA2_LABEL, 0x3719, "SCA 2"},
};

// Transmitter level knobs in dB and in V P-P, at the same places.
const struct {
    // The two knobs of a transmitter have different parameters in k_knobs (0x371A and 0x372F for
    // TX 1), so changing the unit swaps objects and converts no value.
    int db_knob, db_display, vpp_knob, vpp_display, caption;
    const char* name;
} k_tx[2] = {
    {M::MPX_OUT_MPX_TX1_KNOB, M::MPX_OUT_MPX_TX1_DSPY, M::MPX_OUT_MPX_TX1V_KNOB,
     M::MPX_OUT_MPX_TX1V_DSPY, M::MPX_OUT_MPX_TX1_LABEL, "TX 1"},
    {M::MPX_OUT_MPX_TX2_KNOB, M::MPX_OUT_MPX_TX2_DSPY, M::MPX_OUT_MPX_TX2V_KNOB,
     M::MPX_OUT_MPX_TX2V_DSPY, M::MPX_OUT_MPX_TX2_LABEL, "TX 2"},
};

// A decimal number of at most ten digits that fits 32 bits.
bool parse_decimal(const QString& text, uint32_t* out) {
    // Spaces around the number are accepted; signs, points and inner spaces are refused by the
    // digit test. On failure *out keeps its old value.
    const QString t = text.trimmed();
    // Ten digits keep the sum below 10^10, so the 64-bit accumulator cannot overflow and one range
    // test after the loop is enough.
    if (t.isEmpty() || t.size() > 10)
        return false;
    uint64_t v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + uint64_t(c.unicode() - '0');
    }
    // 4294967295 still passes; 4294967296, also ten digits long, is refused here.
    if (v > 0xFFFFFFFFull)
        return false;
    *out = uint32_t(v);
    return true;
}

// Both values go in with one arg() call, so a percent sign in the first could not be taken for a
// place marker.
QString quoted_range(const QString& lo, const QString& hi) {
    return QStringLiteral("\"%1\" to \"%2\"").arg(lo, hi);
}

} // namespace

// --- pure helpers ---------------------------------------------------------------------------

tcControlGroupMpx::tsDelay tcControlGroupMpx::split_delay(uint32_t samples) {
    // 64 bits so that a value past the global's range cannot wrap; within it the results are
    // those of 32-bit arithmetic.
    const uint64_t x = samples;
    tsDelay d;
    // Same as samples / 48000. For 100000 samples: 100000000 / 48000000 = 2 seconds.
    d.secs = uint32_t(x * 1000 / 48000000);
    // x * 1000 / 48 is the delay in microseconds; the remainder drops the whole seconds and the
    // last division leaves milliseconds. For 100000 samples: 2083333, then 83333, then 83.
    d.msecs = uint32_t((x * 1000 / 48) % 1000000 / 1000);
    // What is left below one millisecond: 100000 % 48 = 16, so 100000 splits into 2, 83 and 16.
    d.extra = uint32_t(x % 48);
    return d;
}

// Reverses split_delay(): (83 + 2 * 1000) * 48 + 16 = 100000. The sum is widened to 64 bits first,
// so large arguments cannot wrap before the limit is applied. The highest knob values, 10, 999 and
// 47, give 527999 and are cut to 480000.
uint32_t tcControlGroupMpx::join_delay(uint32_t secs, uint32_t msecs, uint32_t extra) {
    const uint64_t x = (uint64_t(msecs) + uint64_t(secs) * 1000) * 48000 / 1000 + extra;
    return x > DELAY_MAX_SAMPLES ? DELAY_MAX_SAMPLES : uint32_t(x);
}

// Needs exactly four parts; an empty one, as in "1..2.3", fails in parse_decimal(). *out is
// written only after all four are accepted.
bool tcControlGroupMpx::parse_dotted(const QString& text, uint32_t* out) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint32_t a = 0;
    for (const QString& p : parts) {
        uint32_t octet;
        // Octets are read as decimal even with leading zeros, so "010" is 10, not 8.
        if (p.size() > 3 || !parse_decimal(p, &octet) || octet > 255)
            return false;
        a = (a << 8) | octet;
    }
    *out = a;
    return true;
}

// Inverse of parse_dotted(), top byte first.
QString tcControlGroupMpx::dotted(uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

int tcControlGroupMpx::page_of_name(const QString& name) {
    // Every page shows the page buttons; the first one's name reads like a page 0 control.
    if (name == QLatin1String("MPX_PROC_SCA_BTN"))
        return -1;
    // The other page buttons match no row: "MPX_OUTPUT_BTN", for one, lacks the underscore that
    // ends "MPX_OUT_". They fall through to -1 and stay on view on every page.
    for (const auto& r : k_page_prefixes) {
        if (name.startsWith(QLatin1String(r.prefix)))
            return r.page;
    }
    return -1;
}

// Built on the first call and shared from then on. It holds pointers to the constant arrays above,
// which live as long as the program.
const tsCtrlTables& tcControlGroupMpx::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        r.checks = k_checks;
        r.knobs = k_knobs;
        r.knombos = k_knombos;
        r.edits = k_edits;
        r.tweekers = k_tweekers;
        return r;
    }();
    return t;
}

// --- screen ---------------------------------------------------------------------------------

tcControlGroupMpx::tcControlGroupMpx(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_OUTPUT) {}

// The order matters: tables before binding, then m_paged from the attached objects, and
// apply_page() last because it shows and hides through m_paged.
void tcControlGroupMpx::setup() {
    set_tables(static_tables());
    bind_controls();
    // The page regions overlap (every page fills the same area), so each region's objects are
    // sorted by name into the page they belong to.
    // The receiver block reads "--" until the receiver first reports.
    for (int id : {HDDELAY_ERRSAMPLE_DSPY, HDDELAY_ERRTIME_DSPY})
        set_text(id, "--");
    // Emptied first so that a second setup does not list objects twice or keep pointers from the
    // earlier one.
    m_paged.clear();
    for (tcGuiObject* o : attached()) {
        const int page = page_of_name(o->name());
        if (page >= 0)
            m_paged.emplace_back(o, page);
    }
    apply_page();
}

// A page number out of range is ignored and the current page stays.
void tcControlGroupMpx::select_page(int page) {
    if (page < 0 || page >= PAGES)
        return;
    m_page = page;
    apply_page();
}

// A page's region is switched through the objects sorted by name in m_paged, because going by area
// would also catch objects of the overlapping pages. Regions that are not pages keep the base
// class behaviour.
void tcControlGroupMpx::show_region(int region_id, bool on) {
    int page = -1;
    for (int p = 0; p < PAGES; ++p) {
        if (k_pages[p].region == region_id)
            page = p;
    }
    if (page < 0) {
        tcN8GuiControlGroup::show_region(region_id, on);
        return;
    }
    for (const auto& e : m_paged) {
        // owns() is asked before the stored pointer is used. Hiding works at any time, but nothing
        // is shown while the screen itself is hidden.
        if (e.second == page && owns(e.first))
            e.first->show(on && is_visible());
    }
}

// The swaps must come after show_region(): both knobs of a pair belong to the same page by name,
// so showing the page shows both on top of each other until set_visible() picks one.
void tcControlGroupMpx::apply_page() {
    // Hide the other pages first: their objects lie where this page's are.
    for (int p = 0; p < PAGES; ++p) {
        if (p != m_page)
            show_region(k_pages[p].region, false);
    }
    show_region(k_pages[m_page].region, true);
    for (int p = 0; p < PAGES; ++p)
        set_state(k_pages[p].button, p == m_page ? 1 : 0);
    set_text(MPX_PAGE_LABEL, k_pages[m_page].title);

    // While the SCA input feeds the analyser, its level knobs give way to stand-ins that read
    // "OFF" and do not move.
    const bool analysis = param_bool(PARAM_SCA_ANALYSIS);
    const bool page0 = m_page == PAGE_PROC_SCA;
    // This runs whichever page is up, so page0 is part of every condition; without it a change of
    // the analysis setting would bring SCA knobs up on another page.
    for (const auto& s : k_sca) {
        set_visible(s.knob, page0 && !analysis);
        set_visible(s.display, page0 && !analysis);
        set_visible(s.stand_in_knob, page0 && analysis);
        set_visible(s.stand_in_display, page0 && analysis);
        set_text(s.caption,
                 QString::fromLatin1(s.name) + (analysis ? QStringLiteral(" (off)") : QString()));
    }

    // Transmitter levels in dB or in V P-P (global 519).
    const bool vpp = param_value(GLOBAL_TX_VPP) != 0;
    const bool page1 = m_page == PAGE_OUTPUT;
    // Same pattern for the outputs page: with global 519 nonzero the V P-P pair shows and the
    // caption reads "TX 1 V P-P", otherwise the dB pair with "TX 1 dBu".
    for (const auto& t : k_tx) {
        set_visible(t.db_knob, page1 && !vpp);
        set_visible(t.db_display, page1 && !vpp);
        set_visible(t.vpp_knob, page1 && vpp);
        set_visible(t.vpp_display, page1 && vpp);
        set_text(t.caption, QString::fromLatin1(t.name) +
                                (vpp ? QStringLiteral(" V P-P") : QStringLiteral(" dBu")));
    }
}

// The range is set before the position so that the position is placed on the right scale. If the
// level is not a preset parameter, both are left alone, but the knob is still disabled and reads
// "OFF".
void tcControlGroupMpx::refresh_stand_ins() {
    for (const auto& s : k_sca) {
        if (is_preset(s.param)) {
            set_knob_range(s.stand_in_knob, int(param_min(s.param)), int(param_max(s.param)));
            set_knob_position(s.stand_in_knob, int(param_value(s.param)));
        }
        set_enabled(s.stand_in_knob, false);
        set_text(s.stand_in_display, "OFF");
    }
}

// Redraws all three knobs and both totals from the one stored global, since a change of one part
// can alter the others. Does nothing while that global does not exist.
void tcControlGroupMpx::refresh_delay() {
    if (!is_global(GLOBAL_DELAY_SAMPLES))
        return;
    const uint32_t samples = param_value(GLOBAL_DELAY_SAMPLES);
    const tsDelay d = split_delay(samples);
    const uint32_t parts[3] = {d.secs, d.msecs, d.extra};
    // For 100000 samples the displays read "2.0 S", "83 mS" and "16".
    for (int i = 0; i < 3; ++i) {
        set_knob_position(k_delay[i].knob, int(parts[i]));
        set_text(k_delay[i].display, QString::fromLatin1(k_delay[i].format).arg(parts[i]));
    }
    set_text(HDDELAY_TOTSAMPLE_DSPY, param_text(GLOBAL_DELAY_SAMPLES));
    set_text(HDDELAY_TOTTIME_DSPY, GLOBALS::delay_time_text(samples).c_str());
}

// Each field is guarded on its own, so a missing global leaves its box untouched and the others
// still update.
void tcControlGroupMpx::refresh_stream_edits() {
    if (is_global(GLOBAL_MC_ADDR))
        set_text(CVIP_MPX_MCADDR_EDIT, dotted(param_value(GLOBAL_MC_ADDR)));
    if (is_global(GLOBAL_MC_PORT))
        set_text(CVIP_MPX_MCPORT_EDIT, QString::number(param_value(GLOBAL_MC_PORT)));
    if (is_global(GLOBAL_MC_TYPE))
        set_text(CVIP_MPX_MCTYPE_EDIT, QString::number(param_value(GLOBAL_MC_TYPE)));
}

void tcControlGroupMpx::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    refresh_follow_checks(*this, k_follow);
    refresh_delay();
    refresh_stream_edits();
    refresh_stand_ins();
    apply_page();
}

void tcControlGroupMpx::refresh_setting(uint16_t id) {
    if (id == PARAM_SCA_ANALYSIS)
        apply_page();
    else if (id == k_sca[0].param || id == k_sca[1].param)
        refresh_stand_ins();
}

// Only the unit switch affects visibility. The globals with their own displays are dispatched in
// global_changed(), whose default case ends here.
void tcControlGroupMpx::refresh_global(uint16_t id) {
    if (id == GLOBAL_TX_VPP)
        apply_page();
}

// The base class hears of every channel, but this screen's extras react only to the channel whose
// settings it shows.
void tcControlGroupMpx::setting_changed(int id, int channel) {
    tcN8GuiControlGroup::setting_changed(id, channel);
    if (channel == settings_channel())
        refresh_setting(uint16_t(id));
}

void tcControlGroupMpx::global_changed(int id) {
    tcN8GuiControlGroup::global_changed(id);
    switch (id) {
    case GLOBAL_FOLLOW_FLAGS:
        refresh_follow_checks(*this, k_follow);
        break;
    case GLOBAL_DELAY_SAMPLES:
        refresh_delay();
        break;
    case GLOBAL_MC_ADDR:
    case GLOBAL_MC_PORT:
    case GLOBAL_MC_TYPE:
        refresh_stream_edits();
        break;
    default:
        refresh_global(uint16_t(id));
        break;
    }
}

// The delay knobs carry parameter 0, so their range comes from k_delay instead of from a
// parameter.
void tcControlGroupMpx::init_knob(int knob_id, int display_id, uint32_t param) {
    const int i = delay_index(knob_id);
    if (i >= 0)
        set_knob_range(knob_id, 0, int(k_delay[i].max));
    else
        tcN8GuiControlGroup::init_knob(knob_id, display_id, param);
}

void tcControlGroupMpx::init_knombo_lists() {
    for (const auto& c : k_choices)
        set_choices(c.id, QString::fromLatin1(c.choices));
}

void tcControlGroupMpx::init_edits() {
    // The validators come from the edit table; the lengths are the globals' widths.
    const struct {
        // Length limits typing only: five digits still allow 99999, so editbox_enter_callback()
        // checks the value against the global's range.
        int id;
        int max_len; // 0: the format's
        const char* title;
    } edits[] = {
        {CVIP_MPX_MCADDR_EDIT, 0, "MPX Stream Multicast Address"},
        {CVIP_MPX_MCPORT_EDIT, 5, "MPX Stream Port"},
        {CVIP_MPX_MCTYPE_EDIT, 3, "MPX Stream Packet Type"},
    };
    for (const auto& e : edits) {
        // An id can stand for several objects, not necessarily edit boxes; the type test is what
        // makes the static_cast below valid.
        for (tcGuiObject* o : objects_of(e.id)) {
            if (o->type() != GUI_EDITBOX)
                continue;
            auto* box = static_cast<tcGuiEditBox*>(o);
            if (e.max_len)
                box->set_max_length(e.max_len);
            box->set_title(QString::fromLatin1(e.title));
        }
    }
}

void tcControlGroupMpx::knob_value_changed(int id, int value) {
    const int i = delay_index(id);
    if (i >= 0) {
        // Starts from the stored total, so the two parts not being turned are kept. With 100000
        // stored (2, 83, 16), turning milliseconds to 500 stores 2500 * 48 + 16 = 120016.
        tsDelay d = split_delay(param_value(GLOBAL_DELAY_SAMPLES));
        // Same order as k_delay, as i indexes both. The value is held to 0..max before it is
        // joined, so a negative one becomes 0 rather than a huge unsigned number.
        uint32_t* parts[3] = {&d.secs, &d.msecs, &d.extra};
        *parts[i] = value < 0                          ? 0
                    : uint32_t(value) > k_delay[i].max ? k_delay[i].max
                                                       : uint32_t(value);
        set_param_value(GLOBAL_DELAY_SAMPLES, join_delay(d.secs, d.msecs, d.extra));
        // The knobs show what was stored: past 10 s that is 10, 0, 0.
        refresh_delay();
        return;
    }
    for (const auto& s : k_sca) {
        if (id == s.stand_in_knob) {
            // A stand-in does not move.
            set_knob_position(id, int(param_value(s.param)));
            return;
        }
    }
    tcN8GuiControlGroup::knob_value_changed(id, value);
}

// Page buttons are looked up in k_pages and handled here with the record button; other ids go to
// the base class with their point.
void tcControlGroupMpx::button_push_callback(int id, QPoint point) {
    for (int p = 0; p < PAGES; ++p) {
        if (k_pages[p].button == id) {
            select_page(p);
            return;
        }
    }
    if (id == RADIO_RECORD_BTN) {
        // Without a recorder (a screen on its own) the button does nothing.
        if (context().record_receiver)
            context().record_receiver(RECORD_SECONDS);
        return;
    }
    tcN8GuiControlGroup::button_push_callback(id, point);
}

// toggle_follow_check() returns false for ids outside k_follow, and those are ordinary checks for
// the base class.
void tcControlGroupMpx::check_value_changed(int id, int state) {
    if (!toggle_follow_check(*this, k_follow, id, state))
        tcN8GuiControlGroup::check_value_changed(id, state);
}

// Maps the box to its global, parses the text, checks it against the global's limits and stores it
// only if both succeed. Failure changes nothing and ends in a warning.
void tcControlGroupMpx::editbox_enter_callback(int id, const char* text) {
    uint16_t global;
    switch (id) {
    case CVIP_MPX_MCADDR_EDIT:
        global = GLOBAL_MC_ADDR;
        break;
    case CVIP_MPX_MCPORT_EDIT:
        global = GLOBAL_MC_PORT;
        break;
    case CVIP_MPX_MCTYPE_EDIT:
        global = GLOBAL_MC_TYPE;
        break;
    default:
        tcN8GuiControlGroup::editbox_enter_callback(id, text);
        return;
    }
    // With no such global there is nothing to store or to take limits from, so the entry is
    // dropped without a warning.
    if (!is_global(global)) {
        refresh_stream_edits();
        return;
    }
    // A null text is treated as empty, which both parsers refuse, so it ends as an entry error.
    const QString entry = QString::fromUtf8(text ? text : "");
    // The limits come from the global itself and are used for both the test and the message, so
    // the two cannot disagree.
    const uint32_t lo = param_min(global), hi = param_max(global);
    uint32_t v = 0;
    const bool parsed =
        global == GLOBAL_MC_ADDR ? parse_dotted(entry, &v) : parse_decimal(entry, &v);
    const bool ok = parsed && v >= lo && v <= hi;
    if (ok)
        set_param_value(global, v);
    // Every entry ends with the stored values shown: a refused one reverts.
    refresh_stream_edits();
    if (ok)
        return;
    QString message;
    if (global == GLOBAL_MC_ADDR)
        message = QStringLiteral("MPX streaming multicast address must be in the range\n") +
                  quoted_range(dotted(lo), dotted(hi));
    else
        message = QString::fromLatin1(global == GLOBAL_MC_PORT
                                          ? "MPX streaming port must be in\nthe range "
                                          : "MPX streaming packet type must be in\nthe range ") +
                  quoted_range(QString::number(lo), QString::number(hi));
    // Called after refresh_stream_edits(), so the box already shows the stored value again when
    // the warning comes up.
    touchy_warning(bench().widget(), QStringLiteral("Entry Error"), message);
}

void tcControlGroupMpx::receiver_update() {
    tsReceiverStatus r;
    // Tested in this order so that a hidden screen does not query the receiver and an unset
    // callback is not called. If no status is delivered, the last readings stay on display.
    if (!is_visible() || !context().receiver_status || !context().receiver_status(r))
        return;
    set_text(RADIO_RSSI_LABEL, QString::asprintf("%d dBuV", int(r.signal)));
    // Scales 0..255 to percent, rounding down: 255 gives 100 and 128 gives 50.
    set_text(RADIO_MULTIPATH_LABEL, QString::asprintf("%d %%", int(r.multipath) * 100 / 255));
    // Shown in samples here and as time below: 48 samples read 1000, and -1 reads -21 (-20.83
    // rounded).
    set_text(HDDELAY_ERRSAMPLE_DSPY, QString::asprintf("%d", int(r.sync_error)));
    // Microseconds at 48 kHz, rounded half away from zero.
    set_text(HDDELAY_ERRTIME_DSPY,
             QString::asprintf("%ld", std::lround(double(r.sync_error) / 0.048)));

    // Signal values up to 128 give an empty meter and higher ones count from there, so 200 gives
    // level 72. The other three levels pass through unchanged.
    const struct {
        int id;
        uint8_t level;
    } meters[] = {
        {RADIO_RSSI_METER, uint8_t(r.signal >= 128 ? r.signal - 128 : 0)},
        {RADIO_MULTIPATH_METER, r.multipath},
        {RADIO_FM_METER, r.fm_level},
        {RADIO_HD_METER, r.hd_level},
    };
    // Size of the fixed buffers below. A meter with more bars is skipped, since filling its levels
    // would run past the arrays.
    constexpr int max_bars = 32;
    uint8_t levels[max_bars], none[max_bars] = {};
    for (const auto& m : meters) {
        for (tcGuiObject* o : objects_of(m.id)) {
            if (o->type() != GUI_METER)
                continue;
            auto* meter = static_cast<tcGuiMeter*>(o);
            if (meter->count() > max_bars)
                continue;
            // The receiver gives one value per meter, so every bar gets the same level.
            for (int i = 0; i < meter->count(); ++i)
                levels[i] = m.level;
            meter->set_levels(levels, levels, none);
        }
    }
}
