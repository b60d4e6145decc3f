// Undo and redo through the main window: a step that would put a guarded setting on air asks
// the question a knob asks (No leaves the step where it was), and the history belongs to one
// processor: another device or another box at the same address ends it.

#include "tcEditUndo.h"
#include "tcGSVmap.h"
#include "tcOnAirGuard.h"

#include "n8window_input.h"

#include <deque>

namespace {

constexpr uint16_t TEST_TONE = 0x0204;
constexpr uint16_t AGC_DRIVE = 0x340E;

class UndoGuardTest : public n8test::tcWindowTest {
protected:
    // Questions take the scripted captions in order (none left: no answer, the box closes);
    // every box is recorded.
    tcTouchy::tsResponderGuard m_guard{[this](const tcTouchy::tsRequest& r) {
        m_asked.push_back(r.title + ": " + r.text);
        if (r.kind != TOUCHY_QUESTION)
            return tcTouchy::accept();
        if (m_answers.empty())
            return tcTouchy::reject();
        const QString a = m_answers.front();
        m_answers.pop_front();
        return tcTouchy::accept(a);
    }};

    uint32_t sim_tone() const { return m_sim->processor().global_entry(TEST_TONE).raw; }
    uint32_t sim_drive() const { return m_sim->processor().live_entry(AGC_DRIVE).raw; }
    const tcEditHistory& history() const { return m_window->edit_undo()->history(); }

    std::deque<QString> m_answers;
    QStringList m_asked;
};

TEST_F(UndoGuardTest, UndoAndRedoOfTheTestToneAskAsTheKnobDoes) {
    start_sim();
    start_app();
    ASSERT_TRUE(tcOnAirGuard::enabled());
    ASSERT_EQ(sim_tone(), 0u);
    const QString question = "On air: Put the test tone on air?";

    click("FLOW_MPX_BTN");
    click("MPX_DLY_TEST_BTN");
    m_answers = {"Yes"};
    wheel("MPX_TEST_ENABLE_KNOB", 1);
    ASSERT_EQ(m_asked.join(" | "), question);
    ASSERT_TRUE(n8test::wait_until([&] { return sim_tone() == 1; }));

    // Taking the tone off air asks nothing.
    m_asked.clear();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(m_asked.isEmpty());
    ASSERT_TRUE(n8test::wait_until([&] { return sim_tone() == 0; }));
    ASSERT_TRUE(history().can_redo());

    // Redo puts it back on air: asked; No leaves the step to redo.
    m_answers = {"No"};
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m_asked.join(" | "), question);
    EXPECT_TRUE(history().can_redo());
    EXPECT_FALSE(history().can_undo());

    m_answers = {"Yes"};
    m_asked.clear();
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m_asked.join(" | "), question);
    EXPECT_TRUE(n8test::wait_until([&] { return sim_tone() == 1; }));
    EXPECT_FALSE(history().can_redo());

    // Undo of a step that took the tone off air puts it back: asked too.
    m_answers = {"Yes"};
    wheel("MPX_TEST_ENABLE_KNOB", -1);
    ASSERT_TRUE(n8test::wait_until([&] { return sim_tone() == 0; }));
    m_asked.clear();
    m_answers = {"No"};
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_asked.join(" | "), question);
    EXPECT_TRUE(history().can_undo());
    EXPECT_EQ(sim_tone(), 0u);
}

// A step undone on one processor cannot be redone on another box that came up at the same
// address (another MAC), nor on another device of the list.
TEST_F(UndoGuardTest, AnotherProcessorEndsTheHistory) {
    tsSimOptions second_opts;
    second_opts.port = 0;
    second_opts.quiet = true;
    tcSimServer second(second_opts);
    ASSERT_EQ(second.start(), 0) << second.error();
    add_device("Other", second.port());
    start_sim();
    tcApWidget& w = start_app();
    click("FLOW_AGC_BTN");
    const uint32_t start = sim_drive();
    wheel("AGC_DRIVE_KNOB", 2);
    ASSERT_TRUE(n8test::wait_until([&] { return sim_drive() != start; }));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(n8test::wait_until([&] { return sim_drive() == start; }));
    ASSERT_TRUE(history().can_redo());

    // The same processor restarting keeps the history.
    stop_sim();
    start_sim();
    ASSERT_TRUE(
        n8test::wait_until([&] { return w.conn_state() == tcApWidget::CONN_ONLINE; }, 20000));
    ASSERT_TRUE(n8test::wait_until([&] { return w.status_text(3) != "--------"; }, 5000));
    EXPECT_TRUE(history().can_redo());

    // Another box at the same address and port.
    stop_sim();
    tsSimOptions other;
    const uint8_t mac[6] = {0x02, 0x4E, 0x38, 0x53, 0xEE, 0x01};
    std::copy(mac, mac + 6, other.mac);
    start_sim(other);
    ASSERT_TRUE(
        n8test::wait_until([&] { return w.conn_state() == tcApWidget::CONN_ONLINE; }, 20000));
    EXPECT_TRUE(n8test::wait_until([&] { return !history().can_redo(); }));
    const uint32_t here = m_globals->gsv_map()->preset_current(AGC_DRIVE);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m_globals->gsv_map()->preset_current(AGC_DRIVE), here) << "redone on another box";

    // Another device of the list.
    wheel("AGC_DRIVE_KNOB", 2);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(n8test::wait_until([&] { return history().can_redo(); }));
    w.choose_device("Other");
    EXPECT_FALSE(history().can_redo());
    EXPECT_FALSE(history().can_undo());
    second.stop();
}

} // namespace
