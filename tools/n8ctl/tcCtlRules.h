#pragma once
// The station alarm rules for one watched processor: its link state, meters and test-tone
// global fed to tcStationAlarms on every tick, and the rules' states and silence runs copied
// into its snapshot.
//
// Thread contract: the watched processor's thread only.

#include "tcCtlMonitorOptions.h"
#include "tcStationAlarms.h"

class tcCtlWatched;
struct tsCtlSnapshot;

class tcCtlRules {
public:
    explicit tcCtlRules(const tsCtlMonitorOptions& options,
                        tcStationAlarms::tfClock clock = nullptr);
    // The rules' thresholds: their defaults with what the command line gave.
    static tcStationAlarms::tsConfig config(const tsCtlMonitorOptions& options);

    void update(tcCtlWatched& watched, uint32_t now_ms, tsCtlSnapshot& snapshot);
    const tcStationAlarms& alarms() const { return m_alarms; }

private:
    tcStationAlarms m_alarms;
};
