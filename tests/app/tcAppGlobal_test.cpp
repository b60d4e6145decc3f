/*
 * Each fixture test builds a real tcAppGlobal from a command line inside a temporary folder, then
 * checks it through its getters, its signals and the files it leaves behind. Tests that need an
 * existing store or map write that file before calling start(), because the object reads its
 * stores as it comes up. restart() destroys the object and builds another over the same folder, so
 * what the second one knows has passed through disk. The tests outside the fixture call static
 * helpers that need no running application object.
 */
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGSVmap.h"
#include "tcGlobals.h"
#include "tcGuiGuiIface.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcSgMaps.h"
#include "tcXmlIni.h"
#include "tsPresetContext.h"

#include "n8test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {
// Five passes instead of one, so that an event posted by a handler in one pass still gets
// delivered in a later one.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Each test gets an empty folder as the current folder (where "-data" puts the shared store)
// and a data folder inside it.
class AppGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        // A failed assertion here leaves SetUp before the current folder has been changed.
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
        // Only a path at this point: SetUp doesn't create the folder.
        m_data = m_tmp.filePath("data");
    }
    // The application object goes first, while its folders still exist. The process then leaves
    // the temporary folder before m_tmp's destructor removes it. A test that has already reset
    // m_globals is fine, as a second reset does nothing.
    void TearDown() override {
        m_globals.reset();
        QDir::setCurrent(m_old_cwd);
    }
    // Unless told otherwise the GUI-to-GUI channel stays on loopback.
    tcAppGlobal& start(QStringList extra = {}, bool loopback = true) {
        QStringList args{"/opt/n8/n8remote", "-data", m_data};
        if (loopback)
            args << "-nic"
                 << "127.0.0.1";
        args += extra;
        // The new object is built before the assignment frees an old one, so calling start() twice
        // in a row would have two alive together. restart() resets first for that reason.
        m_globals = std::make_unique<tcAppGlobal>(args);
        return *m_globals;
    }
    // Options passed to an earlier start() are not repeated: the second run gets the default
    // arguments, loopback included.
    void restart() {
        m_globals.reset();
        start();
    }
    QString ini() const { return QDir(m_data).filePath("n8pro.ini"); }

    // Declared before m_globals and so destroyed after it; the folder and its contents are deleted
    // with this member.
    QTemporaryDir m_tmp;
    QString m_old_cwd;
    QString m_data;
    std::unique_ptr<tcAppGlobal> m_globals;
};
} // namespace

TEST_F(AppGlobalTest, DataOptionPlacesEveryFileThereAndNoneInTheCurrentFolder) {
    tcAppGlobal& g = start();
    EXPECT_EQ(app_global(), &g);
    EXPECT_EQ(g.data_dir(), m_data);
    EXPECT_EQ(g.system_dir(), m_data);
    EXPECT_EQ(g.common_data_dir(), m_data);
    EXPECT_EQ(g.global_data_dir(), m_data);
    EXPECT_EQ(g.app_dir(), "/opt/n8");
    for (const char* sub : {"maps", "presets", "presets/favorites", "vstyle"})
        EXPECT_TRUE(QFileInfo(QDir(m_data).filePath(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo::exists(ini()));
    // The application store may hold secrets: owner only.
    EXPECT_EQ(QFile(ini()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    g.set_nic("10.1.2.3", "00:11:22:33:44:55");
    EXPECT_TRUE(QFileInfo::exists(QDir(m_data).filePath("global.ini")));
    QSettings shared(QDir(m_data).filePath("global.ini"), QSettings::IniFormat);
    EXPECT_EQ(shared.value("NIC_Address").toString(), "10.1.2.3");
    // The object is destroyed before the folder is listed, so files written during shutdown are
    // counted too. Hidden entries are included for the same purpose.
    m_globals.reset();
    EXPECT_EQ(app_global(), nullptr);
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"data"}));
}

TEST(AppGlobalOptions, OptionInLastPositionIsIgnored) {
    // An option counts only when another argument follows it: "-data" at the end yields nothing,
    // while "-data" followed by "/x" yields "/x".
    EXPECT_EQ(tcAppGlobalBase::option_value({"app", "-data"}, "-data"), "");
    EXPECT_EQ(tcAppGlobalBase::option_value({"app", "-data", "/x"}, "-data"), "/x");
    EXPECT_EQ(tcAppGlobalBase::option_value({"app", "-devname", "FM1", "-devip"}, "-devip"), "");
}

TEST_F(AppGlobalTest, MissingOptionsTakeDefaultsAndControlIsAlwaysHome) {
    // Only CONTROL is stored, so the other options checked below must come from their defaults,
    // such as 900000 ms, which is 15 minutes.
    ASSERT_TRUE(n8test::write_file(ini(), "<?xml version=\"1.0\"?>\n<INI>\n<OPTIONS\n"
                                          "    CONTROL=\"3\"\n/>\n</INI>\n"));
    tcAppGlobal& g = start();
    EXPECT_EQ(g.options().access_timeout_ms, 900000);
    EXPECT_EQ(g.options().knombo_timeout_ms, 10000);
    EXPECT_TRUE(g.options().hide_pswd);
    EXPECT_EQ(g.options().skin_name, "SolvaneN8Pro.skin");
    EXPECT_EQ(g.options().device_name, "????????");
    EXPECT_EQ(g.options().control, HOME_SCREEN);
    EXPECT_EQ(g.proc_address(), "127.0.0.1");
    // The run is ended before the file is opened again, so the check sees what it left on disk:
    // the stored 3 has been replaced as well as ignored in memory.
    m_globals.reset();
    tcXmlIni store(ini());
    EXPECT_EQ(store.get_int("OPTIONS", "CONTROL", 0), HOME_SCREEN);
}

TEST_F(AppGlobalTest, SettersWriteOnlyChangesAndEveryTypeRoundTrips) {
    tcAppGlobal& g = start();
    // The bytes of the whole file are compared, so even a rewrite that changed only layout or
    // order would show up.
    const QByteArray before = n8test::read_file(ini());
    g.set_gui_scale(1.0, 1.0); // the current value: nothing written
    g.set_online(false);
    EXPECT_EQ(n8test::read_file(ini()), before);

    g.set_gui_scale(1.5, 1.25);
    g.set_online(true);
    // The ampersand and quotes have special meaning in an XML attribute, so this name survives
    // only if writing escapes them and reading turns them back.
    g.set_skin_name("Night & \"Day\".skin");
    g.set_crcmsd(0xCAFEu);
    restart();
    // The reference g died with the first object, so the new one has to be fetched from m_globals.
    tcAppGlobal& g2 = *m_globals;
    EXPECT_DOUBLE_EQ(g2.options().scale_x, 1.5);
    EXPECT_DOUBLE_EQ(g2.options().scale_y, 1.25);
    EXPECT_TRUE(g2.options().online);
    EXPECT_EQ(g2.options().skin_name, "Night & \"Day\".skin");
    EXPECT_EQ(g2.crcmsd(), 0xCAFEu);
}

TEST_F(AppGlobalTest, CardKeptInTheApplicationStoreMovesToTheSharedStore) {
    ASSERT_TRUE(n8test::write_file(ini(), "<?xml version=\"1.0\"?>\n<INI>\n<GLOBAL\n"
                                          "    NIC_Address=\"lo\"\n/>\n</INI>\n"));
    // The stored card is the loopback interface, by name.
    tcAppGlobal& g = start({}, false);
    EXPECT_EQ(g.nic_address(), "lo");
    QSettings shared(QDir(m_data).filePath("global.ini"), QSettings::IniFormat);
    EXPECT_EQ(shared.value("NIC_Address").toString(), "lo");
}

TEST_F(AppGlobalTest, NicOptionPicksTheCardForThisRunOnly) {
    {
        QSettings shared(m_tmp.filePath("global.ini"), QSettings::IniFormat);
        shared.setValue("NIC_Address", "192.0.2.77");
    }
    tcAppGlobal& g = start({"-nic", "127.0.0.1"}, false);
    EXPECT_EQ(g.nic_address(), "127.0.0.1");
    ASSERT_NE(g.gui_gui(), nullptr);
    EXPECT_EQ(g.gui_gui()->iface_addr(), 0x7F000001u);
    EXPECT_EQ(g.gui_gui()->port(), 52002);
    m_globals.reset();
    QSettings shared(m_tmp.filePath("global.ini"), QSettings::IniFormat);
    EXPECT_EQ(shared.value("NIC_Address").toString(), "192.0.2.77") << "the stored card stays";
}

TEST_F(AppGlobalTest, MalformedStoreKeepsWhatWasReadAndStarts) {
    // The text stops inside the quoted ONLINE value. The SKIN element before it is complete and is
    // kept, while the unfinished "1" is not taken, so online stays false.
    ASSERT_TRUE(n8test::write_file(ini(), "<?xml version=\"1.0\"?>\n<INI>\n<SKIN\n"
                                          "    name=\"Mine.skin\"\n/>\n<OPTIONS ONLINE=\"1"));
    tcAppGlobal& g = start();
    EXPECT_EQ(g.options().skin_name, "Mine.skin");
    EXPECT_FALSE(g.options().online);
}

TEST_F(AppGlobalTest, UnwritableDataFolderStillStarts) {
    // A path below a plain file can never be created, even by root.
    ASSERT_TRUE(n8test::write_file(m_tmp.filePath("blocker"), "x"));
    // Must be set before start(), which copies m_data into the arguments.
    m_data = m_tmp.filePath("blocker/data");
    tcAppGlobal& g = start();
    EXPECT_FALSE(QFileInfo(g.data_dir()).isDir());
    g.set_online(true); // cannot be saved; must not fail
    EXPECT_TRUE(g.options().online);
}

TEST_F(AppGlobalTest, LiveWritesMarkDirtySetsAndRaiseTheRightSignals) {
    tcAppGlobal& g = start();
    QSignalSpy map_s(&g, &tcAppGlobalTarven::sig_map_settings_dirty);
    QSignalSpy gui_s(&g, &tcAppGlobalTarven::sig_gui_settings_dirty);
    QSignalSpy map_g(&g, &tcAppGlobalTarven::sig_map_globals_dirty);
    QSignalSpy gui_g(&g, &tcAppGlobalTarven::sig_gui_globals_dirty);
    SETTINGS* live = g.live_settings()->settings(0);
    ASSERT_NE(live, nullptr);
    const uint16_t pid = 0x3100; // "Inp Analog Gain"
    const uint16_t gid = GPARAM_FOLLOW_FLAGS;
    // The four numbers are the signals expected from one write with that source. The two settings
    // columns also serve as the expected dirty bit, 0 or 1. A local write reaches both sides, a
    // bulk write only the settings sets, a processor write only the GUI side, and a quiet write
    // none.
    struct Case {
        uint8_t source;
        int map_settings, gui_settings, map_globals, gui_globals;
    } cases[] = {{SRC_LOCAL, 1, 1, 1, 1},
                 {SRC_BULK, 1, 1, 0, 0},
                 {SRC_PROCESSOR, 0, 1, 0, 1},
                 {SRC_QUIET, 0, 0, 0, 0}};
    uint32_t v = 1;
    for (const Case& c : cases) {
        for (QSignalSpy* spy : {&map_s, &gui_s, &map_g, &gui_g})
            spy->clear();
        // Emptying the sets drops the id left by the previous case, so test() below reports this
        // case's write alone.
        g.map_settings_dirty()->take_all(0);
        g.gui_settings_dirty()->take_all(0);
        // Adding 1 to the current value makes every write a real change; the return value 1
        // confirms it was accepted.
        ASSERT_EQ(live->set(pid, live->current(pid) + 1, c.source), 1);
        ASSERT_EQ(g.globals_record()->set(gid, ++v, c.source), 1);
        // The signals are emitted on this thread, coalesced: they come once events run.
        settle();
        EXPECT_EQ(map_s.count(), c.map_settings) << "source " << int(c.source);
        EXPECT_EQ(gui_s.count(), c.gui_settings) << "source " << int(c.source);
        EXPECT_EQ(map_g.count(), c.map_globals) << "source " << int(c.source);
        EXPECT_EQ(gui_g.count(), c.gui_globals) << "source " << int(c.source);
        EXPECT_EQ(g.map_settings_dirty()->test(0, pid), c.map_settings);
        EXPECT_EQ(g.gui_settings_dirty()->test(0, pid), c.gui_settings);
        // first() needs a non-empty list, so the slot is looked at only when a signal was
        // expected. It is 0 because live came from settings(0).
        if (c.gui_settings) {
            EXPECT_EQ(gui_s.first().first().toInt(), 0) << "the slot";
        }
    }

    // A thousand reports from another thread before this one runs: one signal each.
    for (QSignalSpy* spy : {&map_s, &gui_s, &map_g, &gui_g})
        spy->clear();
    // Even passes subtract 1 and odd passes add 1, so the value keeps changing yet ends where it
    // began. The thread shares v by reference, which works because this thread waits in join() and
    // doesn't touch it meanwhile. No events run here until settle(), so all the reports fall into
    // one batch.
    std::thread receive([&] {
        for (int i = 0; i < 1000; ++i) {
            live->set(pid, live->current(pid) + (i % 2 ? 1 : -1), SRC_PROCESSOR);
            g.globals_record()->set(gid, ++v, SRC_PROCESSOR);
        }
    });
    receive.join();
    settle();
    EXPECT_EQ(gui_s.count(), 1);
    EXPECT_EQ(gui_g.count(), 1);
    EXPECT_EQ(map_s.count(), 0);
    EXPECT_EQ(map_g.count(), 0);

    // Ten edits before the walk: one id to send, carrying the last value.
    g.map_settings_dirty()->take_all(0);
    for (int i = 0; i < 10; ++i)
        g.gsv_map()->set_preset_float(pid, -20.0f + float(i));
    // The same id marked ten times appears once. The last pass has i = 9, giving -20 + 9 = -11,
    // the value read back below.
    EXPECT_EQ(g.map_settings_dirty()->take_all(0), std::vector<uint16_t>{pid});
    EXPECT_FLOAT_EQ(live->float_value(pid), -11.0f);
}

// The window's package list keeps every name as it was, across a restart.
TEST_F(AppGlobalTest, PackageListKeepsNamesWithTheSeparatorInThem) {
    start();
    // The names cover a semicolon, which separates entries in the stored text, an inner space, a
    // percent sign, and outer spaces that trimming would lose.
    const QStringList names{"Live;2026", "Morning Show", "100% Hits", " padded "};
    {
        AP3Widget w;
        const tsPresetContext ctx = w.preset_context();
        ASSERT_TRUE(ctx.packages && ctx.set_packages);
        EXPECT_TRUE(ctx.packages().isEmpty());
        ctx.set_packages(names);
        EXPECT_EQ(ctx.packages(), names);
    }
    restart();
    AP3Widget w;
    EXPECT_EQ(w.preset_context().packages(), names);
    // A list stored the plain way reads as it always did.
    m_globals->set_packages("Live; Backups;;Live (2)");
    EXPECT_EQ(w.preset_context().packages(), (QStringList{"Live", "Backups", "Live (2)"}));
}

TEST_F(AppGlobalTest, ShippedMapIsInstalledOnceAndLoads) {
    // Called before start() so that the built-in resources are registered by the time the
    // application object looks for them.
    n8_init_app_resources();
    tcAppGlobal& g = start();
    const QString map = QDir(g.common_data_dir()).filePath("n8_sgmap.bin");
    tcSgMaps* maps = g.sg_maps();
    ASSERT_NE(maps, nullptr);
    EXPECT_FALSE(g.sg_maps_failed())
        << n8test::read_file(QDir(g.common_data_dir()).filePath("n8_sgmap.log")).toStdString();
    EXPECT_TRUE(QFileInfo::exists(map));
    EXPECT_EQ(maps->product(), "N8");

    // A map already there is never replaced.
    ASSERT_TRUE(n8test::write_file(map, "station's own map"));
    // Finding a map in place counts as success: the call returns true and leaves the file's bytes
    // alone.
    EXPECT_TRUE(g.install_default_sgmap());
    EXPECT_EQ(n8test::read_file(map), "station's own map");
}

TEST_F(AppGlobalTest, ABrokenMapIsReportedAndLeavesTheTweekersEmpty) {
    // "-data" puts the common data folder there too.
    ASSERT_TRUE(QDir().mkpath(m_data));
    ASSERT_TRUE(n8test::write_file(QDir(m_data).filePath("n8_sgmap.bin"), "not a map"));
    tcAppGlobal& g = start();
    tcSgMaps* maps = g.sg_maps();
    EXPECT_TRUE(g.sg_maps_failed());
    // After a failed load a tweeker can still be looked up; it just has no links.
    EXPECT_TRUE(maps->tweeker(0, 1)->links.empty());
    EXPECT_FALSE(n8test::read_file(maps->log_path()).isEmpty());
    EXPECT_EQ(n8test::read_file(QDir(m_data).filePath("n8_sgmap.bin")), "not a map") << "kept";
    EXPECT_EQ(AP3Widget::map_error_text("/x/n8_sgmap.log"),
              "Error reading Solvane N8 Remote App map file.\nFor details see:\n"
              "/x/n8_sgmap.log");
}

TEST_F(AppGlobalTest, FileKeysComeFromSettingsWithBuiltInDefaults) {
    tcAppGlobal& g = start();
    // The length is given explicitly because key bytes are raw data, and a zero among them would
    // otherwise end the array early.
    const QByteArray builtin(reinterpret_cast<const char*>(tcSgMaps::DEFAULT_KEY),
                             tcSgMaps::KEY_LEN);
    EXPECT_EQ(g.sgmap_key(), builtin);
    EXPECT_EQ(g.preset_key().size(), 7);
    // Fourteen hex digits make seven bytes. The key follows the saved setting at once, without a
    // restart.
    g.save_setting(SETTING_SECURITY_SGMAP_KEY, "0102030405060a");
    EXPECT_EQ(g.sgmap_key(), QByteArray::fromHex("0102030405060a"));
    // Text that isn't hex must bring back the whole built-in key. QByteArray::fromHex alone would
    // not reject it: it skips invalid characters and would make one byte from the "e".
    g.save_setting(SETTING_SECURITY_SGMAP_KEY, "not hex");
    EXPECT_EQ(g.sgmap_key(), builtin);
}

TEST(AppGlobalMac, TextRoundTripAndShortForms) {
    const std::array<uint8_t, 6> mac{0x00, 0x1A, 0xFF, 0x02, 0x30, 0x0B};
    EXPECT_EQ(tcAppGlobalBase::mac_text(mac), "00:1A:FF:02:30:0B");
    EXPECT_EQ(tcAppGlobalBase::parse_mac("00:1A:FF:02:30:0B"), mac);
    // Short input fills from the left: "ab:1" gives 0xAB and 0x01, with lower case and a single
    // digit accepted, and the four missing bytes stay zero.
    const std::array<uint8_t, 6> partial{0xAB, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(tcAppGlobalBase::parse_mac("ab:1"), partial);
    // An unknown card name gives six zero bytes.
    EXPECT_EQ(tcAppGlobalBase::lookup_mac("no-such-card"), (std::array<uint8_t, 6>{}));
}
