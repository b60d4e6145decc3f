#pragma once
// A name prompt: a "Name:" field of a given maximum length, the soft keyboard under it (the
// layout every other text entry uses) and "Okay" and "Cancel". "Okay" runs the caller's check; a
// refused name is shown in a box over the prompt, which stays open with the typed text and the
// focus back in the field. Opened through touchy_name_entry().
//
// Thread contract: GUI thread only.

#include "tcTouchyDlg.h"

#include <functional>

class QLabel;
class QLineEdit;
class tcSoftKeybdWidget;

class tcTouchyNameEntry : public tcTouchyDlg {
    Q_OBJECT
public:
    // check: empty when the name may be used, else the reason shown in a box titled
    // refusal_title. Null: every name is taken.
    using tfCheck = std::function<QString(const QString& name)>;

    tcTouchyNameEntry(QWidget* parent, const QString& title, int max_len, tfCheck check,
                      const QString& refusal_title);

    void set_text(const QString& text);
    QString text() const;
    int max_length() const;
    QLineEdit* field() const { return m_field; }
    tcSoftKeybdWidget* keyboard() const { return m_keyboard; }
    QPushButton* okay_button() const { return m_okay; }
    QPushButton* cancel_button() const { return m_cancel; }
    // What "Okay" does: accepts when the check passes, else shows why and stays open. True
    // when accepted.
    bool try_accept();

private:
    tfCheck m_check;
    QString m_refusal_title;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    tcSoftKeybdWidget* m_keyboard = nullptr;
    QPushButton* m_okay = nullptr;
    QPushButton* m_cancel = nullptr;
};
