/*
 * Informs or asks the user through dialogs that a responder, when one is set, can answer in the
 * user's place. The blocking calls build a dialog on the stack, describe it in a request, offer
 * that to the responder and otherwise run the dialog modally before they read its result. The peer
 * calls use no modal loop: show_peer_box keeps the dialog in a map under the caller's key, and a
 * repeat for a key whose box is open only raises its count. Responder, colour source and map live
 * in one static state without a lock, so the calls belong on the GUI thread.
 */
#include "tcTouchy.h"

#include "tcBench.h"
#include "tcPswdEntryDlg.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchyDlg.h"
#include "tcTouchyNameEntry.h"
#include "tcTouchyStrEntry.h"

#include "tcLogRate.h"
#include "tcTick.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <map>

namespace {
// One open peer box: the condition's first text, how often it occurred, the box.
struct tsPeerBox {
    // Turns null by itself when the dialog is destroyed, so a leftover entry can be told from an
    // open box.
    QPointer<QDialog> dialog;
    QString text;
    int occurrences = 1;
};

struct tsTouchyState {
    QPointer<const tcBench> bench;
    tcTouchy::tfResponder responder;
    std::map<QString, tsPeerBox> peer_boxes;
};

tsTouchyState& state() {
    static tsTouchyState s;
    return s;
}

// The first skin colour of each set; entry dialogs use the question set.
int skin_base(teTouchyKind kind) {
    // The value is the start of four consecutive colours, for background, title, text and hint,
    // which colours() reaches by adding 0 to 3.
    switch (kind) {
    case TOUCHY_INFORMATION:
        return MSGC_INFO_BG;
    case TOUCHY_WARNING:
        return MSGC_WARN_BG;
    default:
        return MSGC_QSTN_BG;
    }
}

// Hands the dialog to the responder; true when it answered (and the answer is applied by the
// caller), false when the dialog is to run modally.
bool ask_responder(tcTouchy::tsRequest& req, tcTouchy::tsAnswer* answer) {
    const tcTouchy::tfResponder& r = state().responder;
    // Without a responder the answer is left as it was; with one it is overwritten even when the
    // responder declines, so callers use it only after true.
    if (!r)
        return false;
    *answer = r(req);
    return answer->answered;
}

// Runs dlg modally. Without a display (the offscreen platform of tests and screenshots) and
// without a responder nobody could ever answer, so the dialog is closed as rejected rather
// than blocking for good. A responder that declines gets the modal loop even there.
void run_modal(QDialog& dlg, const QString& title) {
    // reject() sets the result that the callers read next, so a dialog closed here counts as
    // cancelled.
    if (!state().responder && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning().noquote() << "No display: dialog" << title << "closed unanswered";
        dlg.reject();
        return;
    }
    dlg.exec();
}

// A peer can raise its boxes without end; without a display each would warn once.
tcLogRate& unanswered_rate() {
    static tcLogRate rate(1);
    return rate;
}

bool closes_unanswered() {
    return !state().responder && QGuiApplication::platformName() == QLatin1String("offscreen");
}

QString with_count(const QString& text, int occurrences) {
    // One occurrence leaves the text as it is; at three the line "(received 3 times)" is added.
    return occurrences > 1 ? text + QStringLiteral("\n(received %1 times)").arg(occurrences) : text;
}

// The open box of key, counted once more; false when none is open.
bool repeat_peer_box(const QString& key) {
    auto& boxes = state().peer_boxes;
    const auto it = boxes.find(key);
    if (it == boxes.end())
        return false;
    // A destroyed dialog cannot be counted up, so its entry goes and the caller builds a new box.
    if (!it->second.dialog) {
        boxes.erase(it);
        return false;
    }
    tsPeerBox& box = it->second;
    ++box.occurrences;
    // Built from the first text each time, so the count lines do not pile up. A dialog that is not
    // a message box is counted without showing the number.
    if (auto* msg = qobject_cast<tcTouchyMsgBox*>(box.dialog.data()))
        msg->set_text(with_count(box.text, box.occurrences));
    return true;
}

// Shows a built peer box: the responder's answer applied at once, or open() without a modal
// loop. finish runs once when it closes (not when its parent takes it down unanswered).
// apply (optional) puts an accepted answer into the dialog and answers whether it closed; a
// dialog that stays open asks the responder again.
using tfApplyAnswer = std::function<bool(QDialog*, tcTouchy::tsAnswer&)>;

void show_peer_box(const QString& key, QDialog* dlg, tcTouchy::tsRequest& req,
                   std::function<void(QDialog*, bool)> finish, tfApplyAnswer apply = nullptr) {
    tsPeerBox box;
    box.dialog = dlg;
    box.text = req.text;
    // Entered before the responder is asked, so that the box can be looked up by key meanwhile and
    // a dialog answered at once finds its entry to remove.
    state().peer_boxes[key] = box;
    QObject::connect(dlg, &QDialog::finished, dlg, [key, dlg, finish](int result) {
        // The entry goes before finish runs, so finish can raise a new box under the same key.
        // Comparing with dlg spares an entry that already belongs to another dialog.
        auto& boxes = state().peer_boxes;
        const auto it = boxes.find(key);
        if (it != boxes.end() && it->second.dialog == dlg)
            boxes.erase(it);
        // Only queues the deletion, so finish can still read crc() from the dialog.
        dlg->deleteLater();
        if (finish)
            finish(dlg, result == QDialog::Accepted);
    });
    // Covers a dialog destroyed without finishing, for example along with its parent. Qt clears
    // QPointers before it sends destroyed, so the entry of this dialog then holds null and no
    // longer equals dlg.
    QObject::connect(dlg, &QObject::destroyed, [key, dlg] {
        auto& boxes = state().peer_boxes;
        const auto it = boxes.find(key);
        if (it != boxes.end() && (it->second.dialog == dlg || !it->second.dialog))
            boxes.erase(it);
    });
    req.dialog = dlg;
    tcTouchy::tsAnswer answer;
    if (apply) {
        // A script that keeps giving refused answers must not spin for ever.
        constexpr int MAX_ROUNDS = 20;
        // Applying an answer can close the dialog and run callbacks that delete it; the pointer is
        // then null and dlg must not be touched.
        QPointer<QDialog> alive(dlg);
        for (int round = 0; ask_responder(req, &answer); ++round) {
            // Rounds 0 to 19 apply their answers; an accepted answer in round 20, the
            // twenty-first, is turned into a rejection.
            if (!answer.accepted || round == MAX_ROUNDS) {
                dlg->reject();
                return;
            }
            const bool closed = apply(dlg, answer);
            answer.value.fill(QLatin1Char('\0'));
            if (closed || !alive)
                return;
        }
    } else if (ask_responder(req, &answer)) {
        if (!answer.accepted) {
            dlg->reject();
            return;
        }
        // The text has to be in place before accept(), which runs finish within the call, and
        // finish may read its result from the dialog.
        if (auto* entry = qobject_cast<tcTouchyStrEntry*>(dlg)) {
            entry->set_text(answer.value);
            answer.value.fill(QLatin1Char('\0'));
        }
        dlg->accept();
        return;
    }
    // run_modal() is not used here, so the same case needs its own check: open() would leave a box
    // that nobody can close.
    if (closes_unanswered()) {
        unanswered_rate().print(0, PRINT_WARN, "tcTouchy", tc_tick_ms(),
                                "No display: dialog %s closed unanswered",
                                qUtf8Printable(req.title));
        dlg->reject();
        return;
    }
    dlg->setWindowModality(Qt::WindowModal);
    dlg->open();
}

void peer_message(teTouchyKind kind, QWidget* parent, const QString& key, const QString& title,
                  const QString& text, tfTouchyPeerDone done) {
    // The done of a repeat is dropped; the one given when the box was built reports the outcome.
    if (repeat_peer_box(key))
        return;
    auto* box = new tcTouchyMsgBox(parent, title, text, 0, true, kind);
    tcTouchy::tsRequest req;
    req.kind = kind;
    req.title = title;
    req.text = text;
    show_peer_box(key, box, req, [done](QDialog*, bool accepted) {
        if (done)
            done(accepted);
    });
}

void message(teTouchyKind kind, QWidget* parent, const QString& title, const QString& text,
             int timeout_s, bool hint) {
    tcTouchyMsgBox box(parent, title, text, timeout_s, hint, kind);
    tcTouchy::tsRequest req;
    req.kind = kind;
    req.title = title;
    req.text = text;
    req.dialog = &box;
    tcTouchy::tsAnswer answer;
    if (!ask_responder(req, &answer))
        run_modal(box, title);
    else if (answer.accepted)
        box.accept();
    else
        box.reject();
}
} // namespace

// --- colours ----------------------------------------------------------------------------------

void tcTouchy::set_colour_source(const tcBench* bench) {
    // Only a weak pointer is kept; once the bench is gone, or with null, colours() gives the
    // defaults.
    state().bench = bench;
}

tsTouchyColours tcTouchy::default_colours(teTouchyKind kind) {
    const QColor text(192, 192, 192);
    const QColor hint(192, 192, 128);
    if (kind == TOUCHY_WARNING)
        return {QColor(128, 32, 0), Qt::white, text, hint};
    return {QColor(32, 32, 32), Qt::white, text, hint};
}

tsTouchyColours tcTouchy::colours(teTouchyKind kind) {
    tsTouchyColours c = default_colours(kind);
    const tcBench* bench = state().bench.data();
    if (!bench)
        return c;
    const tsMsgBoxColours& skin = bench->msgbox_colours();
    QColor* parts[4] = {&c.bg, &c.title, &c.text, &c.hint};
    const int base = skin_base(kind);
    // Each part is taken by itself: a skin that sets only the title colour keeps the default
    // background, text and hint. The order of parts must match the skin's four entries from base
    // on.
    for (int i = 0; i < 4; ++i) {
        if (skin.from_skin[base + i])
            *parts[i] = skin.colour[base + i];
    }
    return c;
}

// --- responder --------------------------------------------------------------------------------

void tcTouchy::set_responder(tfResponder responder) {
    state().responder = std::move(responder);
}

int tcTouchy::peer_box_count() {
    int n = 0;
    for (const auto& entry : state().peer_boxes)
        n += entry.second.dialog ? 1 : 0;
    return n;
}

QDialog* tcTouchy::peer_box(const QString& key) {
    const auto& boxes = state().peer_boxes;
    const auto it = boxes.find(key);
    return it == boxes.end() ? nullptr : it->second.dialog.data();
}

int tcTouchy::peer_occurrences(const QString& key) {
    const auto& boxes = state().peer_boxes;
    const auto it = boxes.find(key);
    return it == boxes.end() || !it->second.dialog ? 0 : it->second.occurrences;
}

bool tcTouchy::has_responder() {
    return bool(state().responder);
}

// Guards can nest: an inner one holds the outer one's responder and puts it back, so they must be
// destroyed in the reverse order of their creation.
tcTouchy::tsResponderGuard::tsResponderGuard(tfResponder responder)
    : m_previous(std::move(state().responder)) {
    state().responder = std::move(responder);
}

tcTouchy::tsResponderGuard::~tsResponderGuard() {
    state().responder = std::move(m_previous);
}

// --- the calls --------------------------------------------------------------------------------

void touchy_information(QWidget* parent, const QString& title, const QString& text, int timeout_s,
                        bool hint) {
    message(TOUCHY_INFORMATION, parent, title, text, timeout_s, hint);
}

void touchy_warning(QWidget* parent, const QString& title, const QString& text, int timeout_s,
                    bool hint) {
    message(TOUCHY_WARNING, parent, title, text, timeout_s, hint);
}

QString touchy_question(QWidget* parent, const QString& title, const QString& text,
                        const QString& buttons) {
    tcTouchyQuestion dlg(parent, title, text, buttons);
    tcTouchy::tsRequest req;
    req.kind = TOUCHY_QUESTION;
    req.title = title;
    req.text = text;
    req.buttons = dlg.captions();
    req.dialog = &dlg;
    tcTouchy::tsAnswer answer;
    if (!ask_responder(req, &answer)) {
        run_modal(dlg, title);
        return dlg.result() == QDialog::Accepted ? dlg.answer() : QString();
    }
    if (!answer.accepted)
        return QString();
    // Pressed like the user would, so the dialog's own handling runs.
    if (QPushButton* b = dlg.button(answer.value)) {
        b->click();
        return dlg.answer();
    }
    // An answer that names no button is logged and ends like a cancelled question, with an empty
    // string.
    qWarning().noquote() << "Test answer" << answer.value << "is not a button of" << title;
    return QString();
}

bool touchy_str_entry(QWidget* parent, const QString& title, int format_id, int max_len,
                      QString& text, const tsTouchyEntryOptions& options) {
    tcTouchyStrEntry dlg(parent, title, format_id, max_len);
    dlg.set_options(options);
    dlg.set_text(text);
    tcTouchy::tsRequest req;
    req.kind = TOUCHY_STR_ENTRY;
    req.title = title;
    req.text = dlg.text();
    req.format_id = format_id;
    // Asked of the keyboard instead of passing max_len on, because a keyboard built with 0 takes
    // its layout's maximum, 15 for FMT_IPADDR.
    req.max_len = dlg.keyboard()->max_length();
    req.dialog = &dlg;
    tcTouchy::tsAnswer answer;
    if (ask_responder(req, &answer)) {
        // The caller's text is written only after acceptance, so a cancelled entry leaves it as it
        // was.
        if (!answer.accepted)
            return false;
        dlg.set_text(answer.value);
        dlg.accept();
    } else {
        run_modal(dlg, title);
    }
    if (dlg.result() != QDialog::Accepted)
        return false;
    text = dlg.text();
    return true;
}

bool touchy_name_entry(QWidget* parent, const QString& title, int max_len, QString& text,
                       const std::function<QString(const QString&)>& check,
                       const QString& refusal_title) {
    tcTouchyNameEntry dlg(parent, title, max_len, check,
                          refusal_title.isEmpty() ? title : refusal_title);
    dlg.set_text(text);
    tcTouchy::tsRequest req;
    req.kind = TOUCHY_STR_ENTRY;
    req.title = title;
    req.text = dlg.text();
    req.max_len = dlg.max_length();
    req.dialog = &dlg;
    tcTouchy::tsAnswer answer;
    // A script that keeps giving refused names must not spin for ever.
    constexpr int MAX_ROUNDS = 20;
    // Tells a responder that has answered from one that is not set or declines at once; only in
    // the latter case is the dialog run for the user.
    bool answered = false;
    for (int round = 0; ask_responder(req, &answer); ++round) {
        answered = true;
        if (!answer.accepted || round == MAX_ROUNDS) {
            dlg.reject();
            break;
        }
        dlg.set_text(answer.value);
        if (dlg.try_accept())
            break;
        // The refused text goes back into the request, so the responder can see what was turned
        // down before it answers again.
        req.text = dlg.text();
    }
    if (!answered)
        run_modal(dlg, title);
    if (dlg.result() != QDialog::Accepted)
        return false;
    text = dlg.text();
    return true;
}

bool touchy_password(QWidget* parent, const QString& title, quint32& crc) {
    tcTouchyPswd dlg(parent, title);
    tcTouchy::tsRequest req;
    req.kind = TOUCHY_PASSWORD;
    req.title = title;
    req.format_id = tcSoftKeybdWidget::FMT_ALNUM_SP;
    req.max_len = tcTouchyPswd::MAX_LEN;
    req.dialog = &dlg;
    tcTouchy::tsAnswer answer;
    if (ask_responder(req, &answer)) {
        if (!answer.accepted)
            return false;
        dlg.set_text(answer.value);
        answer.value.fill(QLatin1Char('\0'));
        dlg.accept();
    } else {
        run_modal(dlg, title);
    }
    if (dlg.result() != QDialog::Accepted)
        return false;
    // The caller gets the crc and not the typed text; a cancelled dialog leaves crc untouched.
    crc = dlg.crc();
    return true;
}

// --- boxes a peer raised ----------------------------------------------------------------------

void touchy_peer_information(QWidget* parent, const QString& key, const QString& title,
                             const QString& text, tfTouchyPeerDone done) {
    peer_message(TOUCHY_INFORMATION, parent, key, title, text, std::move(done));
}

void touchy_peer_warning(QWidget* parent, const QString& key, const QString& title,
                         const QString& text, tfTouchyPeerDone done) {
    peer_message(TOUCHY_WARNING, parent, key, title, text, std::move(done));
}

void touchy_peer_password(QWidget* parent, const QString& key, const QString& title,
                          tfTouchyPeerPassword done) {
    if (repeat_peer_box(key))
        return;
    auto* dlg = new tcTouchyPswd(parent, title);
    tcTouchy::tsRequest req;
    req.kind = TOUCHY_PASSWORD;
    req.title = title;
    req.format_id = tcSoftKeybdWidget::FMT_ALNUM_SP;
    req.max_len = tcTouchyPswd::MAX_LEN;
    show_peer_box(key, dlg, req, [done](QDialog* d, bool accepted) {
        // The cast holds because the dialog was made above as a tcTouchyPswd. A box that was not
        // accepted passes 0, so done must go by accepted and not by the number.
        const quint32 crc = accepted ? static_cast<tcTouchyPswd*>(d)->crc() : 0;
        if (done)
            done(accepted, crc);
    });
}

void touchy_peer_pswd_entry(const QString& key, const std::function<tcPswdEntryDlg*()>& make,
                            tfTouchyPeerPassword done) {
    if (repeat_peer_box(key))
        return;
    // make runs only when no box is open for the key, so a repeat builds no dialog. A missing
    // maker or a null dialog ends the call without done being called.
    tcPswdEntryDlg* dlg = make ? make() : nullptr;
    if (!dlg)
        return;
    tcTouchy::tsRequest req;
    req.kind = TOUCHY_PSWD_ENTRY;
    req.title = dlg->title();
    req.format_id = tcSoftKeybdWidget::FMT_ALNUM_SP;
    req.max_len = tcPswdEntryDlg::MAX_LEN;
    show_peer_box(
        key, dlg, req,
        [done](QDialog* d, bool accepted) {
            const quint32 crc = accepted ? static_cast<tcPswdEntryDlg*>(d)->crc() : 0;
            if (done)
                done(accepted, crc);
        },
        [](QDialog* d, tcTouchy::tsAnswer& answer) {
            auto* entry = static_cast<tcPswdEntryDlg*>(d);
            // The answer holds the fields separated by line breaks: "one\ntwo" fills fields 0 and
            // 1. Fields without a line are emptied, and surplus lines are ignored.
            QStringList texts = answer.value.split(QLatin1Char('\n'));
            for (int f = 0; f < tcPswdEntryDlg::FIELD_COUNT; ++f)
                entry->set_field_text(f, f < texts.size() ? texts[f] : QString());
            for (QString& t : texts)
                t.fill(QLatin1Char('\0'));
            // False makes show_peer_box ask the responder again.
            return entry->try_ok();
        });
}
