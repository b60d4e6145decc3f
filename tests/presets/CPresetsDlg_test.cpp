// The preset library: its lists, enabling rules, menus, folder and file operations and drops,
// against the simulator where the processor's slots take part.

#include "CPresetRenameDlg.h"
#include "CPresetsDlg.h"
#include "PresetsNewFolderDlg.h"
#include "n8preset_fixture.h"
#include "tcPDlgListBox.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcTouchyNameEntry.h"
#include "tcVStyle.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

using n8test::wait_until;

namespace {

// The fixture adds one dialog to what the base fixture provides. A test first puts files, package
// names and prompt answers in place, then calls open(), points the dialog at a folder or at slots,
// selects, and runs an action. Results are read back from the recorded boxes, the folder's index,
// the files on disk or the simulated processor. show_folder() and select_files() go through dlg,
// so open() has to come before them.
class PresetLibrary : public tcPresetFixture {
protected:
    void TearDown() override {
        // The dialog was built on context(), which belongs to the base fixture, so it goes first.
        // Left to the member's destructor, it would outlive the base TearDown().
        dlg.reset();
        tcPresetFixture::TearDown();
    }
    // The reference stays good until dlg is reset or open() is called again. Tests use either it
    // or dlg, as both name the same dialog.
    CPresetsDlg& open() {
        dlg = std::make_unique<CPresetsDlg>(context());
        return *dlg;
    }
    // A preset file with distinct values in folder; returns its path.
    QString make_file(const QString& folder, const QString& name, int factory = 3) {
        // mkpath() creates missing parents and succeeds on an existing folder, so several files
        // can be made in one folder, and a package folder comes into being with its first file.
        QDir().mkpath(folder);
        SETTINGS rec;
        sim_apply_factory_preset(factory, rec);
        tsPresetSummary s;
        // The name goes through Latin-1, so a test name with characters outside that set would not
        // survive unchanged. The same name, with the extension added, becomes the file name, so
        // the inner and outer names start out equal.
        s.set_name(name.toLatin1().constData());
        const QString path = QDir(folder).filePath(name + ".solvanen8");
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // function that returns a path.
        EXPECT_TRUE(tcPresetFile::write_preset(path, s, rec));
        // The index keeps the order of these calls, and tests that compare tcPresetIndex::read()
        // with a list rely on files being made in that order.
        tcPresetIndex::append(folder, name + ".solvanen8");
        return path;
    }
    void show_folder(const QString& path) {
        tcPDlgFavFoldersBox* f = dlg->folders_box();
        f->rebuild(path);
        // The files list is expected to follow the folder tree without being told. A failed ASSERT
        // here only leaves this helper; the calling test carries on.
        ASSERT_EQ(dlg->files_box()->folder(), path);
    }
    // Matches on column 0, which shows the name without its extension. A name that isn't listed is
    // skipped silently, so the folder must be shown first. The old selection is cleared, so each
    // call replaces the one before.
    void select_files(const QStringList& names) {
        tcPDlgFavFilesBox* files = dlg->files_box();
        files->clearSelection();
        for (int i = 0; i < files->topLevelItemCount(); ++i) {
            if (names.contains(files->topLevelItem(i)->text(0)))
                files->topLevelItem(i)->setSelected(true);
        }
    }
    // The actions are refreshed first, so the answer reflects the current selection. An unknown
    // key gives false just as a disabled action does; to prove an action is absent, ask action()
    // for nullptr instead.
    bool enabled(tcPDlgListBox* list, const char* key) {
        list->update_actions();
        QAction* a = list->action(key);
        return a && a->isEnabled();
    }

    // Null until open() is called.
    std::unique_ptr<CPresetsDlg> dlg;
};

TEST_F(PresetLibrary, TheSlotListShowsEverySlotWithItsLockColour) {
    go_online();
    CPresetsDlg& d = open();
    EXPECT_EQ(d.windowTitle(), "Preset Library");
    tcPDlgArcBox* arc = d.arc_box();
    ASSERT_EQ(arc->topLevelItemCount(), 160);
    EXPECT_EQ(arc->headerItem()->text(0), "#");
    EXPECT_EQ(arc->headerItem()->text(1), "On SolvaneN8");
    EXPECT_EQ(arc->headerItem()->toolTip(0), "Processor preset number");
    EXPECT_EQ(arc->toolTip(), "Presets in the processor.");
    // Rows count from 0 but show three-digit numbers from 1: row 11 reads "012" and row 159 reads
    // "160".
    EXPECT_EQ(arc->topLevelItem(11)->text(0), "012");
    EXPECT_EQ(arc->topLevelItem(159)->text(0), "160");
    EXPECT_EQ(arc->topLevelItem(0)->text(1),
              tcPresetActions::name_of(host.preset_summary(0))); // factory locked
    EXPECT_EQ(arc->topLevelItem(0)->foreground(1).color(),
              tcVStyle::mark_colour(tcVStyle::MARK_FACTORY_LOCKED));
    // What the colours mean is told under the list, each in its colour.
    const QLabel* legend = d.findChild<QLabel*>("slot_legend");
    ASSERT_NE(legend, nullptr);
    for (const auto& [mark, text] :
         {std::make_pair(tcVStyle::MARK_FACTORY_LOCKED, "Factory locked"),
          std::make_pair(tcVStyle::MARK_LOCKED, "Locked"),
          std::make_pair(tcVStyle::MARK_HIDDEN, "Hidden")}) {
        // The legend is rich text, so the check looks for the exact markup: the colour as name()
        // writes it, a square, a non-breaking space and the word. A change to the spacing or the
        // colour format breaks the match.
        EXPECT_TRUE(legend->text().contains(
            QStringLiteral("color:%1\">&#9632;&nbsp;%2")
                .arg(tcVStyle::mark_colour(mark).name(), QLatin1String(text))))
            << text;
    }
    // An empty slot keeps its row and number and shows a blank name.
    EXPECT_EQ(arc->topLevelItem(159)->text(1), "");
    EXPECT_TRUE(arc->list_enabled());
    EXPECT_EQ(d.folders_box()->topLevelItem(0)->text(0), "favorites");
    EXPECT_EQ(d.folders_box()->headerItem()->text(0), "favorite preset folders");
}

TEST_F(PresetLibrary, SlotActionsFollowTheSelection) {
    go_online();
    CPresetsDlg& d = open();
    tcPDlgArcBox* arc = d.arc_box();
    // Two filled slots: Save and Take want a single slot, while Delete and Copy accept several.
    arc->select_slots({3, 4});
    EXPECT_FALSE(enabled(arc, "Save"));
    EXPECT_FALSE(enabled(arc, "Take"));
    EXPECT_TRUE(enabled(arc, "Delete"));
    EXPECT_TRUE(enabled(arc, "Copy"));
    EXPECT_FALSE(enabled(arc, "Paste")); // nothing copied yet
    // One empty slot in the selection is enough to disable Copy, though Rename stays available.
    // Index 150 is the row numbered 151.
    arc->select_slots({3, 150});         // 151 is empty
    EXPECT_FALSE(enabled(arc, "Copy"));
    EXPECT_TRUE(enabled(arc, "Rename..."));
    // A single slot is enough for Save and Take even when it is empty, as there is nothing in it
    // that they need.
    arc->select_slots({150});
    EXPECT_TRUE(enabled(arc, "Save"));
    EXPECT_TRUE(enabled(arc, "Take"));
    EXPECT_FALSE(enabled(arc, "Copy"));
    EXPECT_EQ(arc->action("Factory Lock Preset"), nullptr); // technician option off
}

TEST_F(PresetLibrary, TheSlotListIsDisabledOffLine) {
    // The processor is never brought on line here, which is what leaves the slot list disabled.
    start();
    CPresetsDlg& d = open();
    EXPECT_FALSE(d.arc_box()->list_enabled());
    EXPECT_FALSE(enabled(d.arc_box(), "Delete"));
    // The menu bar belongs to an enabled list.
    EXPECT_EQ(d.menu_owner(), d.folders_box());
    // The request from a disabled list is ignored, so the folders list keeps the menu bar.
    d.slot_take_my_menu(d.arc_box());
    EXPECT_EQ(d.menu_owner(), d.folders_box());
}

TEST_F(PresetLibrary, TheMenuBarShowsTheMenusOfTheFocusedList) {
    guru = true;
    go_online();
    CPresetsDlg& d = open();
    d.slot_take_my_menu(d.files_box());
    EXPECT_EQ(d.menu_owner(), d.files_box());
    QStringList titles;
    for (QAction* a : d.menu_bar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&SGUI Flags"}));
    d.slot_take_my_menu(d.arc_box());
    EXPECT_EQ(d.menu_owner(), d.arc_box());
    QStringList edit;
    // Entry 1 of the bar is the Edit menu. An action's text may carry its shortcut after a tab, so
    // only the part before the tab is compared.
    for (QAction* a : d.menu_bar()->actions()[1]->menu()->actions())
        edit << a->text().section('\t', 0, 0);
    EXPECT_TRUE(edit.contains("Lock Preset"));
    EXPECT_TRUE(edit.contains("Copy"));
}

TEST_F(PresetLibrary, RenamingAFileToAnotherFilesNameTouchesNeither) {
    const QString a = make_file(fav, "Alpha", 3);
    const QString b = make_file(fav, "Beta", 4);
    // The two files hold different factory values, so comparing their bytes would show an
    // overwrite as well as a changed inner name.
    const QByteArray a_bytes = n8test::read_file(a), b_bytes = n8test::read_file(b);
    open();
    show_folder(fav);
    select_files({"Alpha"});
    // Answers are queued before the action runs, since the prompt opens and is answered inside
    // do_rename().
    answers.push_back(tcTouchy::accept("Beta"));
    dlg->files_box()->do_rename();
    EXPECT_EQ(boxes.back(), "Error|A file with that name already exists.");
    EXPECT_EQ(n8test::read_file(a), a_bytes);
    EXPECT_EQ(n8test::read_file(b), b_bytes);
}

TEST_F(PresetLibrary, RenamingAFileRewritesItsInnerNameAndIndex) {
    make_file(fav, "Alpha", 3);
    make_file(fav, "Gamma", 5);
    open();
    show_folder(fav);
    select_files({"Alpha"});
    // A refused name first: the rule's text is shown and the entry opens again.
    answers.push_back(tcTouchy::accept(" Lead"));
    answers.push_back(tcTouchy::accept("Omega"));
    dlg->files_box()->do_rename();
    ASSERT_GE(boxes.size(), 3) << boxes.join("\n").toStdString();
    // Prompts are recorded in boxes too: entry 0 is the first name prompt, entry 1 the refusal of
    // " Lead", and entry 2 the prompt opened again, which takes "Omega".
    EXPECT_EQ(boxes[1], "Rename|Illegal name\nCan not start or end with a space");
    EXPECT_FALSE(QFileInfo::exists(QDir(fav).filePath("Alpha.solvanen8")));
    tsPresetSummary s;
    ASSERT_EQ(tcPresetFile::read_summary(QDir(fav).filePath("Omega.solvanen8"), s), 0);
    EXPECT_EQ(tcPresetActions::name_of(s), "Omega");
    // The renamed file keeps its place: Alpha was first in the index, so Omega is first now, ahead
    // of Gamma.
    EXPECT_EQ(tcPresetIndex::read(fav), QStringList({"Omega.solvanen8", "Gamma.solvanen8"}));
}

TEST_F(PresetLibrary, SortingMovesWithinTheIndexAndStopsAtTheEnds) {
    make_file(fav, "One");
    make_file(fav, "Two");
    make_file(fav, "Three");
    open();
    show_folder(fav);
    const QStringList start = tcPresetIndex::read(fav);
    select_files({"One"});
    // True moves the selection up and false moves it down. "One" is already at the top, so the
    // index must stay as it was.
    dlg->files_box()->do_sort(true);
    EXPECT_EQ(tcPresetIndex::read(fav), start);
    dlg->files_box()->do_sort(false);
    EXPECT_EQ(tcPresetIndex::read(fav),
              QStringList({"Two.solvanen8", "One.solvanen8", "Three.solvanen8"}));
    EXPECT_EQ(dlg->files_box()->topLevelItem(1)->text(0), "One");
    // The selection follows the moved file, so repeated moves act on the same preset.
    EXPECT_TRUE(dlg->files_box()->topLevelItem(1)->isSelected());
    select_files({"Three"});
    dlg->files_box()->do_sort(false);
    EXPECT_EQ(tcPresetIndex::read(fav).last(), "Three.solvanen8");
}

TEST_F(PresetLibrary, CopyingAFileThatIsNotAPresetNamesItAndKeepsTheClipboard) {
    make_file(fav, "Good");
    const QString bad = QDir(fav).filePath("Broken.solvanen8");
    // Written directly, without an index entry, and before open() so that the list finds it when
    // it is built.
    ASSERT_TRUE(n8test::write_file(bad, "not a preset"));
    open();
    show_folder(fav);
    select_files({"Good"});
    ASSERT_TRUE(dlg->files_box()->copy_selection());
    ASSERT_EQ(dlg->clipboard().size(), 1u);
    select_files({"Good", "Broken"});
    // One unreadable file fails the whole copy. The clipboard still holds the single preset from
    // the earlier copy.
    EXPECT_FALSE(dlg->files_box()->copy_selection());
    EXPECT_EQ(boxes.back(), "Error|Error copying preset:\n" + bad + "\nInvalid File Type");
    ASSERT_EQ(dlg->clipboard().size(), 1u);
    EXPECT_EQ(tcPresetActions::name_of(dlg->clipboard()[0].summary), "Good");
}

TEST_F(PresetLibrary, PackageFoldersAreProtected) {
    const QString pkg = QDir(fav).filePath("Factory 2026");
    make_file(pkg, "Pkg One");
    QDir().mkpath(QDir(pkg).filePath("Sub"));
    // A package is known by its folder name in this list, which is filled before the dialog opens.
    packages = QStringList{"Factory 2026"};
    make_file(fav, "Loose");
    open();
    show_folder(fav);
    select_files({"Loose"});
    ASSERT_TRUE(dlg->files_box()->copy_selection());

    // Paste into the package and into a folder inside it.
    tcPDlgFavFoldersBox* folders = dlg->folders_box();
    folders->paste_at(folders->item_for(pkg));
    EXPECT_EQ(boxes.back(), "Copy Files|You can not copy presets to a protected folder.");
    // Protection reaches down the tree: "Sub" isn't in the package list itself but lies inside a
    // folder that is.
    folders->paste_at(folders->item_for(QDir(pkg).filePath("Sub")));
    EXPECT_EQ(boxes.back(), "Copy Files|You can not copy presets to a protected folder.");
    EXPECT_FALSE(QFileInfo::exists(QDir(pkg).filePath("Loose.solvanen8")));
    EXPECT_EQ(folders->item_for(pkg)->data(0, tcPDlgListBox::ROLE_KIND).toInt(),
              tcPDlgFavFoldersBox::KIND_PACKAGE);

    // A folder inside a package is not deleted alone.
    folders->rebuild(QDir(pkg).filePath("Sub"));
    folders->do_delete();
    EXPECT_EQ(boxes.back(), "Delete Folder|You must delete the entire package at once.");
    EXPECT_TRUE(QFileInfo::exists(QDir(pkg).filePath("Sub")));

    // The package itself: asked with the warning, removed, and dropped from the list.
    folders->rebuild(pkg);
    // Only this deletion gets as far as asking; the refusal above consumed no answer.
    answers.push_back(tcTouchy::accept("Yes"));
    folders->do_delete();
    EXPECT_EQ(boxes.back(), "Delete Folder|Are you sure you want to delete the selected folder?"
                            "\n\nThis is a preset package folder!!!");
    EXPECT_FALSE(QFileInfo::exists(pkg));
    EXPECT_TRUE(packages.isEmpty());
    // With the current folder gone, its parent becomes current.
    EXPECT_EQ(folders->current_path(), fav);
}

// A single preset inside a package may be renamed and deleted; the package stays one.
TEST_F(PresetLibrary, ASinglePresetInAPackageCanBeRenamedAndDeleted) {
    const QString pkg = QDir(fav).filePath("Factory 2026");
    make_file(pkg, "Pkg One", 3);
    make_file(pkg, "Pkg Two", 4);
    packages = QStringList{"Factory 2026"};
    open();
    show_folder(pkg);
    select_files({"Pkg One"});
    answers.push_back(tcTouchy::accept("Pkg First"));
    dlg->files_box()->do_rename();
    tsPresetSummary s;
    ASSERT_EQ(tcPresetFile::read_summary(QDir(pkg).filePath("Pkg First.solvanen8"), s), 0)
        << boxes.join("\n").toStdString();
    EXPECT_EQ(tcPresetActions::name_of(s), "Pkg First");
    EXPECT_FALSE(QFileInfo::exists(QDir(pkg).filePath("Pkg One.solvanen8")));

    select_files({"Pkg Two"});
    answers.push_back(tcTouchy::accept("Yes"));
    dlg->files_box()->do_delete();
    EXPECT_FALSE(QFileInfo::exists(QDir(pkg).filePath("Pkg Two.solvanen8")));
    EXPECT_EQ(tcPresetIndex::read(pkg), QStringList{"Pkg First.solvanen8"});
    // Changing single presets must leave the package list alone, otherwise the folder would lose
    // its protection.
    EXPECT_EQ(packages, QStringList{"Factory 2026"});
    EXPECT_EQ(dlg->folders_box()->item_for(pkg)->data(0, tcPDlgListBox::ROLE_KIND).toInt(),
              tcPDlgFavFoldersBox::KIND_PACKAGE);
}

// The rename and new-folder prompts: a "Name:" field of the mode's length with "Okay" and
// "Cancel"; Cancel leaves the name as it was.
TEST_F(PresetLibrary, NamePromptsHaveANameFieldWithOkayAndCancel) {
    struct tsSeen {
        QString title, label, okay, cancel;
        int max_len = 0;
    };
    std::vector<tsSeen> seen;
    // The responder fills seen by reference, so seen is declared first and outlives the guard.
    // Each prompt is inspected while it is open and then rejected, which stands for Cancel.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        auto* d = qobject_cast<tcTouchyNameEntry*>(r.dialog);
        // The lambda returns a value, so it can't use ASSERT; the explicit check below keeps a
        // wrong dialog type from being dereferenced.
        EXPECT_TRUE(d) << r.title.toStdString();
        if (!d)
            return tcTouchy::reject();
        auto* label = d->findChild<QLabel*>();
        seen.push_back({r.title, label ? label->text() : QString(), d->okay_button()->text(),
                        d->cancel_button()->text(), d->max_length()});
        return tcTouchy::reject();
    });
    for (int mode : {CPresetRenameDlg::MODE_PRESET, CPresetRenameDlg::MODE_FILE,
                     CPresetRenameDlg::MODE_FOLDER}) {
        QString name = "Kept";
        EXPECT_FALSE(CPresetRenameDlg::ask(nullptr, mode, name));
        EXPECT_EQ(name, "Kept");
    }
    QString folder;
    EXPECT_FALSE(PresetsNewFolderDlg::ask(nullptr, folder));
    // Three rename modes and one new-folder prompt. The table below must list them in the order
    // they were asked.
    ASSERT_EQ(seen.size(), 4u);
    const struct {
        const char* title;
        int max_len;
    } want[] = {{"Rename Preset", 40},
                {"Rename Favorite File", 40},
                {"Rename Favorite Folder", 100},
                {"New Folder", 100}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].title, want[i].title);
        EXPECT_EQ(seen[i].label, "Name:") << want[i].title;
        EXPECT_EQ(seen[i].okay, "Okay") << want[i].title;
        EXPECT_EQ(seen[i].cancel, "Cancel") << want[i].title;
        EXPECT_EQ(seen[i].max_len, want[i].max_len) << want[i].title;
    }
}

TEST_F(PresetLibrary, FolderRulesForNewRenameAndDelete) {
    open();
    tcPDlgFavFoldersBox* folders = dlg->folders_box();
    folders->rebuild(fav);
    folders->do_rename();
    EXPECT_EQ(boxes.back(), "Rename Folder|Cannot rename the root folder.");
    folders->do_delete();
    EXPECT_EQ(boxes.back(), "Delete Folder|Cannot delete the root folder.");
    // The first answer breaks the character rule, the second the edge-space rule, and the third
    // passes with an inner space, # and _.
    answers.push_back(tcTouchy::accept("Bad*Name"));
    answers.push_back(tcTouchy::accept(" Edge"));
    answers.push_back(tcTouchy::accept("Rock #1_a"));
    folders->do_new_folder();
    ASSERT_GE(boxes.size(), 5);
    // Entries 0 and 1 are the two root refusals and entry 2 is the first name prompt, so the first
    // complaint is entry 3. The prompt opens again as entry 4, which puts the second complaint at
    // 5.
    EXPECT_EQ(boxes[3], "New Folder|There are invalid characters in the name.\n"
                        "Use characters A-Z a-z _ # space");
    EXPECT_EQ(boxes[5], "New Folder|A folder name cannot start or end with a space.");
    const QString made = QDir(fav).filePath("Rock #1_a");
    EXPECT_TRUE(QFileInfo(made).isDir());
    // The new folder becomes current, so the rename that follows acts on it.
    EXPECT_EQ(folders->current_path(), made);
    // Renaming it moves the files list along.
    answers.push_back(tcTouchy::accept("Rock Two"));
    folders->do_rename();
    const QString renamed = QDir(fav).filePath("Rock Two");
    EXPECT_TRUE(QFileInfo(renamed).isDir());
    EXPECT_EQ(dlg->files_box()->folder(), renamed);
}

TEST_F(PresetLibrary, DroppingFilesOnASlotPushesThemToTheProcessor) {
    go_online();
    make_file(fav, "Drop A", 6);
    make_file(fav, "Drop B", 7);
    open();
    show_folder(fav);
    select_files({"Drop A", "Drop B"});
    // drop() takes its presets from the drag source, so this has to be set before it is called.
    dlg->set_drag_source(dlg->files_box());
    // The item gives the first slot, and further files fill the slots after it in list order: 120
    // gets "Drop A" and 121 gets "Drop B".
    dlg->drop(dlg->arc_box(), dlg->arc_box()->topLevelItem(120));
    EXPECT_EQ(tcPresetActions::name_of(proc().slot_summary(120)), "Drop A");
    EXPECT_EQ(tcPresetActions::name_of(proc().slot_summary(121)), "Drop B");
    EXPECT_EQ(dlg->arc_box()->topLevelItem(121)->text(1), "Drop B");
}

TEST_F(PresetLibrary, DroppingSlotsOnAFolderWritesTheirFiles) {
    go_online();
    open();
    const QString folder = QDir(fav).filePath("Grabbed");
    // The folder must exist on disk before rebuild(), or the tree would have no item to drop on.
    QDir().mkpath(folder);
    dlg->folders_box()->rebuild(folder);
    dlg->arc_box()->select_slots({2, 3});
    dlg->set_drag_source(dlg->arc_box());
    dlg->drop(dlg->folders_box(), dlg->folders_box()->item_for(folder));
    const QStringList index = tcPresetIndex::read(folder);
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index[0], tcPresetActions::name_of(host.preset_summary(2)) + ".solvanen8");
    EXPECT_EQ(dlg->files_box()->topLevelItemCount(), 2);
}

TEST_F(PresetLibrary, RenamingASlotLogsAndSendsTheNewName) {
    go_online();
    open();
    int slot = -1;
    // Finds the first slot that is filled and unlocked. Slot 0 won't do, as it is factory locked.
    // The loop stops once slot is set, and -1 means none was found.
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS && slot < 0; ++s) {
        if (host.preset_summary(s).valid && host.preset_summary(s).lock == 0)
            slot = s;
    }
    ASSERT_GE(slot, 0);
    // Read before the rename, because the log line carries the old name as well as the new one.
    const QString old = tcPresetActions::name_of(host.preset_summary(slot));
    dlg->arc_box()->select_slots({slot});
    answers.push_back(tcTouchy::accept("Weekend Hits"));
    dlg->arc_box()->do_rename();
    EXPECT_EQ(log.back(), QString("3 %1 %2 Weekend Hits").arg(slot).arg(old));
    EXPECT_EQ(dlg->arc_box()->topLevelItem(slot)->text(1), "Weekend Hits");
    // The list shows the new name at once, but the processor may receive it later, so its slot is
    // polled rather than read once.
    ASSERT_TRUE(wait_until(
        [&] { return tcPresetActions::name_of(proc().slot_summary(slot)) == "Weekend Hits"; }));
}

TEST_F(PresetLibrary, DeletingFilesAsksWithTheirNamesAndUpdatesTheIndex) {
    make_file(fav, "Keep");
    make_file(fav, "Gone 1");
    make_file(fav, "Gone 2");
    open();
    show_folder(fav);
    select_files({"Gone 1", "Gone 2"});
    answers.push_back(tcTouchy::accept("Yes"));
    dlg->files_box()->do_delete();
    // Each selected name gets its own line, indented by four spaces, and the last one ends with a
    // newline too.
    EXPECT_EQ(boxes.back(), "Delete presets|Are you sure you wish to delete the presets?\n"
                            "    Gone 1\n    Gone 2\n");
    EXPECT_EQ(tcPresetIndex::read(fav), QStringList({"Keep.solvanen8"}));
    EXPECT_EQ(dlg->files_box()->topLevelItemCount(), 1);
}

} // namespace
