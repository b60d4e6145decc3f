#pragma once
// One processor for n8ctl: the interface with its host and preset transfer, the connect and
// login, and the commands that run against it. A session lives on one thread (its own when
// several hosts run at once): the transfers wait in local event loops there.
//
// Results go into out (text or JSON); failures are described in error and returned as a
// teCtlExit code.

#include "tcCtlHost.h"
#include "tcCtlOptions.h"
#include "tcLinkHealth.h"
#include "tcPresetBackup.h"
#include "tcPresetGrabber.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class tcApIfaceN8;
class tcMeterRecv;
class tcSettings;

struct tsCtlPreset; // a preset loaded for diff or csv

class tcCtlSession {
public:
    tcCtlSession(const tsCtlOptions& options, const QString& host_name);
    ~tcCtlSession();

    // Runs the command; a teCtlExit code.
    int run();

    const QString& host_name() const { return m_name; }
    QByteArray out;  // text results
    QJsonValue json; // --json results
    QString error;   // the failure, when run() did not return CTL_OK

    // watch: each change line (text or one JSON document) as it arrives, on the session's
    // thread. Unset: appended to out.
    std::function<void(const QByteArray& line)> emit_line;
    // watch ends when this is set (an interrupt).
    static std::atomic<bool> stop;

private:
    int fail(int code, const QString& text);
    // Connects and logs in; then the slot table, the live settings and the globals are in.
    int open();
    // A round trip: everything sent before has been handled by the processor.
    int sync();
    int wait_until(const std::function<bool()>& done, int ms);
    // What a command reads from the processor's reports.
    enum teNeed { NEED_SETTINGS = 1, NEED_GLOBALS = 2, NEED_SLOTS = 4 };
    // Waits until the reports a command reads have arrived; a processor that sends nothing
    // is told apart from an empty one, never shown as one.
    int await_reports(int needs);
    bool settings_in() const;
    bool globals_in() const;
    // A link failure: the link dropped, or the processor did not answer in time.
    QString link_why() const;
    int link_failure();
    // Runs a grab or push, ended as lost when the processor does not answer in time.
    int limited(const std::function<int()>& transfer);

    int cmd_params();
    int cmd_get();
    int cmd_set();
    int cmd_slots();
    int cmd_take();
    int cmd_save();
    int cmd_backup();
    int cmd_restore();
    int cmd_diff();
    int cmd_csv();
    int cmd_watch();
    // watch --meters: the newest meter message, printed unless one was printed too recently.
    void print_meters();

    // A preset named as on the command line: a file, PKG:ENTRY, SLOT:N or "live".
    int load(const QString& what, tsCtlPreset* preset);
    bool needs_link(const QString& what) const;
    // Slot number operand (1..160) as 0-based, or -1.
    static int slot_arg(const QString& text);
    int grab(int slot, tcSettings* rec);
    // grab() for a backup; rc receives the last grab's code.
    tcPresetBackup::tfGrab grabber(int* rc);

    const tsCtlOptions& m_opt;
    QString m_name;
    tcCtlHost m_host;
    tcPresetTransfer m_transfer;
    // Which path the meters take (its other figures are not used); outlives the receiver.
    tcLinkHealth m_meter_paths;
    int m_meter_path_told = tcLinkHealth::PATH_NONE;
    // Outlives the interface, which hands it meter messages from its receive thread.
    std::unique_ptr<tcMeterRecv> m_meters;
    std::atomic<bool> m_meters_posted{false};
    QElapsedTimer m_meters_printed;
    std::unique_ptr<tcApIfaceN8> m_iface;
    bool m_up = false;
    bool m_lost = false;
    bool m_rejected = false;
    bool m_accepted = false;
    bool m_password_sent = false;
    bool m_wrong_device = false;
    int m_versions = 0;
    int m_summary_reports = 0;
    // The ids of the settings and globals the processor has reported (receive thread).
    mutable std::mutex m_seen_lock;
    QSet<uint16_t> m_seen_settings, m_seen_globals;
};
