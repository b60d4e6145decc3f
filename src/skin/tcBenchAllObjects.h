#pragma once
// A control group that shows and paints every object of the main surface: the bench seen
// without any control screens (previews, screenshots of a skin, tests and benchmarks).

#include "tcBenchGroup.h"

class tcBench;

class tcBenchAllObjects : public tcBenchGroup {
public:
    // Registers with the bench and shows every object outside skin dialogs.
    explicit tcBenchAllObjects(tcBench& bench);
    ~tcBenchAllObjects() override;
    tcBenchAllObjects(const tcBenchAllObjects&) = delete;
    tcBenchAllObjects& operator=(const tcBenchAllObjects&) = delete;
    void paint(QPainter& p, const QRect& rect) override;
    void paint_region(QPainter& p, const QRegion& region) override;

private:
    tcBench& m_bench;
};
