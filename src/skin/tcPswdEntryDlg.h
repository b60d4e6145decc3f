#pragma once
// The password entry dialog of the processor login: a "Password:" field, or in change mode
// the current password with "New Password:" and "Verify:", each with a keypad button that
// opens the soft keyboard (tcPasswordKeybdDlg), a "Hide Password" check box and "Ok" and
// "Cancel". Only the CRC-32 of the result leaves the dialog; the typed texts are wiped when it
// closes and are shown only while the user has unticked "Hide Password".
//
// The dialog does not store the hide state itself: its owner sets it and keeps it on
// sig_hide_changed (the application's "dialog_hide_pswd" option).
//
// Thread contract: GUI thread only.

#include "tcTouchyDlg.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class tcPasswordKeybdDlg;

class tcPswdEntryDlg : public tcTouchyDlg {
    Q_OBJECT
public:
    enum teKind {
        KIND_LOGIN = 0,
        KIND_PROCESSING = 1,
        KIND_OUTPUT = 2,
        KIND_INPUT = 3,
        KIND_IO = 4
    };
    enum teField { FIELD_PASSWORD = 0, FIELD_NEW = 1, FIELD_VERIFY = 2, FIELD_COUNT = 3 };
    static constexpr int MAX_LEN = 40;

    // change_mode: expected is the CRC-32 the current password must have.
    tcPswdEntryDlg(QWidget* parent, int kind, bool change_mode = false, quint32 expected = 0,
                   bool hide = true);
    ~tcPswdEntryDlg() override;

    // The title of a kind; unknown kinds are the login's.
    static QString title_for(int kind);

    int entry_kind() const { return m_entry_kind; }
    bool change_mode() const { return m_change; }
    // Null for the new and verify fields outside change mode.
    QLineEdit* field(int f) const;
    QPushButton* keypad_button(int f) const;
    QCheckBox* hide_box() const { return m_hide; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

    bool hidden() const;
    // Switches every field (and an open keypad) between bullets and plain text.
    void set_hidden(bool hide);
    void set_field_text(int f, const QString& text);

    // Opens the soft keyboard for a field, without a loop of its own; its "Ok" fills the field.
    void open_keypad(int f);
    // The soft keyboard open now, or null.
    tcPasswordKeybdDlg* keypad() const;

    // "Ok": accepts when the entries pass their checks (true); otherwise tells the user why,
    // empties the wrong fields and stays open (false).
    bool try_ok();
    // The CRC-32 of the accepted password (the new one in change mode); 0 before acceptance.
    quint32 crc() const { return m_crc; }

    // Wipes every field and closes the keypad, whatever the result.
    void done(int result) override;

signals:
    void sig_hide_changed(bool hide);

private:
    quint32 field_crc(int f) const;
    void wipe(int f);

    int m_entry_kind;
    bool m_change;
    quint32 m_expected;
    quint32 m_crc = 0;
    QLineEdit* m_fields[FIELD_COUNT] = {};
    QPushButton* m_keys[FIELD_COUNT] = {};
    QCheckBox* m_hide = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<tcPasswordKeybdDlg> m_keypad;
};
