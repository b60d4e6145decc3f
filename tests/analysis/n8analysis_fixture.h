#pragma once
// A analysis window over a throw-away data folder, with the calls it makes to the
// application recorded, and helpers to build analysis blocks.

#include "tcAnalysis.h"
#include "tcAnalysisView.h"
#include "tcHDSynchData.h"
#include "tcXmlIni.h"

#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

struct tsAnalysisFixture {
    QTemporaryDir dir;
    std::vector<std::pair<int, int>> stored; // (id, source) of every store
    int stored_id = 0;
    bool allowed = false;
    bool connected = true;
    tcHDSynchData hdsync;
    std::unique_ptr<tcAnalysis> window;

    explicit tsAnalysisFixture(int start_id = 0) : stored_id(start_id) {}

    tcAnalysis& make() {
        tsAnalysisContext c;
        c.data_dir = dir.path();
        c.store_analysis = [this](int id, int source) {
            stored.emplace_back(id, source);
            stored_id = id;
        };
        c.stored_analysis = [this] { return stored_id; };
        c.settings_allowed = [this] { return allowed; };
        c.coproc_connected = [this] { return connected; };
        c.hdsync = &hdsync;
        window = std::make_unique<tcAnalysis>(c);
        return *window;
    }
    QString cfg_path() const { return dir.filePath("n8pro_analysis_cfg.ini"); }
};

// A spectrum or band block of n bytes, all b (first byte's bit 0 clear unless scope).
inline std::vector<uint8_t> block(int n, uint8_t b, bool scope = false) {
    std::vector<uint8_t> v(size_t(n), b);
    if (n > 0)
        v[0] = scope ? uint8_t(v[0] | 1) : uint8_t(v[0] & 0xFE);
    return v;
}
