#pragma once
// "Add New Device" / "Edit Device": the name, IPv4 address and TCP port of one device. "Okay"
// closes the dialog only when both are usable, so that the devices dialog can store the values
// without asking again.
//
// Thread contract: GUI thread only.

#include "tcDeviceList.h"
#include "tcVDialog.h"

class QLineEdit;
class QPushButton;

class tcDeviceEditDlg : public tcVDialog {
    Q_OBJECT
public:
    enum teMode { MODE_ADD = 1, MODE_EDIT };

    // rec gives the values shown; in MODE_EDIT rec.name is the device being edited. list
    // (may be null) is asked whether a new name is already taken.
    tcDeviceEditDlg(teMode mode, const tsDevice& rec, const tcDeviceList* list,
                    QWidget* parent = nullptr);

    // The values as accepted: rec with the name as typed and the address cleaned.
    tsDevice device() const { return m_rec; }

    QLineEdit* name_edit() const { return m_name; }
    QLineEdit* address_edit() const { return m_address; }
    QLineEdit* port_edit() const { return m_port; }

    // The address with every blank and tab removed.
    static QString strip_blanks(const QString& text);
    // A dotted IPv4 address of four decimal numbers 0 to 255, blanks ignored; the result
    // drops leading zeros, which some resolvers would read as octal. Empty when not valid.
    static QString normalise_address(const QString& text);

private slots:
    void slot_okay();
    void slot_browse();

private:
    teMode m_mode;
    tsDevice m_rec;
    const tcDeviceList* m_list;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_port = nullptr;
};
