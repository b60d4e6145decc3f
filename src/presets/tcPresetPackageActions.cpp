/*
 * Moves presets between the processor and package files, and installs packages into the favorites
 * folder. Failures reach the user as message boxes, while callers get a bool or an int status; the
 * methods ending in _told wrap a bare action with its question or its error texts. A factory
 * install depends on its order: header and entries are read, the valid target slots are saved by
 * backup_slots, then each entry is pushed, compared with the host's slot table and locked. The
 * link comes from m_ctx and is asked for again at each slot, since a connection can drop between
 * two of them.
 */
#include "tcPresetPackageActions.h"

#include "tcApIface.h"
#include "tcApIfaceHost.h"
#include "tcFactoryPackage.h"
#include "tcPresetActions.h"
#include "tcPresetBackup.h"
#include "tcPresetFile.h"
#include "tcPresetFileDlg.h"
#include "tcPresetGrabber.h"
#include "tcPresetIndex.h"
#include "tcPresetPackage.h"
#include "tcPresetText.h"
#include "tcTouchy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace {
constexpr const char* PRODUCT = tcPresetActions::PRODUCT;
constexpr const char* INSTALL_FACTORY = "Install Factory Preset";

// An empty key in the context selects the default key of tcPresetFile. Reading and writing both go
// through here, so a package made and opened under the same context uses the same key.
QByteArray key_of(const tsPresetContext& ctx) {
    return ctx.preset_key.isEmpty() ? tcPresetFile::default_key() : ctx.preset_key;
}

// The caller holds the dialog through the unique_ptr, so an early return also takes it off the
// screen. If the parent should die first it would delete the dialog too, so the pointer must not
// outlive the parent.
std::unique_ptr<QProgressDialog> make_progress(QWidget* parent, const QString& title) {
    auto dlg = std::make_unique<QProgressDialog>(parent);
    dlg->setObjectName(tcPresetPackageActions::PROGRESS_NAME);
    dlg->setWindowTitle(title);
    // No cancel button: the loops that drive this dialog do not check for a cancel.
    dlg->setCancelButton(nullptr);
    dlg->setRange(0, 100);
    dlg->setValue(0);
    // Shown at once; by default QProgressDialog waits a few seconds before it appears.
    dlg->setMinimumDuration(0);
    // With auto close and auto reset off, reaching 100 neither hides the dialog nor sets it back
    // to the start, so it stays up until the action closes or destroys it.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->setMinimumWidth(420);
    dlg->show();
    return dlg;
}

QString summary_name(const tsPresetSummary& s) {
    // One byte more than the longest name, for the terminator at which fromLatin1 stops.
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name);
}

uint32_t now_s() {
    // The mask keeps the low 32 bits, the width of the time field handed to entry_bytes.
    return uint32_t(QDateTime::currentSecsSinceEpoch() & 0xFFFFFFFFu);
}

// The first preset file of a package that does not read whole, or an empty text. A package
// that does not read at all is left to the unpacking, which tells why.
QString damaged_preset(const QString& package_path, const QByteArray& key) {
    QFile in(package_path);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QVector<tcPresetPackage::tsEntry> entries;
    if (tcPresetPackage::read_all(in.readAll(), &entries) != tcPresetPackage::PKG_OK)
        return QString();
    for (const tcPresetPackage::tsEntry& e : entries) {
        tsPresetSummary s;
        // Files with another extension are passed over unchecked. Only the status of the parse
        // counts here; the summary it fills is dropped.
        if (e.path.endsWith(tcPresetText::EXTENSION) &&
            tcPresetFile::parse(e.data, nullptr, s, key) != tcPresetFile::READ_OK)
            return e.path;
    }
    return QString();
}
} // namespace

tcPresetPackageActions::tcPresetPackageActions(const tsPresetContext& ctx) : m_ctx(ctx) {}

// Without a configured folder the parent of the favorites folder is used: a fav_dir of
// "/data/Presets/Favorites" gives "/data/Presets". That holds for a path without a trailing slash,
// since absolutePath cuts at the last one.
QString tcPresetPackageActions::pset_dir() const {
    if (!m_ctx.pset_dir.isEmpty())
        return m_ctx.pset_dir;
    return QFileInfo(m_ctx.fav_dir).absolutePath();
}

void tcPresetPackageActions::log(tePresetLogEvent e, const QString& a, const QString& b) const {
    m_ctx.log_event(e, -1, a, b);
}

// ---- factory packages --------------------------------------------------------------------------

int tcPresetPackageActions::build_factory(QWidget* parent, const QString& path,
                                          const QVector<int>& which) {
    // Cleared first, so a slot number from an earlier failed build cannot show up in the message
    // of this one.
    m_failed_slot = -1;
    // The whole selection is checked before the file is opened: one bad or empty slot ends the
    // build before any grab. An empty selection passes and gives a package with a count of 0.
    for (int slot : which) {
        if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS || !m_ctx.host ||
            !m_ctx.host->preset_summary(slot).valid)
            return FACTORY_EMPTY_SLOT;
    }
    // QSaveFile writes to a temporary file and replaces path only on commit. Each early return
    // below therefore leaves a file already at path as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return FACTORY_CANNOT_CREATE;
    // The real header goes in last: only a finished package carries the signature.
    out.write(QByteArray(tcFactoryPackage::HEADER_SIZE, '\0'));
    auto progress = make_progress(parent, "Create Factory Package");
    const int count = which.size();
    for (int i = 0; i < count; ++i) {
        const int slot = which[i];
        // Read again although the check above saw a valid slot: the grabs of earlier slots take
        // time, and this one may have been emptied since. It then gets a reserved name and no
        // grab.
        const tsPresetSummary s = m_ctx.host->preset_summary(slot);
        const QString name = s.valid ? summary_name(s) : tcFactoryPackage::reserved_name(slot);
        // Counts the slots already done: with 4 slots the bar shows 0, 25, 50 and 75. An empty
        // selection skips the loop, so count is not 0 in this division.
        progress->setValue(100 * i / count);
        progress->setLabelText(name);
        SETTINGS rec;
        tsPresetSummary used = s;
        // A lost link also empties the slot table: only a slot that emptied while the link
        // stayed up becomes a reserved entry. A failed grab fails the build, since an entry
        // of default values would replace a real preset when the package is installed.
        tcApIface* link = m_ctx.link();
        if (!link || !m_ctx.transfer) {
            m_failed_slot = slot;
            return FACTORY_GRAB_FAILED; // the unfinished file is discarded
        }
        if (s.valid) {
            if (m_ctx.transfer->grabber().grab_preset(link, nullptr, uint8_t(slot), &rec) !=
                XFER_OK) {
                m_failed_slot = slot;
                return FACTORY_GRAB_FAILED;
            }
        } else {
            // A reserved entry carries a blank summary with just the reserved name, and rec as it
            // was constructed, because nothing was grabbed into it.
            used.reset();
            used.set_name(name.toLatin1().constData());
        }
        out.write(tcFactoryPackage::entry_bytes(slot, summary_name(used), used, rec, now_s(),
                                                key_of(m_ctx)));
    }
    progress->setValue(100);
    const QByteArray head = tcFactoryPackage::header(uint32_t(count));
    // Goes back over the zero bytes written at the start. The entry writes are not checked one by
    // one, because commit fails when any earlier write to the QSaveFile failed.
    if (!out.seek(0) || out.write(head) != head.size() || !out.commit())
        return FACTORY_CANNOT_CREATE;
    return FACTORY_OK;
}

// Turns the status of build_factory into one message; success is silent. Slots count from 0 in the
// code and from 1 in the texts, so a failed slot 4 is told as slot 5.
void tcPresetPackageActions::create_factory_told(QWidget* parent, const QString& path,
                                                 const QVector<int>& which) {
    const int rc = build_factory(parent, path, which);
    if (rc == FACTORY_EMPTY_SLOT)
        touchy_warning(parent, "Error", "Empty preset slots detected in the selection.");
    else if (rc == FACTORY_CANNOT_CREATE)
        touchy_warning(parent, "Error", "Unable to create factory preset package");
    else if (rc == FACTORY_GRAB_FAILED)
        touchy_warning(parent, "Error",
                       QString("Slot %1 could not be fetched from the %2: the connection was "
                               "lost.\nNo factory preset package was written.")
                           .arg(m_failed_slot + 1)
                           .arg(PRODUCT));
}

bool tcPresetPackageActions::confirm_factory_install(QWidget* parent, const QString& path) {
    QVector<int> overwritten;
    if (m_ctx.host) {
        // Slot numbers come from the file, so those outside the table are dropped before the host
        // is asked about them.
        for (int slot : tcFactoryPackage::list_slots(path)) {
            if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
                continue;
            const tsPresetSummary s = m_ctx.host->preset_summary(slot);
            // Factory locked presets are not worth a warning, as the package replaces them with
            // others of their kind. Any other valid preset is named in the question. Without a
            // host the list stays empty and the plain question is asked.
            if (s.valid && s.lock != tsPresetSummary::FACTORY_LOCKED)
                overwritten << slot;
        }
    }
    QString text;
    if (overwritten.isEmpty()) {
        text = "Are you sure you want to install new factory presets?";
    } else {
        bool plural = false;
        const QString list = tcFactoryPackage::slot_list_text(overwritten, &plural);
        text = plural ? "The new factory presets will overwrite non-factory presets in slots "
                      : "The new factory presets will overwrite a non-factory preset in slot ";
        text += list;
    }
    return touchy_question(parent, "Install Factory Preset Package", text, "Yes;No") == "Yes";
}

QString tcPresetPackageActions::backup_name(const QString& package_path, const QDateTime& when) {
    return tcPresetBackup::backup_name(package_path, when);
}

// Hands every slot number to backup_slots, which drops the empty ones itself. The caller must have
// a host and a transfer in the context, because backup_slots uses both without a check.
bool tcPresetPackageActions::backup_all_slots(QWidget* parent, const QString& reason_path,
                                              const QString& title, const QString& failed_lead) {
    QVector<int> every;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot)
        every << slot;
    auto progress = make_progress(parent, title);
    return backup_slots(parent, every, reason_path, progress.get(), title, failed_lead);
}

bool tcPresetPackageActions::back_up_all(QWidget* parent) {
    if (!m_ctx.link() || !m_ctx.transfer || !m_ctx.host) {
        touchy_warning(
            parent, BACK_UP_ALL,
            QString("You must be connected to the %1 to back up its presets.").arg(PRODUCT));
        return false;
    }
    QVector<int> every;
    // Counted for the empty case and the progress text only; the final message goes by the slots
    // that were really written.
    int valid = 0;
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        every << slot;
        valid += m_ctx.host->preset_summary(slot).valid ? 1 : 0;
    }
    if (valid == 0) {
        touchy_information(parent, BACK_UP_ALL,
                           QString("The %1 holds no presets to back up.").arg(PRODUCT));
        return false;
    }
    const QString backups = QDir(pset_dir()).filePath(BACKUPS);
    // The result is not needed: this folder is just a proposal, and the user may pick another one
    // in the dialog.
    QDir().mkpath(backups);
    const QString proposed =
        QDir(backups).filePath(QDateTime::currentDateTime().toString("yyyy-MM-dd HHmm") +
                               " All Slots" + tcPresetPackage::EXTENSION);
    QString path =
        tcPresetFileDlg::save_name(parent, BACK_UP_ALL, proposed, "Preset Packages (*.pkg)");
    // An empty path means that the user left the dialog without choosing a file. That is no error,
    // so nothing is told.
    if (path.isEmpty())
        return false;
    // A name typed without the extension gets it. The test ignores case, so one that ends in
    // capitals is kept as typed.
    if (!path.endsWith(tcPresetPackage::EXTENSION, Qt::CaseInsensitive))
        path += tcPresetPackage::EXTENSION;
    auto progress = make_progress(parent, BACK_UP_ALL);
    progress->setLabelText(QString("Backing up %1 presets to %2").arg(valid).arg(path));
    // The grabs wait in a local event loop and the files are made on a worker thread, so the
    // window keeps painting throughout.
    const auto grab = [this](int slot, SETTINGS* rec) {
        // The link is asked for at each grab, so a connection lost between two slots makes this
        // grab fail instead of using an old pointer.
        return m_ctx.link() && m_ctx.transfer->grabber().grab_preset(m_ctx.link(), nullptr,
                                                                     uint8_t(slot), rec) == XFER_OK;
    };
    const auto step = [&progress](int done, int total) { progress->setValue(100 * done / total); };
    QVector<int> written;
    QString why;
    const bool ok =
        tcPresetBackup::write(path, *m_ctx.host, every, grab, key_of(m_ctx), &why, &written, step);
    // The dialog is window modal, so it goes away before the result box opens over the same
    // parent.
    progress->close();
    if (!ok) {
        touchy_warning(parent, BACK_UP_ALL,
                       "The presets could not be backed up; no package was written.\n\n" + why);
        return false;
    }
    bool plural = false;
    const QString list = tcFactoryPackage::slot_list_text(written, &plural);
    touchy_information(parent, BACK_UP_ALL,
                       QString("%1 preset%2 (slot%3 %4) backed up to %5")
                           .arg(written.size())
                           .arg(written.size() == 1 ? "" : "s")
                           .arg(plural ? "s" : "")
                           .arg(list, path));
    return true;
}

// Fills in the texts of a factory install; the longer overload does the work.
bool tcPresetPackageActions::backup_slots(QWidget* parent, const QVector<int>& which,
                                          const QString& package_path, QProgressDialog* progress) {
    return backup_slots(parent, which, package_path, progress, INSTALL_FACTORY,
                        "The presets the package would overwrite could not be backed up, so "
                        "nothing was installed.");
}

// Saves the slots in three steps: grab them into a package file, unpack that file as a folder of
// the favorites, and register the folder. install_factory pushes nothing until this returned true,
// so a failure in any step must give false.
bool tcPresetPackageActions::backup_slots(QWidget* parent, const QVector<int>& which,
                                          const QString& package_path, QProgressDialog* progress,
                                          const QString& title, const QString& failed_lead) {
    // Emptied first and set at the very end, so last_backup() names a package only when all steps
    // succeeded. Having no valid slot counts as success and leaves it empty.
    m_last_backup.clear();
    QVector<int> valid;
    for (int slot : which) {
        // A package may name a slot twice, and empty slots hold nothing to save. With slot 7
        // empty, the list 3, 3, 7 becomes just 3.
        if (m_ctx.host->preset_summary(slot).valid && !valid.contains(slot))
            valid << slot;
    }
    if (valid.isEmpty())
        return true;
    // Returns false so that a failing step can end with "return fail(...)". It closes the caller's
    // progress dialog before the message appears.
    auto fail = [&](const QString& why) {
        progress->close();
        touchy_warning(parent, title, failed_lead + "\n\n" + why);
        return false;
    };
    const QString backups = QDir(pset_dir()).filePath(BACKUPS);
    if (!QDir().mkpath(backups))
        return fail(QString("Unable to create the folder %1.").arg(backups));
    // One package per install; a second install in the same minute gets its own name.
    const QString stem = backup_name(package_path, QDateTime::currentDateTime());
    QString name = stem;
    const QStringList packages = m_ctx.packages ? m_ctx.packages() : QStringList();
    // A name must be free in three places: as a file in the backup folder, as a folder in the
    // favorites, and in the list of registered packages. The number is put on the stem, not on the
    // last try, so the names run "X", "X (2)", "X (3)" and not "X (2) (3)".
    for (int n = 2; QFileInfo::exists(QDir(backups).filePath(name + tcPresetPackage::EXTENSION)) ||
                    QFileInfo::exists(QDir(m_ctx.fav_dir).filePath(shown_backup(name))) ||
                    packages.contains(shown_backup(name));
         ++n)
        name = QString("%1 (%2)").arg(stem).arg(n);
    const QString pkg = QDir(backups).filePath(name + tcPresetPackage::EXTENSION);
    progress->setLabelText(QString("Backing up %1 presets to %2").arg(valid.size()).arg(pkg));

    const auto grab = [this](int slot, SETTINGS* rec) {
        return m_ctx.link() && m_ctx.transfer->grabber().grab_preset(m_ctx.link(), nullptr,
                                                                     uint8_t(slot), rec) == XFER_OK;
    };
    const auto step = [progress](int done, int total) { progress->setValue(100 * done / total); };
    QString why;
    if (!tcPresetBackup::write(pkg, *m_ctx.host, valid, grab, key_of(m_ctx), &why, nullptr, step))
        return fail(why);
    // The library shows each backup as a package folder of its own, so restoring one is a
    // drag. Its own folder, not one shared by all: a folder the user made and named alike
    // must stay the user's, unprotected.
    const QString shown = shown_backup(name);
    if (!QDir().mkpath(m_ctx.fav_dir) ||
        tcPresetPackage::unpack(pkg, m_ctx.fav_dir, shown, &why) != tcPresetPackage::PKG_OK)
        return fail(why);
    if (m_ctx.set_packages) {
        // Read again instead of reusing the list from above, because the grabs ran an event loop
        // in between and the list may have changed. It is stored only if the new folder really
        // altered it.
        const QStringList now = m_ctx.packages ? m_ctx.packages() : QStringList();
        const QStringList next = tcPresetPackage::with_package(now, shown);
        if (next != now)
            m_ctx.set_packages(next);
    }
    m_last_backup = pkg;
    return true;
}

bool tcPresetPackageActions::install_factory(QWidget* parent, const QString& path) {
    // Cleared before the first check, so a failed install does not show the backup of an earlier
    // one.
    m_last_backup.clear();
    if (!m_ctx.link() || !m_ctx.transfer || !m_ctx.host) {
        touchy_warning(parent, INSTALL_FACTORY,
                       "You must be connected to install a factory preset package");
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        touchy_warning(parent, INSTALL_FACTORY, "Unable to open the specified package file");
        return false;
    }
    // The count is kept to be compared with the number of entries read further down.
    uint32_t count = 0;
    switch (tcFactoryPackage::read_header(in, &count)) {
    case tcFactoryPackage::HEADER_SHORT:
        touchy_warning(parent, INSTALL_FACTORY,
                       "File is too short to be a factory preset package file.");
        return false;
    case tcFactoryPackage::HEADER_BAD_SIGNATURE:
        touchy_warning(
            parent, INSTALL_FACTORY,
            QString("This is not an %1 factory preset package. (bad signature)").arg(PRODUCT));
        return false;
    case tcFactoryPackage::HEADER_OK:
        break;
    }
    auto progress = make_progress(parent, "Install Factory Package");
    progress->setLabelText("Reading Presets");
    QVector<tsFactoryEntry> entries;
    // All entries are held in memory before the first slot is touched, so a file that breaks off
    // halfway changes nothing on the processor.
    tcFactoryPackage::teEntry rc = tcFactoryPackage::read_entries(in, &entries, key_of(m_ctx));
    // A package cut at an entry's end reads whole: its header's count tells.
    if (rc == tcFactoryPackage::ENTRY_OK && uint32_t(entries.size()) != count)
        rc = tcFactoryPackage::ENTRY_DAMAGED;
    if (rc != tcFactoryPackage::ENTRY_OK) {
        progress->close();
        if (rc == tcFactoryPackage::ENTRY_BAD_MARKER)
            touchy_warning(parent, INSTALL_FACTORY,
                           QString("This is not an %1 factory preset.").arg(PRODUCT));
        touchy_warning(parent, INSTALL_FACTORY,
                       "The specified factory preset package file appears to be corrupt.");
        return false;
    }
    // Collected in file order, both for the backup and for the slot list in the log.
    QVector<int> which;
    for (const tsFactoryEntry& e : entries)
        which << e.slot;
    // Has already told the reason and closed the dialog when it fails.
    if (!backup_slots(parent, which, path, progress.get()))
        return false;
    const int c = entries.size();
    int k = 0;
    for (const tsFactoryEntry& e : entries) {
        ++k;
        // Divided by one more than the number of entries, so the bar does not reach 100 while an
        // entry is still being sent: 3 entries give 25, 50 and 75.
        progress->setValue(100 * k / (c + 1));
        progress->setLabelText(e.name);
        tcApIface* iface = m_ctx.link();
        // Stored over whatever the slot holds, locked or not, then factory locked: a slot is
        // never left unlocked on the way.
        if (!iface || m_ctx.transfer->pusher().push_preset(iface, nullptr, uint8_t(e.slot),
                                                           *e.record, e.summary) != XFER_OK) {
            progress->close();
            touchy_warning(parent, INSTALL_FACTORY,
                           QString("The connection to the %1 was lost.\n%2 of %3 presets "
                                   "installed.")
                               .arg(PRODUCT)
                               .arg(k - 1)
                               .arg(entries.size()));
            // Earlier entries may have replaced their slots by now, so the change is announced on
            // failure too.
            if (m_ctx.summary_changed)
                m_ctx.summary_changed();
            return false;
        }
        // The processor reports back what the slot holds now: a refused store is a failure.
        const tsPresetSummary now = m_ctx.host->preset_summary(e.slot);
        // The checksum stands for the content and the name is compared on its own. Both must match
        // what was sent, or the slot counts as refused.
        if (!now.valid || now.normal_crc != e.summary.normal_crc ||
            summary_name(now) != summary_name(e.summary)) {
            progress->close();
            touchy_warning(parent, INSTALL_FACTORY,
                           QString("The %1 refused the preset for slot %2.\n%3 of %4 presets "
                                   "installed.")
                               .arg(PRODUCT)
                               .arg(e.slot + 1)
                               .arg(k - 1)
                               .arg(entries.size()));
            if (m_ctx.summary_changed)
                m_ctx.summary_changed();
            return false;
        }
        iface->send_pset_lock(uint8_t(e.slot), tsPresetSummary::FACTORY_LOCKED);
        // The host's own table is set along with the command, as confirm_factory_install reads the
        // lock from there to decide which slots to warn about.
        m_ctx.host->update_preset_summary(
            e.slot, [](tsPresetSummary& s) { s.lock = tsPresetSummary::FACTORY_LOCKED; });
    }
    progress->close();
    // Logged only when every entry went through; the failures above return before this.
    log(PLOG_FACTORY_INSTALL, QFileInfo(path).fileName(), tcFactoryPackage::slot_list_text(which));
    if (m_ctx.summary_changed)
        m_ctx.summary_changed();
    return true;
}

// Answering anything but "Yes" ends it silently. After a failure the general message follows the
// specific one from install_factory.
void tcPresetPackageActions::install_factory_told(QWidget* parent, const QString& path) {
    if (!confirm_factory_install(parent, path))
        return;
    if (!install_factory(parent, path))
        touchy_warning(parent, "Error", "Unable to install factory preset package");
}

// ---- preset packages ---------------------------------------------------------------------------

int tcPresetPackageActions::build_package(QWidget* parent, const QString& folder,
                                          const QString& package_path) {
    QString why;
    if (tcPresetPackage::build(package_path, folder, &why) != tcPresetPackage::PKG_OK) {
        touchy_warning(parent, "Error",
                       "Unable to build preset package" +
                           (why.isEmpty() ? QString() : "\n\n" + why));
        return -1;
    }
    return 0;
}

// Looks for damaged presets first, then unpacks into the first candidate folder that is free and
// registers it. Failures are both told and logged, because autoload runs the same path and adds
// just a general message.
int tcPresetPackageActions::install_package(QWidget* parent, const QString& package_path,
                                            QString* installed_as) {
    QString base = tcPresetPackage::base_name(package_path);
    if (base.isEmpty())
        base = "Package";
    // A damaged preset would install as one that takes with default values: nothing of such
    // a package is installed.
    const QString damaged = damaged_preset(package_path, key_of(m_ctx));
    if (!damaged.isEmpty()) {
        const QString why = QString("The preset file \"%1\" in the package is damaged: it is "
                                    "incomplete or its header is broken.")
                                .arg(damaged);
        touchy_warning(parent, "Install Preset", why);
        log(PLOG_PACKAGE_FAILED, QFileInfo(package_path).fileName(), why);
        return -1;
    }
    const QStringList packages = m_ctx.packages ? m_ctx.packages() : QStringList();
    const QDir fav(m_ctx.fav_dir);
    for (const QString& name : tcPresetPackage::candidates(base)) {
        // A name is taken when it is registered or when something of that name exists on disk. A
        // registered package whose folder is gone therefore still blocks its name.
        if (packages.contains(name, Qt::CaseSensitive) || QFileInfo::exists(fav.filePath(name)))
            continue;
        // Only the first free name is tried: if unpacking fails there, another folder name would
        // not help, so the loop ends with an error.
        QString why;
        const tcPresetPackage::teStatus rc =
            tcPresetPackage::unpack(package_path, m_ctx.fav_dir, name, &why);
        if (rc == tcPresetPackage::PKG_OK) {
            if (m_ctx.set_packages)
                m_ctx.set_packages(tcPresetPackage::with_package(packages, name));
            // Set on success only; after a failure the caller's text is as it was.
            if (installed_as)
                *installed_as = name;
            log(PLOG_PACKAGE_INSTALL, QFileInfo(package_path).fileName(), name);
            return 0;
        }
        if (rc == tcPresetPackage::PKG_BAD_SIGNATURE)
            why = QString("This is not an %1 preset package.").arg(PRODUCT);
        touchy_warning(parent, "Install Preset", why);
        log(PLOG_PACKAGE_FAILED, QFileInfo(package_path).fileName(), why);
        return -1;
    }
    // Reached when every candidate was taken. The single arg fills both places: base "Rock" gives
    // "Rock" to "Rock (9)".
    const QString why = QString("The folders \"%1\" to \"%1 (9)\" all exist.").arg(base);
    touchy_warning(parent, "Install Preset", why);
    log(PLOG_PACKAGE_FAILED, QFileInfo(package_path).fileName(), why);
    return -1;
}

int tcPresetPackageActions::autoload(QWidget* parent) {
    const QDir pset(pset_dir());
    // Creates the folder when it is missing, so the user finds a place to drop packages into. If
    // that fails there is nothing to install and 0 is returned without a message.
    if (!pset.mkpath(AUTOLOAD))
        return 0;
    const QDir dir(pset.filePath(AUTOLOAD));
    // Sorted by name, so the order of installs is fixed and with it which of two packages with the
    // same base name gets the plain folder name. Symbolic links are left out.
    const QFileInfoList files =
        dir.entryInfoList({"*.pkg"}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    int installed = 0;
    for (const QFileInfo& f : files) {
        if (install_package(parent, f.absoluteFilePath()) == 0)
            ++installed;
        else
            touchy_warning(parent, "Error", "Unable to install preset package");
        // Installed or not, a package is tried once: it is not met again at the next start.
        QFile::remove(f.absoluteFilePath());
    }
    return installed;
}
