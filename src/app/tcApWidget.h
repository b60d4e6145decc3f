#pragma once
// The main window: the skinned surface itself (the window is the bench widget), the processor
// interface while on line, the connection state shown to the user, the four periodic timers,
// the dirty walks between the settings model, the processor and the screens, and the popup
// menu that opens every dialog. tcApWidget holds what every product's remote app shares;
// AP3Widget is the class start-up creates and adds the settings-to-GUI map.
//
// Thread contract: GUI thread only. The processor interface's state callback and signals come
// from its receive thread and are queued here; meters come through the meter receiver's
// locked hand-over buffer.

#include "tcApMessages.h"
#include "tcEventScheduler.h"
#include "tcFilePathsDlg.h"
#include "tcGQGuiWidget.h"
#include "tcLinkStatusDlg.h"
#include "tcMeterRecv.h"
#include "tcPresetGrabber.h"
#include "tsPresetContext.h"
#include "tsPresetSummary.h"
#include "tsScreenContext.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class tcAP3Bench;
class tcAlarmWatch;
class tcAnalysis;
class tcApIfaceN8;
class tcControlGroupMain;
class tcDeviceList;
class tcEditUndo;
class tcFileDownloader;
class tcGUIBenchObject;
class tcPswdEntryDlg;
class tcPresetTakeDlg;
class CPresetsDlg;
class tcLinkHealth;
class tcFMRadioRecorderGui;
class tcLinkHandoffs;
class tcLinkPeers;
struct tsDevice;

class tcApWidget : public tcGQGuiWidget {
    Q_OBJECT
public:
    static constexpr const char* WINDOW_TITLE = "Solvane N8 Remote App";
    static constexpr const char* BUILTIN_SKIN = ":/skins/default/skin.xml";
    // The popup menu's way to the test tone's control.
    static constexpr const char* TEST_TONE_ENTRY = "Test Tone";

    enum teConnState : int {
        CONN_INITIAL = 0,
        CONN_TRYING = 1,
        CONN_PENDING = 2,
        CONN_ONLINE = 3,
        CONN_OFFLINE = 4,
        // Connected, but the processor has said nothing for tcLinkHealth::NO_REPLY_MS.
        CONN_NO_REPLY = 5,
    };
    static constexpr int METER_MS = 101;
    static constexpr int ANIMATE_MS = 100;
    static constexpr int PING_MS = 15000;
    static constexpr int CRC_MS = 1000;

    explicit tcApWidget(QWidget* parent = nullptr);
    ~tcApWidget() override;

    // Where the processor interface connects and how the meter receiver listens; both are
    // read by startup() and when the interface is created. Tests and tools change them.
    // A port set here overrides the selected device's own (0: the device's).
    void set_coproc_port(uint16_t port) { m_port = port; }
    // The port the next interface connects to: the override, else the selected device's.
    uint16_t coproc_port() const;
    void set_meter_config(const tcMeterRecv::tsConfig& config) { m_meter_cfg = config; }
    // Each meter message is taken as soon as it arrives instead of on the meter tick (the
    // rendering runs, which wait for a view's data); set before startup().
    void set_meters_on_arrival(bool on) { m_meters_on_arrival = on; }
    // The clock (ms) the link watch and the edit history read; tests step their own.
    void set_clock(std::function<uint32_t()> clock);
    // The GUI-to-GUI peers the Link Status dialog lists (not owned; null: none).
    void set_link_peers(const tcLinkPeers* peers) { m_link_peers = peers; }

    // Start-up: device options of the command line, title, menus, connections, status lines,
    // meter receiver, device selection, timers; queues the on-line start.
    virtual void startup(const QStringList& args);

    // --- skin -----------------------------------------------------------------------------
    // Loads a skin: from_file names a folder (or "<name>/skin.xml") in the skins folder,
    // otherwise name is a skin file path (a resource path for the built-in skin). 0 or −1.
    int load_skin(const QString& name, bool from_file);
    // The start-up chain: the configured skin, else the "default" folder, else the built-in
    // skin. Answers 0, 1 or 2 for the one that loaded, −1 when none did. Every failure is in
    // "skinfile.log".
    int load_startup_skin();
    QString skin_path_for(const QString& name, bool from_file) const;
    // A ".skin" file of the skins folder: unpacked into "SkinTemp" in the data folder, loaded,
    // and the folder removed again. 0 or −1 (the reasons are in "skinfile.log").
    int load_packed_skin(const QString& name);
    // A skin chosen by the user ("NAME" folder or "NAME.skin" file of the skins folder): loaded
    // and stored as the configured skin; on failure the configured skin comes back as at
    // start-up and the log lines of the attempt are shown. 0 or −1.
    int apply_skin_choice(const QString& name);
    // The name and kind of the skin now loaded.
    QString skin_name() const { return m_skin_name; }
    bool skin_from_file() const { return m_skin_from_file; }
    tcAP3Bench* ap_bench() const { return m_bench; }

    // --- state (for the screens, dialogs and tests) ----------------------------------------
    int conn_state() const { return m_state; }
    bool online_mode() const { return m_online; }
    // Status lines 1..3: text and flag.
    QString status_text(int line) const;
    int status_flag(int line) const;
    tcApIfaceN8* iface() const { return m_iface.get(); }
    tcMeterRecv* meter_recv() const { return m_meters.get(); }
    tcDeviceList* devices() const { return m_devices.get(); }
    tcControlGroupMain* main_group() const;
    // The screens and skin dialogs of the loaded skin, in creation order.
    std::vector<tcGUIBenchObject*> bench_objects() const;
    QMenu* popup_menu() const { return m_menu; }
    // The menu entry with that text, null when absent.
    QAction* menu_action(const QString& text) const;
    const tcApMessages::tsVersionInfo& version_info() const { return m_version; }
    // Number of meter messages handed to the screens; for tests and measurements.
    uint64_t meter_messages() const { return m_meter_count; }
    // --- link health, stale data, undo ------------------------------------------------------
    tcLinkHealth* link_health() const { return m_health.get(); }
    tcEditUndo* edit_undo() const { return m_undo; }
    // Fully on line: the processor answered and is not silent. Edits are taken only then.
    bool edits_allowed() const { return m_state == CONN_ONLINE; }
    bool meters_stalled() const { return m_meters_stalled; }
    // Whether the newest meter message came as a meters frame on the connection (the
    // processor's choice) rather than as a datagram to the meter port.
    bool meters_over_tcp() const;
    // What the link indicator and the Link Status dialog show now.
    tsLinkStatusView link_view() const;
    // The Link Status dialog while it is open (tests), else null.
    tcLinkStatusDlg* link_status_dialog() const { return m_link_dlg; }
    // The alarm rules as this window feeds them (tcApWidgetAlarms.cpp).
    tcAlarmWatch* alarm_watch() const { return m_alarm_watch; }
    // The analysis window (created at start-up; shown over "ANALYSIS_REGION" when the skin
    // has one). tcApWidgetAnalysis.cpp.
    tcAnalysis* analysis() const;

    // --- presets (tcApWidgetPresets.cpp) ----------------------------------------------------
    // The slot "Save..." proposes: the first slot not in use, else the first not locked; −1
    // when every slot is in use and locked.
    static int propose_save_slot(const std::function<tsPresetSummary(int slot)>& summary);
    // What the preset dialogs are handed: the slot table, the interface while on line, the
    // folders, options, clock, action log and the current-preset hand-over.
    tsPresetContext preset_context();
    tcPresetTransfer* preset_transfer() const { return m_transfer.get(); }
    // The open take dialog and library, null when none is open.
    tcPresetTakeDlg* take_dialog() const;
    CPresetsDlg* presets_dialog() const;
    // Makes summary the running preset's: status line, map announce.
    void set_current_summary(const tsPresetSummary& summary);
    // True when the running settings differ from the preset the processor reports as running
    // (what the modified colour of the preset line shows); false off line.
    bool running_settings_modified() const;

    // The access check of the passwords (asks for one when the class is locked); grants when
    // there are no application globals. tcApWidgetAccess.cpp.
    bool access_granted(int cls, int mode);
    // A button of the security screen (teSecurityAction) for a class.
    void security_action(int action, int cls);
    // The password entry dialog (not shown), its hide box following the "dialog_hide_pswd"
    // option; owned by this window until it is closed.
    tcPswdEntryDlg* make_pswd_entry(int kind, bool change_mode = false, quint32 expected = 0);
    // The login and keypad dialogs as "dialog_login_password.png", "dialog_password_change.png"
    // and "dialog_password_keypad.png" (for the screenshots run).
    bool render_access_dialogs(const QString& folder);
    // Checks a firmware image, asks, backs up every preset slot and downloads it with the
    // progress dialog (modal). 0 when the processor reported success. tcApWidgetFirmware.cpp.
    int firmware_download(const QString& path);
    // The download dialog while it runs, else null.
    tcFileDownloader* downloader() const;

    // A device chosen in the devices dialog: off line if on line, select it and take its
    // address, back on line; save the choice and show the name.
    void choose_device(const QString& name);

signals:
    void sig_exit_app();
    void sig_crc_check();
    void sig_connecting();
    void sig_connect();
    void sig_connect_accepted();
    void sig_connect_rejected();
    void sig_openiface_error(QString text);
    void sig_iface_connCB_post();
    void sig_disconnect();
    void sig_summary_changed();
    void sig_recv_version();
    void sig_recv_fpguiinfo();
    void sig_preset_pkg_install();
    void sig_startup_connect();
    void sig_new_events();
    void sig_ap_clock();
    void sig_send_gui_id();
    void sig_request_meters();
    void sig_ptree_change();
    void sig_set_analysis(int type, int dirty_src);
    void sig_focus_cgroup();
    void sig_focus_none();
    // A preset take was sent to the processor: the running settings were replaced (the undo
    // history is cleared).
    void sig_preset_taken();
    // The connection state changed (tests and the status displays follow it).
    void sig_state_changed(int state);
    // The first frame painted while on line (start-up measurements).
    void sig_online_painted();
    // A meter message has been shown (the meters and the analysis have it).
    void sig_meters_processed();

public slots:
    void slot_exitMenu();
    void slot_minimize();
    void slot_pos_rt(QPoint point);
    void slot_pos_lt(QPoint point);
    void slot_about();
    void slot_gui_settings_dirty(int channel);
    void slot_map_settings_dirty(int channel);
    void slot_gui_globals_dirty();
    void slot_map_globals_dirty();
    void slot_openiface_error(QString text);
    void slot_version_dlg();
    void slot_swup_dlg();
    void slot_do_lbn_left();
    void slot_do_lbn_right();
    void slot_pset_take();
    void slot_pset_save();
    void slot_preset_dlg();
    // Every valid slot into one package chosen by the user (the library's entry does the same).
    void slot_back_up_all_slots();
    void slot_device_dlg();
    void slot_choose_skin();
    void slot_setnic();
    void slot_gui_scale();
    void slot_iface_connCB_post();
    void slot_connecting();
    void slot_connect();
    void slot_disconnect();
    void slot_connect_rejected();
    void slot_connect_accepted();
    void slot_menu_on_line();
    void slot_meter_timer();
    void slot_animate_timer();
    void slot_ping_timer();
    void slot_crc_check();
    void slot_preset_pkg_install();
    void slot_startup_connect();
    void slot_send_gui_id();
    void slot_request_meters();
    void slot_sgmap_version_update(int channel, int version);
    void slot_set_analysis(int type, int dirty_src);
    void slot_show_folder_paths();
    void slot_processor_answered();
    // Opens "Link Status" (non-modal; a second call raises it).
    void slot_link_status();
    // An edit was refused because the processor is not fully on line.
    void slot_edit_refused();
    // Setup, "Alarm Thresholds...": the dialog, stored and applied when accepted.
    void slot_alarm_setup();

public:
    // The rows of the file paths dialog.
    std::vector<tcFilePathsDlg::tsRow> folder_rows() const;
    // Renders the About card and the application's dialogs into folder as
    // "dialog_<name>.png" (for the screenshots run); false when a file could not be written.
    bool render_dialogs(const QString& folder);
    // The scheduler's event dialogs and the clock dialog as "dialog_sched_week.png",
    // "dialog_sched_long.png" and "dialog_set_time.png".
    bool render_station_dialogs(const QString& folder);
    tcEventScheduler* scheduler() const { return m_scheduler.get(); }
    tcFMRadioRecorderGui* recorder() const { return m_recorder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // One meter message in state 3: clock, status, hand-off to the screens.
    virtual void process_meters(const uint8_t* msg, int length);
    // Applies the on-line flag: store and show it, drop the interface, connect when on.
    void apply_online(bool on);
    void set_state(int state);
    void set_status(int line, const QString& text, int flag);
    // Says that a function arrives with a later version.
    void not_available(const QString& what);
    // Loads the bench from a skin file path; 0 or −1 (logged).
    int load_bench(const QString& path);
    bool shutting_down() const;

private:
    static void iface_state_cb(void* user, int state);
    void build_menu();
    // The Setup entry of the question before a take over unsaved edits.
    void add_take_option(QMenu* setup);
    // The live settings' CRCs differ from those of summary (the follow-group CRC counts only
    // while "FOLLOW FLAGS" holds a group).
    bool differs_from(const tsPresetSummary& summary) const;
    // The save dialog of "Save...", run modally; true when a save was made.
    bool save_running_modal(QWidget* parent);
    void make_connections();
    void create_screens(tcAP3Bench& bench);
    // What the screens read from and hand back to the application.
    tsScreenContext screen_context();
    void connect_bench_object(tcGUIBenchObject* obj);
    // Command-line device (added when new, on line at once) or the stored one.
    void select_startup_device();
    void create_iface();
    // Station services (tcApWidgetStation.cpp): the event scheduler and the receiver
    // recorder, their part of the screens' context, and the link to a new interface.
    void create_station();
    void station_context(tsScreenContext& ctx);
    void link_station();
    void delete_iface();
    void clear_version();
    void stop_timers();
    void log_skin(const QString& line) const;
    void create_analysis();
    // Places the analysis window on the skin's region (scaled), or hides it without one.
    void place_analysis();
    // Every meter tick: silence, stalled meters, the indicator and the stale look.
    void watch_link();
    // The alarm rules: made with the window, fed every meter tick (tcApWidgetAlarms.cpp).
    void create_alarms();
    void watch_alarms();
    // The link as the rules see it (tcStationAlarms::teLink).
    int alarm_link() const;
    void update_stale();
    // Status line 1 after an incorrect-device reply: "Wrong device: <its text>".
    QString wrong_device_text() const;
    int link_level() const;

    tcAP3Bench* m_bench = nullptr; // owned through tcGQGuiWidget::take_bench()
    std::unique_ptr<tcApIfaceN8> m_iface;
    std::unique_ptr<tcMeterRecv> m_meters;
    std::unique_ptr<tcDeviceList> m_devices;
    // The grab and push waits; every interface created reports to it.
    std::unique_ptr<tcPresetTransfer> m_transfer = std::make_unique<tcPresetTransfer>();
    QPointer<tcPresetTakeDlg> m_take_dlg;
    QPointer<CPresetsDlg> m_presets_dlg;
    QMenu* m_menu = nullptr;
    QAction* m_online_action = nullptr;
    std::vector<QTimer*> m_timers; // meter, animate, ping, CRC
    std::vector<QPointer<tcGUIBenchObject>> m_bench_objects;
    QPointer<tcControlGroupMain> m_main_group;
    QPointer<tcAnalysis> m_analysis;

    uint16_t m_port = 0;
    tcMeterRecv::tsConfig m_meter_cfg;
    int m_state = CONN_INITIAL;
    bool m_online = false;
    bool m_closing = false;
    bool m_online_painted = false;
    QString m_status_text[3];
    int m_status_flag[3] = {0, 0, 0};
    tcApMessages::tsVersionInfo m_version;
    QString m_skin_name;
    bool m_skin_from_file = true;
    std::array<uint8_t, 1168> m_meter_buf{};
    uint64_t m_meter_count = 0;
    bool m_meters_on_arrival = false;
    void take_meters();

    std::function<uint32_t()> m_clock;
    std::unique_ptr<tcLinkHealth> m_health;
    std::unique_ptr<tcEventScheduler> m_scheduler;
    // Event entries, firmware acks and reported ids from the receive thread, bounded.
    std::unique_ptr<tcLinkHandoffs> m_handoffs;
    // A child of this window.
    tcFMRadioRecorderGui* m_recorder = nullptr;
    tcEditUndo* m_undo = nullptr; // child object
    const tcLinkPeers* m_link_peers = nullptr;
    QPointer<tcLinkStatusDlg> m_link_dlg;
    tcAlarmWatch* m_alarm_watch = nullptr; // child object
    QPointer<tcFileDownloader> m_downloader;
    bool m_tcp_up = false;
    bool m_answered = false; // the processor answered on this connection
    bool m_refused = false;  // access was refused on this connection
    // The other product's own text after an incorrect-device reply on this connection.
    QString m_wrong_device;
    bool m_meters_stalled = true;
    bool m_notice = false; // the edit-refused notice is on status line 3
    QString m_notice_saved;
    int m_notice_saved_flag = 0;
    uint32_t m_state_since = 0;
    uint32_t m_tcp_since = 0;
};

class AP3Widget : public tcApWidget {
    Q_OBJECT
public:
    explicit AP3Widget(QWidget* parent = nullptr);
    ~AP3Widget() override;

    // Adds the settings-to-GUI map: installed if missing, loaded once; a failed load is
    // reported once, after the window is up, and the tweekers stay empty.
    void startup(const QStringList& args) override;

    // The text of the box shown when the map cannot be loaded.
    static QString map_error_text(const QString& log_path);
};
