#pragma once
// What the control screens tell the accessibility layer about the bench's objects: the
// parameter behind a control, its value as its display shows it and in its units, and the
// screen and page shown ("AGC, MASTER": the lit navigation button and the lit page button).
//
// Thread contract: GUI thread only.

#include "tcBenchAccessible.h"

class tcScreenAccess : public tcBenchAccessDescriber {
public:
    // The one describer of the process; installs it with the skin's accessibility layer.
    static void install();

    void describe(const tcGuiObject* o, tsAccessInfo& info) const override;
    int step_for(const tcGuiObject* o, double value) const override;
    QString context(const tcBench* bench) const override;
};
