#pragma once
// The names the control screens look up in the default skin, screen by screen: the regions
// that carry a screen's decorations and the objects it binds by name. The default skin's tests
// check that every name exists and that each region's prefix rule claims nothing of another
// screen. A screen that gains objects adds them to its row here.

#include <QString>
#include <QStringList>
#include <vector>

namespace n8test {

struct tsSkinScreen {
    QString name;        // the control group's screen name
    QStringList regions; // its regions; the first is the screen's whole area
    QStringList objects; // objects bound by name
};

// prefix + two-digit number for first..last ("MB_LAMP_01" ..).
inline QStringList numbered_names(const char* prefix, int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

inline const std::vector<tsSkinScreen>& default_skin_screens() {
    static const std::vector<tsSkinScreen> screens = {
        {"FLOW_MAIN",
         {"MAIN_FREE_DRAW"},
         {"SYS_ABOUT_BTN", "SYS_MINIMIZE_BTN", "SYS_POS_LT_BTN",   "SYS_POS_RT_BTN",
          "SYS_EXIT_BTN",  "FLOW_HOME_BTN",    "FLOW_INP_BTN",     "FLOW_PEQ_BTN",
          "FLOW_AGC_BTN",  "FLOW_MBLIM_BTN",   "FLOW_FM_CLIP_BTN", "FLOW_MPX_BTN",
          "FLOW_RDS_BTN",  "FLOW_HDLIM_BTN",   "FLOW_SYS_BTN",     "FLOW_LOG_BTN",
          "SCHEDULER_BTN", "SAVE_BTN",         "TAKE_BTN",         "PRESETS_BTN",
          "DEVICES_BTN",   "STAT_ONLINE_DSPY", "STAT_DEVICE_DSPY", "STAT_PRESET_DSPY",
          "ONLINE_CHK"}},
        {"Meters",
         {"METERS_FREE_DRAW", "METERS_MB_DRAW"},
         QStringList{"METER_INP", "METER_AGC", "METER_FIN", "METER_DR", "METER_OUT", "METER_LOOP",
                     "METERS_MB_LABEL"} +
             numbered_names("MB_LAMP_", 1, 31)},
        {"FLOW_HOME",
         {"HOME_FREE_DRAW"},
         {"HOME_INP_BTN", "HOME_EQ_BTN", "HOME_AGC_BTN", "HOME_MBLIM_BTN", "HOME_FMCLP_BTN",
          "HOME_HDLIM_BTN", "HOME_HDDELAY_BTN", "HOME_STGEN_BTN", "HOME_FMOUT_BTN",
          "HOME_HDOUT_BTN", "HOME_ANALR_BTN", "HOME_MUX_LAMP", "HOME_ANA_LAMP", "HOME_DIG_LAMP",
          "HOME_CVIP_LAMP", "HOME_INSERT_LAMP"}},
        {"FLOW_INP", {"INP_FREE_DRAW"}, {}},
        {"FLOW_PEQ", {"PEQ_FREE_DRAW"}, {}},
        {"FLOW_AGC", {"AGC_FREE_DRAW"}, {}},
        {"FLOW_MBLIM", {"MBLIM_FREE_DRAW"}, {}},
        {"FLOW_FMCLIP", {"FMCLIP_FREE_DRAW"}, {}},
        {"FLOW_HDLIM", {"HDLIM_FREE_DRAW"}, {}},
        {"FLOW_FM_PLEX", {"MPX_FREE_DRAW"}, {}},
        {"FLOW_SYS", {"SYS_FREE_DRAW"}, {}},
    };
    return screens;
}

// Regions that belong to no screen: the analysis window is placed on this one.
inline QStringList default_skin_other_regions() {
    return {"ANALYSIS_REGION"};
}

} // namespace n8test
