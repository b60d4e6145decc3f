// The RDS text validator refuses what the RDS character set cannot carry, while typing.

#include "QRDSTextValidator.h"

#include <gtest/gtest.h>

#include <QLineEdit>

TEST(QRDSTextValidator, RefusesWhatTheCharacterSetCannotCarry) {
    QRDSTextValidator v;
    const struct {
        const char* text;
        QValidator::State state;
    } rows[] = {
        {"", QValidator::Acceptable},
        {"SOLVANE 98.1 $5 caf\xC3\xA9", QValidator::Acceptable},
        {"a^b", QValidator::Invalid},
        {"it`s", QValidator::Invalid},
        {"\xE2\x82\xAC", QValidator::Acceptable},
    };
    for (const auto& r : rows) {
        QString t = QString::fromUtf8(r.text);
        int pos = t.size();
        EXPECT_EQ(v.validate(t, pos), r.state) << r.text;
    }

    // Typing a refused character leaves the text as it was.
    QLineEdit edit;
    edit.setValidator(&v);
    edit.setText("AB");
    edit.setCursorPosition(2);
    edit.insert("~");
    EXPECT_EQ(edit.text(), "AB");
    edit.insert("C");
    EXPECT_EQ(edit.text(), "ABC");
}
