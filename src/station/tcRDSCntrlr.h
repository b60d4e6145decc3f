#pragma once
// The RDS controller: every change of the RDS settings goes through its setters, from the
// screens (local: sent to the other GUIs on the multicast group) or from those GUIs (from a
// peer: stored and announced, never sent back). It owns the settings with their file and the
// RDS log, and reads and writes the single data-set files.
//
//   cntrlr.set_AF(false, dsn, "80 88.1 110");   // the screen: stores "87.6 88.1 107.9"
//
// Thread contract: setters and getters may be called from any thread (the GUI thread and the
// GUI-to-GUI receive thread); the fields are guarded by the settings' lock, which is never
// held while a signal is emitted or a datagram is sent. Signals of local changes are emitted
// on the calling thread: GUI receivers connect queued (the default connection does so). Those
// of a peer's changes are coalesced and emitted on the thread that built the controller, at
// most one emit pending per kind (per data set for sig_RDS_dataset_changed), so a flooding
// peer cannot fill that thread's event queue.

#include "tcCoalescedCall.h"
#include "tcRDSLogger.h"
#include "tcRDSSettings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class tcGuiGuiIface;
namespace iddGuiGui {
class tcMsgRDSSetting;
class tcMsgRDSDataSetSetting;
class tcMsgRDSUDPSetting;
} // namespace iddGuiGui

struct tsRDSCountry {
    const char* name;
    uint8_t CC;
    uint8_t ECC;
};

class tcRDSCntrlr : public QObject {
    Q_OBJECT
public:
    static constexpr const char* DATASET_FOLDER = "RDS Data Sets";
    static constexpr const char* DATASET_EXT = "rdsdataset";
    static constexpr const char* MANUAL_ENTRY = "Manual Entry";
    static constexpr float LEVEL_MAX = 10.0f;

    // data_dir: where the settings file and the data-set folder live (empty: no file, as in
    // tests and tools). iface: the GUI-to-GUI interface (not owned; may be null, then nothing
    // is sent and nothing received). With autosave the settings file is kept up to date.
    tcRDSCntrlr(const QString& data_dir, tcGuiGuiIface* iface, bool autosave = true,
                QObject* parent = nullptr);
    ~tcRDSCntrlr() override;

    tcRDSSettings& settings() { return *m_settings; }
    tcRDSLogger& logger() { return m_logger; }

    // Basic settings.
    void set_enabled(bool from_peer, bool on);
    void set_level(bool from_peer, float level);
    void set_MF(bool from_peer, const QString& text);
    void set_CLKT(bool from_peer, bool on);
    // The country by name from the table, or "Manual Entry" with the given codes.
    void set_country(bool from_peer, uint8_t CC, uint8_t ECC, const QString& name);
    void set_uecp_site(bool from_peer, const QString& text);
    void set_uecp_enc(bool from_peer, const QString& text);
    // UDP receive units 0..3; other units are ignored.
    void set_udp_enable(bool from_peer, int unit, bool on);
    void set_udp_port(bool from_peer, int unit, int port);
    void set_udp_format(bool from_peer, int unit, int format);
    // Data sets 0..252; other numbers are ignored.
    void set_PI(bool from_peer, int dsn, uint16_t pi);
    void set_AF(bool from_peer, int dsn, const QString& text);
    void set_PTY(bool from_peer, int dsn, int pty);
    void set_DPTY(bool from_peer, int dsn, bool on);
    void set_TADV(bool from_peer, int dsn, bool on);
    void set_TPRG(bool from_peer, int dsn, bool on);
    void set_MUSP(bool from_peer, int dsn, bool on);
    void set_STMN(bool from_peer, int dsn, bool on);
    void set_COMP(bool from_peer, int dsn, bool on);
    void set_PS(bool from_peer, int dsn, const QString& text);
    void set_DPSR(bool from_peer, int dsn, int rate);
    void set_DPS(bool from_peer, int dsn, const QString& text);
    void set_RT(bool from_peer, int dsn, const QString& text);
    void set_TRT(bool from_peer, int dsn, const QString& text);
    void set_active_dataset(bool from_peer, int dsn);

    // Copies every field of data set source into target (not sent to the other GUIs).
    void copy_dataset(int target, int source);
    // The folder of the data-set files (created when missing).
    QString dataset_folder() const;
    // One data set as a file of its own (written as data set 1). 0 or -1 with *why.
    int save_dataset_file(int dsn, const QString& path, QString* why = nullptr);
    // Data set 1 of a data-set file into data set dsn. -1 when the file cannot be read or does
    // not parse (nothing changes then).
    int load_dataset_file(int dsn, const QString& path);
    void clear_log() { m_logger.clear(); }

    // Copies of the fields.
    tsRDSBasic basic() const;
    tsRDSDataSet dataset(int dsn) const; // defaults for an unknown number
    tsRDSUdpRx udp(int unit) const;
    int active_dataset() const;
    // The country's row in the table (0: "Manual Entry").
    int country_index() const;

    static const tsRDSCountry* countries();
    static int num_countries();
    static int find_country(const QString& name); // -1 when not in the table
    // The 64 programme-type names, RDS first; "" out of range.
    static QString pty_name(int pty);
    static const char* const AREA_NAMES[16];

signals:
    void sig_active_dataset_changed(int dsn);
    void sig_RDS_setting_changed();
    void sig_RDS_dataset_changed(int dsn);
    void sig_coproc_conn(bool connect);
    void sig_send_rds_pkts(int count);
    // The settings file could not be written (once per run of failures).
    void sig_write_failed(const QString& path, const QString& why);

public slots:
    void slot_coproc_conn(bool connect) { (void)connect; }
    void slot_send_rds_pkts(int count) { (void)count; }

private:
    void attach(tcGuiGuiIface* iface);
    void on_peer_setting(const iddGuiGui::tcMsgRDSSetting& msg);
    void on_peer_dataset(const iddGuiGui::tcMsgRDSDataSetSetting& msg);
    void on_peer_udp(const iddGuiGui::tcMsgRDSUDPSetting& msg, int format_index);
    void send_basic(iddGuiGui::tcMsgRDSSetting& msg);
    void send_dataset(int dsn, iddGuiGui::tcMsgRDSDataSetSetting& msg);
    void send_udp(int unit, iddGuiGui::tcMsgRDSUDPSetting& msg);
    // Every field of data set dsn in one message, as a local edit of each would send it.
    void send_whole_dataset(int dsn);
    void basic_changed(bool from_peer);
    void dataset_changed(bool from_peer, int dsn);
    template <class F>
    bool edit_dataset(int dsn, F edit);

    QString m_data_dir;
    tcGuiGuiIface* m_iface;
    std::unique_ptr<tcRDSSettings> m_settings;
    tcRDSLogger m_logger;
    int m_country_index = 0; // guarded by the settings' lock

    // A peer's changes, announced on the owner's thread (see the thread contract).
    void emit_peer_datasets();
    std::atomic<bool> m_peer_dataset_dirty[tcRDSSettings::NUM_DATASETS] = {};
    tcCoalescedCall m_peer_basic_note{[this] { emit sig_RDS_setting_changed(); }};
    tcCoalescedCall m_peer_dataset_note{[this] { emit_peer_datasets(); }};
    tcCoalescedValue<int> m_peer_active_note{
        [this](const int& dsn) { emit sig_active_dataset_changed(dsn); }};
};
