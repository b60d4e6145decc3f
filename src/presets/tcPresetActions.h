#pragma once
// The preset flows the take and save dialogs and the library share: take a file or a slot,
// save the running settings to a slot or a file, move presets between the processor's slots
// and the library's clipboard, delete, lock and rename slots. Every refusal or failure is told
// to the user through the application's dialog API with the product's own texts, and changes
// nothing.
//
// Thread contract: GUI thread. The transfers wait in a local event loop (see tcPresetGrabber).

#include "tcSettings.h"
#include "tsPresetContext.h"
#include "tsPresetSummary.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;

// One preset held by the library's clipboard.
struct tsPresetClipEntry {
    tsPresetSummary summary;
    std::shared_ptr<SETTINGS> record;
};
using tcPresetClipboard = std::vector<tsPresetClipEntry>;

// What a multi-slot transfer did.
struct tsPresetXferResult {
    int requested = 0;           // entries or slots asked for
    int done = 0;                // transferred
    bool refused = false;        // nothing was sent (locked, not on line)
    bool cancelled = false;      // the user stopped it between slots
    bool lost = false;           // the link went during a wait
    std::vector<int> done_slots; // slots done, 0..159
};

class tcPresetActions {
public:
    static constexpr const char* PRODUCT = "SolvaneN8";
    static constexpr const char* PROGRESS_NAME = "psetcopy";
    // The Setup entry that turns the question before a take over unsaved edits on and off.
    static constexpr const char* CONFIRM_TAKE_ENTRY = "Confirm Take Over Unsaved Changes";

    explicit tcPresetActions(const tsPresetContext& ctx) : m_ctx(ctx) {}

    const tsPresetContext& context() const { return m_ctx; }
    tsPresetSummary slot_summary(int slot) const;
    // The running preset's summary (a fresh one when unknown).
    tsPresetSummary running_summary() const;
    // Follow mode of a take: 2 while "FOLLOW FLAGS" holds groups, else 0.
    uint32_t follow_mask() const;

    // --- take -----------------------------------------------------------------------------
    // Reads a favorite file and makes it the running preset. false (and the error box) when the
    // file is not a preset, or when the user kept the running settings; nothing changes then.
    bool take_file(QWidget* parent, const QString& path);
    // Recalls a processor slot (0..159). false when off line or when the user kept the
    // running settings (see confirm_take).
    bool take_slot(int slot, QWidget* parent = nullptr);
    // Before a take replaces running settings that hold unsaved edits: asks "Save...",
    // "Discard" or "Cancel". true to go on: Discard, or Save... and the save was made.
    bool confirm_take(QWidget* parent) const;

    // --- save -----------------------------------------------------------------------------
    // The default slot of "Save": the first empty slot, else the first unlocked; -1 when none.
    int propose_save_slot() const;
    // The generated name of an empty slot from the processor clock.
    QString generated_slot_name(int slot) const;
    static QString generated_slot_name(const tsPresetClock& clock, int slot);
    // Saves the running settings into slot (0..159) under name (already checked).
    bool save_to_slot(QWidget* parent, int slot, const QString& name);
    // Saves the running settings as folder/name.solvanen8 (already checked). The old file stays
    // when the write fails; the user is told why.
    bool save_to_file(QWidget* parent, const QString& folder, const QString& name);

    // --- transfers ------------------------------------------------------------------------
    // Pushes the clipboard into slots first.. (not past 159) with the progress dialog. Slots
    // that hold a preset are replaced only when the user says so, asked once for the paste.
    tsPresetXferResult transfer_to_processor(QWidget* parent, const tcPresetClipboard& clip,
                                             int first);
    // Grabs every valid slot of slots into clip (replaced) with the progress dialog.
    tsPresetXferResult transfer_from_processor(QWidget* parent, const std::vector<int>& which,
                                               tcPresetClipboard& clip);
    // Writes the clipboard as preset files into folder (appended to its index). Stops at the
    // first failure (told). Returns the number written.
    int write_to_folder(QWidget* parent, const tcPresetClipboard& clip, const QString& folder);
    // The file name a preset name is stored under: characters a file name cannot hold safely
    // become "_".
    static QString file_name_for(const QString& preset_name);

    // --- slot housekeeping ----------------------------------------------------------------
    bool delete_slots(QWidget* parent, const std::vector<int>& which);
    // state 1 lock, 0 unlock, 2 factory lock.
    bool lock_slots(QWidget* parent, const std::vector<int>& which, int state);
    bool rename_slot(int slot, const QString& name);

    // "004 Alternative Edge": how a question names the preset of a slot.
    static QString slot_label(int slot, const tsPresetSummary& s);
    // The text of a load failure (status 1: not a preset).
    static QString load_error_text(int status);
    static QString name_of(const tsPresetSummary& s);

private:
    void summary_changed() const;

    tsPresetContext m_ctx;
};
