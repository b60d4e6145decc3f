#include "tcSkinPkg.h"

#include "n8test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct tsEntry {
    QByteArray name; // as stored, terminator included when wanted
    QByteArray data;
    qint64 declared = -1; // data length written in the header; -1: data.size()
};

void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray package(const std::vector<tsEntry>& entries) {
    QByteArray b("SKIN");
    b.append(12, '\x5A');
    for (const tsEntry& e : entries) {
        put16(b, 0x1234);
        put16(b, e.name.size());
        put32(b, quint32(e.declared < 0 ? e.data.size() : e.declared));
        b.append(e.name).append(e.data);
    }
    return b;
}

QByteArray z(const char* name) {
    return QByteArray(name, int(qstrlen(name)) + 1);
}

class SkinPkgTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString target() const { return root.filePath("target"); }
    QString file() const { return root.filePath("pkg.skin"); }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(target())); }
    int unpack(const QByteArray& bytes) {
        EXPECT_TRUE(n8test::write_file(file(), bytes));
        return pkg.unpack(file(), target());
    }
    tcSkinPkg pkg;
};

TEST_F(SkinPkgTest, PackerNameIsTheOneTheAppLooksFor) {
#ifdef Q_OS_WIN
    EXPECT_EQ(tcSkinPkg::skinpacker_exe_name(), "DoruDezaradu_Q5_2_1.exe");
#else
    EXPECT_EQ(tcSkinPkg::skinpacker_exe_name(), "DoruDezaradu_Q5_2_1");
#endif
}

TEST_F(SkinPkgTest, FailuresCarryTheirTexts) {
    EXPECT_EQ(pkg.unpack(file(), root.filePath("no-such-folder")), -1);
    EXPECT_EQ(pkg.error_text(), "Failed attempting to create temporary skin directory");
    EXPECT_EQ(pkg.unpack(file(), target()), -1);
    EXPECT_EQ(pkg.error_text(), QString("Failed attempting to open skin \"%1\":\"pkg.skin\"")
                                    .arg(QDir(root.path()).absolutePath()));
    EXPECT_EQ(unpack("SKIN123456"), -1);
    EXPECT_EQ(pkg.error_text(), "Failed attempting to read header of skin \"pkg.skin\"");
    QByteArray bad = package({{z("a"), "x"}});
    bad[0] = 'X';
    EXPECT_EQ(unpack(bad), -1);
    EXPECT_EQ(pkg.error_text(), "Failed attempting to parse header of skin \"pkg.skin\"");
    EXPECT_TRUE(n8test::tree(target()).isEmpty());
    // A success clears the last error.
    EXPECT_EQ(unpack(package({})), 0);
    EXPECT_EQ(pkg.error_text(), "");
}

// Names that are not plain file names are passed over with their data; the entries around
// them are written and nothing lands outside the target folder.
TEST_F(SkinPkgTest, OnlyPlainNamesAreWrittenInsideTheTarget) {
    const struct {
        const char* what;
        QByteArray name;
    } cases[] = {
        {"parent", z("../evil")},
        {"parent only", z("..")},
        {"dot", z(".")},
        {"slash", z("sub/evil")},
        {"backslash", z("..\\evil")},
        {"absolute", z("/tmp/evil")},
        {"drive", z("C:evil")},
        {"no terminator", QByteArray("evil")},
        {"zero inside", QByteArray("ev\0il\0", 6)},
        {"empty", z("")},
        {"no name at all", QByteArray()},
        {"65535 bytes", QByteArray(65534, 'e') + '\0'},
        {"256 bytes", QByteArray(256, 'e') + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(target()).removeRecursively();
        QDir().mkpath(target());
        const QByteArray bytes =
            package({{z("first.txt"), "1"}, {c.name, "EVIL"}, {z("last.txt"), "22"}});
        EXPECT_EQ(unpack(bytes), 0);
        EXPECT_EQ(n8test::tree(target()), QStringList({"first.txt", "last.txt"}));
        EXPECT_EQ(n8test::tree(root.path()),
                  QStringList({"pkg.skin", "target", "target/first.txt", "target/last.txt"}));
        EXPECT_EQ(n8test::read_file(QDir(target()).filePath("last.txt")), "22");
        EXPECT_EQ(pkg.skipped().size(), 1) << pkg.skipped().join('\n').toStdString();
    }
    // The longest name accepted is written.
    const QByteArray longest(tcSkinPkg::max_name_bytes, 'n');
    EXPECT_EQ(unpack(package({{longest + '\0', "L"}})), 0);
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath(QString::fromLatin1(longest))), "L");
}

TEST_F(SkinPkgTest, ShortEndsEmptyPackagesAndManyEntries) {
    // The last entry cut short: its file holds the bytes that were there.
    QByteArray cut = package({{z("a.png"), "AAAA"}, {z("b.png"), "BBBBBBBB"}});
    cut.chop(3);
    EXPECT_EQ(unpack(cut), 0);
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath("b.png")), "BBBBB");
    // A data length far past the end of the file.
    EXPECT_EQ(unpack(package({{z("c.png"), "CC", 0xFFFFFFFFll}})), 0);
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath("c.png")), "CC");
    // A name cut short writes nothing; an entry header cut short ends the unpack quietly.
    QDir(target()).removeRecursively();
    QDir().mkpath(target());
    QByteArray name_cut = package({{z("d.png"), "D"}, {z("long_name.png"), ""}});
    name_cut.chop(5);
    EXPECT_EQ(unpack(name_cut), 0);
    EXPECT_EQ(n8test::tree(target()), QStringList({"d.png"}));
    EXPECT_EQ(unpack(package({{z("e.png"), "E"}}) + "\x01\x02\x03"), 0);
    EXPECT_EQ(n8test::tree(target()), QStringList({"d.png", "e.png"}));
    // No entries: success and nothing written.
    QDir(target()).removeRecursively();
    QDir().mkpath(target());
    EXPECT_EQ(unpack(package({})), 0);
    EXPECT_TRUE(n8test::tree(target()).isEmpty());
    // 10,000 entries, every one written.
    std::vector<tsEntry> many;
    for (int i = 0; i < 10000; ++i)
        many.push_back({z(qPrintable(QString("f%1").arg(i))), QByteArray::number(i)});
    EXPECT_EQ(unpack(package(many)), 0);
    EXPECT_EQ(n8test::tree(target()).size(), 10000);
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath("f9999")), "9999");
}

TEST_F(SkinPkgTest, UnpackOverwritesSameNamesKeepsOthersAndNeverFollowsLinks) {
    const QDir t(target());
    n8test::write_file(t.filePath("skin.xml"), "old and much longer");
    n8test::write_file(t.filePath("keep.png"), "kept");
    const QString outside = root.filePath("outside.txt");
    n8test::write_file(outside, "outside");
    ASSERT_TRUE(QFile::link(outside, t.filePath("link.txt")));
    EXPECT_EQ(unpack(package({{z("skin.xml"), "new"}, {z("link.txt"), "through the link"}})), 0);
    EXPECT_EQ(n8test::read_file(t.filePath("skin.xml")), "new");
    EXPECT_EQ(n8test::read_file(t.filePath("keep.png")), "kept");
    EXPECT_EQ(n8test::read_file(outside), "outside");
    EXPECT_EQ(pkg.skipped().size(), 1);
}

TEST_F(SkinPkgTest, TempFolderIsMadeAndRemovedWithItsFiles) {
    const QString temp = pkg.make_temp_folder(root.path());
    EXPECT_EQ(temp, root.filePath("SkinTemp"));
    EXPECT_EQ(pkg.temp_folder(), temp);
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_EQ(pkg.unpack(file(), temp), -1); // no package yet; the folder is still usable
    EXPECT_EQ(unpack(package({{z("a"), "1"}, {z("b"), "2"}})), 0);
    EXPECT_EQ(pkg.unpack(file(), temp), 0);
    EXPECT_EQ(pkg.make_temp_folder(root.path()), temp); // an existing folder is reused
    pkg.remove_temp_folder();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(pkg.temp_folder(), "");
    EXPECT_EQ(pkg.make_temp_folder(file()), ""); // a file where the base folder should be
}

// No folder is emptied or written through a link: a linked "SkinTemp" gives way to a fresh
// folder, and a target that is a link is refused.
TEST_F(SkinPkgTest, LinkedFoldersAreNeverEmptiedOrWritten) {
    const QDir elsewhere(root.filePath("elsewhere"));
    ASSERT_TRUE(elsewhere.mkpath("."));
    ASSERT_TRUE(n8test::write_file(elsewhere.filePath("precious.txt"), "mine"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath("SkinTemp")));
    const QString temp = pkg.make_temp_folder(root.path());
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_NE(temp, root.filePath("SkinTemp"));
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith("SkinTemp-"));
    EXPECT_FALSE(QFileInfo(temp).isSymLink());
    EXPECT_TRUE(pkg.temp_notice().contains("is a link")) << pkg.temp_notice().toStdString();
    EXPECT_EQ(unpack(package({{z("skin.xml"), "new"}})), 0);
    EXPECT_EQ(pkg.unpack_cached(file(), temp), 0);
    EXPECT_EQ(n8test::read_file(QDir(temp).filePath("skin.xml")), "new");
    pkg.remove_temp_folder();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(n8test::tree(elsewhere.path()), QStringList{"precious.txt"});

    // A target that is a link: refused by each unpack, nothing emptied or written.
    const QString linked = root.filePath("linked");
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));
    EXPECT_EQ(pkg.unpack(file(), linked), -1);
    EXPECT_TRUE(pkg.error_text().contains("is a link")) << pkg.error_text().toStdString();
    EXPECT_EQ(pkg.unpack_cached(file(), linked), -1);
    EXPECT_EQ(n8test::tree(elsewhere.path()), QStringList{"precious.txt"});

    // A plain folder again: used as before.
    ASSERT_TRUE(QFile::remove(root.filePath("SkinTemp")));
    EXPECT_EQ(pkg.make_temp_folder(root.path()), root.filePath("SkinTemp"));
    EXPECT_EQ(pkg.temp_notice(), "");
}

// An unpacked copy is used again only while it still matches its package; anything else
// empties the folder and unpacks afresh. A marker file that only the first unpack could not
// have removed tells a reuse from a fresh unpack.
TEST_F(SkinPkgTest, CachedUnpackReusesOnlyAMatchingIntactCopy) {
    const QDir t(target());
    const QByteArray first =
        package({{z("skin.xml"), "<skin/>"}, {z("a.png"), "AAAA"}, {z("../up"), "never"}});
    const struct {
        const char* what;
        std::function<void()> change;
        bool reused;
    } cases[] = {
        {"nothing changed", [] {}, true},
        {"same size, other bytes",
         [&] {
             QByteArray other = first;
             other.replace("AAAA", "BBBB");
             ASSERT_TRUE(n8test::write_file(file(), other));
         },
         false},
        {"an unpacked file cut short", [&] { n8test::write_file(t.filePath("a.png"), "A"); },
         false},
        {"an unpacked file gone", [&] { QFile::remove(t.filePath("skin.xml")); }, false},
        {"the stamp gone", [&] { QFile::remove(tcSkinPkg::stamp_path(target())); }, false},
        {"the stamp garbled",
         [&] { n8test::write_file(tcSkinPkg::stamp_path(target()), "package 1 2 3\nfile x"); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(n8test::write_file(file(), first));
        ASSERT_EQ(pkg.unpack_cached(file(), target()), 0);
        ASSERT_TRUE(n8test::write_file(t.filePath("marker"), "m"));
        c.change();
        ASSERT_EQ(pkg.unpack_cached(file(), target()), 0);
        EXPECT_EQ(QFileInfo::exists(t.filePath("marker")), c.reused);
        // Either way the folder holds what the package holds, and the skipped entry is
        // reported again.
        EXPECT_EQ(n8test::read_file(t.filePath("skin.xml")), "<skin/>");
        EXPECT_EQ(pkg.skipped().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(root.filePath("up")));
    }
    // The stamp lives beside the folder, so no entry of a package can overwrite it.
    EXPECT_EQ(tcSkinPkg::stamp_path(target()), target() + ".stamp");
    EXPECT_FALSE(n8test::tree(target()).contains("target.stamp"));
}

TEST_F(SkinPkgTest, CachedUnpackFailsWithTheTextsOfAPlainUnpack) {
    ASSERT_TRUE(n8test::write_file(file(), package({{z("a"), "1"}})));
    ASSERT_EQ(pkg.unpack_cached(file(), target()), 0);
    const struct {
        QByteArray bytes; // empty: no package file at all
        QString folder;
        QString error;
    } cases[] = {
        {"SKIN", target(), "Failed attempting to read header of skin \"pkg.skin\""},
        {"NOPE" + QByteArray(12, '\0'), target(),
         "Failed attempting to parse header of skin \"pkg.skin\""},
        {package({}), root.filePath("no-such-folder"),
         "Failed attempting to create temporary skin directory"},
        {QByteArray(), target(),
         QString("Failed attempting to open skin \"%1\":\"pkg.skin\"").arg(root.path())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        QFile::remove(file());
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(n8test::write_file(file(), c.bytes));
        }
        EXPECT_EQ(pkg.unpack_cached(file(), c.folder), -1);
        EXPECT_EQ(pkg.error_text(), c.error);
    }
    // A failed unpack leaves no stamp behind that a later call could trust.
    EXPECT_FALSE(QFileInfo::exists(tcSkinPkg::stamp_path(target())));
}

class SkinPackerTest : public SkinPkgTest {
protected:
    void SetUp() override {
        SkinPkgTest::SetUp();
        pkg.set_packer_folder(QStringLiteral(N8_SKINPACKER_DIR));
        pkg.set_results_folder(root.path());
        ASSERT_TRUE(pkg.packer_exists());
    }
};

TEST_F(SkinPackerTest, PackThenUnpackGivesBackEveryByte) {
    const QDir src(root.filePath("gp_skins/mine"));
    ASSERT_TRUE(src.mkpath("."));
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7));
    n8test::write_file(src.filePath("skin.xml"), "<skin/>");
    n8test::write_file(src.filePath("knob.png"), binary);
    n8test::write_file(src.filePath("empty.txt"), "");
    // Shared images two levels up go into the package beside the skin's own files.
    ASSERT_TRUE(QDir(root.path()).mkpath("skin_images"));
    n8test::write_file(root.filePath("skin_images/shared.png"), "shared");
    ASSERT_EQ(pkg.pack(src.path(), file()), 0) << pkg.error_text().toStdString();
    ASSERT_EQ(pkg.unpack(file(), target()), 0);
    EXPECT_TRUE(pkg.skipped().isEmpty());
    EXPECT_EQ(n8test::tree(target()),
              QStringList({"empty.txt", "knob.png", "shared.png", "skin.xml"}));
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath("knob.png")), binary);
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath("skin.xml")), "<skin/>");
    EXPECT_EQ(n8test::read_file(QDir(target()).filePath("shared.png")), "shared");
    EXPECT_TRUE(QFileInfo::exists(pkg.results_path()));
}

TEST_F(SkinPackerTest, NestedFoldersAndMissingPackerFail) {
    const QDir src(root.filePath("nested"));
    ASSERT_TRUE(src.mkpath("images"));
    n8test::write_file(src.filePath("skin.xml"), "<skin/>");
    EXPECT_EQ(pkg.pack(src.path(), file()), -1);
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_TRUE(n8test::read_file(pkg.results_path()).contains("sub-folder \"images\""));
    EXPECT_EQ(pkg.pack(root.filePath("missing"), file()), -1);
    pkg.set_packer_folder(root.path());
    EXPECT_FALSE(pkg.packer_exists());
    EXPECT_EQ(pkg.pack(src.path(), file()), -1);
}

} // namespace
