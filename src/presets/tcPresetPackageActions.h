#pragma once
// What the preset library does with packages: build and install factory packages against the
// processor (with an automatic backup of every slot an install overwrites), build and install
// preset packages into the favorites folder, and the start-up install of the "autoload"
// folder. Every failure is told through the application's dialog API with the product's own
// texts, and a failed install changes nothing: a factory package is read and checked whole
// before its first preset is sent, a preset package is unpacked into a staging folder that
// only becomes the package folder when complete.
//
// Thread contract: GUI thread. Grabs and pushes wait in a local event loop, so the progress
// dialog keeps painting.

#include "tsPresetContext.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class QWidget;

class tcPresetPackageActions {
public:
    static constexpr const char* PROGRESS_NAME = "pkg";
    static constexpr const char* AUTOLOAD = "autoload";
    // The folder under the presets folder that keeps backup packages.
    static constexpr const char* BACKUPS = "Backups";
    static constexpr const char* BACK_UP_ALL = "Back Up All Slots";
    // The package folder of the favorites that shows the backup of that name:
    // "Backup 2026-12-15 0815 before Station".
    static QString shown_backup(const QString& backup_name) { return "Backup " + backup_name; }

    enum teBuildFactory {
        FACTORY_OK = 0,
        FACTORY_CANNOT_CREATE = -1,
        FACTORY_EMPTY_SLOT = -2,
        FACTORY_GRAB_FAILED = -3, // a slot could not be fetched; nothing was written
    };

    explicit tcPresetPackageActions(const tsPresetContext& ctx);

    // --- factory packages -------------------------------------------------------------------
    // Fetches the slots which (in this order) into a factory package at path, with the progress
    // dialog. A teBuildFactory; the package is written only when every slot was fetched (a slot
    // that emptied meanwhile gives a reserved entry).
    int build_factory(QWidget* parent, const QString& path, const QVector<int>& which);
    // The whole menu action after the file was chosen: the error messages of a build.
    void create_factory_told(QWidget* parent, const QString& path, const QVector<int>& which);
    // The question before an install; true when the user answered "Yes".
    bool confirm_factory_install(QWidget* parent, const QString& path);
    // Checks every entry, backs up the valid slots it will overwrite, then pushes each entry
    // and factory-locks its slot. false (after the specific message) when nothing or not all
    // was installed.
    bool install_factory(QWidget* parent, const QString& path);
    // confirm, install and the general failure message.
    void install_factory_told(QWidget* parent, const QString& path);
    // The backup package written by the last install_factory, empty when none.
    const QString& last_backup() const { return m_last_backup; }

    // --- preset packages --------------------------------------------------------------------
    // 0, or -1 after telling why.
    int build_package(QWidget* parent, const QString& folder, const QString& package_path);
    // Installs into the first free candidate folder and registers it. 0, or -1 after telling
    // the specific reason (not the general message). installed_as receives the folder name.
    int install_package(QWidget* parent, const QString& package_path,
                        QString* installed_as = nullptr);
    // Installs every "*.pkg" of the presets folder's "autoload" folder and deletes each file,
    // installed or not; failures go to the action log and a message. Returns the number
    // installed.
    int autoload(QWidget* parent);

    // Grabs every valid slot of the processor into a dated backup package under the presets
    // folder's "Backups" (named after reason_path, e.g. a firmware image), with a progress
    // dialog titled title. false, after failed_lead and the reason in a box titled title, when
    // any step fails. No valid slot: true and no backup. last_backup() names the package.
    bool backup_all_slots(QWidget* parent, const QString& reason_path, const QString& title,
                          const QString& failed_lead);

    // "Back Up All Slots...": asks for the package file (the presets folder's "Backups" is
    // proposed), then fetches every valid slot into it with the progress dialog, the package
    // n8ctl backup writes. The result, or why nothing was written, is told. True when written.
    bool back_up_all(QWidget* parent);

    QString pset_dir() const;
    // "2026-12-15 0815 before <package>" for a backup taken now.
    static QString backup_name(const QString& package_path, const QDateTime& when);

private:
    // Grabs the valid slots among which into a backup package; false (told) when any step
    // fails. No valid slot: true and no backup.
    bool backup_slots(QWidget* parent, const QVector<int>& which, const QString& package_path,
                      class QProgressDialog* progress);
    bool backup_slots(QWidget* parent, const QVector<int>& which, const QString& package_path,
                      class QProgressDialog* progress, const QString& title,
                      const QString& failed_lead);
    void log(tePresetLogEvent e, const QString& a, const QString& b = QString()) const;

    tsPresetContext m_ctx;
    QString m_last_backup;
    int m_failed_slot = -1; // the slot a factory build could not fetch
};
