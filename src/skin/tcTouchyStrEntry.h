#pragma once
// Text entry on a touch screen: a soft keyboard with its edit line, and "Ok" and "Cancel".
// tcTouchyPswd enters a password and gives out only its CRC-32.
//
// Thread contract: GUI thread only.

#include "tcTouchyDlg.h"

class QPushButton;
class QValidator;
class tcSoftKeybdWidget;

class tcTouchyStrEntry : public tcTouchyDlg {
    Q_OBJECT
public:
    static constexpr int KEYBOARD_H = 360;

    // max_len 0: the format's maximum (HEXADECIMAL 8, IPADDR 15, MACADDR 17).
    tcTouchyStrEntry(QWidget* parent, const QString& title, int format_id, int max_len = 0);

    // 300 pixels for the numeric pads (formats 10 to 17), 560 for the letter keyboards.
    static int keyboard_width(int format_id);
    static int effective_max_len(int format_id, int max_len);

    void set_text(const QString& text);
    QString text() const;
    void set_regexp(const QString& pattern);
    // Without a validator only mode 4 (everything acceptable) is taken; other modes would
    // consult a validator that is not there and keep the expression instead.
    void set_validator(QValidator* validator, int mode);
    void set_options(const tsTouchyEntryOptions& options);

    tcSoftKeybdWidget* keyboard() const { return m_keyboard; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }

private:
    tcSoftKeybdWidget* m_keyboard = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class tcTouchyPswd : public tcTouchyStrEntry {
    Q_OBJECT
public:
    static constexpr int MAX_LEN = 40;

    tcTouchyPswd(QWidget* parent, const QString& title);
    // The CRC-32 of the accepted text; 0 before acceptance.
    quint32 crc() const { return m_crc; }

    // Takes the CRC on acceptance and wipes the text either way.
    void done(int result) override;

private:
    quint32 m_crc = 0;
};
