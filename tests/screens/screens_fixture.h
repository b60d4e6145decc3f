#pragma once
// Shared fixture of the control-screen tests: a value door over a table of parameters, a
// bench that counts repaint requests, a skin written from a few lines of XML, and a screen
// whose tables the test gives.

#include "tcAPBench.h"
#include "tcGSVmapBase.h"
#include "tcN8GuiControlGroup.h"

#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace screentest {

// One parameter of the fake door. Integers are steps; floats have their own value and range
// (tweeker links read them).
struct tsParam {
    bool global = false;
    uint32_t value = 0, min = 0, max = 100;
    float fvalue = 0, fmin = 0, fmax = 0;
    const char* name = "";
};
inline tsParam preset(uint32_t v, uint32_t lo, uint32_t hi, const char* name = "") {
    tsParam p;
    p.value = v;
    p.min = lo;
    p.max = hi;
    p.name = name;
    return p;
}
inline tsParam global(uint32_t v, uint32_t lo, uint32_t hi) {
    tsParam p = preset(v, lo, hi);
    p.global = true;
    return p;
}
inline tsParam preset_float(float v, float lo, float hi) {
    tsParam p;
    p.fvalue = v;
    p.fmin = lo;
    p.fmax = hi;
    return p;
}

// A value door over a table; unknown ids are neither preset nor global. Texts read "v<n>".
class tcFakeMap : public tcGSVmapBase {
public:
    explicit tcFakeMap(std::map<uint16_t, tsParam> params) : m_p(std::move(params)) {}
    std::map<uint16_t, tsParam> m_p;
    int writes = 0;

    tsParam* find(uint16_t id) {
        auto it = m_p.find(id);
        return it == m_p.end() ? nullptr : &it->second;
    }
    const tsParam* find(uint16_t id) const {
        auto it = m_p.find(id);
        return it == m_p.end() ? nullptr : &it->second;
    }
    uint32_t value(uint16_t id) const { return find(id) ? find(id)->value : 0xDEAD; }

    bool is_preset(uint16_t id) const override { return find(id) && !find(id)->global; }
    bool is_global(uint16_t id) const override { return find(id) && find(id)->global; }
    uint16_t id_by_name(const char* name) const override;

    int preset_type(uint16_t) const override { return 2; }
    const char* preset_name(uint16_t id) const override { return find(id) ? find(id)->name : ""; }
    tcGString preset_text(uint16_t id) const override;
    uint32_t preset_int(uint16_t id) const override { return value(id); }
    uint32_t preset_min(uint16_t id) const override { return find(id) ? find(id)->min : 0; }
    uint32_t preset_max(uint16_t id) const override { return find(id) ? find(id)->max : 0; }
    int set_preset_int(uint16_t id, uint32_t v) override { return store(id, v); }
    float preset_float(uint16_t id) const override { return find(id) ? find(id)->fvalue : 0; }
    float preset_float_min(uint16_t id) const override { return find(id) ? find(id)->fmin : 0; }
    float preset_float_max(uint16_t id) const override { return find(id) ? find(id)->fmax : 0; }
    int set_preset_float(uint16_t id, float v) override;
    bool preset_bool(uint16_t id) const override { return find(id) && find(id)->value != 0; }
    int set_preset_bool(uint16_t id, bool v) override { return store(id, v ? 1 : 0); }
    uint32_t preset_current(uint16_t id) const override { return value(id); }
    int set_preset_current(uint16_t id, uint32_t v) override { return store(id, v); }

    int global_type(uint16_t) const override { return 2; }
    const char* global_name(uint16_t) const override { return ""; }
    tcGString global_text(uint16_t id) const override { return preset_text(id); }
    uint32_t global_int(uint16_t id) const override { return value(id); }
    uint32_t global_min(uint16_t id) const override { return preset_min(id); }
    bool global_bool(uint16_t id) const override { return preset_bool(id); }
    int set_global_bool(uint16_t id, bool v) override { return store(id, v ? 1 : 0); }
    uint32_t global_current(uint16_t id) const override { return value(id); }
    uint32_t global_max(uint16_t id) const override { return preset_max(id); }
    int set_global_current(uint16_t id, uint32_t v) override { return store(id, v); }
    tcGString preset_value_text(uint16_t id, uint32_t v) const override;
    tcGString global_value_text(uint16_t id, uint32_t v) const override {
        return preset_value_text(id, v);
    }
    int tweeker_page() const override { return 0; }

private:
    int store(uint16_t id, uint32_t v);
};

// The application's bench, counting repaint requests.
class tcTestBench : public tcAP3Bench {
public:
    void invalidate(const QRect& rect) override {
        ++invalidations;
        tcAP3Bench::invalidate(rect);
    }
    void invalidate_rects(const QRect* rects, int count) override {
        ++invalidations;
        tcAP3Bench::invalidate_rects(rects, count);
    }
    int invalidations = 0;
};

// A skin folder: skin.xml with a 400 x 300 background, then body.
class tsSkin {
public:
    tsSkin();
    // Writes the skin and loads it into a new bench (screen factory, if any, set first).
    std::unique_ptr<tcTestBench> load(const QByteArray& body,
                                      tcAP3Bench::tfScreenFactory factory = nullptr);
    QString path(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// "<TYPE id=NAME><pos x y w h/>EXTRA</TYPE>"
QByteArray obj(const char* type, const char* name, QRect r, const QByteArray& extra = {});

// A screen whose tables and choice lists the test gives.
class tcTestScreen : public tcN8GuiControlGroup {
public:
    tcTestScreen(tcAP3Bench& bench, const QString& name, const tsScreenContext& ctx,
                 const tsCtrlTables& tables, int access_class = ACCESS_NONE)
        : tcN8GuiControlGroup(bench, name, ctx, access_class), m_t(tables) {}
    void setup() override {
        set_tables(m_t);
        bind_controls();
    }
    // Choice lists given before the knombo table is bound: control id -> "a;b;c".
    std::map<int, QString> choices;
    void init_knombo_lists() override {
        for (const auto& c : choices)
            set_choices(c.first, c.second);
    }
    std::vector<int> pages;
    void select_page(int page) override { pages.push_back(page); }

private:
    tsCtrlTables m_t;
};

} // namespace screentest
