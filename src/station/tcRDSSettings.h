#pragma once
// The RDS encoder settings this application keeps and shares with the front-panel GUIs: the
// basic settings, 253 data sets and four UDP receive units, with their XML file.
//
// The file is rewritten whole (atomically) by a 2000 ms timer whenever something changed, and
// once more on destruction. A write that fails keeps the change pending, so it is tried again
// on the next tick, and reports the failure once (sig_write_failed) until a write succeeds.
//
// Thread contract: the fields are read and written by the GUI thread and by the GUI-to-GUI
// receive thread; every access to them holds lock(). The timer, load() and write() run on the
// owner's thread.

#include "tcMutex.h"
#include "tcXmlData2.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>

struct tsRDSBasic {
    bool enabled = false;
    uint16_t dataset = 0; // the active data set, 0-based
    float level = 50.0f;  // percent; edits clamp to 0..10, the default stays until the first
    QString MF = QStringLiteral("88.1");
    QString country;
    uint8_t CC = 1;
    uint8_t ECC = 0xA0;
    bool CLKT = false;
    QString uecp_site;
    QString uecp_enc;
};

struct tsRDSDataSet {
    uint16_t PI = 0;
    QString AF;
    uint8_t PTY = 0;
    bool DPTY = false;
    bool TADV = false;
    bool TPRG = false;
    bool MUSP = false;
    bool STMN = false;
    bool COMP = false;
    QString PS;
    int DPSR = 5;
    QString DPS;
    QString RT;
    QString TRT;
};

struct tsRDSUdpRx {
    bool enable = false;
    uint16_t port = 30000;
    int format = 0; // index into tcRDSSettings::FORMAT_NAMES
};

class tcRDSSettings : public tcXmlData2 {
    Q_OBJECT
public:
    static constexpr int NUM_DATASETS = 253;
    static constexpr int NUM_UDP_UNITS = 4;
    static constexpr int SAVE_PERIOD_MS = 2000;
    static constexpr int MAX_PTY = 63;
    static constexpr int DPS_MAX = 64;
    static constexpr int RT_MAX = 64;
    static constexpr int TRT_MAX = 128;
    static constexpr unsigned UECP_SITE_LIMIT = 1024;
    static constexpr unsigned UECP_ENC_LIMIT = 64;
    static const char* const FILE_NAME;       // "n8pro_rdssettings.xml"
    static const char* const FORMAT_NAMES[4]; // "UECP STRICT" ...

    // path empty: defaults only, no file. With autosave the 2000 ms timer writes the file and
    // the destructor writes what is still pending.
    explicit tcRDSSettings(const QString& path = QString(), bool autosave = false,
                           QObject* parent = nullptr);
    ~tcRDSSettings() override;

    // Every field back to its default.
    void set_defaults();
    // Parses a whole settings document into the fields (what came before an error is kept).
    // 0 or -1 with last_error().
    int load_document(const QByteArray& bytes);
    // The whole settings document.
    QByteArray document();
    // Writes the file now (clears the dirty flag first; sets it again when the write fails).
    // 0 or -1 with the reason in *why.
    int write(QString* why = nullptr);
    QString path() const { return m_path; }

    tcMutex& lock() { return m_lock; }
    void set_dirty() { m_dirty.store(true); }
    bool dirty() const { return m_dirty.load(); }

    // The fields; hold lock() while touching them.
    tsRDSBasic basic;
    std::array<tsRDSDataSet, NUM_DATASETS> datasets;
    std::array<tsRDSUdpRx, NUM_UDP_UNITS> udp;

    // Text helpers shared with the controller and the data-set files.
    static QString normalise_freq_list(const QString& text);
    static QString normalise_uecp_list(const QString& text, unsigned limit);
    static QByteArray escape(const QString& text);
    static QByteArray document_head();
    static QByteArray document_tail();
    // One data-set line, written with the given 1-based number.
    static QByteArray dataset_line(const tsRDSDataSet& ds, int dsn1);
    static int format_index(const QString& name); // -1 when unknown

signals:
    // A write of the file failed (once per run of failures).
    void sig_write_failed(const QString& path, const QString& why);

protected:
    const tsXmlStateRow* state_table() const override;

private slots:
    void slot_save_tick();

private:
    friend struct tsRDSGrammar;
    void on_root(const char* name, const char** attrs);
    void on_basic(const char* name, const char** attrs);
    void on_basic_attr(const char* value, int tag);
    void on_dataset(const char* name, const char** attrs);
    void on_dataset_attr(const char* value, int tag);
    void end_dataset();
    void on_udprx(const char* name, const char** attrs);
    void on_udprx_attr(const char* value, int tag);
    void end_udprx();

    QString m_path;
    bool m_autosave;
    QTimer m_timer;
    tcMutex m_lock;
    std::atomic<bool> m_dirty{false};
    bool m_write_failing = false;

    // The element being read.
    tsRDSDataSet m_rd_ds;
    int m_rd_dsn = -1;
    tsRDSUdpRx m_rd_udp;
    int m_rd_unit = -1;
};
