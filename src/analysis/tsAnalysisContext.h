#pragma once
// What the analysis window needs from the application, handed in at construction (the
// analysis library includes nothing of the application layer). Every member may be left
// empty: no data folder keeps the view settings in memory only, an empty store function
// stores nothing, an empty permission refuses the settings dialogs.
//
// Thread contract: GUI thread; the functions are called from the window's event handlers.

#include <QString>
#include <functional>

class tcHDSynchData;

struct tsAnalysisContext {
    // Folder of "n8pro_analysis_cfg.ini" (view settings) and "n8pro_analysis.ini" (live
    // analysis controls); empty: nothing is read or written.
    QString data_dir;
    // Stores the view id in the global "Analysis" with a write source (2: local edit, which
    // also sends it to the processor).
    std::function<void(int id, int source)> store_analysis;
    // The stored view id; empty: 0.
    std::function<int()> stored_analysis;
    // Whether a double click may open a view's settings (the factory flags).
    std::function<bool()> settings_allowed;
    // Whether the co-processor is connected now; empty: not connected.
    std::function<bool()> coproc_connected;
    // The HD synchronisation picture (not owned; null: the HD-Sync view stays empty).
    tcHDSynchData* hdsync = nullptr;
};
