// The main window's side of the access passwords: the check the screens and dialogs call and
// the security screen's actions.
#include "tcAccessControl.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"

bool tcApWidget::access_granted(int cls, int mode) {
    tcAppGlobal* g = app_global();
    if (!g || !g->access())
        return true;
    return g->access()->check(this, cls, mode);
}

void tcApWidget::security_action(int action, int cls) {
    tcAppGlobal* g = app_global();
    if (!g || !g->access())
        return;
    tcAccessControl* a = g->access();
    switch (action) {
    case SECURITY_LOCK:
        a->lock_button(this, cls);
        break;
    case SECURITY_CHANGE:
        a->change_password(this, cls);
        break;
    case SECURITY_CLEAR:
        a->clear_passwords(this);
        break;
    default:
        break;
    }
}
