/*
 * Carries out the preset operations the user starts: takes, saves, transfers between processor
 * slots and a clipboard, deletes, locks and renames. Everything works through m_ctx, which
 * supplies the host with its live settings and slot table, the link to the processor, and optional
 * callbacks. The slot operations check the link first, and saves, pastes and deletes look for
 * locked slots before they send anything. Questions and transfers can run an event loop, so the
 * link is looked up again after them instead of being kept. The local slot table is updated by
 * hand after a delete, lock or rename, and summary_changed then lets the owner refresh after
 * deletes and locks.
 */
#include "tcPresetActions.h"

#include "tcApIface.h"
#include "tcApIfaceHost.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcParamTable.h"
#include "tcPresetFile.h"
#include "tcPresetGrabber.h"
#include "tcPresetIndex.h"
#include "tcPresetStore.h"
#include "tcPresetText.h"
#include "tcTouchy.h"
#include "tcWaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>

namespace {
// An empty key in the context selects the preset file format's default key. Reads and writes here
// both go through this function, so a file saved under one context reads back under the same one.
QByteArray key_of(const tsPresetContext& ctx) {
    return ctx.preset_key.isEmpty() ? tcPresetFile::default_key() : ctx.preset_key;
}

// The progress dialog of a multi-slot transfer: cancellable between which.
std::unique_ptr<QProgressDialog> make_progress(QWidget* parent, const QString& title) {
    auto dlg = std::make_unique<QProgressDialog>(parent);
    dlg->setObjectName(tcPresetActions::PROGRESS_NAME);
    dlg->setWindowTitle(title);
    dlg->setRange(0, 100);
    dlg->setValue(0);
    // A zero minimum duration shows the dialog at once instead of after Qt's usual delay, so
    // Cancel is available from the first slot.
    dlg->setMinimumDuration(0);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; the transfer loops close it themselves when they end, whether by finishing, by a
    // cancel or by a lost link.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->setMinimumWidth(360);
    dlg->show();
    return dlg;
}

// Slots are counted from 0 inside the program and from 1 for the user, so {3, 4} becomes "004,
// 005".
QString slot_list(const std::vector<int>& which) {
    QStringList parts;
    for (int s : which)
        parts << QString::asprintf("%03d", s + 1);
    return parts.join(", ");
}

// What the user reads after a transfer that did not run to its end.
void tell_incomplete(QWidget* parent, const QString& title, const tsPresetXferResult& r) {
    // A transfer that ran to its end stays silent. Refusals never get here, because the transfer
    // functions return before this call.
    if (!r.lost && !r.cancelled)
        return;
    // A lost link takes precedence over a cancel in the wording. A cancel after two of five slots
    // reads "Transfer cancelled." and then "2 of 5 presets transferred (004, 005)."
    QString text =
        r.lost ? QString("The connection to the %1 was lost.\n").arg(tcPresetActions::PRODUCT)
               : QString("Transfer cancelled.\n");
    text += QString("%1 of %2 presets transferred").arg(r.done).arg(r.requested);
    if (!r.done_slots.empty())
        text += QString(" (%1)").arg(slot_list(r.done_slots));
    text += ".";
    touchy_warning(parent, title, text);
}
} // namespace

// Clears the summary first, so an out-of-range slot or an absent host yields an empty slot rather
// than an error. Callers can therefore test valid and lock without checking the range again.
tsPresetSummary tcPresetActions::slot_summary(int slot) const {
    tsPresetSummary s;
    s.clear_slot();
    if (m_ctx.host && slot >= 0 && slot < tsPresetSummary::NUM_SLOTS)
        s = m_ctx.host->preset_summary(slot);
    return s;
}

tsPresetSummary tcPresetActions::running_summary() const {
    tsPresetSummary s;
    tcLiveSettings* live = m_ctx.host ? m_ctx.host->live_settings() : nullptr;
    if (live)
        live->get_summary(0, &s);
    return s;
}

// Returns the follow flags value itself, which take_file hands on to the copy as its mask. Without
// a host or a globals record it is 0, which take_file treats as "copy everything".
uint32_t tcPresetActions::follow_mask() const {
    GLOBALS* g = m_ctx.host ? m_ctx.host->globals_record() : nullptr;
    return g ? g->int_value(GPARAM_FOLLOW_FLAGS) : 0;
}

QString tcPresetActions::name_of(const tsPresetSummary& s) {
    // The extra byte holds the terminating zero that fromLatin1 needs to find the end of a name of
    // full length.
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name);
}

QString tcPresetActions::slot_label(int slot, const tsPresetSummary& s) {
    return QString::asprintf("%03d ", slot + 1) + name_of(s);
}

// Meant for a status other than success: a value that is neither "not a preset" nor "damaged" ends
// up as "Unknown Error", and that would include a success code.
QString tcPresetActions::load_error_text(int status) {
    switch (status) {
    case tcPresetFile::READ_NOT_PRESET:
        return "Invalid File Type";
    case tcPresetFile::READ_DAMAGED:
        return "Damaged File: the preset is incomplete or its header is broken.";
    default:
        return "Unknown Error";
    }
}

void tcPresetActions::summary_changed() const {
    if (m_ctx.summary_changed)
        m_ctx.summary_changed();
}

// ---- take ------------------------------------------------------------------------------------

bool tcPresetActions::take_file(QWidget* parent, const QString& path) {
    // The file is read into local records, so a failed read, or a user who then cancels, leaves
    // the running settings as they were.
    SETTINGS rec;
    tsPresetSummary summary;
    const int status = tcPresetFile::read_preset(path, rec, summary, key_of(m_ctx));
    if (status != 0) {
        touchy_warning(parent, "Error",
                       QString("Error taking preset:\n%1").arg(load_error_text(status)));
        return false;
    }
    tcLiveSettings* live = m_ctx.host ? m_ctx.host->live_settings() : nullptr;
    // The question comes after the read, so the user is not asked to save or discard edits for a
    // file that cannot be loaded.
    if (!live || !confirm_take(parent))
        return false;
    const uint32_t mask = follow_mask();
    // A mask of 0 copies the whole record; any other value switches to the follow copy and passes
    // the flags along. A negative result ends the take before anything is logged or announced.
    if (tcSettings::copy(live->settings(0), &rec, mask ? COPY_FOLLOW : COPY_ALL, mask) < 0)
        return false;
    // A file has no slot number, so -1 is logged in its place, with the file name without its
    // extension as the name.
    m_ctx.log_event(PLOG_FAVORITE_TAKE, -1, QFileInfo(path).completeBaseName());
    if (m_ctx.set_current_summary)
        m_ctx.set_current_summary(summary);
    // The link is optional here: the live settings have already changed, and off line only the
    // message carrying the new summary is left out.
    if (tcApIface* i = m_ctx.link())
        i->send_settings_info(0, summary);
    if (m_ctx.preset_taken)
        m_ctx.preset_taken();
    return true;
}

bool tcPresetActions::take_slot(int slot, QWidget* parent) {
    // The tests run left to right, so the user is not asked about unsaved edits when the link is
    // down or the slot is out of range.
    if (!m_ctx.link() || slot < 0 || slot >= tsPresetSummary::NUM_SLOTS || !confirm_take(parent))
        return false;
    // The question may have run a save, and the link may have gone meanwhile.
    tcApIface* i = m_ctx.link();
    if (!i)
        return false;
    m_ctx.log_event(PLOG_TAKE, slot, name_of(slot_summary(slot)));
    // Only the slot number is sent. Unlike take_file, nothing is copied into the live settings
    // here; the processor does the recall.
    i->send_pset_take(uint16_t(slot), 0);
    if (m_ctx.preset_taken)
        m_ctx.preset_taken();
    return true;
}

bool tcPresetActions::confirm_take(QWidget* parent) const {
    // Without the callback, or when it reports no edits, the take goes ahead without a question.
    if (!m_ctx.unsaved_edits || !m_ctx.unsaved_edits())
        return true;
    const QString text =
        QString("The running settings differ from the saved preset \"%1\".\n"
                "Save them before the take replaces them?\n\n"
                "(Setup > %2 turns this question off.)")
            .arg(name_of(running_summary()), QString::fromLatin1(CONFIRM_TAKE_ENTRY));
    const QString answer = touchy_question(parent, "Take Preset", text, "Save...;Discard;Cancel");
    if (answer == "Discard")
        return true;
    // Going on depends on the save's own result: if the save fails or is given up, or no save
    // callback is set, this returns false and the running settings stay.
    if (answer == "Save...")
        return m_ctx.save_running && m_ctx.save_running(parent);
    return false;
}

// ---- save ------------------------------------------------------------------------------------

int tcPresetActions::propose_save_slot() const {
    int unlocked = -1;
    // An empty slot wins at once, even over an unlocked one seen earlier. If slot 0 is locked, 1
    // is unlocked, 2 is locked and 3 is empty, the result is 3; if slot 3 and all after it held
    // presets, it would be 1.
    for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        const tsPresetSummary s = slot_summary(slot);
        if (!s.valid)
            return slot;
        if (unlocked < 0 && s.lock == tsPresetSummary::UNLOCKED)
            unlocked = slot;
    }
    return unlocked;
}

QString tcPresetActions::generated_slot_name(const tsPresetClock& c, int slot) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A clock that has not reported yet (month 0) or a damaged one gives "Mon" rather than
    // reading past the table.
    const char* month = c.month >= 1 && c.month <= 12 ? months[c.month - 1] : "Mon";
    // The numbers are not padded, except for the slot: March 7 of year2 24 at 9:05 for slot 11
    // gives "Mar_7_2024 9_5 PSET 012". The underscore between hour and minute avoids a colon.
    return QString::asprintf("%s_%d_%d %d_%d PSET %03d", month, c.day, 2000 + c.year2, c.hour,
                             c.minute, slot + 1);
}

QString tcPresetActions::generated_slot_name(int slot) const {
    const tsPresetClock c = m_ctx.proc_clock ? m_ctx.proc_clock() : tsPresetClock();
    return generated_slot_name(c, slot);
}

bool tcPresetActions::save_to_slot(QWidget* parent, int slot, const QString& name) {
    tcApIface* i = m_ctx.link();
    tcLiveSettings* live = m_ctx.host ? m_ctx.host->live_settings() : nullptr;
    if (!i || !live || slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
        return false;
    const tsPresetSummary old = slot_summary(slot);
    // The lock counts only on a slot that holds a preset. The slot table is consulted here, before
    // the store, because the save goes out without a further question.
    if (old.valid && old.lock != tsPresetSummary::UNLOCKED) {
        touchy_warning(parent, "Save preset", "The destination preset is locked.");
        return false;
    }
    tcPresetStore::save_running(*i, *m_ctx.host, slot, name);
    m_ctx.log_event(PLOG_SAVE, slot, name);
    // The status line waits for the processor's report of its running preset: the reports it
    // sends for the store itself still name the preset that ran before.
    summary_changed();
    return true;
}

bool tcPresetActions::save_to_file(QWidget* parent, const QString& folder, const QString& name) {
    tcLiveSettings* live = m_ctx.host ? m_ctx.host->live_settings() : nullptr;
    if (!live)
        return false;
    // This is a copy of the running summary, so the new name and the valid mark reach the rest of
    // the program only through set_current_summary, once the file has been written.
    tsPresetSummary s = running_summary();
    s.set_name(name.toLatin1().constData());
    s.valid = 1;
    const QString file = tcPresetText::file_name(name);
    const QString path = QDir(folder).filePath(file);
    // A favorite file may hold work that exists nowhere else: never replace it unasked.
    if (QFileInfo(path).isFile() &&
        touchy_question(parent, "Save preset",
                        QString("A preset file named \"%1\" already exists in this folder.\n"
                                "Replace it?")
                            .arg(file)) != "Yes")
        return false;
    QString why;
    if (!tcPresetFile::write_preset(path, s, *live->settings(0), key_of(m_ctx), &why)) {
        touchy_warning(parent, "Save preset",
                       QString("Unable to save the preset file\n%1\n%2").arg(path, why));
        return false;
    }
    // The index gains the file only after a successful write, so a failed save does not leave an
    // entry for a file that was never made.
    tcPresetIndex::append(folder, file);
    if (m_ctx.set_current_summary)
        m_ctx.set_current_summary(s);
    m_ctx.log_event(PLOG_FAVORITE_SAVE, -1, name);
    if (tcApIface* i = m_ctx.link())
        i->send_settings_info(0, s);
    return true;
}

// ---- transfers -------------------------------------------------------------------------------

tsPresetXferResult
tcPresetActions::transfer_to_processor(QWidget* parent, const tcPresetClipboard& clip, int first) {
    tsPresetXferResult r;
    const int count = int(clip.size());
    // These refusals are silent: no box is shown, and the caller learns of them from r.refused
    // alone.
    if (first < 0 || first >= tsPresetSummary::NUM_SLOTS || count == 0 || !m_ctx.transfer ||
        !m_ctx.link()) {
        r.refused = true;
        return r;
    }
    // The paste is cut off at the last slot. With 160 slots, ten entries pasted at slot 155 give
    // end = 160 and requested = 5, and the last five entries are not sent. The bound also keeps i
    // below count, so clip[i] stays in range.
    const int end = std::min(first + count, int(tsPresetSummary::NUM_SLOTS));
    r.requested = end - first;
    // The whole range is checked before the first push, so one locked preset refuses the entire
    // paste instead of leaving it half done. This includes slots whose clipboard entry would be
    // skipped later.
    for (int slot = first; slot < end; ++slot) {
        const tsPresetSummary s = slot_summary(slot);
        if (s.valid && s.lock != tsPresetSummary::UNLOCKED) {
            touchy_warning(parent, "Preset Paste",
                           "One or more of the destination presets is locked.");
            r.refused = true;
            return r;
        }
    }
    // Presets a paste would replace: asked once, naming them (a long list is cut short).
    QStringList replaced;
    for (int i = 0; first + i < end; ++i) {
        const tsPresetClipEntry& e = clip[size_t(i)];
        const tsPresetSummary s = slot_summary(first + i);
        // Lists only real replacements: an entry without a record or a name is skipped by the push
        // loop too, so its slot keeps its preset. The two conditions must stay in step.
        if (s.valid && e.record && !name_of(e.summary).isEmpty())
            replaced << slot_label(first + i, s);
    }
    if (!replaced.isEmpty()) {
        constexpr int MAX_LISTED = 10;
        QString text;
        if (replaced.size() == 1) {
            text = QString("Replace %1?").arg(replaced.front());
        } else {
            text = QString("Replace %1 presets?\n").arg(replaced.size());
            // With twelve presets to replace, ten are listed and the text ends with "and 2 more".
            for (int k = 0; k < replaced.size() && k < MAX_LISTED; ++k)
                text += "\n    " + replaced[k];
            if (replaced.size() > MAX_LISTED)
                text += QString("\n    and %1 more").arg(replaced.size() - MAX_LISTED);
        }
        if (touchy_question(parent, "Preset Paste", text) != "Yes") {
            r.refused = true;
            return r;
        }
    }
    auto progress = make_progress(parent, QString("Transfer Presets To %1").arg(PRODUCT));
    for (int i = 0; first + i < end; ++i) {
        if (progress->wasCanceled()) {
            r.cancelled = true;
            break;
        }
        progress->setValue(i * 100 / count);
        const tsPresetClipEntry& e = clip[size_t(i)];
        const QString name = name_of(e.summary);
        // A skipped entry still uses up its position, so the entries after it land at the same
        // offsets they have in the clipboard.
        if (name.isEmpty() || !e.record)
            continue;
        progress->setLabelText(name);
        const int slot = first + i;
        const tcWaitCursor cursor(parent);
        // The link is fetched anew on every pass because the previous wait may have seen it go. A
        // result other than XFER_OK is reported as a lost connection and ends the loop; slots
        // already pushed stay replaced.
        const int rc = m_ctx.transfer->pusher().push_preset(m_ctx.link(), parent, uint8_t(slot),
                                                            *e.record, e.summary);
        if (rc != XFER_OK) {
            r.lost = true;
            break;
        }
        r.done++;
        r.done_slots.push_back(slot);
        // A reply that beat the wait skips its event loop; a Cancel pressed meanwhile must
        // still stop the next transfer.
        QCoreApplication::processEvents();
    }
    progress->close();
    // Runs after a cancelled or lost transfer as well, since some slots may have changed by then.
    summary_changed();
    tell_incomplete(parent, "Preset Paste", r);
    return r;
}

tsPresetXferResult tcPresetActions::transfer_from_processor(QWidget* parent,
                                                            const std::vector<int>& which,
                                                            tcPresetClipboard& clip) {
    tsPresetXferResult r;
    // The old clipboard is dropped before the link is checked, so even a refused grab leaves it
    // empty.
    clip.clear();
    if (!m_ctx.transfer || !m_ctx.link()) {
        r.refused = true;
        return r;
    }
    // Empty slots are filtered out first, so requested counts only slots that hold a preset, and
    // the "x of y" text does not count the gaps in a selection.
    std::vector<int> wanted;
    for (int slot : which) {
        if (slot_summary(slot).valid)
            wanted.push_back(slot);
    }
    r.requested = int(wanted.size());
    const int count = std::max(1, r.requested);
    auto progress = make_progress(parent, QString("Transfer Presets From %1").arg(PRODUCT));
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (progress->wasCanceled()) {
            r.cancelled = true;
            break;
        }
        const int slot = wanted[i];
        const tsPresetSummary s = slot_summary(slot);
        // With four slots the bar shows 0, 25, 50 and 75: the value tells what was finished before
        // this slot.
        progress->setValue(int(i) * 100 / count);
        progress->setLabelText(name_of(s));
        // Each entry needs a record of its own, because the clipboard keeps the shared pointer. A
        // record reused across passes would leave every entry holding the last preset fetched.
        auto rec = std::make_shared<SETTINGS>();
        const tcWaitCursor cursor(parent);
        const int rc =
            m_ctx.transfer->grabber().grab_preset(m_ctx.link(), parent, uint8_t(slot), rec.get());
        if (rc != XFER_OK) {
            r.lost = true;
            break;
        }
        // Added only after a successful grab, so a slot whose fetch broke off does not reach the
        // clipboard, while those fetched before it remain usable.
        clip.push_back({s, rec});
        r.done++;
        r.done_slots.push_back(slot);
        // A reply that beat the wait skips its event loop; a Cancel pressed meanwhile must
        // still stop the next transfer.
        QCoreApplication::processEvents();
    }
    progress->close();
    tell_incomplete(parent, "Preset Copy", r);
    return r;
}

QString tcPresetActions::file_name_for(const QString& preset_name) {
    return tcPresetText::safe_file_name(preset_name);
}

int tcPresetActions::write_to_folder(QWidget* parent, const tcPresetClipboard& clip,
                                     const QString& folder) {
    int written = 0;
    for (const tsPresetClipEntry& e : clip) {
        const QString name = name_of(e.summary);
        if (name.isEmpty() || !e.record)
            continue;
        const QString file = file_name_for(name);
        const QString path = QDir(folder).filePath(file);
        QString why;
        // A failure stops the loop, but files already written stay in the folder and in its index,
        // and the returned count covers exactly those.
        if (!tcPresetFile::write_preset(path, e.summary, *e.record, key_of(m_ctx), &why)) {
            touchy_warning(parent, "Copy Files",
                           QString("Unable to write the preset file\n%1\n%2").arg(path, why));
            break;
        }
        tcPresetIndex::append(folder, file);
        written++;
    }
    return written;
}

// ---- slot housekeeping -----------------------------------------------------------------------

bool tcPresetActions::delete_slots(QWidget* parent, const std::vector<int>& which) {
    tcApIface* i = m_ctx.link();
    if (!i || which.empty())
        return false;
    // All slots are checked before the question, so one locked preset refuses the whole delete.
    // Empty slots in the selection do not hinder it.
    for (int slot : which) {
        const tsPresetSummary s = slot_summary(slot);
        if (s.valid && s.lock != tsPresetSummary::UNLOCKED) {
            touchy_warning(parent, "Preset Delete",
                           "One or more of the selected presets is locked.");
            return false;
        }
    }
    if (touchy_question(parent, "Preset Delete",
                        "Are you sure you want to delete the selected presets?", "Yes;No") != "Yes")
        return false;
    for (int slot : which) {
        // The name comes from the slot table, so it has to be logged before clear_slot wipes that
        // entry.
        m_ctx.log_event(PLOG_DELETE, slot, name_of(slot_summary(slot)));
        // The link is looked up again for each slot, since the question may have stayed open for a
        // while. Without a link the table entry is kept, so it is not shown as deleted when no
        // delete was sent.
        if (tcApIface* now = m_ctx.link()) {
            now->send_pset_delete(uint16_t(slot), 1);
            // The processor tells the other clients; our own table follows what we sent.
            m_ctx.host->update_preset_summary(slot, [](tsPresetSummary& e) { e.clear_slot(); });
        }
    }
    summary_changed();
    return true;
}

bool tcPresetActions::lock_slots(QWidget* parent, const std::vector<int>& which, int state) {
    tcApIface* i = m_ctx.link();
    if (!i)
        return false;
    // Setting a factory lock is reserved for tech mode; the request is turned down without a
    // message.
    if (state == tsPresetSummary::FACTORY_LOCKED && !m_ctx.tech)
        return false;
    // Unlike delete_slots, a refusal here skips only the slot concerned: locking one factory
    // locked and one unlocked preset warns about the first and still locks the second. The result
    // is true even if some slots were skipped.
    for (int slot : which) {
        const tsPresetSummary s = slot_summary(slot);
        if (s.lock == tsPresetSummary::FACTORY_LOCKED) {
            if (state == tsPresetSummary::LOCKED) {
                touchy_warning(
                    parent, "Preset Lock Error",
                    QString("Presets %1 \"%2\" is factory locked.").arg(slot + 1).arg(name_of(s)));
                continue;
            }
            // Tech mode may lift a factory lock; everyone else gets the warning. Turning a factory
            // lock into an ordinary lock is refused above even in tech mode.
            if (state == tsPresetSummary::UNLOCKED && !m_ctx.tech) {
                touchy_warning(
                    parent, "Preset Lock Error",
                    QString("Preset %1 \"%2\" is factory locked.").arg(slot + 1).arg(name_of(s)));
                continue;
            }
        }
        i->send_pset_lock(uint8_t(slot), uint8_t(state));
        m_ctx.host->update_preset_summary(slot,
                                          [state](tsPresetSummary& e) { e.lock = uint8_t(state); });
    }
    summary_changed();
    return true;
}

bool tcPresetActions::rename_slot(int slot, const QString& name) {
    tcApIface* i = m_ctx.link();
    if (!i || name.isEmpty() || slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
        return false;
    // Logs the old name and the new one, so it has to come before the table entry is renamed
    // below.
    m_ctx.log_event(PLOG_RENAME, slot, name_of(slot_summary(slot)), name);
    // Held in a local variable because constData points into it; the send and the table update
    // both read the name through that pointer.
    const QByteArray latin = name.toLatin1();
    i->send_pset_rename(uint8_t(slot), latin.constData());
    m_ctx.host->update_preset_summary(
        slot, [&latin](tsPresetSummary& e) { e.set_name(latin.constData()); });
    return true;
}
