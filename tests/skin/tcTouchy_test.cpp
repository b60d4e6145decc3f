// The application-wide dialog calls: answered by a test responder or run modally, skin
// colours, and the edit box opening the text entry.
#include "skin_fixture.h"

#include "QSoftKeyValidator.h"
#include "tcGuiEditBox.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchy.h"
#include "tcTouchyDlg.h"
#include "tcTouchyStrEntry.h"

#include <QIntValidator>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace skintest;

namespace {
// Records every request and answers from a script, in order.
struct tsScript {
    // Matched to the requests by position, so a test lists the answers in the order of its dialog
    // calls.
    std::vector<tcTouchy::tsAnswer> answers;
    std::vector<tcTouchy::tsRequest> seen;
    // The returned function keeps a pointer to this script. The script must stay in place and
    // outlive any guard that holds the function.
    tcTouchy::tfResponder responder() {
        return [this](const tcTouchy::tsRequest& r) {
            seen.push_back(r);
            // The request is stored first, so the count is one ahead of the index: the third
            // request reads answers[2]. Requests beyond the end of the script are rejected.
            if (seen.size() > answers.size())
                return tcTouchy::reject();
            return answers[seen.size() - 1];
        };
    }
};
} // namespace

// Plays eight dialog calls against a script of eight answers, checks what each caller gets back,
// and then checks the requests that the responder saw.
TEST(Touchy, ResponderAnswersEveryKind) {
    tsScript s;
    s.answers = {tcTouchy::accept(),
                 tcTouchy::accept(),
                 tcTouchy::accept(QStringLiteral("No")),
                 tcTouchy::accept(QStringLiteral("Perhaps")), // not a button: nothing
                 tcTouchy::reject(),
                 tcTouchy::accept(QStringLiteral("Drive Time")),
                 tcTouchy::reject(),
                 tcTouchy::accept(QStringLiteral("abc"))};
    // Declared after the script, so it is destroyed first and the responder never outlives the
    // data it points to.
    tcTouchy::tsResponderGuard guard(s.responder());

    touchy_information(nullptr, QStringLiteral("Info"), QStringLiteral("Saved"), 3);
    touchy_warning(nullptr, QStringLiteral("Error"), QStringLiteral("Line 1\nLine 2"));
    EXPECT_EQ(touchy_question(nullptr, QStringLiteral("Delete"), QStringLiteral("Sure?")),
              QStringLiteral("No"));
    // The scripted answer "Perhaps" is accepted but is none of the buttons offered, so the caller
    // gets an empty string, the same as for a rejected question.
    EXPECT_EQ(touchy_question(nullptr, QStringLiteral("Delete"), QStringLiteral("Sure?")),
              QString());
    EXPECT_EQ(touchy_question(nullptr, QStringLiteral("Go"), QStringLiteral("Ready?"), QString()),
              QString());
    // Goes in as the text to edit and comes out as the answer: the request shows "Morning", and
    // after acceptance the variable holds "Drive Time".
    QString name = QStringLiteral("Morning");
    EXPECT_TRUE(touchy_str_entry(nullptr, QStringLiteral("Name"), tcSoftKeybdWidget::FMT_ALNUM_SP,
                                 20, name));
    EXPECT_EQ(name, QStringLiteral("Drive Time"));
    EXPECT_FALSE(touchy_str_entry(nullptr, QStringLiteral("Name"), tcSoftKeybdWidget::FMT_ALNUM_SP,
                                  20, name));
    EXPECT_EQ(name, QStringLiteral("Drive Time")); // unchanged when cancelled
    quint32 crc = 0;
    // The script supplies the password as plain text, "abc", and the call hands out its CRC-32
    // only.
    EXPECT_TRUE(touchy_password(nullptr, QStringLiteral("Password"), crc));
    EXPECT_EQ(crc, 0x352441C2u);

    ASSERT_EQ(s.seen.size(), 8u);
    EXPECT_EQ(s.seen[0].kind, TOUCHY_INFORMATION);
    EXPECT_EQ(s.seen[0].text, QStringLiteral("Saved"));
    EXPECT_EQ(s.seen[1].kind, TOUCHY_WARNING);
    EXPECT_EQ(s.seen[2].kind, TOUCHY_QUESTION);
    // The call named no buttons, so these are the defaults. The request with index 4 passed an
    // empty list and got the single "Okay".
    EXPECT_EQ(s.seen[2].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(s.seen[4].buttons, QStringList({"Okay"}));
    EXPECT_EQ(s.seen[5].kind, TOUCHY_STR_ENTRY);
    EXPECT_EQ(s.seen[5].text, QStringLiteral("Morning"));
    EXPECT_EQ(s.seen[5].format_id, int(tcSoftKeybdWidget::FMT_ALNUM_SP));
    EXPECT_EQ(s.seen[5].max_len, 20);
    EXPECT_EQ(s.seen[7].kind, TOUCHY_PASSWORD);
    EXPECT_TRUE(s.seen[7].text.isEmpty());
    for (const auto& r : s.seen)
        EXPECT_FALSE(r.title.isEmpty());
}

TEST(Touchy, UnansweredDialogsRunModally) {
    // The responder declines and presses a button once the modal loop is running.
    tcTouchy::tsResponderGuard guard([](const tcTouchy::tsRequest& r) {
        auto* q = qobject_cast<tcTouchyQuestion*>(r.dialog);
        if (q) {
            // The responder is called before the modal loop starts, so a click made right here
            // would come too early. A timer of 0 ms fires once that loop handles events, and
            // naming q as context drops the call if the dialog is gone by then.
            QTimer::singleShot(0, q, [q] {
                EXPECT_TRUE(q->isVisible());
                q->button(QStringLiteral("Yes"))->click();
            });
        }
        auto* box = qobject_cast<tcTouchyMsgBox*>(r.dialog);
        if (box)
            QTimer::singleShot(0, box, [box] { box->slot_timeout(); });
        // A default answer means the request was not answered, which makes the call go on to show
        // the dialog.
        return tcTouchy::tsAnswer{};
    });
    EXPECT_EQ(touchy_question(nullptr, QStringLiteral("Store"), QStringLiteral("Overwrite?")),
              QStringLiteral("Yes"));
    // The test does not wait the 3 s, because the queued call to slot_timeout closes the box as
    // soon as its loop runs.
    touchy_information(nullptr, QStringLiteral("Info"), QStringLiteral("Closes itself"), 3);
}

TEST(Touchy, WithoutDisplayOrResponderDialogsCloseUnanswered) {
    // The rest depends on this: with a responder still installed, the calls below would be
    // answered and not closed by themselves.
    ASSERT_FALSE(tcTouchy::has_responder());
    touchy_warning(nullptr, QStringLiteral("Error"), QStringLiteral("Nobody reads this"));
    EXPECT_EQ(touchy_question(nullptr, QStringLiteral("Q"), QStringLiteral("?")), QString());
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(touchy_str_entry(nullptr, QStringLiteral("T"), 5, 0, text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    // Starts at a value other than 0, so that a rejected call that cleared the variable would be
    // noticed.
    quint32 crc = 7;
    EXPECT_FALSE(touchy_password(nullptr, QStringLiteral("P"), crc));
    EXPECT_EQ(crc, 7u);
}

TEST(Touchy, EntryOptionsReachTheKeyboard) {
    QIntValidator custom(0, 99);
    tsTouchyEntryOptions opt;
    opt.regexp = QStringLiteral("[0-9]*");
    opt.validator = &custom;
    opt.validator_mode = QSoftKeyValidator::MODE_BOTH;
    // By the time the responder is asked, the dialog already exists with its options applied, so
    // its keyboard can be inspected through r.dialog.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        auto* e = qobject_cast<tcTouchyStrEntry*>(r.dialog);
        EXPECT_NE(e, nullptr);
        if (!e)
            return tcTouchy::reject();
        const QSoftKeyValidator* v = e->keyboard()->validator();
        EXPECT_EQ(v->regexp(), opt.regexp);
        EXPECT_EQ(v->custom(), &custom);
        EXPECT_EQ(v->mode(), int(QSoftKeyValidator::MODE_BOTH));
        // The letter q fits neither the expression for digits nor the range 0 to 99, so its key
        // must be disabled before anything is typed.
        EXPECT_FALSE(e->keyboard()->key_for(QLatin1Char('q'))->isEnabled());
        return tcTouchy::accept(QStringLiteral("42"));
    });
    QString text;
    EXPECT_TRUE(touchy_str_entry(nullptr, QStringLiteral("Level"), tcSoftKeybdWidget::FMT_QWERTY, 0,
                                 text, opt));
    EXPECT_EQ(text, QStringLiteral("42"));
}

TEST(Touchy, SkinColoursReplaceTheBuiltInSets) {
    // The built-in colours are checked first, with no skin set, so that the later values can be
    // traced to the skin.
    EXPECT_EQ(tcTouchy::colours(TOUCHY_WARNING).bg, QColor(128, 32, 0));
    EXPECT_EQ(tcTouchy::colours(TOUCHY_QUESTION).hint, QColor(192, 192, 128));
    tsSkinDir dir;
    auto bench = load(dir, "<color id=\"INFO_BG\" rgb=\"102030\"/>"
                           "<color id=\"WARN_TEXT\" rgb=\"FFFF00\"/>"
                           "<color id=\"QSTN_TITLE\" rgb=\"00FFFF\"/>");
    ASSERT_TRUE(bench);
    // Hands over a plain pointer, and the test keeps ownership of the bench. The skin's colours
    // are looked up one by one: each that it lacks falls back to the built-in one of the same
    // kind.
    tcTouchy::set_colour_source(bench.get());
    const tsTouchyColours info = tcTouchy::colours(TOUCHY_INFORMATION);
    EXPECT_EQ(info.bg, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(info.title, QColor(Qt::white)); // not in the skin: built in
    EXPECT_EQ(tcTouchy::colours(TOUCHY_WARNING).text, QColor(Qt::yellow));
    EXPECT_EQ(tcTouchy::colours(TOUCHY_WARNING).bg, QColor(128, 32, 0));
    // Entry dialogs wear the question colours.
    tcTouchyStrEntry e(nullptr, QStringLiteral("T"), tcSoftKeybdWidget::FMT_ALNUM_SP);
    EXPECT_EQ(e.colours().title, QColor(Qt::cyan));
    tcTouchyMsgBox box(nullptr, QStringLiteral("T"), QStringLiteral("x"));
    EXPECT_EQ(box.colours().bg, QColor(0x10, 0x20, 0x30));

    // A bench that goes away leaves the built-in colours, not a dangling pointer.
    bench.reset();
    EXPECT_EQ(tcTouchy::colours(TOUCHY_INFORMATION).bg, QColor(32, 32, 32));
    tcTouchy::set_colour_source(nullptr);
}

TEST(Touchy, EditBoxOpensTheTextEntry) {
    tcTestBench b;
    tcGuiEditBox box(&b, QStringLiteral("SNTP_EDIT"));
    box.set_w(100);
    box.set_h(20);
    box.show(true);
    ASSERT_TRUE(box.set_format("IPADDR"));
    box.set_title(QStringLiteral("SNTP server"));
    box.set_text("10.0.0.1");
    QIntValidator custom(0, 255);
    box.set_validator(&custom, QSoftKeyValidator::MODE_EITHER);
    tcGuiEditBox::set_entry_dialog(nullptr); // the touch dialog

    tsScript s;
    s.answers = {tcTouchy::accept(QStringLiteral("192.168.0.10")), tcTouchy::reject()};
    const QValidator* seen_custom = nullptr;
    int seen_mode = -1;
    // Reads the validator while the dialog is at hand and then passes the request on.
    // s.responder() makes a new function each time, but the position in the script lives in s, so
    // the second request still gets the second answer.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        if (auto* e = qobject_cast<tcTouchyStrEntry*>(r.dialog)) {
            seen_custom = e->keyboard()->validator()->custom();
            seen_mode = e->keyboard()->validator()->mode();
        }
        return s.responder()(r);
    });
    // The point (5, 5) lies inside the box of 100 by 20, and the dialog has been answered by the
    // time this call returns.
    box.double_click(5, 5);
    EXPECT_EQ(seen_custom, &custom);
    EXPECT_EQ(seen_mode, int(QSoftKeyValidator::MODE_EITHER));
    ASSERT_EQ(s.seen.size(), 1u);
    EXPECT_EQ(s.seen[0].kind, TOUCHY_STR_ENTRY);
    EXPECT_EQ(s.seen[0].title, QStringLiteral("SNTP server"));
    EXPECT_EQ(s.seen[0].format_id, int(tcSoftKeybdWidget::FMT_IPADDR));
    // No length was set on the box. The limit of 15 comes with the address format.
    EXPECT_EQ(s.seen[0].max_len, 15);
    EXPECT_EQ(s.seen[0].text, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(box.text(), "192.168.0.10");

    // In encoder mode the released push opens it; a cancel leaves the text.
    tcGuiObject::set_encoder_mode(true);
    box.encoder_push(true);
    // Pressing alone must not open the entry, so the count stays at 1 until the release below
    // makes it 2.
    EXPECT_EQ(s.seen.size(), 1u);
    box.encoder_push(false);
    // The mode is a static setting shared by all GUI objects, so it is switched off as soon as the
    // push is done.
    tcGuiObject::set_encoder_mode(false);
    EXPECT_EQ(s.seen.size(), 2u);
    EXPECT_EQ(box.text(), "192.168.0.10");
}

// A peer repeating a condition while its box is open: one box, the repeats counted on it, the
// call back at once every time (no modal loop), one answer when it closes; other keys have
// their own box; a box taken down with its parent answers nothing.
TEST(Touchy, PeerBoxesNeverStackAndRunNoModalLoop) {
    std::vector<tcTouchy::tsRequest> seen;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        seen.push_back(r);
        return tcTouchy::tsAnswer{}; // left for the user
    });
    // Held by pointer, so that the test can destroy the parent while a box is still open.
    auto parent = std::make_unique<QWidget>();
    std::vector<bool> warned;
    std::vector<std::pair<bool, quint32>> passwords;
    for (int i = 0; i < 500; ++i) {
        touchy_peer_warning(parent.get(), QStringLiteral("wrong-box"), QStringLiteral("Error"),
                            QStringLiteral("Wrong box"), [&](bool ok) { warned.push_back(ok); });
        if (i < 50)
            touchy_peer_password(parent.get(), QStringLiteral("refused"), QStringLiteral("Login"),
                                 [&](bool ok, quint32 crc) { passwords.emplace_back(ok, crc); });
    }
    // 550 calls led to two requests: the responder is asked once for each new box and not for the
    // repeats.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, TOUCHY_WARNING);
    EXPECT_EQ(seen[1].kind, TOUCHY_PASSWORD);
    EXPECT_EQ(tcTouchy::peer_box_count(), 2);
    // The count includes the call that opened the box. The same number appears in the extra line
    // that repeats add to the text.
    EXPECT_EQ(tcTouchy::peer_occurrences(QStringLiteral("wrong-box")), 500);
    EXPECT_EQ(tcTouchy::peer_occurrences(QStringLiteral("refused")), 50);
    auto* box = qobject_cast<tcTouchyMsgBox*>(tcTouchy::peer_box(QStringLiteral("wrong-box")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->lines(), QStringList({"Wrong box", "(received 500 times)"}));
    EXPECT_TRUE(warned.empty());

    box->accept();
    // One answer, although 500 calls each passed a completion, and it has arrived by the time
    // accept() returns.
    EXPECT_EQ(warned, std::vector<bool>{true});
    EXPECT_EQ(tcTouchy::peer_box(QStringLiteral("wrong-box")), nullptr);
    // The condition again after the box closed: a new box.
    touchy_peer_warning(parent.get(), QStringLiteral("wrong-box"), QStringLiteral("Error"),
                        QStringLiteral("Wrong box"));
    // The key was released when the box closed, so the responder is asked a third time and the
    // count starts again at 1.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(tcTouchy::peer_occurrences(QStringLiteral("wrong-box")), 1);

    auto* pswd = qobject_cast<tcTouchyPswd*>(tcTouchy::peer_box(QStringLiteral("refused")));
    ASSERT_NE(pswd, nullptr);
    pswd->set_text(QStringLiteral("abc"));
    pswd->accept();
    ASSERT_EQ(passwords.size(), 1u);
    EXPECT_EQ(passwords[0], std::make_pair(true, quint32(0x352441C2u)));

    // The second warning box is still open here and goes down with its parent, which must also
    // remove it from the count.
    parent.reset();
    EXPECT_EQ(tcTouchy::peer_box_count(), 0);
    EXPECT_EQ(warned.size(), 1u);
}

// A responder's answer (or, with neither display nor responder, the rejection) reaches the
// completion before the call returns, and leaves no box open.
TEST(Touchy, PeerBoxesAnsweredAtOnce) {
    std::vector<std::pair<bool, quint32>> got;
    auto note = [&](bool ok, quint32 crc) { got.emplace_back(ok, crc); };
    {
        // The braces limit the responder to the first two calls. The third, after them, runs with
        // none installed.
        tcTouchy::tsResponderGuard guard([](const tcTouchy::tsRequest& r) {
            return r.kind == TOUCHY_PASSWORD ? tcTouchy::accept(QStringLiteral("abc"))
                                             : tcTouchy::reject();
        });
        touchy_peer_password(nullptr, QStringLiteral("k"), QStringLiteral("Login"), note);
        // This completion reports only whether the box was accepted, so the test adds a 1 to tell
        // its entry from the password ones.
        touchy_peer_information(nullptr, QStringLiteral("k2"), QStringLiteral("Note"),
                                QStringLiteral("x"), [&](bool ok) { note(ok, 1); });
    }
    touchy_peer_password(nullptr, QStringLiteral("k"), QStringLiteral("Login"), note);
    // In the order of the calls: a password accepted with the CRC of "abc", a rejected note, and a
    // password closed unanswered, which reports a CRC of 0.
    const std::vector<std::pair<bool, quint32>> want = {
        {true, 0x352441C2u}, {false, 1u}, {false, 0u}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(tcTouchy::peer_box_count(), 0);
}
