#include "tcTouchyNameEntry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int WIDTH = 460;
constexpr int FIELD_H = 32;
constexpr int BUTTON_W = 90;
constexpr int BUTTON_H = 32;
} // namespace

tcTouchyNameEntry::tcTouchyNameEntry(QWidget* parent, const QString& title, int max_len,
                                     tfCheck check, const QString& refusal_title)
    : tcTouchyDlg(parent, title, TOUCHY_STR_ENTRY), m_check(std::move(check)),
      m_refusal_title(refusal_title) {
    const int th = font_height(title_font());
    const int y = th + 24;
    setFixedSize(WIDTH, y + FIELD_H + 20 + BUTTON_H + 20);
    m_label = new QLabel(QStringLiteral("Name:"), this);
    m_label->setFont(text_font());
    m_label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                               .arg(colours().text.name()));
    m_label->setGeometry(20, y, 60, FIELD_H);
    m_field = new QLineEdit(this);
    m_label->setBuddy(m_field);
    m_field->setFont(text_font());
    if (max_len > 0)
        m_field->setMaxLength(max_len);
    m_field->setGeometry(80, y, WIDTH - 100, FIELD_H);
    m_label->setBuddy(m_field);

    const int by = y + FIELD_H + 20;
    m_okay = make_button(QStringLiteral("Okay"));
    m_okay->setGeometry(WIDTH - 2 * BUTTON_W - 40, by, BUTTON_W, BUTTON_H);
    m_cancel = make_button(QStringLiteral("Cancel"));
    m_cancel->setGeometry(WIDTH - BUTTON_W - 20, by, BUTTON_W, BUTTON_H);
    connect(m_okay, &QPushButton::clicked, this, [this] { try_accept(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the field means "Okay".
    connect(m_field, &QLineEdit::returnPressed, this, [this] { try_accept(); });
    m_field->setFocus();
}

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
    const QString why = m_check ? m_check(text()) : QString();
    if (!why.isEmpty()) {
        touchy_warning(this, m_refusal_title, why);
        m_field->setFocus();
        return false;
    }
    accept();
    return true;
}
