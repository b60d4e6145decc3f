#pragma once
// What the preset dialogs need from the application, handed in when they are created (the
// preset code includes nothing of the application layer). Empty functions read as "nothing
// there": no interface (off line), no packages, no clock, nothing logged.
//
// Thread contract: GUI thread.

#include "tsPresetSummary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class tcApIface;
class tcApIfaceHost;
class tcPresetTransfer;

// One action-log event of the preset flows; the application formats and records the line.
enum tePresetLogEvent {
    PLOG_TAKE,            // slot, name
    PLOG_SAVE,            // slot, name
    PLOG_DELETE,          // slot, name
    PLOG_RENAME,          // slot, old name, new name
    PLOG_FAVORITE_TAKE,   // file or item name
    PLOG_FAVORITE_SAVE,   // file name
    PLOG_PACKAGE_INSTALL, // package file name, folder installed as
    PLOG_PACKAGE_FAILED,  // package file name, reason
    PLOG_FACTORY_INSTALL, // package file name, slot list text
};

// The processor clock as its meter messages report it (two-digit year).
struct tsPresetClock {
    int year2 = 0; // 0..99, meaning 2000 + year2
    int month = 0; // 1..12 when known
    int day = 0;
    int hour = 0;
    int minute = 0;
};

struct tsPresetContext {
    // The slot table, the live settings and GLOBALS (not owned; outlives the dialogs).
    tcApIfaceHost* host = nullptr;
    // The processor interface while on line and connected with access, else null. Asked afresh
    // for every send, since going off line deletes it.
    std::function<tcApIface*()> iface;
    // The application's grabber and pusher (not owned).
    tcPresetTransfer* transfer = nullptr;
    // The favorites root folder (absolute).
    QString fav_dir;
    // The presets folder (absolute; holds the favorites, "autoload" and "Backups"). Empty: the
    // parent of the favorites folder.
    QString pset_dir;
    // Folders, relative to the favorites root with "/" separators, that hold preset packages.
    std::function<QStringList()> packages;
    std::function<void(const QStringList&)> set_packages;
    // FACTORY "TECH" and "GURU".
    bool tech = false;
    bool guru = false;
    // The key of preset files; empty for the built-in one.
    QByteArray preset_key;
    // The processor clock; empty: not known.
    std::function<tsPresetClock()> proc_clock;
    // Records an action-log line.
    std::function<void(tePresetLogEvent event, int slot, const QString& a, const QString& b)> log;
    // Makes a summary the running preset's: the main window shows it and announces its map
    // flag to the settings-to-GUI map.
    std::function<void(const tsPresetSummary& summary)> set_current_summary;
    // A take was sent to the processor (the running settings were replaced).
    std::function<void()> preset_taken;
    // The slot table changed here (a save, paste, delete or rename was sent).
    std::function<void()> summary_changed;
    // True when a take should ask first: the running settings differ from the preset they came
    // from and the user has not turned the question off. Empty: never ask.
    std::function<bool()> unsaved_edits;
    // Saves the running settings to a slot through the save dialog (modal); true when saved.
    std::function<bool(QWidget* parent)> save_running;

    tcApIface* link() const { return iface ? iface() : nullptr; }
    void log_event(tePresetLogEvent e, int slot, const QString& a,
                   const QString& b = QString()) const {
        if (log)
            log(e, slot, a, b);
    }
};
