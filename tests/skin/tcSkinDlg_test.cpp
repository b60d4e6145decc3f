/*
 * Drives the skin chooser dialog against a temporary skins folder holding two folders, one package
 * and one unrelated text file. A responder answers each box the dialog raises and records it in a
 * list shared by the fixture, so a test reads the dialog's questions and results from there. The
 * tests go from view and button states, through a pack and unpack round trip, to failures. A
 * responder has to be in place before a pack or unpack slot is called.
 */
#include "tcSkinDlg.h"
#include "tcTouchy.h"

#include "n8test.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SkinDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating "alpha" also creates the skins folder itself, since mkpath makes missing
        // parents.
        ASSERT_TRUE(skins.mkpath("alpha"));
        ASSERT_TRUE(skins.mkpath("beta"));
        n8test::write_file(skins.filePath("alpha/skin.xml"), "<skin alpha/>");
        n8test::write_file(skins.filePath("alpha/knob.png"), QByteArray(3000, '\x7F'));
        n8test::write_file(skins.filePath("Night.skin"), "SKIN");
        // Has no skin suffix, so the files view must list "Night" alone.
        n8test::write_file(skins.filePath("notes.txt"), "not a skin");
    }
    // Answers every box, keeping what was asked.
    tcTouchy::tsResponderGuard answer(const QString& reply) {
        // The reply is copied but the fixture is held by pointer, so the guard must not outlive
        // the test. The caller keeps it in a local, and answering ends with that scope.
        return tcTouchy::tsResponderGuard([this, reply](const tcTouchy::tsRequest& r) {
            asked << r.title + "|" + r.text;
            // Only a question gets the reply; other boxes are accepted with empty text.
            return tcTouchy::accept(r.kind == TOUCHY_QUESTION ? reply : QString());
        });
    }
    QTemporaryDir tmp;
    // Built from the temporary folder's path, so it must be declared after it.
    QDir skins{tmp.filePath("gp_skins")};
    QStringList asked;
};

TEST_F(SkinDlgTest, ViewsListTheirEntriesAndEnableTheirButtons) {
    const struct {
        bool packing;
        QString current;
        tcSkinDlg::teView view;
        QStringList entries;
        QString chosen;
        bool folders, files, pack, unpack;
    } cases[] = {
        {true,
         "alpha",
         tcSkinDlg::VIEW_FOLDERS,
         {"alpha", "beta"},
         "alpha",
         false,
         true,
         true,
         false},
        {true,
         "Night.skin",
         tcSkinDlg::VIEW_FILES,
         {"Night"},
         "Night.skin",
         true,
         false,
         false,
         true},
        {false,
         "alpha",
         tcSkinDlg::VIEW_FOLDERS,
         {"alpha", "beta"},
         "alpha",
         false,
         true,
         false,
         false},
        {false, "Gone.skin", tcSkinDlg::VIEW_FILES, {"Night"}, "", true, false, false, false},
    };
    // The suffix of the current name picks the starting view. "Gone.skin" opens the files view
    // with nothing chosen, as no such entry exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current.toStdString());
        tcSkinDlg dlg(nullptr, skins.path(), c.current, c.packing);
        EXPECT_EQ(dlg.windowTitle(), "Choose Skin");
        EXPECT_EQ(dlg.view(), c.view);
        EXPECT_EQ(dlg.entries(), c.entries);
        EXPECT_EQ(dlg.chosen_name(), c.chosen);
        EXPECT_EQ(dlg.button("Show Folders")->isEnabled(), c.folders);
        EXPECT_EQ(dlg.button("Show Files")->isEnabled(), c.files);
        EXPECT_EQ(dlg.button("Pack")->isEnabled(), c.pack);
        EXPECT_EQ(dlg.button("Un-Pack")->isEnabled(), c.unpack);
    }
    // Switching views; "Ok" accepts only with a selection, "Cancel" rejects.
    tcSkinDlg dlg(nullptr, skins.path(), "alpha", false);
    dlg.button("Show Files")->click();
    EXPECT_EQ(dlg.entries(), QStringList({"Night"}));
    EXPECT_EQ(dlg.chosen_name(), "");
    dlg.button("Ok")->click();
    // Rejected is 0, which is also a new dialog's result, so this shows that "Ok" without a
    // selection did not accept.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_TRUE(dlg.select("Night"));
    dlg.button("Ok")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Entries are listed without the suffix, but the chosen name carries it.
    EXPECT_EQ(dlg.chosen_name(), "Night.skin");
}

TEST_F(SkinDlgTest, PackAsksThenPacksTheSelectedFolder) {
    tcSkinDlg dlg(nullptr, skins.path(), "alpha", true);
    dlg.pkg().set_packer_folder(QStringLiteral(N8_SKINPACKER_DIR));
    dlg.pkg().set_results_folder(tmp.path());
    {
        auto guard = answer("No");
        dlg.slot_pack_click();
    }
    // The question comes even though no "alpha.skin" exists yet, and "No" ends it there with no
    // result box.
    EXPECT_EQ(asked, QStringList({"Pack Skin|Are you sure\nYou will overwrite your existing "
                                  "\"alpha.skin\" file."}));
    EXPECT_FALSE(skins.exists("alpha.skin"));
    asked.clear();
    {
        auto guard = answer("Yes");
        dlg.slot_pack_click();
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], "Skin Pack|Okay");
    ASSERT_TRUE(skins.exists("alpha.skin"));
    // And back: unpacked over another folder's name, byte for byte.
    dlg.slot_file_click();
    ASSERT_TRUE(dlg.select("alpha"));
    // With the folder gone, the contents read back below can only come from the package.
    QDir(skins.filePath("alpha")).removeRecursively();
    asked.clear();
    {
        auto guard = answer("Yes");
        dlg.slot_unpack_click();
    }
    EXPECT_EQ(asked, QStringList({"UnPack Skin|Are you sure\nYou will overwrite your existing "
                                  "\"alpha\" folder.",
                                  "Skin Pack|Okay"}));
    EXPECT_EQ(n8test::read_file(skins.filePath("alpha/skin.xml")), "<skin alpha/>");
    EXPECT_EQ(n8test::read_file(skins.filePath("alpha/knob.png")), QByteArray(3000, '\x7F'));
}

TEST_F(SkinDlgTest, FailuresShowWarnings) {
    tcSkinDlg dlg(nullptr, skins.path(), "Night.skin", true);
    dlg.pkg().set_packer_folder(tmp.filePath("nowhere"));
    dlg.pkg().set_results_folder(tmp.path());
    auto guard = answer("Yes");
    dlg.slot_unpack_click();
    // "Night.skin" holds 4 bytes, too few for the header, so the question is followed by an error
    // box.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], "Skin Pack Error|Failed attempting to read header of skin \"Night.skin\"");
    dlg.slot_folder_click();
    ASSERT_TRUE(dlg.select("beta"));
    dlg.slot_pack_click();
    // The list is not cleared between the two attempts: two boxes from unpacking plus two from
    // packing, with the pack result at index 3.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_TRUE(asked[3].startsWith("Skin Pack|Error\n")) << asked[3].toStdString();
}

} // namespace
