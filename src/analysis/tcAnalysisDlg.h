#pragma once
// The common form of the analysis settings dialogs: labelled line edits and check boxes, the
// buttons "Defaults", "Ok" and "Cancel", the application's dialog styling. "Defaults" refills
// the fields from the view's defaults (nothing changes until "Ok"); "Ok" validates, shows a
// failure in a touch box titled "Error" and keeps the dialog open; "Cancel" closes.
//
// Thread contract: GUI thread only.

#include "tcVDialog.h"

#include <QString>
#include <map>

class QCheckBox;
class QFormLayout;
class QLineEdit;

class tcAnalysisDlg : public tcVDialog {
    Q_OBJECT
public:
    tcAnalysisDlg(QWidget* parent, const QString& title);

    // Fields by label (tests and the subclasses).
    QLineEdit* edit(const QString& label) const;
    QCheckBox* check(const QString& label) const;
    void set_text(const QString& label, const QString& text);
    void set_number(const QString& label, int value);
    void set_checked(const QString& label, bool on);
    QString text(const QString& label) const;
    // Base-10 integer; text that is not a number reads as 0.
    int number(const QString& label) const;
    bool checked(const QString& label) const;

    // "Ok": true (and accepted) when the values pass, else the error box is shown.
    bool try_accept();
    // "Defaults".
    void defaults() { fill_defaults(); }
    // The error text for the current fields (empty: accepted).
    virtual QString validate() const = 0;

protected:
    virtual void fill_defaults() = 0;
    QLineEdit* add_number(const QString& label);
    QLineEdit* add_text(const QString& label);
    QLineEdit* add_colour(const QString& label);
    QCheckBox* add_check(const QString& label);
    void add_note(const QString& text);
    // Adds the buttons; call after the fields.
    void finish();

private:
    QFormLayout* m_form;
    std::map<QString, QLineEdit*> m_edits;
    std::map<QString, QCheckBox*> m_checks;
};
