#include "tcApIfaceN8.h"

namespace msgs = tcApMessages;
using tcIddApGui::tsGenericMsg;

tcApIfaceN8::~tcApIfaceN8() {
    // Handlers are overridden here, so the receive thread must end before this part goes.
    stop();
}

bool tcApIfaceN8::process_other(const tsGenericMsg& msg) {
    if (msg.msg_id() != msgs::MSG_GUI_TABLE)
        return false;
    process_gui_table(msg);
    return true;
}

void tcApIfaceN8::process_gui_table(const tsGenericMsg& msg) {
    // Only the two front-panel GUIs of the processor are kept: kind 0 left, kind 1 right.
    for (const msgs::tsGuiTableRecord& r : msgs::parse_gui_table(msg)) {
        if (r.kind != 0 && r.kind != 1)
            continue;
        host().set_gui_client(r.kind, r.client);
        note_netinfo();
    }
}
