#pragma once
// "Save Preset": in slot mode a slot number (1..160) and a name, proposed from the slot (its
// preset's name, or a name made from the processor clock for an empty slot); in file mode a
// name only, proposed from the local date and time. "Okay" checks the name rule and saves the
// running settings to the slot or as a file in the given folder.
//
// Thread contract: GUI thread only.

#include "tcPresetActions.h"
#include "tcVDialog.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

class tcPresetSaveDlg : public tcVDialog {
    Q_OBJECT
public:
    enum teMode { MODE_SLOT, MODE_FILE };
    static constexpr const char* FILE_NAME_FORMAT = "MMM_d_yyyy HH_mm";

    // Slot mode: slot is the proposed slot index (0..159).
    tcPresetSaveDlg(const tsPresetContext& ctx, int slot, QWidget* parent = nullptr);
    // File mode: folder is where the file goes.
    tcPresetSaveDlg(const tsPresetContext& ctx, const QString& folder, QWidget* parent = nullptr);

    teMode mode() const { return m_mode; }
    QSpinBox* slot_box() const { return m_slot; }
    QLineEdit* name_edit() const { return m_name; }
    QPushButton* okay_button() const { return m_okay; }
    // True once a save was made.
    bool saved() const { return m_saved; }

private slots:
    void slot_number_changed(int number);
    void slot_okay();

private:
    void build();

    tcPresetActions m_actions;
    teMode m_mode;
    QString m_folder;
    QSpinBox* m_slot = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_okay = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_saved = false;
    bool m_name_typed = false; // the user edited the name
};
