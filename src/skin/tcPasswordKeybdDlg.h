#pragma once
// The soft keyboard behind a password field's keypad button, for typing a password on a
// touch screen. On "Ok" its text goes to the field through sig_accepted_text; either way the
// text is wiped here as the dialog closes, so the field is its only holder.
//
// Thread contract: GUI thread only.

#include "tcTouchyStrEntry.h"

class tcPasswordKeybdDlg : public tcTouchyStrEntry {
    Q_OBJECT
public:
    static constexpr int MAX_LEN = 40;

    // hide: the edit line echoes bullets rather than the text.
    tcPasswordKeybdDlg(QWidget* parent, const QString& title, bool hide);

    void set_hidden(bool hide);
    bool hidden() const;

    void done(int result) override;

signals:
    // The accepted text, meant for the field only: never logged, never kept.
    void sig_accepted_text(const QString& text);
};
