#pragma once
// What the control screens need from the application, handed in when they are created (the
// screens include nothing of the application layer). Every member may be left empty: a null
// map makes every value operation do nothing, an empty access check grants, empty option
// functions read 7 (home) and store nothing.
//
// Thread contract: GUI thread; the functions are called from the screens' event handlers.

#include "tsScreenInfo.h"

#include <functional>

class tcApLogger;
class tcEventScheduler;
namespace tcApMessages {
struct tsClockSet;
}
class tcRDSCntrlr;
class tcGSVmapBase;
class tcSgMaps;

// Access classes and modes of the access check.
enum teAccessClass { ACCESS_NONE = 0, ACCESS_PROCESSING = 1, ACCESS_OUTPUT = 2, ACCESS_EITHER = 3 };
enum teAccessMode { ACCESS_SCREEN = 0, ACCESS_DIALOG = 1, ACCESS_DIALOG_READONLY = 2 };
enum teSecurityAction { SECURITY_LOCK = 1, SECURITY_CHANGE = 2, SECURITY_CLEAR = 3 };

struct tsScreenContext {
    // The value door for every parameter (not owned; outlives the screens).
    tcGSVmapBase* map = nullptr;
    // The analysis window's door: its view selection and the live controls of the view shown
    // (not owned; null: the analysis controls do nothing).
    tcGSVmapBase* analysis = nullptr;
    // The tweeker definitions (not owned); null leaves every tweeker uninitialised.
    const tcSgMaps* sg = nullptr;
    // Granted or not for an access class (teAccessClass) in a mode (teAccessMode).
    std::function<bool(int cls, int mode)> access_check;
    // Whether a class is locked now, without asking for a password (revocation); empty: never.
    std::function<bool(int cls)> class_locked;
    // The application's "ONLINE" option (ONLINE_CHK stores it).
    std::function<void(bool on)> set_online_option;
    // The application's "CONTROL" option: the screen shown at start, written back at unload.
    std::function<int()> control_option;
    std::function<void(int screen)> set_control_option;

    // --- System screen --------------------------------------------------------------------
    // The processor's version record, the network peers and the selected network card's
    // address (empty functions: nothing known).
    std::function<tsScreenProcVersion()> proc_version;
    std::function<tsScreenNetInfo()> net_info;
    // The front-panel GUIs heard on the GUI-to-GUI channel (empty function: none).
    std::function<tsScreenPanelsHeard()> panels_heard;
    std::function<QString()> nic_address;
    // The processor clock; empty: the clock bytes of the meter message itself.
    std::function<tsScreenClock()> proc_clock;
    // This application's own version and build stamp.
    int app_version_major = 0, app_version_minor = 0, app_version_build = 0;
    QString app_build_date, app_build_time;
    // The application's knombo time-out option (ms); empty getter: 10000.
    std::function<int()> knombo_timeout_ms;
    std::function<void(int ms)> set_knombo_timeout;
    // Hooks that later work fills; empty: the screen says the function is not available yet.
    std::function<void()> show_set_time; // access already granted
    std::function<void()> select_nic;
    // --- Scheduler screen and its dialogs (not owned; null: an empty list, edits kept nowhere)
    tcEventScheduler* scheduler = nullptr;
    // The name of a preset slot (0-based); false when the slot holds no preset.
    std::function<bool(int slot, QString* name)> preset_name;
    // --- Clock dialog (empty: nothing known / nothing sent) ---------------------------------
    std::function<tsScreenProcClockState()> proc_clock_state;
    std::function<void(const tcApMessages::tsClockSet& clock)> send_clock_set;
    // --- Event-log screen (not owned; null: its buttons do nothing) -----------------------
    tcApLogger* event_log = nullptr;
    // Where a saved copy of a list is proposed (empty function: the home folder).
    std::function<QString()> save_folder;
    // --- RDS screen (not owned; null: the screen shows defaults and edits nothing) --------
    tcRDSCntrlr* rds = nullptr;
    // --- MPX screen -----------------------------------------------------------------------
    // The HD-sync receiver status; false while none is known.
    std::function<bool(tsReceiverStatus& out)> receiver_status;
    // Starts a recording of the receiver audio (empty: not available yet).
    std::function<void(int seconds)> record_receiver;

    // --- Security screen (empty: the class has no password, the buttons do nothing) -------
    std::function<bool(int cls)> has_password;
    // The lock/unlock, change and clear buttons (teSecurityAction) of a class.
    std::function<void(int action, int cls)> security_action;

    bool access(int cls, int mode) const { return !access_check || access_check(cls, mode); }
    bool locked(int cls) const { return class_locked && class_locked(cls); }
    int start_screen() const { return control_option ? control_option() : 7; }
};
