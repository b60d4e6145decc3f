#pragma once
// What the System and MPX screens show from outside the settings model: the processor's
// version, the network peers, the processor clock and the HD-sync receiver. The application
// fills these records through the functions of tsScreenContext; the screens only read them.

#include <QString>
#include <cstdint>

// The processor's version reply (all zero before the first one).
struct tsScreenProcVersion {
    uint16_t major = 0, minor = 0, build = 0;
    // The reply's three texts; the screen picks the FPGA, DSP and build texts by their
    // prefixes ("FPGA: ", "DSP: ", "Built: "), in whatever order they come.
    QString text[3];
    uint8_t boot_major = 0, boot_minor = 0;
    uint32_t boot_u32 = 0;
    uint16_t boot_u16 = 0;

    bool known() const {
        return major || minor || build || boot_major || boot_minor || boot_u32 || boot_u16 ||
               !text[0].isEmpty() || !text[1].isEmpty() || !text[2].isEmpty();
    }
};

// One computer of the processor: its address texts and, for the front-panel computers, the
// software version they report (major and minor 0: not known).
struct tsScreenPeer {
    QString ip;
    QString mac;
    uint16_t major = 0, minor = 0, build = 0;
    QString date, time;
};

struct tsScreenNetInfo {
    tsScreenPeer coproc;
    tsScreenPeer left;  // left front-panel GUI
    tsScreenPeer right; // right front-panel GUI
};

// What the GUI-to-GUI channel has heard of the processor's front-panel GUIs (those the
// processor names in its GUI table).
struct tsScreenPanelsHeard {
    int heard = 0;              // how many of them have been heard at all
    uint32_t newest_age_ms = 0; // age of the newest datagram from one of them
};

// The processor clock as the newest meter message reported it.
struct tsScreenClock {
    static constexpr int MSG_OFS = 20; // year − 2000, month, day, -, hour, minute, second

    uint8_t year = 0; // year − 2000
    uint8_t month = 0, day = 0;
    uint8_t hour = 0, minute = 0, second = 0;

    // The date and time bytes of a meter message.
    static tsScreenClock from_meter(const uint8_t* msg) {
        const uint8_t* k = msg + MSG_OFS;
        tsScreenClock c;
        c.year = k[0];
        c.month = k[1];
        c.day = k[2];
        c.hour = k[4];
        c.minute = k[5];
        c.second = k[6];
        return c;
    }
    bool operator==(const tsScreenClock& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour &&
               minute == o.minute && second == o.second;
    }
    bool operator!=(const tsScreenClock& o) const { return !(*this == o); }
};

// What the clock dialog starts from: the processor's last reported clock and its setting.
struct tsScreenProcClockState {
    tsScreenClock time;
    int32_t time_zone = 0; // signed hours x 100 + minutes
    bool synchronised = false;
    uint32_t sntp_server = 0; // IPv4, host order
};

// The receiver status that the HD-sync function keeps (MPX screen, receiver block).
struct tsReceiverStatus {
    uint8_t signal = 0;    // RSSI byte, dBuV
    uint8_t multipath = 0; // 0..255 = 0..100 %
    uint8_t fm_level = 0;  // meter bytes of the receiver's FM and HD audio
    uint8_t hd_level = 0;
    int32_t sync_error = 0; // HD/FM alignment error in samples at 48 kHz
};
