// Touch dialogs: sizes, painting, closing by press, timeout and buttons, text and password
// entry. Each kind is also rendered to dialogs/<name>.png for a look by eye.
#include "skin_fixture.h"

#include "QSoftKeyValidator.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchyDlg.h"
#include "tcTouchyNameEntry.h"
#include "tcTouchyStrEntry.h"
#include "tcVStyle.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

namespace {
// Expected sizes are computed from the dialogs' own fonts, not written as pixel numbers, so the
// tests hold with whatever fonts the platform supplies.
int th() {
    return tcTouchyDlg::font_height(tcTouchyDlg::title_font());
}
int hh() {
    return tcTouchyDlg::font_height(tcTouchyDlg::hint_font());
}
int tw(const QFont& f, const QString& s) {
    return tcTouchyDlg::text_width(f, s);
}

// Renders w (offscreen) and keeps the picture beside the test program (not in whatever
// folder the test was started from).
QImage render(QWidget& w, const char* name) {
    // grab() paints a widget even when it was never shown, so dialogs can be rendered without
    // being opened.
    const QImage img = w.grab().toImage();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/dialogs"));
    // Creates the dialogs folder itself if needed and succeeds when it already exists. The result
    // of saving is not checked, so a missing picture does not fail a test.
    dir.mkpath(QStringLiteral("."));
    img.save(dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
    return img;
}

const char* const k_title = "Save preset";
} // namespace

TEST(TouchyDlg, MessageBoxSizeFollowsItsLines) {
    const QString text = QStringLiteral("Preset 12 could not be saved:\nthe slot is locked.\nok");
    tcTouchyMsgBox box(nullptr, QString::fromLatin1(k_title), text, 0, true);
    ASSERT_EQ(box.lines().size(), 3);
    // The first line is the longest of the three. The expected width also relies on it being wider
    // than the title and the hint.
    const int widest = tw(tcTouchyDlg::text_font(), box.lines().at(0));
    // Each text line counts with the height of the title font, not of the text font: three lines
    // add 3 * th() to the title, the hint and 40 pixels of spacing.
    EXPECT_EQ(box.size(), QSize(widest + 40, th() + hh() + 40 + 3 * th()));

    // A short text: the title or the hint decides the width.
    tcTouchyMsgBox small(nullptr, QString::fromLatin1(k_title), QStringLiteral("ok"), 0, false);
    // The last constructor argument is false for this box, yet the hint still counts in both the
    // width and the height.
    const int base = qMax(tw(tcTouchyDlg::title_font(), QString::fromLatin1(k_title)),
                          tw(tcTouchyDlg::hint_font(), QString::fromLatin1(tcTouchyDlg::HINT)));
    EXPECT_EQ(small.size(), QSize(base + 40, th() + hh() + 40 + th()));

    // Painted: transparent outside the rounded corner, the colour set's background inside,
    // the text colour somewhere on the text lines.
    const QImage img = render(box, "information");
    // A grabbed picture is measured in device pixels and the dialog in logical ones, hence the
    // factor.
    ASSERT_EQ(img.size(), box.size() * img.devicePixelRatio());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    // Three pixels in at half height is clear of the rounded corners and still left of the text,
    // so this pixel shows the plain background.
    EXPECT_EQ(QColor(img.pixel(3, img.height() / 2)), box.colours().bg);
    bool text_seen = false;
    for (int x = 0; x < img.width() && !text_seen; ++x) {
        // Scans the band below the title, three text lines high. Antialiasing blends the edges of
        // the glyphs, so a single pixel of the exact text colour is enough.
        for (int y = th() + 20; y < th() + 20 + 3 * th() && !text_seen; ++y)
            text_seen = QColor(img.pixel(x, y)) == box.colours().text;
    }
    EXPECT_TRUE(text_seen);

    tcTouchyMsgBox warn(nullptr, QStringLiteral("Error"), QStringLiteral("Cannot connect"), 0, true,
                        TOUCHY_WARNING);
    const QImage wimg = render(warn, "warning");
    EXPECT_EQ(QColor(wimg.pixel(3, wimg.height() / 2)), QColor(128, 32, 0));
}

TEST(TouchyDlg, MessageBoxClosesOnPressOrTimeout) {
    {
        tcTouchyMsgBox box(nullptr, QStringLiteral("Info"), QStringLiteral("Hello"), 3, true);
        // The spy has to be connected before the box closes, because it records only signals
        // emitted after its creation.
        QSignalSpy finished(&box, &QDialog::finished);
        // open() shows the dialog and returns at once, unlike exec(), so the test itself can send
        // the mouse events and look at the state in between.
        box.open();
        EXPECT_TRUE(box.timeout_timer().isActive());
        // The timeout is given in seconds and the timer runs in milliseconds: 3 becomes 3000.
        EXPECT_EQ(box.timeout_timer().interval(), 3000);
        EXPECT_TRUE(box.timeout_timer().isSingleShot());
        // A press alone does nothing; its release anywhere accepts.
        QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(box.isVisible());
        QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        EXPECT_FALSE(box.timeout_timer().isActive()); // no late reject
    }
    {
        tcTouchyMsgBox box(nullptr, QStringLiteral("Info"), QStringLiteral("Hello"), 3, true);
        box.open();
        box.slot_timeout(); // what the timer does after 3 s
        EXPECT_EQ(box.result(), int(QDialog::Rejected));
        EXPECT_FALSE(box.isVisible());
    }
    {
        // The real timer, with a short timeout and a generous deadline.
        tcTouchyMsgBox box(nullptr, QStringLiteral("Info"), QStringLiteral("Hello"), 1, false);
        QSignalSpy finished(&box, &QDialog::finished);
        box.open();
        // wait() returns as soon as the signal arrives, normally after about one second. The 20 s
        // are spent only when the box fails to close.
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    }
    {
        // No timeout: nothing runs.
        tcTouchyMsgBox box(nullptr, QStringLiteral("Info"), QStringLiteral("Hello"), 0, true);
        box.open();
        EXPECT_FALSE(box.timeout_timer().isActive());
        box.reject();
    }
}

TEST(TouchyDlg, QuestionButtonsAndSize) {
    tcTouchyQuestion q(nullptr, QStringLiteral("Delete preset"),
                       QStringLiteral("Delete preset 012\n\"Morning Drive\"?"),
                       QStringLiteral("Yes;No;Maybe later"));
    ASSERT_EQ(q.captions(), QStringList({"Yes", "No", "Maybe later"}));
    const QFont bf = tcTouchyDlg::button_font();
    // All buttons share one width: the widest caption plus 10, but at least 80.
    const int bw = qMax(tw(bf, QStringLiteral("Maybe later")) + 10, 80);
    const int bh = tcTouchyDlg::font_height(bf) + 10;
    const int text_w = qMax(tw(tcTouchyDlg::title_font(), QStringLiteral("Delete preset")),
                            qMax(tw(tcTouchyDlg::text_font(), q.lines().at(0)),
                                 tw(tcTouchyDlg::text_font(), q.lines().at(1))));
    // The row needs 20 pixels before each button and 20 after the last one. With buttons 80 wide
    // that is (80 + 20) * 3 + 20 = 320, and the dialog takes this width if the text needs less.
    EXPECT_EQ(q.width(), qMax(text_w + 40, (bw + 20) * 3 + 20));
    EXPECT_EQ(q.height(), th() + 2 * th() + bh + 50);
    // Equal buttons, 20 apart, centred in one row inside the dialog.
    const auto& b = q.buttons();
    ASSERT_EQ(b.size(), 3u);
    for (QPushButton* p : b) {
        EXPECT_EQ(p->size(), QSize(bw, bh));
        EXPECT_EQ(p->y(), b[0]->y());
        EXPECT_LE(p->geometry().bottom(), q.height() - 10);
    }
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: a button at x 20
    // and 80 wide ends at 99, the next starts at 120, and 120 - 99 - 1 gives the gap of 20.
    EXPECT_EQ(b[1]->x() - b[0]->geometry().right() - 1, 20);
    // Compares the left margin with the right one, again counting from the last pixel inside: in a
    // dialog 320 wide whose last button ends at 299, both are 20.
    EXPECT_EQ(b[0]->x(), q.width() - 1 - b[2]->geometry().right());
    render(q, "question");

    QSignalSpy finished(&q, &QDialog::finished);
    q.open();
    QTest::mouseClick(q.button(QStringLiteral("No")), Qt::LeftButton);
    EXPECT_EQ(q.answer(), QStringLiteral("No"));
    EXPECT_EQ(q.result(), int(QDialog::Accepted));

    // An empty list gives one "Okay" button, at least 80 wide; Escape answers nothing.
    tcTouchyQuestion ok(nullptr, QStringLiteral("Note"), QString(), QString());
    ASSERT_EQ(ok.captions(), QStringList({"Okay"}));
    EXPECT_EQ(ok.buttons()[0]->width(), 80);
    // The text is empty too and adds no line, so the height is made up of the title, the button
    // and the fixed 50 pixels.
    EXPECT_EQ(ok.height(), th() + tcTouchyDlg::font_height(bf) + 10 + 50);
    ok.open();
    QTest::keyClick(&ok, Qt::Key_Escape);
    EXPECT_EQ(ok.result(), int(QDialog::Rejected));
    EXPECT_EQ(ok.answer(), QString());

    // A caption with "&" is shown as written, not as a shortcut.
    tcTouchyQuestion amp(nullptr, QStringLiteral("Q"), QStringLiteral("?"),
                         QStringLiteral("Save & close;Cancel"));
    // The button is looked up by the caption as the caller wrote it, while its own text holds
    // "&&", which Qt draws as one "&". A single "&" would turn the next character into a shortcut.
    EXPECT_EQ(amp.button(QStringLiteral("Save & close"))->text(), QStringLiteral("Save && close"));
}

// Opens the entry with different formats and checks that the format picks the keyboard's width
// and, where the caller gives none, the length limit, and that keyboard and buttons fit the
// dialog.
TEST(TouchyDlg, StrEntrySizesAndKeyboard) {
    struct tsCase {
        int format;
        int max_len;
        int keyboard_w;
        int effective_max;
        const char* png;
    };
    const tsCase cases[] = {
        {tcSoftKeybdWidget::FMT_QWERTYEX, 0, 560, 40, "entry_qwertyex"},
        {tcSoftKeybdWidget::FMT_ALNUM_SP_US, 12, 560, 12, "entry_alnum_sp_us"},
        {tcSoftKeybdWidget::FMT_NUMERIC_ONLY, 5, 300, 5, "entry_numeric"},
        {tcSoftKeybdWidget::FMT_HEXADECIMAL, 0, 300, 8, "entry_hex"},
        {tcSoftKeybdWidget::FMT_IPADDR, 0, 300, 15, "entry_ipaddr"},
        {tcSoftKeybdWidget::FMT_MACADDR, 0, 300, 17, "entry_macaddr"},
        {tcSoftKeybdWidget::FMT_MULTIFLOAT, 0, 300, 40, "entry_multifloat"},
    };
    for (const tsCase& c : cases) {
        tcTouchyStrEntry dlg(nullptr, QStringLiteral("Enter text"), c.format, c.max_len);
        // The keyboard starts 20 pixels in, which leaves 120 to its right for the buttons. The 400
        // below the title are the 360 of the keyboard with 20 above and 20 below.
        EXPECT_EQ(dlg.size(), QSize(c.keyboard_w + 140, th() + 400)) << c.png;
        EXPECT_EQ(dlg.keyboard()->geometry(), QRect(20, th() + 20, c.keyboard_w, 360)) << c.png;
        EXPECT_EQ(dlg.keyboard()->max_length(), c.effective_max) << c.png;
        ASSERT_NE(dlg.keyboard()->edit_line(), nullptr);
        // The position is relative to the keyboard widget, since the edit line is part of it.
        EXPECT_EQ(dlg.keyboard()->edit_line()->y(), 0) << c.png; // on top
        // The buttons sit inside the dialog, right of the keyboard.
        const QRect kb = dlg.keyboard()->geometry();
        for (QPushButton* b : {dlg.ok_button(), dlg.cancel_button()}) {
            EXPECT_GT(b->x(), kb.right()) << c.png;
            EXPECT_TRUE(dlg.rect().contains(b->geometry())) << c.png;
        }
        dlg.set_text(QStringLiteral("12"));
        render(dlg, c.png);
    }
}

TEST(TouchyDlg, StrEntryOkAndCancel) {
    tcTouchyStrEntry dlg(nullptr, QStringLiteral("Address"), tcSoftKeybdWidget::FMT_IPADDR);
    dlg.set_text(QStringLiteral("10.0.0."));
    dlg.open();
    dlg.keyboard()->key_for(QLatin1Char('7'))->click();
    QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.text(), QStringLiteral("10.0.0.7"));

    tcTouchyStrEntry cancel(nullptr, QStringLiteral("Address"), tcSoftKeybdWidget::FMT_IPADDR);
    cancel.open();
    QTest::mouseClick(cancel.cancel_button(), Qt::LeftButton);
    EXPECT_EQ(cancel.result(), int(QDialog::Rejected));

    // Without a validator, a mode that needs one keeps the expression in force.
    tcTouchyStrEntry v(nullptr, QStringLiteral("N"), tcSoftKeybdWidget::FMT_NUMERIC_ONLY);
    v.set_validator(nullptr, 0);
    EXPECT_EQ(v.keyboard()->validator()->mode(), int(QSoftKeyValidator::MODE_REGEXP));
    v.set_text(QStringLiteral("1"));
    // Calls the slot directly instead of clicking a key, so the refusal must come from the check
    // of the typed character and not from a disabled button.
    v.keyboard()->slot_key_press(QLatin1Char('x'));
    EXPECT_EQ(v.text(), QStringLiteral("1"));
}

// Follows a password through the dialog: typed on the keys, hidden in the edit line, turned into a
// CRC by OK and then wiped from both the dialog and the keyboard.
TEST(TouchyDlg, PasswordGivesOnlyTheCrc) {
    tcTouchyPswd dlg(nullptr, QStringLiteral("Password"));
    EXPECT_EQ(dlg.keyboard()->format(), int(tcSoftKeybdWidget::FMT_ALNUM_SP));
    EXPECT_EQ(dlg.keyboard()->max_length(), 40);
    EXPECT_EQ(dlg.keyboard()->edit_line()->echoMode(), QLineEdit::Password);
    dlg.open();
    for (char c : {'a', 'b', 'c'})
        QTest::mouseClick(dlg.keyboard()->key_for(QLatin1Char(c)), Qt::LeftButton);
    // The picture has to be taken before OK, as the edit line is empty afterwards.
    const QImage img = render(dlg, "password");
    EXPECT_FALSE(img.isNull());
    QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.crc(), 0x352441C2u); // CRC-32 of "abc"
    EXPECT_EQ(dlg.text(), QString());
    EXPECT_EQ(dlg.keyboard()->edit_line()->text(), QString());

    tcTouchyPswd cancelled(nullptr, QStringLiteral("Password"));
    cancelled.open();
    cancelled.keyboard()->key_for(QLatin1Char('a'))->click();
    cancelled.reject();
    // A character had been typed, yet cancelling gives neither a CRC nor the text.
    EXPECT_EQ(cancelled.crc(), 0u);
    EXPECT_EQ(cancelled.text(), QString());
}

namespace {
// The keys of a keyboard must not overlap, and each caption must fit its key.
void expect_keys_laid_out(const tcSoftKeybdWidget& kb, const char* where) {
    const auto& keys = kb.keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const QRect a = keys[i]->geometry();
        EXPECT_TRUE(kb.rect().contains(a)) << where << " key " << i << " outside the keyboard";
        // A key's text holds "&&" where one "&" is drawn. Measuring it undone would count a
        // character that never appears.
        const QString caption = keys[i]->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_LE(keys[i]->fontMetrics().horizontalAdvance(caption), a.width() - 2)
            << where << " caption " << caption.toStdString() << " is cut";
        // Starting at i + 1 compares each pair of keys once and never a key with itself.
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(a.intersects(keys[j]->geometry()))
                << where << " keys " << keys[i]->text().toStdString() << " and "
                << keys[j]->text().toStdString() << " overlap";
    }
}
} // namespace

// The library's name prompts open over the library, whose own sheet sizes its buttons: the
// prompt's keyboard is the one every text entry uses and keeps its keys apart, at GUI size
// 1.0 and 1.5.
TEST(TouchyDlg, NameEntryKeyboardIsTheSharedLayoutWithKeysApart) {
    for (const double scale : {1.0, 1.5}) {
        // Set before the sheet and the prompt are made, so that both are built at the size under
        // test.
        tcVStyle::set_scale(scale);
        QDialog library;
        // A Qt style sheet also applies to child widgets, so the library's rules for push buttons
        // reach the keys of the prompt. This is what could push them into each other.
        library.setStyleSheet(tcVStyle::dialog_sheet() + tcVStyle::push_button(true));
        tcTouchyNameEntry prompt(&library, QStringLiteral("Rename Favorite File"), 40, nullptr,
                                 QStringLiteral("Rename"));
        prompt.show();
        // Handles the events that show() has queued, so that layout and style are settled before
        // geometry is measured.
        QCoreApplication::processEvents();
        tcSoftKeybdWidget* kb = prompt.keyboard();
        ASSERT_NE(kb, nullptr);
        const tsSoftKeybdLayout* qwerty =
            tcSoftKeybdWidget::find_layout(tcSoftKeybdWidget::FMT_QWERTY);
        ASSERT_NE(qwerty, nullptr);
        EXPECT_EQ(kb->keys().size(), qwerty->keys.size());
        EXPECT_TRUE(prompt.rect().contains(kb->geometry()));
        expect_keys_laid_out(*kb, scale > 1 ? "1.5" : "1.0");
        render(prompt, scale > 1 ? "name_entry_15" : "name_entry_10");

        // Typing on it fills the field, which "Okay" takes.
        prompt.set_text(QString());
        for (const QChar c : QStringLiteral("ab")) {
            tcSoftKeybdBtn* key = kb->key_for(c);
            ASSERT_NE(key, nullptr);
            QTest::mouseClick(key, Qt::LeftButton);
        }
        // The two clicks gave "ab", and backspace leaves "a". The field is checked here, not the
        // keyboard's own text.
        QTest::mouseClick(kb->key_for(QChar(tcSoftKeybdWidget::KEY_BACKSPACE)), Qt::LeftButton);
        EXPECT_EQ(prompt.field()->text(), QStringLiteral("a"));
        // The other direction: text set in the field must reach the keyboard too, or the next key
        // would work on stale text.
        prompt.field()->setText(QStringLiteral("abc"));
        EXPECT_EQ(kb->text(), QStringLiteral("abc"));
        QTest::mouseClick(prompt.okay_button(), Qt::LeftButton);
        EXPECT_EQ(prompt.result(), QDialog::Accepted);
        EXPECT_EQ(prompt.text(), QStringLiteral("abc"));
    }
    // The scale is shared by the whole program, so it goes back to 1.0 for the tests that follow.
    tcVStyle::set_scale(1.0);
}

// Message boxes and questions grow with the GUI size: their text and buttons as much as the
// screens around them, and the buttons still hold their captions.
TEST(TouchyDlg, BoxesGrowWithTheGuiSize) {
    struct tsSizes {
        QSize msg, question, button;
        qreal title_pt = 0;
    };
    // Builds both dialogs afresh at the given scale and returns their sizes. Dialogs from an
    // earlier call are gone by then, so nothing is resized in place.
    const auto measure = [](double scale) {
        tcVStyle::set_scale(scale);
        tsSizes s;
        tcTouchyMsgBox msg(nullptr, QStringLiteral("Link Status"),
                           QStringLiteral("The processor did not answer.\nIt is retried."), 0,
                           true);
        s.msg = msg.size();
        tcTouchyQuestion q(nullptr, QStringLiteral("Test Tone"),
                           QStringLiteral("Take it off air now?"),
                           QStringLiteral("Take Off Air;Keep"));
        s.question = q.size();
        QPushButton* b = q.button(QStringLiteral("Take Off Air"));
        // EXPECT with an if, not ASSERT: a fatal GoogleTest assertion returns without a value,
        // which does not compile in a function that returns one.
        EXPECT_NE(b, nullptr);
        if (b) {
            s.button = b->size();
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << scale;
            EXPECT_GE(b->height(), b->fontMetrics().height()) << scale;
        }
        s.title_pt = tcTouchyDlg::title_font().pointSizeF();
        return s;
    };
    const tsSizes one = measure(1.0);
    const tsSizes big = measure(1.5);
    tcVStyle::set_scale(1.0);
    // The point size must scale exactly, while the boxes below need to reach only 1.3 times, since
    // measured text does not grow in strict proportion. A box 200 wide at 1.0 must be at least 260
    // at 1.5.
    EXPECT_DOUBLE_EQ(big.title_pt, one.title_pt * 1.5);
    for (const auto& [a, b, what] : {std::make_tuple(one.msg, big.msg, "message box"),
                                     std::make_tuple(one.question, big.question, "question"),
                                     std::make_tuple(one.button, big.button, "button")}) {
        EXPECT_GE(b.width(), a.width() * 1.3) << what;
        EXPECT_GE(b.height(), a.height() * 1.3) << what;
    }
}
