// Preset and factory package files without a processor: the packaging order and bytes, the
// round trip through a folder, and every kind of damaged or hostile package, each of which
// must leave nothing behind, least of all outside the target folder.

#include "n8test.h"
#include "tcFactoryPackage.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcPresetPackage.h"
#include "tcSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// Checks the package formats on bytes and folders alone. The helpers here build preset package
// entries by hand, flipping every bit of the data, so expected bytes do not come from the code
// under test. Preset packages run through build, read_all and unpack in a temporary tree, whose
// listing before and after a failure must match. Factory packages are read from a QBuffer, where
// read_header has to run before read_entries because it moves the device to the first entry.
// Further tests cover names, the stored package list and slot list texts.
QByteArray inverted(QByteArray b) {
    for (char& c : b)
        c = char(~uint8_t(c));
    return b;
}

// Low byte first, whatever the machine: 0xABCD becomes CD AB. Only the low 16 bits of the value
// are kept.
QByteArray u16(int v) {
    QByteArray b(2, 0);
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}
QByteArray u32(quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A package entry as raw bytes: marker, path length, size, path, inverted data.
QByteArray pkg_entry(const QByteArray& path, const QByteArray& data, int marker = 0xABCD) {
    return u16(marker) + u16(path.size()) + u32(quint32(data.size())) + path + inverted(data);
}
// 16 bytes: the signature and twelve zeros. It is four bytes shorter than the header of a factory
// package and holds no entry count.
QByteArray pkg_header(quint32 sig = tcPresetPackage::SIGNATURE) {
    return u32(sig) + QByteArray(12, 0);
}

// Makes the parent folders too, so a test can lay out a tree by writing files alone. A failed
// ASSERT_TRUE leaves this helper but not the calling test.
void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives empty bytes when the file can't be opened, so comparing with non-empty content also fails
// for a missing file.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PackageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        root = m_tmp.path();
        // Favorites lies two levels below the root, so a file that escapes by a level or two still
        // lands inside root and shows in its listing.
        fav = QDir(root).filePath("presets/favorites");
        QDir().mkpath(fav);
        QDir().mkpath(QDir(root).filePath("outside"));
    }
    QString path(const QString& rel) const { return QDir(root).filePath(rel); }

    // Owns the folder on disk, which is removed with it; GoogleTest makes a new fixture object for
    // each test, so no files pass from one test to the next.
    QTemporaryDir m_tmp;
    QString root, fav;
};

TEST_F(PackageFiles, AFolderPacksItsFilesFirstThenItsSubFoldersDepthFirst) {
    const QString src = path("src/Live");
    write_file(src + "/Drive.solvanen8", "drive bytes");
    // The index file is no preset but belongs to the folder, so it is packed along with the
    // presets.
    write_file(src + "/solvane_pset_idx.txt", "Drive.solvanen8\n");
    write_file(src + "/notes.txt", "not a preset"); // left out
    write_file(src + "/A/Night.solvanen8", "night");
    write_file(src + "/A/B/Deep.solvanen8", QByteArray(3000, 'x')); // several chunks
    write_file(src + "/C/Noon.solvanen8", "noon");
    // The order is part of the format's contract here: files of a folder first, then each
    // sub-folder completely, so A/B comes before C.
    EXPECT_EQ(tcPresetPackage::files_of(src),
              (QStringList{"Drive.solvanen8", "solvane_pset_idx.txt", "A/Night.solvanen8",
                           "A/B/Deep.solvanen8", "C/Noon.solvanen8"}));

    const QString pkg = path("Live.pkg");
    ASSERT_EQ(tcPresetPackage::build(pkg, src), tcPresetPackage::PKG_OK);
    const QByteArray bytes = read_file(pkg);
    // The header, then the first entry byte for byte: path not inverted, data inverted.
    EXPECT_EQ(bytes.left(16), pkg_header());
    // The entry starts after the 16-byte header and takes 8 bytes of entry header, 15 of path and
    // 11 of data, 34 in all.
    EXPECT_EQ(bytes.mid(16, 8 + 15 + 11), pkg_entry("Drive.solvanen8", "drive bytes"));

    QVector<tcPresetPackage::tsEntry> entries;
    ASSERT_EQ(tcPresetPackage::read_all(bytes, &entries), tcPresetPackage::PKG_OK);
    ASSERT_EQ(entries.size(), 5);
    // The fourth entry is the long one; its 3000 bytes must come back in one piece although they
    // were written in several.
    EXPECT_EQ(entries[3].path, "A/B/Deep.solvanen8");
    EXPECT_EQ(entries[3].data, QByteArray(3000, 'x'));

    // Unpacked, the folder is the same tree with the same bytes.
    ASSERT_EQ(tcPresetPackage::unpack(pkg, fav, "Live"), tcPresetPackage::PKG_OK);
    for (const QString& rel : tcPresetPackage::files_of(src))
        EXPECT_EQ(read_file(fav + "/Live/" + rel), read_file(src + "/" + rel)) << rel.toStdString();
    // The loop above finds files that are missing or differ; the count finds any that were added.
    EXPECT_EQ(n8test::tree(fav + "/Live").size(),
              n8test::tree(src).size() - 1); // without notes.txt
}

TEST_F(PackageFiles, AnEmptyFolderGivesAHeaderOnlyPackageThatUnpacksToAnEmptyFolder) {
    QDir().mkpath(path("src/Empty"));
    const QString pkg = path("Empty.pkg");
    ASSERT_EQ(tcPresetPackage::build(pkg, path("src/Empty")), tcPresetPackage::PKG_OK);
    // Sixteen bytes and nothing more, so a package without entries has to be accepted by the
    // reader.
    EXPECT_EQ(read_file(pkg), pkg_header());
    ASSERT_EQ(tcPresetPackage::unpack(pkg, fav, "Empty"), tcPresetPackage::PKG_OK);
    EXPECT_TRUE(QFileInfo(fav + "/Empty").isDir());
    EXPECT_TRUE(n8test::tree(fav + "/Empty").isEmpty());
}

TEST_F(PackageFiles, DamagedOrHostilePackagesLeaveNothingBehind) {
    // Two sound entries, placed before the bad one in several cases. A reader that wrote files as
    // it went would leave these two behind.
    const QByteArray good = pkg_entry("One.solvanen8", "1") + pkg_entry("A/Two.solvanen8", "22");
    // 2 + 1022 = 1024 bytes, a path length that must be refused even though its characters are
    // harmless.
    const QByteArray long_path = "A/" + QByteArray(1022, 'p');
    struct tsCase {
        const char* what;
        QByteArray bytes;
        tcPresetPackage::teStatus want;
    };
    // The status tells where reading stopped. A short or foreign file header has its own codes, a
    // wrong marker or a cut entry header (4 of 8 bytes) is a bad entry, and a path or data that
    // ends early is cut short: 16 + 8 + 5 keeps five of the fourteen path bytes. A size of
    // 0xFFFFFFFF with no data behind it must end the same way. The last two cases clash within the
    // tree: a file used as a folder fails on writing, a folder used as a file is refused as a
    // path.
    const std::vector<tsCase> cases = {
        {"15 bytes", pkg_header().left(15), tcPresetPackage::PKG_TOO_SHORT},
        {"wrong signature", pkg_header(0xAABBCCDD) + good, tcPresetPackage::PKG_BAD_SIGNATURE},
        {"third entry's marker", pkg_header() + good + pkg_entry("x.solvanen8", "3", 0xABCE),
         tcPresetPackage::PKG_BAD_ENTRY},
        {"entry header cut", pkg_header() + good + u16(0xABCD) + u16(4),
         tcPresetPackage::PKG_BAD_ENTRY},
        {"parent part", pkg_header() + good + pkg_entry("../../outside/x.solvanen8", "evil"),
         tcPresetPackage::PKG_BAD_PATH},
        {"parent part inside", pkg_header() + pkg_entry("A/../../x", "evil"),
         tcPresetPackage::PKG_BAD_PATH},
        {"bare parent", pkg_header() + pkg_entry("..", "evil"), tcPresetPackage::PKG_BAD_PATH},
        {"absolute path",
         pkg_header() + pkg_entry(QFile::encodeName(QDir(root).filePath("outside/x")), "evil"),
         tcPresetPackage::PKG_BAD_PATH},
        {"drive path", pkg_header() + pkg_entry("C:/x", "evil"), tcPresetPackage::PKG_BAD_PATH},
        {"back-slashes", pkg_header() + pkg_entry("..\\x", "evil"), tcPresetPackage::PKG_BAD_PATH},
        {"empty part", pkg_header() + pkg_entry("A//x", "e"), tcPresetPackage::PKG_BAD_PATH},
        {"dot part", pkg_header() + pkg_entry("./x", "e"), tcPresetPackage::PKG_BAD_PATH},
        {"empty path", pkg_header() + pkg_entry("", "e"), tcPresetPackage::PKG_BAD_PATH},
        {"control character", pkg_header() + pkg_entry("a\nb", "e"), tcPresetPackage::PKG_BAD_PATH},
        {"path of 1024 bytes", pkg_header() + pkg_entry(long_path, "e"),
         tcPresetPackage::PKG_BAD_PATH},
        {"path cut short", (pkg_header() + pkg_entry("Long.solvanen8", "")).left(16 + 8 + 5),
         tcPresetPackage::PKG_CUT_SHORT},
        {"last entry's data cut short",
         pkg_header() + good + pkg_entry("Three.solvanen8", "three").chopped(2),
         tcPresetPackage::PKG_CUT_SHORT},
        {"size past 4 GB of data", pkg_header() + u16(0xABCD) + u16(1) + u32(0xFFFFFFFF) + "x",
         tcPresetPackage::PKG_CUT_SHORT},
        {"a file where a folder must go",
         pkg_header() + pkg_entry("A", "file") + pkg_entry("A/x.solvanen8", "e"),
         tcPresetPackage::PKG_WRITE_FAILED},
        {"a folder where a file must go",
         pkg_header() + pkg_entry("A/x.solvanen8", "e") + pkg_entry("A", "file"),
         tcPresetPackage::PKG_BAD_PATH},
    };
    // Listed before bad.pkg exists, which is why each round removes that file before it compares.
    const QStringList before = n8test::tree(root);
    for (const tsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pkg = path("bad.pkg");
        write_file(pkg, c.bytes);
        QString why;
        EXPECT_EQ(tcPresetPackage::unpack(pkg, fav, "Live", &why), c.want);
        // A status alone is not enough: each refusal must also give a text that can be shown.
        EXPECT_FALSE(why.isEmpty());
        QFile::remove(pkg);
        EXPECT_EQ(n8test::tree(root), before); // no folder, no staging left, nothing outside
        // The in-memory reader (the fuzz target's) agrees, except on what only a disk refuses.
        if (c.want != tcPresetPackage::PKG_WRITE_FAILED &&
            QByteArray(c.what) != "a folder where a file must go") {
            // The entries may be left out with a null pointer when only the status is wanted.
            EXPECT_EQ(tcPresetPackage::read_all(c.bytes, nullptr), c.want);
        }
    }
}

TEST_F(PackageFiles, APackageThatWouldFillTheDiskIsRefusedBeforeAnythingIsWritten) {
    const QString pkg = path("Big.pkg");
    write_file(pkg, pkg_header() + pkg_entry("Big.solvanen8", QByteArray(5000, 'b')));
    const QStringList before = n8test::tree(root);
    QString why;
    // The last argument stands in for the free space on disk: 5000 bytes of data do not fit into
    // 4096.
    EXPECT_EQ(tcPresetPackage::unpack(pkg, fav, "Big", &why, 4096), tcPresetPackage::PKG_NO_SPACE);
    EXPECT_TRUE(why.contains("free disk space")) << why.toStdString();
    EXPECT_EQ(n8test::tree(root), before);
    // With 1 << 20, about a million bytes, the same package unpacks under the same name, so the
    // refusal before it left no folder in the way.
    EXPECT_EQ(tcPresetPackage::unpack(pkg, fav, "Big", &why, 1 << 20), tcPresetPackage::PKG_OK);
}

TEST_F(PackageFiles, AnExistingFolderIsNeverUnpackedInto) {
    write_file(fav + "/Live/Mine.solvanen8", "mine");
    // The package brings a file of the same name with other content, so merging into the folder or
    // replacing it would show in the bytes read back.
    const QString pkg = path("Live.pkg");
    write_file(pkg, pkg_header() + pkg_entry("Mine.solvanen8", "theirs"));
    EXPECT_EQ(tcPresetPackage::unpack(pkg, fav, "Live"), tcPresetPackage::PKG_EXISTS);
    EXPECT_EQ(read_file(fav + "/Live/Mine.solvanen8"), "mine");
}

TEST(PackageNames, BaseNamesCandidatesAndThePackageList) {
    // The base name ends at the first dot, not the last: ".2026" is dropped together with ".pkg".
    EXPECT_EQ(tcPresetPackage::base_name("/x/y/Live.2026.pkg"), "Live");
    const QStringList c = tcPresetPackage::candidates("Live");
    // Nine names at most, and the number shown is the position plus one: c[1] is "Live (2)", c[8]
    // is "Live (9)".
    ASSERT_EQ(c.size(), 9);
    EXPECT_EQ(c[1], "Live (2)");
    EXPECT_EQ(c[8], "Live (9)");
    EXPECT_EQ(tcPresetPackage::with_package({}, "Live"), QStringList{"Live"});
    // Adding a name already in the list changes nothing but drops empty parts. The comparison
    // minds upper and lower case, so "live" and "Live" are two packages.
    EXPECT_EQ(tcPresetPackage::with_package({"A", "", "Live"}, "Live"), (QStringList{"A", "Live"}));
    EXPECT_EQ(tcPresetPackage::with_package({"live"}, "Live"), (QStringList{"live", "Live"}));
}

// The stored package list holds any name, and a list stored the plain way reads as before.
TEST(PackageNames, StoredListHoldsAnyName) {
    // Each name attacks one part of the storing: a separator inside a name, a bare "%", text that
    // already looks like an escape, and blanks at the ends, which plain reading would trim away.
    const QStringList names{"Live;2026",
                            "100%",
                            "%3B",
                            " padded ",
                            "\tTab",
                            "Plain",
                            QString::fromUtf8("Sp\xC3\xA4t\xE2\x80\x83")};
    const QString text = tcPresetPackage::package_list_text(names);
    // Seven names need exactly six separators, so the ";" inside the first name must have been
    // stored in another form.
    EXPECT_EQ(text.count(';'), names.size() - 1) << text.toStdString();
    EXPECT_EQ(tcPresetPackage::package_list_from_text(text), names) << text.toStdString();
    // Empty names are left out on writing, and plain names are stored unchanged.
    EXPECT_EQ(tcPresetPackage::package_list_text({"A", "", "B"}), "A;B");
    // Lists written before: split on ";", empty parts and surrounding blanks ignored.
    EXPECT_EQ(tcPresetPackage::package_list_from_text("Live; Backups;;Live (2) "),
              (QStringList{"Live", "Backups", "Live (2)"}));
    // Empty text means no packages, not a list with one empty name.
    EXPECT_EQ(tcPresetPackage::package_list_from_text(""), QStringList{});
    // A "%" that starts no escape is kept as it is.
    EXPECT_EQ(tcPresetPackage::package_list_from_text("50% off;%zz;%u12"),
              (QStringList{"50% off", "%zz", "%u12"}));
}

// ---- factory packages ------------------------------------------------------------------------

TEST(FactoryPackageText, SlotListsAreRunsOfSortedSlotNumbers) {
    struct tsCase {
        QVector<int> which; // indexes
        const char* text;
        bool plural;
    };
    // Input is indexes from 0, text is slot numbers from 1. 14,6,7,8,10,13 sorts to 6,7,8,10,13,14
    // and reads 7-9,11,14,15: a dash needs a run of three, so a pair stays "14,15". A repeated
    // index counts once, so {4,4} is a single slot and not plural.
    const std::vector<tsCase> cases = {
        {{14, 6, 7, 8, 10, 13}, "7-9,11,14,15", true},
        {{4}, "5", false},
        {{4, 4}, "5", false},
        {{0, 1}, "1,2", true},
        {{159, 157, 158, 0}, "1,158-160", true},
        {{}, "", false},
    };
    for (const tsCase& c : cases) {
        // Starts as the opposite of the expected answer, so the test fails if the function leaves
        // it unset.
        bool plural = !c.plural;
        EXPECT_EQ(tcFactoryPackage::slot_list_text(c.which, &plural), c.text);
        EXPECT_EQ(plural, c.plural) << c.text;
    }
    // Also counted from one: index 6 gives 007, padded to three digits.
    EXPECT_EQ(tcFactoryPackage::reserved_name(6), "Factory Reserved 007");
}

class FactoryEntries : public ::testing::Test {
protected:
    // A package of the given entries (slot, name), each a record with one value moved.
    static QByteArray package(const std::vector<std::pair<int, QByteArray>>& entries) {
        QByteArray out = tcFactoryPackage::header(quint32(entries.size()));
        for (const auto& [slot, name] : entries) {
            SETTINGS rec;
            // The row moved depends on the slot, so records of different entries differ: slot 11
            // moves row 11, slot 159 moves row 159 % 50 = 9. Setting it to its maximum gives a
            // value the tests can name later.
            const PARAM_DEF& row = tcParamTable::presets().row(uint32_t(slot) % 50);
            rec.set(row.id, rec.max(row.id), SRC_QUIET);
            tsPresetSummary s;
            s.set_name(name.constData());
            // The summary carries only a name here. The checksum and map flag found when reading
            // back therefore do not come from this helper.
            out += tcFactoryPackage::entry_bytes(slot, name, s, rec, 1000,
                                                 tcPresetFile::default_key());
        }
        return out;
    }
    static tcFactoryPackage::teEntry read(const QByteArray& bytes, QVector<tsFactoryEntry>* out,
                                          int* failed_at = nullptr) {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        // Must come before read_entries, which goes on where the header ended. This is an EXPECT
        // because an ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(tcFactoryPackage::read_header(b), tcFactoryPackage::HEADER_OK);
        return tcFactoryPackage::read_entries(b, out, tcPresetFile::default_key(), failed_at);
    }
};

TEST_F(FactoryEntries, ThreeEntriesKeepTheirOrderSizesNamesAndValues) {
    const QByteArray bytes = package({{11, "Rock"}, {3, "Jazz Natural"}, {159, "Last"}});
    QVector<tsFactoryEntry> entries;
    ASSERT_EQ(read(bytes, &entries), tcFactoryPackage::ENTRY_OK);
    ASSERT_EQ(entries.size(), 3);
    // 20 + 3 x (12 + n + d), with the count in the header.
    int expected = 20;
    for (const tsFactoryEntry& e : entries) {
        SETTINGS rec;
        rec.assign(*e.record);
        // The same variant and the same 1000 as in package(), so that the bytes made here are
        // comparable in size with those in the file.
        const QByteArray data =
            tcPresetFile::to_bytes(e.summary, rec, tcPresetFile::VARIANT_PACKAGE_ENTRY, 1000);
        expected += 12 + e.name.size() + data.size();
    }
    EXPECT_EQ(bytes.size(), expected);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 12), 3u);
    EXPECT_EQ(entries[0].slot, 11);
    EXPECT_EQ(entries[1].name, "Jazz Natural");
    EXPECT_EQ(entries[2].slot, 159);
    const PARAM_DEF& row = tcParamTable::presets().row(11);
    // Slot 11 had row 11 set to its maximum, so the value itself survived the way through the
    // file, not just the name.
    EXPECT_EQ(entries[0].record->current(row.id), entries[0].record->max(row.id));
    EXPECT_EQ(entries[0].summary.normal_crc, entries[0].record->crcs().normal.crc);
    EXPECT_EQ(entries[0].summary.map_flag, tsPresetSummary::MAP_FACTORY);

    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    // Takes the device from its very start and reads the header itself, unlike read_entries. The
    // slots come in file order, not sorted.
    EXPECT_EQ(tcFactoryPackage::list_slots(b), (QVector<int>{11, 3, 159}));
}

TEST_F(FactoryEntries, DamagedEntriesAreRefusedWhole) {
    const QByteArray two = package({{1, "One"}, {2, "Two"}});
    // Third entry carrying the text format's signature.
    QByteArray text_entry;
    {
        const QByteArray name = "Three";
        const QByteArray data = "N6 PRESET FILE:Three:\n";
        // The 12-byte entry header has slot index 3 at byte 8; name and data follow as one flipped
        // run.
        text_entry = u16(0xACEF) + u16(name.size()) + u32(quint32(data.size())) + u16(3) + u16(0) +
                     inverted(name + data);
    }
    QByteArray slot_high = package({{5, "High"}});
    // The slot index lies 8 bytes into the entry, after the 20-byte file header. 159 is accepted
    // in the test above, so 160 is the first index past the end.
    slot_high[20 + 8] = char(160); // slot index 160, little-endian
    slot_high[20 + 9] = 0;
    QByteArray marker = package({{5, "Marker"}});
    marker[20] = 0;
    struct tsCase {
        const char* what;
        QByteArray bytes;
        tcFactoryPackage::teEntry want;
        int at;
    };
    // The last number is the entry that failed, counted from one. The header of two counts only
    // two entries, yet a bad third one is still found, so reading does not stop at that count.
    // Eleven bytes are one less than an entry header and give ENTRY_SHORT; a whole header with a
    // byte of data missing gives ENTRY_CUT_SHORT.
    const std::vector<tsCase> cases = {
        {"text-format third entry", two + text_entry, tcFactoryPackage::ENTRY_NOT_PRESET, 3},
        {"slot index 160", slot_high, tcFactoryPackage::ENTRY_BAD_SLOT, 1},
        {"wrong marker", marker, tcFactoryPackage::ENTRY_BAD_MARKER, 1},
        {"header of 11 bytes", two + text_entry.left(11), tcFactoryPackage::ENTRY_SHORT, 3},
        {"last entry cut short", two.chopped(1), tcFactoryPackage::ENTRY_CUT_SHORT, 2},
    };
    for (const tsCase& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<tsFactoryEntry> entries;
        int at = 0;
        EXPECT_EQ(read(c.bytes, &entries, &at), c.want);
        EXPECT_EQ(at, c.at);
    }
}

TEST(FactoryHeader, ShortAndForeignHeaders) {
    QBuffer b;
    // 19 of the 20 bytes, so the length fails before the signature can matter.
    b.setData(tcFactoryPackage::header(0).left(19));
    b.open(QIODevice::ReadOnly);
    EXPECT_EQ(tcFactoryPackage::read_header(b), tcFactoryPackage::HEADER_SHORT);
    QBuffer c;
    // 16 + 8 = 24 bytes, long enough to pass the length check, so the foreign signature is what
    // gets refused.
    c.setData(pkg_header() + QByteArray(8, 0));
    c.open(QIODevice::ReadOnly);
    EXPECT_EQ(tcFactoryPackage::read_header(c), tcFactoryPackage::HEADER_BAD_SIGNATURE);
    QBuffer d;
    // A good header followed by the two bytes of an entry marker and no more. list_slots reports
    // no status, so the broken entry simply yields no slot.
    d.setData(tcFactoryPackage::header(0) + "\xEF\xAC");
    d.open(QIODevice::ReadOnly);
    EXPECT_TRUE(tcFactoryPackage::list_slots(d).isEmpty());
}
} // namespace
