/*
 * Checks the texts shown for a preset's name and flags, the equality of summary records, and the
 * index file that keeps a folder's presets in order. The text checks are plain input and output
 * tables. The index checks work in a temporary folder where the index file is the shared state:
 * each operation starts from what the previous one left there, so the order of calls decides the
 * expected lists.
 */
#include "tcPresetIndex.h"
#include "tcPresetText.h"
#include "tsPresetSummary.h"

#include "n8test.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(tcPresetText, NameRule) {
    const QString invalid = "There are invalid characters in the name\nValid characters: "
                            "A-Z a-z space ~!@#$%^&()_-+={}[];,";
    // A name of 40 characters is the longest accepted, and an empty one gets the same length
    // message as one of 41. A space is allowed inside a name but not at either end, and a letter
    // outside A-Z such as é is refused.
    const struct {
        QString name;
        QString text;
    } cases[] = {
        {"Rock 1", "Okay"},
        {"~!@#$%^&()_-+={}[];,", "Okay"},
        {QString(40, 'A'), "Okay"},
        {QString(41, 'A'), "Invalid length"},
        {"", "Invalid length"},
        {" Rock", "Can not start or end with a space"},
        {"Rock ", "Can not start or end with a space"},
        {"Rock*", invalid},
        {"Rock/Pop", invalid},
        {QString::fromUtf8("Caf\xc3\xa9"), invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tcPresetText::check_name(c.name), c.text) << c.name.toStdString();
}

TEST(tcPresetText, MapFlagAndFollowTexts) {
    EXPECT_EQ(tcPresetText::map_flag_text(0), "Legacy Preset");
    EXPECT_EQ(tcPresetText::map_flag_text(0xFFFE), "GUI Pro Tweeked");
    EXPECT_EQ(tcPresetText::map_flag_text(0xFFFF), "Factory Preset");
    // Low numbers are printed as a version, still so at 4095, while 5000 is already unknown. The
    // values 0, 0xFFFE and 0xFFFF have texts of their own.
    EXPECT_EQ(tcPresetText::map_flag_text(7), "GUI Lite mapver=7");
    EXPECT_EQ(tcPresetText::map_flag_text(4095), "GUI Lite mapver=4095");
    EXPECT_EQ(tcPresetText::map_flag_text(5000), "Unknown flag type");
    // Each bit adds one text, lowest bit first: 0x05 has bits 0 and 2 set, which skips MPX Output
    // at bit 1.
    EXPECT_EQ(tcPresetText::follow_text(0x05), "Input, FM Output");
    EXPECT_EQ(tcPresetText::follow_text(0x20), "Insert Point");
    EXPECT_EQ(tcPresetText::follow_text(0x3F),
              "Input, MPX Output, FM Output, HD Output, Analog L/R, Insert Point");
    EXPECT_EQ(tcPresetText::follow_text(0), "");
}

TEST(tsPresetSummary, FreshNamesAndEquality) {
    tsPresetSummary a;
    EXPECT_EQ(a.valid, 1);
    EXPECT_EQ(a.map_flag, tsPresetSummary::MAP_FACTORY);
    EXPECT_EQ(a.normal_crc, 0u);

    const QByteArray long_name(45, 'x');
    a.set_name(long_name.constData());
    // Room for the 40 characters that are kept plus the terminating zero.
    char text[41];
    a.name_text(text);
    EXPECT_EQ(QByteArray(text), QByteArray(40, 'x')) << "cut to 40";

    tsPresetSummary b = a;
    EXPECT_TRUE(a == b);
    b.reserved1[3] = 9; // reserved bytes do not count
    EXPECT_TRUE(a == b);
    b.secret_crc = 1;
    EXPECT_FALSE(a == b);
    // Undoes the CRC change, so that the next comparison fails because of the name alone.
    b = a;
    b.set_name("Rock");
    EXPECT_FALSE(a == b);
}

TEST(tcPresetIndex, OperationsKeepOrderAndRefuseNoOps) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const QString idx = QDir(dir).filePath(tcPresetIndex::FILE_NAME);
    for (const char* n : {"a.solvanen8", "b.solvanen8", "c.solvanen8"})
        ASSERT_TRUE(tcPresetIndex::append(dir, n));
    const QByteArray before = n8test::read_file(idx);
    // Three requests with nothing to do: the name is already listed, the first entry cannot rise
    // and the last cannot sink. They still report success.
    EXPECT_TRUE(tcPresetIndex::append(dir, "b.solvanen8"));
    EXPECT_TRUE(tcPresetIndex::move_up(dir, "a.solvanen8"));
    EXPECT_TRUE(tcPresetIndex::move_down(dir, "c.solvanen8"));
    EXPECT_EQ(n8test::read_file(idx), before) << "no-ops leave the file as it was";

    // Turns a, b, c into b, a, c. Moving c up then gives b, c, a, and the rename replaces a by z
    // in its place.
    tcPresetIndex::move_down(dir, "a.solvanen8");
    EXPECT_EQ(tcPresetIndex::read(dir), QStringList({"b.solvanen8", "a.solvanen8", "c.solvanen8"}));
    tcPresetIndex::move_up(dir, "c.solvanen8");
    tcPresetIndex::rename(dir, "a.solvanen8", "z.solvanen8");
    EXPECT_EQ(tcPresetIndex::read(dir), QStringList({"b.solvanen8", "c.solvanen8", "z.solvanen8"}));
    // Written by hand with a blank line and a duplicate. Removing b must take out both entries,
    // and reading skips the blank line, so only x remains.
    ASSERT_TRUE(n8test::write_file(idx, "b.solvanen8\n\nx.solvanen8\nb.solvanen8\n"));
    tcPresetIndex::remove(dir, "b.solvanen8");
    EXPECT_EQ(tcPresetIndex::read(dir), QStringList({"x.solvanen8"}));
}

TEST(tcPresetIndex, ListingPutsIndexFirstAndAppendsStrangers) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    for (const char* n : {"one.solvanen8", "two.solvanen8", "three.solvanen8", "notes.txt"})
        ASSERT_TRUE(n8test::write_file(QDir(dir).filePath(n), "x"));
    ASSERT_TRUE(tcPresetIndex::write(dir, {"two.solvanen8", "gone.solvanen8"}));
    const QStringList listed = tcPresetIndex::list_folder(dir);
    // Four files exist, but notes.txt is not a preset, and the indexed "gone" entry has no file,
    // so three names are listed.
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.first(), "two.solvanen8");
    EXPECT_TRUE(listed.contains("one.solvanen8"));
    EXPECT_TRUE(listed.contains("three.solvanen8"));
    // Listing also updates the index: its two entries keep their places and the two unlisted
    // presets follow, which makes four.
    const QStringList index = tcPresetIndex::read(dir);
    EXPECT_EQ(index.size(), 4) << "strangers appended; the missing entry stays";
    EXPECT_EQ(index.mid(0, 2), QStringList({"two.solvanen8", "gone.solvanen8"}));
}
