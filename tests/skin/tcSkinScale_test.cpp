// Scaling a skin's XML for a smaller surface: lengths scale, counts, texts and colours do not,
// and the layout file's values land where it says.

#include "skin_fixture.h"
#include "tcBench.h"
#include "tcSkinScale.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks the scaler from a single expression up to a whole folder. A factor is given to the
// constructor or read from a layout by parse_layout, and scale_text then rewrites skin text with
// it. Most checks compare the resulting text exactly, so a change in spacing, quoting or attribute
// order fails them as surely as a wrong number. One test also loads the scaled text into a bench,
// to show that the rewritten expressions still resolve. The last one covers refusals, where the
// call must return false.
TEST(SkinScale, ScalesTheLengthsOfAnExpressionButNotItsCounts) {
    // Four fifths, rounded to the nearest pixel: 12 gives 9.6 and becomes 10, 16 gives 12.8 and
    // becomes 13, and -3 gives -2.4 and becomes -2.
    const tcSkinScale s(4, 5);
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"160", "128"},
        {"SCR_X", "SCR_X"},
        {"SCR_X+160", "SCR_X+128"},
        {"-3", "-2"}, // a leading minus: an empty operand, then a length
        {"1", "1"},   // a one-pixel gap or rule never vanishes
        {"0", "0"},
        {"2", "2"},                                   // 1.6 rounds up
        {"AGC_PAGE_X-1", "AGC_PAGE_X-1"},             // the one pixel that keeps two regions apart
        {"NAV_Y0+8*NAV_DY+12", "NAV_Y0+8*NAV_DY+10"}, // 8 counts rows
        {"MTR_X+MTR_W/2-15*LMP_DX-3", "MTR_X+MTR_W/2-15*LMP_DX-2"},
        {"2*P_GP+4*P_CW", "2*P_GP+4*P_CW"},
        {"100/3", "80/3"},                    // a term of literals only: the largest is
        {"SCR_W-3*132-16", "SCR_W-3*106-13"}, // the length, the others count it
        {"132*2", "106*2"},
        {"W / 2 - 10", "W/2-8"},
        {"", ""},
    };
    // The comparison is on text, so the row with blanks around its operators also pins that they
    // are dropped.
    for (const auto& c : cases)
        EXPECT_EQ(s.scale_expr(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Every rewritten expression still evaluates, on the bench, to the scaled length.
TEST(SkinScale, ScaledExpressionsEvaluateToTheScaledLength) {
    // Rounding happens per literal before the bench evaluates anything, so the expected numbers
    // follow from the rewritten expressions, not from scaling the final unscaled results.
    const tcSkinScale s(4, 5);
    skintest::tsSkinDir dir;
    const QString body = QStringLiteral("<offset id=\"A\" value=\"100\"/>"
                                        "<offset id=\"B\" value=\"A*2+50\"/>"
                                        "<region id=\"R\" x=\"A/4+10\" y=\"-3\" w=\"B\" h=\"7\"/>");
    // Starts at a value other than success, so the check below passes only if the load reports 0.
    int rc = -1;
    auto b = skintest::load(dir, s.scale_text(body).toUtf8(), &rc);
    ASSERT_EQ(rc, 0);
    int a = 0, bb = 0;
    ASSERT_TRUE(b->find_offset(QStringLiteral("A"), &a));
    ASSERT_TRUE(b->find_offset(QStringLiteral("B"), &bb));
    EXPECT_EQ(a, 80);
    EXPECT_EQ(bb, 200); // 80 * 2 + 40
    const tsSkinRegion* r = b->find_region(QStringLiteral("R"));
    ASSERT_TRUE(r);
    // x is 80/4+8 = 28, w takes B's 200, and h is 7*4/5 = 5.6, rounded to 6.
    EXPECT_EQ(r->rect, QRect(28, -2, 200, 6));
}

TEST(SkinScale, RewritesOnlyLengthAttributesAndKeepsTheRestOfTheText) {
    tcSkinScale s(4, 5);
    // The minimum stops shrinking but never enlarges: size 20 becomes 16, 10 would become 8 and is
    // held at 9, and 8 is already below the minimum and stays 8.
    s.set_font_min(9);
    // Mixes lengths with values that must survive: the commented-out pos, the single quotes around
    // y, the digits in a file name and in a colour, and peakh and lwidth, which keep their
    // numbers.
    const QString in = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!-- <pos x=\"100\"/> stays as written -->\n"
        "<!DOCTYPE skin2017 [ <!ENTITY a SYSTEM \"a.xml\"> ]>\n"
        "<font id=\"F1\" face=\"Lato\" size=\"20\"/><font id=\"F2\" size=\"10\"/>"
        "<font id=\"F3\" size=\"8\"/>\n"
        "<label id=\"L\"><pos x=\"100\" y='50' w=\"SCR_W-40\" h=\"20\"/>"
        "<text value=\"100 Hz\" x=\"10\" maxchars=\"40\" color=\"101010\" align=\"cl\"/></label>\n"
        "<meter id=\"M\"><type channels=\"10\" peakh=\"3\"/><barpos ch=\"5\" x=\"10\"/></meter>\n"
        "<image id=\"I\" file=\"images/knob_60.png\" sections=\"100\"/>\n"
        "<multiline lwidth=\"2\"><line x1=\"0\" y1=\"10\" x2=\"100\" y2=\"10\" arrow=\"1\"/>"
        "</multiline>\n");
    const QString out = s.scale_text(in);
    const QString want = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!-- <pos x=\"100\"/> stays as written -->\n"
        "<!DOCTYPE skin2017 [ <!ENTITY a SYSTEM \"a.xml\"> ]>\n"
        "<font id=\"F1\" face=\"Lato\" size=\"16\"/><font id=\"F2\" size=\"9\"/>"
        "<font id=\"F3\" size=\"8\"/>\n"
        "<label id=\"L\"><pos x=\"80\" y='40' w=\"SCR_W-32\" h=\"16\"/>"
        "<text value=\"100 Hz\" x=\"8\" maxchars=\"40\" color=\"101010\" align=\"cl\"/></label>\n"
        "<meter id=\"M\"><type channels=\"10\" peakh=\"3\"/><barpos ch=\"5\" x=\"8\"/></meter>\n"
        "<image id=\"I\" file=\"images/knob_60.png\" sections=\"100\"/>\n"
        "<multiline lwidth=\"2\"><line x1=\"0\" y1=\"8\" x2=\"80\" y2=\"8\" arrow=\"1\"/>"
        "</multiline>\n");
    EXPECT_EQ(out.toStdString(), want.toStdString());
}

TEST(SkinScale, LayoutSetsElementsAndTheirFirstChildAsWritten) {
    tcSkinScale s;
    QString why;
    ASSERT_TRUE(s.parse_layout("<skinscale scale=\"4/5\" w=\"1024\" h=\"600\" fontmin=\"9\">"
                               " <offset id=\"TOP_H\" value=\"40\"/>"
                               " <button id=\"B\"><pos y=\"ANA_Y+20\" h=\"30\"/></button>"
                               "</skinscale>",
                               &why))
        << why.toStdString();
    // Exact comparison works here because dividing 4.0 by 5.0 yields the same double as the
    // literal 0.8.
    EXPECT_EQ(s.factor(), 0.8);
    EXPECT_EQ(s.surface(), QSize(1024, 600));
    EXPECT_EQ(s.font_min(), 9);
    // OTHER shows plain scaling, 56 to 44.8 to 45, while TOP_H takes the layout's 40 unscaled. In
    // button B only the first pos gets the layout's y and gains the h it lacked; its x still
    // scales to 80, and the second pos scales from 10 to 8. Button C has the same y as B but no
    // layout entry, so its 40 becomes 32.
    const QString out = s.scale_text(
        QStringLiteral("<offset id=\"TOP_H\" value=\"56\"/><offset id=\"OTHER\" value=\"56\"/>"
                       "<button id=\"B\"><pos x=\"100\" y=\"ANA_Y+40\"/><pos y=\"10\"/></button>"
                       "<button id=\"C\"><pos x=\"100\" y=\"ANA_Y+40\"/></button>"));
    EXPECT_EQ(out.toStdString(),
              "<offset id=\"TOP_H\" value=\"40\"/><offset id=\"OTHER\" value=\"45\"/>"
              "<button id=\"B\"><pos x=\"80\" y=\"ANA_Y+20\" h=\"30\"/><pos y=\"8\"/></button>"
              "<button id=\"C\"><pos x=\"80\" y=\"ANA_Y+32\"/></button>");
}

TEST(SkinScale, RefusesABadLayoutWithAReason) {
    // A zero on either side of the fraction is refused, and the unclosed offset must be reported
    // with the line it was found on.
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<layout scale=\"4/5\"/>", "root element"},
        {"<skinscale scale=\"0/5\"/>", "not a fraction"},
        {"<skinscale scale=\"4/0\"/>", "not a fraction"},
        {"<skinscale scale=\"four\"/>", "not a fraction"},
        {"<skinscale scale=\"4/5\"><offset value=\"1\"/></skinscale>", "without an id"},
        {"<skinscale scale=\"4/5\"><offset id=\"A\"></skinscale>", "line 1"},
    };
    for (const auto& c : cases) {
        // A fresh scaler and an empty reason for each row, so a message left by an earlier row
        // cannot satisfy the check.
        tcSkinScale s;
        QString why;
        EXPECT_FALSE(s.parse_layout(c.xml, &why)) << c.xml;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.xml << ": " << why.toStdString();
    }
    tcSkinScale s;
    QString why;
    // The directory exists but holds nothing, so the first call fails on an absent file and the
    // second on a folder with no skin in it.
    QTemporaryDir dir;
    EXPECT_FALSE(s.load_layout(dir.filePath("missing.xml"), &why));
    EXPECT_FALSE(s.scale_folder(dir.path(), dir.filePath("out"), &why));
    EXPECT_TRUE(why.contains(QLatin1String("no skin XML"))) << why.toStdString();
}
