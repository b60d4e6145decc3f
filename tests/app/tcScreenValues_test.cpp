// What the screens show of the processor's values and what a turn of a selector sends, through
// the main window as the app builds it (globals, edit door, built-in skin) against the
// simulator. Values are set on the processor by another GUI of it; the user's turns are wheel
// notches on the bench widget.

#include "tcAPBench.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcGUIBenchObject.h"
#include "tcGlobals.h"
#include "tcGuiButton.h"
#include "tcGuiKnob.h"
#include "tcLiveSettings.h"
#include "tcSettings.h"
#include "tcSimServer.h"
#include "tcTouchy.h"

#include "n8app_fixture.h"
#include "n8input_fixture.h"
#include "n8test.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int SCREEN_INPUT = 8;
constexpr int SCREEN_MPX = 11;

class ScreenValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        n8_init_app_resources();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_tmp.isValid());
        m_old_cwd = QDir::currentPath();
        QDir::setCurrent(m_tmp.path());
    }
    void TearDown() override {
        m_window.reset();
        m_globals.reset();
        if (m_sim)
            m_sim->stop();
        m_sim.reset();
        QDir::setCurrent(m_old_cwd);
    }

    // The simulator, the app with the built-in skin on line to it, its settings arrived.
    void start() {
        tsSimOptions o;
        o.port = 0;
        o.quiet = true;
        o.meters_over_tcp = true;
        o.meter_rate = 10;
        o.report_wait_ms = 50;
        o.gui_peers = false;
        m_sim = std::make_unique<tcSimServer>(o);
        ASSERT_EQ(m_sim->start(), 0) << m_sim->error();
        const QStringList args{"/opt/n8/n8remote",
                               "-data",
                               m_tmp.filePath("data"),
                               "-nic",
                               "127.0.0.1",
                               "-devname",
                               "Sim",
                               "-devip",
                               "127.0.0.1"};
        n8test::start_app(m_globals, m_window, args, m_sim->port());
        ASSERT_EQ(m_window->load_skin(tcApWidget::BUILTIN_SKIN, false), 0);
        ASSERT_TRUE(n8test::wait_until(
            [&] { return m_window->conn_state() == tcApWidget::CONN_ONLINE; }, 8000));
        ASSERT_TRUE(
            n8test::wait_until([&] { return m_window->status_text(3) != "--------"; }, 5000));
    }
    tcAP3Bench& bench() { return *m_window->ap_bench(); }
    // The app's copy of a value (preset or global).
    uint32_t app_value(uint16_t id) const {
        if (id >= 0x3000)
            return m_globals->live_settings()->settings(0)->current(id);
        return m_globals->globals_record()->current(id);
    }
    uint32_t sim_value(uint16_t id) const {
        return id >= 0x3000 ? m_sim->processor().live_entry(id).raw
                            : m_sim->processor().global_entry(id).raw;
    }
    QString shown_text(const char* name) {
        tcGuiObject* o = n8test::shown_object(bench(), name);
        return o ? QString::fromUtf8(o->text().c_str()).trimmed() : QStringLiteral("<hidden>");
    }
    int state_of(const char* name) {
        auto* o = dynamic_cast<tcGuiStated*>(bench().find_object(QString::fromLatin1(name)));
        return o ? o->state() : -1;
    }

    QTemporaryDir m_tmp;
    QString m_old_cwd;
    std::unique_ptr<tcSimServer> m_sim;
    std::unique_ptr<tcAppGlobal> m_globals;
    std::unique_ptr<AP3Widget> m_window;
};

// One knombo binding of a screen with the range of its parameter.
struct tsBinding {
    tcGUIBenchObject* group;
    const tsCtrlKnombo* row;
    uint16_t param;
    uint32_t min, max;
};

std::vector<tcGuiKnombo*> knombos_of(const tsBinding& b) {
    std::vector<tcGuiKnombo*> out;
    for (tcGuiObject* o : b.group->objects_of(b.row->knombo_id)) {
        if (o->type() == GUI_KNOMBO)
            out.push_back(static_cast<tcGuiKnombo*>(o));
    }
    return out;
}

} // namespace

// Every knombo of the skin that is bound to a parameter offers one choice per value the
// parameter can hold, and whatever value the processor reports is shown as its own choice,
// never as a neighbour.
TEST_F(ScreenValuesTest, EveryKnomboShowsEachValueItsParameterCanHold) {
    ASSERT_NO_FATAL_FAILURE(start());
    tcTouchy::tsResponderGuard yes(
        [](const tcTouchy::tsRequest&) { return tcTouchy::accept("Yes"); });
    std::vector<tsBinding> bindings;
    for (tcGUIBenchObject* g : m_window->bench_objects()) {
        for (const tsCtrlKnombo* r = g->ctrl_tables().knombos; r && r->knombo_id != CTRL_END; ++r) {
            const uint16_t param = r->preset_id ? r->preset_id : r->global_id;
            if (!param)
                continue; // a selector the screen handles itself
            bindings.push_back({g, r, param, g->param_min(param), g->param_max(param)});
        }
    }
    ASSERT_GE(bindings.size(), 25u) << "the processing, MPX and System screens' knombos";

    uint32_t rounds = 0;
    for (const tsBinding& b : bindings) {
        const QString name = b.group->control_name(b.row->knombo_id);
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(b.min, b.max);
        const std::vector<tcGuiKnombo*> ks = knombos_of(b);
        ASSERT_FALSE(ks.empty()) << "no knombo in the skin";
        for (tcGuiKnombo* k : ks) {
            EXPECT_EQ(uint32_t(k->count()), b.max - b.min + 1) << "choices for each value";
            const QStringList c = k->choices();
            EXPECT_EQ(c.size(), QSet<QString>(c.begin(), c.end()).size())
                << c.join(';').toStdString() << ": all differ";
            EXPECT_FALSE(c.contains(QString())) << c.join(';').toStdString() << ": none empty";
        }
        rounds = std::max(rounds, b.max - b.min + 1);
    }

    // Round r puts every parameter at min + r (wrapping), as another GUI of the processor.
    n8test::tcOtherGui other(m_sim->port());
    ASSERT_TRUE(other.ok());
    for (uint32_t r = 0; r <= rounds; ++r) {
        std::vector<std::pair<uint16_t, uint32_t>> presets, globals;
        for (const tsBinding& b : bindings) {
            const uint32_t v = b.min + (r + 1) % (b.max - b.min + 1); // not the start values
            (b.param >= 0x3000 ? presets : globals).push_back({b.param, v});
        }
        other.set_presets(presets);
        other.set_globals(globals);
        ASSERT_TRUE(other.ok());
        auto arrived = [&] {
            for (const auto& v : presets)
                if (app_value(v.first) != v.second)
                    return false;
            for (const auto& v : globals)
                if (app_value(v.first) != v.second)
                    return false;
            return true;
        };
        ASSERT_TRUE(n8test::wait_until(arrived, 5000)) << "round " << r;
        for (const tsBinding& b : bindings) {
            const QString name = b.group->control_name(b.row->knombo_id);
            SCOPED_TRACE(name.toStdString() + " round " + std::to_string(r));
            const int index = int(app_value(b.param) - b.min);
            for (tcGuiKnombo* k : knombos_of(b)) {
                ASSERT_LT(index, k->count());
                const QString want = k->choices().at(index);
                ASSERT_TRUE(n8test::wait_until([&] { return k->committed() == index; }, 2000))
                    << "shows choice " << k->committed() << " for value index " << index;
                for (tcGuiObject* d : b.group->objects_of(b.row->display_id))
                    EXPECT_EQ(QString::fromUtf8(d->text().c_str()), want);
            }
        }
    }
}

// The analog L/R output's source and the digital FM output's format each have three values:
// the third is shown as itself, and turning the selectors reaches every value on the processor.
TEST_F(ScreenValuesTest, MpxOutputsShowAndSendEverySourceAndFormat) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<QString> questions;
    tcTouchy::tsResponderGuard yes([&](const tcTouchy::tsRequest& r) {
        questions.push_back(r.text);
        return tcTouchy::accept("Yes");
    });
    ASSERT_TRUE(n8test::click_object(bench(), "FLOW_MPX_BTN"));
    ASSERT_EQ(bench().current_screen(), SCREEN_MPX);
    ASSERT_TRUE(n8test::click_object(bench(), "MPX_OUTPUT_BTN"));
    ASSERT_NE(n8test::shown_object(bench(), "MPX_OUT_ANA_SRC_KNOB"), nullptr);

    // The processor holds the third value of each (a front panel chose it).
    n8test::tcOtherGui other(m_sim->port());
    other.set_presets({{0x371C, 2}, {0x3724, 2}});
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(
        n8test::wait_until([&] { return app_value(0x371C) == 2 && app_value(0x3724) == 2; }));
    EXPECT_TRUE(
        n8test::wait_until([&] { return shown_text("MPX_OUT_ANA_SRC_DSPY") == "AES3"; }, 2000))
        << shown_text("MPX_OUT_ANA_SRC_DSPY").toStdString();
    EXPECT_TRUE(
        n8test::wait_until([&] { return shown_text("MPX_OUT_FMD_TYPE_DSPY") == "AES192"; }, 2000))
        << shown_text("MPX_OUT_FMD_TYPE_DSPY").toStdString();

    // One notch down is FM, one up is the third value again: each turn reaches the processor.
    struct {
        const char* knombo;
        const char* display;
        uint16_t param;
        int notches;
        uint32_t value;
        const char* text;
    } const turns[] = {
        {"MPX_OUT_ANA_SRC_KNOB", "MPX_OUT_ANA_SRC_DSPY", 0x371C, -1, 1, "FM"},
        {"MPX_OUT_ANA_SRC_KNOB", "MPX_OUT_ANA_SRC_DSPY", 0x371C, +1, 2, "AES3"},
        {"MPX_OUT_FMD_TYPE_KNOB", "MPX_OUT_FMD_TYPE_DSPY", 0x3724, -1, 1, "BB 192"},
        {"MPX_OUT_FMD_TYPE_KNOB", "MPX_OUT_FMD_TYPE_DSPY", 0x3724, +1, 2, "AES192"},
        {"MPX_OUT_FMD_TYPE_KNOB", "MPX_OUT_FMD_TYPE_DSPY", 0x3724, -2, 0, "AES-3"},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(std::string(t.knombo) + " to " + t.text);
        ASSERT_TRUE(n8test::wheel_object(bench(), t.knombo, t.notches));
        EXPECT_TRUE(n8test::wait_until([&] { return sim_value(t.param) == t.value; }))
            << "the processor holds " << sim_value(t.param);
        EXPECT_EQ(app_value(t.param), t.value);
        EXPECT_EQ(shown_text(t.display), t.text);
    }
    EXPECT_FALSE(questions.empty()) << "the analog output's source is asked for";
}

// The input source is two settings; every pair they can hold is shown as itself, with no
// on-air lamp claiming another input, and each can be chosen.
TEST_F(ScreenValuesTest, InputScreenShowsTheSourceTheProcessorHolds) {
    ASSERT_NO_FATAL_FAILURE(start());
    tcTouchy::tsResponderGuard yes(
        [](const tcTouchy::tsRequest&) { return tcTouchy::accept("Yes"); });
    ASSERT_TRUE(n8test::click_object(bench(), "FLOW_INP_BTN"));
    ASSERT_EQ(bench().current_screen(), SCREEN_INPUT);
    n8test::tcOtherGui other(m_sim->port());
    ASSERT_TRUE(other.ok());

    const char* const lamps[] = {"INP_STAT_ANA_ONAIR_LAMP", "INP_STAT_DIG_ONAIR_LAMP",
                                 "INP_STAT_CVIP_ONAIR_LAMP"};
    struct {
        uint32_t input, digital;
        const char* text;
        int lit; // the on-air lamp in state 0, -1 for none
    } const rows[] = {
        {2, 0, "AES", -1},     {0, 0, "Analog", 0}, {1, 0, "AES/EBU", 1},
        {1, 1, "Corvonet", 2}, {1, 2, "Auto", -1},  {2, 1, "AES", -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        other.set_presets({{0x3A02, r.input}, {0x3A04, r.digital}});
        ASSERT_TRUE(n8test::wait_until(
            [&] { return app_value(0x3A02) == r.input && app_value(0x3A04) == r.digital; }));
        EXPECT_TRUE(n8test::wait_until([&] { return shown_text("INP_SRC_DSPY") == r.text; }, 2000))
            << shown_text("INP_SRC_DSPY").toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(state_of(lamps[i]), i == r.lit ? 0 : 2) << lamps[i];
    }

    // From "AES" (the last choice) one notch down selects the digital input's third source.
    ASSERT_TRUE(n8test::wheel_object(bench(), "INP_SRC_KNOB", -1));
    EXPECT_TRUE(n8test::wait_until([&] {
        return sim_value(0x3A02) == 1 && sim_value(0x3A04) == 2;
    })) << sim_value(0x3A02)
        << " " << sim_value(0x3A04);
    EXPECT_EQ(shown_text("INP_SRC_DSPY"), "Auto");
    // And four more reach Analog, one step at a time, each sent.
    ASSERT_TRUE(n8test::wheel_object(bench(), "INP_SRC_KNOB", -3));
    EXPECT_TRUE(n8test::wait_until([&] { return sim_value(0x3A02) == 0; }));
    EXPECT_EQ(shown_text("INP_SRC_DSPY"), "Analog");
    EXPECT_EQ(state_of("INP_STAT_ANA_ONAIR_LAMP"), 0);
}
