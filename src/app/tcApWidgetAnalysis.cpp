// The main window's side of the analysis window: creating it with what it needs from the
// application, placing it on the skin and following the global "Analysis".

#include "tcAPBench.h"
#include "tcAnalysis.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcGlobals.h"
#include "tcHDSynchData.h"

#include <cmath>

namespace {
constexpr uint16_t GLOBAL_ANALYSIS = 0x0205;
}

// The window is made once and a second call returns early, so the signals below are never
// connected twice. Without an application object the context keeps its default values and nothing
// is connected.
void tcApWidget::create_analysis() {
    if (m_analysis)
        return;
    tcAppGlobal* g = app_global();
    tsAnalysisContext c;
    if (g) {
        c.data_dir = g->data_dir();
        // The record is fetched from the application at each call instead of being captured, so
        // its absence is met when the function runs: a store is then dropped and a read gives 0.
        c.store_analysis = [g](int id, int source) {
            if (GLOBALS* globals = g->globals_record())
                globals->set_int(GLOBAL_ANALYSIS, uint32_t(id), uint8_t(source));
        };
        c.stored_analysis = [g] {
            const GLOBALS* globals = g->globals_record();
            return globals ? int(globals->int_value(GLOBAL_ANALYSIS)) : 0;
        };
        c.settings_allowed = [g] { return g->factory_engineering() || g->factory_guru(); };
        c.coproc_connected = [g] { return g->coproc_is_connected(); };
        c.hdsync = g->hdsynch();
    }
    m_analysis = new tcAnalysis(c, this);
    m_analysis->hide();
    // The skin shows through every view.
    m_analysis->set_transparent(true);
    if (g) {
        // Queued, so the slot runs from the event loop of the analysis window's thread and not
        // inside the code that emits the signal.
        connect(g, &tcAppGlobal::sig_coproc_connect, m_analysis, &tcAnalysis::slot_coproc_connect,
                Qt::QueuedConnection);
        if (tcHDSynchData* hd = g->hdsynch())
            connect(hd, &tcHDSynchData::sig_rx_image, m_analysis,
                    &tcAnalysis::slot_rx_hdsynch_image, Qt::QueuedConnection);
    }
}

// The region is looked up at each call, and a skin without one hides the window. That makes it
// right to call this again whenever the skin or its scale has changed.
void tcApWidget::place_analysis() {
    if (!m_analysis)
        return;
    const tsSkinRegion* region = m_bench->find_region(QStringLiteral("ANALYSIS_REGION"));
    if (!region) {
        m_analysis->hide();
        return;
    }
    QRect r = region->rect;
    if (m_bench->scaled()) {
        const double sx = m_bench->scale_x(), sy = m_bench->scale_y();
        // Position and size are each rounded to the nearest pixel, halves away from zero: at a
        // scale of 1.5 an x of 101 gives 151.5 and becomes 152.
        r = QRect(int(std::lround(r.x() * sx)), int(std::lround(r.y() * sy)),
                  int(std::lround(r.width() * sx)), int(std::lround(r.height() * sy)));
    }
    m_analysis->set_gui_scale(m_bench->scaled() ? m_bench->scale_x() : 1.0,
                              m_bench->scaled() ? m_bench->scale_y() : 1.0);
    m_analysis->setGeometry(r);
    m_analysis->show();
    m_analysis->raise();
}

// A type outside 0 to VIEW_COUNT - 1 is dropped before anything is stored, so neither the global
// nor the view takes it. The global is written first, with the source cut to 8 bits, and the view
// follows if the window exists.
void tcApWidget::slot_set_analysis(int type, int dirty_src) {
    if (type < 0 || type >= tcAnalysis::VIEW_COUNT)
        return;
    if (tcAppGlobal* g = app_global())
        if (GLOBALS* globals = g->globals_record())
            globals->set_int(GLOBAL_ANALYSIS, uint32_t(type), uint8_t(dirty_src));
    if (m_analysis)
        m_analysis->set_view(type);
}

tcAnalysis* tcApWidget::analysis() const {
    return m_analysis;
}
