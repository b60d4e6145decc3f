#pragma once
// This product's application globals: its folders, its application store ("n8pro.ini"), the
// options read at start-up, the processor addresses, the shared objects and the product
// signals. GUI thread unless a member says otherwise.

#include "tcApIfaceHost.h"
#include "tcAppGlobalBase.h"
#include "tcCoalescedCall.h"
#include "tcMutex.h"
#include "tcStationAlarms.h"
#include "tsPresetSummary.h"
#include "tsScreenInfo.h"

#include <QString>
#include <memory>

class GLOBALS;
class tcAccessControl;
class tcApLoggerClient;
class tcGuiGuiIface;
class tcRDSCntrlr;
class tcGSVmap;
class tcLiveSettings;
class tcLiveSettingsDirty;
class tcSgMaps;
class tcHDSynchData;

// Product setting ids (group, key and type in tcAppGlobalTarven.cpp).
enum teSettingId {
    SETTING_NETWORK_COPROC = 14,
    SETTING_OPTIONS_ONLINE = 20,
    SETTING_OPTIONS_CONTROL = 21,
    SETTING_OPTIONS_DEBUG_SKIN_TEXT = 23,
    SETTING_OPTIONS_ACCESSTIMEOUT = 24,
    SETTING_OPTIONS_KNOMBOTIMEOUT = 25,
    SETTING_OPTIONS_HIDE_PSWD = 26,
    SETTING_SKIN_FILE = 30,
    SETTING_SKIN_NAME = 31,
    SETTING_GUISCALE_X = 32,
    SETTING_GUISCALE_Y = 33,
    SETTING_FACTORY_ENGINEERING = 34,
    SETTING_FACTORY_GURU = 38,
    SETTING_FACTORY_TORVEX = 40,
    SETTING_FACTORY_TECH = 41,
    SETTING_DEVICE_NAME = 43,
    SETTING_PRESETS_PACKAGES = 45,
    // Keys of the enciphered files, as hexadecimal text; our built-in values by default.
    SETTING_SECURITY_SGMAP_KEY = 60,
    SETTING_SECURITY_PRESET_KEY = 61,
    // The service secret of the password clear's security key; no built-in value.
    SETTING_SECURITY_SERVICE_SECRET = 62,
    // Changes that go to air at once ask first (a studio bench may turn that off).
    SETTING_OPTIONS_ONAIR_GUARD = 70,
    // A wheel turns only the control that has the keyboard focus.
    SETTING_OPTIONS_WHEEL_FOCUS_ONLY = 71,
    // A take over running settings with unsaved edits asks first.
    SETTING_OPTIONS_CONFIRM_TAKE = 76,
    // Front-panel upgrades: login password, private key file (key login when set), SSH port.
    SETTING_UPGRADE_PASSWORD = 80,
    SETTING_UPGRADE_KEY_FILE = 81,
    SETTING_UPGRADE_PORT = 82,
    // The alarm rules' thresholds and times, and desktop notifications of alarms.
    SETTING_ALARMS_SILENCE_LEVEL = 110,
    SETTING_ALARMS_SILENCE_WARNING = 111,
    SETTING_ALARMS_SILENCE_CRITICAL = 112,
    SETTING_ALARMS_RECOVERY = 113,
    SETTING_ALARMS_TEMP_WARNING = 114,
    SETTING_ALARMS_TEMP_CRITICAL = 115,
    SETTING_ALARMS_NOTIFY = 116,
};

// Screen number the bench shows first (the Home screen).
constexpr int HOME_SCREEN = 7;

// The processor's clock and status as the newest meter message reports them.
struct tsProcClock {
    tsScreenClock time;
    bool synchronised = false;
    uint32_t sync_value = 0;
    uint32_t status_word = 0;
    int32_t time_zone = 0; // signed hours x 100 + minutes (bytes 33-34)
};

// The options and factory flags read at start-up.
struct tsAppOptions {
    bool online = false;
    int control = 0;
    bool debug_skin_text = false;
    int access_timeout_ms = 900000;
    int knombo_timeout_ms = 10000;
    bool hide_pswd = true;
    bool skin_file = true;
    QString skin_name = "SolvaneN8Pro.skin";
    double scale_x = 1.0;
    double scale_y = 1.0;
    bool engineering = false;
    bool guru = false;
    bool torvex = false;
    bool tech = false;
    QString device_name = "????????";
    QString packages;
    bool onair_guard = true;
    bool wheel_focus_only = false;
    bool confirm_take = true;
    // The alarm rules (silence, temperature); the other rules keep their defaults.
    tcStationAlarms::tsConfig alarms;
    bool alarm_notify = true; // desktop notifications while the window is not active
};

class tcAppGlobalTarven : public tcAppGlobalBase, public tcApIfaceHost {
    Q_OBJECT
public:
    static constexpr const char* PRODUCT_ID = "SolvaneN8";
    static constexpr int PRODUCT_NUMBER = 55907;

    explicit tcAppGlobalTarven(const QStringList& args, QObject* parent = nullptr);
    ~tcAppGlobalTarven() override;

    void create_instance() override;
    void init_settings() override;
    tsSettingKey setting_key(int id) const override;

    const char* product_id() const { return PRODUCT_ID; }
    int product_number() const { return PRODUCT_NUMBER; }

    // Product folders (absolute).
    QString map_dir() const { return m_map_dir; }
    QString pset_dir() const { return m_pset_dir; }
    QString fav_dir() const { return m_fav_dir; }
    QString skin_dir() const { return m_skin_dir; }
    QString setup_dir() const { return m_setup_dir; }
    QString vstyle_dir() const { return m_vstyle_dir; }

    // Command-line device options (empty when not given).
    QString devname_option() const { return option_value(m_args, "-devname"); }
    QString devip_option() const { return option_value(m_args, "-devip"); }
    // "-nic ADDRESS": the network card for this run, in place of the stored one (not saved).
    QString nic_option() const { return option_value(m_args, "-nic"); }

    const tsAppOptions& options() const { return m_options; }
    bool factory_engineering() const { return m_options.engineering; }
    bool factory_guru() const { return m_options.guru; }
    bool factory_torvex() const { return m_options.torvex; }
    bool factory_tech() const { return m_options.tech; }

    // Setters: compare with the held value, do nothing when equal, else store and save.
    void set_coproc_address(const QString& address); // also the processor address
    void set_online(bool on);                        // also switches the GUI-to-GUI channel
    void set_shutting_down() override;
    void set_control(int screen);
    void set_knombo_timeout(int ms);
    void set_hide_pswd(bool hide);
    void set_skin_file(bool from_file);
    void set_skin_name(const QString& name);
    void set_gui_scale(double x, double y);
    void set_device_name(const QString& name);
    void set_packages(const QString& names);
    void set_onair_guard(bool on);
    void set_wheel_focus_only(bool on);
    void set_confirm_take(bool on);
    // Stores the thresholds and times of the Setup entry (normalised first).
    void set_alarm_config(const tcStationAlarms::tsConfig& config);
    void set_alarm_notify(bool on);

    // The selected device's processor type (0 when none is selected); every type of this
    // product is served on the same port.
    void set_proc_type(int type) { m_proc_type.store(type); }
    int proc_type() const { return m_proc_type.load(); }
    uint16_t proc_port() const { return uint16_t(PRODUCT_NUMBER); }

    // Processor and co-processor addresses. Any thread.
    QString proc_address() const;
    QString coproc_address() const;

    // The access passwords' state, checks and dialogs (GUI thread). It also keeps the two
    // access lifetimes, on a clock tests can drive; the main window's periodic timer polls it.
    tcAccessControl* access() const { return m_access.get(); }

    // ---- shared objects (created by init_settings, destroyed with the globals) ----
    tcLiveSettings* live_settings() const override { return m_live.get(); }
    GLOBALS* globals_record() const override { return m_globals.get(); }
    tcLiveSettingsDirty* map_settings_dirty() const override { return m_map_settings_dirty.get(); }
    tcLiveSettingsDirty* gui_settings_dirty() const { return m_gui_settings_dirty.get(); }
    tcLiveSettingsDirty* map_globals_dirty() const override { return m_map_globals_dirty.get(); }
    tcLiveSettingsDirty* gui_globals_dirty() const { return m_gui_globals_dirty.get(); }
    tcGSVmap* gsv_map() const { return m_gsv_map.get(); }
    // The GUI-to-GUI interface and the event-log client (see their headers for threads).
    tcGuiGuiIface* gui_gui() const { return m_gui_gui.get(); }
    tcApLoggerClient* event_log() const { return m_event_log.get(); }
    // The RDS settings and their controller (see its header for threads).
    tcRDSCntrlr* rds() const { return m_rds.get(); }
    // The HD synchronisation picture the GUIs send (see its header for threads).
    tcHDSynchData* hdsynch() const { return m_hdsynch.get(); }

    // The processor's 160 preset summaries. Any thread; copies under the table's lock.
    tsPresetSummary preset_summary(int slot) const override;
    void set_preset_summary(int slot, const tsPresetSummary& summary) override;
    void clear_preset_summaries() override;
    void update_preset_summary(int slot,
                               const std::function<void(tsPresetSummary&)>& edit) override;

    // ---- the processor interface's view of the program (any thread) ----
    bool shutting_down() const override { return tcAppGlobalBase::shutting_down(); }
    void coproc_connected(bool up) override;
    bool coproc_is_connected() const { return m_coproc_connected.load(); }
    void sgmap_version_update(int channel, int version) override;
    void set_coproc_mac(const uint8_t mac[6]) override;
    std::array<uint8_t, MAC_LEN> coproc_mac() const;
    void set_gui_client(int kind, const tsGuiClient& client) override;
    // The left (0) or right (1) front-panel GUI; false when the processor has not named it.
    bool gui_client(int kind, tsGuiClient* out) const;
    void add_event_log(const char* text) override;
    // The processor clock of the newest meter message. set_proc_clock answers whether the date
    // or time differ from the stored ones. Any thread.
    bool set_proc_clock(const tsProcClock& clock);
    tsProcClock proc_clock() const;
    void local_mac(uint8_t mac[6]) const override;
    uint32_t process_id() const override { return uint32_t(pid()); }

    // The settings-to-GUI map, loaded from the common data folder on first use (the default
    // map is installed there first when none exists). GUI thread.
    tcSgMaps* sg_maps();
    // True when the last load of the map failed (the details are in its log file).
    bool sg_maps_failed() const { return m_sg_maps_failed; }
    // Writes the shipped map into the common data folder unless a map is there already.
    // Returns true when a map file is there afterwards.
    bool install_default_sgmap();
    // File keys: the setting's hexadecimal text, or the built-in key when it is absent or
    // not valid hexadecimal.
    QByteArray sgmap_key();
    QByteArray preset_key();

    // Change handlers of the live records (any thread, under the record's lock). Sources 2 and
    // 4 mark a value to send and to redraw, source 3 to redraw only; others change nothing.
    // Return 0 when the source was handled.
    virtual int settings_dirty(uint16_t id, uint16_t slot, uint8_t source);
    virtual int globals_dirty(uint16_t id, uint8_t source);

    // Closes the application through sig_close_app().
    void close_app() { emit sig_close_app(); }

signals:
    void sig_netinfo_changed();
    void sig_proc_pswd_timeout();
    void sig_outp_pswd_timeout();
    void sig_proc_pswd_changed();
    void sig_outp_pswd_changed();
    void sig_coproc_connect(bool up);
    void sig_map_settings_dirty(int channel);
    void sig_gui_settings_dirty(int channel);
    void sig_map_globals_dirty();
    void sig_gui_globals_dirty();
    void sig_sgmap_version_update(int version, int checksum);
    void sig_do_setnic();
    void sig_hdsynch_audio_change();

protected:
    void init_nic_and_mac();
    void create_product_folders();
    void read_options();
    void create_shared_objects();
    void create_gui_gui();
    void create_access();

    QString m_map_dir;
    QString m_pset_dir;
    QString m_fav_dir;
    QString m_skin_dir;
    QString m_setup_dir;
    QString m_vstyle_dir;
    tsAppOptions m_options;
    QString m_proc_address = "127.0.0.1";
    QString m_coproc_address = "127.0.0.1";

    std::atomic<bool> m_coproc_connected{false};
    std::atomic<int> m_proc_type{0};
    std::array<uint8_t, MAC_LEN> m_coproc_mac{}; // guarded by m_net_lock
    tsGuiClient m_gui_clients[2];                // guarded by m_net_lock
    bool m_gui_client_known[2] = {false, false}; // guarded by m_net_lock
    tsProcClock m_proc_clock;                    // guarded by m_net_lock

    mutable tcMutex m_pset_lock;
    tsPresetSummary m_pset_table[tsPresetSummary::NUM_SLOTS];
    // Declared in creation order; destroyed in reverse.
    std::unique_ptr<tcLiveSettingsDirty> m_map_settings_dirty;
    std::unique_ptr<tcLiveSettingsDirty> m_gui_settings_dirty;
    std::unique_ptr<tcLiveSettingsDirty> m_map_globals_dirty;
    std::unique_ptr<tcLiveSettingsDirty> m_gui_globals_dirty;
    std::unique_ptr<GLOBALS> m_globals;
    std::unique_ptr<tcLiveSettings> m_live;
    std::unique_ptr<tcGSVmap> m_gsv_map;
    std::unique_ptr<tcAccessControl> m_access;
    std::unique_ptr<tcSgMaps> m_sg_maps;
    // Outlive the GUI-to-GUI interface, whose receive thread calls their setters.
    std::unique_ptr<tcHDSynchData> m_hdsynch;
    std::unique_ptr<tcRDSCntrlr> m_rds;
    std::unique_ptr<tcGuiGuiIface> m_gui_gui;
    std::unique_ptr<tcApLoggerClient> m_event_log;
    bool m_sg_maps_failed = false;

    // The signals the receive threads cause, each coalesced to one pending emit on this
    // object's thread: a flooding peer cannot fill the GUI thread's queue. Dirty slots below
    // 64 are collected as bits (the emit walks them); others are emitted as they come.
    void emit_dirty_slots(std::atomic<uint64_t>& mask, bool map);
    std::atomic<uint64_t> m_map_dirty_slots{0};
    std::atomic<uint64_t> m_gui_dirty_slots{0};
    tcCoalescedCall m_map_dirty_note{[this] { emit_dirty_slots(m_map_dirty_slots, true); }};
    tcCoalescedCall m_gui_dirty_note{[this] { emit_dirty_slots(m_gui_dirty_slots, false); }};
    tcCoalescedCall m_map_globals_note{[this] { emit sig_map_globals_dirty(); }};
    tcCoalescedCall m_gui_globals_note{[this] { emit sig_gui_globals_dirty(); }};
    tcCoalescedCall m_netinfo_note{[this] { emit sig_netinfo_changed(); }};
    tcCoalescedValue<std::pair<int, int>> m_sgmap_note{
        [this](const std::pair<int, int>& v) { emit sig_sgmap_version_update(v.first, v.second); }};
};
