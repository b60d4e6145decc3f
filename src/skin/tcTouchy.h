#pragma once
// The application's message boxes, questions and text entry: every screen and dialog uses
// these calls rather than QMessageBox or its own prompt, so that all of them have the touch
// look, take their colours from the skin, and can be answered by tests.
//
//   touchy_information(this, "Save preset", "Preset saved.");
//   if (touchy_question(this, "Delete", "Delete the preset?") == "Yes") ...
//   QString name = old;
//   if (touchy_str_entry(this, "Preset name", tcSoftKeybdWidget::FMT_ALNUM_SP, 40, name)) ...
//   quint32 crc;
//   if (touchy_password(this, "Password", crc)) ...   // only the CRC-32 leaves the dialog
//
// Headless use: a test installs a responder (tcTouchy::tsResponderGuard). Each call then
// builds its dialog, hands it to the responder before showing it, and, when the responder
// answers, applies the answer without running a modal loop. A responder that does not answer
// (answered = false) lets the dialog run modally as usual. Without any responder on the
// offscreen platform (no display: tests, screenshots) a dialog is closed as rejected at once,
// with a warning, since nobody could answer it.
//
// Boxes raised by a peer's message (the processor, a multicast GUI: "incorrect device",
// "access refused", a network reminder, an error a received edit caused) go through the
// touchy_peer_* calls instead. A peer can send such a message as often as it likes, so these
// never run a modal loop of their own (the box is shown window-modal with open() and the call
// returns at once) and never stack: each box has a key naming its condition, and while the
// box of a key is open, further occurrences only update its text and count the repeats. When
// the box closes, the completion (if any) runs once with the answer. A responder sees only
// the first occurrence; the offscreen rule without a responder is the same as above.
//
//   touchy_peer_warning(this, "incorrect-device", "Error Connecting", text);
//   touchy_peer_password(this, "access-refused", "Login Password",
//                        [this](bool ok, quint32 crc) { ... });
//   touchy_peer_pswd_entry("access-refused", [this] { return new tcPswdEntryDlg(this, 0); },
//                          [this](bool ok, quint32 crc) { ... });
//
// Thread contract: GUI thread only.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QValidator;
class QWidget;
class tcBench;
class tcPswdEntryDlg;

enum teTouchyKind {
    TOUCHY_INFORMATION = 1,
    TOUCHY_WARNING,
    TOUCHY_QUESTION,
    TOUCHY_STR_ENTRY,
    TOUCHY_PASSWORD,
    TOUCHY_PSWD_ENTRY, // the password entry dialog (tcPswdEntryDlg)
};

struct tsTouchyColours {
    QColor bg, title, text, hint;
};

// Own expression, custom validator and its mode for a text entry (see QSoftKeyValidator).
// Without a validator the mode is ignored unless it is "everything acceptable".
struct tsTouchyEntryOptions {
    QString regexp;
    QValidator* validator = nullptr;
    int validator_mode = 1; // QSoftKeyValidator::MODE_REGEXP
};

// A modal box with the information or warning colours; closes on a press, or after
// timeout_s seconds (when above 0). hint shows "<press to close>".
void touchy_information(QWidget* parent, const QString& title, const QString& text,
                        int timeout_s = 0, bool hint = true);
void touchy_warning(QWidget* parent, const QString& title, const QString& text, int timeout_s = 0,
                    bool hint = true);
// A question with one button per ";"-separated caption ("Okay" for an empty list); answers
// the caption pressed, or an empty text when the box was closed otherwise.
QString touchy_question(QWidget* parent, const QString& title, const QString& text,
                        const QString& buttons = QStringLiteral("Yes;No"));
// Text entry on the soft keyboard of an edit format (tcSoftKeybdWidget::teFormat).
// text is the preset text in and the entered text out (unchanged when cancelled).
// max_len 0 takes the format's own maximum.
bool touchy_str_entry(QWidget* parent, const QString& title, int format_id, int max_len,
                      QString& text, const tsTouchyEntryOptions& options = tsTouchyEntryOptions());
// A name prompt ("Name:", "Okay", "Cancel") of at most max_len characters. check gives the
// reason a name is refused (empty when it may be used); a refused name is shown in a box
// titled refusal_title and the prompt stays open. text is the preset name in and the accepted
// name out (unchanged when cancelled). A responder sees it as a text entry (format 0) and is
// asked again after a refused answer.
bool touchy_name_entry(QWidget* parent, const QString& title, int max_len, QString& text,
                       const std::function<QString(const QString&)>& check = nullptr,
                       const QString& refusal_title = QString());
// Password entry: on acceptance crc is the CRC-32 of the entered text (UTF-8); the text
// itself is masked on screen and kept nowhere.
bool touchy_password(QWidget* parent, const QString& title, quint32& crc);

// A box for a condition a peer raised (see the top of this file); key names the condition.
using tfTouchyPeerDone = std::function<void(bool accepted)>;
using tfTouchyPeerPassword = std::function<void(bool accepted, quint32 crc)>;
void touchy_peer_information(QWidget* parent, const QString& key, const QString& title,
                             const QString& text, tfTouchyPeerDone done = nullptr);
void touchy_peer_warning(QWidget* parent, const QString& key, const QString& title,
                         const QString& text, tfTouchyPeerDone done = nullptr);
void touchy_peer_password(QWidget* parent, const QString& key, const QString& title,
                          tfTouchyPeerPassword done);
// The same with the password entry dialog: make builds it (called only when no box of key is
// open; the dialog's parent owns it until it closes); done gets the CRC-32 of its result.
void touchy_peer_pswd_entry(const QString& key, const std::function<tcPswdEntryDlg*()>& make,
                            tfTouchyPeerPassword done);

namespace tcTouchy {

// The bench whose skin colours (INFO_*, WARN_*, QSTN_*) replace the built-in sets; read
// every time a box opens, so a reloaded skin takes effect at once. Null for the built-ins.
void set_colour_source(const tcBench* bench);
// The colour set of a kind: entry and password dialogs use the question colours.
tsTouchyColours colours(teTouchyKind kind);
tsTouchyColours default_colours(teTouchyKind kind);

// What a responder is shown. For a password the text is always empty; for the password entry
// dialog, dialog is the tcPswdEntryDlg.
struct tsRequest {
    teTouchyKind kind = TOUCHY_INFORMATION;
    QString title;
    QString text;              // message or question text; for an entry the preset text
    QStringList buttons;       // a question's captions
    int format_id = 0;         // entry: the edit format
    int max_len = 0;           // entry: the effective maximum length
    QDialog* dialog = nullptr; // built, not yet shown; the responder may inspect or grab it
};

struct tsAnswer {
    bool answered = false; // false: show the dialog and wait for the user
    bool accepted = true;  // false closes it as rejected (Escape, timeout, Cancel)
    // question: the caption to press (an unknown caption rejects);
    // entry and password: the text typed (the keyboard's validator is not consulted);
    // password entry dialog: its fields' texts in order, one per line, then "Ok" is pressed.
    // When the dialog refuses them (it stays open) the responder is asked again.
    QString value;
};

using tfResponder = std::function<tsAnswer(const tsRequest& request)>;
// Installs a process-wide responder; null removes it.
void set_responder(tfResponder responder);
bool has_responder();

// Peer boxes open now, and whether the box of a key is; how often its condition occurred
// since it opened (1 for the first; 0 when none is open).
int peer_box_count();
QDialog* peer_box(const QString& key);
int peer_occurrences(const QString& key);

// Installs a responder for a scope and puts the previous one back.
class tsResponderGuard {
public:
    explicit tsResponderGuard(tfResponder responder);
    ~tsResponderGuard();
    tsResponderGuard(const tsResponderGuard&) = delete;
    tsResponderGuard& operator=(const tsResponderGuard&) = delete;

private:
    tfResponder m_previous;
};

// Answers for scripted tests.
inline tsAnswer accept(const QString& value = QString()) {
    return tsAnswer{true, true, value};
}
inline tsAnswer reject() {
    return tsAnswer{true, false, QString()};
}

} // namespace tcTouchy
