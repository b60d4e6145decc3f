#include "tcPresetSaveDlg.h"

#include "tcPresetText.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

tcPresetSaveDlg::tcPresetSaveDlg(const tsPresetContext& ctx, int slot, QWidget* parent)
    : tcVDialog(parent), m_actions(ctx), m_mode(MODE_SLOT) {
    build();
    m_slot->setValue(std::clamp(slot + 1, 1, int(tsPresetSummary::NUM_SLOTS)));
    slot_number_changed(m_slot->value());
}

tcPresetSaveDlg::tcPresetSaveDlg(const tsPresetContext& ctx, const QString& folder, QWidget* parent)
    : tcVDialog(parent), m_actions(ctx), m_mode(MODE_FILE), m_folder(folder) {
    build();
    // Month names in English whatever the desktop's language, as the file names always were.
    m_name->setText(QLocale::c().toString(QDateTime::currentDateTime(), FILE_NAME_FORMAT));
}

void tcPresetSaveDlg::build() {
    setObjectName("tcPresetSaveDlg");
    setWindowTitle("Save Preset");
    setStyleSheet(styleSheet() +
                  QStringLiteral("QSpinBox { min-width: %1px; }").arg(tcVStyle::px(80)));
    auto* form = new QFormLayout;
    if (m_mode == MODE_SLOT) {
        m_slot = new QSpinBox(this);
        m_slot->setObjectName("slot_box");
        m_slot->setRange(1, tsPresetSummary::NUM_SLOTS);
        form->addRow(new QLabel("Preset #:", this), m_slot);
        connect(m_slot, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &tcPresetSaveDlg::slot_number_changed);
    }
    m_name = new QLineEdit(this);
    m_name->setObjectName("name_edit");
    m_name->setMaxLength(tsPresetSummary::NAME_LEN);
    m_name->setMinimumWidth(320);
    form->addRow(new QLabel("Name:", this), m_name);
    // A name the user typed is theirs: choosing another slot afterwards must not put the
    // slot's old name back in its place.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_name_typed = true; });
    m_okay = new QPushButton("Okay", this);
    m_cancel = new QPushButton("Cancel", this);
    m_okay->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okay);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_okay, &QPushButton::clicked, this, &tcPresetSaveDlg::slot_okay);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void tcPresetSaveDlg::slot_number_changed(int number) {
    const int slot = std::clamp(number, 1, int(tsPresetSummary::NUM_SLOTS)) - 1;
    if (m_name_typed)
        return;
    const tsPresetSummary s = m_actions.slot_summary(slot);
    m_name->setText(s.valid ? tcPresetActions::name_of(s) : m_actions.generated_slot_name(slot));
}

void tcPresetSaveDlg::slot_okay() {
    const QString name = m_name->text();
    const QString verdict = tcPresetText::check_name(name);
    if (verdict != tcPresetText::OKAY) {
        touchy_warning(this, "Save preset", "Illegal preset name\n" + verdict);
        m_name->setFocus();
        return;
    }
    if (m_mode == MODE_SLOT) {
        const int slot = m_slot->value() - 1;
        const tsPresetSummary old = m_actions.slot_summary(slot);
        // A preset in an open slot is replaced only when the user says so; a locked one is
        // refused by the save itself.
        if (old.valid && old.lock == tsPresetSummary::UNLOCKED &&
            touchy_question(this, "Save preset",
                            QString("Replace %1?").arg(tcPresetActions::slot_label(slot, old))) !=
                "Yes") {
            m_slot->setFocus();
            return;
        }
        m_saved = m_actions.save_to_slot(this, slot, name);
        accept();
        return;
    }
    m_saved = m_actions.save_to_file(this, m_folder, name);
    // A failed write keeps the dialog, so another name or folder can be tried.
    if (m_saved)
        accept();
}
