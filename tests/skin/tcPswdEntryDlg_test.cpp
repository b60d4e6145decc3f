// The password entry dialog: its titles, the checks of "Ok" in change mode, the hide box and
// the keypad, and the login's box answered through the dialog API.
#include "tcCrc32.h"
#include "tcPasswordKeybdDlg.h"
#include "tcPswdEntryDlg.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchy.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QValidator>
#include <gtest/gtest.h>
#include <memory>

namespace {

quint32 crc(const char* text) {
    return tcCrc32::calc(text, qstrlen(text));
}

// Every box the dialog raises, as "title: text"; everything accepted.
struct tsBoxes {
    QStringList seen;
    tcTouchy::tsResponderGuard guard{[this](const tcTouchy::tsRequest& r) {
        seen << r.title + ": " + r.text;
        return tcTouchy::accept();
    }};
};

TEST(PswdEntryDlg, TitlesByKind) {
    const struct {
        int kind;
        const char* title;
    } rows[] = {{0, "Login Password"},           {1, " Processing Control Password"},
                {2, " Output Control Password"}, {3, " Input Control Password"},
                {4, " I/O Control Password"},    {5, "Login Password"},
                {-1, "Login Password"}};
    for (const auto& r : rows) {
        tcPswdEntryDlg dlg(nullptr, r.kind);
        EXPECT_EQ(dlg.title(), r.title) << r.kind;
        EXPECT_EQ(dlg.field(tcPswdEntryDlg::FIELD_NEW), nullptr) << "login has one field";
    }
}

// "Ok" in change mode against the current password "Studio 4": what it says, what it empties
// and where the focus goes, or the CRC it accepts with.
TEST(PswdEntryDlg, ChangeModeChecks) {
    const QString mismatch =
        QStringLiteral(" Processing Control Password: The new password did not match the verify "
                       "password.\nPlease re-enter the new password.\n");
    const struct {
        const char* current;
        const char* fresh;
        const char* verify;
        QString box; // empty: accepted
        int focus;   // the emptied field that takes the focus
    } rows[] = {
        {"Studio", "Night", "Night", "Incorrect Password: Incorrect current password.\n",
         tcPswdEntryDlg::FIELD_PASSWORD},
        {"", "Night", "Night", "Incorrect Password: Incorrect current password.\n",
         tcPswdEntryDlg::FIELD_PASSWORD},
        {"Studio 4", "Night", "night", mismatch, tcPswdEntryDlg::FIELD_NEW},
        {"Studio 4", "Night", "", mismatch, tcPswdEntryDlg::FIELD_NEW},
        {"Studio 4", "Night", "Night", QString(), -1},
        {"Studio 4", "", "", QString(), -1}, // the empty password: disabled (CRC 0)
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.current) + "/" + r.fresh + "/" + r.verify);
        tsBoxes boxes;
        tcPswdEntryDlg dlg(nullptr, tcPswdEntryDlg::KIND_PROCESSING, true, crc("Studio 4"));
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.set_field_text(tcPswdEntryDlg::FIELD_PASSWORD, r.current);
        dlg.set_field_text(tcPswdEntryDlg::FIELD_NEW, r.fresh);
        dlg.set_field_text(tcPswdEntryDlg::FIELD_VERIFY, r.verify);
        dlg.ok_button()->click();
        if (r.box.isEmpty()) {
            EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('|').toStdString();
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.crc(), crc(r.fresh));
            for (int f = 0; f < tcPswdEntryDlg::FIELD_COUNT; ++f)
                EXPECT_TRUE(dlg.field(f)->text().isEmpty()) << "kept after the check: " << f;
            continue;
        }
        EXPECT_EQ(boxes.seen, QStringList{r.box});
        EXPECT_EQ(finished.count(), 0) << "a refused entry leaves the dialog open";
        EXPECT_EQ(dlg.crc(), 0u);
        EXPECT_TRUE(dlg.field(r.focus)->text().isEmpty());
        EXPECT_EQ(dlg.focusWidget(), dlg.field(r.focus));
        if (r.focus == tcPswdEntryDlg::FIELD_NEW) {
            EXPECT_TRUE(dlg.field(tcPswdEntryDlg::FIELD_VERIFY)->text().isEmpty());
            EXPECT_EQ(dlg.field(tcPswdEntryDlg::FIELD_PASSWORD)->text(), r.current);
        } else {
            EXPECT_EQ(dlg.field(tcPswdEntryDlg::FIELD_NEW)->text(), r.fresh);
        }
    }
}

TEST(PswdEntryDlg, LoginGivesTheCrcAndKeepsNothing) {
    tsBoxes boxes;
    tcPswdEntryDlg ok(nullptr, 0);
    ok.set_field_text(tcPswdEntryDlg::FIELD_PASSWORD, QStringLiteral("abc"));
    ok.field(tcPswdEntryDlg::FIELD_PASSWORD)->returnPressed(); // Enter means "Ok"
    EXPECT_EQ(ok.result(), QDialog::Accepted);
    EXPECT_EQ(ok.crc(), 0x352441C2u);
    EXPECT_TRUE(ok.field(tcPswdEntryDlg::FIELD_PASSWORD)->text().isEmpty());
    EXPECT_FALSE(ok.field(tcPswdEntryDlg::FIELD_PASSWORD)->isUndoAvailable());

    tcPswdEntryDlg cancelled(nullptr, 0);
    cancelled.set_field_text(tcPswdEntryDlg::FIELD_PASSWORD, QStringLiteral("abc"));
    cancelled.cancel_button()->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.crc(), 0u);
    EXPECT_TRUE(cancelled.field(tcPswdEntryDlg::FIELD_PASSWORD)->text().isEmpty());
    EXPECT_TRUE(boxes.seen.isEmpty());
}

// The fields take what the soft keyboard's password layout could type, at most 40 characters.
TEST(PswdEntryDlg, FieldsTakeTheKeyboardsCharacters) {
    tcPswdEntryDlg dlg(nullptr, 0);
    QLineEdit* e = dlg.field(tcPswdEntryDlg::FIELD_PASSWORD);
    const struct {
        QString text;
        bool valid;
    } rows[] = {{"Studio 4", true},
                {"", true},
                {"a;b", false},
                {"pass\nword", false},
                {QString(40, 'x'), true}};
    for (const auto& r : rows) {
        QString t = r.text;
        int pos = 0;
        EXPECT_EQ(e->validator()->validate(t, pos) != QValidator::Invalid, r.valid)
            << r.text.toStdString();
    }
    EXPECT_EQ(e->maxLength(), 40);
}

// Unticking "Hide Password" shows every field and an open keypad in plain text, and tells the
// owner; the keypad's "Ok" fills its field and keeps nothing itself.
TEST(PswdEntryDlg, HideBoxAndKeypad) {
    tcPswdEntryDlg dlg(nullptr, 2, true, 0, true);
    QSignalSpy hide(&dlg, &tcPswdEntryDlg::sig_hide_changed);
    for (int f = 0; f < tcPswdEntryDlg::FIELD_COUNT; ++f)
        EXPECT_EQ(dlg.field(f)->echoMode(), QLineEdit::Password) << f;

    dlg.keypad_button(tcPswdEntryDlg::FIELD_VERIFY)->click();
    tcPasswordKeybdDlg* pad = dlg.keypad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->title(), " Output Control Password");
    EXPECT_TRUE(pad->hidden());
    EXPECT_EQ(pad->keyboard()->format(), tcSoftKeybdWidget::FMT_ALNUM_SP);

    dlg.hide_box()->click();
    ASSERT_EQ(hide.count(), 1);
    EXPECT_FALSE(hide.at(0).at(0).toBool());
    for (int f = 0; f < tcPswdEntryDlg::FIELD_COUNT; ++f)
        EXPECT_EQ(dlg.field(f)->echoMode(), QLineEdit::Normal) << f;
    EXPECT_FALSE(pad->hidden());

    pad->set_text(QStringLiteral("Night 9"));
    pad->ok_button()->click();
    EXPECT_EQ(dlg.field(tcPswdEntryDlg::FIELD_VERIFY)->text(), "Night 9");
    EXPECT_TRUE(pad->text().isEmpty());
    EXPECT_TRUE(dlg.field(tcPswdEntryDlg::FIELD_NEW)->text().isEmpty());

    // Cancel leaves the field as it was.
    dlg.open_keypad(tcPswdEntryDlg::FIELD_NEW);
    ASSERT_NE(dlg.keypad(), nullptr);
    dlg.keypad()->set_text(QStringLiteral("x"));
    dlg.keypad()->cancel_button()->click();
    EXPECT_TRUE(dlg.field(tcPswdEntryDlg::FIELD_NEW)->text().isEmpty());

    tcPswdEntryDlg shown(nullptr, 0, false, 0, false);
    EXPECT_FALSE(shown.hide_box()->isChecked());
    EXPECT_EQ(shown.field(tcPswdEntryDlg::FIELD_PASSWORD)->echoMode(), QLineEdit::Normal);
}

// The login box a peer raised: one box however often the refusal comes, a refused entry asks
// the script again, and the completion runs once with the CRC.
TEST(PswdEntryDlg, PeerBoxThroughTheResponder) {
    std::vector<std::pair<bool, quint32>> got;
    auto note = [&](bool ok, quint32 c) { got.emplace_back(ok, c); };
    auto parent = std::make_unique<QWidget>();
    int made = 0;
    auto make = [&] {
        ++made;
        return new tcPswdEntryDlg(parent.get(), 0);
    };
    {
        int asked = 0;
        tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
            EXPECT_EQ(r.kind, TOUCHY_PSWD_ENTRY);
            EXPECT_EQ(r.title, "Login Password");
            EXPECT_NE(qobject_cast<tcPswdEntryDlg*>(r.dialog), nullptr);
            ++asked;
            return tcTouchy::tsAnswer{}; // left for the user
        });
        for (int i = 0; i < 30; ++i)
            touchy_peer_pswd_entry(QStringLiteral("refused"), make, note);
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(tcTouchy::peer_occurrences(QStringLiteral("refused")), 30);
    auto* dlg = qobject_cast<tcPswdEntryDlg*>(tcTouchy::peer_box(QStringLiteral("refused")));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    dlg->set_field_text(tcPswdEntryDlg::FIELD_PASSWORD, QStringLiteral("abc"));
    dlg->ok_button()->click();
    EXPECT_EQ(got, (std::vector<std::pair<bool, quint32>>{{true, 0x352441C2u}}));
    EXPECT_EQ(tcTouchy::peer_box_count(), 0);

    // Change mode answered by a script: wrong current first, then the right three.
    got.clear();
    QStringList script = {"wrong\nNight\nNight", "Studio 4\nNight\nNight"};
    QStringList boxes;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        if (r.kind != TOUCHY_PSWD_ENTRY) {
            boxes << r.text;
            return tcTouchy::accept();
        }
        return script.isEmpty() ? tcTouchy::reject() : tcTouchy::accept(script.takeFirst());
    });
    touchy_peer_pswd_entry(
        QStringLiteral("change"),
        [&] { return new tcPswdEntryDlg(parent.get(), 1, true, crc("Studio 4")); }, note);
    EXPECT_EQ(boxes, QStringList{"Incorrect current password.\n"});
    EXPECT_EQ(got, (std::vector<std::pair<bool, quint32>>{{true, crc("Night")}}));
    EXPECT_EQ(tcTouchy::peer_box_count(), 0);
}

} // namespace
