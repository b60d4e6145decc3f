#pragma once
// The product's processor interface: everything of tcApIface, plus the GUI table message that
// describes the processor's front-panel GUIs. Same thread contract as tcApIface.

#include "tcApIface.h"

class tcApIfaceN8 : public tcApIface {
    Q_OBJECT

public:
    using tcApIface::tcApIface;
    ~tcApIfaceN8() override;

protected:
    bool process_other(const tcIddApGui::tsGenericMsg& msg) override;
    virtual void process_gui_table(const tcIddApGui::tsGenericMsg& msg);
};
