// Saving the running settings through the main window: the preset line names what the
// processor then runs, and its modified colour means "differs from the saved slot"; a save
// over a slot that holds a preset asks first and the slot carries the new name and values.

#include "tcPresetSaveDlg.h"
#include "tcTouchy.h"

#include "n8preset_flow_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using n8test::wait_until;

class PresetSaveFlow : public n8test::PresetFlowTest {
protected:
    // "SAVE" on the surface, then the dialog's name typed over and "Okay" pressed.
    tcPresetSaveDlg* open_save() {
        click("SAVE_BTN");
        auto* dlg = m_window->findChild<tcPresetSaveDlg*>();
        EXPECT_NE(dlg, nullptr) << "SAVE opened no dialog";
        return dlg;
    }
    static void type_name(tcPresetSaveDlg* dlg, const QString& name) {
        QTest::keyClick(dlg->name_edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg->name_edit(), name);
    }
    static void type_slot(tcPresetSaveDlg* dlg, int number) {
        QTest::keyClick(dlg->slot_box(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg->slot_box(), QString::number(number));
    }
};

// The running settings differ from the running preset, by a knob turned here or by a value
// another remote copy set; saving them names the new preset in the normal colour, and only a
// value that leaves the saved slot brings the modified colour back.
class PresetSaveEdited : public PresetSaveFlow, public ::testing::WithParamInterface<bool> {};

TEST_P(PresetSaveEdited, AfterASaveThePresetLineNamesTheSavedPresetUnmodified) {
    const bool from_other_client = GetParam();
    tcApWidget& w = start();
    tcTouchy::tsResponderGuard guard([](const tcTouchy::tsRequest& r) {
        ADD_FAILURE() << "asked " << r.title.toStdString() << ": " << r.text.toStdString();
        return tcTouchy::accept();
    });
    click("FLOW_INP_BTN");
    if (from_other_client) {
        // Five steps from the running value, as the processor would round it.
        const SETTINGS* live = m_globals->live_settings()->settings(0);
        SETTINGS step;
        const uint32_t now = live->current(INPUT_GAIN);
        step.set(INPUT_GAIN, now >= 5 ? now - 5 : now + 5, SRC_QUIET);
        const float want = step.float_value(INPUT_GAIN);
        other_client_sets(INPUT_GAIN, want);
        ASSERT_TRUE(wait_until([&] {
            return m_globals->live_settings()->settings(0)->float_value(INPUT_GAIN) == want;
        }));
    } else {
        wheel("INP_ANA_GAIN_KNOB", 3);
    }
    const QString before = field_text();
    ASSERT_TRUE(wait_until([&] { return field_state() != 0; }, 3000))
        << "an edit shows no modified colour";

    const int slot = first_empty_slot();
    tcPresetSaveDlg* dlg = open_save();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->slot_box()->value(), slot + 1);
    type_name(dlg, "Drive Time");
    QTest::mouseClick(dlg->okay_button(), Qt::LeftButton);

    ASSERT_TRUE(wait_until([&] {
        return name_of(m_sim->processor().slot_summary(slot)) == "Drive Time" &&
               name_of(m_sim->processor().current_summary()) == "Drive Time";
    }));
    EXPECT_TRUE(same_values(m_sim->processor().slot_entries(slot), live_entries()));
    sync_with_processor();
    EXPECT_EQ(field_text(), "Drive Time") << "was " << before.toStdString();
    EXPECT_EQ(field_state(), 0);
    EXPECT_EQ(w.status_flag(3), 0);
    EXPECT_EQ(name_of(m_globals->preset_summary(slot)), "Drive Time");

    // A notch away from the saved slot shows the modified colour; the notch back clears it.
    wheel("INP_ANA_GAIN_KNOB", 1);
    EXPECT_TRUE(wait_until([&] { return field_state() != 0; }, 3000));
    wheel("INP_ANA_GAIN_KNOB", -1);
    EXPECT_TRUE(wait_until([&] { return field_state() == 0; }, 3000));
    EXPECT_EQ(field_text(), "Drive Time");
}

INSTANTIATE_TEST_SUITE_P(EditMadeBy, PresetSaveEdited, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "AnotherClient" : "ThisWindow";
                         });

// A save over slot 004 names what it replaces; "No" keeps the slot and the dialog, "Yes"
// stores the running settings there under the name typed, even when the name was typed
// before the slot was chosen.
TEST_F(PresetSaveFlow, SaveOverAnOccupiedSlotAsksAndTheSlotTakesTheNewName) {
    start();
    const tsPresetSummary old = m_sim->processor().slot_summary(ALT_EDGE);
    ASSERT_EQ(name_of(old), "Alternative Edge");
    click("FLOW_INP_BTN");
    wheel("INP_ANA_GAIN_KNOB", 4);

    std::vector<tcTouchy::tsRequest> asked;
    QString answer = "No";
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        return tcTouchy::accept(answer);
    });
    tcPresetSaveDlg* dlg = open_save();
    ASSERT_NE(dlg, nullptr);
    type_name(dlg, "Morning Drive");
    type_slot(dlg, ALT_EDGE + 1);
    ASSERT_EQ(dlg->slot_box()->value(), ALT_EDGE + 1);
    QTest::mouseClick(dlg->okay_button(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, TOUCHY_QUESTION);
    EXPECT_EQ(asked[0].title, "Save preset");
    EXPECT_EQ(asked[0].text, "Replace 004 Alternative Edge?");
    EXPECT_EQ(asked[0].buttons, QStringList({"Yes", "No"}));
    // "No": nothing was sent and the dialog is still there for another slot.
    sync_with_processor();
    EXPECT_EQ(m_sim->processor().slot_summary(ALT_EDGE), old);
    ASSERT_EQ(m_window->findChild<tcPresetSaveDlg*>(), dlg);
    ASSERT_TRUE(dlg->isVisible());

    answer = "Yes";
    QTest::mouseClick(dlg->okay_button(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "Replace 004 Alternative Edge?");
    ASSERT_TRUE(wait_until(
        [&] { return name_of(m_sim->processor().slot_summary(ALT_EDGE)) == "Morning Drive"; }));
    EXPECT_TRUE(same_values(m_sim->processor().slot_entries(ALT_EDGE), live_entries()));
    sync_with_processor();
    EXPECT_EQ(name_of(m_globals->preset_summary(ALT_EDGE)), "Morning Drive");
    EXPECT_EQ(field_text(), "Morning Drive");
    EXPECT_EQ(field_state(), 0);
    EXPECT_EQ(asked.size(), 2u);
}

// Saving into an empty slot replaces nothing and asks nothing.
TEST_F(PresetSaveFlow, SaveIntoAnEmptySlotAsksNothing) {
    start();
    int asked = 0;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest&) {
        ++asked;
        return tcTouchy::reject();
    });
    const int slot = first_empty_slot();
    tcPresetSaveDlg* dlg = open_save();
    ASSERT_NE(dlg, nullptr);
    type_name(dlg, "Late Night");
    QTest::mouseClick(dlg->okay_button(), Qt::LeftButton);
    ASSERT_TRUE(
        wait_until([&] { return name_of(m_sim->processor().slot_summary(slot)) == "Late Night"; }));
    EXPECT_EQ(asked, 0);
}

} // namespace
