// The main window's side of the access passwords: the check the screens and dialogs call and
// the security screen's actions.
#include "tcAccessControl.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcPasswordKeybdDlg.h"
#include "tcPswdEntryDlg.h"

#include <QCoreApplication>
#include <QDir>

// Answers true when there is no application object or no access control to ask. Otherwise the
// answer is that of the access control's check, which gets this window along with the class and
// mode.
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

// The dialog starts with its text hidden unless the application's option says otherwise. It is a
// child of this window, yet a caller may delete it earlier, as render_access_dialogs does through
// unique_ptr, because a deleted child leaves its parent's list.
tcPswdEntryDlg* tcApWidget::make_pswd_entry(int kind, bool change_mode, quint32 expected) {
    tcAppGlobal* g = app_global();
    auto* dlg =
        new tcPswdEntryDlg(this, kind, change_mode, expected, g ? g->options().hide_pswd : true);
    if (g)
        connect(dlg, &tcPswdEntryDlg::sig_hide_changed, g, &tcAppGlobal::set_hide_pswd);
    return dlg;
}

bool tcApWidget::render_access_dialogs(const QString& folder) {
    const QDir dir(folder);
    bool ok = true;
    auto shoot = [&](QWidget* w, const char* name) {
        // The widget is shown and the pending events run first, so that layout and painting are
        // done before the grab.
        w->show();
        QCoreApplication::processEvents();
        // The save stands left of the && so that a later picture is still written after an earlier
        // one failed, while ok stays false once it has become false.
        ok = w->grab().save(dir.filePath(QString::fromLatin1(name)), "PNG") && ok;
    };
    // Sample texts, hidden as the option has them; closing the dialogs wipes them.
    std::unique_ptr<tcPswdEntryDlg> login(make_pswd_entry(0));
    login->set_field_text(tcPswdEntryDlg::FIELD_PASSWORD, QStringLiteral("sample"));
    shoot(login.get(), "dialog_login_password.png");
    // The keypad is asked for only after this call; a null answer counts as a failed picture.
    login->open_keypad(tcPswdEntryDlg::FIELD_PASSWORD);
    if (tcPasswordKeybdDlg* pad = login->keypad())
        shoot(pad, "dialog_password_keypad.png");
    else
        ok = false;
    login->reject();
    std::unique_ptr<tcPswdEntryDlg> change(make_pswd_entry(1, true));
    shoot(change.get(), "dialog_password_change.png");
    change->reject();
    return ok;
}
