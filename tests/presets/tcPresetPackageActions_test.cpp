// Packages end to end against the simulator: a factory package built from five slots and
// installed back over changed slots (with the automatic backup of what it overwrote), the
// questions and messages of a factory install, and preset package installs into the
// favorites folder with their candidate names and the autoload folder.

#include "n8preset_fixture.h"
#include "tcFactoryPackage.h"
#include "tcPresetActions.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcPresetPackage.h"
#include "tcPresetPackageActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

using n8test::wait_until;

namespace {

// Drives tcPresetPackageActions as a user would and checks what ends up on disk, in the processor,
// in the host's table and on screen. Factory tests go online first, build a .fpp from live slots,
// alter slots or bytes, then install; the preset package tests work on folders and need no
// connection. The steps meet in the fixture's state: answers must hold a reply before the question
// is asked, boxes collects what was shown, and packages and log tell what was registered. Clear
// boxes before a step whose messages are compared as a whole list.
class PackageFlows : public tcPresetFixture {
protected:
    // Resolves names beside the favorites folder, not in it, so the test's packages never look
    // like favorites content.
    QString path(const QString& name) const { return QDir(QFileInfo(fav).path()).filePath(name); }
    // A file that can't be opened reads as empty bytes, so a missing file and an empty one look
    // the same here; tests that care ask QFileInfo::exists as well.
    static QByteArray read_file(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Creates the parent folders first, so tests can write straight into new sub-folders.
    // ASSERT_TRUE needs a void function, and its failure ends only this helper: the calling test
    // runs on.
    static void write_file(const QString& p, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Stores a record with a few values away from the slot's into an unlocked slot.
    void change_slot(int slot, const QString& name) {
        // Starts from the slot's present record, so only the few rows moved below differ from what
        // the slot held.
        SETTINGS rec;
        ASSERT_EQ(transfer.grabber().grab_preset(iface.get(), nullptr, uint8_t(slot), &rec),
                  XFER_OK);
        int moved = 0;
        for (const PARAM_DEF& row : tcParamTable::presets()) {
            // At most three float rows are touched. The range test leaves room for the value 1,
            // and the new value is chosen against the current one: 0 becomes 1, anything else
            // becomes 0, so a picked row is given a value it did not have.
            if (row.type == PARAM_TYPE_FLOAT && rec.max(row.id) > 2 && moved < 3) {
                rec.set(row.id, rec.current(row.id) == 0 ? 1 : 0, SRC_QUIET);
                ++moved;
            }
        }
        tsPresetSummary s;
        s.set_name(name.toLatin1().constData());
        // The summary travels beside the record, so its checksum and count must be taken after the
        // last change; taken earlier they would describe the old values.
        const tsSettingsCrcs c = rec.crcs();
        s.normal_crc = c.normal.crc;
        s.normal_count = uint16_t(c.normal.count);
        ASSERT_EQ(transfer.pusher().push_preset(iface.get(), nullptr, uint8_t(slot), rec, s),
                  XFER_OK);
        // Reads the name back from the processor's side, so a caller knows the push arrived and
        // not merely that it was sent.
        ASSERT_EQ(tcPresetActions::name_of(proc().slot_summary(slot)), name);
    }
};

TEST_F(PackageFlows, FiveSlotsPackChangeAndInstallBackWithABackupOfTheChangedOnes) {
    go_online();
    tcPresetPackageActions pa(context());
    const QVector<int> which = {9, 2, 3, 4, 6}; // selection order, not slot order
    // Taken before any slot changes and in the order of which, so originals[i] belongs to slot
    // which[i] in the loop after the install.
    std::vector<tsPresetSummary> originals;
    for (int s : which)
        originals.push_back(proc().slot_summary(s));
    const QString fpp = path("Station.fpp");
    ASSERT_EQ(pa.build_factory(nullptr, fpp, which), 0);
    // The file keeps the order of the selection: 9 comes first although it is the highest index.
    // Sorting happens only in the text of the question.
    EXPECT_EQ(tcFactoryPackage::list_slots(fpp), which);
    const QByteArray bytes = read_file(fpp);
    // Fixed header offsets: the signature is the little-endian number at byte 0, the entry count
    // the one at byte 12.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), tcFactoryPackage::SIGNATURE);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 12), 5u);

    for (int i = 0; i < which.size(); ++i)
        change_slot(which[i], QString("Changed %1").arg(i));
    // A folder of the user's that happens to be called "Backups" lies inside favorites, while the
    // automatic backups go to a "Backups" folder beside favorites. The two must not be confused,
    // which the end of this test checks.
    ASSERT_TRUE(QDir().mkpath(QDir(fav).filePath("Backups")));
    ASSERT_TRUE(n8test::write_file(QDir(fav).filePath("Backups/Mine.txt"), "my notes"));

    // Queued before the call, because the question is answered from this list while
    // confirm_factory_install runs.
    answers.push_back(tcTouchy::accept("Yes"));
    ASSERT_TRUE(pa.confirm_factory_install(nullptr, fpp));
    // Indexes 9,2,3,4,6 are sorted and shown counting from one: 3,4,5,7,10, with the run of three
    // written as 3-5.
    EXPECT_EQ(boxes.back(), "Install Factory Preset Package|The new factory presets will "
                            "overwrite non-factory presets in slots 3-5,7,10");
    // Drops the question, so that an empty list after the install proves it ran without a message.
    boxes.clear();
    ASSERT_TRUE(pa.install_factory(nullptr, fpp)) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    for (int i = 0; i < which.size(); ++i) {
        const int slot = which[i];
        // The processor's table can lag behind the call, so the lock is waited for before the
        // summary is copied. Reading at once could compare a slot that is still on its way.
        ASSERT_TRUE(wait_until([&] { return proc().slot_summary(slot).lock == 2; })) << slot;
        const tsPresetSummary now = proc().slot_summary(slot);
        EXPECT_EQ(tcPresetActions::name_of(now), tcPresetActions::name_of(originals[size_t(i)]));
        // All three checksums have to return, not only the normal one that change_slot altered, so
        // the preset is restored as a whole.
        EXPECT_EQ(now.normal_crc, originals[size_t(i)].normal_crc) << slot;
        EXPECT_EQ(now.follow_crc, originals[size_t(i)].follow_crc) << slot;
        EXPECT_EQ(now.secret_crc, originals[size_t(i)].secret_crc) << slot;
        // The host keeps its own table next to the processor's; both must show the factory lock or
        // later questions would name the wrong slots.
        EXPECT_EQ(host.preset_summary(slot).lock, tsPresetSummary::FACTORY_LOCKED);
    }
    EXPECT_GE(summary_notices, 1);

    // The backup holds the five changed presets and shows in the library as a package.
    const QString backup = pa.last_backup();
    ASSERT_FALSE(backup.isEmpty());
    // The backup is a preset package (.pkg) although the installed file was a factory one (.fpp),
    // and it carries the base name of the package that caused it.
    EXPECT_TRUE(backup.startsWith(path("Backups") + "/")) << backup.toStdString();
    EXPECT_TRUE(backup.endsWith(" before Station.pkg")) << backup.toStdString();
    QVector<tcPresetPackage::tsEntry> entries;
    ASSERT_EQ(tcPresetPackage::read_all(read_file(backup), &entries), tcPresetPackage::PKG_OK);
    QStringList names;
    for (const auto& e : entries) {
        tsPresetSummary s;
        SETTINGS rec;
        // Only preset files are parsed; an entry of another kind in the package is passed over.
        if (e.path.endsWith(".solvanen8")) {
            ASSERT_EQ(tcPresetFile::parse(e.data, &rec, s), 0);
            names << tcPresetActions::name_of(s);
        }
    }
    // Sorted because the check is about which presets were saved, not about their order in the
    // package.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{"Changed 0", "Changed 1", "Changed 2", "Changed 3", "Changed 4"}));
    // The name shown in the library is derived from the file's name, not equal to it by rule.
    // completeBaseName drops only the last suffix, so dots earlier in the name survive.
    const QString shown_name =
        tcPresetPackageActions::shown_backup(QFileInfo(backup).completeBaseName());
    EXPECT_TRUE(packages.contains(shown_name)) << packages.join(";").toStdString();
    const QString shown = QDir(fav).filePath(shown_name);
    EXPECT_EQ(tcPresetIndex::list_folder(shown).size(), 5);
    // The user's own folder named "Backups" stays theirs: not a package, untouched.
    EXPECT_FALSE(packages.contains("Backups"));
    EXPECT_EQ(
        QDir(QDir(fav).filePath("Backups")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{"Mine.txt"});

    // Installing the same package again overwrites factory presets only: the plain question.
    answers.push_back(tcTouchy::accept("No"));
    EXPECT_FALSE(pa.confirm_factory_install(nullptr, fpp));
    EXPECT_EQ(boxes.back(),
              "Install Factory Preset Package|Are you sure you want to install new factory "
              "presets?");
}

// Installing over locked slots (locked by the user, or factory locked) stores each preset and
// factory locks the slot: the slot is never unlocked on the way.
TEST_F(PackageFlows, FactoryInstallOverLockedSlotsNeverUnlocksThem) {
    go_online();
    tcPresetPackageActions pa(context());
    // One slot of each kind: index 0 is factory locked from the start, index 3 gets a user lock
    // below.
    const int factory = 0, user = 3;
    ASSERT_EQ(proc().slot_summary(factory).lock, tsPresetSummary::FACTORY_LOCKED);
    const QString fpp = path("Locked.fpp");
    ASSERT_EQ(pa.build_factory(nullptr, fpp, {factory, user}), 0);
    // Kept from before the change, as the package holds this state and the install must bring it
    // back.
    const tsPresetSummary user_before = proc().slot_summary(user);
    change_slot(user, "Changed");
    iface->send_pset_lock(uint8_t(user), tsPresetSummary::LOCKED);
    // The lock must have reached the processor before the install starts; otherwise the install
    // might meet an unlocked slot and the test would prove nothing.
    ASSERT_TRUE(wait_until([&] { return proc().slot_summary(user).lock == 1; }));
    // The sender keeps its own table, as the library's Lock does.
    host.update_preset_summary(user, [](tsPresetSummary& s) { s.lock = tsPresetSummary::LOCKED; });

    // Opened after the user lock above has been taken, so that the count below covers the install
    // alone.
    auto watcher = session(); // another client hears every lock the processor takes
    ASSERT_TRUE(pa.install_factory(nullptr, fpp)) << boxes.join("\n").toStdString();
    ASSERT_TRUE(wait_until([&] { return proc().slot_summary(user).lock == 2; }));
    // Lets the watcher catch up before its messages are counted; a late lock message would
    // otherwise be missed.
    ASSERT_TRUE(watcher->sync());
    int locks = 0;
    for (const auto* f : watcher->of(tcApMessages::MSG_PSET_LOCK)) {
        const tcApMessages::tsPsetLockMsg m = tcApMessages::parse_pset_lock(*f);
        EXPECT_EQ(m.state, tsPresetSummary::FACTORY_LOCKED) << "slot " << int(m.slot);
        ++locks;
    }
    // One lock for each slot in the package. An unlock on the way would show up as a further
    // message with another state.
    EXPECT_EQ(locks, 2);
    EXPECT_EQ(proc().slot_summary(factory).lock, tsPresetSummary::FACTORY_LOCKED);
    EXPECT_EQ(proc().slot_summary(user).normal_crc, user_before.normal_crc);
    EXPECT_EQ(tcPresetActions::name_of(proc().slot_summary(user)),
              tcPresetActions::name_of(user_before));
}

TEST_F(PackageFlows, BuildingRefusesEmptySlotsAndAnEmptySelectionGivesTheHeaderOnly) {
    go_online();
    tcPresetPackageActions pa(context());
    const QString fpp = path("x.fpp");
    // Guards the test's premise: index 120 has to be empty, or the refusal below would not be
    // provoked.
    ASSERT_FALSE(host.preset_summary(120).valid);
    // One empty slot spoils the whole selection. Slot index 2 is fine, yet no file with only that
    // preset is written.
    pa.create_factory_told(nullptr, fpp, {2, 120});
    EXPECT_EQ(boxes, QStringList{"Error|Empty preset slots detected in the selection."});
    EXPECT_FALSE(QFileInfo::exists(fpp));
    // An empty selection is no error: the result is a header whose count is zero, with no entries
    // behind it.
    ASSERT_EQ(pa.build_factory(nullptr, fpp, {}), 0);
    EXPECT_EQ(read_file(fpp), tcFactoryPackage::header(0));
}

TEST_F(PackageFlows, ALinkLostDuringAFactoryBuildFailsItAndWritesNothing) {
    go_online();
    tcPresetPackageActions pa(context());
    const QString fpp = path("lost.fpp");
    // An older file at the target shows more than a missing one would: a build that opened the
    // target before it had fetched all the slots would have emptied it.
    write_file(fpp, "the older package");
    // The first slot's two blocks arrive; the link goes with the next slot's first.
    m_sim->drop_after_more_frames(3);
    pa.create_factory_told(nullptr, fpp, {2, 3, 4});
    // Exactly one message for the failed build, naming the slot, rather than one for each slot
    // that could no longer be fetched.
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Error|Slot ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("could not be fetched from the SolvaneN8"))
        << boxes[0].toStdString();
    EXPECT_EQ(read_file(fpp), "the older package");
}

TEST_F(PackageFlows, FactoryInstallMessagesAndNothingSentOnABadPackage) {
    go_online();
    tcPresetPackageActions pa(context());
    const QString good = path("good.fpp");
    ASSERT_EQ(pa.build_factory(nullptr, good, {2, 3}), 0);
    const QByteArray two = read_file(good);
    QByteArray third = two.mid(20, two.size() - 20);
    third = third.left(third.size() / 2); // one entry's worth, roughly: then cut
    // A third entry whose data carries the text format's signature.
    QByteArray text_entry(12, 0);
    qToLittleEndian<quint16>(0xACEF, text_entry.data());
    qToLittleEndian<quint16>(1, text_entry.data() + 2);
    // Name and data in one string: the "T" is the name, the remaining 18 of the 19 bytes are the
    // data, hence size() - 1 below.
    const QByteArray body = "TN6 PRESET FILE:X:\n";
    qToLittleEndian<quint32>(quint32(body.size() - 1), text_entry.data() + 4);
    qToLittleEndian<quint16>(5, text_entry.data() + 8);
    // Name and data are stored with every bit flipped; only the entry header stays plain.
    for (char c : body)
        text_entry.append(char(~uint8_t(c)));
    QByteArray bad_marker = two;
    // Byte 20 is the first byte after the file header, so this breaks the marker of the first
    // entry.
    bad_marker[20] = 0;
    // The first entry whole in its frame, but its preset one record short.
    const int n = qFromLittleEndian<quint16>(two.constData() + 22);
    const int d = int(qFromLittleEndian<quint32>(two.constData() + 24));
    // Keeps the first entry up to six bytes before its end. The size field at 24 is lowered by the
    // same six, so the frame still adds up and only parsing the preset itself can find the loss.
    QByteArray first_cut = tcFactoryPackage::header(1) + two.mid(20, 12 + n + d - 6);
    uchar cut_length[4];
    qToLittleEndian<quint32>(quint32(d - 6), cut_length);
    first_cut.replace(24, 4, reinterpret_cast<const char*>(cut_length), 4);

    const QString corrupt = "Install Factory Preset|The specified factory preset package file "
                            "appears to be corrupt.";
    struct tsCase {
        const char* what;
        QByteArray bytes;
        QStringList want;
    };
    // Cases differ in how far reading gets. A wrong file header gives one message of its own, a
    // broken first marker gives its own and then the general one, and damage further in gives the
    // general one alone. The count in the header has to fit as well: two entries under a header
    // counting three are refused.
    const std::vector<tsCase> cases = {
        {"19 bytes",
         two.left(19),
         {"Install Factory Preset|File is too short to be a factory preset package file."}},
        {"preset package",
         QByteArray("\xBB\xBB\xAA\xAA", 4) + QByteArray(16, 0),
         {"Install Factory Preset|This is not an SolvaneN8 factory preset package. (bad "
          "signature)"}},
        {"third entry", two + text_entry, {corrupt}},
        {"marker",
         bad_marker,
         {"Install Factory Preset|This is not an SolvaneN8 factory preset.", corrupt}},
        {"cut short", two.chopped(3), {corrupt}},
        {"a preset a record short", first_cut, {corrupt}},
        {"a header counting three", tcFactoryPackage::header(3) + two.mid(20), {corrupt}},
    };
    for (const tsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const tsPresetSummary before2 = proc().slot_summary(2);
        const QString fpp = path("bad.fpp");
        write_file(fpp, c.bytes);
        boxes.clear();
        EXPECT_FALSE(pa.install_factory(nullptr, fpp));
        EXPECT_EQ(boxes, c.want);
        // Slot 2 is the first entry's target, so an install that stored presets while still
        // reading would be caught here. No backup may exist either, as nothing was going to be
        // overwritten.
        EXPECT_EQ(proc().slot_summary(2), before2);
        EXPECT_TRUE(pa.last_backup().isEmpty());
    }
    // The menu action adds the general message.
    write_file(path("short.fpp"), two.left(19));
    boxes.clear();
    answers.push_back(tcTouchy::accept("Yes"));
    pa.install_factory_told(nullptr, path("short.fpp"));
    // install_factory_told asks first and then reports, so its own general message is the last of
    // three boxes.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[2], "Error|Unable to install factory preset package");
}

TEST_F(PackageFlows, QuestionsNameOnlyTheNonFactorySlotsAndOffLineRefuses) {
    go_online();
    tcPresetPackageActions pa(context());
    // Slot 5 (index 4) holds an unlocked preset, slot 6 (index 5) a factory preset.
    ASSERT_EQ(proc().slot_summary(4).lock, tsPresetSummary::UNLOCKED);
    ASSERT_EQ(proc().slot_summary(5).lock, tsPresetSummary::FACTORY_LOCKED);
    const QString fpp = path("two.fpp");
    // Both slots go into the package, but only index 4 may be named, in the singular form and as
    // slot 5.
    ASSERT_EQ(pa.build_factory(nullptr, fpp, {4, 5}), 0);
    answers.push_back(tcTouchy::accept("No"));
    EXPECT_FALSE(pa.confirm_factory_install(nullptr, fpp));
    EXPECT_EQ(boxes.back(), "Install Factory Preset Package|The new factory presets will "
                            "overwrite a non-factory preset in slot 5");

    // Takes the connection away while the package stays good, so the refusal can only come from
    // being off line.
    iface.reset();
    boxes.clear();
    EXPECT_FALSE(pa.install_factory(nullptr, fpp));
    EXPECT_EQ(boxes, QStringList{"Install Factory Preset|You must be connected to install a "
                                 "factory preset package"});
}

// ---- preset packages -------------------------------------------------------------------------

TEST_F(PackageFlows, InstallPicksTheFirstFreeNameAndFailsWhenAllNineAreTaken) {
    tcPresetPackageActions pa(context());
    tsPresetSummary one;
    one.set_name("One");
    const QByteArray preset =
        tcPresetFile::to_bytes(one, SETTINGS(), tcPresetFile::VARIANT_FILE, 0);
    write_file(fav + "/Src/One.solvanen8", preset);
    const QString pkg = path("Live.pkg");
    ASSERT_EQ(pa.build_package(nullptr, fav + "/Src", pkg), 0);
    // An existing folder is enough to make the plain name taken, even though it is not registered
    // as a package.
    QDir().mkpath(fav + "/Live");
    QString as;
    ASSERT_EQ(pa.install_package(nullptr, pkg, &as), 0);
    EXPECT_EQ(as, "Live (2)");
    EXPECT_EQ(read_file(fav + "/Live (2)/One.solvanen8"), preset);
    // Only the folder that was installed is registered; the "Live" folder made by hand stays an
    // ordinary one.
    EXPECT_EQ(packages, QStringList{"Live (2)"});
    EXPECT_EQ(log.back(), QString("%1 -1 Live.pkg Live (2)").arg(int(PLOG_PACKAGE_INSTALL)));

    // "Live (3)" is registered but gone from disk; 4..9 exist: all taken.
    packages << "Live (3)";
    for (int i = 4; i <= 9; ++i)
        QDir().mkpath(fav + QString("/Live (%1)").arg(i));
    // A name is free only when it is neither on disk nor in the package list, so "Live (3)" counts
    // as taken. The failed install must not create that folder or change the list.
    EXPECT_EQ(pa.install_package(nullptr, pkg), -1);
    EXPECT_FALSE(QFileInfo::exists(fav + "/Live (3)"));
    EXPECT_EQ(packages, (QStringList{"Live (2)", "Live (3)"}));
}

TEST_F(PackageFlows, AutoloadInstallsWhatItCanReportsTheRestAndEmptiesTheFolder) {
    tcPresetPackageActions pa(context());
    const QString autoload = path("autoload");
    QDir().mkpath(autoload);
    tsPresetSummary one;
    one.set_name("One");
    const QByteArray preset =
        tcPresetFile::to_bytes(one, SETTINGS(), tcPresetFile::VARIANT_FILE, 0);
    write_file(fav + "/Src/A/One.solvanen8", preset);
    ASSERT_EQ(pa.build_package(nullptr, fav + "/Src", autoload + "/Good.pkg"), 0);
    // The same package with its preset cut in half, and one whose preset is not one at all.
    QVector<tcPresetPackage::tsEntry> entries;
    ASSERT_EQ(tcPresetPackage::read_all(read_file(autoload + "/Good.pkg"), &entries),
              tcPresetPackage::PKG_OK);
    // Damages the preset inside the package and packs it again, so the package's own framing stays
    // valid and only a check of the presets can refuse it.
    for (auto& e : entries) {
        if (e.path.endsWith(".solvanen8"))
            e.data = e.data.left(e.data.size() / 2);
    }
    write_file(autoload + "/Cut.pkg", tcPresetPackage::pack(entries));
    for (auto& e : entries) {
        if (e.path.endsWith(".solvanen8"))
            e.data = "one";
    }
    write_file(autoload + "/Junk.pkg", tcPresetPackage::pack(entries));
    QDir().mkpath(fav + "/Empty");
    // A package without entries is valid and counts as installed: it becomes an empty folder.
    ASSERT_EQ(pa.build_package(nullptr, fav + "/Empty", autoload + "/Nothing.pkg"), 0);
    QByteArray evil = read_file(autoload + "/Good.pkg");
    // Paths are stored plain, so they can be replaced in the raw bytes. Old and new text are five
    // bytes each, which keeps the path length in the entry header right.
    evil.replace("A/One", "../On");
    write_file(autoload + "/Evil.pkg", evil);
    write_file(autoload + "/readme.txt", "left alone");

    // Two of five packages install, Good and Nothing. A failure in one must not stop the others.
    EXPECT_EQ(pa.autoload(nullptr), 2);
    EXPECT_EQ(read_file(fav + "/Good/A/One.solvanen8"), preset);
    EXPECT_TRUE(QFileInfo(fav + "/Nothing").isDir());
    EXPECT_FALSE(QFileInfo::exists(fav + "/Evil"));
    EXPECT_FALSE(QFileInfo::exists(fav + "/Cut"));
    EXPECT_FALSE(QFileInfo::exists(fav + "/Junk"));
    EXPECT_TRUE(boxes.contains("Install Preset|The preset file \"A/One.solvanen8\" in the package "
                               "is damaged: it is incomplete or its header is broken."))
        << boxes.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(fav).path() + "/On.solvanen8"));
    EXPECT_EQ(packages, (QStringList{"Good", "Nothing"}));
    // Packages are removed whether they installed or failed, so a bad one is not tried again at
    // the next run; files of other kinds stay.
    EXPECT_EQ(QDir(autoload).entryList(QDir::Files), QStringList{"readme.txt"});
    ASSERT_FALSE(log.isEmpty());
    // Each failed package is logged once under its own file name, so a failure is neither lost nor
    // reported twice.
    for (const char* failed : {" -1 Evil.pkg", " -1 Cut.pkg", " -1 Junk.pkg"})
        EXPECT_TRUE(log.filter(QString::number(int(PLOG_PACKAGE_FAILED)) + failed).size() == 1)
            << failed << "\n"
            << log.join("\n").toStdString();
    EXPECT_TRUE(boxes.contains("Error|Unable to install preset package"));
}
} // namespace
