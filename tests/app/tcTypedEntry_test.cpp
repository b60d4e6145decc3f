// A value typed on the keypad of a knob, through the main window: Tab to the knob, Enter
// opens the keypad with the parameter's range in its title, the typed value reaches the
// processor; a double click on a knob opens the same keypad.

#include "tcControlGroupMain.h"
#include "tcSoftKeybdWidget.h"
#include "tcTouchyStrEntry.h"

#include "n8window_input.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {

class TypedEntryTest : public n8test::tcWindowTest {
protected:
    // Answers the keypad by typing text and Return into it on screen; records every box.
    void type_into_keypad(const QString& text) {
        m_responder = std::make_unique<tcTouchy::tsResponderGuard>(
            [this, text](const tcTouchy::tsRequest& r) {
                m_asked.push_back(r);
                auto* entry = qobject_cast<tcTouchyStrEntry*>(r.dialog);
                if (r.kind != TOUCHY_STR_ENTRY || !entry)
                    return tcTouchy::accept();
                QTimer::singleShot(0, entry, [entry, text] {
                    QLineEdit* line = entry->keyboard()->edit_line();
                    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(line, text);
                    QTest::keyClick(line, Qt::Key_Return);
                });
                return tcTouchy::tsAnswer{}; // shown and run as for a user
            });
    }

    std::unique_ptr<tcTouchy::tsResponderGuard> m_responder;
    std::vector<tcTouchy::tsRequest> m_asked;
};

TEST_F(TypedEntryTest, TabToTheFirstAgcKnobEnterTypeAValue) {
    start_sim();
    tcApWidget& w = start_app();
    click("FLOW_AGC_BTN");
    ASSERT_EQ(w.ap_bench()->current_screen(), 4);

    // Tab through the controls until one of the AGC screen's knobs has the focus.
    tcGuiObject* knob = nullptr;
    for (int i = 0; i < 100 && !knob; ++i) {
        key(Qt::Key_Tab);
        tcGuiObject* f = w.ap_bench()->focus_object();
        if (f && f->type() == GUI_KNOB && f->name().startsWith("AGC_"))
            knob = f;
    }
    ASSERT_NE(knob, nullptr) << "Tab never reached a knob of the AGC screen";
    ASSERT_EQ(knob->name(), "AGC_DRIVE_KNOB");
    constexpr uint16_t AGC_DRIVE = 0x340E;

    type_into_keypad("3.5");
    key(Qt::Key_Return);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].kind, TOUCHY_STR_ENTRY);
    const QRegularExpression range("^Enter a value \\((\\S.*) to (\\S.*)\\)$");
    EXPECT_TRUE(range.match(m_asked[0].title).hasMatch()) << m_asked[0].title.toStdString();
    EXPECT_TRUE(n8test::wait_until([&] { return sim_text(AGC_DRIVE) == "+ 3.5 dB"; }))
        << sim_text(AGC_DRIVE).toStdString();
}

// A double click on a knob opens the keypad too; a value outside the range is refused with
// the range named, and nothing changes.
TEST_F(TypedEntryTest, DoubleClickOpensTheKeypadAndAWrongValueChangesNothing) {
    start_sim();
    tcApWidget& w = start_app();
    click("FLOW_AGC_BTN");
    tcGuiObject* knob = visible("AGC_DRIVE_KNOB");
    ASSERT_NE(knob, nullptr);
    const QString before = sim_text(0x340E);

    type_into_keypad("999");
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, centre(knob));
    ASSERT_TRUE(n8test::wait_until([&] { return m_asked.size() == 2; }));
    EXPECT_EQ(m_asked[0].kind, TOUCHY_STR_ENTRY);
    EXPECT_EQ(m_asked[1].title, "Entry Error");
    EXPECT_TRUE(m_asked[1].text.startsWith("Enter a value from ")) << m_asked[1].text.toStdString();
    EXPECT_EQ(sim_text(0x340E), before);
}

} // namespace
