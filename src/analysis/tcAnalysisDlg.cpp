/*
 * Builds a settings dialog from a heading, a form and a button row, and keeps its input fields in
 * maps keyed by label. A subclass constructor adds its fields with the add_ methods, calls
 * finish() for the buttons and can then fill in values through the set_ methods. The label text is
 * the link between a field and its value, so adding, filling and reading must spell it the same.
 * "Ok" runs try_accept(), which asks the subclass's validate() before it closes the dialog.
 */
#include "tcAnalysisDlg.h"

#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

tcAnalysisDlg::tcAnalysisDlg(QWidget* parent, const QString& title) : tcVDialog(parent) {
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    outer->addWidget(heading);
    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addLayout(m_form);
}

QLineEdit* tcAnalysisDlg::add_number(const QString& label) {
    auto* e = new QLineEdit(this);
    e->setMaximumWidth(80);
    m_form->addRow(label, e);
    // A second field with the same label would replace this entry: the first would stay on the
    // form, but edit() and text() could no longer reach it.
    m_edits[label] = e;
    return e;
}

QLineEdit* tcAnalysisDlg::add_text(const QString& label) {
    auto* e = new QLineEdit(this);
    e->setMinimumWidth(350);
    m_form->addRow(label, e);
    m_edits[label] = e;
    return e;
}

QLineEdit* tcAnalysisDlg::add_colour(const QString& label) {
    auto* e = new QLineEdit(this);
    // The mask takes hex digits in six places and shows a space where none is typed.
    e->setInputMask(QStringLiteral("HHHHHH; "));
    e->setMaximumWidth(80);
    m_form->addRow(label, e);
    m_edits[label] = e;
    return e;
}

QCheckBox* tcAnalysisDlg::add_check(const QString& label) {
    auto* c = new QCheckBox(label, this);
    m_form->addRow(QString(), c);
    m_checks[label] = c;
    return c;
}

void tcAnalysisDlg::add_note(const QString& text) {
    m_form->addRow(new QLabel(text, this));
}

void tcAnalysisDlg::finish() {
    auto* row = new QHBoxLayout;
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    row->addWidget(defaults);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // The cast relies on the constructor having installed a QVBoxLayout as the dialog's layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(defaults, &QPushButton::clicked, this, [this] { fill_defaults(); });
    connect(ok, &QPushButton::clicked, this, [this] { try_accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* tcAnalysisDlg::edit(const QString& label) const {
    const auto it = m_edits.find(label);
    return it == m_edits.end() ? nullptr : it->second;
}

QCheckBox* tcAnalysisDlg::check(const QString& label) const {
    const auto it = m_checks.find(label);
    return it == m_checks.end() ? nullptr : it->second;
}

void tcAnalysisDlg::set_text(const QString& label, const QString& text) {
    // An unknown label is passed over silently, so a misspelt one leaves its field unfilled.
    if (QLineEdit* e = edit(label))
        e->setText(text);
}

void tcAnalysisDlg::set_number(const QString& label, int value) {
    set_text(label, QString::number(value));
}

void tcAnalysisDlg::set_checked(const QString& label, bool on) {
    if (QCheckBox* c = check(label))
        c->setChecked(on);
}

QString tcAnalysisDlg::text(const QString& label) const {
    const QLineEdit* e = edit(label);
    return e ? e->text().trimmed() : QString();
}

int tcAnalysisDlg::number(const QString& label) const {
    // An empty field and "12.5" both give 0, so a range left blank fails a validate() whose
    // minimum is 12.
    return text(label).toInt(nullptr, 10);
}

bool tcAnalysisDlg::checked(const QString& label) const {
    const QCheckBox* c = check(label);
    return c && c->isChecked();
}

bool tcAnalysisDlg::try_accept() {
    const QString error = validate();
    if (!error.isEmpty()) {
        touchy_information(this, QStringLiteral("Error"), error);
        return false;
    }
    // Ends exec() with Accepted; the early return above leaves the typed values in place for
    // correction.
    accept();
    return true;
}
