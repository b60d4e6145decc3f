/*
 * Sets up and serves what the whole program shares: the folder set, two settings stores, the
 * network card's identity and a global pointer to the object holding them. create_instance()
 * publishes the pointer, settles the folders and opens the shared INI file; init_settings() then
 * loads the cached values, using the application store if a derived class has passed one to
 * set_app_store(). A setting id goes through setting_key() to a section, key and type, and values
 * travel as text in both directions. The stores and the network fields have separate locks, and
 * set_nic() lets go of the network lock before it saves and signals.
 */
#include "tcAppGlobalBase.h"

#include "tcAppPaths.h"
#include "tcXmlIni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace {
// Atomic because instance() may be called from any thread while the GUI thread sets or clears the
// pointer.
std::atomic<tcAppGlobalBase*> g_instance{nullptr};

// Base ids have the group "GLOBAL" in the application store. Their types are given here so
// that saving them persists (a setting that is saved and silently not written is lost).
const tsSettingKey kBaseKeys[] = {
    {SETTING_NIC_ADDRESS, nullptr, "NIC_Address", SETTING_TYPE_TEXT},
    {SETTING_NIC_MAC, nullptr, "NIC_MAC_Addr", SETTING_TYPE_TEXT},
    {SETTING_CRCMSD, nullptr, "Crcmsd", SETTING_TYPE_INT},
    {SETTING_SIGDOTTED, nullptr, "SigDotted", SETTING_TYPE_BOOL},
    {SETTING_SAMPLERATE, nullptr, "SampleRate", SETTING_TYPE_INT},
};

// Writes a value in the form typed_like() can read back: a bool becomes "1" or "0". The type comes
// from the setting's key entry, not from the QVariant, so a value of another type is converted
// first.
QString text_of(const QVariant& value, teSettingType type) {
    switch (type) {
    case SETTING_TYPE_BOOL:
        return QString::asprintf("%d", value.toBool() ? 1 : 0);
    case SETTING_TYPE_INT:
        return QString::asprintf("%d", value.toInt());
    case SETTING_TYPE_FLOAT:
        // "%f" keeps six decimals, so 0.1234567 is stored as "0.123457".
        return QString::asprintf("%f", value.toDouble());
    default:
        return value.toString();
    }
}

// The Qt INI key of a shared setting: a dotted name "section.key" is split at its first dot.
QString shared_key(const char* name) {
    QString key = name;
    // Splitting at the first dot alone turns "a.b.c" into "a/b.c", and QSettings takes the part
    // before the slash as the INI section. A name without a dot, such as "NIC_Address", passes
    // unchanged.
    const int dot = key.indexOf('.');
    if (dot >= 0)
        key = key.left(dot) + "/" + key.mid(dot + 1);
    return key;
}

// Converts a stored text to the type of the default, as the caller asked.
QVariant typed_like(const QString& text, const QVariant& def) {
    // The default's type decides the result type, so a caller must pass 0u, not 0, to get an
    // unsigned value. Text that is no number gives 0, not the default.
    switch (def.type()) {
    case QVariant::Bool:
        // "1"/"0" as the store writes them; "true"/"false" as an engineer may type them.
        if (text.compare("true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare("false", Qt::CaseInsensitive) == 0)
            return false;
        // Any non-zero integer counts as true: "2" is true, while "yes" does not parse, gives 0
        // and so is false.
        return text.toInt() != 0;
    case QVariant::Int:
        return text.toInt();
    case QVariant::UInt:
        return text.toUInt();
    case QVariant::LongLong:
        return text.toLongLong();
    case QVariant::Double:
        return text.toDouble();
    default:
        return text;
    }
}
} // namespace

// Just keeps the arguments. The folders, stores and global pointer wait for create_instance(),
// which is virtual and so has to be called from the final class for its override to run.
tcAppGlobalBase::tcAppGlobalBase(const char* maker, const char* product, const QStringList& args,
                                 QObject* parent)
    : QObject(parent), m_maker(maker), m_product(product), m_args(args) {}

// Writes out both stores while they still exist, then withdraws the global pointer.
tcAppGlobalBase::~tcAppGlobalBase() {
    if (m_app_store)
        m_app_store->flush();
    if (m_shared_store)
        m_shared_store->sync();
    tcAppGlobalBase* self = this;
    // Clears the pointer if it still names this object; one published since by another object is
    // left alone. The local copy is needed because a failed exchange writes the current pointer
    // into its first argument.
    g_instance.compare_exchange_strong(self, nullptr);
}

tcAppGlobalBase* tcAppGlobalBase::instance() {
    return g_instance.load();
}

QString tcAppGlobalBase::option_value(const QStringList& args, const QString& option) {
    // Stopping one short of the end guarantees that args[i + 1] exists. With {"app", "-data",
    // "/x"} the match at i = 1 returns "/x"; if an option is repeated, its first occurrence wins.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option)
            return args[i + 1];
    }
    return {};
}

// The order matters: the -data option must be known before the folders are chosen, and the global
// folder must be chosen and made before global.ini is opened in it.
void tcAppGlobalBase::create_instance() {
    g_instance.store(this);
    m_data_path = option_value(m_args, "-data");
    create_folder_paths();

    const QString global_ini = QDir(m_folders.global_dir).filePath("global.ini");
    qDebug().noquote() << QString::asprintf("Reading global settings from: %s",
                                            qPrintable(global_ini));
    m_shared_store = std::make_unique<QSettings>(global_ini, QSettings::IniFormat);

    m_host_name = QHostInfo::localHostName();
    m_pid = qint64(::getpid());

    // Queued, so the slot runs from the event loop and not inside this call, which may itself be
    // running in a constructor. Until then user_name() is empty.
    connect(this, &tcAppGlobalBase::sig_create_instance, this,
            &tcAppGlobalBase::slot_create_instance, Qt::QueuedConnection);
    emit sig_create_instance();
}

void tcAppGlobalBase::slot_create_instance() {
    // The user name as the profile folder names it; the environment carries the same name.
    m_user_name = login_name();
}

QString tcAppGlobalBase::login_name() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

bool tcAppGlobalBase::make_folder(const QString& path) {
    if (path.isEmpty())
        return false;
    // mkpath() also succeeds for a folder that is already there; the isDir() check confirms that
    // the path really is a directory.
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    qWarning().noquote() << QString("Cannot create folder \"%1\"; files kept there will not be "
                                    "saved.")
                                .arg(QDir::toNativeSeparators(path));
    return false;
}

// Fills the folder set in one of two ways: spread over the user's and the common locations, or all
// in the -data folder. The application folder is the same in both cases and is not created here.
void tcAppGlobalBase::create_folder_paths() {
    const QString program = m_args.isEmpty() ? QString() : m_args.first();
    const QString app_dir = tcAppPaths::program_dir(program);
    // "Personal": the Documents folder when the desktop has one, else the home folder.
    QString personal = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a Documents folder that does not exist, so its presence is checked before it is
    // used.
    if (personal.isEmpty() || !QFileInfo(personal).isDir())
        personal = QDir::homePath();
    // "Common AppData" and "Common Documents" are one place on Linux.
    const QString common = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString maker = QString::fromStdString(m_maker);
    const QString product = QString::fromStdString(m_product);
    // Puts the maker's name between root and leaf: root "/r", maker "M" and leaf "Global" give
    // "/r/M/Global".
    auto under = [&](const QString& root, const QString& leaf) {
        return QDir::cleanPath(root + "/" + maker + "/" + leaf);
    };

    m_folders.app_dir = app_dir;
    if (m_data_path.isEmpty()) {
        m_folders.dat_dir = under(personal, product);
        m_folders.sys_dir = under(common, product);
        m_folders.common_dir = under(common, product);
        m_folders.global_dir = under(common, "Global");
        m_folders.sys_info_dir = under(common, "SysInfo");
        const QString tmp = QDir::tempPath();
        m_folders.temp_dir =
            (!tmp.isEmpty() && QFileInfo(tmp).isDir()) ? tmp : under(common, "Temp");
    } else {
        // Everything goes to the given folder, none of it to the folder the program was
        // started from: from a desktop menu that is the home folder, from a terminal any
        // folder at all.
        const QString data = QFileInfo(m_data_path).absoluteFilePath();
        m_folders.dat_dir = data;
        m_folders.sys_dir = data;
        m_folders.common_dir = data;
        m_folders.global_dir = data;
        m_folders.sys_info_dir = data;
        m_folders.temp_dir = data;
    }
    // A folder that cannot be made is logged and start-up goes on; the path stays in the set.
    for (const QString* dir : {&m_folders.dat_dir, &m_folders.sys_dir, &m_folders.common_dir,
                               &m_folders.global_dir, &m_folders.sys_info_dir, &m_folders.temp_dir})
        make_folder(*dir);

    auto log = [](const char* label, const QString& path) {
        qDebug().noquote() << QString::asprintf("%s: %s", label, qPrintable(path));
    };
    log("Data directory       ", m_folders.dat_dir);
    log("Application directory", m_folders.app_dir);
    log("User data directory  ", m_folders.dat_dir);
    log("Common data directory", m_folders.common_dir);
    log("Global data directory", m_folders.global_dir);
    log("System directory     ", m_folders.sys_dir);
    log("System info directory", m_folders.sys_info_dir);
    log("Temp directory       ", m_folders.temp_dir);
}

// Replaces and destroys any earlier store under the settings lock, so no read or save is using it
// at that moment. Pointers taken from app_store() before the call are no longer valid.
void tcAppGlobalBase::set_app_store(std::unique_ptr<tcXmlIni> store) {
    tcMutexLocker guard(m_settings_lock);
    m_app_store = std::move(store);
}

// A derived class can override this to add its own ids; read_setting() and save_setting() find
// their keys through the virtual call. The id -1 marks an unknown setting, and both then leave the
// stores alone.
tsSettingKey tcAppGlobalBase::setting_key(int id) const {
    for (const auto& key : kBaseKeys) {
        if (key.id == id)
            return key;
    }
    return {-1, nullptr, nullptr, SETTING_TYPE_NONE};
}

QString tcAppGlobalBase::key_section(const tsSettingKey& key) {
    return key.group ? QString(key.group) : QString("GLOBAL");
}

QVariant tcAppGlobalBase::read_setting(int id, const QVariant& def) {
    const tsSettingKey key = setting_key(id);
    if (key.id < 0 || !key.key)
        return def;
    tcMutexLocker guard(m_settings_lock);
    // The card address belongs to the shared store. If that store is not open, the code warns and
    // falls through to the application store.
    if (id == SETTING_NIC_ADDRESS) {
        if (m_shared_store)
            return typed_like(m_shared_store->value(shared_key(key.key), def).toString(), def);
        qWarning().noquote() << QString::asprintf(
            "Warning: tcAppGlobalBase::read_setting - Reading %s from application specific "
            "store rather than global shared store.",
            key.key);
    }
    if (!m_app_store)
        return def;
    // The default is handed over as text. QVariant writes a bool as "true" or "false", which
    // typed_like() turns back into the same value.
    const QString text = m_app_store->get_text(key_section(key), key.key, def.toString());
    return typed_like(text, def);
}

// An id with no key or no type is dropped without a message, so a new setting needs its type in
// the key table to be saved.
void tcAppGlobalBase::save_setting(int id, const QVariant& value) {
    const tsSettingKey key = setting_key(id);
    if (key.id < 0 || !key.key || key.type == SETTING_TYPE_NONE)
        return;
    tcMutexLocker guard(m_settings_lock);
    const QString text = text_of(value, key.type);
    if (id == SETTING_NIC_ADDRESS) {
        if (m_shared_store) {
            m_shared_store->setValue(shared_key(key.key), text);
            // Written to disk at once, so the address does not depend on a clean exit.
            m_shared_store->sync();
            return;
        }
        qWarning().noquote() << QString::asprintf(
            "Warning: tcAppGlobalBase::save_setting - Saving %s to application specific store "
            "rather than global shared store.",
            key.key);
    }
    if (!m_app_store)
        return;
    m_app_store->set_text(key_section(key), key.key, text);
    m_app_store->flush();
}

// Needs the stores to be in place: without an application store, its settings take the defaults
// given here.
void tcAppGlobalBase::init_settings() {
    m_crcmsd = read_setting(SETTING_CRCMSD, 0u).toUInt();
    QString nic = read_setting(SETTING_NIC_ADDRESS, QString()).toString();
    QString mac = read_setting(SETTING_NIC_MAC, QString()).toString();
    m_sig_dotted = read_setting(SETTING_SIGDOTTED, true).toBool();
    m_sample_rate = read_setting(SETTING_SAMPLERATE, 44100).toInt();

    if (nic.isEmpty() && m_app_store) {
        // Older versions kept the card in the application store: under a key with a blank,
        // or under the shared key when the shared store could not be opened.
        QString old;
        {
            // This lock covers just the two reads and ends with the block, because save_setting()
            // below takes the same lock itself.
            tcMutexLocker guard(m_settings_lock);
            old = m_app_store->get_text("GLOBAL", "NIC Address", QString());
            if (old.isEmpty())
                old = m_app_store->get_text("GLOBAL", "NIC_Address", QString());
        }
        if (!old.isEmpty()) {
            nic = old;
            save_setting(SETTING_NIC_ADDRESS, nic);
        }
    }
    {
        // The stored pair goes in first, so that set_nic() below has something to compare with and
        // sees the changed MAC.
        tcMutexLocker guard(m_net_lock);
        m_nic_address = nic;
        m_nic_mac_text = mac;
        m_nic_mac = parse_mac(mac);
    }
    if (!nic.isEmpty()) {
        // The MAC is looked up afresh because the named card may have been replaced. The looked-up
        // text is never empty, so an empty stored MAC counts as a difference and is filled in.
        const QString card_mac = mac_text(lookup_mac(nic));
        if (card_mac != mac) {
            qDebug().noquote() << "tcAppGlobalBase::init_settings - Setting NIC MAC address to "
                                  "match specified NIC card.";
            set_nic(nic, card_mac);
        }
    }
}

void tcAppGlobalBase::set_nic(const QString& address, const QString& mac_text_value) {
    {
        tcMutexLocker guard(m_net_lock);
        // An unchanged pair ends here: nothing is written and no signal goes out.
        if (address == m_nic_address && mac_text_value == m_nic_mac_text)
            return;
        m_nic_address = address;
        m_nic_mac_text = mac_text_value;
        m_nic_mac = parse_mac(mac_text_value);
    }
    // The network lock is already released, so slots run directly by the signal can call
    // nic_address(). Both values are saved before the signal, so a slot that reads the settings
    // finds the new ones.
    save_setting(SETTING_NIC_ADDRESS, address);
    save_setting(SETTING_NIC_MAC, mac_text_value);
    emit sig_nic_changed();
}

void tcAppGlobalBase::set_nic_from_address(const QString& address) {
    set_nic(address, mac_text(lookup_mac(address)));
}

void tcAppGlobalBase::set_crcmsd(uint32_t value) {
    if (value == m_crcmsd)
        return;
    m_crcmsd = value;
    save_setting(SETTING_CRCMSD, value);
}

QString tcAppGlobalBase::nic_address() const {
    tcMutexLocker guard(m_net_lock);
    return m_nic_address;
}

QString tcAppGlobalBase::nic_mac_text() const {
    tcMutexLocker guard(m_net_lock);
    return m_nic_mac_text;
}

// Returns a copy made under the lock. Address and MAC come from separate calls, so a set_nic()
// between them can give a caller one old and one new value.
std::array<uint8_t, tcAppGlobalBase::MAC_LEN> tcAppGlobalBase::nic_mac() const {
    tcMutexLocker guard(m_net_lock);
    return m_nic_mac;
}

QString tcAppGlobalBase::mac_text(const std::array<uint8_t, MAC_LEN>& mac) {
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                             mac[4], mac[5]);
}

std::array<uint8_t, tcAppGlobalBase::MAC_LEN> tcAppGlobalBase::parse_mac(const QString& text) {
    std::array<uint8_t, MAC_LEN> mac{};
    const QStringList fields = text.split(':');
    // Missing or unreadable fields stay 0 and fields after the sixth are ignored: "0A:1b" gives 0A
    // 1B 00 00 00 00. The cast keeps the low byte, so "1FF" becomes FF.
    for (int i = 0; i < fields.size() && i < MAC_LEN; ++i)
        mac[size_t(i)] = uint8_t(fields[i].trimmed().toUInt(nullptr, 16));
    return mac;
}

std::array<uint8_t, tcAppGlobalBase::MAC_LEN> tcAppGlobalBase::lookup_mac(const QString& nic_text) {
    if (nic_text.isEmpty())
        return {};
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Names are tried on all interfaces before any address, so a name match wins.
    for (const QNetworkInterface& nic : interfaces) {
        if (nic.name() == nic_text)
            return parse_mac(nic.hardwareAddress());
    }
    for (const QNetworkInterface& nic : interfaces) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            // Addresses are compared as text, so nic_text must be in the plain dotted form that
            // QHostAddress writes, without leading zeros.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                entry.ip().toString() == nic_text)
                return parse_mac(nic.hardwareAddress());
        }
    }
    return {};
}

QString tcAppGlobalBase::startup_summary() const {
    return QString::asprintf("\nStartup: %s\n\nUser Data: %s\n\nSystem Data: %s\n",
                             qPrintable(m_folders.app_dir), qPrintable(m_folders.dat_dir),
                             qPrintable(m_folders.sys_dir));
}

void tcAppGlobalBase::PrintTimeStampDebugMsg(const QString& msg) {
    // The two-text form of arg() fills both places in one pass, so a "%1" inside msg is printed as
    // it stands.
    qDebug().noquote() << QString("%1 %2").arg(
        QDateTime::currentDateTime().toString("hh::mm::ss:zzz"), msg);
}

QString tcAppGlobalBase::bracket_time_stamp() {
    return QDateTime::currentDateTime().toString("[yyyy-MM-dd HH:mm.ss]");
}

void tcAppGlobalBase::progress_report(const QString& text, float pcntdone) {
    emit sig_progress_pctdone(text, pcntdone);
    // Events are processed just when the caller, this object and the application share one thread;
    // a worker thread only emits. User input is held back until later, but timers and queued slots
    // can run inside this call, so callers must be in a consistent state.
    if (QThread::currentThread() == thread() && QCoreApplication::instance() &&
        QCoreApplication::instance()->thread() == thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
