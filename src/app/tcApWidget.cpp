/*
 * Runs the main window: it hosts the skinned bench, owns the connection to the processor and
 * carries data between the two. startup() builds the menu, the undo door, the meter receiver, the
 * device list and four timers, then queues the first connection attempt. apply_online() creates or
 * deletes the interface, whose receive thread reports back by queued signals; the slots turn these
 * into three status lines and a connection state. Being in CONN_ONLINE is what lets meters,
 * version requests and the preset comparison run. Screens come from a factory callback and reach
 * the application through a context of lambdas. Shutdown stops the timers, then the interface,
 * then the meter receiver.
 */
#include "tcApWidget.h"

#include "tcAPBench.h"
#include "tcAccessControl.h"
#include "tcActionLog.h"
#include "tcAlarmSetupDlg.h"
#include "tcAlarmWatch.h"
#include "tcAnalysis.h"
#include "tcAnalysisControls.h"
#include "tcApIfaceN8.h"
#include "tcApLogger.h"
#include "tcAppGlobal.h"
#include "tcControlGroupMain.h"
#include "tcControlGroupSystem.h"
#include "tcDeviceEditDlg.h"
#include "tcDeviceList.h"
#include "tcDevicesDlg.h"
#include "tcEditOptions.h"
#include "tcEditUndo.h"
#include "tcFileDownloader.h"
#include "tcFilePathsDlg.h"
#include "tcGSVmap.h"
#include "tcGUIBenchObject.h"
#include "tcGlobals.h"
#include "tcGuiGuiIface.h"
#include "tcGuiMeter.h"
#include "tcGuiScaleDlg.h"
#include "tcLbnOpener.h"
#include "tcLinkHandoffs.h"
#include "tcLinkHealth.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcLocatorOpener.h"
#include "tcMeterRecv.h"
#include "tcNICSelectDlg.h"
#include "tcNetConfigDlg.h"
#include "tcRDSCntrlr.h"
#include "tcScreenAccess.h"
#include "tcScreenFactory.h"
#include "tcSettings.h"
#include "tcSgMaps.h"
#include "tcSkinDlg.h"
#include "tcSplash.h"
#include "tcThread.h"
#include "tcTick.h"
#include "tcTouchy.h"
#include "tcVStyle.h"
#include "tcVersion.h"
#include "tcVersionDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Ids of the two password globals. slot_gui_globals_dirty() compares reported ids with them to
// announce a password change.
constexpr uint16_t GLOBAL_PROC_PSWD = 0x0400;
constexpr uint16_t GLOBAL_OUTP_PSWD = 0x0401;
// Mask for the low six follow flags. If one of them is set, the follow CRC also counts when
// settings are compared with their preset.
constexpr uint32_t FOLLOW_GROUP_BITS = 0x3F;

// Reads four bytes, lowest first, whatever the alignment of p or the byte order of the host: 78 56
// 34 12 (hex) gives 0x12345678.
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

// Sets up what must exist before a skin loads or a link starts. The menu, undo history, meter
// receiver and timers wait for startup(), so callbacks installed here have to cope with their
// absence.
tcApWidget::tcApWidget(QWidget* parent) : tcGQGuiWidget(new tcAP3Bench, parent) {
    take_bench();
    // Screen readers and automation see the skinned controls (before the window is asked).
    tcScreenAccess::install();
    // The cast holds because the constructor handed a tcAP3Bench to the base class.
    m_bench = static_cast<tcAP3Bench*>(bench());
    // State ages, link times and undo steps are read through this pointer, so they share one
    // clock.
    m_clock = &tc_tick_ms;
    m_health = std::make_unique<tcLinkHealth>();
    create_alarms();
    create_station();
    tcLinkHandoffs::tsSinks sinks;
    // The sinks look up m_scheduler, m_downloader and m_undo when they are called, not now. The
    // last two may be null at that moment: m_undo is made in startup(), and only if there is a
    // settings map.
    sinks.events_empty = [this] { m_scheduler->empty_notice(); };
    sinks.event = [this](const tcApMessages::tsEventEntry& e, bool first, bool last) {
        m_scheduler->receive(e, first, last);
    };
    sinks.ack = [this](int block, int count, int status, const QByteArray& text) {
        if (m_downloader)
            m_downloader->process_ack(uint16_t(block), uint16_t(count), uint16_t(status),
                                      text.constData());
    };
    sinks.reported = [this](const std::vector<uint16_t>& ids, bool global) {
        if (m_undo)
            m_undo->values_reported(ids, global);
    };
    m_handoffs = std::make_unique<tcLinkHandoffs>(std::move(sinks));
    // Nothing is known until the processor answers: values and meters start stale.
    m_bench->set_stale(true, true);
    m_bench->set_edit_refused_hook([this] { slot_edit_refused(); });
    // The meters strip draws up to eight bars per meter.
    tcGuiMeter::set_max_chans(8);
    tcTouchy::set_colour_source(m_bench);
    // These texts are kept here until a main screen exists to show them; create_screens() then
    // passes on whatever is current.
    m_status_text[0] = "OffLine ";
    m_status_text[1] = "--------";
    m_status_text[2] = "--------";
    // Closing the window must not delete the object: its owner does that, and the destructor runs
    // the shutdown steps once more.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The skin log lives with the user's data, never in the folder the program started in.
    const tcAppGlobal* g = app_global();
    m_bench->set_log_path(g ? QDir(g->data_dir()).filePath("skinfile.log") : QString());
    // The bench asks for its screens through this callback, so they are built from the state at
    // that moment rather than the state in the constructor.
    m_bench->set_screen_factory([this](tcAP3Bench& b) { create_screens(b); });
    // The menu is built in startup(), so a right click before that finds none and does nothing.
    set_context_menu([this](QPoint global) {
        if (m_menu)
            m_menu->popup(global);
    });
    // Package installation runs once the event loop runs (the package issue fills it).
    connect(this, &tcApWidget::sig_preset_pkg_install, this, &tcApWidget::slot_preset_pkg_install,
            Qt::QueuedConnection);
    emit sig_preset_pkg_install();
}

// closeEvent() may have done these steps already. Repeating them is harmless here: stopping a
// stopped QTimer has no effect and delete_iface() returns at once when there is no interface.
tcApWidget::~tcApWidget() {
    m_closing = true;
    stop_timers();
    // The interface goes before the meter receiver stops and before the members are destroyed, as
    // it holds raw pointers to m_meters, m_transfer and m_health.
    delete_iface();
    if (m_meters)
        m_meters->stop();
}

// A missing application object counts as shutting down, so code gated on this neither connects nor
// sends without one.
bool tcApWidget::shutting_down() const {
    const tcAppGlobal* g = app_global();
    return m_closing || !g || g->shutting_down();
}

// --- start-up -----------------------------------------------------------------------------

void tcApWidget::startup(const QStringList& /*args*/) {
    // The application object may be absent. Undo, options and the device list are then skipped,
    // while the menu, the meter receiver and the timers are still set up.
    tcAppGlobal* g = app_global();
    setWindowTitle(WINDOW_TITLE);
    setWindowIcon(QIcon(":/Resources/tarven_vee.png"));
    clear_version();
    if (g) {
        const uint8_t zero[6] = {};
        g->set_coproc_mac(zero);
        m_bench->set_scale(g->options().scale_x, g->options().scale_y);
        // The styles take a single factor, so the smaller one is used: a window scaled 1.5 by 1.25
        // gets its styles at 1.25.
        tcVStyle::set_scale(std::min(g->options().scale_x, g->options().scale_y));
    }
    // Must come before the undo block, which adds its entries to m_menu.
    build_menu();
    if (g && g->gsv_map()) {
        // The undo object has to exist before a skin creates its screens. create_screens() picks
        // the undo door or the bare map at that moment and connects the undo buttons only if
        // m_undo is set.
        m_undo = new tcEditUndo(*g->gsv_map(), this);
        // The lambda reads m_clock at each call, so a clock exchanged later reaches the undo
        // history too.
        m_undo->set_clock([this] { return m_clock(); });
        m_undo->door().set_guard([this] { return edits_allowed(); });
        // The bench's own refusal hook ends in the same slot, so a refused edit is handled alike
        // whether the bench or the door turned it down.
        m_undo->door().set_refused_hook([this] { slot_edit_refused(); });
        m_undo->add_menu_entries(m_menu);
        // The main screen is looked up at each change, because loading another skin replaces it.
        // create_screens() sets the same two buttons for a new screen.
        connect(m_undo, &tcEditUndo::sig_changed, this, [this] {
            if (m_main_group)
                m_main_group->set_undo_enabled(m_undo->history().can_undo(),
                                               m_undo->history().can_redo());
        });
        // A taken preset replaces the settings the recorded steps refer to, so the history is
        // cleared rather than replayed over it.
        connect(this, &tcApWidget::sig_preset_taken, m_undo, &tcEditUndo::slot_clear);
    }
    // Must precede the emit at the end of this method: the queued link from sig_startup_connect to
    // its slot is made in here.
    make_connections();
    for (int line = 1; line <= 3; ++line)
        set_status(line, m_status_text[line - 1], 0);

    // Called on the receiving thread: the message is taken on the GUI thread.
    auto arrived = [](void* user) {
        // The lambda captures nothing so that it can serve as a plain callback, and the widget
        // comes back through user. As w is also the context of the queued call, Qt drops the call
        // if the widget is destroyed first.
        auto* w = static_cast<tcApWidget*>(user);
        QMetaObject::invokeMethod(
            w, [w] { w->take_meters(); }, Qt::QueuedConnection);
    };
    // Without m_meters_on_arrival the messages are fetched by the meter timer alone. With it they
    // are also taken as they arrive, and the timer goes on polling.
    m_meters = m_meters_on_arrival ? std::make_unique<tcMeterRecv>(m_meter_cfg, arrived, this)
                                   : std::make_unique<tcMeterRecv>(m_meter_cfg);
    m_meters->set_health(m_health.get());
    create_analysis();
    set_state(CONN_INITIAL);

    if (g) {
        tcEditOptions::apply(g->options());
        // The stored start-up options the skin engine works with.
        tsSkinOptions skin = tcBench::options();
        skin.knombo_timeout_ms = g->options().knombo_timeout_ms;
        skin.debug_text = g->options().debug_skin_text;
        // The options were copied first and two fields changed, so the other skin options keep
        // their values.
        tcBench::set_options(skin);
        // The Link Status dialog lists the GUIs heard on the group and the channel's figures.
        if (!m_link_peers)
            m_link_peers = g->gui_gui();
        m_devices = std::make_unique<tcDeviceList>(g->map_dir());
        // Set before load() and the start-up selection, so that a processor type announced by
        // either one reaches the application object.
        m_devices->set_type_sink([](int type) {
            if (tcAppGlobal* gg = app_global())
                gg->set_proc_type(type);
        });
        m_devices->load();
        select_startup_device();
    }

    // The two arrays run in parallel: periods[i] is the interval of handlers[i]. A new timer needs
    // an entry in both and a higher loop bound.
    const int periods[] = {METER_MS, ANIMATE_MS, PING_MS, CRC_MS};
    void (tcApWidget::*handlers[])() = {&tcApWidget::slot_meter_timer,
                                        &tcApWidget::slot_animate_timer,
                                        &tcApWidget::slot_ping_timer, &tcApWidget::slot_crc_check};
    for (int i = 0; i < 4; ++i) {
        auto* t = new QTimer(this);
        t->setInterval(periods[i]);
        connect(t, &QTimer::timeout, this, handlers[i]);
        t->start();
        // The timers are children of the widget and are deleted with it; this list serves
        // stop_timers() only.
        m_timers.push_back(t);
    }
    // The slot is connected queued, so the attempt starts after startup() has returned and the
    // event loop runs. A skin should be loaded by then, because apply_online() makes no connection
    // while the bench has no background.
    emit sig_startup_connect();
}

// A device named by the start-up option wins and forces on-line mode. Otherwise the stored device
// and the stored mode apply. Needs the application object and a loaded device list.
void tcApWidget::select_startup_device() {
    tcAppGlobal* g = app_global();
    const QString devname = g->devname_option();
    if (!devname.isEmpty()) {
        // Another case of a listed name is that device: the list counts them as one name.
        tsDevice* rec = m_devices->find_any_case(devname);
        // This address counts for a name the list does not hold. For a listed device it is
        // replaced below by the address in the record.
        QString address = g->devip_option();
        if (!rec) {
            tsDevice d;
            d.name = devname;
            if (!address.isEmpty())
                d.ip_addr = address;
            const int rc = m_devices->add(d);
            // A failed write is handled like success: the record is looked up in the list either
            // way. Should find() return nothing, the name is still shown and the address option is
            // used by itself.
            if (rc == tcDeviceList::DEV_OK || rc == tcDeviceList::DEV_WRITE_FAILED) {
                rec = m_devices->find(d.name);
            } else {
                qWarning().noquote() << "Device" << devname << "cannot be stored (" << rc
                                     << "); it is used for this run only";
                // The device could not be added, for example because the list refused its name, so
                // it is selected without being stored.
                rec = m_devices->select_for_run(d);
            }
        }
        if (rec) {
            if (rec != m_devices->selected())
                m_devices->select(rec->name);
            address = rec->ip_addr;
        }
        if (!address.isEmpty())
            g->set_coproc_address(address);
        set_status(2, rec ? rec->name : devname, 0);
        // Naming a device is a request to connect, so the stored on-line mode is overruled.
        m_online = true;
        g->set_online(true);
        return;
    }
    // If the stored name is no longer in the list, the address is left as it was, but the name
    // still appears on the status line.
    const QString name = g->options().device_name;
    if (tsDevice* rec = m_devices->select(name))
        g->set_coproc_address(rec->ip_addr);
    set_status(2, name, 0);
    m_online = g->options().online;
}

// menu_action() finds entries by the exact texts used here, so changing a text also changes what
// its callers must ask for.
void tcApWidget::build_menu() {
    m_menu = new QMenu(this);
    m_menu->setStyleSheet(tcVStyle::menu());
    tcAppGlobal* g = app_global();
    QMenu* view = m_menu->addMenu("View");
    connect(view->addAction("About..."), &QAction::triggered, this, &tcApWidget::slot_about);
    connect(view->addAction("File Paths..."), &QAction::triggered, this,
            &tcApWidget::slot_show_folder_paths);
    // Exit emits a signal whose slot is connected queued, so the windows close after the menu has
    // finished handling the click.
    connect(view->addAction("Exit"), &QAction::triggered, this, &tcApWidget::sig_exit_app);

    QMenu* setup = m_menu->addMenu("Setup");
    connect(setup->addAction("Set NIC..."), &QAction::triggered, this, &tcApWidget::slot_setnic);
    // The flags are read once, while the menu is built; a change later on neither adds nor removes
    // the entry.
    if (g && (g->factory_guru() || g->factory_torvex() || g->factory_tech()))
        connect(setup->addAction("Choose Skin..."), &QAction::triggered, this,
                &tcApWidget::slot_choose_skin);
    connect(setup->addAction("GUI Size..."), &QAction::triggered, this,
            &tcApWidget::slot_gui_scale);
    connect(setup->addAction("Alarm Thresholds..."), &QAction::triggered, this,
            &tcApWidget::slot_alarm_setup);
    setup->addSeparator();
    tcEditOptions::add_menu_entries(setup);
    add_take_option(setup);

    QMenu* hw = m_menu->addMenu("Hardware");
    connect(hw->addAction("Devices..."), &QAction::triggered, this, &tcApWidget::slot_device_dlg);
    // The test tone's control lives on a page of MPX / OUTPUT; this is where one looks for it.
    connect(hw->addAction(TEST_TONE_ENTRY), &QAction::triggered, this, [this] {
        if (m_main_group)
            m_main_group->show_test_tone();
    });
    // Qt flips the tick by itself on a click. apply_online() then sets it to the mode in force,
    // which matters when the change came from elsewhere.
    m_online_action = hw->addAction("On-Line Mode...");
    m_online_action->setCheckable(true);
    connect(m_online_action, &QAction::triggered, this, &tcApWidget::slot_menu_on_line);
    connect(hw->addAction("Version..."), &QAction::triggered, this, &tcApWidget::slot_version_dlg);
    connect(hw->addAction("Update Co-Processor..."), &QAction::triggered, this,
            &tcApWidget::slot_swup_dlg);
    connect(hw->addAction("Update Left Front Panel..."), &QAction::triggered, this,
            &tcApWidget::slot_do_lbn_left);
    connect(hw->addAction("Update Right Front Panel..."), &QAction::triggered, this,
            &tcApWidget::slot_do_lbn_right);

    QMenu* presets = m_menu->addMenu("Presets");
    connect(presets->addAction("Take..."), &QAction::triggered, this, &tcApWidget::slot_pset_take);
    connect(presets->addAction("Save..."), &QAction::triggered, this, &tcApWidget::slot_pset_save);
    connect(presets->addAction("Library..."), &QAction::triggered, this,
            &tcApWidget::slot_preset_dlg);
    connect(presets->addAction("Back Up All Slots..."), &QAction::triggered, this,
            &tcApWidget::slot_back_up_all_slots);
}

// Searches the submenus one level down and returns the first entry whose text matches exactly, or
// null. "About..." is found, "About" is not, and entries placed directly in the top menu are
// passed over.
QAction* tcApWidget::menu_action(const QString& text) const {
    if (!m_menu)
        return nullptr;
    for (QAction* top : m_menu->actions()) {
        if (!top->menu())
            continue;
        for (QAction* a : top->menu()->actions()) {
            if (a->text() == text)
                return a;
        }
    }
    return nullptr;
}

// Most links are queued for two reasons: signals may come from the interface's receive thread
// while the slots touch widgets, and a slot then runs after the code that emitted has finished.
void tcApWidget::make_connections() {
    tcAppGlobal* g = app_global();
    const auto q = Qt::QueuedConnection;
    if (g) {
        connect(g, &tcAppGlobal::sig_map_settings_dirty, this, &tcApWidget::slot_map_settings_dirty,
                q);
        connect(g, &tcAppGlobal::sig_gui_settings_dirty, this, &tcApWidget::slot_gui_settings_dirty,
                q);
        connect(g, &tcAppGlobal::sig_map_globals_dirty, this, &tcApWidget::slot_map_globals_dirty,
                q);
        connect(g, &tcAppGlobal::sig_gui_globals_dirty, this, &tcApWidget::slot_gui_globals_dirty,
                q);
        connect(g, &tcAppGlobal::sig_sgmap_version_update, this,
                &tcApWidget::slot_sgmap_version_update, q);
        // Direct, unlike its neighbours: the dialog runs inside the emit, so a screen calling
        // select_nic gets control back once the choice has been made.
        connect(g, &tcAppGlobal::sig_do_setnic, this, &tcApWidget::slot_setnic,
                Qt::DirectConnection);
        connect(g, &tcAppGlobal::sig_close_app, this, &tcApWidget::slot_exitMenu, q);
        // A password change or time-out may lock the screen in view.
        for (auto sig : {&tcAppGlobal::sig_proc_pswd_changed, &tcAppGlobal::sig_outp_pswd_changed,
                         &tcAppGlobal::sig_proc_pswd_timeout, &tcAppGlobal::sig_outp_pswd_timeout})
            connect(
                g, sig, this, [this] { m_bench->access_changed(); }, q);
        // Meters draw their levels only while the link is up.
        connect(
            g, &tcAppGlobal::sig_coproc_connect, this,
            [this](bool up) {
                m_bench->set_link_up(up);
                m_bench->coproc_connect(up);
            },
            q);
    }
    // iface_state_cb() emits several of these from the receive thread, and the queued links are
    // what bring them to the GUI thread.
    connect(this, &tcApWidget::sig_exit_app, this, &tcApWidget::slot_exitMenu, q);
    connect(this, &tcApWidget::sig_openiface_error, this, &tcApWidget::slot_openiface_error, q);
    connect(this, &tcApWidget::sig_connecting, this, &tcApWidget::slot_connecting, q);
    connect(this, &tcApWidget::sig_connect, this, &tcApWidget::slot_connect, q);
    connect(this, &tcApWidget::sig_connect_accepted, this, &tcApWidget::slot_connect_accepted, q);
    connect(this, &tcApWidget::sig_connect_rejected, this, &tcApWidget::slot_connect_rejected, q);
    connect(this, &tcApWidget::sig_iface_connCB_post, this, &tcApWidget::slot_iface_connCB_post, q);
    connect(this, &tcApWidget::sig_disconnect, this, &tcApWidget::slot_disconnect, q);
    connect(this, &tcApWidget::sig_crc_check, this, &tcApWidget::slot_crc_check, q);
    connect(this, &tcApWidget::sig_startup_connect, this, &tcApWidget::slot_startup_connect, q);
    connect(this, &tcApWidget::sig_send_gui_id, this, &tcApWidget::slot_send_gui_id, q);
    connect(this, &tcApWidget::sig_request_meters, this, &tcApWidget::slot_request_meters, q);
    connect(this, &tcApWidget::sig_set_analysis, this, &tcApWidget::slot_set_analysis, q);
    connect(this, &tcApWidget::sig_summary_changed, this, [this] { m_bench->summary_changed(); });
}

// --- skin and screens -----------------------------------------------------------------------

QString tcApWidget::skin_path_for(const QString& name, bool from_file) const {
    // A name that is not from a file is already a complete path. With the folder gp_skins,
    // "blue.xml" becomes gp_skins/blue.xml and "blue" becomes gp_skins/blue/skin.xml.
    if (!from_file)
        return name;
    const tcAppGlobal* g = app_global();
    const QString folder = g ? g->skin_dir() : QDir::current().filePath("gp_skins");
    if (name.endsWith(".xml", Qt::CaseInsensitive))
        return QDir(folder).filePath(name);
    return QDir(QDir(folder).filePath(name)).filePath("skin.xml");
}

// Writes to the debug output first, so the line is not lost when the log file cannot be opened.
void tcApWidget::log_skin(const QString& line) const {
    qWarning().noquote() << line;
    QFile f(m_bench->log_path());
    if (f.open(QIODevice::Append | QIODevice::Text))
        QTextStream(&f) << line << '\n';
}

// Returns 0 on success and -1 on failure. The remembered name and source change only after a
// successful load, so they keep naming the last skin that worked. Packed .skin files take their
// own path.
int tcApWidget::load_skin(const QString& name, bool from_file) {
    if (from_file && name.endsWith(".skin", Qt::CaseInsensitive))
        return load_packed_skin(name);
    const QString path = skin_path_for(name, from_file);
    // Checked before the bench is touched, so a missing file leaves the present skin in place.
    if (!QFileInfo::exists(path)) {
        log_skin(QString("ERROR: Skin file \"%1\" not found").arg(path));
        return -1;
    }
    if (load_bench(path) != 0)
        return -1;
    m_skin_name = name;
    m_skin_from_file = from_file;
    // The new skin may have another size or layout, so the analysis display is placed again.
    place_analysis();
    return 0;
}

int tcApWidget::load_bench(const QString& path) {
    m_bench->set_skin_path(path);
    // A load gives the window its size and flags, which hides a shown window.
    const bool shown = isVisible();
    const int rc = m_bench->load();
    // Done before the result is examined, so a failed load does not leave the window hidden
    // either.
    if (shown)
        show();
    if (rc != 0) {
        log_skin(QString("ERROR: Skin \"%1\" failed to load").arg(path));
        return -1;
    }
    // Dialogs opened from here on wear the skin's colours.
    tcVStyle::take_skin_colours(
        [this](const QString& name, QColor* c) { return m_bench->find_colour(name, c); });
    return 0;
}

// Tries the stored skin, then "default", then the built-in one. The result tells which was loaded:
// 0, 1 or 2 in that order, or -1 if all three failed.
int tcApWidget::load_startup_skin() {
    const tcAppGlobal* g = app_global();
    const QString name = g ? g->options().skin_name : QString("default");
    const bool from_file = g ? g->options().skin_file : true;
    if (load_skin(name, from_file) == 0)
        return 0;
    log_skin(QString("WARNING: Falling back to the skin \"default\""));
    if (load_skin("default", true) == 0)
        return 1;
    log_skin(QString("WARNING: Falling back to the built-in skin"));
    // Passing false makes skin_path_for() use the name as it is, so this last resort does not
    // depend on the skin folder.
    if (load_skin(BUILTIN_SKIN, false) == 0)
        return 2;
    return -1;
}

namespace {
// Needs six readable bytes. The values 0, 26, 255, 1, 2, 3 give "00:1A:FF:01:02:03".
QString mac_text(const uint8_t* m) {
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

// A front-panel computer as the processor's GUI table describes it.
tsScreenPeer peer_of(const tcAppGlobal& g, int kind) {
    // Returned with its defaults when the table has no entry for this kind.
    tsScreenPeer peer;
    tsGuiClient c;
    if (!g.gui_client(kind, &c))
        return peer;
    // The address is carried as a little-endian word of the bytes in network order.
    peer.ip = QString::asprintf("%u.%u.%u.%u", c.ipv4 & 0xFF, (c.ipv4 >> 8) & 0xFF,
                                (c.ipv4 >> 16) & 0xFF, c.ipv4 >> 24);
    peer.mac = mac_text(c.mac);
    peer.major = c.version_major;
    peer.minor = c.version_minor;
    peer.build = c.version_build;
    // strnlen stops at the end of the array, so a text that fills it without a closing zero is not
    // read past its end.
    peer.date = QString::fromLatin1(c.text1, int(strnlen(c.text1, sizeof c.text1)));
    peer.time = QString::fromLatin1(c.text2, int(strnlen(c.text2, sizeof c.text2)));
    return peer;
}
} // namespace

// Built anew each time screens are created. Most callbacks fetch app_global() when called instead
// of keeping the pointer, and fall back to a default if it has gone.
tsScreenContext tcApWidget::screen_context() {
    tsScreenContext ctx;
    tcAppGlobal* g = app_global();
    if (!g)
        return ctx;
    // Screens write through the door that refuses edits off line and records them for undo.
    ctx.map = m_undo ? static_cast<tcGSVmapBase*>(&m_undo->door()) : g->gsv_map();
    // A map that failed to load is left cleared: its tweekers still work, with 11 positions
    // and numeric texts.
    ctx.sg = g->sg_maps();
    // Null when there is no analysis, so a screen has to check it before use.
    ctx.analysis = m_analysis ? &m_analysis->controls() : nullptr;
    ctx.control_option = [] {
        const tcAppGlobal* gg = app_global();
        return gg ? gg->options().control : HOME_SCREEN;
    };
    ctx.set_control_option = [](int screen) {
        if (tcAppGlobal* gg = app_global())
            gg->set_control(screen);
    };
    ctx.event_log = g->event_log();
    ctx.rds = g->rds();
    ctx.access_check = [this](int cls, int mode) { return access_granted(cls, mode); };
    ctx.class_locked = [](int cls) {
        const tcAppGlobal* gg = app_global();
        return gg && gg->access() && gg->access()->class_locked(cls);
    };
    ctx.has_password = [](int cls) {
        const tcAppGlobal* gg = app_global();
        return gg && gg->access() && gg->access()->has_password(cls);
    };
    ctx.security_action = [this](int action, int cls) { security_action(action, cls); };
    station_context(ctx);
    ctx.set_online_option = [](bool on) {
        if (tcAppGlobal* gg = app_global())
            gg->set_online(on);
    };
    // Copies the version as it stands at the call. After a disconnect, which clears m_version,
    // screens therefore get the default values.
    ctx.proc_version = [this] {
        tsScreenProcVersion v;
        v.major = m_version.major;
        v.minor = m_version.minor;
        v.build = m_version.build;
        for (int i = 0; i < 3; ++i)
            v.text[i] = QString::fromLatin1(m_version.text[i]);
        v.boot_major = m_version.boot_major;
        v.boot_minor = m_version.boot_minor;
        v.boot_u32 = m_version.boot_u32;
        v.boot_u16 = m_version.boot_u16;
        return v;
    };
    ctx.net_info = [] {
        tsScreenNetInfo info;
        const tcAppGlobal* gg = app_global();
        if (!gg)
            return info;
        info.coproc.ip = gg->coproc_address();
        info.coproc.mac = mac_text(gg->coproc_mac().data());
        // Kind 0 is the left front panel and kind 1 the right one.
        info.left = peer_of(*gg, 0);
        info.right = peer_of(*gg, 1);
        return info;
    };
    // Counts the front panels heard from and finds the age of the latest message. If the left
    // panel has peers aged 900 and 300 ms and the right one has a peer aged 500 ms, the result is
    // 2 panels and 300 ms.
    ctx.panels_heard = [] {
        tsScreenPanelsHeard heard;
        const tcAppGlobal* gg = app_global();
        if (!gg || !gg->gui_gui())
            return heard;
        // A front panel is known by the MAC the processor reports for it in its GUI table.
        std::vector<std::array<uint8_t, 6>> panels;
        for (int kind : {0, 1}) {
            tsGuiClient c;
            std::array<uint8_t, 6> mac{};
            if (gg->gui_client(kind, &c)) {
                std::memcpy(mac.data(), c.mac, mac.size());
                // A panel whose MAC is still all zeros has not been identified, and keeping it
                // would let it match peers with an unset MAC.
                if (mac != std::array<uint8_t, 6>{})
                    panels.push_back(mac);
            }
        }
        const std::vector<tsGuiGuiPeer> peers = gg->gui_gui()->peers();
        for (const auto& mac : panels) {
            bool seen = false;
            for (const tsGuiGuiPeer& p : peers) {
                if (p.mac != mac)
                    continue;
                // The first match has to be stored as it is: newest_age_ms holds no measured age
                // yet, and taking the minimum could keep its initial value.
                const bool first = !heard.heard && !seen;
                heard.newest_age_ms = first ? p.age_ms : std::min(heard.newest_age_ms, p.age_ms);
                seen = true;
            }
            // The flag makes a panel count once, however many peer records carry its MAC.
            heard.heard += seen ? 1 : 0;
        }
        return heard;
    };
    ctx.nic_address = [] {
        const tcAppGlobal* gg = app_global();
        return gg ? gg->nic_address() : QString();
    };
    ctx.proc_clock = [] {
        const tcAppGlobal* gg = app_global();
        return gg ? gg->proc_clock().time : tsScreenClock();
    };
    ctx.app_version_major = N8_VERSION_MAJOR;
    ctx.app_version_minor = N8_VERSION_MINOR;
    ctx.app_version_build = N8_VERSION_BUILD;
    ctx.app_build_date = QString::fromLatin1(n8_build_date());
    ctx.app_build_time = QString::fromLatin1(n8_build_time());
    ctx.knombo_timeout_ms = [] {
        const tcAppGlobal* gg = app_global();
        return gg ? gg->options().knombo_timeout_ms : 10000;
    };
    ctx.set_knombo_timeout = [](int ms) {
        if (tcAppGlobal* gg = app_global())
            gg->set_knombo_timeout(ms);
        // Knombos read the preview time-out from the bench options.
        tsSkinOptions opts = tcBench::options();
        opts.knombo_timeout_ms = ms;
        tcBench::set_options(opts);
    };
    // The link to slot_setnic() is direct, so the dialog has closed when this callback returns.
    ctx.select_nic = [] {
        if (tcAppGlobal* gg = app_global())
            emit gg->sig_do_setnic();
    };
    return ctx;
}

void tcApWidget::create_screens(tcAP3Bench& bench) {
    tcAppGlobal* g = app_global();
    // Forgets the pointers to the previous skin's screens before the new ones are added.
    m_bench_objects.clear();
    // The leading :: selects the free function that builds the screens; without it the name would
    // mean this method.
    for (tcGUIBenchObject* obj : ::create_screens(bench, screen_context())) {
        m_bench_objects.emplace_back(obj);
        connect_bench_object(obj);
        if (auto* main = qobject_cast<tcControlGroupMain*>(obj)) {
            m_main_group = main;
            // A new main screen knows nothing of alarms already raised, so the current banner is
            // handed over at once.
            main->set_alarm_banner(m_alarm_watch->banner_text());
        }
        if (auto* sys = qobject_cast<tcControlGroupSystem*>(obj)) {
            connect(this, &tcApWidget::sig_recv_version, sys,
                    &tcControlGroupSystem::slot_recv_version);
            connect(this, &tcApWidget::sig_recv_fpguiinfo, sys,
                    &tcControlGroupSystem::slot_recv_netinfo);
            if (g) {
                connect(g, &tcAppGlobal::sig_netinfo_changed, sys,
                        &tcControlGroupSystem::slot_recv_netinfo, Qt::QueuedConnection);
                connect(g, &tcAppGlobal::sig_nic_changed, sys,
                        &tcControlGroupSystem::slot_nic_changed, Qt::QueuedConnection);
            }
        }
    }
    // The new main screen shows the current status lines and on-line flag.
    for (int line = 1; line <= 3; ++line)
        set_status(line, m_status_text[line - 1], m_status_flag[line - 1]);
    if (m_main_group) {
        // This state lives in the widget, not in the screen, so it survives a change of skin and
        // is shown again here.
        m_main_group->set_online_check(m_online);
        m_main_group->set_link_level(link_level());
        if (m_undo)
            m_main_group->set_undo_enabled(m_undo->history().can_undo(),
                                           m_undo->history().can_redo());
    }
}

// Joins the buttons of one screen to the window's slots. The links are direct on the GUI thread,
// except that sig_set_analysis goes on through this widget's own signal, whose slot is queued.
void tcApWidget::connect_bench_object(tcGUIBenchObject* obj) {
    connect(obj, &tcGUIBenchObject::sig_exit_app, this, &tcApWidget::slot_exitMenu);
    connect(obj, &tcGUIBenchObject::sig_about, this, &tcApWidget::slot_about);
    connect(obj, &tcGUIBenchObject::sig_pset_take, this, &tcApWidget::slot_pset_take);
    connect(obj, &tcGUIBenchObject::sig_choose_skin, this, &tcApWidget::slot_choose_skin);
    connect(obj, &tcGUIBenchObject::sig_device_dlg, this, &tcApWidget::slot_device_dlg);
    connect(obj, &tcGUIBenchObject::sig_set_analysis, this, &tcApWidget::sig_set_analysis);
    connect(obj, &tcGUIBenchObject::sig_pset_save, this, &tcApWidget::slot_pset_save);
    connect(obj, &tcGUIBenchObject::sig_online, this, &tcApWidget::slot_menu_on_line);
    connect(obj, &tcGUIBenchObject::sig_minimize, this, &tcApWidget::slot_minimize);
    connect(obj, &tcGUIBenchObject::sig_pos_lt, this, &tcApWidget::slot_pos_lt);
    connect(obj, &tcGUIBenchObject::sig_pos_rt, this, &tcApWidget::slot_pos_rt);
    connect(obj, &tcGUIBenchObject::sig_pset_dlg, this, &tcApWidget::slot_preset_dlg);
    connect(obj, &tcGUIBenchObject::sig_link_status, this, &tcApWidget::slot_link_status);
    // Tested once for each screen: one created before the undo object would stay without working
    // undo and redo buttons.
    if (m_undo) {
        connect(obj, &tcGUIBenchObject::sig_undo, m_undo, &tcEditUndo::slot_undo);
        connect(obj, &tcGUIBenchObject::sig_redo, m_undo, &tcEditUndo::slot_redo);
    }
}

tcControlGroupMain* tcApWidget::main_group() const {
    return m_main_group.data();
}

// Screens may be deleted elsewhere. QPointer turns null when that happens, so the result holds
// living objects only.
std::vector<tcGUIBenchObject*> tcApWidget::bench_objects() const {
    std::vector<tcGUIBenchObject*> out;
    for (const QPointer<tcGUIBenchObject>& o : m_bench_objects) {
        if (o)
            out.push_back(o.data());
    }
    return out;
}

// --- status and state -----------------------------------------------------------------------

QString tcApWidget::status_text(int line) const {
    // Lines are numbered from 1 to 3; other numbers give an empty text.
    return line >= 1 && line <= 3 ? m_status_text[line - 1] : QString();
}

int tcApWidget::status_flag(int line) const {
    return line >= 1 && line <= 3 ? m_status_flag[line - 1] : 0;
}

void tcApWidget::set_status(int line, const QString& text, int flag) {
    if (line < 1 || line > 3)
        return;
    m_status_text[line - 1] = text;
    m_status_flag[line - 1] = flag;
    tcControlGroupMain* main = m_main_group.data();
    if (!main)
        return;
    switch (line) {
    case 1:
        main->set_online_text(text, flag);
        break;
    case 2:
        main->set_device_text(text);
        break;
    default:
        main->set_preset_text(text, flag);
        break;
    }
}

void tcApWidget::set_state(int state) {
    // Repeating a state does not restart its age. slot_connecting() may report CONN_TRYING again
    // after apply_online() has set it, and m_state_since must keep the time of the first.
    if (m_state == state)
        return;
    m_state = state;
    m_state_since = m_clock();
    update_stale();
    emit sig_state_changed(state);
}

void tcApWidget::clear_version() {
    m_version = tcApMessages::tsVersionInfo();
}

// --- on-line mode and the processor interface -------------------------------------------------

void tcApWidget::apply_online(bool on) {
    // The member, the menu tick, the screen's check and the stored option change together, so they
    // cannot show different modes.
    m_online = on;
    if (m_online_action)
        m_online_action->setChecked(on);
    if (m_main_group)
        m_main_group->set_online_check(on);
    if (tcAppGlobal* g = app_global())
        g->set_online(on);
    // An existing interface is not reused. slot_disconnect() clears what belonged to the old link
    // and writes "Offline", so it has to run before the new status is set below.
    if (m_iface) {
        delete_iface();
        slot_disconnect();
    }
    // If the bench has no background or the program is closing, the mode is remembered as on but
    // no connection is tried.
    if (on && m_bench->background() && !shutting_down()) {
        set_status(1, "Trying..", 2);
        set_state(CONN_TRYING);
        create_iface();
    } else if (!on) {
        set_status(1, "Offline", 0);
        set_state(CONN_OFFLINE);
    }
}

// An explicit m_port comes first, then the port of the selected device, then the default. Zero in
// m_port means that none was set.
uint16_t tcApWidget::coproc_port() const {
    if (m_port)
        return m_port;
    const tsDevice* dev = m_devices ? m_devices->selected() : nullptr;
    return uint16_t(dev ? dev->port : tsDevice::DEFAULT_PORT);
}

// Creates the interface for the current address and port, wires it up and starts it last. Callers
// set the address beforehand and have removed the previous interface.
void tcApWidget::create_iface() {
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    const QByteArray address = g->coproc_address().toLatin1();
    m_iface = std::make_unique<tcApIfaceN8>(*g, address.constData(), coproc_port(), this,
                                            &tcApWidget::iface_state_cb);
    tcApIfaceN8* i = m_iface.get();
    // These are raw pointers, so the receiver, the waits and the health record must outlive the
    // interface.
    i->set_meter_receiver(m_meters.get());
    i->set_preset_waits(m_transfer.get());
    i->set_link_health(m_health.get());
    link_station();
    if (m_undo) {
        tcEditUndo* undo = m_undo;
        // The handler keeps this pointer, so m_handoffs must outlive the interface too. The
        // destructor ensures it by deleting the interface before members are destroyed.
        tcLinkHandoffs* h = m_handoffs.get();
        i->set_values_reported_handler(
            [h](const std::vector<uint16_t>& ids, bool global) { h->reported(ids, global); });
        // The network data carries the MAC: another box at the same address ends the history.
        connect(
            i, &tcApIface::sig_netinfo_changed, undo,
            [undo] {
                if (tcAppGlobal* gg = app_global())
                    undo->processor_mac(mac_text(gg->coproc_mac().data()));
            },
            Qt::QueuedConnection);
    }
    const auto q = Qt::QueuedConnection;
    // The signals are forwarded queued and are queued again on their way to the slots. By then the
    // interface may have been deleted, which is why those slots test m_iface first.
    connect(i, &tcApIface::sig_connect_accepted, this, &tcApWidget::sig_connect_accepted, q);
    connect(i, &tcApIface::sig_connect_rejected, this, &tcApWidget::sig_connect_rejected, q);
    connect(i, &tcApIface::sig_openiface_error, this, &tcApWidget::sig_openiface_error, q);
    // The link says what answered, rather than falling silent as "No reply".
    connect(
        i, &tcApIface::sig_wrong_device, this,
        [this](const QString& product) {
            if (!m_iface)
                return;
            // Kept so that the text can be built again later; a new connection or an accepted one
            // clears it.
            m_wrong_device = product;
            set_status(1, wrong_device_text(), 1);
        },
        q);
    connect(i, &tcApIface::sig_summary_changed, this, &tcApWidget::sig_summary_changed, q);
    // Network data and the front-panel GUI table.
    connect(i, &tcApIface::sig_netinfo_changed, this, &tcApWidget::sig_recv_fpguiinfo, q);
    // A settings report is the moment the modified flag can change.
    connect(i, &tcApIface::sig_crc_check, this, &tcApWidget::slot_crc_check, q);
    connect(i, &tcApIface::sig_processor_answered, this, &tcApWidget::slot_processor_answered, q);
    // Access granted and the processor's RDS packet count are the RDS controller's news.
    if (tcRDSCntrlr* rds = g->rds()) {
        // The receiver of these links is rds, so the disconnect in delete_iface() does not cover
        // them. They end when the interface itself is destroyed.
        connect(i, &tcApIface::sig_coproc_conn, rds, &tcRDSCntrlr::sig_coproc_conn, q);
        connect(
            i, &tcApIface::sig_send_rds_pkts, rds,
            [rds](quint32 count) { emit rds->sig_send_rds_pkts(int(count)); }, q);
    }
    connect(
        i, &tcApIface::sig_recv_version, this,
        [this] {
            // The member is updated before the signal goes on, because the listeners read the
            // version from m_version.
            if (m_iface)
                m_version = m_iface->version_info();
            emit sig_recv_version();
        },
        q);
    // Comes last: the thread may report as soon as it runs, so the handlers and links above must
    // already be in place.
    i->start(TC_PRIORITY_ABOVE_NORMAL);
}

// May be called when there is no interface. It changes neither status nor state, so callers that
// go on running follow it with slot_disconnect().
void tcApWidget::delete_iface() {
    if (!m_iface)
        return;
    // The interface is detached from the waits and the downloader is told of the loss while the
    // interface still exists.
    m_iface->set_preset_waits(nullptr);
    if (m_downloader)
        m_downloader->link_lost();
    // Queued signals of the old interface must not reach us once it is gone.
    disconnect(m_iface.get(), nullptr, this, nullptr);
    m_iface.reset();
}

// Runs on the interface's receive thread: everything goes on by queued signals.
void tcApWidget::iface_state_cb(void* user, int state) {
    // user is the widget that create_iface() passed in. Widgets must not be touched on this
    // thread, so nothing here goes beyond emitting.
    auto* w = static_cast<tcApWidget*>(user);
    switch (state) {
    case tcApIface::CONN_TRYING:
        emit w->sig_connecting();
        break;
    case tcApIface::CONN_UP:
        emit w->sig_connect();
        // The RDS controller hears of the connection too (its receivers connect queued).
        if (tcAppGlobal* g = app_global()) {
            if (tcRDSCntrlr* rds = g->rds())
                emit rds->sig_coproc_conn(true);
        }
        emit w->sig_iface_connCB_post();
        break;
    // States other than trying and up are all treated as a lost connection.
    default:
        emit w->sig_disconnect();
        emit w->sig_iface_connCB_post();
        break;
    }
}

void tcApWidget::slot_startup_connect() {
    apply_online(m_online);
}

// Toggles m_online instead of reading the menu tick, so the menu entry and the screens' button can
// share this slot.
void tcApWidget::slot_menu_on_line() {
    apply_online(!m_online);
}

void tcApWidget::slot_connecting() {
    if (!m_iface)
        return;
    set_status(1, "Trying..", 2);
    set_state(CONN_TRYING);
}

// Resets what belonged to the previous connection. The state stays as it was: CONN_ONLINE is set
// by slot_connect_accepted().
void tcApWidget::slot_connect() {
    if (!m_iface)
        return;
    // A TCP connection alone proves nothing: "Online" waits for the processor's answer.
    m_tcp_up = true;
    m_tcp_since = m_clock();
    m_answered = false;
    m_refused = false;
    m_wrong_device.clear();
    m_health->connection_up(m_clock());
    m_iface->send_events_request();
    clear_version();
    // The co-processor MAC was cleared on the interface's thread when the link came up; doing
    // it here, queued, could wipe the one its network data has brought in meanwhile.
    emit sig_recv_version();
}

// Takes the first answer as acceptance, for a processor that sends no explicit grant. Once
// m_answered is set, later answers return early.
void tcApWidget::slot_processor_answered() {
    // An answer while access is refused or being asked for is no grant.
    if (!m_iface || m_answered || m_refused || m_state == CONN_PENDING)
        return;
    slot_connect_accepted();
}

// Reached from an explicit grant, also after a password was sent, or from the first answer.
// Clearing m_refused lets this link count as accepted again.
void tcApWidget::slot_connect_accepted() {
    if (!m_iface)
        return;
    m_answered = true;
    m_refused = false;
    m_wrong_device.clear();
    m_health->connection_up(m_clock());
    m_health->meters_requested(m_clock());
    set_status(1, "Online", 0);
    set_state(CONN_ONLINE);
    // Both signals are queued to this widget and delivered in this order, so the GUI introduces
    // itself before it asks for meters.
    emit sig_send_gui_id();
    emit sig_request_meters();
}

void tcApWidget::slot_disconnect() {
    // The time changes only when a live link drops, so repeated calls while down do not restart
    // the down time.
    if (m_tcp_up)
        m_tcp_since = m_clock();
    m_tcp_up = false;
    m_answered = false;
    clear_version();
    if (tcAppGlobal* g = app_global()) {
        g->clear_preset_summaries();
        if (g->access())
            g->access()->forget_entered();
    }
    // Being off line is flagged as a problem only while on-line mode is wanted. After the user has
    // switched it off, m_online is already false and the flag is 0.
    set_status(1, "Offline", m_online ? 1 : 0);
    set_state(CONN_OFFLINE);
    m_transfer->end_waits();
    if (m_downloader)
        m_downloader->link_lost();
    // No stale levels or lamps while off line.
    m_bench->bench_reset();
    // Sent after the data has been cleared, so screens that fetch it again show the empty state.
    emit sig_recv_version();
    emit sig_summary_changed();
}

void tcApWidget::slot_iface_connCB_post() {}

void tcApWidget::slot_connect_rejected() {
    if (!m_iface)
        return;
    // Set before the prompt opens: the event loop keeps running behind it, and
    // slot_processor_answered() must not take further traffic for a grant.
    m_refused = true;
    // A refusal repeated while the prompt is open only counts there: one prompt at a time.
    const auto make = [this] { return make_pswd_entry(0); };
    touchy_peer_pswd_entry("access-refused", make, [this](bool ok, quint32 crc) {
        if (!ok) {
            apply_online(false);
            // Has to follow apply_online(), which writes "Offline" on the same line.
            set_status(1, "Rejected", 1);
            return;
        }
        // The link may have gone while the prompt was open.
        if (!m_iface)
            return;
        set_status(1, "Pending", 2);
        // In this state answers are still not taken as a grant; only slot_connect_accepted() leads
        // on to CONN_ONLINE.
        set_state(CONN_PENDING);
        m_iface->send_access_request(crc);
    });
}

void tcApWidget::slot_openiface_error(QString text) {
    touchy_peer_warning(this, "incorrect-device", "Error Connecting", text);
}

void tcApWidget::slot_send_gui_id() {
    if (m_iface)
        m_iface->send_gui_id();
}

void tcApWidget::slot_request_meters() {
    if (!m_iface || !m_meters)
        return;
    // The processor chooses the path: datagrams to the meter port or frames on the connection.
    m_iface->send_meters_request(m_meters->next_request());
}

// --- timers -------------------------------------------------------------------------------

void tcApWidget::slot_meter_timer() {
    // Messages are taken first, so the link and alarm checks that follow see the data of this
    // tick.
    take_meters();
    watch_link();
    watch_alarms();
}

// A result of 0 from take() means the buffer was filled. Off line nothing is taken, so a late
// message cannot bring back the levels that slot_disconnect() has reset.
void tcApWidget::take_meters() {
    if (m_state == CONN_ONLINE && m_meters && m_meters->take(m_meter_buf.data()) == 0)
        process_meters(m_meter_buf.data(), int(m_meter_buf.size()));
}

void tcApWidget::process_meters(const uint8_t* msg, int length) {
    // The fields read below reach up to byte 43. A message under 48 bytes is dropped whole: it is
    // not shown, not passed to the alarms and not counted.
    if (length < 48)
        return;
    tsProcClock clock;
    clock.time = tsScreenClock::from_meter(msg);
    clock.synchronised = msg[35] != 0;
    clock.sync_value = read_u32(msg + 36);
    clock.status_word = read_u32(msg + 40);
    // A signed 16-bit value, low byte first: the bytes 10 FF (hex) form 0xFF10, which is -240.
    clock.time_zone = int16_t(uint16_t(msg[33] | (msg[34] << 8)));
    if (tcAppGlobal* g = app_global()) {
        // The clock signal follows only if set_proc_clock() returns true, not after every message.
        if (g->set_proc_clock(clock))
            emit sig_ap_clock();
    }
    m_bench->status_update(msg);
    if (m_analysis)
        m_analysis->rx_meter_message(msg, length);
    m_alarm_watch->meters(msg, length);
    ++m_meter_count;
    emit sig_meters_processed();
}

void tcApWidget::slot_animate_timer() {
    m_bench->objects_tick();
}

void tcApWidget::slot_ping_timer() {
    // Pings go out in any state as long as an interface exists; the version request waits for
    // access.
    if (m_iface) {
        m_iface->send_ping();
        // Pings are not answered: a version request keeps the round trip current.
        if (m_state == CONN_ONLINE)
            m_iface->send_version_request();
    }
}

// Runs from its timer and also after a settings report, so the modified mark need not wait for the
// next tick. The access time-outs at the end are checked on line and off line alike.
void tcApWidget::slot_crc_check() {
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    tcLiveSettings* live = g->live_settings();
    if (m_state == CONN_ONLINE && live) {
        tsPresetSummary summary;
        if (live->get_summary(0, &summary) == 0) {
            // One more than the longest name, for the closing zero.
            char name[tsPresetSummary::NAME_LEN + 1];
            summary.name_text(name);
            set_status(3, QString::fromLatin1(name), differs_from(summary) ? 1 : 0);
        }
    }
    // Access lifetimes: an unlock unused for the time-out is forgotten.
    if (g->access())
        g->access()->tick();
}

// Compares CRCs of the running settings with those in the preset's summary, not the settings one
// by one. Without live settings the answer is false.
bool tcApWidget::differs_from(const tsPresetSummary& summary) const {
    const tcAppGlobal* g = app_global();
    tcLiveSettings* live = g ? g->live_settings() : nullptr;
    if (!live)
        return false;
    const tsSettingsCrcs crcs = live->settings(0)->crcs();
    bool modified = crcs.normal.crc != summary.normal_crc;
    const GLOBALS* globals = g->globals_record();
    const uint32_t follow =
        globals && globals->follow_flags() ? globals->follow_flags()->get_value() : 0;
    // With equal normal CRCs and different follow CRCs, flags of 0x01 report a change, while 0x40
    // does not, as 0x40 & 0x3F is 0.
    if (follow & FOLLOW_GROUP_BITS)
        modified = modified || crcs.follow.crc != summary.follow_crc;
    return modified;
}

// False can also mean unknown: off line, or without a preset summary, there is nothing to compare.
bool tcApWidget::running_settings_modified() const {
    const tcAppGlobal* g = app_global();
    tcLiveSettings* live = g ? g->live_settings() : nullptr;
    tsPresetSummary summary;
    if (m_state != CONN_ONLINE || !live || live->get_summary(0, &summary) != 0)
        return false;
    return differs_from(summary);
}

void tcApWidget::stop_timers() {
    for (QTimer* t : m_timers)
        t->stop();
}

// --- dirty walks ----------------------------------------------------------------------------

void tcApWidget::slot_map_settings_dirty(int channel) {
    // Only channel 0 is sent. With no interface, or during shutdown, the change stays in the map
    // and nothing goes out.
    if (channel == 0 && m_iface && !shutting_down())
        m_iface->send_settings();
}

void tcApWidget::slot_map_globals_dirty() {
    if (m_iface && !shutting_down())
        m_iface->send_globals();
}

void tcApWidget::slot_gui_settings_dirty(int channel) {
    tcAppGlobal* g = app_global();
    if (channel != 0 || !g || !g->gui_settings_dirty())
        return;
    // One queued signal serves all the ids waiting for channel 0, and the bench refreshes what
    // shows them.
    for (uint16_t id : g->gui_settings_dirty()->take_all(0))
        m_bench->setting_changed(id, 0);
}

void tcApWidget::slot_gui_globals_dirty() {
    tcAppGlobal* g = app_global();
    if (!g || !g->gui_globals_dirty())
        return;
    // What the processor reports is shown whichever device (if any) the list holds for it.
    const std::vector<uint16_t> ids = g->gui_globals_dirty()->take_all(0);
    for (uint16_t id : ids) {
        m_bench->global_changed(id);
        // These signals come back through make_connections() to the bench's access check, so a
        // password changed at the processor can lock the screen in view.
        if (id == GLOBAL_PROC_PSWD)
            emit g->sig_proc_pswd_changed();
        else if (id == GLOBAL_OUTP_PSWD)
            emit g->sig_outp_pswd_changed();
    }
}

void tcApWidget::slot_sgmap_version_update(int channel, int version) {
    tcAppGlobal* g = app_global();
    if (channel != 0 || !g || !g->live_settings())
        return;
    tcLiveSettings* live = g->live_settings();
    // Versions are compared as 16-bit values. An unchanged one ends here, so it is neither stored
    // nor sent again.
    if (live->map_version(0) == uint16_t(version))
        return;
    live->store_map_version(0, uint16_t(version));
    if (m_iface)
        m_iface->send_sgmap_version_msg(uint16_t(version));
}

// --- menus and dialogs ------------------------------------------------------------------------

void tcApWidget::not_available(const QString& what) {
    touchy_information(this, what, what + " is not available in this version yet.");
}

void tcApWidget::slot_about() {
    // show() does not block, so the splash has to outlive this call. It is created on the heap and
    // deletes itself when closed.
    auto* splash = new tcSplash(this);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
}

void tcApWidget::slot_show_folder_paths() {
    if (!app_global())
        return;
    tcFilePathsDlg dlg(folder_rows(), this);
    dlg.exec();
}

// Used by the dialog and by render_dialogs(). The device and map rows stay blank when nothing is
// selected or no map exists; without the application object there are no rows at all.
std::vector<tcFilePathsDlg::tsRow> tcApWidget::folder_rows() const {
    tcAppGlobal* g = app_global();
    if (!g)
        return {};
    const tsDevice* dev = m_devices ? m_devices->selected() : nullptr;
    const tcSgMaps* maps = g->sg_maps();
    std::vector<tcFilePathsDlg::tsRow> rows = {
        {"Application Folder:", g->app_dir()},
        {"Skin Folder:", g->skin_dir()},
        {"Presets Folder:", g->pset_dir()},
        {"Device Folder:", g->map_dir()},
        {"Current Device File:", dev ? dev->file : QString()},
        {"Application INI File:", QDir(g->data_dir()).filePath("n8pro.ini")},
        {"Analysis INI File:", QDir(g->data_dir()).filePath("n8pro_analysis.ini")},
        {"Analysis Config File:", QDir(g->data_dir()).filePath("n8pro_analysis_cfg.ini")},
        {"SG MAP File:", maps ? maps->map_path() : QString()},
    };
    return rows;
}

bool tcApWidget::render_dialogs(const QString& folder) {
    // The About card and the application's own dialogs as a user meets them; the GUI size
    // dialog as on a 1600 x 1000 screen, where the larger sizes cannot be chosen.
    const QDir dir(folder);
    bool ok = tcSplash::render_card().save(dir.filePath("dialog_about.png"), "PNG");
    // Pending events are processed between show() and grab(), so the picture has the finished
    // layout. The save stands before "&& ok" so that later pictures are still written after one
    // has failed.
    auto shoot = [&](QWidget& w, const char* name) {
        w.adjustSize();
        w.show();
        QCoreApplication::processEvents();
        ok = w.grab().save(dir.filePath(QString::fromLatin1(name)), "PNG") && ok;
        w.hide();
    };
    tcFilePathsDlg paths(folder_rows(), this);
    shoot(paths, "dialog_file_paths.png");
    // A bench without a size, as before a skin is loaded, is taken as 1280 by 800.
    const QSize native = m_bench->bench_size().isEmpty() ? QSize(1280, 800) : m_bench->bench_size();
    tcGuiScaleDlg scale(native, this, QSize(1600, 1000));
    shoot(scale, "dialog_gui_size.png");
    tcAlarmSetupDlg alarms(tcStationAlarms::tsConfig(), true, this);
    shoot(alarms, "dialog_alarm_thresholds.png");
    tsDevice rec;
    if (m_devices && m_devices->selected())
        rec = *m_devices->selected();
    tcDeviceEditDlg edit(tcDeviceEditDlg::MODE_EDIT, rec, m_devices.get(), this);
    shoot(edit, "dialog_device_edit.png");
    tcVersionDlg version(this);
    shoot(version, "dialog_version.png");
    tcNetConfigDlg netconfig(this, app_global() ? app_global()->nic_address() : QString(), true,
                             false, false);
    shoot(netconfig, "dialog_network_setup.png");
    tcNICSelectDlg nics(this, true, false);
    nics.fill_adapters();
    shoot(nics, "dialog_network_interfaces.png");
    ok = tcLocatorOpener::render(this, dir.filePath("dialog_locator.png")) && ok;
    ok = tcLbnOpener::render(this, dir.filePath("dialog_lbn_loader.png")) && ok;
    tcSkinDlg skins(this, app_global() ? app_global()->skin_dir() : QString(), m_skin_name, true);
    shoot(skins, "dialog_choose_skin.png");
    ok = render_access_dialogs(folder) && ok;
    // Boxes of the dialog API, caught as they are built: the knob help of Setup and the
    // offer the test tone's banner makes.
    QString box_name;
    {
        // While this guard lives, boxes come to the lambda, which saves a picture and answers with
        // a rejection so that nothing waits for a user. It reads box_name by reference, so the
        // name must be set before each box is opened. A request without a dialog counts as a
        // failure.
        tcTouchy::tsResponderGuard catcher([&](const tcTouchy::tsRequest& r) {
            if (r.dialog) {
                r.dialog->adjustSize();
                ok = r.dialog->grab().save(dir.filePath(box_name), "PNG") && ok;
            } else {
                ok = false;
            }
            return tcTouchy::reject();
        });
        box_name = QStringLiteral("dialog_knobs_mouse.png");
        tcEditOptions::show_knob_help(this);
        box_name = QStringLiteral("dialog_test_tone_off.png");
        touchy_question(this, QString::fromLatin1(tcControlGroupMain::TONE_TITLE),
                        QString::fromLatin1(tcControlGroupMain::TONE_OFF_TEXT),
                        QString::fromLatin1(tcControlGroupMain::TONE_OFF_BUTTONS));
    }
    return ok;
}

void tcApWidget::slot_version_dlg() {
    if (m_state != CONN_ONLINE || !m_iface)
        return;
    tcVersionDlg dlg(this);
    // Connected before the request is sent, so the reply cannot be missed. It arrives while exec()
    // runs its event loop, and later replies refresh the dialog too.
    QMetaObject::Connection c = connect(this, &tcApWidget::sig_recv_version, &dlg, [this, &dlg] {
        const tcAppGlobal* g = app_global();
        QString mac;
        if (g) {
            const auto m = g->coproc_mac();
            mac = QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4],
                                    m[5]);
        }
        dlg.show_version(m_version, mac);
    });
    m_iface->send_version_request();
    dlg.exec();
    disconnect(c);
}

void tcApWidget::slot_gui_scale() {
    tcAppGlobal* g = app_global();
    const QSize native = m_bench->bench_size().isEmpty() ? QSize(1280, 800) : m_bench->bench_size();
    // Only sizes that fit the screen the window is on (less its frame) can be chosen.
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    QSize room;
    // The frame takes its share of the screen: with 1920 x 1040 available and a frame adding 16 x
    // 39, the bench may use 1904 x 1001.
    if (scr)
        room = scr->availableGeometry().size() - (frameGeometry().size() - size());
    tcGuiScaleDlg dlg(native, this, room);
    // The factors are doubles, so they count as equal within a tiny tolerance.
    dlg.set_keep_aspect(std::fabs(m_bench->scale_x() - m_bench->scale_y()) < 1e-9);
    dlg.preselect(m_bench->scale_x(), m_bench->scale_y());
    if (dlg.exec() != QDialog::Accepted)
        return;
    double x = 1.0, y = 1.0;
    dlg.chosen_factors(&x, &y);
    if (g)
        g->set_gui_scale(x, y);
    // The scale has to be set before resize(), which takes the new size from the bench, and the
    // analysis display is placed once the window has that size.
    m_bench->set_scale(x, y);
    tcVStyle::set_scale(std::min(x, y));
    resize(m_bench->scaled_size());
    place_analysis();
    update();
}

void tcApWidget::slot_device_dlg() {
    if (!m_devices)
        return;
    tcDevicesDlg dlg(*m_devices, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The dialog works on the list itself, so its edits do not depend on this point; accepting it
    // with a name chosen is what switches the device.
    const QString chosen = dlg.chosen_name();
    if (!chosen.isEmpty())
        choose_device(chosen);
}

// Choosing the current device again also drops and renews the link, which picks up an edited
// address or port, but it keeps the undo history.
void tcApWidget::choose_device(const QString& name) {
    tcAppGlobal* g = app_global();
    if (!g || !m_devices)
        return;
    // Must be read before set_device_name() below stores the new name, or the two would always
    // match.
    const bool other = name != g->options().device_name;
    tsDevice* rec = m_devices->select(name);
    if (!rec)
        return;
    // Steps made on one processor must never be redone on another.
    if (other && m_undo)
        m_undo->device_changed();
    // Remembered now, because the interface is gone by the time the decision to reconnect is made.
    const bool was_up = m_iface != nullptr;
    if (was_up) {
        delete_iface();
        slot_disconnect();
    }
    // create_iface() reads the address from here, so it is stored before the new interface is
    // made.
    g->set_coproc_address(rec->ip_addr);
    emit g->sig_netinfo_changed();
    g->set_device_name(rec->name);
    set_status(2, rec->name, 0);
    if (was_up && m_online) {
        set_status(1, "Trying..", 2);
        set_state(CONN_TRYING);
        create_iface();
    }
}

void tcApWidget::slot_setnic() {
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    tcNetConfigDlg dlg(this, g->nic_address(), true, false, false);
    if (dlg.exec() == QDialog::Accepted)
        g->set_nic_from_address(dlg.chosen_address());
}

void tcApWidget::slot_do_lbn_left() {
    tcLbnOpener::run(this, 0);
}

void tcApWidget::slot_do_lbn_right() {
    tcLbnOpener::run(this, 1);
}

// --- window placement and exit ----------------------------------------------------------------

void tcApWidget::slot_minimize() {
    showMinimized();
}

// Finds the usable area, without task bars, of the screen under the given point. A point on no
// screen falls back to the window's own screen and then to the primary one; with no screen at all
// the rectangle is empty.
static QRect available_at(const QWidget* w, QPoint bench_point) {
    const QScreen* s = QGuiApplication::screenAt(w->mapToGlobal(bench_point));
    if (!s)
        s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void tcApWidget::slot_pos_lt(QPoint point) {
    const QRect area = available_at(this, point);
    move(area.topLeft());
}

void tcApWidget::slot_pos_rt(QPoint point) {
    const QRect area = available_at(this, point);
    // QRect::right() is the last column inside the area, hence the 1. For an area from 0 to 1919
    // and a frame 1300 wide, x is 1919 + 1 - 1300 = 620.
    move(area.right() + 1 - frameGeometry().width(), area.top());
}

void tcApWidget::slot_exitMenu() {
    // Set before the windows close, so that slots still in the queue send nothing more.
    if (tcAppGlobal* g = app_global())
        g->set_shutting_down();
    QApplication::closeAllWindows();
}

void tcApWidget::closeEvent(QCloseEvent* event) {
    m_closing = true;
    // From here on nothing is sent and receive handlers return at once.
    if (tcAppGlobal* g = app_global())
        g->set_shutting_down();
    // The timers stop first, because their slots use the interface and the meter receiver that go
    // next.
    stop_timers();
    delete_iface();
    if (m_meters)
        m_meters->stop();
    event->accept();
}

void tcApWidget::paintEvent(QPaintEvent* event) {
    tcGQGuiWidget::paintEvent(event);
    // Tells listeners that the on-line state has actually been drawn. The flag is set before the
    // emit, so a repaint caused by a receiver does not signal again.
    if (m_state == CONN_ONLINE && !m_online_painted) {
        m_online_painted = true;
        emit sig_online_painted();
    }
}

// --- AP3Widget ------------------------------------------------------------------------------

AP3Widget::AP3Widget(QWidget* parent) : tcApWidget(parent) {}

AP3Widget::~AP3Widget() = default;

QString AP3Widget::map_error_text(const QString& log_path) {
    return QString("Error reading Solvane N8 Remote App map file.\nFor details see:\n") + log_path;
}

void AP3Widget::startup(const QStringList& args) {
    // The base start-up runs first, so the timers and the queued connection are in place before
    // the map is checked. A failed map does not stop the program.
    tcApWidget::startup(args);
    tcAppGlobal* g = app_global();
    if (!g)
        return;
    tcSgMaps* maps = g->sg_maps();
    if (!g->sg_maps_failed())
        return;
    const QString text = map_error_text(maps->log_path());
    qWarning().noquote() << text;
    // A rendering run has nobody to answer a box.
    if (args.contains("--screenshot"))
        return;
    // The delay of 0 holds the box back until the event loop runs, so startup() returns without
    // waiting for an answer. The text is captured by value because this call will have ended by
    // then.
    QTimer::singleShot(0, this, [this, text] { touchy_warning(this, "ERROR", text); });
}
