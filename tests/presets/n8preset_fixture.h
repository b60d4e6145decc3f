#pragma once
// One application's preset side against an in-process simulator: the test host around a real
// processor interface, the grab and push waits, a favorites folder in a temporary directory,
// the context the dialogs are handed (recording the action log, the current-summary hand-over
// and the summary notices), and a responder that records every box and answers from a queue.

#include "n8sim_client_test.h"
#include "n8test.h"
#include "tcApIfaceN8.h"
#include "tcApTestHost.h"
#include "tcPresetGrabber.h"
#include "tcPrintHooks.h"
#include "tcSimPresets.h"
#include "tcTouchy.h"
#include "tsPresetContext.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

class tcPresetFixture : public tcSimFixture {
protected:
    static void discard(const char*, char*) {}

    void SetUp() override {
        tcSimFixture::SetUp();
        tc_print_hooks_install(&discard);
        ASSERT_TRUE(m_tmp.isValid());
        fav = QDir(m_tmp.path()).filePath("favorites");
        QDir().mkpath(fav);
        m_guard =
            std::make_unique<tcTouchy::tsResponderGuard>([this](const tcTouchy::tsRequest& r) {
                boxes.push_back(r.title + "|" + r.text);
                // Messages are closed at once; questions and entries take the queued answers.
                if (r.kind == TOUCHY_INFORMATION || r.kind == TOUCHY_WARNING)
                    return tcTouchy::accept();
                if (answers.empty())
                    return tcTouchy::reject();
                const tcTouchy::tsAnswer a = answers.front();
                answers.pop_front();
                return a;
            });
    }
    void TearDown() override {
        m_guard.reset();
        iface.reset();
        tcSimFixture::TearDown();
        tc_print_hooks_install(nullptr);
    }

    // Starts the simulator and an interface, and waits for the slot table.
    void go_online() {
        start();
        ASSERT_FALSE(HasFatalFailure());
        connect_iface();
    }
    void connect_iface() {
        iface = std::make_unique<tcApIfaceN8>(host, "127.0.0.1", m_sim->port(), nullptr, nullptr);
        tcTcp::tsTiming t;
        t.connect_pause_ms = 20;
        t.rx_wait_ms = 50;
        t.stop_poll_ms = 1;
        iface->set_timing(t);
        iface->set_preset_waits(&transfer);
        ASSERT_EQ(iface->start(TC_PRIORITY_ABOVE_NORMAL), 0);
        const int used = used_slots();
        ASSERT_TRUE(n8test::wait_until([&] {
            int n = 0;
            for (int s = 0; s < tsPresetSummary::NUM_SLOTS; s++)
                n += host.preset_summary(s).valid;
            return n == used && iface->is_connected();
        }));
    }

    tsPresetContext context() {
        tsPresetContext c;
        c.host = &host;
        c.iface = [this]() -> tcApIface* {
            return iface && iface->is_connected() ? iface.get() : nullptr;
        };
        c.transfer = &transfer;
        c.fav_dir = fav;
        c.packages = [this] { return packages; };
        c.set_packages = [this](const QStringList& l) { packages = l; };
        c.tech = tech;
        c.guru = guru;
        c.proc_clock = [this] { return clock; };
        c.log = [this](tePresetLogEvent e, int slot, const QString& a, const QString& b) {
            log.push_back(QString("%1 %2 %3 %4").arg(int(e)).arg(slot).arg(a, b).trimmed());
        };
        c.set_current_summary = [this](const tsPresetSummary& s) { current.push_back(s); };
        c.preset_taken = [this] { ++taken; };
        c.summary_changed = [this] { ++summary_notices; };
        return c;
    }

    // The values of a record as the simulator stores them, for comparisons.
    static std::vector<uint32_t> values(const tcSettings& rec) { return sim_values_of(rec); }
    SETTINGS& live() { return *host.live_settings()->settings(0); }

    tcApTestHost host;
    tcPresetTransfer transfer;
    std::unique_ptr<tcApIfaceN8> iface;
    QString fav;
    QStringList packages;
    bool tech = false;
    bool guru = false;
    tsPresetClock clock;
    QStringList log;
    std::vector<tsPresetSummary> current;
    int taken = 0;
    int summary_notices = 0;
    QStringList boxes; // "title|text" of every box shown
    // Answers to questions and entries, in order; none left: rejected.
    std::deque<tcTouchy::tsAnswer> answers;

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<tcTouchy::tsResponderGuard> m_guard;
};
