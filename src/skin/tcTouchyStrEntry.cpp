/*
 * Lays out a soft keyboard with its own edit line beside two buttons, and passes text, expression
 * and validator settings on to that keyboard, which holds the text. The format id decides the
 * keyboard's width and, when the caller gives no limit, the maximum length. The password dialog
 * reuses all this, but hooks done() to take a checksum and clear the text before the dialog
 * closes.
 */
#include "tcTouchyStrEntry.h"

#include "QSoftKeyValidator.h"
#include "tcCrc32.h"
#include "tcSoftKeybdWidget.h"
#include "tcVStyle.h"

#include <QLineEdit>
#include <QPushButton>

tcTouchyStrEntry::tcTouchyStrEntry(QWidget* parent, const QString& title, int format_id,
                                   int max_len)
    : tcTouchyDlg(parent, title, TOUCHY_STR_ENTRY) {
    // Sizes at GUI size 1.0, grown with it.
    const auto px = [](int size) { return tcVStyle::px(size); };
    const int th = font_height(title_font());
    const int kw = px(keyboard_width(format_id));
    const int kh = px(KEYBOARD_H);
    // At size 1.0 a 560 wide keyboard gives a 700 wide dialog: margin 20, keyboard to 580, buttons
    // from 600 to 680, margin 20. Below the title the height is 20 + 360 + 20 = 400.
    setFixedSize(kw + px(140), th + px(400));
    m_keyboard =
        new tcSoftKeybdWidget(this, format_id, QRect(px(20), th + px(20), kw, kh),
                              tcSoftKeybdWidget::EDIT_TOP, effective_max_len(format_id, max_len));

    // The buttons line up with the edit line and the first key row.
    const int row_h = kh / 6;
    // A row is 360 / 6 = 60 high at size 1.0, so each button is 54 high and "Cancel" starts 60
    // below "Ok".
    m_ok = make_button(QStringLiteral("Ok"));
    m_ok->setGeometry(kw + px(40), th + px(20), px(80), row_h - 6);
    m_cancel = make_button(QStringLiteral("Cancel"));
    m_cancel->setGeometry(kw + px(40), th + px(20) + row_h, px(80), row_h - 6);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on a physical keyboard in the edit line means "Ok".
    connect(m_keyboard->edit_line(), &QLineEdit::returnPressed, this, &QDialog::accept);
    m_keyboard->edit_line()->setAccessibleName(title);
    m_keyboard->edit_line()->setFocus();
}

// The range test relies on the numeric formats having consecutive ids.
int tcTouchyStrEntry::keyboard_width(int format_id) {
    return format_id >= tcSoftKeybdWidget::FMT_NUMERIC_ONLY &&
                   format_id <= tcSoftKeybdWidget::FMT_SIGNED_FLOAT
               ? 300
               : 560;
}

int tcTouchyStrEntry::effective_max_len(int format_id, int max_len) {
    if (max_len > 0)
        return max_len;
    switch (format_id) {
    case tcSoftKeybdWidget::FMT_HEXADECIMAL:
        return 8;
    case tcSoftKeybdWidget::FMT_IPADDR:
        return 15;
    case tcSoftKeybdWidget::FMT_MACADDR:
        return 17;
    default:
        return 0; // the layout's own
    }
}

void tcTouchyStrEntry::set_text(const QString& text) {
    m_keyboard->set_text(text);
}

QString tcTouchyStrEntry::text() const {
    return m_keyboard->text();
}

void tcTouchyStrEntry::set_regexp(const QString& pattern) {
    m_keyboard->set_regexp(pattern);
}

void tcTouchyStrEntry::set_validator(QValidator* validator, int mode) {
    // Without a validator the mode falls back to the expression, so a mode that needs a validator
    // never reaches the keyboard without one.
    if (!validator && mode != QSoftKeyValidator::MODE_ANY)
        mode = QSoftKeyValidator::MODE_REGEXP;
    m_keyboard->set_validator(validator);
    m_keyboard->set_validator_mode(mode);
}

// The validator goes last because its call also sets the mode. With a null validator and a mode
// other than MODE_ANY, the expression set just before is what applies.
void tcTouchyStrEntry::set_options(const tsTouchyEntryOptions& options) {
    set_regexp(options.regexp);
    set_validator(options.validator, options.validator_mode);
}

// --- tcTouchyPswd -----------------------------------------------------------------------------

tcTouchyPswd::tcTouchyPswd(QWidget* parent, const QString& title)
    : tcTouchyStrEntry(parent, title, tcSoftKeybdWidget::FMT_ALNUM_SP, MAX_LEN) {
    // The echo mode changes only what the line draws, not the text it holds, so done() still gets
    // the typed characters.
    keyboard()->edit_line()->setEchoMode(QLineEdit::Password);
}

// QDialog's accept() and reject() both end here, so one override covers every button and Enter.
// The CRC is taken over the UTF-8 bytes and must come before the text is cleared. A rejection
// leaves m_crc as it was.
void tcTouchyPswd::done(int result) {
    if (result == Accepted) {
        QByteArray bytes = text().toUtf8();
        m_crc = tcCrc32::calc(bytes.constData(), size_t(bytes.size()));
        bytes.fill('\0');
    }
    // Cleared before the base call, so the text is already gone when the dialog closes and its
    // signals go out.
    set_text(QString());
    tcTouchyStrEntry::done(result);
}
