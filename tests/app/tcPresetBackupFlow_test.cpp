// Backing up every slot in one step from the main window's Presets menu and from the library's
// menu bar: the package holds each preset under its slot number (the package n8ctl backup
// writes and restore reads), the progress shows, and the window keeps running meanwhile. In
// the library, Ctrl+A selects the slots that hold presets.

#include "CPresetsDlg.h"
#include "tcPDlgListBox.h"
#include "tcPresetBackup.h"
#include "tcPresetFile.h"
#include "tcPresetFileDlg.h"
#include "tcPresetPackageActions.h"
#include "tcTouchy.h"

#include "n8preset_flow_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTimer>

namespace {

using n8test::wait_until;

class PresetBackupFlow : public n8test::PresetFlowTest {
protected:
    void TearDown() override {
        tcPresetFileDlg::set_responder(nullptr);
        PresetFlowTest::TearDown();
    }

    struct tsSeen {
        QString proposed;  // the file the save dialog offered
        int progress = -1; // the highest value the progress dialog showed
        int turns = 0;     // timer ticks while the backup ran: the event loop kept turning
        std::vector<tcTouchy::tsRequest> told;
    };
    // Triggers entry with the save dialog answering file; records what showed while it ran.
    tsSeen run(QAction* entry, const QString& file) {
        tsSeen seen;
        tcPresetFileDlg::set_responder([&](const tcPresetFileDlg::tsRequest& r) {
            EXPECT_TRUE(r.save);
            seen.proposed = r.proposed;
            return file;
        });
        tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
            seen.told.push_back(r);
            return tcTouchy::accept("OK");
        });
        QTimer watch;
        bool running = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dlg =
                m_window->findChild<QProgressDialog*>(tcPresetPackageActions::PROGRESS_NAME);
            if (dlg && dlg->isVisible()) {
                running = true;
                seen.progress = std::max(seen.progress, dlg->value());
            }
            seen.turns += running ? 1 : 0;
        });
        watch.start(1);
        entry->trigger();
        return seen;
    }
    // The valid slots of the processor, each in the package under its number with its values.
    void expect_package(const QString& file) {
        QVector<tcPresetBackup::tsEntry> entries;
        QString why;
        ASSERT_TRUE(tcPresetBackup::read(file, &entries, tcPresetFile::default_key(), &why))
            << why.toStdString();
        std::vector<int> valid, got;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s) {
            if (m_sim->processor().slot_summary(s).valid)
                valid.push_back(s);
        }
        for (const tcPresetBackup::tsEntry& e : entries) {
            got.push_back(e.slot);
            EXPECT_EQ(name_of(e.summary), name_of(m_sim->processor().slot_summary(e.slot)));
            std::vector<tcApMessages::tsValueEntry> mine;
            for (const tcApMessages::tsValueEntry& w : m_sim->processor().slot_entries(e.slot)) {
                tcApMessages::tsValueEntry v{};
                tcApMessages::entry_from_record(*e.record, w.id, &v);
                mine.push_back(v);
            }
            EXPECT_TRUE(same_values(mine, m_sim->processor().slot_entries(e.slot)))
                << "slot " << e.slot + 1;
        }
        EXPECT_EQ(got, valid);
        EXPECT_GT(valid.size(), 10u);
    }
    static void expect_done(const tsSeen& seen, const QString& file, size_t presets) {
        EXPECT_TRUE(seen.proposed.contains("/Backups/") && seen.proposed.endsWith(" All Slots.pkg"))
            << seen.proposed.toStdString();
        // The last step closes the dialog without a turn of the loop: most of the way shows.
        EXPECT_GT(seen.progress, 80) << "no progress shown";
        EXPECT_GT(seen.turns, 0) << "the event loop stood still during the backup";
        ASSERT_EQ(seen.told.size(), 1u);
        EXPECT_EQ(seen.told[0].kind, TOUCHY_INFORMATION);
        EXPECT_EQ(seen.told[0].title, "Back Up All Slots");
        EXPECT_TRUE(seen.told[0].text.startsWith(QString("%1 presets (slots 1-").arg(presets)) &&
                    seen.told[0].text.endsWith(file))
            << seen.told[0].text.toStdString();
    }
    size_t valid_slots() const {
        size_t n = 0;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s)
            n += m_sim->processor().slot_summary(s).valid ? 1 : 0;
        return n;
    }
};

TEST_F(PresetBackupFlow, PresetsMenuBacksUpEverySlotUnderItsNumber) {
    start();
    QAction* entry = m_window->menu_action("Back Up All Slots...");
    ASSERT_NE(entry, nullptr) << "no entry in the Presets menu";
    const QString file = m_tmp.filePath("station.pkg");
    const tsSeen seen = run(entry, file);
    expect_done(seen, file, valid_slots());
    expect_package(file);
}

TEST_F(PresetBackupFlow, LibraryMenuBarBacksUpAndCtrlASelectsThePresetsOnly) {
    start();
    click("PRESETS_BTN");
    CPresetsDlg* lib = m_window->presets_dialog();
    ASSERT_NE(lib, nullptr);
    ASSERT_TRUE(wait_until([&] { return lib->arc_box()->list_enabled(); }));
    tcPDlgArcBox* arc = lib->arc_box();

    // Ctrl+A in the processor list: the slots with presets, not the empty ones.
    QTest::mouseClick(arc->viewport(), Qt::LeftButton, Qt::NoModifier,
                      arc->visualItemRect(arc->topLevelItem(0)).center());
    QTest::keyClick(arc, Qt::Key_A, Qt::ControlModifier);
    std::vector<int> valid;
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s) {
        if (m_globals->preset_summary(s).valid)
            valid.push_back(s);
    }
    ASSERT_LT(valid.size(), size_t(tsPresetSummary::NUM_SLOTS));
    EXPECT_EQ(arc->selected_slots(), valid);

    // The entry is in the File menu whichever list owns the menu bar.
    QAction* entry = nullptr;
    for (tcPDlgListBox* owner :
         {static_cast<tcPDlgListBox*>(lib->folders_box()), static_cast<tcPDlgListBox*>(arc)}) {
        lib->slot_take_my_menu(owner);
        ASSERT_EQ(lib->menu_owner(), owner);
        const QList<QAction*> menus = lib->menu_bar()->actions();
        ASSERT_FALSE(menus.isEmpty());
        ASSERT_EQ(menus.first()->text(), "&File");
        entry = nullptr;
        for (QAction* a : menus.first()->menu()->actions()) {
            if (a->text() == "Back Up All Slots...")
                entry = a;
        }
        ASSERT_NE(entry, nullptr) << "no entry in the library's File menu";
    }
    // A name typed without the extension gets it.
    const tsSeen seen = run(entry, m_tmp.filePath("library"));
    const QString file = m_tmp.filePath("library.pkg");
    expect_done(seen, file, valid.size());
    expect_package(file);
}

} // namespace
