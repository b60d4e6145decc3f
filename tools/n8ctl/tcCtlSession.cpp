/*
 * Runs one n8ctl command against one processor and leaves its result in out and json, or a message
 * in error with the exit code returned. run() opens the link if the command needs one, waits for
 * the reports it reads, and then calls the command's method. The interface's signals and handlers
 * set counters and flags, and wait_until sleeps in the event loop until they satisfy a condition,
 * the link drops or time runs out. Methods that write follow up with sync(), a round trip, before
 * they look at what the processor reported back.
 */
#include "tcCtlSession.h"

#include "tcApIfaceN8.h"
#include "tcCrc32.h"
#include "tcCtlMeters.h"
#include "tcCtlValues.h"
#include "tcFactoryPackage.h"
#include "tcMeterRecv.h"
#include "tcParamTable.h"
#include "tcPresetBackup.h"
#include "tcPresetFile.h"
#include "tcPresetPackage.h"
#include "tcPresetReport.h"
#include "tcPresetStore.h"
#include "tcPresetText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

// Static, so setting it once ends the watch of every session in the process. cmd_watch looks at it
// each time its wait wakes up, and it is atomic because the writer may be outside the session's
// thread.
std::atomic<bool> tcCtlSession::stop{false};

// One preset as load() delivers it, from whichever source. The label is the operand as the user
// typed it, which diff puts into its JSON.
struct tsCtlPreset {
    QString label;
    tsPresetSummary summary;
    SETTINGS rec;
};

namespace {
// The buffer has one more place than the longest name, for the terminating zero.
QString name_of(const tsPresetSummary& s) {
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name);
}

// Pads with zeros and writes upper case: 0x1f becomes "0000001F", or "001F" with a width of 4.
QString hex(uint32_t v, int width = 8) {
    return QString("%1").arg(v, width, 16, QChar('0')).toUpper();
}

const char* lock_text(uint8_t lock) {
    switch (lock) {
    case tsPresetSummary::UNLOCKED:
        return "unlocked";
    case tsPresetSummary::LOCKED:
        return "locked";
    case tsPresetSummary::FACTORY_LOCKED:
        return "factory";
    case tsPresetSummary::HIDDEN:
        return "hidden";
    default:
        return "?";
    }
}

// The IPv4 address of a host name or address; empty when it has none.
QString resolve(const QString& host) {
    QHostAddress a;
    // A literal address is settled without a name lookup. An IPv6 address gives an empty text,
    // which open() reports as having no IPv4 address.
    if (a.setAddress(host))
        return a.protocol() == QAbstractSocket::IPv4Protocol ? a.toString() : QString();
    // Blocks until the lookup has ended, and the --timeout of the command line does not cover it.
    // The first IPv4 address in the answer is taken.
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress& h : info.addresses()) {
        if (h.protocol() == QAbstractSocket::IPv4Protocol)
            return h.toString();
    }
    return QString();
}

// The remote passwords' values stand for passwords: never printed.
bool hidden(const tcParamRecord& rec, uint16_t id) {
    // The table is compared as well as the id, because an id says nothing without its table: a
    // preset parameter with the same number must not be masked.
    return &rec.table() == &tcParamTable::globals() &&
           (id == GPARAM_RMT_PW_IN || id == GPARAM_RMT_PW_OUT);
}

// The stored number: the step of a float, the value of an int, 0 or 1.
QString raw_of(const tcParamRecord& rec, uint16_t id) {
    return hidden(rec, id) ? QString("(hidden)") : QString::number(rec.current(id));
}

// The texts of a parameter as printed.
tcPresetReport::tsParamTexts texts_of(const tcParamRecord& rec, uint16_t id) {
    tcPresetReport::tsParamTexts t = tcPresetReport::texts(rec, id);
    // Both text forms are masked here, so that callers can print either one. Code that prints a
    // value without going through texts_of or raw_of has to call hidden() itself.
    if (hidden(rec, id))
        t.value_text = t.value = "(hidden)";
    return t;
}

QJsonObject param_json(const tcParamRecord& rec, const tcPresetReport::tsParamTexts& t,
                       bool global) {
    QJsonObject o;
    o["id"] = QString("0x") + hex(t.id, 4);
    o["name"] = t.name.trimmed();
    o["type"] = t.type_word;
    o["min"] = t.min.trimmed();
    o["max"] = t.max.trimmed();
    o["value"] = t.value_text.trimmed();
    // The raw number comes from the record and not from the texts, so it needs its own masking;
    // without it the JSON would show what the value text hides.
    if (hidden(rec, t.id))
        o["raw"] = "(hidden)";
    else
        o["raw"] = qint64(rec.current(t.id));
    o["global"] = global;
    return o;
}
} // namespace

tcCtlSession::tcCtlSession(const tsCtlOptions& options, const QString& host_name)
    : m_opt(options), m_name(host_name) {}

// The interface was given references to m_host and m_transfer, and a pointer to m_meters when
// watching meters. It is therefore stopped and destroyed here, before the members themselves go.
// After a command that needed no link there is nothing to stop.
tcCtlSession::~tcCtlSession() {
    if (m_iface) {
        m_host.closing.store(true);
        m_iface->stop();
        m_iface.reset();
    }
}

// Returns the code it is given, so that a method can record the message and leave in a single
// statement.
int tcCtlSession::fail(int code, const QString& text) {
    error = text;
    return code;
}

// Sleeps in the event loop until done() holds. The condition is tested first, so one that is
// already met succeeds even if the link has dropped or the time is up. A dropped link and a
// timeout both return CTL_LINK; callers tell them apart by m_lost, as link_why() does.
int tcCtlSession::wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    // Wakes the sleep below now and then, to look at the time and the stop flag.
    QTimer wake;
    // With a limit of 10000 ms the timer fires every 100 ms, with one of 30 ms every 30 ms. The
    // lower bound of 1 avoids a zero interval, which would fire without pause. A wait can overrun
    // its limit by about one tick.
    wake.start(std::max(1, std::min(ms, 100)));
    while (!done()) {
        if (m_lost)
            return CTL_LINK;
        if (ms - t.elapsed() <= 0)
            return CTL_LINK;
        // The interface's signals arrive queued: sleep until one does. (The overload with a
        // time limit ignores WaitForMoreEvents and would spin a core.)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return CTL_OK;
}

bool tcCtlSession::settings_in() const {
    std::lock_guard<std::mutex> hold(m_seen_lock);
    // The handler in open() puts only ids of this table into the set, so reaching the table's
    // count means that each parameter has been reported at least once, however often some were
    // repeated.
    return m_seen_settings.size() >= int(tcParamTable::presets().count());
}

bool tcCtlSession::globals_in() const {
    std::lock_guard<std::mutex> hold(m_seen_lock);
    return m_seen_globals.size() >= int(tcParamTable::globals().count());
}

// m_lost is set as soon as a link that was up goes down, and nothing here clears it, so a later
// reconnect does not change the answer.
QString tcCtlSession::link_why() const {
    return m_lost ? "the link dropped" : "no answer from the processor";
}

int tcCtlSession::link_failure() {
    return fail(CTL_LINK, link_why());
}

// needs is a set of NEED_ bits, and all of those given must be satisfied. Commands read the local
// records, which hold the processor's values only once it has reported them; printing earlier
// would show whatever the records started with.
int tcCtlSession::await_reports(int needs) {
    const auto have = [this, needs] {
        if ((needs & NEED_SETTINGS) && !settings_in())
            return false;
        if ((needs & NEED_GLOBALS) && !globals_in())
            return false;
        // The processor reports the slots in use; one that reported its settings and globals
        // but no slot may simply hold none (told by the round trip below).
        if ((needs & NEED_SLOTS) && m_summary_reports == 0 && !(settings_in() && globals_in()))
            return false;
        return true;
    };
    // The reports share a single time limit, so with the default timeout the whole set has 10
    // seconds to arrive.
    if (wait_until(have, m_opt.timeout_s * 1000) != CTL_OK)
        return link_failure();
    // The summaries come in several frames: a round trip sees the rest of them in.
    return (needs & NEED_SLOTS) ? sync() : CTL_OK;
}

// Puts the --timeout limit on a preset transfer, which does its own waiting inside m_transfer. The
// timer fires only while the transfer lets this thread's events run. As a local it is gone when
// the transfer returns, so it cannot cut short the next one.
int tcCtlSession::limited(const std::function<int()>& transfer) {
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [this] { m_transfer.end_waits(); });
    limit.start(m_opt.timeout_s * 1000);
    return transfer();
}

// Connects, identifies the processor and logs in if asked to. Returns CTL_OK only after a version
// answer and a further round trip, so that a command starts on a link that is known to answer.
int tcCtlSession::open() {
    // "ADDRESS:PORT" names a processor on a port of its own.
    QString name = m_name;
    uint16_t port = m_opt.port;
    if (name.count(':') == 1) {
        bool ok = false;
        const int p = name.section(':', 1).toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return fail(CTL_USAGE, QString("%1: not ADDRESS:PORT").arg(m_name));
        port = uint16_t(p);
        name = name.section(':', 0, 0);
    }
    const QString addr = resolve(name);
    if (addr.isEmpty())
        return fail(CTL_LINK, QString("%1 has no IPv4 address").arg(name));
    const QByteArray ip = addr.toLatin1();
    m_iface = std::make_unique<tcApIfaceN8>(m_host, ip.constData(), port, nullptr, nullptr);
    // A command-line run is short: connect soon, retry soon, and stop without waiting out
    // a long receive pass.
    tcTcp::tsTiming timing;
    timing.connect_pause_ms = 100;
    // Follows a short --timeout down: with 3 seconds the connect wait is 3000 ms, with the default
    // of 10 it stays at 5000 ms.
    timing.connect_wait_ms = std::min(5000, m_opt.timeout_s * 1000);
    timing.rx_wait_ms = 100;
    timing.stop_poll_ms = 2;
    m_iface->set_timing(timing);
    m_iface->set_preset_waits(&m_transfer);
    tcApIface* i = m_iface.get();
    // A "down" that comes before the first "up" is just a failed attempt and the wait goes on.
    // After an "up" it means that the link was lost, which ends the waits. The interface is also
    // the context object of these connections, so they end with it.
    QObject::connect(i, &tcApIface::sig_coproc_connect, i, [this](bool up) {
        if (up)
            m_up = true;
        else if (m_up)
            m_lost = true;
    });
    QObject::connect(i, &tcApIface::sig_openiface_error, i,
                     [this](const QString&) { m_wrong_device = true; });
    // The first refusal is answered with the password, if there is one, and m_rejected is taken
    // back so that the waits in open() do not end on it. m_password_sent allows one attempt: a
    // second refusal leaves m_rejected set and is reported as a wrong password.
    QObject::connect(i, &tcApIface::sig_connect_rejected, i, [this] {
        m_rejected = true;
        if (m_opt.has_password && !m_password_sent) {
            // What goes out is the CRC-32 of the password's UTF-8 bytes, so the same text has to
            // be encoded the same way on both sides.
            const QByteArray pw = m_opt.password.toUtf8();
            m_password_sent = true;
            m_rejected = false;
            m_iface->send_access_request(tcCrc32::calc(pw.constData(), size_t(pw.size())));
        }
    });
    QObject::connect(i, &tcApIface::sig_connect_accepted, i, [this] { m_accepted = true; });
    // Counted rather than flagged, so that sync() can tell a new version answer from the one that
    // came with the identification.
    QObject::connect(i, &tcApIface::sig_recv_version, i, [this] { ++m_versions; });
    QObject::connect(i, &tcApIface::sig_summary_changed, i, [this] { ++m_summary_reports; });
    m_iface->set_values_reported_handler([this, i](const std::vector<uint16_t>& ids, bool global) {
        {
            // The lock is held for the inner block alone and is free again before the wake-up is
            // posted. The empty call that is posted does nothing itself: its arrival ends the
            // sleep in wait_until, which then tests its condition again.
            std::lock_guard<std::mutex> hold(m_seen_lock);
            QSet<uint16_t>& seen = global ? m_seen_globals : m_seen_settings;
            const tcParamTable& table = global ? tcParamTable::globals() : tcParamTable::presets();
            for (uint16_t id : ids) {
                if (table.contains(id))
                    seen.insert(id);
            }
        }
        // Wake the session's wait.
        QMetaObject::invokeMethod(
            i, [] {}, Qt::QueuedConnection);
    });
    // Started last, when signals, timing and handler are in place, so that the first reports find
    // someone to take them.
    if (m_iface->start(TC_PRIORITY_NORMAL) != 0)
        return fail(CTL_LINK, "cannot start the link");
    const int ms = m_opt.timeout_s * 1000;
    // The processor answers the identification with its version; a processor that wants a
    // password refuses access first.
    int rc = wait_until([this] { return m_versions > 0 || m_rejected || m_wrong_device; }, ms);
    // Never having been up means that nothing answered at that address and port. Having been up
    // means that the connection worked but the identification got no answer, or that the link
    // dropped; link_failure() words those two.
    if (rc != CTL_OK && !m_up)
        return fail(CTL_LINK, QString("cannot connect to %1 port %2").arg(addr).arg(port));
    if (rc != CTL_OK)
        return link_failure();
    // Tested before the login, since a password is of no use with a device that is not an N8.
    if (m_wrong_device)
        return fail(CTL_LINK, QString("%1 is not a Solvane N8").arg(m_name));
    // The wait above can end on the version or on a refusal. With a password sent, the processor's
    // verdict is awaited separately, so that a wrong password is reported as that and not as a
    // timeout.
    if (m_password_sent) {
        rc = wait_until([this] { return m_accepted || m_rejected; }, ms);
        if (rc != CTL_OK)
            return m_lost ? fail(CTL_LINK, "the link dropped during the login")
                          : fail(CTL_LINK, "no answer from the processor to the login");
    }
    if (m_rejected)
        return fail(CTL_REFUSED, m_password_sent ? "access refused: wrong password"
                                                 : "access refused: the processor needs a "
                                                   "password (--password, --password-file or "
                                                   "N8CTL_PASSWORD)");
    return sync();
}

// A round trip: asks for the version and waits until one more answer has been counted. Callers use
// it as a barrier after a write, so that reports sent ahead of the answer have been taken in
// before they read m_host again.
int tcCtlSession::sync() {
    const int before = m_versions;
    if (m_iface->send_version_request() != 0)
        return fail(CTL_LINK, "the link dropped");
    if (wait_until([&] { return m_versions > before; }, m_opt.timeout_s * 1000) != CTL_OK)
        return link_failure();
    return CTL_OK;
}

// Fetches the preset of one 0-based slot into *rec. When the transfer fails, the interface is
// asked directly whether it is still connected, because the signal that sets m_lost may still be
// waiting in the event queue; link_why() then gives the right reason.
int tcCtlSession::grab(int slot, tcSettings* rec) {
    const int rc = limited([&] {
        return m_transfer.grabber().grab_preset(m_iface.get(), nullptr, uint8_t(slot), rec);
    });
    if (rc != XFER_OK) {
        if (!m_iface->is_connected())
            m_lost = true;
        return link_failure();
    }
    return CTL_OK;
}

// Wraps grab() for tcPresetBackup, which wants a yes or no. The exit code goes into *rc, so that
// the caller can tell a link failure from a file failure afterwards. The function keeps the
// pointer, so the int must live as long as the function is used.
tcPresetBackup::tfGrab tcCtlSession::grabber(int* rc) {
    return [this, rc](int slot, SETTINGS* rec) {
        *rc = grab(slot, rec);
        return *rc == CTL_OK;
    };
}

// From the slot number people see to the index used inside: "1" gives 0 and "160" gives 159. "0",
// "161" and anything that is not a number give -1.
int tcCtlSession::slot_arg(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= tsPresetSummary::NUM_SLOTS ? n - 1 : -1;
}

bool tcCtlSession::needs_link(const QString& what) const {
    // "live" must be in lower case, while "SLOT:" is taken in either case; load() tells them apart
    // by the same rules, and the two must agree or a live operand would be read without a link.
    return what == "live" || what.startsWith("SLOT:", Qt::CaseInsensitive);
}

// Decides whether a link is needed, waits for the reports the command reads, and dispatches. A
// diff or csv of files alone runs offline, without a processor.
int tcCtlSession::run() {
    const QString& c = m_opt.command;
    // The operands can be indexed without a test below, because ctl_parse has already checked
    // their number.
    bool link = c != "diff" && c != "csv";
    if (c == "diff")
        link = needs_link(m_opt.args[0]) || needs_link(m_opt.args[1]);
    else if (c == "csv")
        link = needs_link(m_opt.args[0]);
    if (link) {
        int rc = open();
        // Each command waits for what it reads; watch shows what comes, when it comes.
        int needs = 0;
        if (c == "params" || c == "get" || c == "set")
            needs = NEED_SETTINGS | NEED_GLOBALS;
        else if (c == "slots" || c == "backup" || c == "restore")
            needs = NEED_SLOTS;
        else if (c == "take")
            needs = NEED_SLOTS | NEED_GLOBALS; // the take mode follows "FOLLOW FLAGS"
        else if (c == "save")
            needs = NEED_SLOTS | NEED_SETTINGS;
        else if (c == "diff" || c == "csv")
            needs = NEED_SLOTS | NEED_SETTINGS | NEED_GLOBALS;
        // watch leaves needs at 0 and starts printing right away.
        if (rc == CTL_OK && needs)
            rc = await_reports(needs);
        if (rc != CTL_OK)
            return rc;
    }
    if (c == "params")
        return cmd_params();
    if (c == "get")
        return cmd_get();
    if (c == "set")
        return cmd_set();
    if (c == "slots")
        return cmd_slots();
    if (c == "take")
        return cmd_take();
    if (c == "save")
        return cmd_save();
    if (c == "backup")
        return cmd_backup();
    if (c == "restore")
        return cmd_restore();
    if (c == "diff")
        return cmd_diff();
    if (c == "csv")
        return cmd_csv();
    // Reached by whatever was not matched above, so a new command needs its branch before this
    // line.
    return cmd_watch();
}

// ---- values ------------------------------------------------------------------------------------

int tcCtlSession::cmd_params() {
    // Walks the preset table first and the global table second; the index k thus doubles as the
    // global flag, with 1 for the globals. Needs the settings and globals to have been reported,
    // which run() sees to.
    QJsonArray arr;
    QTextStream ts(&out);
    ts << "id\tname\ttype\tmin\tmax\tvalue\n";
    const tcParamRecord* recs[2] = {m_host.live_settings()->settings(0), m_host.globals_record()};
    for (int k = 0; k < 2; ++k) {
        for (const PARAM_DEF& row : recs[k]->table()) {
            const tcPresetReport::tsParamTexts t = texts_of(*recs[k], row.id);
            if (m_opt.json)
                arr.append(param_json(*recs[k], t, k == 1));
            else
                ts << "0x" << hex(t.id, 4) << '\t' << t.name.trimmed() << '\t' << t.type_word
                   << '\t' << t.min.trimmed() << '\t' << t.max.trimmed() << '\t'
                   << t.value_text.trimmed() << '\n';
        }
    }
    json = arr;
    return CTL_OK;
}

int tcCtlSession::cmd_get() {
    // Prints in the order of the operands, and a name given twice is printed twice. The first
    // unknown name ends the command with a usage error, before json is set.
    const tcParamRecord& presets = *m_host.live_settings()->settings(0);
    const tcParamRecord& globals = *m_host.globals_record();
    QJsonArray arr;
    QTextStream ts(&out);
    for (const QString& what : m_opt.args) {
        tsCtlParam p;
        if (!tcCtlValues::find(presets, globals, what, &p))
            return fail(CTL_USAGE, QString("no parameter \"%1\" (see params)").arg(what));
        const tcPresetReport::tsParamTexts t = texts_of(*p.rec, p.id);
        // --raw changes the text output alone; the JSON object carries both the value text and the
        // raw number.
        const QString shown = m_opt.raw ? raw_of(*p.rec, p.id) : t.value_text.trimmed();
        ts << t.name.trimmed() << '=' << shown << '\n';
        arr.append(param_json(*p.rec, t, p.global));
    }
    json = arr;
    return CTL_OK;
}

// Works in two passes: parse and check all the arguments, then change the records and send. After
// a round trip it prints what the records hold by then, rather than what was typed.
int tcCtlSession::cmd_set() {
    tcParamRecord& presets = *m_host.live_settings()->settings(0);
    tcParamRecord& globals = *m_host.globals_record();
    struct tsWrite {
        tsCtlParam p;
        uint32_t v;
    };
    QVector<tsWrite> writes;
    // Every value is checked before the first is sent: a script's set is all or nothing.
    for (const QString& arg : m_opt.args) {
        const int eq = arg.indexOf('=');
        // Splits at the first '=', so a value may itself contain one: "NAME=A=B" sets NAME to
        // "A=B". The test refuses a missing '=' (-1) and an empty name (0) alike.
        if (eq <= 0)
            return fail(CTL_USAGE, QString("\"%1\" is not NAME=VALUE").arg(arg));
        tsCtlParam p;
        if (!tcCtlValues::find(presets, globals, arg.left(eq), &p))
            return fail(CTL_USAGE, QString("no parameter \"%1\" (see params)").arg(arg.left(eq)));
        uint32_t v = 0;
        switch (tcCtlValues::parse(p, arg.mid(eq + 1), m_opt.raw, &v)) {
        case tcCtlValues::VALUE_OK:
            break;
        case tcCtlValues::VALUE_UNKNOWN:
            return fail(CTL_REFUSED, QString("%1: \"%2\" is not a value of this parameter")
                                         .arg(p.rec->table_name(p.id), arg.mid(eq + 1)));
        case tcCtlValues::VALUE_WRONG_UNIT: {
            // The limits are put into the message because they show the unit that was expected.
            const tcPresetReport::tsParamTexts t = texts_of(*p.rec, p.id);
            return fail(CTL_REFUSED, QString("%1: \"%2\" is not in the unit of this parameter "
                                             "(%3 to %4)")
                                         .arg(p.rec->table_name(p.id), arg.mid(eq + 1),
                                              t.min.trimmed(), t.max.trimmed()));
        }
        case tcCtlValues::VALUE_OUT_OF_RANGE: {
            const tcPresetReport::tsParamTexts t = texts_of(*p.rec, p.id);
            return fail(CTL_REFUSED, QString("%1: %2 is out of range (%3 to %4)")
                                         .arg(p.rec->table_name(p.id), arg.mid(eq + 1),
                                              t.min.trimmed(), t.max.trimmed()));
        }
        }
        // Reached for VALUE_OK alone; the other results listed above have returned by now, and no
        // record has been touched yet.
        writes.push_back({p, v});
    }
    bool any_global = false, any_preset = false;
    for (const tsWrite& w : writes) {
        // find() hands the record back as const, but it was given the two non-const live records
        // fetched at the top, so writing through the cast is allowed. This changes the local copy;
        // the sends below carry it to the processor.
        const_cast<tcParamRecord*>(w.p.rec)->set(w.p.id, w.v, SRC_LOCAL);
        (w.p.global ? any_global : any_preset) = true;
    }
    // Preset and global parameters travel separately, so a set that touches one kind does not send
    // the other.
    if ((any_preset && m_iface->send_settings() < 0) || (any_global && m_iface->send_globals() < 0))
        return fail(CTL_LINK, "the link dropped");
    // Without this the program could end, or print, before the processor has dealt with the
    // change.
    const int rc = sync();
    if (rc != CTL_OK)
        return rc;
    QJsonArray arr;
    QTextStream ts(&out);
    for (const tsWrite& w : writes) {
        const tcPresetReport::tsParamTexts t = texts_of(*w.p.rec, w.p.id);
        ts << t.name.trimmed() << '='
           << (m_opt.raw ? raw_of(*w.p.rec, w.p.id) : t.value_text.trimmed()) << '\n';
        arr.append(param_json(*w.p.rec, t, w.p.global));
    }
    json = arr;
    return CTL_OK;
}

// ---- slots
// ---------------------------------------------------------------------------------------

int tcCtlSession::cmd_slots() {
    // Lists all the slots, the empty ones included, so that the row number and the slot always
    // match. Slots are shown from 1, the index runs from 0.
    QJsonArray arr;
    QTextStream ts(&out);
    ts << "slot\tname\tlock\tnormal_crc\tfollow_crc\tsecret_crc\n";
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        const tsPresetSummary s = m_host.preset_summary(slot);
        QJsonObject o;
        o["slot"] = slot + 1;
        o["valid"] = bool(s.valid);
        if (s.valid) {
            o["name"] = name_of(s);
            o["lock"] = lock_text(s.lock);
            o["normal_crc"] = hex(s.normal_crc);
            o["follow_crc"] = hex(s.follow_crc);
            o["secret_crc"] = hex(s.secret_crc);
            ts << slot + 1 << '\t' << name_of(s) << '\t' << lock_text(s.lock) << '\t'
               << hex(s.normal_crc) << '\t' << hex(s.follow_crc) << '\t' << hex(s.secret_crc)
               << '\n';
        } else {
            // Five tabs, as in a filled row, keep the six columns in place: no name, "empty" in
            // the lock column and three blank CRCs.
            ts << slot + 1 << "\t\tempty\t\t\t\n";
        }
        arr.append(o);
    }
    json = arr;
    return CTL_OK;
}

int tcCtlSession::cmd_take() {
    const int slot = slot_arg(m_opt.args[0]);
    if (slot < 0)
        return fail(CTL_USAGE, "take needs a slot number from 1 to 160");
    // Copied before the recall, and its name is used in the final message. An empty slot is
    // refused here without sending anything.
    const tsPresetSummary s = m_host.preset_summary(slot);
    if (!s.valid)
        return fail(CTL_REFUSED, QString("slot %1 is empty").arg(slot + 1));
    if (m_iface->send_pset_take(uint16_t(slot)) != 0)
        return fail(CTL_LINK, "the link dropped");
    // The round trip shows that the link still answers after the request; the result of the recall
    // itself is not compared with anything.
    const int rc = sync();
    if (rc != CTL_OK)
        return rc;
    out = QString("took slot %1 \"%2\"\n").arg(slot + 1).arg(name_of(s)).toUtf8();
    json = QJsonObject({{"slot", slot + 1}, {"name", name_of(s)}});
    return CTL_OK;
}

// Stores the running settings into a slot and then checks the summary the processor reports for
// it. The name and the lock are tested first, so that a store that can be seen to fail is not
// sent.
int tcCtlSession::cmd_save() {
    const int slot = slot_arg(m_opt.args[0]);
    if (slot < 0)
        return fail(CTL_USAGE, "save needs a slot number from 1 to 160");
    const QString name = m_opt.args[1];
    // check_name returns the reason as text, or OKAY when the name can be used.
    const QString why = tcPresetText::check_name(name);
    if (why != tcPresetText::OKAY)
        return fail(CTL_USAGE, QString("the name \"%1\" cannot be used: %2").arg(name, why));
    const tsPresetSummary old = m_host.preset_summary(slot);
    // The lock matters for a valid summary only; an empty slot can be written.
    if (old.valid && old.lock != tsPresetSummary::UNLOCKED)
        return fail(CTL_REFUSED, QString("slot %1 is locked").arg(slot + 1));
    tsPresetSummary sent;
    if (!tcPresetStore::save_running(*m_iface, m_host, slot, name, &sent))
        return fail(CTL_LINK, "the link dropped");
    const int rc = sync();
    if (rc != CTL_OK)
        return rc;
    // The processor reports back what the slot holds now.
    const tsPresetSummary now = m_host.preset_summary(slot);
    // The store counts as done when the slot is valid and both the CRC that was sent and the name
    // have come back. Either one alone could match what the slot held before, for example when the
    // same settings are saved under a new name.
    if (!now.valid || now.normal_crc != sent.normal_crc || name_of(now) != name)
        return fail(CTL_REFUSED,
                    QString("the processor refused the store into slot %1").arg(slot + 1));
    out = QString("saved slot %1 \"%2\"\n").arg(slot + 1).arg(name).toUtf8();
    json = QJsonObject{{"slot", slot + 1}, {"name", name}, {"normal_crc", hex(now.normal_crc)}};
    return CTL_OK;
}

int tcCtlSession::cmd_backup() {
    // With several hosts, each session runs this with its own host name and needs a file of its
    // own, or one package would overwrite the other.
    QString path = m_opt.args[0];
    if (m_opt.hosts.size() > 1) {
        // One package per host: the host name goes in before the extension.
        const QFileInfo f(path);
        // safe_file_name makes the name fit for a file and adds the preset extension, which is cut
        // off again here. For a host "studio", "out/show.pkg" becomes "out/show-studio.pkg".
        const QString safe = tcPresetText::safe_file_name(m_name);
        const QString host = safe.left(safe.size() - int(qstrlen(tcPresetText::EXTENSION)));
        const QString suffix = f.suffix().isEmpty() ? QString() : "." + f.suffix();
        path = f.dir().filePath(f.completeBaseName() + "-" + host + suffix);
    }
    // Without --slots all the slots are offered; written then tells which of them went into the
    // package, and the report is made from that list.
    QVector<int> which;
    if (m_opt.has_slots) {
        which = m_opt.slot_list;
    } else {
        for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot)
            which << slot;
    }
    int grab_rc = CTL_OK;
    const tcPresetBackup::tfGrab grab_fn = grabber(&grab_rc);
    QString why;
    QVector<int> written;
    if (!tcPresetBackup::write(path, m_host, which, grab_fn, tcPresetFile::default_key(), &why,
                               &written)) {
        // The writer fails in two ways: a preset could not be fetched, or the file could not be
        // written. grab_rc is still CTL_OK in the second case, which decides the exit code. In the
        // first, error holds the link's own message.
        if (grab_rc != CTL_OK)
            return fail(grab_rc, QString("%1: %2 (%3)").arg(path, why, error));
        return fail(CTL_FILE, QString("%1: %2").arg(path, why));
    }
    out = QString("%1: %2 slots (%3)\n")
              .arg(path)
              .arg(written.size())
              .arg(tcFactoryPackage::slot_list_text(written))
              .toUtf8();
    QJsonArray numbers;
    for (int s : written)
        numbers.append(s + 1);
    QJsonObject o;
    o["file"] = path;
    o["slots"] = numbers;
    json = o;
    return CTL_OK;
}

// Goes from harmless to final: read the package, pick the slots, check the locks, ask the user,
// back up what will be overwritten, and only then push. Each step before the push can stop the
// command with nothing on the processor changed, so new checks belong ahead of the loop at the
// end.
int tcCtlSession::cmd_restore() {
    const QString path = m_opt.args[0];
    QVector<tcPresetBackup::tsEntry> entries;
    QString why;
    if (!tcPresetBackup::read(path, &entries, tcPresetFile::default_key(), &why))
        return fail(CTL_FILE, QString("%1: %2").arg(path, why));
    QVector<tcPresetBackup::tsEntry> chosen;
    for (const tcPresetBackup::tsEntry& e : entries) {
        // Slots asked for but not in the package are passed over; it is an error only when none is
        // left.
        if (!m_opt.has_slots || m_opt.slot_list.contains(e.slot))
            chosen << e;
    }
    if (chosen.isEmpty())
        return fail(CTL_FILE, QString("%1 holds none of the slots asked for").arg(path));
    QVector<int> which, locked;
    for (const tcPresetBackup::tsEntry& e : chosen) {
        which << e.slot;
        const tsPresetSummary s = m_host.preset_summary(e.slot);
        // The locks come from the summaries that run() waited for with NEED_SLOTS.
        if (s.valid && s.lock != tsPresetSummary::UNLOCKED)
            locked << e.slot;
    }
    // Nothing is sent unless every slot can take its preset.
    if (!locked.isEmpty())
        return fail(CTL_REFUSED, QString("locked on the processor: slot %1; nothing restored")
                                     .arg(tcFactoryPackage::slot_list_text(locked)));
    if (!m_opt.yes) {
        // The question goes to standard error, so that it does not mix with the result on standard
        // output.
        std::fprintf(stderr, "Overwrite slot %s on %s with %s? [y/N] ",
                     qPrintable(tcFactoryPackage::slot_list_text(which)), qPrintable(m_name),
                     qPrintable(QFileInfo(path).fileName()));
        std::fflush(stderr);
        char answer[16] = {};
        // End of input counts as no, so a script without a terminal has to give --yes. Just the
        // first character matters: "y" and "Yes" both go ahead.
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y'))
            return fail(CTL_REFUSED, "nothing restored");
    }
    // First the automatic backup of what the restore overwrites, as the app does before an
    // install.
    QString dir = m_opt.backup_dir;
    if (dir.isEmpty())
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                  .filePath("Brackmoore/n8ctl/Backups");
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(dir))
        return fail(CTL_FILE, QString("cannot create the folder %1").arg(dir));
    const QString stem = tcPresetBackup::backup_name(path, QDateTime::currentDateTime());
    QString backup = QDir(dir).filePath(stem + tcPresetPackage::EXTENSION);
    // Never reuses the name of an existing backup: after the plain name it tries "(2)", "(3)" and
    // so on until one is free.
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = QDir(dir).filePath(
            QString("%1 (%2)%3").arg(stem).arg(n).arg(tcPresetPackage::EXTENSION));
    int grab_rc = CTL_OK;
    const tcPresetBackup::tfGrab grab_fn = grabber(&grab_rc);
    QVector<int> saved;
    // Backs up exactly the slots about to be overwritten. If that fails the restore stops here, as
    // the old presets could not be brought back.
    if (!tcPresetBackup::write(backup, m_host, which, grab_fn, tcPresetFile::default_key(), &why,
                               &saved)) {
        if (grab_rc != CTL_OK)
            why += QString(" (%1)").arg(error);
        return fail(
            grab_rc != CTL_OK ? grab_rc : CTL_FILE,
            QString("the slots could not be backed up, so nothing was restored: %1").arg(why));
    }
    // saved is empty when nothing was written to the backup, as for slots that held no preset;
    // then no file is announced, and the JSON below gives an empty name.
    if (!saved.isEmpty())
        std::fprintf(stderr, "n8ctl: %s: the overwritten slots are backed up in %s\n",
                     qPrintable(m_name), qPrintable(backup));
    QJsonArray done;
    QTextStream ts(&out);
    for (const tcPresetBackup::tsEntry& e : chosen) {
        // A package holds no lock state: the slot keeps its own (unlocked, since locked
        // slots were refused above), whatever the entry's summary was read with.
        tsPresetSummary sent = e.summary;
        // Read afresh for each slot, so that the lock sent with the preset is the one last
        // reported for the slot. An empty slot has none and gets UNLOCKED.
        const tsPresetSummary target = m_host.preset_summary(e.slot);
        sent.lock = target.valid ? target.lock : uint8_t(tsPresetSummary::UNLOCKED);
        // Each push gets a time limit of its own, so a long package is not cut off by --timeout as
        // a whole.
        if (limited([&] {
                return m_transfer.pusher().push_preset(m_iface.get(), nullptr, uint8_t(e.slot),
                                                       *e.record, sent);
            }) != XFER_OK) {
            // As in grab(): asks the interface directly, so that the message names a dropped link
            // rather than a missing answer.
            if (!m_iface->is_connected())
                m_lost = true;
            return fail(CTL_LINK, QString("%1; %2 of %3 slots restored")
                                      .arg(link_why())
                                      .arg(done.size())
                                      .arg(chosen.size()));
        }
        const tsPresetSummary now = m_host.preset_summary(e.slot);
        // A refusal shows in the summary: the slot must now carry the CRC and the name from the
        // package. The lock is not compared, as it was taken from the slot and not from the entry.
        if (!now.valid || now.normal_crc != e.summary.normal_crc ||
            name_of(now) != name_of(e.summary))
            return fail(CTL_REFUSED,
                        QString("the processor refused slot %1; %2 of %3 slots restored")
                            .arg(e.slot + 1)
                            .arg(done.size())
                            .arg(chosen.size()));
        ts << "restored slot " << e.slot + 1 << " \"" << name_of(e.summary) << "\"\n";
        // The list also serves as the progress count in the error messages: if the third of five
        // pushes fails, they say "2 of 5 slots restored". Slots already written stay as they are.
        done.append(e.slot + 1);
    }
    json = QJsonObject{
        {"file", path}, {"slots", done}, {"backup", saved.isEmpty() ? QString() : backup}};
    return CTL_OK;
}

// ---- presets as files ------------------------------------------------------------------------

int tcCtlSession::load(const QString& what, tsCtlPreset* p) {
    // Tries the forms in a fixed order: live, SLOT:N, an entry in a package, and last a file. A
    // file that is really called "live" can be reached as "./live".
    p->label = what;
    const QByteArray key = tcPresetFile::default_key();
    if (what == "live") {
        // Copies the running settings, so the preset does not change if further reports arrive
        // while the other operand is being loaded.
        p->rec.assign(*m_host.live_settings()->settings(0));
        m_host.live_settings()->get_summary(0, &p->summary);
        return CTL_OK;
    }
    if (what.startsWith("SLOT:", Qt::CaseInsensitive)) {
        // 5 is the length of "SLOT:", so "slot:12" leaves "12" and gives index 11.
        const int slot = slot_arg(what.mid(5));
        if (slot < 0)
            return fail(CTL_USAGE, QString("%1: a slot number from 1 to 160").arg(what));
        p->summary = m_host.preset_summary(slot);
        // Refused before the transfer, since an empty slot has no preset to fetch.
        if (!p->summary.valid)
            return fail(CTL_REFUSED, QString("slot %1 is empty").arg(slot + 1));
        return grab(slot, &p->rec);
    }
    // Searching for ".pkg:" rather than a bare colon leaves colons elsewhere in the path alone. In
    // "show.pkg:3" the cut is at 4: the package is the first 8 characters, "show.pkg", and the
    // entry what follows the colon, "3".
    const int cut = what.lastIndexOf(".pkg:", -1, Qt::CaseInsensitive);
    if (cut > 0) {
        const QString pkg = what.left(cut + 4), entry = what.mid(cut + 5);
        QFile in(pkg);
        if (!in.open(QIODevice::ReadOnly))
            return fail(CTL_FILE, QString("cannot read %1").arg(pkg));
        QVector<tcPresetPackage::tsEntry> entries;
        QString why;
        if (tcPresetPackage::read_all(in.readAll(), &entries, &why) != tcPresetPackage::PKG_OK)
            return fail(CTL_FILE, QString("%1: %2").arg(pkg, why));
        // An entry by its path, its file name, its file name without the extension, or the
        // slot number of a backup.
        const int slot = slot_arg(entry);
        // The first entry that matches in any of these ways is taken, so where two folders of a
        // package hold the same file name, the full path is needed to reach the second.
        for (const tcPresetPackage::tsEntry& e : entries) {
            const QString file = e.path.section('/', -1);
            const bool match = e.path == entry || file == entry ||
                               file == tcPresetText::file_name(entry) ||
                               (slot >= 0 && tcPresetBackup::slot_of_entry(e.path) == slot);
            if (!match)
                continue;
            const int status = tcPresetFile::parse(e.data, &p->rec, p->summary, key);
            if (status == tcPresetFile::READ_DAMAGED)
                return fail(CTL_FILE, QString("%1 is damaged: the preset is incomplete or its "
                                              "header is broken")
                                          .arg(what));
            if (status != tcPresetFile::READ_OK)
                return fail(CTL_FILE, QString("%1 is not a preset").arg(what));
            return CTL_OK;
        }
        return fail(CTL_FILE, QString("%1 has no entry \"%2\"").arg(pkg, entry));
    }
    // Tested first so that a missing file or a folder is reported as unreadable and not as "not a
    // preset file".
    if (!QFileInfo(what).isFile())
        return fail(CTL_FILE, QString("cannot read %1").arg(what));
    const int status = tcPresetFile::read_preset(what, p->rec, p->summary, key);
    if (status == tcPresetFile::READ_DAMAGED)
        return fail(CTL_FILE, QString("%1 is damaged: the preset is incomplete or its header is "
                                      "broken")
                                  .arg(what));
    if (status != tcPresetFile::READ_OK)
        return fail(CTL_FILE, QString("%1 is not a preset file").arg(what));
    return CTL_OK;
}

int tcCtlSession::cmd_diff() {
    // Loads both sides before comparing, and the second is not tried when the first fails. The
    // result is CTL_OK whether or not the presets differ, so a script has to look at the output
    // and not at the exit code.
    tsCtlPreset a, b;
    int rc = load(m_opt.args[0], &a);
    if (rc == CTL_OK)
        rc = load(m_opt.args[1], &b);
    if (rc != CTL_OK)
        return rc;
    QJsonArray arr;
    QTextStream ts(&out);
    int differ = 0;
    for (const tcPresetReport::tsDiffRow& r :
         tcPresetReport::diff_rows(a.rec, a.summary, b.rec, b.summary, m_opt.guru)) {
        // Rows that are equal are skipped, so the output holds differences alone.
        if (!r.differs)
            continue;
        ++differ;
        ts << tcPresetReport::diff_line(r).trimmed() << '\n';
        arr.append(QJsonObject{
            {"setting", r.label.trimmed()}, {"a", r.left.trimmed()}, {"b", r.right.trimmed()}});
    }
    if (!differ)
        ts << "no differences\n";
    json = QJsonObject{{"a", a.label}, {"b", b.label}, {"differences", arr}};
    return CTL_OK;
}

int tcCtlSession::cmd_csv() {
    tsCtlPreset p;
    const int rc = load(m_opt.args[0], &p);
    if (rc != CTL_OK)
        return rc;
    // The export names the box-wide settings only when they are known (a connection).
    out = tcPresetReport::csv(p.rec, m_iface ? m_host.globals_record() : nullptr, m_opt.guru);
    // In JSON the whole CSV text is one string, not an array of rows.
    json = QString::fromUtf8(out);
    return CTL_OK;
}

// ---- watch -------------------------------------------------------------------------------------

int tcCtlSession::cmd_watch() {
    // Prints reports as they come until the stop flag is set or the link drops. Unlike the other
    // commands it hands over each line as it is made, through emit_line.
    const bool as_json = m_opt.json;
    auto line = emit_line;
    // Replaces the handler from open(), which was collecting ids for await_reports; watch does not
    // wait for those, so nothing misses it. The line function is captured as a copy.
    m_iface->set_values_reported_handler([this, as_json, line](const std::vector<uint16_t>& ids,
                                                               bool global) {
        const tcParamRecord* rec = global
                                       ? static_cast<const tcParamRecord*>(m_host.globals_record())
                                       : m_host.live_settings()->settings(0);
        for (uint16_t id : ids) {
            // Going through texts_of and param_json keeps the remote passwords masked here as
            // well.
            const tcPresetReport::tsParamTexts t = texts_of(*rec, id);
            QByteArray text;
            if (as_json)
                text = QJsonDocument(param_json(*rec, t, global)).toJson(QJsonDocument::Compact);
            else
                text = (t.name.trimmed() + '=' + t.value_text.trimmed()).toUtf8();
            if (line)
                line(text + '\n');
        }
    });
    // From here on no change is missed: a script can wait for this line before it edits.
    std::fprintf(stderr, "n8ctl: %s: watching\n", qPrintable(m_name));
    if (m_opt.meters) {
        // The processor chooses the path: datagrams to the meter port, which we listen on
        // when no other program (the app) holds it, or meters frames on this connection,
        // which are taken either way.
        tcMeterRecv::tsConfig cfg;
        // One port and no search for a free one: the processor sends to a fixed port, so another
        // that happened to be free would hear nothing.
        cfg.first_port = uint16_t(m_opt.meter_port);
        cfg.port_count = 1;
        m_meters = std::make_unique<tcMeterRecv>(
            cfg,
            [](void* user) {
                // On the link's receive thread: wake the session once per batch.
                auto* self = static_cast<tcCtlSession*>(user);
                // Posts one call for a batch of messages. While the flag is set, a print is
                // already waiting in the queue and a further call would add nothing; print_meters
                // clears it.
                if (!self->m_meters_posted.exchange(true))
                    QMetaObject::invokeMethod(
                        self->m_iface.get(), [self] { self->print_meters(); },
                        Qt::QueuedConnection);
            },
            this);
        m_meters->set_processor_address(m_iface->server_addr());
        m_meters->set_health(&m_meter_paths);
        m_iface->set_meter_receiver(m_meters.get());
        // Port 0 means that the UDP port could not be had. The watch carries on, because meters
        // may still come over the connection.
        const bool udp = m_meters->port() != 0;
        if (!udp)
            std::fprintf(stderr,
                         "n8ctl: %s: UDP port %d is in use here; meters can only come as "
                         "frames on the connection\n",
                         qPrintable(m_name), m_opt.meter_port);
        // Asked for only once the receiver is in place, so that the first answer has somewhere to
        // go.
        if (m_iface->send_meters_request(m_meters->next_request()) != 0)
            return fail(CTL_LINK, "the link dropped");
        // Say why nothing shows rather than wait in silence; keep waiting all the same.
        QTimer::singleShot(m_opt.timeout_s * 1000, m_iface.get(), [this, udp] {
            // Any accepted message, by either path, keeps this notice from being printed. It
            // appears once and does not end the watch.
            if (m_meters->accepted_count() != 0)
                return;
            const QString where =
                udp ? QString("neither on UDP port %1 nor on the connection").arg(m_opt.meter_port)
                    : QString("on the connection (UDP port %1 is in use here)")
                          .arg(m_opt.meter_port);
            std::fprintf(stderr, "n8ctl: %s has sent no meter messages in %d s, %s\n",
                         qPrintable(m_name), m_opt.timeout_s, qPrintable(where));
        });
    }
    // No practical time limit is wanted here, so the largest int is passed. The stop flag is seen
    // within about 100 ms, at the next tick of the timer in wait_until.
    const int rc = wait_until([] { return stop.load(); }, std::numeric_limits<int>::max());
    // Taken out again because the handler refers to this session and the interface goes on running
    // until the destructor.
    m_iface->set_values_reported_handler({});
    return rc == CTL_OK ? CTL_OK : fail(CTL_LINK, "the link dropped");
}

void tcCtlSession::print_meters() {
    // Cleared before the message is taken, not after. A message that arrives during the work below
    // then posts a new call; clearing the flag at the end would lose that wake-up.
    m_meters_posted.store(false);
    // Name the path once, and again whenever the processor changes it.
    const int path = m_meter_paths.last_meter_path();
    // PATH_NONE means that nothing is known yet, so it is not announced. Comparing with the last
    // path told gives one line per change rather than one per reading.
    if (path != m_meter_path_told && path != tcLinkHealth::PATH_NONE) {
        m_meter_path_told = path;
        if (path == tcLinkHealth::PATH_UDP)
            std::fprintf(stderr, "n8ctl: %s: meters arrive as datagrams on UDP port %u\n",
                         qPrintable(m_name), unsigned(m_meters->port()));
        else
            std::fprintf(stderr, "n8ctl: %s: meters arrive as frames on the connection\n",
                         qPrintable(m_name));
    }
    // The message is taken before the interval is looked at, so one that comes too early is
    // dropped and not saved for later. At 1000 ms and some 20 messages a second, about one in 20
    // is printed, each as fresh as can be. The first is printed at once, since the timer is not
    // valid until it has been started.
    uint8_t msg[tcMeterRecv::MSG_SIZE];
    if (!m_meters || m_meters->take(msg) != 0)
        return;
    // Messages between two prints replace each other, as on the screens' meter tick.
    if (m_opt.interval_ms > 0 && m_meters_printed.isValid() &&
        m_meters_printed.elapsed() < m_opt.interval_ms)
        return;
    tsMeterReading r;
    if (!tcMeterDecoder::decode(msg, int(sizeof msg), &r))
        return;
    // Started only when a reading is really printed. Messages that were dropped or could not be
    // decoded do not push the next line further away.
    m_meters_printed.start();
    const QByteArray line =
        m_opt.json ? QJsonDocument(tcCtlMeters::json(r)).toJson(QJsonDocument::Compact) + '\n'
                   : tcCtlMeters::text(r);
    // Without a line function the text collects in out, to be delivered with the command's result.
    if (emit_line)
        emit_line(line);
    else
        out += line;
}
