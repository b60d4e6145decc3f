// Pasting presets into the processor's slots from the library, opened from the main window:
// a paste over slots that hold presets asks once for the whole paste, naming them.

#include "CPresetsDlg.h"
#include "tcPDlgListBox.h"
#include "tcTouchy.h"

#include "n8preset_flow_fixture.h"

#include <QAction>
#include <QTreeWidget>

namespace {

using n8test::wait_until;

class PresetPasteFlow : public n8test::PresetFlowTest {
protected:
    // The library from the surface's "PRESETS" button, active with the processor list ready.
    CPresetsDlg* open_library() {
        click("PRESETS_BTN");
        CPresetsDlg* lib = m_window->presets_dialog();
        EXPECT_NE(lib, nullptr) << "PRESETS opened no library";
        if (!lib)
            return nullptr;
        EXPECT_TRUE(wait_until([&] { return lib->arc_box()->list_enabled(); }));
        return lib;
    }
    // A click on the slot's row, with shift to extend the selection.
    static void click_slot(tcPDlgArcBox* arc, int slot, Qt::KeyboardModifiers mods = {}) {
        QTreeWidgetItem* row = arc->topLevelItem(slot);
        ASSERT_NE(row, nullptr);
        arc->scrollToItem(row);
        QTest::mouseClick(arc->viewport(), Qt::LeftButton, mods, arc->visualItemRect(row).center());
    }
    // An entry of the processor list's menu, as picked from its context menu or the menu bar
    // (the offscreen platform keeps the main window active, so its shortcuts cannot be typed).
    static void pick(tcPDlgArcBox* arc, const QString& entry) {
        for (QAction* a : arc->actions()) {
            if (a->text().section('\t', 0, 0) == entry) {
                ASSERT_TRUE(a->isEnabled()) << entry.toStdString();
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }
};

TEST_F(PresetPasteFlow, PasteOverOccupiedSlotsAsksOnceForThePaste) {
    start();
    // Slots 012 and 013 go over 004 and 005, which hold presets; all four are unlocked.
    const int from = 11, to = ALT_EDGE;
    const QString names[2] = {name_of(m_sim->processor().slot_summary(from)),
                              name_of(m_sim->processor().slot_summary(from + 1))};
    const tsPresetSummary old[2] = {m_sim->processor().slot_summary(to),
                                    m_sim->processor().slot_summary(to + 1)};
    ASSERT_TRUE(old[0].valid && old[1].valid);

    std::vector<tcTouchy::tsRequest> asked;
    QString answer = "No";
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        asked.push_back(r);
        return tcTouchy::accept(answer);
    });
    CPresetsDlg* lib = open_library();
    ASSERT_NE(lib, nullptr);
    tcPDlgArcBox* arc = lib->arc_box();
    click_slot(arc, from);
    click_slot(arc, from + 1, Qt::ShiftModifier);
    ASSERT_EQ(arc->selected_slots(), (std::vector<int>{from, from + 1}));
    pick(arc, "Copy");
    ASSERT_TRUE(wait_until([&] { return lib->clipboard().size() == 2; }));
    EXPECT_TRUE(asked.empty());

    click_slot(arc, to);
    pick(arc, "Paste");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, TOUCHY_QUESTION);
    EXPECT_EQ(asked[0].title, "Preset Paste");
    EXPECT_EQ(asked[0].text,
              "Replace 2 presets?\n\n    004 Alternative Edge\n    005 " + name_of(old[1]));
    EXPECT_EQ(asked[0].buttons, QStringList({"Yes", "No"}));
    // "No": nothing went to the processor.
    sync_with_processor();
    EXPECT_EQ(m_sim->processor().slot_summary(to), old[0]);
    EXPECT_EQ(m_sim->processor().slot_summary(to + 1), old[1]);

    answer = "Yes";
    pick(arc, "Paste");
    ASSERT_EQ(asked.size(), 2u) << "one question for the whole paste";
    ASSERT_TRUE(wait_until([&] {
        return name_of(m_sim->processor().slot_summary(to)) == names[0] &&
               name_of(m_sim->processor().slot_summary(to + 1)) == names[1];
    }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(same_values(m_sim->processor().slot_entries(to + i),
                                m_sim->processor().slot_entries(from + i)))
            << i;
    }
    sync_with_processor();
    EXPECT_EQ(asked.size(), 2u);
}

} // namespace
