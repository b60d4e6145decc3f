/*
 * Turns the general soft-keyboard entry into a password entry, with the edit line's echo mode as
 * the record of the hide state.
 */
#include "tcPasswordKeybdDlg.h"

#include "tcSoftKeybdWidget.h"

#include <QLineEdit>

tcPasswordKeybdDlg::tcPasswordKeybdDlg(QWidget* parent, const QString& title, bool hide)
    : tcTouchyStrEntry(parent, title, tcSoftKeybdWidget::FMT_ALNUM_SP, MAX_LEN) {
    set_hidden(hide);
}

void tcPasswordKeybdDlg::set_hidden(bool hide) {
    keyboard()->edit_line()->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
}

bool tcPasswordKeybdDlg::hidden() const {
    return keyboard()->edit_line()->echoMode() == QLineEdit::Password;
}

void tcPasswordKeybdDlg::done(int result) {
    // Comes before the wipe, since text() would be empty after it.
    if (result == Accepted)
        emit sig_accepted_text(text());
    set_text(QString());
    tcTouchyStrEntry::done(result);
}
