// Fuzzes the processor interface's receive side without sockets: an arbitrary byte stream goes
// through the frame parser into the dispatcher and every handler, which write the live
// settings, the globals, the preset summary table, a waiting grab and the hand-offs of a small
// host. The first byte seeds the chunk sizes. Afterwards the model must still hold only values
// inside each parameter's range and the summary table only its 160 slots.

#include "tcApIfaceN8.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcMeterRecv.h"
#include "tcPrintHooks.h"
#include "tcSettings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

void quiet(const char*, char*) {}

class tcFuzzHost : public tcApIfaceHost {
public:
    tcFuzzHost()
        : m_live([this](uint16_t id, uint16_t slot, uint8_t source) {
              return tcLiveSettingsDirty::route_settings_change(m_map, m_gui, id, slot, source);
          }),
          m_globals([this](uint16_t id, uint8_t source) {
              return tcLiveSettingsDirty::route_globals_change(m_gmap, m_ggui, id, source);
          }) {}

    bool shutting_down() const override { return false; }
    tcLiveSettings* live_settings() const override { return &m_live; }
    GLOBALS* globals_record() const override { return &m_globals; }
    tcLiveSettingsDirty* map_settings_dirty() const override { return &m_map; }
    tcLiveSettingsDirty* map_globals_dirty() const override { return &m_gmap; }
    tsPresetSummary preset_summary(int slot) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_table.at(size_t(slot));
    }
    void set_preset_summary(int slot, const tsPresetSummary& s) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_table.at(size_t(slot)) = s; // at(): a slot past the table aborts the run
    }
    void clear_preset_summaries() override {}
    void update_preset_summary(int slot,
                               const std::function<void(tsPresetSummary&)>& edit) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        edit(m_table.at(size_t(slot)));
    }
    void coproc_connected(bool) override {}
    void sgmap_version_update(int, int) override {}
    void set_coproc_mac(const uint8_t*) override {}
    void set_gui_client(int kind, const tsGuiClient& c) override {
        if (kind != 0 && kind != 1)
            abort();
        if (c.text1[19] != 0 || c.text2[19] != 0)
            abort();
    }
    void add_event_log(const char*) override {}
    void local_mac(uint8_t mac[6]) const override {
        for (int i = 0; i < 6; ++i)
            mac[i] = uint8_t(i);
    }
    uint32_t process_id() const override { return 1; }

private:
    mutable tcLiveSettingsDirty m_map{tcParamTable::presets()};
    mutable tcLiveSettingsDirty m_gui{tcParamTable::presets()};
    mutable tcLiveSettingsDirty m_gmap{tcParamTable::globals()};
    mutable tcLiveSettingsDirty m_ggui{tcParamTable::globals()};
    mutable tcLiveSettings m_live;
    mutable GLOBALS m_globals;
    mutable std::mutex m_mutex;
    std::array<tsPresetSummary, tsPresetSummary::NUM_SLOTS> m_table;
};

// Every even slot has a grab waiting, so pset blocks reach a record.
class tcFuzzWaits : public tcPresetWaits {
public:
    tcSettings* grab_record(int slot) override {
        if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
            abort();
        return slot % 2 == 0 ? &record : nullptr;
    }
    void grab_complete(int) override {}
    void summary_arrived(int slot) override {
        if (slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
            abort();
    }
    SETTINGS record;
};

void check_in_range(const tcParamRecord& rec) {
    for (const PARAM_DEF& row : rec.table()) {
        const uint32_t v = rec.current(row.id);
        if (v < rec.min(row.id) || v > rec.max(row.id))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        tc_print_hooks_install(&quiet);
        return true;
    }();
    (void)once;
    if (size == 0)
        return 0;

    tcFuzzHost host;
    tcFuzzWaits waits;
    tcMeterRecv::tsConfig mc;
    mc.port_count = 0;
    tcMeterRecv meters(mc);
    // Never started: nothing reaches a socket, and the handlers' own sends (the meters ack)
    // are dropped by the transport.
    tcApIfaceN8 iface(host, "", 0, nullptr, nullptr);
    iface.set_preset_waits(&waits);
    iface.set_meter_receiver(&meters);
    iface.set_events_handlers([] {}, [](const tcApMessages::tsEventEntry&, bool, bool) {});
    iface.set_software_ack_handler([](int, int, int, const char* text) {
        if (!text)
            abort();
    });
    tcIddApGui::tcCmndRecvState parser(
        [&](int conn, const tcIddApGui::tsGenericMsg& msg) { iface.dispatch(conn, msg); });

    unsigned seed = data[0];
    size_t pos = 1;
    while (pos < size) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(size - pos, 1 + (seed >> 16) % 2048);
        parser.feed(data + pos, chunk);
        pos += chunk;
    }

    check_in_range(*host.live_settings()->settings(0));
    check_in_range(*host.globals_record());
    check_in_range(waits.record);
    return 0;
}
