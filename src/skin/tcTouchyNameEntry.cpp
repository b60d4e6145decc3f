/*
 * Builds a fixed-size name prompt from a line edit, a soft keyboard and two buttons, and runs the
 * caller's check before it accepts. The line edit holds the text that counts: its changes are
 * passed to the keyboard, and a key press on the keyboard copies the keyboard's text back. The
 * "Okay" button and Enter both go through try_accept(), while "Cancel" rejects without running the
 * check.
 */
#include "tcTouchyNameEntry.h"

#include "QSoftKeyValidator.h"
#include "tcSoftKeybdWidget.h"
#include "tcVStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Sizes at GUI size 1.0; the keyboard has the letter keyboards' width and five rows of the
// text-entry dialog's key height.
constexpr int KEYBOARD_W = 560;
constexpr int KEYBOARD_H = 300;
constexpr int MARGIN = 20;
constexpr int LABEL_W = 60;
constexpr int FIELD_H = 40;
constexpr int BUTTON_W = 90;
constexpr int BUTTON_H = 36;
} // namespace

tcTouchyNameEntry::tcTouchyNameEntry(QWidget* parent, const QString& title, int max_len,
                                     tfCheck check, const QString& refusal_title)
    : tcTouchyDlg(parent, title, TOUCHY_STR_ENTRY), m_check(std::move(check)),
      m_refusal_title(refusal_title) {
    const auto px = [](int size) { return tcVStyle::px(size); };
    const int th = font_height(title_font());
    // At GUI size 1.0 this is 560 + 2 * 20 = 600. Each part is scaled and rounded by itself, just
    // as the children's rectangles are, so the sums agree at other sizes too.
    const int width = px(KEYBOARD_W) + 2 * px(MARGIN);
    const int y = th + px(24);

    m_label = new QLabel(QStringLiteral("Name:"), this);
    m_label->setFont(text_font());
    m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                               .arg(colours().text.name()));
    m_label->setGeometry(px(MARGIN), y, px(LABEL_W), px(FIELD_H));
    // The field looks like the keyboards' own edit line.
    m_field = new QLineEdit(this);
    m_field->setStyleSheet(tcVStyle::keyboard());
    m_field->setProperty("class", QStringLiteral("PsetKeyEdit QLineEdit"));
    // Zero or a negative limit leaves QLineEdit's default maximum length in force.
    if (max_len > 0)
        m_field->setMaxLength(max_len);
    const int field_x = px(MARGIN) + px(LABEL_W);
    // At size 1.0 the field starts at 20 + 60 = 80 and is 600 - 80 - 20 - 6 = 494 wide.
    m_field->setGeometry(field_x, y, width - field_x - px(MARGIN) - 6, px(FIELD_H));
    m_label->setBuddy(m_field);

    // The same keyboard as every other text entry. It offers every key: the name rule is
    // applied on "Okay", where a refusal can say why.
    const int ky = y + px(FIELD_H) + px(12);
    m_keyboard = new tcSoftKeybdWidget(this, tcSoftKeybdWidget::FMT_QWERTY,
                                       QRect(px(MARGIN), ky, px(KEYBOARD_W), px(KEYBOARD_H)),
                                       tcSoftKeybdWidget::EDIT_NONE, max_len > 0 ? max_len : 0);
    m_keyboard->set_validator_mode(QSoftKeyValidator::MODE_ANY);
    connect(m_field, &QLineEdit::textChanged, m_keyboard, &tcSoftKeybdWidget::slot_text_changed);
    connect(m_keyboard, &tcSoftKeybdWidget::sig_key_press, this, [this] {
        // The two connections form a loop, since setText() raises textChanged, which calls back
        // into the keyboard. Comparing first skips a needless setText(), which would also drop the
        // selection and move the cursor to the end.
        if (m_field->text() != m_keyboard->text())
            m_field->setText(m_keyboard->text());
        m_field->setFocus();
    });

    const int by = ky + px(KEYBOARD_H) + px(8);
    m_okay = make_button(QStringLiteral("Okay"));
    // At size 1.0 "Okay" starts at 600 - 180 - 40 = 380 and "Cancel" at 490, which leaves one
    // margin between them and one at the right edge.
    m_okay->setGeometry(width - 2 * px(BUTTON_W) - 2 * px(MARGIN), by, px(BUTTON_W), px(BUTTON_H));
    m_cancel = make_button(QStringLiteral("Cancel"));
    m_cancel->setGeometry(width - px(BUTTON_W) - px(MARGIN), by, px(BUTTON_W), px(BUTTON_H));
    setFixedSize(width, by + px(BUTTON_H) + px(MARGIN));
    connect(m_okay, &QPushButton::clicked, this, [this] { try_accept(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the field means "Okay".
    connect(m_field, &QLineEdit::returnPressed, this, [this] { try_accept(); });
    m_field->setFocus();
}

// The text is cut to the field's maximum length and reaches the keyboard through textChanged.
// Selecting it lets the first character typed in the field replace it all.
void tcTouchyNameEntry::set_text(const QString& text) {
    m_field->setText(text);
    m_field->selectAll();
}

QString tcTouchyNameEntry::text() const {
    return m_field->text();
}

int tcTouchyNameEntry::max_length() const {
    return m_field->maxLength();
}

bool tcTouchyNameEntry::try_accept() {
    // A null check gives an empty reason, so every text is then accepted, even an empty one.
    const QString why = m_check ? m_check(text()) : QString();
    if (!why.isEmpty()) {
        touchy_warning(this, m_refusal_title, why);
        m_field->setFocus();
        return false;
    }
    accept();
    return true;
}
