/*
 * Runs the device list over real .cfg files in a scratch folder and judges it by its return codes,
 * by its records in memory and by the files left on disk. A test usually writes files first, loads
 * a list over the maps folder, changes something through add, update, remove or select, and then
 * reads the result back. Reading back is often done with a second list, since that one can only
 * know what reached the disk. Refusals matter as much as successes here: after one, the tests
 * check that neither the folder nor the list has changed.
 */
#include "tcDeviceList.h"
#include "tcXmlIni.h"

#include "n8test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A "maps" folder inside a scratch folder, so that escapes from it can be seen.
class DeviceListTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on without its folder.
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        m_maps = m_tmp.filePath("maps");
        ASSERT_TRUE(QDir().mkpath(m_maps));
    }
    // Builds the path only; nothing is created or checked, and the caller gives the extension
    // itself.
    QString maps_file(const QString& name) const { return QDir(m_maps).filePath(name); }
    // Callers load right after this returns, so the values must be on disk once ini has gone out
    // of scope. No port key is written, which the port test relies on for its file without one.
    void write_cfg(const QString& name, const QString& ip, int type, int ucrc = 0, int uflg = 0) {
        tcXmlIni ini(maps_file(name + ".cfg"));
        ini.set_text("Device", "IPAddr", ip);
        ini.set_int("Device", "type", type);
        ini.set_int("Access", "ucrc", ucrc);
        ini.set_int("Access", "uflg", uflg);
    }
    // Sorted by name, so comparisons do not depend on the order in which the file system lists
    // entries. Folders are left out.
    QStringList files() const {
        return QDir(m_maps).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Keeps the list's own order, so a comparison with it also checks the order in which devices
    // are held.
    QStringList names(const tcDeviceList& list) const {
        QStringList out;
        for (const auto& rec : list.devices())
            out << rec->name;
        return out;
    }

    // Deletes the folder with all its contents when the fixture goes. gtest builds a new fixture
    // for each test, so no files pass from one test to the next.
    QTemporaryDir m_tmp;
    QString m_maps;
};

// Only name and address are set; the other members keep the defaults of tsDevice. Tests keep the
// result in a variable because add changes the record it is given: it may cut the name and it
// fills in the file path.
tsDevice device(const QString& name, const QString& ip = "10.0.0.1") {
    tsDevice rec;
    rec.name = name;
    rec.ip_addr = ip;
    return rec;
}

} // namespace

// Four entries lie in the folder but two devices are expected: notes.txt fails on its extension,
// and folder.cfg has the right one but is a folder.
TEST_F(DeviceListTest, EachCfgFileIsOneDeviceNamedAfterIt) {
    write_cfg("studio A", "10.0.0.5", 3, -12345, 7);
    write_cfg("studio B", "10.0.0.6", 4);
    n8test::write_file(maps_file("notes.txt"), "not a device");
    ASSERT_TRUE(QDir().mkpath(maps_file("folder.cfg")));

    tcDeviceList list(m_maps);
    EXPECT_EQ(list.load(), 2);
    EXPECT_EQ(names(list), QStringList({"studio A", "studio B"}));
    const tsDevice* a = list.find("studio A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ip_addr, "10.0.0.5");
    EXPECT_EQ(a->type, 3);
    // A negative value shows that the sign survives the way through the file.
    EXPECT_EQ(a->ucrc, -12345);
    EXPECT_EQ(a->uflg, 7);
    EXPECT_EQ(a->file, maps_file("studio A.cfg"));
    EXPECT_EQ(list.find("studio a"), nullptr); // exact match only
    // Loading alone selects nothing; that takes a call of select.
    EXPECT_EQ(list.selected(), nullptr);
}

// A file that cannot be read or parsed in full still counts as a device, with defaults for
// whatever it did not yield.
TEST_F(DeviceListTest, UnreadableOrPartialFilesGiveDefaults) {
    n8test::write_file(maps_file("broken.cfg"), "<INI><Device IPAddr=\"10.1.1.1\"");
    n8test::write_file(maps_file("empty.cfg"), "");
    n8test::write_file(maps_file("partial.cfg"), "<INI><Device type=\"9\"/></INI>");
    n8test::write_file(maps_file("locked.cfg"), "<INI><Device IPAddr=\"10.2.2.2\"/></INI>");
    QFile::setPermissions(maps_file("locked.cfg"), QFileDevice::Permissions());
    const bool can_lock = !QFile(maps_file("locked.cfg")).open(QIODevice::ReadOnly); // not root

    tcDeviceList list(m_maps);
    EXPECT_EQ(list.load(), 4);
    for (const char* name : {"empty", "partial", "locked"}) {
        if (QString(name) == "locked" && !can_lock)
            continue;
        const tsDevice* rec = list.find(name);
        ASSERT_NE(rec, nullptr) << name;
        EXPECT_EQ(rec->ip_addr, "0.0.0.0") << name;
        EXPECT_EQ(rec->ucrc, 0) << name;
        EXPECT_EQ(rec->uflg, 0) << name;
    }
    // Defaults fill in key by key: this file has a type but no address, so it keeps its 9 beside
    // the default 0.0.0.0.
    EXPECT_EQ(list.find("partial")->type, 9);
    EXPECT_EQ(list.find("empty")->type, tsDevice::DEFAULT_TYPE);
    // A malformed file keeps whatever was read before the fault.
    ASSERT_NE(list.find("broken"), nullptr);
    // Only the type is checked, because the file never names one. Its address stands in a tag that
    // is never closed, so the test does not settle what becomes of it.
    EXPECT_EQ(list.find("broken")->type, tsDevice::DEFAULT_TYPE);
}

TEST_F(DeviceListTest, LongStoredNameIsCutButKeepsItsFile) {
    // Five characters over the stored length of 40, so the name in the list and the name of the
    // file differ from here on.
    const QString long_name = QString(45, 'x');
    write_cfg(long_name, "10.0.0.9", 2);
    tcDeviceList list(m_maps);
    ASSERT_EQ(list.load(), 1);
    const tsDevice* rec = list.devices().front().get();
    EXPECT_EQ(rec->name, QString(40, 'x'));
    EXPECT_EQ(rec->ip_addr, "10.0.0.9");

    // Saving writes back to the file it came from, not a second file under the cut name.
    tsDevice values = *rec;
    // The change is made on a copy; update is what carries it into the list and onto the disk.
    values.ip_addr = "10.0.0.10";
    EXPECT_EQ(list.update(rec->name, values), tcDeviceList::DEV_OK);
    EXPECT_EQ(files(), QStringList({long_name + ".cfg"}));
    tcDeviceList again(m_maps);
    again.load();
    EXPECT_EQ(again.find(QString(40, 'x'))->ip_addr, "10.0.0.10");
}

TEST_F(DeviceListTest, AddWritesAtOnceAndSurvivesReload) {
    tcDeviceList list(m_maps);
    list.load();
    tsDevice rec = device("Main Studio", "192.168.1.20");
    rec.type = 5;
    // This value uses the high bits of a positive int and the -1 below sets every bit, so together
    // they show that nothing is narrowed or clipped in the file.
    rec.ucrc = 0x7ABCDEF0;
    rec.uflg = -1;
    ASSERT_EQ(list.add(rec), tcDeviceList::DEV_OK);
    EXPECT_EQ(rec.file, maps_file("Main Studio.cfg"));
    EXPECT_TRUE(QFileInfo::exists(rec.file));
    // The access values are the owner's alone.
    EXPECT_EQ(QFile(rec.file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    tcDeviceList again(m_maps);
    ASSERT_EQ(again.load(), 1);
    const tsDevice* back = again.find("Main Studio");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ip_addr, "192.168.1.20");
    EXPECT_EQ(back->type, 5);
    EXPECT_EQ(back->ucrc, 0x7ABCDEF0);
    EXPECT_EQ(back->uflg, -1);
}

// Here the name is cut before the file name is made from it, so both have 40 characters. A long
// name that came from a loaded file differs: there the file keeps its full name.
TEST_F(DeviceListTest, AddCutsLongNamesToTheStoredName) {
    tcDeviceList list(m_maps);
    tsDevice rec = device(QString(41, 'n'));
    ASSERT_EQ(list.add(rec), tcDeviceList::DEV_OK);
    EXPECT_EQ(rec.name, QString(40, 'n'));
    EXPECT_NE(list.find(QString(40, 'n')), nullptr);
    EXPECT_EQ(files(), QStringList({QString(40, 'n') + ".cfg"}));
}

// A device name becomes a file name: nothing may be written outside the device folder, nor
// over another device's file.
TEST_F(DeviceListTest, NamesThatAreNoSafeFileNamesAreRefused) {
    // The one device already present serves twice: as the name that is taken and as the device
    // that the loop tries to rename.
    write_cfg("Studio", "10.0.0.1", 1);
    // Lies exactly where "../outside" would lead from the maps folder, so a write that escapes
    // would change its contents.
    n8test::write_file(m_tmp.filePath("outside.cfg"), "<INI/>");
    tcDeviceList list(m_maps);
    list.load();

    struct Case {
        const char* name;
        int result;
    };
    // Together the rows allow ASCII letters, digits, blanks and underscores, but not a name of
    // blanks alone. NUL and com1 use allowed characters, yet Windows reserves them as device names
    // in either case.
    const std::vector<Case> cases = {
        {"", tcDeviceList::DEV_BAD_NAME},
        {"   ", tcDeviceList::DEV_BAD_NAME},
        {"../outside", tcDeviceList::DEV_BAD_NAME},
        {"..", tcDeviceList::DEV_BAD_NAME},
        {"a/b", tcDeviceList::DEV_BAD_NAME},
        {"/tmp/x", tcDeviceList::DEV_BAD_NAME},
        {"a\\b", tcDeviceList::DEV_BAD_NAME},
        {"back`tick", tcDeviceList::DEV_BAD_NAME}, // the range A-z would admit [\]^_`
        {"caret^", tcDeviceList::DEV_BAD_NAME},
        {"br[ack]et", tcDeviceList::DEV_BAD_NAME},
        {"dot.name", tcDeviceList::DEV_BAD_NAME},
        {"colon:", tcDeviceList::DEV_BAD_NAME},
        {"tab\tname", tcDeviceList::DEV_BAD_NAME},
        {"Stüdio", tcDeviceList::DEV_BAD_NAME},
        {"NUL", tcDeviceList::DEV_BAD_NAME},
        {"com1", tcDeviceList::DEV_BAD_NAME},
        {"Studio", tcDeviceList::DEV_NAME_TAKEN},
        {"STUDIO", tcDeviceList::DEV_NAME_TAKEN}, // one file on a case-blind file system
    };
    for (const Case& c : cases) {
        tsDevice rec = device(QString::fromUtf8(c.name));
        EXPECT_EQ(list.add(rec), c.result) << c.name;
        // The two taken names are left out of the rename, since both are spellings of the name
        // Studio already has and would not clash with another device.
        if (c.result == tcDeviceList::DEV_BAD_NAME) { // nor may a rename take it
            EXPECT_EQ(list.update("Studio", rec), c.result) << c.name;
        }
    }
    // A refused name leaves no record behind, unlike a failed write, after which the new device
    // stays in the list.
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(files(), QStringList({"Studio.cfg"}));
    EXPECT_EQ(n8test::read_file(m_tmp.filePath("outside.cfg")), QByteArray("<INI/>"));
    // The whole scratch folder is compared, so a stray file beside maps shows up under whatever
    // name it was written.
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"maps", "outside.cfg"}));

    for (const char* ok : {"studio_2", " lead", "A z 0 9 _"})
        EXPECT_TRUE(tcDeviceList::is_valid_name(ok)) << ok;
}

TEST_F(DeviceListTest, AddNeverWritesThroughALinkOrOverAnUnlistedFile) {
    // The link in maps leads to this file outside it. Opening linked.cfg for writing would follow
    // the link and replace "keep".
    const QString target = m_tmp.filePath("target.txt");
    n8test::write_file(target, "keep");
    ASSERT_TRUE(QFile::link(target, maps_file("linked.cfg")));
    tcDeviceList list(m_maps);
    EXPECT_EQ(list.load(), 0); // links are not device files
    tsDevice rec = device("linked");
    // The load skipped the link, so the list holds no such name; the refusal has to come from what
    // is on the disk.
    EXPECT_EQ(list.add(rec), tcDeviceList::DEV_NAME_TAKEN);
    // A file written by someone else since the load.
    write_cfg("late", "10.9.9.9", 1);
    tsDevice late = device("late");
    EXPECT_EQ(list.add(late), tcDeviceList::DEV_NAME_TAKEN);
    EXPECT_EQ(n8test::read_file(target), QByteArray("keep"));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(DeviceListTest, SelectReportsTheProcessorType) {
    write_cfg("studio A", "10.0.0.5", 3);
    write_cfg("studio B", "10.0.0.6", 4);
    tcDeviceList list(m_maps);
    std::vector<int> types;
    // The sink takes types by reference, so types has to outlive any call the list makes to it.
    list.set_type_sink([&](int type) { types.push_back(type); });
    list.load();
    // Drops whatever loading may have reported, so that only the calls of select are counted
    // below.
    types.clear();

    EXPECT_EQ(list.select("studio B"), list.find("studio B"));
    EXPECT_EQ(list.selected_type(), 4);
    EXPECT_EQ(list.select("studio A")->ip_addr, "10.0.0.5");
    // An unknown name clears the selection instead of keeping studio A, and so reports the default
    // type.
    EXPECT_EQ(list.select("nobody"), nullptr);
    EXPECT_EQ(list.selected(), nullptr);
    EXPECT_EQ(list.selected_type(), tsDevice::DEFAULT_TYPE);
    // One report for each select, in order: studio B gives 4, studio A gives 3, and the unknown
    // name gives the default.
    EXPECT_EQ(types, std::vector<int>({4, 3, tsDevice::DEFAULT_TYPE}));
}

TEST_F(DeviceListTest, DeletingTheSelectedDeviceRemovesItsFileAndTheSelection) {
    write_cfg("studio A", "10.0.0.5", 3);
    write_cfg("studio B", "10.0.0.6", 4);
    tcDeviceList list(m_maps);
    // A value that no device here has, so a sink that is never called cannot pass for one that
    // was.
    int last_type = -99;
    list.set_type_sink([&](int type) { last_type = type; });
    list.load();
    list.select("studio A");
    ASSERT_EQ(last_type, 3);

    // Deleting another device leaves the selection alone.
    EXPECT_EQ(list.remove("studio B"), tcDeviceList::DEV_OK);
    // Compares pointers, not names: the selection must still be the record the list holds after
    // its neighbour is gone.
    EXPECT_EQ(list.selected(), list.find("studio A"));
    EXPECT_EQ(files(), QStringList({"studio A.cfg"}));

    EXPECT_EQ(list.remove("studio A"), tcDeviceList::DEV_OK);
    EXPECT_EQ(list.selected(), nullptr);
    EXPECT_EQ(last_type, tsDevice::DEFAULT_TYPE);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(files().isEmpty());
    // The first removal took the record too, so a second one finds nothing to delete.
    EXPECT_EQ(list.remove("studio A"), tcDeviceList::DEV_NOT_FOUND);
}

// Failures that permissions would give are made with folders, so that they show as root too.
TEST_F(DeviceListTest, FailuresOnDiskAreReportedNotHidden) {
    write_cfg("studio A", "10.0.0.5", 3);
    tcDeviceList list(m_maps);
    list.load();
    list.select("studio A");
    // The file has become a folder that cannot simply be deleted.
    ASSERT_TRUE(QFile::remove(maps_file("studio A.cfg")));
    // A file inside makes the folder non-empty, so neither deleting it as a file nor removing it
    // as an empty folder can succeed.
    ASSERT_TRUE(n8test::write_file(maps_file("studio A.cfg/inside"), "x"));
    EXPECT_EQ(list.remove("studio A"), tcDeviceList::DEV_REMOVE_FAILED);
    // The record stays when its file could not be removed, and so does the selection; otherwise
    // the device would vanish now and could return with the next load.
    EXPECT_NE(list.find("studio A"), nullptr);
    EXPECT_EQ(list.selected(), list.find("studio A"));

    // The device folder has become a file: nothing can be written.
    ASSERT_TRUE(QDir(m_maps).removeRecursively());
    // With a plain file where the folder was, no path below it can be created, whoever runs the
    // test.
    ASSERT_TRUE(n8test::write_file(m_maps, "not a folder"));
    tsDevice rec = device("new one");
    EXPECT_EQ(list.add(rec), tcDeviceList::DEV_WRITE_FAILED);
    EXPECT_NE(list.find("new one"), nullptr); // still usable for this run
    tsDevice values = *list.find("studio A");
    values.ip_addr = "10.0.0.99";
    // The name is unchanged, so this is a plain save; the next update fails in the same way on the
    // path that also renames.
    EXPECT_EQ(list.update("studio A", values), tcDeviceList::DEV_WRITE_FAILED);
    values.name = "renamed";
    EXPECT_EQ(list.update("studio A", values), tcDeviceList::DEV_WRITE_FAILED);
    EXPECT_NE(list.find("studio A"), nullptr); // a failed rename keeps the old name
}

TEST_F(DeviceListTest, SaveKeepsKeysItDoesNotKnow) {
    write_cfg("studio A", "10.0.0.5", 3);
    {
        // The inner block ends this writer before the list loads, so the extra key is on disk by
        // then.
        tcXmlIni ini(maps_file("studio A.cfg"));
        ini.set_text("Extra", "note", "kept");
    }
    tcDeviceList list(m_maps);
    list.load();
    tsDevice values = *list.find("studio A");
    values.ip_addr = "10.0.0.50";
    // The save has to change the existing file in place; writing a new one from the record alone
    // would lose the Extra section.
    ASSERT_EQ(list.update("studio A", values), tcDeviceList::DEV_OK);
    const tcXmlIni ini(maps_file("studio A.cfg"));
    EXPECT_EQ(ini.get_text("Device", "IPAddr", ""), "10.0.0.50");
    EXPECT_EQ(ini.get_text("Extra", "note", ""), "kept");
}

TEST_F(DeviceListTest, RenameMovesTheDeviceToItsNewFile) {
    // The values 11 and 22 are never touched below, so finding them in the new file shows that a
    // rename carries the whole record over.
    write_cfg("old name", "10.0.0.5", 3, 11, 22);
    write_cfg("other", "10.0.0.6", 4);
    tcDeviceList list(m_maps);
    list.load();
    list.select("old name");

    tsDevice values = *list.find("old name");
    values.name = "new name";
    values.ip_addr = "10.0.0.7";
    ASSERT_EQ(list.update("old name", values), tcDeviceList::DEV_OK);
    // The old file must go as well, or the next load would bring the device back under both names.
    EXPECT_EQ(files(), QStringList({"new name.cfg", "other.cfg"}));
    EXPECT_EQ(list.selected(), list.find("new name")); // still the same device

    // Renaming onto another device would overwrite its file.
    values.name = "other";
    EXPECT_EQ(list.update("new name", values), tcDeviceList::DEV_NAME_TAKEN);

    tcDeviceList again(m_maps);
    again.load();
    EXPECT_EQ(names(again), QStringList({"new name", "other"}));
    const tsDevice* rec = again.find("new name");
    EXPECT_EQ(rec->ip_addr, "10.0.0.7");
    EXPECT_EQ(rec->type, 3);
    EXPECT_EQ(rec->ucrc, 11);
    EXPECT_EQ(rec->uflg, 22);
    EXPECT_EQ(again.find("other")->ip_addr, "10.0.0.6");
}

// The TCP port: files written before the key existed read the processor's own port, a port
// outside 1..65535 reads it too, and a stored port survives a save and a reload.
TEST_F(DeviceListTest, PortIsOptionalInTheFileAndKeptWhenStored) {
    write_cfg("old site", "10.0.0.7", 0); // no port key
    n8test::write_file(maps_file("far site.cfg"),
                       "<INI><Device IPAddr=\"203.0.113.9\" type=\"0\" port=\"2001\"/></INI>");
    n8test::write_file(maps_file("bad port.cfg"),
                       "<INI><Device IPAddr=\"10.0.0.8\" port=\"70000\"/></INI>");
    tcDeviceList list(m_maps);
    ASSERT_EQ(list.load(), 3);
    EXPECT_EQ(list.find("old site")->port, tsDevice::DEFAULT_PORT);
    EXPECT_EQ(list.find("far site")->port, 2001);
    // 70000 lies above the limit of 65535. It is replaced by the default, not cut down to 16 bits,
    // which would give 4464.
    EXPECT_EQ(list.find("bad port")->port, tsDevice::DEFAULT_PORT);
    // The number itself is pinned: files without a port key depend on it, so a changed constant
    // would redirect those devices without any change to their files.
    EXPECT_EQ(tsDevice::DEFAULT_PORT, 55907);

    tsDevice rec = *list.find("old site");
    rec.port = 40001;
    ASSERT_EQ(list.update("old site", rec), tcDeviceList::DEV_OK);
    tcDeviceList again(m_maps);
    again.load();
    // The file had no port key before, so the save must add one.
    EXPECT_EQ(again.find("old site")->port, 40001);
    EXPECT_EQ(again.find("old site")->ip_addr, "10.0.0.7");
}
