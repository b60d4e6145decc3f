#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

// Stands in for the application globals: owns the live records and the four dirty sets, and
// its change handlers mark the sets and emit the signals as the application's do.
class GlobalsStandIn : public QObject {
    Q_OBJECT
public:
    GlobalsStandIn()
        : live([this](uint16_t id, uint16_t slot, uint8_t source) {
              return on_settings_change(id, slot, source);
          }),
          globals([this](uint16_t id, uint8_t source) { return on_globals_change(id, source); }) {}

    tcLiveSettingsDirty map_set{tcParamTable::presets()};
    tcLiveSettingsDirty gui_set{tcParamTable::presets()};
    tcLiveSettingsDirty map_globals{tcParamTable::globals()};
    tcLiveSettingsDirty gui_globals{tcParamTable::globals()};
    tcLiveSettings live;
    GLOBALS globals;

signals:
    void sig_map_settings_dirty(int slot);
    void sig_gui_settings_dirty(int slot);
    void sig_map_globals_dirty();
    void sig_gui_globals_dirty();

private:
    int on_settings_change(uint16_t id, uint16_t slot, uint8_t source) {
        const int s =
            tcLiveSettingsDirty::route_settings_change(map_set, gui_set, id, slot, source);
        if (s < 0)
            return -1;
        if (s & DIRTY_SIGNAL_MAP)
            emit sig_map_settings_dirty(slot);
        if (s & DIRTY_SIGNAL_GUI)
            emit sig_gui_settings_dirty(slot);
        return s == DIRTY_SIGNAL_NONE;
    }
    int on_globals_change(uint16_t id, uint8_t source) {
        const int s =
            tcLiveSettingsDirty::route_globals_change(map_globals, gui_globals, id, source);
        if (s < 0)
            return -1;
        if (s & DIRTY_SIGNAL_MAP)
            emit sig_map_globals_dirty();
        if (s & DIRTY_SIGNAL_GUI)
            emit sig_gui_globals_dirty();
        return s == DIRTY_SIGNAL_NONE;
    }
};

// Stands in for the main window: its slots walk the dirty sets in the GUI thread, "sending"
// the value current at the walk and "redrawing" the ids.
class MainWindowStandIn : public QObject {
    Q_OBJECT
public:
    explicit MainWindowStandIn(GlobalsStandIn& g) : m_g(g) {
        connect(&g, &GlobalsStandIn::sig_map_settings_dirty, this,
                &MainWindowStandIn::slot_map_settings_dirty, Qt::QueuedConnection);
        connect(&g, &GlobalsStandIn::sig_gui_settings_dirty, this,
                &MainWindowStandIn::slot_gui_settings_dirty, Qt::QueuedConnection);
        connect(&g, &GlobalsStandIn::sig_map_globals_dirty, this,
                &MainWindowStandIn::slot_map_globals_dirty, Qt::QueuedConnection);
        connect(&g, &GlobalsStandIn::sig_gui_globals_dirty, this,
                &MainWindowStandIn::slot_gui_globals_dirty, Qt::QueuedConnection);
    }

    std::vector<std::pair<uint16_t, uint32_t>> sent;
    std::vector<uint16_t> redrawn;
    std::vector<std::pair<uint16_t, uint32_t>> sent_globals;
    std::vector<uint16_t> redrawn_globals;
    int map_walks = 0;

public slots:
    void slot_map_settings_dirty(int slot) {
        map_walks++;
        const SETTINGS* s = m_g.live.settings(uint16_t(slot));
        for (uint16_t id : m_g.map_set.take_all(uint16_t(slot)))
            sent.emplace_back(id, s->current(id));
    }
    void slot_gui_settings_dirty(int slot) {
        for (uint16_t id : m_g.gui_set.take_all(uint16_t(slot)))
            redrawn.push_back(id);
    }
    void slot_map_globals_dirty() {
        for (uint16_t id : m_g.map_globals.take_all(0))
            sent_globals.emplace_back(id, m_g.globals.current(id));
    }
    void slot_gui_globals_dirty() {
        for (uint16_t id : m_g.gui_globals.take_all(0))
            redrawn_globals.push_back(id);
    }

private:
    GlobalsStandIn& m_g;
};

void run_gui_thread() {
    QCoreApplication::sendPostedEvents();
}

TEST(tcLiveSettingsDirty, TenEditsBeforeTheGuiThreadRunsSendOneValue) {
    GlobalsStandIn g;
    MainWindowStandIn w(g);
    SETTINGS* live = g.live.settings(0);

    // The edits come from another thread, as the processor link's do.
    std::thread editor([live] {
        for (int i = 1; i <= 10; i++)
            live->set_float(PARAM_FM_PILOT, float(i), SRC_LOCAL);
    });
    editor.join();
    EXPECT_EQ(g.map_set.test(0, PARAM_FM_PILOT), 1);
    EXPECT_TRUE(w.sent.empty());

    run_gui_thread();
    EXPECT_EQ(w.map_walks, 10); // every edit signalled, the first walk took the value
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.sent[0].first, PARAM_FM_PILOT);
    EXPECT_FLOAT_EQ(live->float_map(PARAM_FM_PILOT)->value_of(w.sent[0].second), 10.0f);
    EXPECT_EQ(w.redrawn, std::vector<uint16_t>{PARAM_FM_PILOT});
    EXPECT_EQ(g.map_set.test(0, PARAM_FM_PILOT), 0);
}

TEST(tcLiveSettingsDirty, SourcesDecideWhatIsSentAndWhatIsRedrawn) {
    GlobalsStandIn g;
    MainWindowStandIn w(g);
    SETTINGS* live = g.live.settings(0);

    // The current value: nothing marked, nothing signalled.
    live->set_float(PARAM_FM_PILOT, 9.0f, SRC_LOCAL);
    run_gui_thread();
    EXPECT_EQ(w.map_walks, 0);
    EXPECT_TRUE(w.redrawn.empty());

    // A processor report redraws but is never echoed; a quiet write does neither; a bulk
    // write is sent like an edit; an out-of-range edit sends the clamped value.
    live->set(0x3108, 1, SRC_PROCESSOR);
    live->set(0x3501, 7, SRC_QUIET);
    live->set_int(PARAM_FM_EMPHASIS, 3, SRC_BULK);
    live->set_float(0x3100, 99.0f, SRC_LOCAL);
    run_gui_thread();
    EXPECT_EQ(w.sent, (std::vector<std::pair<uint16_t, uint32_t>>{{0x3100, live->max(0x3100)},
                                                                  {PARAM_FM_EMPHASIS, 3}}));
    // Walks visit table order, whatever order the edits came in.
    EXPECT_EQ(w.redrawn, (std::vector<uint16_t>{0x3100, 0x3108, PARAM_FM_EMPHASIS}));
    EXPECT_FLOAT_EQ(live->float_value(0x3100), 12.0f);

    // Globals: an edit is sent and redrawn, a report redrawn, a bulk write ignored.
    g.globals.set_int(GPARAM_FOLLOW_FLAGS, 1, SRC_LOCAL);
    g.globals.set_int(GPARAM_RMT_PW_IN, 0x1234, SRC_PROCESSOR);
    g.globals.set_int(0x0203, 50, SRC_BULK);
    run_gui_thread();
    EXPECT_EQ(w.sent_globals,
              (std::vector<std::pair<uint16_t, uint32_t>>{{GPARAM_FOLLOW_FLAGS, 1}}));
    EXPECT_EQ(w.redrawn_globals, (std::vector<uint16_t>{GPARAM_FOLLOW_FLAGS, GPARAM_RMT_PW_IN}));
}

TEST(tcLiveSettingsDirty, RefusesOtherSlotsAndUnknownIds) {
    tcLiveSettingsDirty set(tcParamTable::presets());
    EXPECT_EQ(set.mark(1, PARAM_FM_PILOT), -1);
    EXPECT_EQ(set.mark(0, 0x3102), -1);
    EXPECT_EQ(set.mark(0, GPARAM_FOLLOW_FLAGS), -1); // a global id in the presets' set
    EXPECT_EQ(set.mark(0, PARAM_FM_PILOT), 1);
    EXPECT_EQ(set.mark(0, PARAM_FM_PILOT), 0);
    EXPECT_EQ(set.test(1, PARAM_FM_PILOT), -1);
    EXPECT_EQ(set.clear(1, PARAM_FM_PILOT), -1);
    EXPECT_TRUE(set.take_all(1).empty());
    EXPECT_EQ(set.test(0, PARAM_FM_PILOT), 1);
    EXPECT_EQ(set.clear(0, PARAM_FM_PILOT), 0);
    EXPECT_EQ(set.test(0, PARAM_FM_PILOT), 0);

    tcLiveSettingsDirty other(tcParamTable::presets());
    EXPECT_EQ(tcLiveSettingsDirty::route_settings_change(set, other, PARAM_FM_PILOT, 1, SRC_LOCAL),
              -1);
    EXPECT_EQ(tcLiveSettingsDirty::route_settings_change(set, other, PARAM_FM_PILOT, 0, 7),
              DIRTY_SIGNAL_NONE);
    EXPECT_TRUE(set.take_all(0).empty());
}

TEST(tcLiveSettings, HoldsOneSlotWithItsSummary) {
    tcLiveSettings live;
    EXPECT_NE(live.settings(0), nullptr);
    EXPECT_EQ(live.settings(1), nullptr);
    EXPECT_EQ(live.settings(0xFFFF), nullptr);

    tsPresetSummary s;
    EXPECT_EQ(live.get_summary(1, &s), -1);
    ASSERT_EQ(live.get_summary(0, &s), 0);
    EXPECT_EQ(std::string(s.name, strnlen(s.name, sizeof s.name)), "Unknown");

    EXPECT_EQ(live.set_summary(0, s), -1); // equal to the stored one
    s.set_name("Rock 1");
    s.normal_crc = 0x12345678;
    EXPECT_EQ(live.set_summary(1, s), -1);
    EXPECT_EQ(live.set_summary(0, s), 0);
    tsPresetSummary back;
    live.get_summary(0, &back);
    EXPECT_TRUE(back == s);

    // The map version travels in the summary: storing the same one asks for nothing to send.
    EXPECT_EQ(live.store_map_version(0, 7), 1);
    EXPECT_EQ(live.store_map_version(0, 7), 0);
    EXPECT_EQ(live.map_version(0), 7);
    EXPECT_EQ(live.store_map_version(1, 7), -1);
    live.get_summary(0, &back);
    EXPECT_EQ(back.map_flag, 7);
    // A new summary made with another map leaves the stored version to compare with.
    s.map_flag = 9;
    EXPECT_EQ(live.set_summary(0, s), 0);
    EXPECT_EQ(live.map_version(0), 7);
    EXPECT_EQ(live.store_map_version(0, 9), 1);

    // Without a handler a live edit goes nowhere but still lands.
    EXPECT_EQ(live.settings(0)->set_float(PARAM_FM_PILOT, 10.0f, SRC_LOCAL), 1);
}

} // namespace

#include "tcLiveSettingsDirty_test.moc"
