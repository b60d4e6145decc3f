// The processing screens through the accessibility interfaces of the main window, on line
// with the simulator: a knob is named by its caption and described by its parameter, shows
// its display's text and a range in the display's units, and a value set through the value
// interface takes the knob's road (the edit door, its history, the on-air question). The
// Setup entry for announcements is stored.

#include "tcBenchAccessible.h"
#include "tcEditOptions.h"
#include "tcEditUndo.h"
#include "tcOnAirGuard.h"

#include "n8window_input.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <deque>

namespace {

constexpr uint16_t TEST_TONE = 0x0204;
constexpr uint16_t AGC_DRIVE = 0x340E;

class AccessibleScreensTest : public n8test::tcWindowTest {
protected:
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        m_asked.push_back(r.title + ": " + r.text);
        if (r.kind != TOUCHY_QUESTION || m_answers.empty())
            return tcTouchy::reject();
        const QString a = m_answers.front();
        m_answers.pop_front();
        return tcTouchy::accept(a);
    }};

    QAccessibleInterface* iface(const char* name) {
        tcGuiObject* o = visible(name);
        EXPECT_NE(o, nullptr) << name << " does not show";
        return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
    }
    uint32_t sim_tone() const { return m_sim->processor().global_entry(TEST_TONE).raw; }

    std::deque<QString> m_answers;
    QStringList m_asked;
};

} // namespace

TEST_F(AccessibleScreensTest, DriveKnobIsNamedValuedAndSetThroughTheEditDoor) {
    start_sim();
    start_app();
    click("FLOW_AGC_BTN");
    EXPECT_EQ(tcBenchAccess::context(m_window->ap_bench()), QStringLiteral("AGC, MASTER"));
    QAccessibleInterface* knob = iface("AGC_DRIVE_KNOB");
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->role(), QAccessible::Dial);
    EXPECT_EQ(knob->text(QAccessible::Name), QStringLiteral("Drive"));
    EXPECT_EQ(knob->text(QAccessible::Description), QStringLiteral("AGC/Comp Drv"));
    const QString shown = visible("AGC_DRIVE_DSPY")->text().to_qstring().trimmed();
    EXPECT_EQ(knob->text(QAccessible::Value), shown);
    EXPECT_EQ(sim_text(AGC_DRIVE), shown);
    QAccessibleValueInterface* value = knob->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), -12.0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 24.0);
    // The display beside it is named after it.
    EXPECT_EQ(iface("AGC_DRIVE_DSPY")->text(QAccessible::Name), QStringLiteral("Drive"));

    // A value in the display's units goes to the processor as a turn of the knob does, and
    // into the edit history.
    const bool could_undo = m_window->edit_undo()->history().can_undo();
    value->setCurrentValue(6.0);
    ASSERT_TRUE(n8test::wait_until([&] { return sim_text(AGC_DRIVE) == "+ 6.0 dB"; }))
        << sim_text(AGC_DRIVE).toStdString();
    EXPECT_EQ(knob->text(QAccessible::Value), QStringLiteral("+ 6.0 dB"));
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 6.0);
    EXPECT_TRUE(m_window->edit_undo()->history().can_undo());
    EXPECT_FALSE(could_undo);
    knob->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    ASSERT_TRUE(n8test::wait_until([&] { return sim_text(AGC_DRIVE) != "+ 6.0 dB"; }));
    EXPECT_TRUE(m_asked.isEmpty()) << m_asked.join(" | ").toStdString();

    // A page button: the context names the page.
    iface("AGC_BAND2_BTN")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(n8test::wait_until([&] { return visible("AGC_BAND2_RATIO_KNOB") != nullptr; }));
    EXPECT_EQ(tcBenchAccess::context(m_window->ap_bench()), QStringLiteral("AGC, BAND 2"));
}

TEST_F(AccessibleScreensTest, TheTestToneSetThroughAccessibilityAsksTheOnAirQuestion) {
    start_sim();
    start_app();
    ASSERT_TRUE(tcOnAirGuard::enabled());
    iface("FLOW_MPX_BTN")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(n8test::wait_until([&] { return visible("MPX_DLY_TEST_BTN") != nullptr; }));
    iface("MPX_DLY_TEST_BTN")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(n8test::wait_until([&] { return visible("MPX_TEST_ENABLE_KNOB") != nullptr; }));
    QAccessibleInterface* tone = iface("MPX_TEST_ENABLE_KNOB");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->role(), QAccessible::ComboBox);
    EXPECT_EQ(tone->text(QAccessible::Name), QStringLiteral("Tone"));
    ASSERT_EQ(sim_tone(), 0u);

    const QString question = "On air: Put the test tone on air?";
    m_answers = {"No"};
    tone->valueInterface()->setCurrentValue(1);
    ASSERT_TRUE(n8test::wait_until([&] { return !m_asked.isEmpty(); }));
    EXPECT_EQ(m_asked.join(" | "), question);
    QCoreApplication::processEvents();
    EXPECT_EQ(sim_tone(), 0u);

    m_asked.clear();
    m_answers = {"Yes"};
    tone->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    ASSERT_TRUE(n8test::wait_until([&] { return sim_tone() == 1u; }));
    EXPECT_EQ(m_asked.join(" | "), question);
}

TEST_F(AccessibleScreensTest, AnnounceEntryFollowsTheAssistiveTechnologyUntilChosenThenIsStored) {
    start_sim();
    start_app();
    EXPECT_EQ(m_globals->options().announce_values, -1);
    // No assistive technology off screen: off until chosen.
    EXPECT_FALSE(tcBenchAccess::announce());
    QAction* entry = m_window->menu_action(tcEditOptions::ANNOUNCE_ENTRY);
    ASSERT_NE(entry, nullptr) << "no Setup entry";
    EXPECT_TRUE(entry->isCheckable());
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_TRUE(tcBenchAccess::announce());
    EXPECT_EQ(m_globals->options().announce_values, 1);
    QFile ini(QDir(m_data).filePath("n8pro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("ANNOUNCE_VALUES=\"1\""));
    entry->trigger();
    EXPECT_FALSE(tcBenchAccess::announce());
    tcBenchAccess::set_announce(-1);
}
