/*
 * Builds one or three password rows and turns what is typed into a checksum on Ok. The Ok button
 * and the Return key both go to try_ok, which checks the entries and stores the checksum before
 * accept leads to done, where the texts are wiped. A keypad opened for a row writes back to that
 * row alone. The Hide check box is the one record of the hide state, and toggling it updates the
 * fields, the keypad and the owner.
 */
#include "tcPswdEntryDlg.h"

#include "QSoftKeyValidator.h"
#include "tcCrc32.h"
#include "tcPasswordKeybdDlg.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int MARGIN = 20;
constexpr int LABEL_W = 120;
constexpr int FIELD_W = 250;
constexpr int KEY_W = 70;
constexpr int GAP = 10;
constexpr int ROW_H = 30;
constexpr int ROW_STEP = 40;

const char* const k_labels[tcPswdEntryDlg::FIELD_COUNT] = {"Password:", "New Password:", "Verify:"};
} // namespace

QString tcPswdEntryDlg::title_for(int kind) {
    switch (kind) {
    case KIND_PROCESSING:
        return QStringLiteral(" Processing Control Password");
    case KIND_OUTPUT:
        return QStringLiteral(" Output Control Password");
    case KIND_INPUT:
        return QStringLiteral(" Input Control Password");
    case KIND_IO:
        return QStringLiteral(" I/O Control Password");
    default:
        return QStringLiteral("Login Password");
    }
}

tcPswdEntryDlg::tcPswdEntryDlg(QWidget* parent, int kind, bool change_mode, quint32 expected,
                               bool hide)
    : tcTouchyDlg(parent, title_for(kind), TOUCHY_PSWD_ENTRY), m_entry_kind(kind),
      m_change(change_mode), m_expected(expected) {
    // Outside change mode the loop makes row 0 only, so the pointers of the other rows stay null
    // and later code has to test them.
    const int rows = m_change ? FIELD_COUNT : 1;
    const int top = font_height(title_font()) + MARGIN;
    // Comes to 20 + 120 + 10 + 250 + 10 + 70 + 20 = 500 pixels.
    const int width = MARGIN + LABEL_W + GAP + FIELD_W + GAP + KEY_W + MARGIN;

    // The soft keyboard's own rule for passwords, so a typed text is one the keypad could
    // have entered as well.
    auto* validator = new QSoftKeyValidator(this);
    if (const tsSoftKeybdLayout* l =
            tcSoftKeybdWidget::find_layout(tcSoftKeybdWidget::FMT_ALNUM_SP))
        validator->set_regexp(l->regexp());
    const QString label_sheet =
        QStringLiteral("QLabel { color: %1; font: 14px; background: transparent; }")
            .arg(colours().text.name());
    for (int f = 0; f < rows; ++f) {
        const int y = top + f * ROW_STEP;
        auto* label = new QLabel(QString::fromLatin1(k_labels[f]), this);
        label->setStyleSheet(label_sheet);
        label->setGeometry(MARGIN, y, LABEL_W, ROW_H);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(k_labels[f]));
        edit->setStyleSheet(tcVStyle::line_edit());
        edit->setMaxLength(MAX_LEN);
        edit->setValidator(validator);
        edit->setGeometry(MARGIN + LABEL_W + GAP, y, FIELD_W, ROW_H);
        label->setBuddy(edit);
        m_fields[f] = edit;
        // QLineEdit holds returnPressed back while its validator finds the text unacceptable.
        connect(edit, &QLineEdit::returnPressed, this, [this] { try_ok(); });
        QPushButton* key = make_button(QStringLiteral("Keypad"));
        // One per field: spoken with the field it fills.
        key->setAccessibleName(
            QStringLiteral("Keypad for %1").arg(label->text().remove(QLatin1Char(':'))));
        key->setGeometry(MARGIN + LABEL_W + GAP + FIELD_W + GAP, y, KEY_W, ROW_H);
        connect(key, &QPushButton::clicked, this, [this, f] { open_keypad(f); });
        m_keys[f] = key;
    }
    int y = top + rows * ROW_STEP;
    m_hide = new QCheckBox(QStringLiteral("Hide Password"), this);
    m_hide->setStyleSheet(tcVStyle::check_box());
    m_hide->setGeometry(MARGIN + LABEL_W + GAP, y, FIELD_W, ROW_H);
    m_hide->setChecked(hide);
    // Runs before toggled is connected, so that setting the starting state is not reported to the
    // owner as a change.
    set_hidden(hide);
    connect(m_hide, &QCheckBox::toggled, this, [this](bool on) {
        set_hidden(on);
        emit sig_hide_changed(on);
    });
    y += ROW_STEP + GAP;
    m_ok = make_button(QStringLiteral("Ok"));
    m_cancel = make_button(QStringLiteral("Cancel"));
    m_cancel->setGeometry(width - MARGIN - 90, y, 90, ROW_H + 4);
    // At width 500 Cancel starts at 390 and Ok at 280, which leaves 20 pixels between them.
    m_ok->setGeometry(width - MARGIN - 90 - GAP * 2 - 90, y, 90, ROW_H + 4);
    connect(m_ok, &QPushButton::clicked, this, [this] { try_ok(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(width, y + ROW_H + 4 + MARGIN);
    m_fields[FIELD_PASSWORD]->setFocus();
}

// Covers a dialog destroyed without passing through done, while the child fields still exist.
tcPswdEntryDlg::~tcPswdEntryDlg() {
    for (int f = 0; f < FIELD_COUNT; ++f)
        wipe(f);
}

QLineEdit* tcPswdEntryDlg::field(int f) const {
    return f >= 0 && f < FIELD_COUNT ? m_fields[f] : nullptr;
}

QPushButton* tcPswdEntryDlg::keypad_button(int f) const {
    return f >= 0 && f < FIELD_COUNT ? m_keys[f] : nullptr;
}

tcPasswordKeybdDlg* tcPswdEntryDlg::keypad() const {
    return m_keypad.data();
}

bool tcPswdEntryDlg::hidden() const {
    return m_hide->isChecked();
}

void tcPswdEntryDlg::set_hidden(bool hide) {
    // The test ends the recursion: setChecked emits toggled, whose handler calls this again with
    // the box already in the wanted state.
    if (m_hide->isChecked() != hide)
        m_hide->setChecked(hide); // toggled() comes back here
    for (QLineEdit* e : m_fields) {
        if (e)
            e->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    }
    if (m_keypad)
        m_keypad->set_hidden(hide);
}

void tcPswdEntryDlg::set_field_text(int f, const QString& text) {
    if (QLineEdit* e = field(f))
        e->setText(text.left(MAX_LEN));
}

void tcPswdEntryDlg::open_keypad(int f) {
    QLineEdit* e = field(f);
    if (!e)
        return;
    // A dialog has one keypad at a time; rejecting the old one sends no text, and its finished
    // signal then deletes it.
    if (m_keypad)
        m_keypad->reject();
    auto* pad = new tcPasswordKeybdDlg(this, title(), hidden());
    pad->set_text(e->text());
    // Guards the handler against a field that is gone by the time the keypad is accepted.
    QPointer<QLineEdit> target(e);
    connect(pad, &tcPasswordKeybdDlg::sig_accepted_text, this, [target](const QString& text) {
        if (target) {
            target->setText(text);
            target->setFocus();
        }
    });
    connect(pad, &QDialog::finished, pad, &QObject::deleteLater);
    m_keypad = pad;
    // No loop of its own: this dialog may itself be a box that must not nest one.
    pad->setWindowModality(Qt::WindowModal);
    pad->open();
}

quint32 tcPswdEntryDlg::field_crc(int f) const {
    QByteArray bytes = m_fields[f] ? m_fields[f]->text().toUtf8() : QByteArray();
    // A missing field counts as empty text. The UTF-8 copy is overwritten once the checksum is
    // taken, so that this buffer does not keep the password.
    const quint32 crc = tcCrc32::calc(bytes.constData(), size_t(bytes.size()));
    bytes.fill('\0');
    return crc;
}

void tcPswdEntryDlg::wipe(int f) {
    // setText (unlike clear) also drops the undo history that would keep the text.
    if (m_fields[f])
        m_fields[f]->setText(QString());
}

bool tcPswdEntryDlg::try_ok() {
    if (!m_change) {
        // m_expected is not consulted in this mode; the outcome is just the checksum that crc()
        // returns.
        m_crc = field_crc(FIELD_PASSWORD);
        accept();
        return true;
    }
    if (field_crc(FIELD_PASSWORD) != m_expected) {
        touchy_information(this, QStringLiteral("Incorrect Password"),
                           QStringLiteral("Incorrect current password.\n"));
        wipe(FIELD_PASSWORD);
        m_fields[FIELD_PASSWORD]->setFocus();
        return false;
    }
    // Reached once the current password has matched, so a mismatch here empties just the two new
    // entries and keeps the first.
    if (m_fields[FIELD_NEW]->text() != m_fields[FIELD_VERIFY]->text()) {
        touchy_information(this, title(),
                           QStringLiteral("The new password did not match the verify "
                                          "password.\nPlease re-enter the new password.\n"));
        wipe(FIELD_NEW);
        wipe(FIELD_VERIFY);
        m_fields[FIELD_NEW]->setFocus();
        return false;
    }
    m_crc = field_crc(FIELD_NEW);
    accept();
    return true;
}

void tcPswdEntryDlg::done(int result) {
    // A cancel drops any checksum, which keeps crc() at 0 unless the dialog was accepted.
    if (result != Accepted)
        m_crc = 0;
    for (int f = 0; f < FIELD_COUNT; ++f)
        wipe(f);
    // The keypad has its own copy of the text, so it is closed as well and wipes itself.
    if (m_keypad)
        m_keypad->reject();
    tcTouchyDlg::done(result);
}
