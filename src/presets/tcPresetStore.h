#pragma once
// Storing the running settings into a processor slot: the summary the slot receives and the
// messages that store it. The preset dialogs and the command-line tool save the same way; the
// callers check the slot's lock first and tell their users in their own way.
//
// Thread contract: the thread that owns the interface's senders (any); records take their own
// lock.

#include "tsPresetSummary.h"

#include <QString>

class tcApIface;
class tcApIfaceHost;

class tcPresetStore {
public:
    // The running preset's summary renamed to name, valid, unlocked, with the CRCs and counts
    // of the live record.
    static tsPresetSummary running_as(const tcApIfaceHost& host, const QString& name);

    // Writes the summary into the slot table, then sends the live record, the name, the
    // summary and the running-preset notice for slot. false (nothing sent) for a slot outside
    // 0..159 or a host without live settings. sent receives the summary.
    static bool save_running(tcApIface& iface, tcApIfaceHost& host, int slot, const QString& name,
                             tsPresetSummary* sent = nullptr);
};
