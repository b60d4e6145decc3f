// The dialogs of the dialog API paint their titles and texts, and some keys of the soft
// keyboard are symbols: each still has a name for screen readers.
#include "tcPswdEntryDlg.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchyDlg.h"

#include <QAccessible>
#include <QPushButton>
#include <gtest/gtest.h>

// Builds the dialogs without showing them and asks Qt's accessibility layer for the strings a
// screen reader would get. The title must come back as the name and the text as the description,
// also after set_text has replaced the text given at construction.
TEST(TouchyAccessible, QuestionsAndMessagesCarryTheirTitleAndText) {
    tcTouchyQuestion q(nullptr, "On air", "Put the test tone on air?", "Yes;No");
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(&q);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("On air"));
    EXPECT_EQ(i->text(QAccessible::Description), QStringLiteral("Put the test tone on air?"));
    tcTouchyMsgBox m(nullptr, "Entry Error", "Out of range");
    m.set_text("Enter a value from -12.0 to +24.0 dB");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&m)->text(QAccessible::Description),
              QStringLiteral("Enter a value from -12.0 to +24.0 dB"));
}

TEST(TouchyAccessible, SymbolKeysAndKeypadButtonsAreNamed) {
    QWidget parent;
    tcSoftKeybdWidget kb(&parent, tcSoftKeybdWidget::FMT_ALNUM_SP, QRect(0, 0, 560, 240));
    QStringList spoken;
    for (const QPushButton* b : kb.findChildren<QPushButton*>()) {
        // Buttons without an explicit accessible name are skipped, so the list holds just the
        // names that replace a symbol.
        if (!b->accessibleName().isEmpty())
            spoken << b->accessibleName();
    }
    for (const char* name : {"Shift", "Backspace", "Space"})
        EXPECT_TRUE(spoken.contains(QString::fromLatin1(name)))
            << name << ": " << spoken.join(", ").toStdString();

    tcPswdEntryDlg change(nullptr, 1, true, 0);
    QStringList keys;
    for (const QPushButton* b : change.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Keypad"))
            keys << b->accessibleName();
    }
    // The buttons share the caption "Keypad", so the name has to say which field each one serves.
    // The comparison also fixes their order among the dialog's children.
    EXPECT_EQ(keys,
              QStringList({"Keypad for Password", "Keypad for New Password", "Keypad for Verify"}));
}
