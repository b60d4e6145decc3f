#pragma once
// A screen drawn directly on the main bench: registers itself with the bench at construction
// and unregisters at destruction. Kind 0: its qualified names are the plain control names.
//
// Thread contract: GUI thread.

#include "tcGUIBenchObject.h"

class tcControlGroup : public tcGUIBenchObject {
    Q_OBJECT
public:
    tcControlGroup(tcAP3Bench& bench, const QString& name, const tsScreenContext& ctx);
    ~tcControlGroup() override;

    int object_kind() const override { return KIND_GROUP; }
    // Sub-page selection of screens that have pages (AGC, MPX); the page survives hiding.
    virtual void select_page(int page) { (void)page; }
    virtual int current_page() const { return 0; }
    virtual double level_value() const { return 0.0; }
};
