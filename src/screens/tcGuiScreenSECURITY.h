#pragma once
// The security screen ("security"), shown and hidden together with the system screen: a lamp
// per access password (lit while the class is open), its lock/unlock and change buttons, and
// the password clear. What the buttons do is the application's (the context's
// security_action); the screen only shows the state, and refreshes on every password change.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcGuiScreenSECURITY : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "security";
    enum teId {
        SECURITY_FREE_DRAW = 1568,
        SECURITY_PROC_LAMP,
        SECURITY_OUTP_LAMP,
        SECURITY_PROC_LOCK_BTN,
        SECURITY_OUTP_LOCK_BTN,
        SECURITY_PROC_SET_BTN,
        SECURITY_OUTP_SET_BTN,
        SECURITY_CLEAR_BTN,
        SECURITY_PROC_LOCK_LABEL,
        SECURITY_OUTP_LOCK_LABEL,
        SECURITY_CLEAR_LABEL, // 1578
    };
    static constexpr int FIRST_ID = SECURITY_FREE_DRAW;
    static constexpr int LAST_ID = SECURITY_CLEAR_LABEL;

    static const tsCtrlTables& static_tables();

    tcGuiScreenSECURITY(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void show(bool on) override;
    void refresh_all() override;
    void button_push_callback(int id, QPoint point) override;
    // Any password change or time-out (the bench passes them to every screen).
    void access_changed() override;
};
