// The soft keyboard: layouts, key enabling, page handling, the combined validator.
#include "skin_fixture.h"

#include "QSoftKeyValidator.h"
#include "tcSoftKeybdWidget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
using tcK = tcSoftKeybdWidget;

// The characters of the enabled and disabled non-control keys on the current page.
QString enabled_chars(const tcK& kb, bool enabled) {
    QString s;
    for (const tcSoftKeybdBtn* b : kb.keys()) {
        if (!b->is_control() && b->isEnabled() == enabled &&
            b->character(kb.page()).unicode() > tcK::KEY_PAGE_FWD)
            s += b->character(kb.page());
    }
    return s;
}

bool control_keys_enabled(const tcK& kb) {
    for (const tcSoftKeybdBtn* b : kb.keys()) {
        if (b->is_control() && !b->isEnabled())
            return false;
    }
    return true;
}

void press(tcK& kb, ushort c) {
    kb.slot_key_press(QChar(c));
}

// A number up to max: acceptable; empty: intermediate; anything else invalid. (Qt's own
// QIntValidator calls many out-of-range numbers intermediate.)
class tcUpTo : public QValidator {
public:
    explicit tcUpTo(int max) : m_max(max) {}
    State validate(QString& s, int&) const override {
        if (s.isEmpty())
            return Intermediate;
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok && v >= 0 && v <= m_max ? Acceptable : Invalid;
    }

private:
    int m_max;
};
} // namespace

TEST(SoftKeybd, IpAddressKeysFollowTheExpression) {
    tcK kb(nullptr, tcK::FMT_IPADDR, QRect(0, 0, 300, 360));
    kb.set_text(QStringLiteral("192.168.1."));
    EXPECT_EQ(enabled_chars(kb, true), QStringLiteral("7894561230"));
    EXPECT_EQ(enabled_chars(kb, false), QStringLiteral("."));

    kb.set_text(QStringLiteral("192.168.1.123"));
    EXPECT_EQ(enabled_chars(kb, true), QString());
    EXPECT_TRUE(control_keys_enabled(kb));

    // A rejected character is not appended even when pressed (a key event from elsewhere).
    press(kb, '4');
    EXPECT_EQ(kb.text(), QStringLiteral("192.168.1.123"));
    press(kb, tcK::KEY_BACKSPACE);
    EXPECT_EQ(kb.text(), QStringLiteral("192.168.1.12"));
    EXPECT_EQ(enabled_chars(kb, true), QStringLiteral("7894561230"));
    press(kb, tcK::KEY_CLEAR);
    EXPECT_EQ(kb.text(), QString());
    EXPECT_EQ(enabled_chars(kb, false), QStringLiteral(".")); // a leading dot cannot match
}

TEST(SoftKeybd, MaximumLengthDisablesCharacterKeys) {
    tcK kb(nullptr, tcK::FMT_NUMERIC_ONLY, QRect(0, 0, 300, 360), tcK::EDIT_TOP, 4);
    for (char c : {'1', '2', '3'})
        kb.key_for(QLatin1Char(c))->click();
    EXPECT_EQ(enabled_chars(kb, false), QString());
    kb.key_for(QLatin1Char('4'))->click();
    EXPECT_EQ(kb.text(), QStringLiteral("1234"));
    EXPECT_EQ(kb.edit_line()->text(), QStringLiteral("1234"));
    EXPECT_EQ(enabled_chars(kb, true), QString());
    EXPECT_TRUE(control_keys_enabled(kb));
    // Typing into the edit line is seen by the keyboard too.
    kb.edit_line()->setText(QStringLiteral("12"));
    EXPECT_EQ(kb.text(), QStringLiteral("12"));
    EXPECT_EQ(enabled_chars(kb, false), QString());
}

TEST(SoftKeybd, ExtendedKeyboardPagesWrapBothWays) {
    tcK kb(nullptr, tcK::FMT_QWERTYEX, QRect(0, 0, 560, 360));
    ASSERT_EQ(kb.page_count(), 6);
    QSignalSpy pages(&kb, &tcK::sig_page);
    QSignalSpy keys(&kb, &tcK::sig_key_press);
    press(kb, tcK::KEY_PAGE_BACK);
    EXPECT_EQ(kb.page(), 5);
    press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(kb.page(), 0);
    for (int i = 0; i < 5; ++i)
        press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(kb.page(), 5);
    press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(kb.page(), 0);
    EXPECT_EQ(pages.count(), 8);
    EXPECT_EQ(pages.last().at(0).toInt(), 0);
    // Shift pairs the accent pages as it pairs unshifted and shifted.
    press(kb, tcK::KEY_PAGE_FWD);
    press(kb, tcK::KEY_PAGE_FWD);
    press(kb, tcK::KEY_SHIFT);
    EXPECT_EQ(kb.page(), 3);
    press(kb, tcK::KEY_SHIFT);
    EXPECT_EQ(kb.page(), 2);
    EXPECT_EQ(keys.count(), 0); // page and Shift keys are not reported

    // The keys follow the page: captions, and unused keys are disabled.
    tcSoftKeybdBtn* k = kb.key_for(QChar(0x0133)); // ĳ, page 3 of the K key
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->text(), QString(QChar(0x0133)));
    EXPECT_TRUE(k->isEnabled());
    press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(k->text(), QString(QChar(0x0132))); // Ĳ
    press(kb, tcK::KEY_PAGE_FWD);
    press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(kb.page(), 5);
    EXPECT_EQ(k->text(), QString(QChar(0x0150)));  // Ő
    ASSERT_NE(kb.key_for(QChar(0x010C)), nullptr); // Č on the C key
    EXPECT_EQ(kb.key_for(QChar(0x00BF)), nullptr); // ¿ is on page 3 only
    k->click();
    EXPECT_EQ(kb.text(), QString(QChar(0x0150)));
    EXPECT_EQ(keys.count(), 1);
}

TEST(SoftKeybd, ExtendedKeyboardCarriesEveryAccentCharacter) {
    // Pages 3 to 6 of a few keys from each row, including the unused ones.
    struct tsRow {
        QChar base;
        const char16_t* pages; // pages 3..6, \x01 where unused
    };
    const tsRow rows[] = {
        {QLatin1Char('1'), u"¡¹11"},       {QLatin1Char('-'), u"―©-_"},
        {QLatin1Char('\\'), u"║¯\\|"},     {QLatin1Char('t'), u"þÞ\x01\x01"},
        {QLatin1Char('['), u"←↑\x01\x01"}, {QLatin1Char('k'), u"ĳĲőŐ"},
        {QLatin1Char(';'), u"º\x01ıİ"},    {QLatin1Char('\''), u"‰\x01\x01\x01"},
        {QLatin1Char('.'), u"óÓð\x01"},    {QLatin1Char('/'), u"¿\x01\x01\x01"},
    };
    tcK kb(nullptr, tcK::FMT_QWERTYEX, QRect(0, 0, 560, 360));
    for (const tsRow& r : rows) {
        const tcSoftKeybdBtn* b = kb.key_for(r.base);
        ASSERT_NE(b, nullptr) << QString(r.base).toStdString();
        EXPECT_EQ(b->key().chars.mid(2), QString::fromUtf16(r.pages))
            << QString(r.base).toStdString();
    }
    // A key unused on a page is blank and disabled there.
    tcSoftKeybdBtn* slash = kb.key_for(QLatin1Char('/'));
    press(kb, tcK::KEY_PAGE_FWD);
    press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(slash->text(), QString(QChar(0x00BF)));
    EXPECT_TRUE(slash->isEnabled());
    press(kb, tcK::KEY_PAGE_FWD);
    EXPECT_EQ(slash->text(), QString());
    EXPECT_FALSE(slash->isEnabled());
}

TEST(SoftKeybd, EveryLayoutFitsItsGridWithoutOverlaps) {
    int formats = 0;
    for (const tsSoftKeybdLayout& l : tcK::layouts()) {
        ++formats;
        EXPECT_LE(l.keys.size(), 54u) << l.name.toStdString();
        EXPECT_FALSE(l.regexp().isEmpty());
        std::vector<std::vector<int>> cells(size_t(l.rows), std::vector<int>(size_t(l.cols), 0));
        for (const tsSoftKeybdKey& k : l.keys) {
            EXPECT_EQ(k.chars.size(), l.pages) << l.name.toStdString();
            ASSERT_TRUE(k.row >= 0 && k.row + k.height <= l.rows && k.col >= 0 &&
                        k.col + k.width <= l.cols)
                << l.name.toStdString() << " row " << k.row << " col " << k.col;
            for (int c = k.col; c < k.col + k.width; ++c)
                EXPECT_EQ(++cells[size_t(k.row)][size_t(c)], 1)
                    << l.name.toStdString() << " overlap at " << k.row << "," << c;
        }
    }
    EXPECT_EQ(formats, 17); // the edit formats and the signed pad for typed knob values
    EXPECT_EQ(tcK::format_id(QStringLiteral("IPADDR")), int(tcK::FMT_IPADDR));
    EXPECT_EQ(tcK::format_id(QStringLiteral("NOPE")), 0);
}

TEST(SoftKeybd, KeyGeometryAndCaptions) {
    // IPADDR, 300 x 360 with the edit line on top: rows of 60, columns of 100.
    tcK top(nullptr, tcK::FMT_IPADDR, QRect(0, 0, 300, 360), tcK::EDIT_TOP);
    EXPECT_EQ(top.edit_line()->geometry(), QRect(0, 0, 294, 54));
    EXPECT_EQ(top.key_for(QLatin1Char('7'))->geometry(), QRect(0, 60, 94, 54));
    EXPECT_EQ(top.key_for(QLatin1Char('0'))->geometry(), QRect(0, 240, 194, 54));
    EXPECT_EQ(top.key_for(QChar(ushort(tcK::KEY_BACKSPACE)))->geometry(), QRect(200, 300, 94, 54));
    EXPECT_EQ(top.edit_line()->maxLength(), 15);

    tcK bottom(nullptr, tcK::FMT_IPADDR, QRect(0, 0, 300, 360), tcK::EDIT_BOTTOM);
    EXPECT_EQ(bottom.key_for(QLatin1Char('7'))->geometry(), QRect(0, 0, 94, 54));
    EXPECT_EQ(bottom.edit_line()->geometry().y(), 300);

    // Without an edit line the rectangle holds five rows.
    tcK none(nullptr, tcK::FMT_IPADDR, QRect(0, 0, 300, 360), tcK::EDIT_NONE);
    EXPECT_EQ(none.edit_line(), nullptr);
    EXPECT_EQ(none.key_for(QLatin1Char('4'))->geometry(), QRect(0, 72, 94, 66));

    tcK q(nullptr, tcK::FMT_QWERTY, QRect(0, 0, 520, 360));
    EXPECT_EQ(q.key_for(QLatin1Char(' '))->geometry(), QRect(60, 300, 394, 54));
    EXPECT_EQ(q.key_for(QLatin1Char(' '))->text(), QStringLiteral("s p a c e"));
    EXPECT_EQ(q.key_for(QLatin1Char('7'))->text(), QStringLiteral("7"));
    EXPECT_EQ(q.key_for(QChar(ushort(tcK::KEY_SHIFT)))->text(), QStringLiteral("shft"));
    EXPECT_EQ(q.key_for(QChar(ushort(tcK::KEY_CLEAR)))->text(), QStringLiteral("clr"));
    EXPECT_EQ(q.key_for(QChar(ushort(tcK::KEY_BACKSPACE)))->text(), QStringLiteral("bksp"));
    EXPECT_EQ(q.key_for(QLatin1Char('7'))->property("class").toString(),
              QStringLiteral("PsetKey QPushButton"));
    EXPECT_EQ(q.key_for(QLatin1Char(' '))->property("class").toString(),
              QStringLiteral("PsetSpaceKey PsetKey QPushButton"));
    EXPECT_EQ(q.key_for(QChar(ushort(tcK::KEY_CLEAR)))->property("class").toString(),
              QStringLiteral("PsetCtlKey PsetSpaceKey PsetKey QPushButton"));
    q.slot_key_press(QChar(ushort(tcK::KEY_SHIFT)));
    EXPECT_EQ(q.key_for(QLatin1Char('&'))->text(), QStringLiteral("&&"));
    EXPECT_EQ(q.key_for(QLatin1Char('Q'))->text(), QStringLiteral("Q"));

    tcK ex(nullptr, tcK::FMT_QWERTYEX, QRect(0, 0, 520, 360));
    EXPECT_EQ(ex.key_for(QChar(ushort(tcK::KEY_PAGE_BACK)))->text(), QStringLiteral("<<"));
    EXPECT_EQ(ex.key_for(QChar(ushort(tcK::KEY_PAGE_FWD)))->text(), QStringLiteral(">>"));

    tcK us(nullptr, tcK::FMT_ALNUM_SP_US, QRect(0, 0, 420, 360));
    EXPECT_EQ(us.key_for(QLatin1Char('_'))->geometry(), QRect(320, 300, 34, 54));
    EXPECT_EQ(us.key_for(QLatin1Char(' '))->geometry().width(), 13 * 20 - 6);
}

TEST(SoftKeybd, LettersFollowTheFormatsExpression) {
    // ALPHA_ONLY shares the letter layout but takes no digits and no space.
    tcK kb(nullptr, tcK::FMT_ALPHA_ONLY, QRect(0, 0, 560, 360));
    EXPECT_EQ(enabled_chars(kb, false), QStringLiteral("1234567890 "));
    // An own expression replaces the format's; an empty one restores it.
    kb.set_regexp(QStringLiteral("[0-9]*"));
    EXPECT_TRUE(kb.key_for(QLatin1Char('5'))->isEnabled());
    EXPECT_FALSE(kb.key_for(QLatin1Char('q'))->isEnabled());
    kb.set_regexp(QString());
    EXPECT_FALSE(kb.key_for(QLatin1Char('5'))->isEnabled());

    // A format without a layout has no keys and takes the fallback expression.
    tcK bare(nullptr, 99, QRect(0, 0, 560, 360));
    EXPECT_TRUE(bare.keys().empty());
    EXPECT_EQ(bare.page_count(), 2);
    EXPECT_EQ(bare.validator()->regexp(), QString::fromLatin1(tcK::FALLBACK_REGEXP));
}

TEST(SoftKeybd, ValidatorModes) {
    // The custom validator takes 0..50; the expression two digits.
    tcUpTo custom(50);
    QSoftKeyValidator v;
    v.set_regexp(QStringLiteral("[0-9]{2}"));
    v.set_custom(&custom);
    using S = QValidator::State;
    struct tsCase {
        int mode;
        const char* text;
        S expected;
    };
    const tsCase cases[] = {
        {QSoftKeyValidator::MODE_CUSTOM, "7", S::Acceptable},   // the expression wants two
        {QSoftKeyValidator::MODE_CUSTOM, "99", S::Invalid},     // above 50
        {QSoftKeyValidator::MODE_REGEXP, "99", S::Acceptable},  //
        {QSoftKeyValidator::MODE_REGEXP, "7", S::Intermediate}, //
        {QSoftKeyValidator::MODE_BOTH, "42", S::Acceptable},    //
        {QSoftKeyValidator::MODE_BOTH, "7", S::Intermediate},   // one intermediate
        {QSoftKeyValidator::MODE_BOTH, "99", S::Invalid},       // the custom one rejects
        {QSoftKeyValidator::MODE_BOTH, "x", S::Invalid},        //
        {QSoftKeyValidator::MODE_EITHER, "99", S::Acceptable},  // the expression accepts
        {QSoftKeyValidator::MODE_EITHER, "7", S::Acceptable},   // the custom one accepts
        {QSoftKeyValidator::MODE_EITHER, "123", S::Invalid},    // both reject
        {QSoftKeyValidator::MODE_EITHER, "", S::Intermediate},  // neither accepts
        {QSoftKeyValidator::MODE_ANY, "x!", S::Acceptable},     //
    };
    for (const tsCase& c : cases) {
        v.set_mode(c.mode);
        QString t = QString::fromLatin1(c.text);
        int pos = t.size();
        EXPECT_EQ(v.validate(t, pos), c.expected) << "mode " << c.mode << " '" << c.text << "'";
    }
}

TEST(SoftKeybd, KeyboardConsultsTheCustomValidator) {
    tcUpTo custom(255);
    tcK kb(nullptr, tcK::FMT_NUMERIC_ONLY, QRect(0, 0, 300, 360));
    kb.set_validator(&custom);
    kb.set_validator_mode(QSoftKeyValidator::MODE_BOTH);
    kb.set_text(QStringLiteral("25"));
    EXPECT_EQ(enabled_chars(kb, true), QStringLiteral("451230")); // 250 .. 255
    EXPECT_EQ(enabled_chars(kb, false), QStringLiteral("7896"));
}
