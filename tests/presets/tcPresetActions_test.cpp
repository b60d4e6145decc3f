// The preset flows end to end against the simulator: grabs and pushes with their waits, save,
// take, the multi-slot transfers with a dropped link, and the refusals that send nothing.

#include "n8preset_fixture.h"
#include "tcPresetActions.h"
#include "tcPresetFile.h"
#include "tcPresetIndex.h"
#include "tcScriptedPeer.h"

#include "tcParamTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using n8test::wait_until;

namespace {

// Tests that call go_online run against the simulator. Those that do not leave iface null and work
// on the host's tables and the favorites folder alone.
class PresetFlows : public tcPresetFixture {
protected:
    // Edits a few live values the way a knob does, so the running settings differ from every
    // stored preset.
    void tweak_live() {
        // Only float rows with a maximum of 2 or more qualify, so stepping down from the maximum
        // cannot pass below zero.
        SETTINGS& rec = live();
        int changed = 0;
        for (const PARAM_DEF& row : tcParamTable::presets()) {
            if (row.type != PARAM_TYPE_FLOAT || rec.max(row.id) < 2)
                continue;
            const uint32_t now = rec.current(row.id);
            // Steps up by one raw unit unless that would pass the maximum: 5 with a maximum of 9
            // becomes 6, while 9 becomes 8. Either way the value really changes.
            const uint32_t to = now + 1 <= rec.max(row.id) ? now + 1 : now - 1;
            // Counts a change only when set returns 1, so a refused write does not use up one of
            // the six.
            if (rec.set(row.id, to, SRC_QUIET) == 1)
                ++changed;
            if (changed == 6)
                break;
        }
        ASSERT_EQ(changed, 6);
    }
    // Blocks until the transfer ends and passes on its result code. The slot is narrowed to
    // uint8_t, which still carries the out-of-range 255 used below. Before connect_iface the link
    // passed here is null.
    int grab(int slot, tcSettings* rec) {
        return transfer.grabber().grab_preset(iface.get(), nullptr, uint8_t(slot), rec);
    }
};

// Saves edited values, then reads them back through a separate grab, so the comparison covers both
// directions of the transfer.
TEST_F(PresetFlows, SavingToAnEmptySlotGrabsBackEveryValueEqual) {
    go_online();
    tcPresetActions a(context());
    // Without these edits the running values might equal a stored preset, and a grab from the
    // wrong slot could pass unnoticed.
    tweak_live();
    const int slot = a.propose_save_slot();
    ASSERT_GE(slot, 0);
    ASSERT_FALSE(host.preset_summary(slot).valid);
    ASSERT_TRUE(a.save_to_slot(nullptr, slot, "Drive Time 2"));
    // Log lines are event number, zero-based slot and texts, as the fixture's context() formats
    // them. Event 1 is the save.
    EXPECT_EQ(log.back(), QString("1 %1 Drive Time 2").arg(slot));
    // The running preset becomes the saved one as the processor reports it.
    EXPECT_TRUE(wait_until([&] {
        // Polled, because the report reaches the host's settings from the link at its own pace.
        tsPresetSummary running;
        host.live_settings()->get_summary(0, &running);
        return tcPresetActions::name_of(running) == "Drive Time 2";
    }));
    // The grab below needs the simulator to hold the slot, so its own table is awaited rather than
    // the host's.
    ASSERT_TRUE(wait_until([&] { return proc().slot_summary(slot).valid == 1; }));
    EXPECT_EQ(tcPresetActions::name_of(proc().slot_summary(slot)), "Drive Time 2");

    // Grabs into a fresh record, so matching values can only have come over the link.
    SETTINGS back;
    ASSERT_EQ(grab(slot, &back), XFER_OK);
    EXPECT_EQ(values(back), values(live()));
    // The CRC the simulator lists for the slot must also match the one calculated from the live
    // values.
    EXPECT_EQ(proc().slot_summary(slot).normal_crc, live().crcs().normal.crc);
}

TEST_F(PresetFlows, SaveRefusesALockedSlotAndSendsNothing) {
    go_online();
    tcPresetActions a(context());
    // A copy, kept so the host's entry can be compared after the refused save.
    const tsPresetSummary before = proc().slot_summary(0); // factory locked
    ASSERT_NE(before.lock, 0);
    EXPECT_FALSE(a.save_to_slot(nullptr, 0, "Mine"));
    // Exactly one box means that the refusal neither asked a question nor reported a second error.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Save preset|The destination preset is locked.");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(host.preset_summary(0), before);
}

// Works on the host's summary table directly, with no simulator. An empty slot is proposed first,
// then an unlocked one in use, and -1 when there is neither.
TEST_F(PresetFlows, DefaultSlotProposals) {
    tcPresetActions a(context());
    // Slots below valid_upto are in use and slots from lock_from upward are locked; the two ranges
    // may overlap.
    auto fill = [&](int valid_upto, int lock_from) {
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; ++s) {
            tsPresetSummary p;
            p.valid = s < valid_upto;
            p.lock = s >= lock_from ? 1 : 0;
            host.set_preset_summary(s, p);
        }
    };
    // Index 159 is the only empty slot here. It carries a lock flag as well, and must still be
    // proposed.
    fill(159, 0); // 1..159 in use, 160 empty (locked flags do not matter for empty slots)
    EXPECT_EQ(a.propose_save_slot(), 159);
    // All slots in use and none locked. The two loops below then lock everything except index 4.
    fill(160, 160);
    for (int s = 0; s < 4; ++s) {
        tsPresetSummary p = host.preset_summary(s);
        p.lock = 1;
        host.set_preset_summary(s, p);
    }
    // Uses lock value 2 where the loop above used 1, so both kinds of lock have to rule a slot
    // out.
    for (int s = 5; s < 160; ++s) {
        tsPresetSummary p = host.preset_summary(s);
        p.lock = 2;
        host.set_preset_summary(s, p);
    }
    EXPECT_EQ(a.propose_save_slot(), 4); // shown as 5
    fill(160, 0);
    for (int s = 0; s < 160; ++s) {
        tsPresetSummary p = host.preset_summary(s);
        p.lock = 1;
        host.set_preset_summary(s, p);
    }
    // With every slot in use and locked there is nothing to propose, and callers must expect the
    // negative index.
    EXPECT_EQ(a.propose_save_slot(), -1);
}

// The slot number is one-based and padded to three digits, so index 41 gives 042. Day, hour and
// minute are not padded: 7:03 appears as 7_3.
TEST_F(PresetFlows, GeneratedNamesComeFromTheProcessorClock) {
    tsPresetClock c;
    c.year2 = 26;
    c.month = 12;
    c.day = 5;
    c.hour = 7;
    c.minute = 3;
    EXPECT_EQ(tcPresetActions::generated_slot_name(c, 41), "Dec_5_2026 7_3 PSET 042");
    c.month = 0; // no meter message yet
    EXPECT_EQ(tcPresetActions::generated_slot_name(c, 0), "Mon_5_2026 7_3 PSET 001");
    // Above twelve the month is treated like zero: "Mon" stands in for the month name and the rest
    // is built as usual.
    c.month = 13;
    EXPECT_EQ(tcPresetActions::generated_slot_name(c, 159), "Mon_5_2026 7_3 PSET 160");
}

// The slot is zero-based in the call and in the log, so the twelfth preset is 11 in both.
TEST_F(PresetFlows, TakingSlotTwelveRecallsIndexElevenAndLogsIt) {
    go_online();
    tcPresetActions a(context());
    ASSERT_TRUE(host.preset_summary(11).valid);
    ASSERT_TRUE(a.take_slot(11));
    EXPECT_EQ(log.back(),
              QString("0 11 %1").arg(tcPresetActions::name_of(host.preset_summary(11))));
    // preset_taken must fire once for each take, not once for each report that follows.
    EXPECT_EQ(taken, 1);
    // Both names are read from the simulator, which shows that the recall reached it and was
    // carried out.
    ASSERT_TRUE(wait_until([&] {
        return tcPresetActions::name_of(proc().current_summary()) ==
               tcPresetActions::name_of(proc().slot_summary(11));
    }));
}

// The settings come from a file, so the host's live record changes first and the simulator follows
// over the link.
TEST_F(PresetFlows, TakingAFileReplacesTheRunningSettingsAndReportsIt) {
    go_online();
    tcPresetActions a(context());
    SETTINGS rec;
    // Factory preset 5 supplies values that can be told apart from those now running.
    sim_apply_factory_preset(5, rec);
    tsPresetSummary s;
    s.set_name("Evening Mix");
    const QString path = QDir(fav).filePath("Evening Mix.solvanen8");
    ASSERT_TRUE(tcPresetFile::write_preset(path, s, rec));
    ASSERT_TRUE(a.take_file(nullptr, path));
    // Checked without waiting: the live record must already hold the file's values when take_file
    // returns.
    EXPECT_EQ(values(live()), values(rec));
    // A file has no slot, so the log shows -1 in its place.
    EXPECT_EQ(log.back(), "4 -1 Evening Mix");
    // The summary is handed over once, under the name stored in the file.
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(tcPresetActions::name_of(current[0]), "Evening Mix");
    EXPECT_EQ(taken, 1);
    ASSERT_TRUE(wait_until(
        [&] { return tcPresetActions::name_of(proc().current_summary()) == "Evening Mix"; }));
}

TEST_F(PresetFlows, AFileThatIsNotAPresetChangesNothing) {
    tcPresetActions a(context());
    const QString path = QDir(fav).filePath("notes.solvanen8");
    ASSERT_TRUE(n8test::write_file(path, "shopping list\nmilk\n"));
    // Taken before the call, because live() returns a reference to the record that take_file would
    // change.
    const std::vector<uint32_t> before = values(live());
    EXPECT_FALSE(a.take_file(nullptr, path));
    ASSERT_EQ(boxes.size(), 1);
    // The fixture joins title and text with a bar. The text after the line break is the reason
    // given by the file reader.
    EXPECT_EQ(boxes[0], "Error|Error taking preset:\nInvalid File Type");
    EXPECT_EQ(values(live()), before);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(taken, 0);
}

TEST_F(PresetFlows, ACutPresetFileIsRefusedWholeAndNothingIsSent) {
    go_online();
    tcPresetActions a(context());
    SETTINGS rec;
    sim_apply_factory_preset(5, rec);
    tsPresetSummary s;
    s.set_name("Evening Mix");
    // Built in memory, so that a cut copy can be written without a complete file ever being in the
    // folder.
    const QByteArray whole = tcPresetFile::to_bytes(s, rec, tcPresetFile::VARIANT_FILE, 0);
    const QString path = QDir(fav).filePath("Evening Mix.solvanen8");
    ASSERT_TRUE(n8test::write_file(path, whole.left(whole.size() / 2)));
    const std::vector<uint32_t> before = values(live());
    // The simulator's running summary before the attempt, compared again once the probe grab has
    // made its round trip.
    const tsPresetSummary running = proc().current_summary();
    EXPECT_FALSE(a.take_file(nullptr, path));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Error|Error taking preset:\nDamaged File: the preset is incomplete or "
                        "its header is broken.");
    // The intact first half must not be applied either: a damaged file is refused before any value
    // is changed.
    EXPECT_EQ(values(live()), before);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(taken, 0);
    // A round trip: had anything been sent, the processor would have it by now.
    SETTINGS probe;
    ASSERT_EQ(grab(3, &probe), XFER_OK);
    EXPECT_EQ(proc().current_summary(), running);
}

// Presets travel from processor to clipboard, to files, back to a clipboard and into other slots.
// Matching CRCs at the end cover every step.
TEST_F(PresetFlows, FiveSlotsGoToAFolderAndBackWithEqualCrcs) {
    go_online();
    tcPresetActions a(context());
    tcPresetClipboard clip;
    const std::vector<int> from = {2, 3, 4, 5, 6};
    const tsPresetXferResult got = a.transfer_from_processor(nullptr, from, clip);
    ASSERT_EQ(got.done, 5);
    ASSERT_EQ(clip.size(), 5u);
    const QString folder = QDir(fav).filePath("Station");
    QDir().mkpath(folder);
    EXPECT_EQ(a.write_to_folder(nullptr, clip, folder), 5);
    // write_to_folder must also keep the folder's index up to date, with one entry for each file.
    EXPECT_EQ(tcPresetIndex::read(folder).size(), 5);

    // Read the files back as the library's Copy does, and paste them to empty slots.
    tcPresetClipboard back;
    // The checks below pair presets by position, so the files must be listed in the order in which
    // they were copied.
    for (const QString& file : tcPresetIndex::list_folder(folder)) {
        // Each entry needs its own record. The clipboard holds shared pointers, so one reused
        // record would give all five slots the last file's values.
        auto rec = std::make_shared<SETTINGS>();
        tsPresetSummary s;
        ASSERT_EQ(tcPresetFile::read_preset(QDir(folder).filePath(file), *rec, s), 0);
        back.push_back({s, rec});
    }
    const int first = 80;
    const tsPresetXferResult put = a.transfer_to_processor(nullptr, back, first);
    EXPECT_EQ(put.done, 5);
    EXPECT_FALSE(put.lost);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    // Source 2 is compared with 80, source 3 with 81, and so on up to 6 with 84.
    for (int i = 0; i < 5; ++i) {
        const tsPresetSummary src = proc().slot_summary(from[size_t(i)]);
        const tsPresetSummary dst = proc().slot_summary(first + i);
        EXPECT_EQ(tcPresetActions::name_of(dst), tcPresetActions::name_of(src));
        EXPECT_EQ(dst.normal_crc, src.normal_crc) << i;
        EXPECT_EQ(dst.follow_crc, src.follow_crc) << i;
        EXPECT_EQ(dst.secret_crc, src.secret_crc) << i;
    }
    // Only a lower bound, since the number of notices per transfer is not fixed by this test.
    EXPECT_GE(summary_notices, 1);
}

TEST_F(PresetFlows, ALinkDroppedDuringAPasteEndsTheWaitAndSaysWhatWasDone) {
    go_online();
    tcPresetActions a(context());
    tcPresetClipboard clip;
    // Different factory values and names for each entry, so the five stores are not copies of one
    // another.
    for (int i = 0; i < 5; ++i) {
        auto rec = std::make_shared<SETTINGS>();
        sim_apply_factory_preset(i, *rec);
        tsPresetSummary s;
        s.set_name(QString("Paste %1").arg(i).toLatin1().constData());
        clip.push_back({s, rec});
    }
    // Each store is answered with the slot's summary and the running preset's report: the
    // link goes right after the second store's answers.
    m_sim->drop_after_more_frames(4);
    // Four frames at two per store let indexes 90 and 91 finish. The third store is left waiting
    // when the link goes.
    const tsPresetXferResult r = a.transfer_to_processor(nullptr, clip, 90);
    EXPECT_TRUE(r.lost);
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(r.done_slots, (std::vector<int>{90, 91}));
    ASSERT_EQ(boxes.size(), 1);
    // The text counts slots from one with three digits, so done_slots 90 and 91 are shown as 091
    // and 092.
    EXPECT_EQ(boxes[0], "Preset Paste|The connection to the SolvaneN8 was lost.\n"
                        "2 of 5 presets transferred (091, 092).");
    // A lost link must release the transfer, or every later grab or push would be refused as busy.
    EXPECT_FALSE(transfer.busy());
}

TEST_F(PresetFlows, ACancelledPasteKeepsWhatWasDoneAndSaysHowMany) {
    go_online();
    tcPresetActions a(context());
    tcPresetClipboard clip;
    for (int i = 0; i < 4; ++i) {
        tsPresetSummary s;
        s.set_name(QString("Stop %1").arg(i).toLatin1().constData());
        clip.push_back({s, std::make_shared<SETTINGS>()});
    }
    // The user presses Cancel while the first preset is being stored.
    QObject context;
    // Queued before the transfer starts, so it first runs when the transfer's wait processes
    // events, with the progress dialog already on screen. The QObject is the receiver: should it
    // be destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        &context,
        [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Matches by object name and visibility, so no other top-level widget is touched.
                if (auto* p = qobject_cast<QProgressDialog*>(w);
                    p && p->objectName() == tcPresetActions::PROGRESS_NAME && p->isVisible())
                    p->cancel();
            }
        },
        Qt::QueuedConnection);
    const tsPresetXferResult r = a.transfer_to_processor(nullptr, clip, 100);
    EXPECT_TRUE(r.cancelled);
    // Cancel takes effect between presets. The store already under way is completed and counted,
    // and the next one is not begun.
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(tcPresetActions::name_of(proc().slot_summary(100)), "Stop 0");
    EXPECT_FALSE(proc().slot_summary(101).valid);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Preset Paste|Transfer cancelled.\n1 of 4 presets transferred (101).");
}

TEST_F(PresetFlows, PastingOverALockedSlotSendsNothing) {
    go_online();
    tcPresetActions a(context());
    tcPresetClipboard clip;
    for (int i = 0; i < 3; ++i) {
        tsPresetSummary s;
        s.set_name("Over");
        clip.push_back({s, std::make_shared<SETTINGS>()});
    }
    // Slot 3 (index 2) is free, 1 and 2 are factory locked in the simulator's content.
    ASSERT_NE(proc().slot_summary(1).lock, 0);
    const tsPresetSummary before = proc().slot_summary(2);
    // Three presets from index 0 cover 0, 1 and 2. The locks on the first two refuse the whole
    // paste, so even the free index 2 must stay as it was.
    const tsPresetXferResult r = a.transfer_to_processor(nullptr, clip, 0);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.done, 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Preset Paste|One or more of the destination presets is locked.");
    EXPECT_EQ(proc().slot_summary(2), before);
}

TEST_F(PresetFlows, APasteOfThreeAtTheLastSlotPushesOnlyTheFirst) {
    go_online();
    tcPresetActions a(context());
    tcPresetClipboard clip;
    for (int i = 0; i < 3; ++i) {
        tsPresetSummary s;
        s.set_name(QString("Tail %1").arg(i).toLatin1().constData());
        clip.push_back({s, std::make_shared<SETTINGS>()});
    }
    // Index 159 is the last slot, which leaves room for 160 - 159 = 1 preset.
    const tsPresetXferResult r = a.transfer_to_processor(nullptr, clip, 159);
    // requested counts the presets that fit, not the three in the clipboard.
    EXPECT_EQ(r.requested, 1);
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(tcPresetActions::name_of(proc().slot_summary(159)), "Tail 0");
}

TEST_F(PresetFlows, ASecondTransferCannotStartWhileOneWaitsAndADropEndsTheWait) {
    // A processor that never answers a request: only the drop ends the wait.
    tcScriptedPeer peer;
    // A separate interface to the scripted peer; the fixture's own iface stays null throughout
    // this test.
    tcApIfaceN8 link(host, "127.0.0.1", peer.port(), nullptr, nullptr);
    // Set before start, as in connect_iface, so that the waits are in place before the link
    // delivers anything.
    link.set_preset_waits(&transfer);
    ASSERT_EQ(link.start(TC_PRIORITY_ABOVE_NORMAL), 0);
    ASSERT_TRUE(peer.wait_connections(1));
    // The peer seeing a connection is not enough: the interface must report itself connected too,
    // or the grab would end as lost without waiting.
    ASSERT_TRUE(wait_until([&] { return link.is_connected(); }));
    int nested = 1;
    bool was_busy = false;
    // Posted before the grab sends its request, so it runs inside that grab's wait.
    QObject context;
    // The lambda captures locals by reference, which is sound because the grab below processes it
    // before this function returns.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            was_busy = transfer.busy();
            // Started inside the grab's wait, so it must return at once; waiting here would keep
            // close_client from being reached.
            nested = transfer.pusher().push_preset(&link, nullptr, 4, live(), tsPresetSummary());
            peer.close_client(true);
        },
        Qt::QueuedConnection);
    SETTINGS rec;
    EXPECT_EQ(transfer.grabber().grab_preset(&link, nullptr, 3, &rec), XFER_LOST);
    EXPECT_TRUE(was_busy);
    EXPECT_EQ(nested, XFER_BUSY);
    EXPECT_FALSE(transfer.busy());
    // The grabber must forget slot 3 as well, not only clear the busy state.
    EXPECT_EQ(transfer.grabber().slot(), tcPresetGrabber::IDLE);
    // iface and the record are both null here, so the slot number has to be checked before either
    // is used.
    EXPECT_EQ(grab(255, nullptr), XFER_BAD_SLOT);
    // The request went out; the refused push sent nothing.
    bool pset_sent = false;
    for (const auto& f : peer.frames())
        pset_sent =
            pset_sent || f.id == tcApMessages::MSG_PSET || f.id == tcApMessages::MSG_PSET_SUM;
    EXPECT_FALSE(pset_sent);
    link.stop();
}

TEST_F(PresetFlows, AGrabEndsAtOnceWhenTheLinkIsAlreadyDown) {
    go_online();
    // iface itself stays alive, so grab passes a valid but disconnected interface, not a null one.
    m_sim->stop();
    ASSERT_TRUE(wait_until([&] { return !iface->is_connected(); }));
    SETTINGS rec;
    EXPECT_EQ(grab(3, &rec), XFER_LOST);
    EXPECT_FALSE(transfer.busy());
}

TEST_F(PresetFlows, DeleteAndLockRefuseProtectedSlots) {
    go_online();
    tcPresetActions a(context());
    ASSERT_NE(proc().slot_summary(0).lock, 0);
    // One locked slot refuses the whole list, so slot 20 is not deleted either.
    EXPECT_FALSE(a.delete_slots(nullptr, {0, 20}));
    EXPECT_EQ(boxes.back(), "Preset Delete|One or more of the selected presets is locked.");
    // Lock on a factory-locked slot, and Un-Lock without the technician option.
    a.lock_slots(nullptr, {0}, tsPresetSummary::LOCKED);
    EXPECT_EQ(boxes.back(), QString("Preset Lock Error|Presets 1 \"%1\" is factory locked.")
                                .arg(tcPresetActions::name_of(proc().slot_summary(0))));
    // The fixture's tech is false by default, so the context offers no technician option and the
    // factory lock stays.
    a.lock_slots(nullptr, {0}, tsPresetSummary::UNLOCKED);
    EXPECT_EQ(boxes.back(), QString("Preset Lock Error|Preset 1 \"%1\" is factory locked.")
                                .arg(tcPresetActions::name_of(proc().slot_summary(0))));
    EXPECT_EQ(proc().slot_summary(0).lock, tsPresetSummary::FACTORY_LOCKED);
}

TEST_F(PresetFlows, DeletingAnUnlockedSlotAsksThenLogsAndClearsIt) {
    go_online();
    tcPresetActions a(context());
    int slot = -1;
    // Finds the first slot that is in use and unlocked; the slot < 0 condition ends the search
    // there.
    for (int s = 0; s < tsPresetSummary::NUM_SLOTS && slot < 0; ++s) {
        if (host.preset_summary(s).valid && host.preset_summary(s).lock == 0)
            slot = s;
    }
    ASSERT_GE(slot, 0);
    // Read before the delete, because the host's summary no longer describes the preset
    // afterwards.
    const QString name = tcPresetActions::name_of(host.preset_summary(slot));
    // The box itself is accepted in both rounds. It is the button text that decides, so "No" must
    // leave the slot alone.
    answers.push_back(tcTouchy::accept("No"));
    EXPECT_FALSE(a.delete_slots(nullptr, {slot}));
    EXPECT_TRUE(proc().slot_summary(slot).valid);
    answers.push_back(tcTouchy::accept("Yes"));
    EXPECT_TRUE(a.delete_slots(nullptr, {slot}));
    EXPECT_EQ(log.back(), QString("2 %1 %2").arg(slot).arg(name));
    // The host's entry is cleared by the time the call returns, while the simulator's is awaited.
    EXPECT_FALSE(host.preset_summary(slot).valid);
    ASSERT_TRUE(wait_until([&] { return !proc().slot_summary(slot).valid; }));
}

TEST_F(PresetFlows, SavingAFileOverAnExistingOneAsksFirst) {
    tcPresetActions a(context());
    const QString path = QDir(fav).filePath("Morning.solvanen8");
    // The content is not a preset, which shows that the question depends on the name being taken
    // and not on what the file holds.
    ASSERT_TRUE(n8test::write_file(path, "old"));
    answers.push_back(tcTouchy::accept("No"));
    EXPECT_FALSE(a.save_to_file(nullptr, fav, "Morning"));
    EXPECT_EQ(n8test::read_file(path), "old");
    EXPECT_TRUE(log.isEmpty());
    answers.push_back(tcTouchy::accept("Yes"));
    ASSERT_TRUE(a.save_to_file(nullptr, fav, "Morning"));
    tsPresetSummary s;
    // Reading the summary proves that the old three bytes were replaced by a complete preset, not
    // added to.
    ASSERT_EQ(tcPresetFile::read_summary(path, s), 0);
    EXPECT_EQ(tcPresetActions::name_of(s), "Morning");
    EXPECT_EQ(log.back(), "5 -1 Morning");
    EXPECT_TRUE(tcPresetIndex::read(fav).contains("Morning.solvanen8"));
}

TEST_F(PresetFlows, AFailedFileWriteKeepsTheOldFileAndSaysWhy) {
    tcPresetActions a(context());
    const QString folder = QDir(fav).filePath("ro");
    const QString path = QDir(folder).filePath("Keep.solvanen8");
    ASSERT_TRUE(n8test::write_file(path, "old bytes"));
    // A folder the program cannot write into; root may write anywhere, so there the name is
    // taken by a folder, which no file can replace.
    const bool root = geteuid() == 0;
    const QString target = root ? QDir(folder).filePath("Busy.solvanen8") : path;
    if (root) {
        // Creates the target as a folder with a child in it. Being non-empty, it cannot be
        // replaced by renaming a file over it.
        ASSERT_TRUE(QDir().mkpath(QDir(target).filePath("inside")));
    } else {
        // Read and execute keep the existing file visible, so the overwrite question still
        // appears, but nothing can be created in the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    if (!root)
        answers.push_back(tcTouchy::accept("Yes")); // replace the existing file
    EXPECT_FALSE(a.save_to_file(nullptr, folder, root ? "Busy" : "Keep"));
    // Restored before the checks, since a failed ASSERT returns early and the temporary directory
    // could then not be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(n8test::read_file(path), "old bytes");
    EXPECT_TRUE(!root || QFileInfo(target).isDir());
    // One box for root, the error alone. Otherwise two, the overwrite question and then the error.
    ASSERT_EQ(boxes.size(), root ? 1 : 2);
    // Compares only the start, because the text after the path may depend on the system.
    EXPECT_TRUE(boxes.back().startsWith("Save preset|Unable to save the preset file\n" + target))
        << boxes.back().toStdString();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(current.empty());
}

} // namespace
