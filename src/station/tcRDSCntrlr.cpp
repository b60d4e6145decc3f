/*
 * Stores each accepted RDS change under the settings' lock, marks the settings dirty, and then
 * passes the change on outside that lock. The from_peer flag picks the route: a local change is
 * sent to the other GUIs through the interface, while a peer's change is only announced, by way of
 * coalesced notes that emit on the owner's thread. Incoming messages are unpacked field by field
 * into the same setters the screens use, so range checks and normalising apply to both. Copying or
 * loading a whole data set bypasses the setters and sends all its fields in one message.
 */
#include "tcRDSCntrlr.h"

#include "iddGuiGui.h"
#include "tcGuiGuiIface.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

using namespace iddGuiGui;

namespace {
// Row 0 must stay the manual entry: index 0 stands for it in set_country() and in m_country_index.
// The names also act as keys, since the settings and the peer messages carry the name and
// find_country() looks it up. Renaming a row would make a stored country come back as index 0 at
// the next start.
const tsRDSCountry k_countries[] = {
    {tcRDSCntrlr::MANUAL_ENTRY, 0, 0},
    {"Argentina", 0xA, 0xA2},
    {"Australia ACT", 0x1, 0xF0},
    {"Australia NSW", 0x2, 0xF0},
    {"Australia VIC", 0x3, 0xF0},
    {"Australia QLD", 0x4, 0xF0},
    {"Australia SA", 0x5, 0xF0},
    {"Australia WA", 0x6, 0xF0},
    {"Australia TAS", 0x7, 0xF0},
    {"Australia NT", 0x8, 0xF0},
    {"Austria", 0xA, 0xE0},
    {"Bahamas", 0xF, 0xA2},
    {"Belgium", 0x6, 0xE0},
    {"Brazil", 0xB, 0xA2},
    {"Canada", 0xC, 0xA1},
    {"Chile", 0xC, 0xA3},
    {"China", 0xC, 0xF0},
    {"Columbia", 0x2, 0xA3},
    {"Czech Republic", 0xE, 0xE2},
    {"Denmark", 0x9, 0xE1},
    {"Egypt", 0xF, 0xE0},
    {"Finland", 0x6, 0xE1},
    {"France", 0xF, 0xE1},
    {"Germany D", 0xD, 0xE0},
    {"Germany 1", 0x1, 0xE0},
    {"Greece", 0x1, 0xE1},
    {"Hong Kong", 0xF, 0xF1},
    {"India", 0x5, 0xF2},
    {"Indonesia", 0xC, 0xF2},
    {"Ireland", 0x2, 0xE3},
    {"Israel", 0x4, 0xE0},
    {"Italy", 0x5, 0xE0},
    {"Japan", 0x9, 0xF2},
    {"Mexico", 0xF, 0xA5},
    {"Mongolia", 0xF, 0xF3},
    {"Netherlands", 0x8, 0xE3},
    {"New Zealand", 0x9, 0xF1},
    {"Norway", 0xF, 0xE2},
    {"Philippines", 0x8, 0xF2},
    {"Poland", 0x3, 0xE2},
    {"Portugal", 0x8, 0xE4},
    {"Romania", 0xE, 0xE1},
    {"Russia", 0x7, 0xE0},
    {"Singapore", 0xA, 0xF2},
    {"South Africa", 0xA, 0xD0},
    {"South Korea", 0xE, 0xF1},
    {"Spain", 0xE, 0xE2},
    {"Sweden", 0xE, 0xE3},
    {"Switzerland", 0x4, 0xE1},
    {"UAE", 0xD, 0xF2},
    {"United Kingdom", 0xC, 0xE1},
    {"United States", 0x1, 0xA0},
    {"Venezuela", 0xE, 0xA4},
};

// The programme type is the index, with the second table starting at 32: 5 is "Educate" and 32 + 5
// = 37 is "Rock". Inserting or removing a name would shift the meaning of the stored numbers after
// it.
const char* const k_pty_names[64] = {
    // RDS
    "None", "News", "Affairs", "Info", "Sport", "Educate", "Drama", "Culture", "Science", "Varied",
    "Pop M", "Rock M", "Easy M", "Light M", "Classics", "Other M", "Weather", "Finance", "Children",
    "Social", "Religion", "Phone In", "Travel", "Leisure", "Jazz", "Country", "Nation M", "Oldies",
    "Folk M", "Document", "TEST", "Alarm !",
    // RBDS
    "None", "News", "Inform", "Sports", "Talk", "Rock", "Cls_Rock", "Adlt_Hit", "Soft_Rck",
    "Top_40", "Country", "Oldies", "Soft", "Nostalga", "Jazz", "Classicl", "R_&_B", "Soft_R&B",
    "Language", "Rel_Musc", "Rel_Talk", "Persnlty", "Public", "College", "Habl_Esp", "Musc_Esp",
    "Hip hop", "Unasn 27", "Unasn 28", "Weather", "Test", "ALERT !"};

// Data-set numbers travel as int, so the lower bound matters: -1 cast to size_t for the array
// index would land far outside it.
bool valid_dsn(int dsn) {
    return dsn >= 0 && dsn < tcRDSSettings::NUM_DATASETS;
}
bool valid_unit(int unit) {
    return unit >= 0 && unit < tcRDSSettings::NUM_UDP_UNITS;
}
// The level is sent in tenths, so 3.7 becomes 37 and on_peer_setting() divides by ten again.
// Rounding rather than truncating keeps a float product just below 37 from going out as 36.
uint16_t level_wire(float level) {
    return uint16_t(std::lround(std::clamp(level, 0.0f, tcRDSCntrlr::LEVEL_MAX) * 10.0f));
}
// Qt encodes to UTF-8 here, and the receiving side decodes with QString::fromStdString(), which
// expects the same encoding.
std::string utf8(const QString& s) {
    return s.toStdString();
}
} // namespace

const char* const tcRDSCntrlr::AREA_NAMES[16] = {
    "Local",      "International", "National",    "Supra-Regional", "Regional 1", "Regional 2",
    "Regional 3", "Regional 4",    "Regional 5",  "Regional 6",     "Regional 7", "Regional 8",
    "Regional 9", "Regional 10",   "Regional 11", "Regional 12"};

tcRDSCntrlr::tcRDSCntrlr(const QString& data_dir, tcGuiGuiIface* iface, bool autosave,
                         QObject* parent)
    : QObject(parent), m_data_dir(data_dir), m_iface(iface) {
    // Without a data directory the path stays empty instead of becoming a bare file name in the
    // current directory.
    const QString path = data_dir.isEmpty()
                             ? QString()
                             : QDir(data_dir).filePath(QLatin1String(tcRDSSettings::FILE_NAME));
    m_settings = std::make_unique<tcRDSSettings>(path, autosave);
    connect(m_settings.get(), &tcRDSSettings::sig_write_failed, this,
            &tcRDSCntrlr::sig_write_failed);
    // The controller listens to its own two signals, so whoever emits them reaches the slots
    // without knowing about them.
    connect(this, &tcRDSCntrlr::sig_coproc_conn, this, &tcRDSCntrlr::slot_coproc_conn);
    connect(this, &tcRDSCntrlr::sig_send_rds_pkts, this, &tcRDSCntrlr::slot_send_rds_pkts);
    {
        // The settings keep the country's name, not its row, so the row is looked up again here. A
        // name that is not in the table gives -1, which max() turns into row 0.
        tcMutexLocker guard(m_settings->lock());
        m_country_index = std::max(0, find_country(m_settings->basic.country));
    }
    // Attaching comes last because the connections are direct: a message can run a setter on the
    // receive thread as soon as they exist, and the setters need m_settings.
    attach(iface);
}

tcRDSCntrlr::~tcRDSCntrlr() {
    // The last write happens while everything around is going away: no box for it then.
    disconnect(m_settings.get(), nullptr, this, nullptr);
    // Destroyed by hand so that it goes after the disconnect above and while the other members
    // still exist.
    m_settings.reset();
}

void tcRDSCntrlr::attach(tcGuiGuiIface* iface) {
    // With no interface the controller still stores and announces local changes; the send helpers
    // make the same null check.
    if (!iface)
        return;
    // On the receive thread: the setters guard the fields and queue their signals to the GUI.
    connect(iface, &tcGuiGuiIface::sig_rds_setting, this, &tcRDSCntrlr::on_peer_setting,
            Qt::DirectConnection);
    connect(iface, &tcGuiGuiIface::sig_rds_dataset_setting, this, &tcRDSCntrlr::on_peer_dataset,
            Qt::DirectConnection);
    // The signal carries only the number, so the lambda adds the from_peer flag. Passing this as
    // the context object ends the connection together with the controller.
    connect(
        iface, &tcGuiGuiIface::sig_rds_active_dataset, this,
        [this](int dsn) { set_active_dataset(true, dsn); }, Qt::DirectConnection);
    connect(iface, &tcGuiGuiIface::sig_rds_udp_setting, this, &tcRDSCntrlr::on_peer_udp,
            Qt::DirectConnection);
}

// ---- peers

void tcRDSCntrlr::on_peer_setting(const tcMsgRDSSetting& m) {
    // A message holds any subset of the fields, and those that are absent keep their stored
    // values. Passing true for from_peer is what stops an echo: with false, two GUIs would send
    // the same change back and forth.
    if (m.enabled.present)
        set_enabled(true, m.enabled.value);
    if (m.level.present)
        set_level(true, float(m.level.value) / 10.0f);
    if (m.MF.present)
        set_MF(true, QString::fromStdString(m.MF.value));
    if (m.CLKT.present)
        set_CLKT(true, m.CLKT.value);
    // The two codes and the name are stored as one unit, so a message that lacks one of the three
    // leaves the country alone.
    if (m.CC.present && m.ECC.present && m.country.present)
        set_country(true, m.CC.value, m.ECC.value, QString::fromStdString(m.country.value));
    if (m.uecp_site.present)
        set_uecp_site(true, QString::fromStdString(m.uecp_site.value));
    if (m.uecp_enc.present)
        set_uecp_enc(true, QString::fromStdString(m.uecp_enc.value));
}

void tcRDSCntrlr::on_peer_dataset(const tcMsgRDSDataSetSetting& m) {
    // Without a number there is no target. A number out of range needs no check here, since each
    // setter refuses it by itself.
    if (!m.dsn.present)
        return;
    const int dsn = m.dsn.value;
    if (m.PI.present)
        set_PI(true, dsn, m.PI.value);
    if (m.PTY.present)
        set_PTY(true, dsn, m.PTY.value);
    if (m.DPTY.present)
        set_DPTY(true, dsn, m.DPTY.value);
    if (m.TADV.present)
        set_TADV(true, dsn, m.TADV.value);
    if (m.TPRG.present)
        set_TPRG(true, dsn, m.TPRG.value);
    if (m.MUSP.present)
        set_MUSP(true, dsn, m.MUSP.value);
    if (m.STMN.present)
        set_STMN(true, dsn, m.STMN.value);
    if (m.COMP.present)
        set_COMP(true, dsn, m.COMP.value);
    if (m.PS.present)
        set_PS(true, dsn, QString::fromStdString(m.PS.value));
    // Capped while still unsigned, because a large value could turn negative as an int. For
    // example 3000000000 becomes 1000, which set_DPSR() clamps to 7; as a negative number it would
    // have ended up as 4.
    if (m.DPSR.present)
        set_DPSR(true, dsn, int(std::min<uint32_t>(m.DPSR.value, 1000)));
    if (m.DPS.present)
        set_DPS(true, dsn, QString::fromStdString(m.DPS.value));
    if (m.RT.present)
        set_RT(true, dsn, QString::fromStdString(m.RT.value));
    if (m.TRT.present)
        set_TRT(true, dsn, QString::fromStdString(m.TRT.value));
    if (m.AF.present)
        set_AF(true, dsn, QString::fromStdString(m.AF.value));
}

void tcRDSCntrlr::on_peer_udp(const tcMsgRDSUDPSetting& m, int format_index) {
    if (!m.unit.present)
        return;
    const int unit = m.unit.value;
    if (m.enable.present)
        set_udp_enable(true, unit, m.enable.value);
    if (m.port.present)
        set_udp_port(true, unit, m.port.value);
    // An unknown format name is refused rather than read as the first format.
    if (m.format.present && format_index >= 0)
        set_udp_format(true, unit, format_index);
}

// ---- sending and announcing

void tcRDSCntrlr::send_basic(tcMsgRDSSetting& msg) {
    // Called with the settings' lock released, as sending must not hold it.
    if (m_iface)
        m_iface->send_rds_setting(msg);
}

void tcRDSCntrlr::send_dataset(int dsn, tcMsgRDSDataSetSetting& msg) {
    if (m_iface)
        m_iface->send_rds_dataset_setting(uint16_t(dsn), msg);
}

void tcRDSCntrlr::send_udp(int unit, tcMsgRDSUDPSetting& msg) {
    if (m_iface)
        m_iface->send_rds_udp_setting(uint16_t(unit), msg);
}

void tcRDSCntrlr::send_whole_dataset(int dsn) {
    // Works on a copy taken under the lock, so the message shows the data set at one moment even
    // if another thread edits it meanwhile, and the sending below holds no lock.
    const tsRDSDataSet ds = dataset(dsn);
    tcMsgRDSDataSetSetting msg;
    msg.PI.set(ds.PI);
    msg.PTY.set(ds.PTY);
    msg.DPTY.set(ds.DPTY);
    msg.TADV.set(ds.TADV);
    msg.TPRG.set(ds.TPRG);
    msg.MUSP.set(ds.MUSP);
    msg.STMN.set(ds.STMN);
    msg.COMP.set(ds.COMP);
    msg.PS.set(utf8(ds.PS));
    msg.DPSR.set(uint32_t(ds.DPSR));
    msg.DPS.set(utf8(ds.DPS));
    msg.RT.set(utf8(ds.RT));
    msg.TRT.set(utf8(ds.TRT));
    msg.AF.set(utf8(ds.AF));
    send_dataset(dsn, msg);
}

void tcRDSCntrlr::basic_changed(bool from_peer) {
    // Also serves the UDP units, which have no signal of their own. A local change emits nothing
    // here; a setter that has to correct the screen's input emits the signal itself.
    if (from_peer)
        m_peer_basic_note.request();
}

void tcRDSCntrlr::dataset_changed(bool from_peer, int dsn) {
    if (!from_peer || !valid_dsn(dsn))
        return;
    // The flag has to be set before the request. The other way round, the owner's thread could run
    // its pass in between, find nothing, and leave the flag set with no pass pending.
    m_peer_dataset_dirty[dsn].store(true);
    m_peer_dataset_note.request();
}

void tcRDSCntrlr::emit_peer_datasets() {
    for (int dsn = 0; dsn < tcRDSSettings::NUM_DATASETS; ++dsn) {
        // The flag is cleared before the signal goes out, so a change arriving during the emit
        // sets it again and asks for a further pass. Fifty peer edits of data set 7 before one
        // pass give a single signal for 7.
        if (m_peer_dataset_dirty[dsn].exchange(false))
            emit sig_RDS_dataset_changed(dsn);
    }
}

// The common path of the data-set setters: check, lock, change, mark dirty. The edit function runs
// with the lock held, so it should do no more than assign fields and must not emit or send. On
// false nothing was changed, and the setters then return without sending or announcing.
template <class F>
bool tcRDSCntrlr::edit_dataset(int dsn, F edit) {
    if (!valid_dsn(dsn))
        return false;
    tcMutexLocker guard(m_settings->lock());
    edit(m_settings->datasets[size_t(dsn)]);
    m_settings->set_dirty();
    return true;
}

// ---- basic settings

void tcRDSCntrlr::set_enabled(bool from_peer, bool on) {
    {
        // The inner scope is there to release the lock before the message is sent and the change
        // announced. The other basic and UDP setters follow the same pattern.
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.enabled = on;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.enabled.set(on);
        send_basic(msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_level(bool from_peer, float level) {
    // Checked before the clamp because std::clamp() lets a NaN through, which would then be stored
    // and have no defined result in lround().
    if (!std::isfinite(level))
        return;
    // A level of 12.5 is stored as 10.0 and sent as 100.
    level = std::clamp(level, 0.0f, LEVEL_MAX);
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.level = level;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.level.set(level_wire(level));
        send_basic(msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_MF(bool from_peer, const QString& text) {
    // Normalised before the lock is taken, and the result is what gets stored, sent and compared
    // with the input. A peer's list is normalised as well, so its sender is not relied on to have
    // done so.
    const QString norm = tcRDSSettings::normalise_freq_list(text);
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.MF = norm;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.MF.set(utf8(norm));
        send_basic(msg);
        // The screen shows the corrected list.
        if (norm != text)
            emit sig_RDS_setting_changed();
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_CLKT(bool from_peer, bool on) {
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.CLKT = on;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.CLKT.set(on);
        send_basic(msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_country(bool from_peer, uint8_t CC, uint8_t ECC, const QString& name) {
    const int row = find_country(name);
    // Begins as a manual entry with the caller's codes, the country code cut to four bits. The
    // test row > 0 leaves it so both for an unknown name (-1) and for the manual row itself (0).
    // An unknown name with CC 0x1A and ECC 0x55 is thus stored as "Manual Entry", 0xA and 0x55,
    // while "France" takes 0xF and 0xE1 from the table whatever codes came with it.
    tsRDSCountry c{MANUAL_ENTRY, uint8_t(CC & 0x0F), ECC};
    if (row > 0)
        c = k_countries[row];
    const QString text = QString::fromLatin1(c.name);
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.CC = c.CC;
        m_settings->basic.ECC = c.ECC;
        m_settings->basic.country = text;
        // Updated under the same lock as the name, so country_index() does not disagree with the
        // stored country.
        m_country_index = std::max(0, row);
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.CC.set(c.CC);
        msg.ECC.set(c.ECC);
        msg.country.set(utf8(text));
        send_basic(msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_uecp_site(bool from_peer, const QString& text) {
    // The site and encoder lists share one normaliser and differ in the limit passed to it.
    const QString norm = tcRDSSettings::normalise_uecp_list(text, tcRDSSettings::UECP_SITE_LIMIT);
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.uecp_site = norm;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.uecp_site.set(utf8(norm));
        send_basic(msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_uecp_enc(bool from_peer, const QString& text) {
    const QString norm = tcRDSSettings::normalise_uecp_list(text, tcRDSSettings::UECP_ENC_LIMIT);
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.uecp_enc = norm;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSSetting msg;
        msg.uecp_enc.set(utf8(norm));
        send_basic(msg);
    }
    basic_changed(from_peer);
}

// ---- UDP receive units

void tcRDSCntrlr::set_udp_enable(bool from_peer, int unit, bool on) {
    // A unit out of range is dropped before anything is stored, sent or announced.
    if (!valid_unit(unit))
        return;
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->udp[size_t(unit)].enable = on;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSUDPSetting msg;
        msg.enable.set(on);
        send_udp(unit, msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_udp_port(bool from_peer, int unit, int port) {
    if (!valid_unit(unit))
        return;
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->udp[size_t(unit)].port = uint16_t(port);
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSUDPSetting msg;
        msg.port.set(uint16_t(port));
        send_udp(unit, msg);
    }
    basic_changed(from_peer);
}

void tcRDSCntrlr::set_udp_format(bool from_peer, int unit, int format) {
    // The upper bound also protects the FORMAT_NAMES lookup below, which uses the format as its
    // index.
    if (!valid_unit(unit) || format < 0 || format > 3)
        return;
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->udp[size_t(unit)].format = format;
        m_settings->set_dirty();
    }
    if (!from_peer) {
        tcMsgRDSUDPSetting msg;
        // The format travels by name; the receiving side is handed the matching index along with
        // the message.
        msg.format.set(tcRDSSettings::FORMAT_NAMES[format]);
        send_udp(unit, msg);
    }
    basic_changed(from_peer);
}

// ---- data sets

#define RDS_DATASET_SETTER(NAME, TYPE, STORE, WIRE)                                                \
    void tcRDSCntrlr::set_##NAME(bool from_peer, int dsn, TYPE v) {                                \
        if (!edit_dataset(dsn, [&](tsRDSDataSet& ds) { ds.NAME = STORE; }))                        \
            return;                                                                                \
        if (!from_peer) {                                                                          \
            tcMsgRDSDataSetSetting msg;                                                            \
            msg.NAME.set(WIRE);                                                                    \
            send_dataset(dsn, msg);                                                                \
        }                                                                                          \
        dataset_changed(from_peer, dsn);                                                           \
    }

// In each line the third argument is what is stored and the fourth what is sent, both computed
// from the parameter v. They have to agree or the GUIs would hold different data, which is why
// every cut and clamp is written twice: a DPSR of 9 is stored as 7 and sent as 7. The stored
// expression is evaluated inside edit_dataset() with the lock held, the sent one after its
// release.
RDS_DATASET_SETTER(PI, uint16_t, v, v)
RDS_DATASET_SETTER(DPTY, bool, v, v)
RDS_DATASET_SETTER(TADV, bool, v, v)
RDS_DATASET_SETTER(TPRG, bool, v, v)
RDS_DATASET_SETTER(MUSP, bool, v, v)
RDS_DATASET_SETTER(STMN, bool, v, v)
RDS_DATASET_SETTER(COMP, bool, v, v)
RDS_DATASET_SETTER(PS, const QString&, v, utf8(v))
RDS_DATASET_SETTER(DPS, const QString&, v.left(tcRDSSettings::DPS_MAX),
                   utf8(v.left(tcRDSSettings::DPS_MAX)))
RDS_DATASET_SETTER(RT, const QString&, v.left(tcRDSSettings::RT_MAX),
                   utf8(v.left(tcRDSSettings::RT_MAX)))
RDS_DATASET_SETTER(TRT, const QString&, v.left(tcRDSSettings::TRT_MAX),
                   utf8(v.left(tcRDSSettings::TRT_MAX)))
RDS_DATASET_SETTER(DPSR, int, std::clamp(v, 4, 7), uint32_t(std::clamp(v, 4, 7)))

#undef RDS_DATASET_SETTER

void tcRDSCntrlr::set_PTY(bool from_peer, int dsn, int pty) {
    // A type without a name (only a peer could send one) is refused.
    if (pty < 0 || pty > tcRDSSettings::MAX_PTY)
        return;
    // An unknown data set ends the call here, before anything is sent or announced.
    if (!edit_dataset(dsn, [&](tsRDSDataSet& ds) { ds.PTY = uint8_t(pty); }))
        return;
    if (!from_peer) {
        tcMsgRDSDataSetSetting msg;
        msg.PTY.set(uint8_t(pty));
        send_dataset(dsn, msg);
    }
    dataset_changed(from_peer, dsn);
}

void tcRDSCntrlr::set_AF(bool from_peer, int dsn, const QString& text) {
    const QString norm = tcRDSSettings::normalise_freq_list(text);
    if (!edit_dataset(dsn, [&](tsRDSDataSet& ds) { ds.AF = norm; }))
        return;
    if (!from_peer) {
        tcMsgRDSDataSetSetting msg;
        msg.AF.set(utf8(norm));
        send_dataset(dsn, msg);
        // Only a local edit needs this, so that the screen replaces the typed list with the
        // corrected one. A peer's change is announced by dataset_changed() in any case.
        if (norm != text)
            emit sig_RDS_dataset_changed(dsn);
    }
    dataset_changed(from_peer, dsn);
}

void tcRDSCntrlr::set_active_dataset(bool from_peer, int dsn) {
    if (!valid_dsn(dsn))
        return;
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->basic.dataset = uint16_t(dsn);
        m_settings->set_dirty();
    }
    // The encoders must not miss a switch of the data set on air: the notice goes out twice.
    if (from_peer) {
        // The note carries the number itself, so no flag per data set is needed. Returning here
        // keeps a peer's switch from being sent out again.
        m_peer_active_note.set(dsn);
        return;
    }
    if (m_iface)
        m_iface->send_rds_active_dataset(uint16_t(dsn));
    // Emitted directly on the calling thread, with the lock already released, so a receiver may
    // call the getters.
    emit sig_active_dataset_changed(dsn);
    if (m_iface)
        m_iface->send_rds_active_dataset(uint16_t(dsn));
}

void tcRDSCntrlr::copy_dataset(int target, int source) {
    if (!valid_dsn(target) || !valid_dsn(source))
        return;
    {
        // One lock covers both the read and the write, so an edit from another thread falls either
        // before or after the whole copy. Equal source and target are harmless.
        tcMutexLocker guard(m_settings->lock());
        m_settings->datasets[size_t(target)] = m_settings->datasets[size_t(source)];
        // Kept in the file like every other change, so a pasted data set survives a restart.
        m_settings->set_dirty();
    }
    // The panels must hold what this application holds, or taking the set to air would put
    // different data on air depending on who sends it.
    send_whole_dataset(target);
    // Emitted here because the copy did not go through a setter, and a screen showing the target
    // has to reload it.
    emit sig_RDS_dataset_changed(target);
}

QString tcRDSCntrlr::dataset_folder() const {
    // Falls back to the current directory when the controller was built without a data directory.
    // The path is returned even if the folder could not be created.
    const QString dir = QDir(m_data_dir.isEmpty() ? QDir::currentPath() : m_data_dir)
                            .filePath(QLatin1String(DATASET_FOLDER));
    QDir().mkpath(dir);
    return dir;
}

int tcRDSCntrlr::save_dataset_file(int dsn, const QString& path, QString* why) {
    // An invalid number leaves *why untouched; it is filled in by the file writing only.
    if (!valid_dsn(dsn))
        return -1;
    const tsRDSDataSet ds = dataset(dsn);
    // The document holds a single data set, always numbered 1 whatever its number here. That lets
    // load_dataset_file() put it anywhere: set 7 can be saved and loaded into 12.
    const QByteArray bytes = tcRDSSettings::document_head() + tcRDSSettings::dataset_line(ds, 1) +
                             tcRDSSettings::document_tail();
    return tcXmlData2::save_file(path, bytes, false, why);
}

int tcRDSCntrlr::load_dataset_file(int dsn, const QString& path) {
    if (!valid_dsn(dsn))
        return -1;
    QByteArray bytes;
    // Reading and parsing both finish on temporary objects before the controller's own settings
    // are touched, so a failure in either changes nothing.
    if (tcXmlData2::read_file(path, bytes) != 0)
        return -1;
    tcRDSSettings file; // starts from the defaults, no file of its own
    if (file.load_document(bytes) != 0)
        return -1;
    tsRDSDataSet ds;
    {
        // Data set 1 of the file is element 0 of the array. The scope ends before the next lock is
        // taken, so the two settings objects are not locked together.
        tcMutexLocker guard(file.lock());
        ds = file.datasets[0];
    }
    {
        tcMutexLocker guard(m_settings->lock());
        m_settings->datasets[size_t(dsn)] = ds;
        // Kept in the file like every other change, so a loaded data set survives a restart.
        m_settings->set_dirty();
    }
    // Sent and announced only after the lock is released, as in copy_dataset().
    send_whole_dataset(dsn);
    emit sig_RDS_dataset_changed(dsn);
    return 0;
}

// ---- reading

tsRDSBasic tcRDSCntrlr::basic() const {
    // The copy is made before the guard goes out of scope, so the caller gets a consistent set of
    // fields and needs no lock to read them.
    tcMutexLocker guard(m_settings->lock());
    return m_settings->basic;
}

tsRDSDataSet tcRDSCntrlr::dataset(int dsn) const {
    if (!valid_dsn(dsn))
        return tsRDSDataSet();
    tcMutexLocker guard(m_settings->lock());
    return m_settings->datasets[size_t(dsn)];
}

tsRDSUdpRx tcRDSCntrlr::udp(int unit) const {
    if (!valid_unit(unit))
        return tsRDSUdpRx();
    tcMutexLocker guard(m_settings->lock());
    return m_settings->udp[size_t(unit)];
}

int tcRDSCntrlr::active_dataset() const {
    tcMutexLocker guard(m_settings->lock());
    // Reads the one field under the lock instead of copying the whole structure through basic().
    return m_settings->basic.dataset;
}

int tcRDSCntrlr::country_index() const {
    tcMutexLocker guard(m_settings->lock());
    return m_country_index;
}

const tsRDSCountry* tcRDSCntrlr::countries() {
    // The table is constant and lives as long as the program, so neither a lock nor a copy is
    // needed. Its length comes from num_countries(), as there is no end marker.
    return k_countries;
}

int tcRDSCntrlr::num_countries() {
    return int(sizeof k_countries / sizeof k_countries[0]);
}

int tcRDSCntrlr::find_country(const QString& name) {
    for (int i = 0; i < num_countries(); ++i) {
        // The match is exact, including case: "france" is not found and gives -1. Row 0 is
        // searched too, so "Manual Entry" answers 0, which callers must tell apart from -1.
        if (name == QLatin1String(k_countries[i].name))
            return i;
    }
    return -1;
}

QString tcRDSCntrlr::pty_name(int pty) {
    // Out of range gives a null string, so 63 is "ALERT !" and 64 is empty.
    return pty >= 0 && pty < 64 ? QString::fromLatin1(k_pty_names[pty]) : QString();
}
