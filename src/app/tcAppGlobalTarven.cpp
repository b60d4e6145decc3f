/*
 * Sets up the program's application-wide state and shared objects, and passes changes between the
 * processor link, the other GUIs and the GUI thread. create_instance must come first, for the
 * folders and the store; init_settings then reads the options and builds the shared objects from
 * them, opening the GUI-to-GUI channel last. A change in a live record comes back through
 * settings_dirty or globals_dirty, which mark dirty tables and request coalesced signals. Network
 * data is shared between threads under m_net_lock and the preset summaries under m_pset_lock,
 * while the options carry no lock.
 */
#include "tcAppGlobalTarven.h"

#include "tcAccessControl.h"
#include "tcApLogger.h"
#include "tcAppPaths.h"
#include "tcGSVmap.h"
#include "tcGlobals.h"
#include "tcGuiGuiIface.h"
#include "tcHDSynchData.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcLogText.h"
#include "tcParamTable.h"
#include "tcPresetFile.h"
#include "tcRDSCntrlr.h"
#include "tcSgMaps.h"
#include "tcTcp.h"
#include "tcTouchy.h"
#include "tcXmlIni.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <algorithm>

namespace {
// Each row ties a setting id to its group, key and value type in the store. The group and key
// strings are what the file holds, so changing one here cuts off values that users have already
// saved. SKIN/file is a yes or no, not a path; the skin's file name is under SKIN/name.
const tsSettingKey kProductKeys[] = {
    {SETTING_NETWORK_COPROC, "NETWORK", "coproc", SETTING_TYPE_TEXT},
    {SETTING_OPTIONS_ONLINE, "OPTIONS", "ONLINE", SETTING_TYPE_BOOL},
    {SETTING_OPTIONS_CONTROL, "OPTIONS", "CONTROL", SETTING_TYPE_INT},
    {SETTING_OPTIONS_DEBUG_SKIN_TEXT, "OPTIONS", "DEBUG_SKIN_TEXT", SETTING_TYPE_BOOL},
    {SETTING_OPTIONS_ACCESSTIMEOUT, "OPTIONS", "ACCESSTIMEOUT", SETTING_TYPE_INT},
    {SETTING_OPTIONS_KNOMBOTIMEOUT, "OPTIONS", "KNOMBOTIMEOUT", SETTING_TYPE_INT},
    {SETTING_OPTIONS_HIDE_PSWD, "OPTIONS", "dialog_hide_pswd", SETTING_TYPE_BOOL},
    {SETTING_SKIN_FILE, "SKIN", "file", SETTING_TYPE_BOOL},
    {SETTING_SKIN_NAME, "SKIN", "name", SETTING_TYPE_TEXT},
    {SETTING_GUISCALE_X, "GUISCALE", "X", SETTING_TYPE_FLOAT},
    {SETTING_GUISCALE_Y, "GUISCALE", "Y", SETTING_TYPE_FLOAT},
    {SETTING_FACTORY_ENGINEERING, "FACTORY", "ENGINEERING", SETTING_TYPE_BOOL},
    {SETTING_FACTORY_GURU, "FACTORY", "GURU", SETTING_TYPE_BOOL},
    {SETTING_FACTORY_TORVEX, "FACTORY", "TORVEX", SETTING_TYPE_BOOL},
    {SETTING_FACTORY_TECH, "FACTORY", "TECH", SETTING_TYPE_BOOL},
    {SETTING_DEVICE_NAME, "DEVICE", "name", SETTING_TYPE_TEXT},
    {SETTING_PRESETS_PACKAGES, "PRESETS", "packages", SETTING_TYPE_TEXT},
    {SETTING_SECURITY_SGMAP_KEY, "SECURITY", "sgmap_key", SETTING_TYPE_TEXT},
    {SETTING_SECURITY_PRESET_KEY, "SECURITY", "preset_key", SETTING_TYPE_TEXT},
    {SETTING_SECURITY_SERVICE_SECRET, "SECURITY", "service_secret", SETTING_TYPE_TEXT},
    {SETTING_OPTIONS_ONAIR_GUARD, "OPTIONS", "ONAIR_GUARD", SETTING_TYPE_BOOL},
    {SETTING_OPTIONS_WHEEL_FOCUS_ONLY, "OPTIONS", "WHEEL_FOCUS_ONLY", SETTING_TYPE_BOOL},
    {SETTING_OPTIONS_CONFIRM_TAKE, "OPTIONS", "CONFIRM_TAKE", SETTING_TYPE_BOOL},
    {SETTING_UPGRADE_PASSWORD, "UPGRADE", "password", SETTING_TYPE_TEXT},
    {SETTING_UPGRADE_KEY_FILE, "UPGRADE", "key_file", SETTING_TYPE_TEXT},
    {SETTING_UPGRADE_PORT, "UPGRADE", "port", SETTING_TYPE_INT},
    {SETTING_ALARMS_SILENCE_LEVEL, "ALARMS", "silence_level_db", SETTING_TYPE_FLOAT},
    {SETTING_ALARMS_SILENCE_WARNING, "ALARMS", "silence_warning_s", SETTING_TYPE_FLOAT},
    {SETTING_ALARMS_SILENCE_CRITICAL, "ALARMS", "silence_critical_s", SETTING_TYPE_FLOAT},
    {SETTING_ALARMS_RECOVERY, "ALARMS", "recovery_s", SETTING_TYPE_FLOAT},
    {SETTING_ALARMS_TEMP_WARNING, "ALARMS", "temperature_warning_c", SETTING_TYPE_FLOAT},
    {SETTING_ALARMS_TEMP_CRITICAL, "ALARMS", "temperature_critical_c", SETTING_TYPE_FLOAT},
    {SETTING_ALARMS_NOTIFY, "ALARMS", "notify", SETTING_TYPE_BOOL},
};

// The setting's hexadecimal text as bytes, or the built-in key.
QByteArray key_from_text(const QString& hex, const uint8_t* builtin, int len) {
    // QByteArray::fromHex skips characters that are not hexadecimal instead of failing, so its
    // result alone cannot show that the text was good.
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // Two digits must have produced each byte. "0aff" gives 2 bytes and 2 * 2 = 4 characters, so
    // it is accepted; "0a-ff" also gives 2 bytes but has 5 characters, and "abc" gives 2 bytes
    // from 3, so both fall back to the built-in key. Blanks around the text are tolerated, blanks
    // inside it are not.
    const bool valid = !hex.isEmpty() && bytes.size() * 2 == hex.trimmed().size();
    return valid ? bytes : QByteArray(reinterpret_cast<const char*>(builtin), len);
}

// The card's IPv4 address (host order): the text itself, or the first IPv4 address of the
// interface of that name; 0 when neither.
uint32_t nic_ipv4(const QString& nic) {
    const uint32_t addr = tc_ipv4_from_text(qPrintable(nic));
    // An empty name cannot match an interface, so the lookup is skipped and 0 is returned.
    if (addr != 0 || nic.isEmpty())
        return addr;
    for (const QNetworkAddressEntry& e :
         QNetworkInterface::interfaceFromName(nic).addressEntries()) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return e.ip().toIPv4Address();
    }
    return 0;
}

void log_path(const char* label, const QString& path) {
    qDebug().noquote() << QString::asprintf("%s = %s", label, qPrintable(path));
}
} // namespace

// Only hands the names and arguments to the base class. The shared objects stay null until
// init_settings has run, which is why several methods test their pointers first.
tcAppGlobalTarven::tcAppGlobalTarven(const QStringList& args, QObject* parent)
    : tcAppGlobalBase("Brackmoore", "solvanen8", args, parent) {}

tcAppGlobalTarven::~tcAppGlobalTarven() {
    // Log replies reach the event-log client on the channel's thread: end that thread first.
    if (m_gui_gui) {
        // The flag is raised before the thread is stopped, so the channel already knows it is
        // closing while stop_thread runs.
        m_gui_gui->set_shutting_down(true);
        m_gui_gui->stop_thread();
    }
    // The event-log client was built on a plain pointer to the channel, so it has to go before the
    // channel does.
    m_event_log.reset();
    m_gui_gui.reset();
    m_rds.reset();
    // The records call back into this object: stop that before the members go.
    if (m_live)
        m_live->set_change_handler({});
    // The coalesced notes are declared after the records and are therefore destroyed before them.
    // A change reported by a record during member destruction would otherwise request a note that
    // no longer exists.
    if (m_globals)
        m_globals->set_change_handler({});
}

// Product rows are searched first, so a product id takes precedence over the same id in the base
// class; ids not found here are left to the base.
tsSettingKey tcAppGlobalTarven::setting_key(int id) const {
    for (const auto& key : kProductKeys) {
        if (key.id == id)
            return key;
    }
    return tcAppGlobalBase::setting_key(id);
}

void tcAppGlobalTarven::create_instance() {
    tcAppGlobalBase::create_instance();
    // Runs again in init_settings, so a card setting that reads differently by then replaces this
    // first result.
    init_nic_and_mac();
    create_product_folders();

    const QString ini_path = QDir(m_folders.dat_dir).filePath("n8pro.ini");
    qDebug().noquote() << QString::asprintf("INI file path = %s", qPrintable(ini_path));
    auto store = std::make_unique<tcXmlIni>();
    // The store may hold keys and passwords: only its owner may read it.
    store->set_private(true);
    store->open(ini_path, false);
    // Ownership of the store moves to the base class; the local pointer is empty afterwards.
    set_app_store(std::move(store));
}

// Finds the network card's address and MAC. The command-line card wins over the stored one and is
// not written back, so the next run without the option uses the stored card again.
void tcAppGlobalTarven::init_nic_and_mac() {
    const QString forced = nic_option();
    const QString nic =
        forced.isEmpty() ? read_setting(SETTING_NIC_ADDRESS, QString()).toString() : forced;
    const auto mac = lookup_mac(nic);
    {
        // The lookup is done before the lock is taken, and the three members change together under
        // it. A reader holding the lock thus never sees the address of one card with the MAC of
        // another.
        tcMutexLocker guard(m_net_lock);
        m_nic_address = nic;
        m_nic_mac = mac;
        m_nic_mac_text = mac_text(mac);
    }
    qDebug().noquote() << QString::asprintf("My IPADDR: %s  MACADDR: %s", qPrintable(nic),
                                            qPrintable(mac_text(mac)));
}

// Works out the product's paths from the base class's folders, so it needs the base's
// create_instance to have run. The favorites folder lies inside the presets folder, so m_pset_dir
// must be set before m_fav_dir.
void tcAppGlobalTarven::create_product_folders() {
    m_setup_dir = m_folders.app_dir;
    m_map_dir = QDir(m_folders.dat_dir).filePath("maps");
    m_pset_dir = QDir(m_folders.dat_dir).filePath("presets");
    m_fav_dir = QDir(m_pset_dir).filePath("favorites");
    // Beside the program in a build tree, under share/ once installed.
    m_skin_dir = QDir(tcAppPaths::data_dir(m_folders.app_dir)).filePath("gp_skins");
    m_vstyle_dir = QDir(m_folders.dat_dir).filePath("vstyle");
    for (const QString* dir : {&m_map_dir, &m_pset_dir, &m_fav_dir, &m_vstyle_dir})
        make_folder(*dir);
    // The skin folder is read-only once installed, and may be missing: a missing skin folder
    // only means that the built-in skin is used.
    QDir().mkpath(m_skin_dir);

    log_path("Tarven app_dir  ", m_folders.app_dir);
    log_path("Base   dat_dir  ", m_folders.dat_dir);
    log_path("Tarven map_dir  ", m_map_dir);
    log_path("Tarven pset_dir ", m_pset_dir);
    log_path("Tarven fav_dir  ", m_fav_dir);
    log_path("Tarven skin_dir ", m_skin_dir);
    log_path("Tarven setup_dir", m_setup_dir);
}

// The order matters: the card and the options must be known before create_shared_objects, because
// the access timeout, the channel's identity and its on-line state are taken from them while the
// objects are built.
void tcAppGlobalTarven::init_settings() {
    tcAppGlobalBase::init_settings();
    init_nic_and_mac();
    m_options.device_name = read_setting(SETTING_DEVICE_NAME, m_options.device_name).toString();
    {
        // The device list arrives with the device dialogs; until then every device is local.
        tcMutexLocker guard(m_net_lock);
        m_proc_address = "127.0.0.1";
        m_coproc_address = "127.0.0.1";
    }
    read_options();
    create_shared_objects();
}

void tcAppGlobalTarven::read_options() {
    tsAppOptions& o = m_options;
    // A fresh object supplies the fallbacks, so a setting missing from the store gets the default
    // from the struct's declaration, not whatever m_options held before. A new option needs its
    // default there, a row in the key table and a read here.
    const tsAppOptions d;
    o.online = read_setting(SETTING_OPTIONS_ONLINE, d.online).toBool();
    o.control = read_setting(SETTING_OPTIONS_CONTROL, d.control).toInt();
    o.debug_skin_text = read_setting(SETTING_OPTIONS_DEBUG_SKIN_TEXT, d.debug_skin_text).toBool();
    o.access_timeout_ms = read_setting(SETTING_OPTIONS_ACCESSTIMEOUT, d.access_timeout_ms).toInt();
    o.knombo_timeout_ms = read_setting(SETTING_OPTIONS_KNOMBOTIMEOUT, d.knombo_timeout_ms).toInt();
    o.hide_pswd = read_setting(SETTING_OPTIONS_HIDE_PSWD, d.hide_pswd).toBool();
    o.skin_file = read_setting(SETTING_SKIN_FILE, d.skin_file).toBool();
    o.skin_name = read_setting(SETTING_SKIN_NAME, d.skin_name).toString();
    o.scale_x = read_setting(SETTING_GUISCALE_X, d.scale_x).toDouble();
    o.scale_y = read_setting(SETTING_GUISCALE_Y, d.scale_y).toDouble();
    o.engineering = read_setting(SETTING_FACTORY_ENGINEERING, d.engineering).toBool();
    o.guru = read_setting(SETTING_FACTORY_GURU, d.guru).toBool();
    o.torvex = read_setting(SETTING_FACTORY_TORVEX, d.torvex).toBool();
    o.tech = read_setting(SETTING_FACTORY_TECH, d.tech).toBool();
    o.packages = read_setting(SETTING_PRESETS_PACKAGES, d.packages).toString();
    o.onair_guard = read_setting(SETTING_OPTIONS_ONAIR_GUARD, d.onair_guard).toBool();
    o.wheel_focus_only =
        read_setting(SETTING_OPTIONS_WHEEL_FOCUS_ONLY, d.wheel_focus_only).toBool();
    o.confirm_take = read_setting(SETTING_OPTIONS_CONFIRM_TAKE, d.confirm_take).toBool();
    tcStationAlarms::tsConfig& a = o.alarms;
    a.silence_level_db =
        read_setting(SETTING_ALARMS_SILENCE_LEVEL, d.alarms.silence_level_db).toDouble();
    a.silence_warning_s =
        read_setting(SETTING_ALARMS_SILENCE_WARNING, d.alarms.silence_warning_s).toDouble();
    a.silence_critical_s =
        read_setting(SETTING_ALARMS_SILENCE_CRITICAL, d.alarms.silence_critical_s).toDouble();
    a.recovery_s = read_setting(SETTING_ALARMS_RECOVERY, d.alarms.recovery_s).toDouble();
    a.temperature_warning_c =
        read_setting(SETTING_ALARMS_TEMP_WARNING, d.alarms.temperature_warning_c).toDouble();
    a.temperature_critical_c =
        read_setting(SETTING_ALARMS_TEMP_CRITICAL, d.alarms.temperature_critical_c).toDouble();
    // A hand-edited file with nonsense in it still gives working rules.
    a = a.normalised();
    o.alarm_notify = read_setting(SETTING_ALARMS_NOTIFY, d.alarm_notify).toBool();
}

void tcAppGlobalTarven::create_shared_objects() {
    // Shared objects join here as their subsystems arrive, in the order start-up needs them.
    clear_preset_summaries();
    // Each record has two dirty tables, one for values to send to the processor and one for values
    // to redraw, so that one side can clear its marks without losing the other's. They are created
    // before the records because the records' change handlers dereference them.
    m_map_settings_dirty = std::make_unique<tcLiveSettingsDirty>(tcParamTable::presets());
    m_gui_settings_dirty = std::make_unique<tcLiveSettingsDirty>(tcParamTable::presets());
    m_map_globals_dirty = std::make_unique<tcLiveSettingsDirty>(tcParamTable::globals());
    m_gui_globals_dirty = std::make_unique<tcLiveSettingsDirty>(tcParamTable::globals());
    // The handler calls a virtual method through this object, so a derived class can change how
    // record changes are treated.
    m_globals = std::make_unique<GLOBALS>(
        [this](uint16_t id, uint8_t source) { return globals_dirty(id, source); });
    m_live = std::make_unique<tcLiveSettings>([this](uint16_t id, uint16_t slot, uint8_t source) {
        return settings_dirty(id, slot, source);
    });
    // Works on both records through plain pointers, so it is created after them; the access hooks
    // below use it in turn.
    m_gsv_map = std::make_unique<tcGSVmap>(m_live.get(), m_globals.get());
    create_access();
    create_gui_gui();
}

// Builds the password control out of hooks, so that it needs no knowledge of the records, the
// settings or the signals. In the hooks that take a class, anything other than OUTP is treated as
// the processor password.
void tcAppGlobalTarven::create_access() {
    tcAccessControl::tsHooks h;
    // Reads the password value held in the globals record; a missing entry reads as 0.
    h.stored = [this](int cls) {
        const MAP_INT* m =
            cls == tcAccessControl::OUTP ? m_globals->rmt_pw_out() : m_globals->rmt_pw_in();
        return m ? m->get_value() : 0u;
    };
    // Only a connected processor can take a new password; written off line it would be lost.
    h.store = [this](int cls, uint32_t value) {
        if (!coproc_is_connected())
            return -1;
        return m_gsv_map->set_global_current(cls == tcAccessControl::OUTP
                                                 ? tcAccessControl::GLOBAL_OUTP_PSWD
                                                 : tcAccessControl::GLOBAL_PROC_PSWD,
                                             value);
    };
    h.changed = [this](int cls) {
        if (cls == tcAccessControl::OUTP)
            emit sig_outp_pswd_changed();
        else
            emit sig_proc_pswd_changed();
    };
    h.timed_out = [this](int cls) {
        if (cls == tcAccessControl::OUTP)
            emit sig_outp_pswd_timeout();
        else
            emit sig_proc_pswd_timeout();
    };
    h.coproc_mac = [this] {
        const std::array<uint8_t, MAC_LEN> mac = coproc_mac();
        // A MAC of all zeros means that none is known, as coproc_connected leaves it after each
        // link change. One non-zero byte is enough to count as known; otherwise the hook returns a
        // null string.
        for (uint8_t b : mac) {
            if (b)
                return mac_text(mac);
        }
        return QString();
    };
    // Read from the settings at each call, so a changed secret applies without a restart. Without
    // the setting the result is empty.
    h.service_secret = [this] {
        return read_setting(SETTING_SECURITY_SERVICE_SECRET, QString()).toString().toUtf8();
    };
    // The timeout is passed at creation, so the options must have been read by now.
    m_access = std::make_unique<tcAccessControl>(std::move(h), m_options.access_timeout_ms);
}

// Creates the channel and everything that listens to it, and opens it last. Once it is open,
// messages can arrive on the receive thread, so each connection, the identity and the on-line
// state must be in place before that.
void tcAppGlobalTarven::create_gui_gui() {
    m_gui_gui = std::make_unique<tcGuiGuiIface>();
    // Picture blocks are assembled on the receive thread, under the data's own lock.
    m_hdsynch = std::make_unique<tcHDSynchData>();
    // A direct connection runs the slot on the thread that emits the signal. An automatic one
    // would queue every picture block to the GUI thread.
    connect(m_gui_gui.get(), &tcGuiGuiIface::sig_hdsynch_image, m_hdsynch.get(),
            &tcHDSynchData::slot_hdsynch_image, Qt::DirectConnection);
    connect(m_gui_gui.get(), &tcGuiGuiIface::sig_hdsynch_stats, m_hdsynch.get(),
            &tcHDSynchData::slot_hdsynch_stats, Qt::DirectConnection);
    m_gui_gui->set_identity(nic_mac().data(), uint32_t(pid()));
    m_gui_gui->set_online(m_options.online);
    m_event_log = std::make_unique<tcApLoggerClient>(m_gui_gui.get());
    // The attribution names the card in use, so it follows a change of card.
    const auto origin = [this] {
        m_event_log->set_origin(login_name(), nic_address(), host_name());
    };
    // Called once by hand, since the signal below reports only later changes.
    origin();
    // The event-log client is the connection's context object, so Qt drops the connection when the
    // client is destroyed and the lambda cannot run on a null m_event_log.
    connect(this, &tcAppGlobalBase::sig_nic_changed, m_event_log.get(), origin);
    // Before the channel opens, so that no RDS edit of another GUI is missed.
    m_rds = std::make_unique<tcRDSCntrlr>(data_dir(), m_gui_gui.get());
    connect(m_rds.get(), &tcRDSCntrlr::sig_write_failed, this,
            [this](const QString& path, const QString& why) {
                // A peer's edit can cause it, again on every retry: one box at a time.
                touchy_peer_warning(main_widget(), QStringLiteral("rds-write-failed"),
                                    QStringLiteral("Error"),
                                    QStringLiteral("The RDS settings could not be saved to %1: %2\n"
                                                   "They are kept and saving is retried.")
                                        .arg(QDir::toNativeSeparators(path), why));
            });
    // Only ever shown from the channel's timer in this thread, never from its receive thread.
    connect(m_gui_gui.get(), &tcGuiGuiIface::sig_netconfig_reminder, this,
            [this](const QString& title, const QString& text) {
                touchy_peer_information(main_widget(), QStringLiteral("network-reminder"), title,
                                        text);
            });
    // An empty address lets the system pick the card (the processor's own network then).
    // "--g2g-port" moves the channel off the group's port (tools and tests).
    const int port = option_value(m_args, "--g2g-port").toInt();
    // A card name that cannot be resolved also gives 0, with the same effect as an empty address.
    uint32_t iface = nic_ipv4(nic_address());
    // "ANY NIC" of the network setup: whichever card the system routes the group through.
    if (iface == 0xFFFFFFFFu)
        iface = 0;
    m_gui_gui->open_channel(iface, port > 0 && port < 65536 ? uint16_t(port) : iddGuiGui::PORT);
}

tsPresetSummary tcAppGlobalTarven::preset_summary(int slot) const {
    tcMutexLocker guard(m_pset_lock);
    // A slot outside the table is answered with a cleared summary, so callers need no range check
    // of their own.
    if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS) {
        tsPresetSummary empty;
        empty.clear_slot();
        return empty;
    }
    return m_pset_table[slot];
}

void tcAppGlobalTarven::set_preset_summary(int slot, const tsPresetSummary& summary) {
    if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
        return;
    tcMutexLocker guard(m_pset_lock);
    m_pset_table[slot] = summary;
}

// Changes one summary in place. The edit runs with the table's lock held, so no other thread can
// write the slot between its read and its write, as could happen with preset_summary followed by
// set_preset_summary. Keep the edit short, and do not keep the reference after it returns.
void tcAppGlobalTarven::update_preset_summary(int slot,
                                              const std::function<void(tsPresetSummary&)>& edit) {
    if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS || !edit)
        return;
    tcMutexLocker guard(m_pset_lock);
    edit(m_pset_table[slot]);
}

void tcAppGlobalTarven::coproc_connected(bool up) {
    // A new or lost link has no co-processor MAC until its network data says so. Cleared here,
    // on the interface's thread and before any of its messages, so it never races them.
    const uint8_t zero[MAC_LEN] = {};
    set_coproc_mac(zero);
    // Stored before the signal goes out, so a slot that asks coproc_is_connected gets the new
    // state.
    m_coproc_connected.store(up);
    emit sig_coproc_connect(up);
}

void tcAppGlobalTarven::sgmap_version_update(int channel, int version) {
    m_sgmap_note.set({channel, version});
}

bool tcAppGlobalTarven::set_proc_clock(const tsProcClock& clock) {
    tcMutexLocker guard(m_net_lock);
    // Only the date and time decide the result. If just the status word or the time zone differs,
    // the new clock is still stored but the answer is false.
    const bool changed = m_proc_clock.time != clock.time;
    m_proc_clock = clock;
    return changed;
}

tsProcClock tcAppGlobalTarven::proc_clock() const {
    tcMutexLocker guard(m_net_lock);
    return m_proc_clock;
}

// Takes exactly MAC_LEN bytes. The lock is released before the channel is called and the note
// requested, so m_net_lock is not held while other objects run.
void tcAppGlobalTarven::set_coproc_mac(const uint8_t mac[6]) {
    {
        tcMutexLocker guard(m_net_lock);
        std::copy(mac, mac + MAC_LEN, m_coproc_mac.begin());
    }
    // The processor's co-processor names the group of GUIs we belong to.
    if (m_gui_gui)
        m_gui_gui->set_group_mac(mac);
    m_netinfo_note.request();
}

std::array<uint8_t, tcAppGlobalBase::MAC_LEN> tcAppGlobalTarven::coproc_mac() const {
    tcMutexLocker guard(m_net_lock);
    return m_coproc_mac;
}

// Kinds other than 0 and 1 are ignored, which keeps the array index in range. The entry and its
// known flag are set under one lock, so gui_client never sees the flag without the data.
void tcAppGlobalTarven::set_gui_client(int kind, const tsGuiClient& client) {
    if (kind != 0 && kind != 1)
        return;
    {
        tcMutexLocker guard(m_net_lock);
        m_gui_clients[kind] = client;
        m_gui_client_known[kind] = true;
    }
    m_netinfo_note.request();
}

bool tcAppGlobalTarven::gui_client(int kind, tsGuiClient* out) const {
    if (kind != 0 && kind != 1)
        return false;
    tcMutexLocker guard(m_net_lock);
    // A null pointer asks only whether the GUI is known. The copy is made even when it is not, so
    // callers must go by the return value and not by the contents.
    if (out)
        *out = m_gui_clients[kind];
    return m_gui_client_known[kind];
}

void tcAppGlobalTarven::add_event_log(const char* text) {
    qDebug().noquote() << "Event:" << tcLogText::escaped(QString::fromUtf8(text));
    // Before the shared objects exist, or once shutdown has begun, the event goes only to the
    // debug output.
    if (m_event_log && !shutting_down())
        m_event_log->add_event(QString::fromUtf8(text), true);
}

// The caller's array must have room for the whole MAC; no length is passed to check against.
void tcAppGlobalTarven::local_mac(uint8_t mac[6]) const {
    const auto own = nic_mac();
    std::copy(own.begin(), own.end(), mac);
}

void tcAppGlobalTarven::clear_preset_summaries() {
    tcMutexLocker guard(m_pset_lock);
    for (auto& entry : m_pset_table)
        entry.clear_slot();
}

QByteArray tcAppGlobalTarven::sgmap_key() {
    return key_from_text(read_setting(SETTING_SECURITY_SGMAP_KEY, QString()).toString(),
                         tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
}

QByteArray tcAppGlobalTarven::preset_key() {
    return key_from_text(read_setting(SETTING_SECURITY_PRESET_KEY, QString()).toString(),
                         tcPresetFile::DEFAULT_KEY, tcPresetFile::KEY_LEN);
}

// Any file already at the path is kept, whatever it contains, so a user's own map is never
// overwritten here. A missing resource or a failed write is logged and answered with false.
bool tcAppGlobalTarven::install_default_sgmap() {
    const QString path = QDir(m_folders.common_dir).filePath("n8_sgmap.bin");
    if (QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    if (tcXmlData2::read_file(":/Resources/n8_sgmap.bin", bytes) != 0) {
        qWarning().noquote() << "The built-in map file is missing from this program.";
        return false;
    }
    QString why;
    if (tcXmlData2::save_file(path, bytes, false, &why) != 0) {
        qWarning().noquote() << QString("Cannot install the map file %1: %2").arg(path, why);
        return false;
    }
    qDebug().noquote() << "Installed the default map file" << path;
    return true;
}

// Creates the map on first use and then keeps returning the same object. The pointer is returned
// even when loading failed, so callers check sg_maps_failed as well; a failed load is not repeated
// by calling again.
tcSgMaps* tcAppGlobalTarven::sg_maps() {
    if (!m_sg_maps) {
        install_default_sgmap();
        const QDir common(m_folders.common_dir);
        // Held in a local so that its bytes stay alive through both the construction and load_map.
        // The key is read only at this point, so a setting changed later does not affect a map
        // that already exists.
        const QByteArray key = sgmap_key();
        m_sg_maps = std::make_unique<tcSgMaps>(
            common.filePath("n8_sgmap.bin"), common.filePath("n8_sgmap.log"),
            reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
        m_sg_maps_failed = m_sg_maps->load_map() != 0;
    }
    return m_sg_maps.get();
}

void tcAppGlobalTarven::set_coproc_address(const QString& address) {
    {
        tcMutexLocker guard(m_net_lock);
        // Both addresses are compared, so the call goes ahead if either one differs.
        if (address == m_coproc_address && address == m_proc_address)
            return;
        m_coproc_address = address;
        m_proc_address = address;
    }
    // Saving and signalling happen after the lock is released: a slot directly connected to the
    // signal may call proc_address, which takes the same lock.
    save_setting(SETTING_NETWORK_COPROC, address);
    emit sig_netinfo_changed();
}

QString tcAppGlobalTarven::proc_address() const {
    tcMutexLocker guard(m_net_lock);
    return m_proc_address;
}

QString tcAppGlobalTarven::coproc_address() const {
    tcMutexLocker guard(m_net_lock);
    return m_coproc_address;
}

// The channel may not exist yet; the value kept in the options is then applied when create_gui_gui
// builds it.
void tcAppGlobalTarven::set_online(bool on) {
    if (on == m_options.online)
        return;
    m_options.online = on;
    save_setting(SETTING_OPTIONS_ONLINE, on);
    if (m_gui_gui)
        m_gui_gui->set_online(on);
}

// The base flag also makes add_event_log stop sending. The channel's thread is not ended here; the
// destructor does that.
void tcAppGlobalTarven::set_shutting_down() {
    tcAppGlobalBase::set_shutting_down();
    if (m_gui_gui)
        m_gui_gui->set_shutting_down(true);
}

void tcAppGlobalTarven::set_control(int screen) {
    if (screen == m_options.control)
        return;
    m_options.control = screen;
    save_setting(SETTING_OPTIONS_CONTROL, screen);
}

void tcAppGlobalTarven::set_knombo_timeout(int ms) {
    if (ms == m_options.knombo_timeout_ms)
        return;
    m_options.knombo_timeout_ms = ms;
    save_setting(SETTING_OPTIONS_KNOMBOTIMEOUT, ms);
}

void tcAppGlobalTarven::set_onair_guard(bool on) {
    if (on == m_options.onair_guard)
        return;
    m_options.onair_guard = on;
    save_setting(SETTING_OPTIONS_ONAIR_GUARD, on);
}

void tcAppGlobalTarven::set_wheel_focus_only(bool on) {
    if (on == m_options.wheel_focus_only)
        return;
    m_options.wheel_focus_only = on;
    save_setting(SETTING_OPTIONS_WHEEL_FOCUS_ONLY, on);
}

void tcAppGlobalTarven::set_confirm_take(bool on) {
    if (on == m_options.confirm_take)
        return;
    m_options.confirm_take = on;
    save_setting(SETTING_OPTIONS_CONFIRM_TAKE, on);
}

// Stores only the fields that differ. If just recovery_s changes, the loop skips five rows and
// makes one save_setting call, with SETTING_ALARMS_RECOVERY.
void tcAppGlobalTarven::set_alarm_config(const tcStationAlarms::tsConfig& config) {
    const tcStationAlarms::tsConfig c = config.normalised();
    tcStationAlarms::tsConfig& a = m_options.alarms;
    // Pairs each setting id with a pointer to its member. Config members without a row here are
    // neither copied nor saved, so a new threshold needs a row here as well as a key and a read in
    // read_options.
    const struct {
        int id;
        double tcStationAlarms::tsConfig::*field;
    } fields[] = {
        {SETTING_ALARMS_SILENCE_LEVEL, &tcStationAlarms::tsConfig::silence_level_db},
        {SETTING_ALARMS_SILENCE_WARNING, &tcStationAlarms::tsConfig::silence_warning_s},
        {SETTING_ALARMS_SILENCE_CRITICAL, &tcStationAlarms::tsConfig::silence_critical_s},
        {SETTING_ALARMS_RECOVERY, &tcStationAlarms::tsConfig::recovery_s},
        {SETTING_ALARMS_TEMP_WARNING, &tcStationAlarms::tsConfig::temperature_warning_c},
        {SETTING_ALARMS_TEMP_CRITICAL, &tcStationAlarms::tsConfig::temperature_critical_c},
    };
    for (const auto& f : fields) {
        // The values are compared after normalising, so input that normalises to what is already
        // held writes nothing.
        if (c.*f.field == a.*f.field)
            continue;
        a.*f.field = c.*f.field;
        save_setting(f.id, a.*f.field);
    }
}

void tcAppGlobalTarven::set_alarm_notify(bool on) {
    if (on == m_options.alarm_notify)
        return;
    m_options.alarm_notify = on;
    save_setting(SETTING_ALARMS_NOTIFY, on);
}

void tcAppGlobalTarven::set_hide_pswd(bool hide) {
    if (hide == m_options.hide_pswd)
        return;
    m_options.hide_pswd = hide;
    save_setting(SETTING_OPTIONS_HIDE_PSWD, hide);
}

void tcAppGlobalTarven::set_skin_file(bool from_file) {
    if (from_file == m_options.skin_file)
        return;
    m_options.skin_file = from_file;
    save_setting(SETTING_SKIN_FILE, from_file);
}

void tcAppGlobalTarven::set_skin_name(const QString& name) {
    if (name == m_options.skin_name)
        return;
    m_options.skin_name = name;
    save_setting(SETTING_SKIN_NAME, name);
}

void tcAppGlobalTarven::set_gui_scale(double x, double y) {
    // The two factors are treated as a pair: a change in either one saves both.
    if (x == m_options.scale_x && y == m_options.scale_y)
        return;
    m_options.scale_x = x;
    m_options.scale_y = y;
    save_setting(SETTING_GUISCALE_X, x);
    save_setting(SETTING_GUISCALE_Y, y);
}

void tcAppGlobalTarven::set_device_name(const QString& name) {
    if (name == m_options.device_name)
        return;
    m_options.device_name = name;
    save_setting(SETTING_DEVICE_NAME, name);
}

void tcAppGlobalTarven::set_packages(const QString& names) {
    if (names == m_options.packages)
        return;
    m_options.packages = names;
    save_setting(SETTING_PRESETS_PACKAGES, names);
}

// Runs on the thread that changed the record, with the record's lock held, so it only marks tables
// and requests signals. The routing decides from the source which tables are marked and which
// signals are due; 1 means that no signal was due.
int tcAppGlobalTarven::settings_dirty(uint16_t id, uint16_t slot, uint8_t source) {
    const int signals_due = tcLiveSettingsDirty::route_settings_change(
        *m_map_settings_dirty, *m_gui_settings_dirty, id, slot, source);
    if (signals_due <= 0)
        return 1;
    const bool as_bit = slot < 64;
    // Slot 3 becomes bit value 8. The test for 64 must come first, because shifting a 64-bit value
    // by 64 or more is undefined in C++.
    const uint64_t bit = as_bit ? uint64_t(1) << slot : 0;
    if (signals_due & DIRTY_SIGNAL_MAP) {
        if (!as_bit)
            emit sig_map_settings_dirty(slot);
        else {
            // The bit is set before the note is requested. The other way round, the note could run
            // in between, find nothing, and leave the bit waiting for some later change.
            m_map_dirty_slots.fetch_or(bit);
            m_map_dirty_note.request();
        }
    }
    if (signals_due & DIRTY_SIGNAL_GUI) {
        if (!as_bit)
            emit sig_gui_settings_dirty(slot);
        else {
            // The same order as for the map side: first the bit, then the request.
            m_gui_dirty_slots.fetch_or(bit);
            m_gui_dirty_note.request();
        }
    }
    return 0;
}

// Emits one signal for each marked slot, in rising order, however often the slot was marked. A
// mask of 10 (binary 1010) emits slots 1 and 3, and the loop ends after the fourth turn, when no
// bits are left.
void tcAppGlobalTarven::emit_dirty_slots(std::atomic<uint64_t>& mask, bool map) {
    // Reads and clears the mask in one atomic step. A slot marked during the walk goes into the
    // emptied mask and is reported by its own request, not lost.
    uint64_t dirty = mask.exchange(0);
    for (int slot = 0; dirty; ++slot, dirty >>= 1) {
        if (!(dirty & 1))
            continue;
        if (map)
            emit sig_map_settings_dirty(slot);
        else
            emit sig_gui_settings_dirty(slot);
    }
}

// The counterpart of settings_dirty for the globals record. Globals have no slots, so a burst of
// changes needs no mask and shares one pending signal per side; receivers find out what changed
// from the dirty tables.
int tcAppGlobalTarven::globals_dirty(uint16_t id, uint8_t source) {
    const int signals_due = tcLiveSettingsDirty::route_globals_change(
        *m_map_globals_dirty, *m_gui_globals_dirty, id, source);
    if (signals_due <= 0)
        return 1;
    if (signals_due & DIRTY_SIGNAL_MAP)
        m_map_globals_note.request();
    if (signals_due & DIRTY_SIGNAL_GUI)
        m_gui_globals_note.request();
    return 0;
}
