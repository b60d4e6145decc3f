#pragma once
// Product-independent application globals: folders, the two settings stores, the PC's network
// identity, command-line options and the process-wide signals. Exactly one instance exists;
// reach it with tc_app_global(). Lives in the GUI thread; the settings stores and the network
// record have their own locks because receive threads read them.

#include "tcGString.h"
#include "tcMutex.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class tcXmlIni;

// Value types of a setting id.
enum teSettingType {
    SETTING_TYPE_NONE = 0,
    SETTING_TYPE_BOOL = 1,
    SETTING_TYPE_TEXT = 2,
    SETTING_TYPE_INT = 3,
    SETTING_TYPE_FLOAT = 4,
};

// Setting ids of the base. Ids 14 and up belong to the product (tcAppGlobalTarven.h).
enum teBaseSettingId {
    SETTING_NIC_ADDRESS = 0, // shared store, "NIC_Address"
    SETTING_NIC_MAC = 1,
    SETTING_CRCMSD = 3,
    SETTING_SIGDOTTED = 4,
    SETTING_SAMPLERATE = 5,
};

// Where a setting lives: group (section) and key of the store, and its value type.
struct tsSettingKey {
    int id;
    const char* group; // null: the base group "GLOBAL"
    const char* key;
    teSettingType type;
};

// The folder set. All paths are absolute.
struct tsFolderSet {
    QString app_dir;
    QString dat_dir;      // user data
    QString sys_dir;      // system
    QString common_dir;   // common data
    QString global_dir;   // global data
    QString sys_info_dir; // system info
    QString temp_dir;     // temporary files
};

class tcAppGlobalBase : public QObject {
    Q_OBJECT
public:
    static constexpr int MAC_LEN = 6;

    tcAppGlobalBase(const char* maker, const char* product, const QStringList& args,
                    QObject* parent = nullptr);
    ~tcAppGlobalBase() override;

    // The one instance; null before construction and after destruction. Any thread.
    static tcAppGlobalBase* instance();

    // ---- start-up (GUI thread) ----
    virtual void create_instance();
    virtual void init_settings();
    virtual void set_main_widget(QWidget* widget) { m_main_widget = widget; }
    QWidget* main_widget() const { return m_main_widget; }
    virtual void set_shutting_down() { m_shutting_down.store(true); }
    // Any thread; receive handlers return at once when set.
    bool shutting_down() const { return m_shutting_down.load(); }

    // ---- settings (any thread) ----
    virtual QVariant read_setting(int id, const QVariant& def);
    virtual void save_setting(int id, const QVariant& value);
    // Store section/key/type of a setting id; {-1,...} for an unknown id.
    virtual tsSettingKey setting_key(int id) const;

    // ---- setters that compare, store, save and signal (GUI thread) ----
    void set_nic(const QString& address, const QString& mac_text);
    void set_nic_from_address(const QString& address);
    void set_crcmsd(uint32_t value);
    bool sig_dotted() const { return m_sig_dotted; }
    uint32_t crcmsd() const { return m_crcmsd; }
    int sample_rate() const { return m_sample_rate; }

    // ---- network identity (any thread) ----
    QString nic_address() const;
    QString nic_mac_text() const;
    std::array<uint8_t, MAC_LEN> nic_mac() const;
    QString host_name() const { return m_host_name; }
    QString user_name() const { return m_user_name; }
    // The login name from the environment (USER, else USERNAME); what user_name() becomes.
    static QString login_name();
    qint64 pid() const { return m_pid; }
    // "%02X:..:%02X" of six bytes; parse_mac reads up to six hexadecimal fields split at ":".
    static QString mac_text(const std::array<uint8_t, MAC_LEN>& mac);
    static std::array<uint8_t, MAC_LEN> parse_mac(const QString& text);
    // MAC of the interface named by text, or owning that IPv4 address; zeros when none.
    static std::array<uint8_t, MAC_LEN> lookup_mac(const QString& nic_text);

    // ---- folders ----
    const tsFolderSet& folders() const { return m_folders; }
    QString app_dir() const { return m_folders.app_dir; }
    QString data_dir() const { return m_folders.dat_dir; }
    QString system_dir() const { return m_folders.sys_dir; }
    QString common_data_dir() const { return m_folders.common_dir; }
    QString global_data_dir() const { return m_folders.global_dir; }
    QString system_info_dir() const { return m_folders.sys_info_dir; }
    QString temp_dir() const { return m_folders.temp_dir; }
    QString data_path_option() const { return m_data_path; }
    QString startup_summary() const;
    const QStringList& arguments() const { return m_args; }
    // The value after the option in the arguments; empty when absent or in last position.
    static QString option_value(const QStringList& args, const QString& option);

    // ---- logging ----
    virtual void PrintTimeStampDebugMsg(const QString& msg);
    static QString bracket_time_stamp();
    // Emits sig_progress_pctdone; on the GUI thread also lets a progress bar repaint.
    void progress_report(const QString& text, float pcntdone);

    const char* maker_name() const { return m_maker.c_str(); }
    const char* product_name() const { return m_product.c_str(); }
    bool has_shared_store() const { return m_shared_store != nullptr; }
    tcXmlIni* app_store() const { return m_app_store.get(); }

signals:
    void sig_create_instance();
    void sig_close_app();
    void sig_nic_changed();
    void sig_sigdotted_changed();
    void sig_samplerate_changed();
    void sig_progress_pctdone(const QString& text, float pcntdone);
    void sig_progress_subpctdone(const QString& text, float pcntdone);
    void sig_progress_message(const QString& text);

public slots:
    virtual void slot_create_instance();

protected:
    virtual void create_folder_paths();
    // Makes a folder and its parents; logs a clear message and returns false on failure.
    bool make_folder(const QString& path);
    // Called by the product once it has opened its application store.
    void set_app_store(std::unique_ptr<tcXmlIni> store);
    static QString key_section(const tsSettingKey& key);

    std::string m_maker;
    std::string m_product;
    QStringList m_args;
    QString m_data_path;
    tsFolderSet m_folders;
    QWidget* m_main_widget = nullptr;
    std::atomic<bool> m_shutting_down{false};

    mutable tcMutex m_settings_lock; // both stores
    mutable tcMutex m_net_lock;      // network identity
    std::unique_ptr<QSettings> m_shared_store;
    std::unique_ptr<tcXmlIni> m_app_store;

    QString m_nic_address;
    QString m_nic_mac_text;
    std::array<uint8_t, MAC_LEN> m_nic_mac{};
    uint32_t m_crcmsd = 0;
    bool m_sig_dotted = true;
    int m_sample_rate = 44100;
    QString m_host_name;
    QString m_user_name;
    qint64 m_pid = 0;
};

// The one instance, or null.
inline tcAppGlobalBase* tc_app_global() {
    return tcAppGlobalBase::instance();
}
