#pragma once
// A text label ("label"): optional background colour, text, and nested decorations.

#include "tcGuiObject.h"

class tcGuiLabel : public tcGuiObject {
public:
    explicit tcGuiLabel(tcBench* bench, const QString& name = QString())
        : tcGuiObject(bench, GUI_LABEL, name) {}
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    bool takes_pointer() const override { return false; }
    void paint(QPainter& p) override;
};
