// Taking a preset through the main window while the running settings hold edits no preset
// has: the take asks first (Save... / Discard / Cancel), Setup can stop the question, and
// after the take the preset line names what the processor runs.

#include "tcPresetSaveDlg.h"
#include "tcPresetTakeDlg.h"
#include "tcTouchy.h"

#include "n8preset_flow_fixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

namespace {

using n8test::wait_until;

constexpr const char* ASK_ENTRY = "Confirm Take Over Unsaved Changes";

class PresetTakeFlow : public n8test::PresetFlowTest {
protected:
    static constexpr int ALBUM_ROCK = 2; // slot 003, unlocked

    // A knob turned on the Input screen: the running settings now differ from the preset.
    void edit_running() {
        click("FLOW_INP_BTN");
        wheel("INP_ANA_GAIN_KNOB", 3);
        ASSERT_TRUE(wait_until([&] { return field_state() != 0; }, 3000));
    }
    // "TAKE" on the surface, the slot's row clicked in the dialog, then "Okay".
    tcPresetTakeDlg* take_slot(int slot) {
        click("TAKE_BTN");
        tcPresetTakeDlg* dlg = m_window->take_dialog();
        EXPECT_NE(dlg, nullptr) << "TAKE opened no dialog";
        if (!dlg)
            return nullptr;
        press_take(dlg, slot);
        return dlg;
    }
    void press_take(tcPresetTakeDlg* dlg, int slot) {
        QTreeWidget* tree = dlg->tree();
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            for (int c = 0; c < top->childCount(); ++c) {
                if (top->child(c)->data(0, tcPresetTakeDlg::ROLE_TAG).toInt() ==
                    tcPresetTakeDlg::SLOT_TAG + slot)
                    row = top->child(c);
            }
        }
        ASSERT_NE(row, nullptr) << "no row for slot " << slot;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(row).center());
        ASSERT_EQ(tree->currentItem(), row);
        QPushButton* okay = nullptr;
        for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
            if (b->text() == "Okay")
                okay = b;
        }
        ASSERT_NE(okay, nullptr);
        QTest::mouseClick(okay, Qt::LeftButton);
    }
    QString running_name() { return name_of(m_sim->processor().current_summary()); }
};

// Cancel keeps everything as it was (the dialog too); Discard takes the preset, and the
// preset line then names it in the normal colour.
TEST_F(PresetTakeFlow, TakeOverUnsavedEditsAsksThenCancelOrDiscard) {
    start();
    const QString running = running_name();
    edit_running();
    const auto edited = live_entries();

    std::vector<tcTouchy::tsRequest> asked;
    QString answer = "Cancel";
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        return tcTouchy::accept(answer);
    });
    tcPresetTakeDlg* dlg = take_slot(ALBUM_ROCK);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, TOUCHY_QUESTION);
    EXPECT_EQ(asked[0].title, "Take Preset");
    EXPECT_TRUE(asked[0].text.startsWith(
        QString("The running settings differ from the saved preset \"%1\".").arg(running)))
        << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(ASK_ENTRY)) << "the question tells how to stop it";
    EXPECT_EQ(asked[0].buttons, QStringList({"Save...", "Discard", "Cancel"}));
    sync_with_processor();
    EXPECT_EQ(running_name(), running);
    EXPECT_TRUE(same_values(live_entries(), edited));
    EXPECT_EQ(m_window->take_dialog(), dlg);
    EXPECT_TRUE(dlg->isVisible());

    answer = "Discard";
    press_take(dlg, ALBUM_ROCK);
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(wait_until([&] { return running_name() == "Album Rock"; }));
    sync_with_processor();
    EXPECT_TRUE(same_values(live_entries(), processor_entries()));
    EXPECT_FALSE(same_values(live_entries(), edited));
    EXPECT_EQ(field_text(), "Album Rock");
    EXPECT_EQ(field_state(), 0);
}

// Save... runs the save dialog first; the edits land in the slot saved, then the take runs.
TEST_F(PresetTakeFlow, SaveFirstStoresTheEditsThenTakes) {
    start();
    edit_running();
    const auto edited = live_entries();
    const int slot = first_empty_slot();

    int asked = 0;
    bool saved_dialog = false;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest&) {
        ++asked;
        // The save dialog runs modally once the answer is given: fill it in when it shows.
        QTimer::singleShot(0, m_window.get(), [&] {
            auto* save = m_window->findChild<tcPresetSaveDlg*>();
            ASSERT_NE(save, nullptr) << "Save... opened no save dialog";
            saved_dialog = true;
            EXPECT_EQ(save->slot_box()->value(), slot + 1);
            QTest::keyClick(save->name_edit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(save->name_edit(), "Before Take");
            QTest::mouseClick(save->okay_button(), Qt::LeftButton);
        });
        return tcTouchy::accept("Save...");
    });
    ASSERT_NE(take_slot(ALBUM_ROCK), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(saved_dialog);
    ASSERT_TRUE(wait_until([&] {
        return name_of(m_sim->processor().slot_summary(slot)) == "Before Take" &&
               running_name() == "Album Rock";
    }));
    EXPECT_TRUE(same_values(m_sim->processor().slot_entries(slot), edited));
    sync_with_processor();
    EXPECT_EQ(field_text(), "Album Rock");
    EXPECT_EQ(field_state(), 0);
}

// Without unsaved edits nothing asks; the Setup entry, unticked, stops the question for good
// (it is stored in the application's settings file).
TEST_F(PresetTakeFlow, NoQuestionWithoutEditsOrWithTheSetupOptionOff) {
    start();
    int asked = 0;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest&) {
        ++asked;
        return tcTouchy::accept("Cancel");
    });
    ASSERT_EQ(field_state(), 0);
    ASSERT_NE(take_slot(ALBUM_ROCK), nullptr);
    ASSERT_TRUE(wait_until([&] { return running_name() == "Album Rock"; }));
    EXPECT_EQ(asked, 0);
    sync_with_processor();

    QAction* entry = m_window->menu_action(ASK_ENTRY);
    ASSERT_NE(entry, nullptr) << "no Setup entry";
    EXPECT_TRUE(entry->isCheckable());
    EXPECT_TRUE(entry->isChecked());
    entry->trigger();
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(m_globals->options().confirm_take);

    edit_running();
    ASSERT_NE(take_slot(ALBUM_ROCK + 1), nullptr);
    ASSERT_TRUE(wait_until([&] { return running_name() == "Alternative Edge"; }));
    EXPECT_EQ(asked, 0);

    // The next run reads it back.
    m_window.reset();
    m_globals.reset();
    const QStringList args{"/opt/n8/n8remote", "-data", m_tmp.filePath("data"), "-nic",
                           "127.0.0.1"};
    m_globals = std::make_unique<tcAppGlobal>(args);
    EXPECT_FALSE(m_globals->options().confirm_take);
}

} // namespace
