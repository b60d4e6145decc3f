/*
 * Hosts a fixed set of analysis views in one widget, of which one is current and paints the whole
 * area. Meter bytes go to all views so that hidden ones keep up, while analysis blocks go only to
 * the current one. Selecting a view, by swipe or by call, retires the old one, prepares the new
 * one and then reports the id through the context callback and a signal. Views work in unscaled
 * coordinates, so painting and sizing convert by the GUI scale.
 */
#include "tcAnalysis.h"

#include "tcAnalysisAClip.h"
#include "tcAnalysisControls.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisFFT.h"
#include "tcAnalysisHDSync.h"
#include "tcAnalysisLoudness.h"
#include "tcAnalysisOScope.h"
#include "tcAnalysisSpecDyn.h"
#include "tcAnalysisStereo.h"
#include "tcAnalysisSurfPlot.h"
#include "tcAnalysisView.h"
#include "tcXmlIni.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

tcAnalysis::tcAnalysis(const tsAnalysisContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    // An empty data directory would resolve the two names against the working directory, so both
    // stores are told that there is no disk.
    const bool no_disk = m_context.data_dir.isEmpty();
    const QDir dir(m_context.data_dir);
    m_cfg = std::make_unique<tcXmlIni>(dir.filePath("n8pro_analysis_cfg.ini"), no_disk);
    m_live = std::make_unique<tcXmlIni>(dir.filePath("n8pro_analysis.ini"), no_disk);
    m_controls = std::make_unique<tcAnalysisControls>(*this);
    m_connected = m_context.coproc_connected && m_context.coproc_connected();
    resize(DEFAULT_W, DEFAULT_H);
    setMouseTracking(false);

    // The position in this list is the view id used by view(), m_current and the stored selection.
    // The HD sync slot casts by id, so reordering entries means changing the ids too.
    m_views = {
        new tcAnalysisFFT_FM(this),     new tcAnalysisOScope_FM(this),
        new tcAnalysisEField_FM(this),  new tcAnalysis3D_FM(this),
        new tcAnalysisSpecDyn_FM(this), new tcAnalysisAClip(this),
        new tcAnalysisLoudness(this),   new tcAnalysisStereo(this),
        new tcAnalysisFFT_IWIDE(this),  new tcAnalysisOScope_MPX(this),
        new tcAnalysis3D_IWIDE(this),   new tcAnalysisFFT_HD(this),
        new tcAnalysisOScope_HD(this),  new tcAnalysisEField_HD(this),
        new tcAnalysis3D_HD(this),      new tcAnalysisSpecDyn_HD(this),
        new tcAnalysisHDSync(this),
    };
    // Each view's own keys (and the MPX views' variant keys) on top of the common ones.
    for (tcAnalysisView* v : m_views)
        v->load_settings(v->variant());
    const int stored = m_context.stored_analysis ? m_context.stored_analysis() : 0;
    // A stored id out of range falls to the nearest end: -1 selects the first view.
    m_current = std::clamp(stored, 0, VIEW_COUNT - 1);
    // All views are put to rest before one is activated, so the constructor ends with a single
    // active view.
    for (tcAnalysisView* v : m_views) {
        v->reset();
        v->deactivate();
    }
    current_view()->activate();
    // Qt holds back the resize event of a hidden widget until it is shown, so the views get their
    // first size here.
    for (tcAnalysisView* v : m_views)
        v->set_size(DEFAULT_W, DEFAULT_H);
}

tcAnalysis::~tcAnalysis() = default;

tcAnalysisView* tcAnalysis::view(int id) const {
    return id >= 0 && id < VIEW_COUNT ? m_views[size_t(id)] : nullptr;
}

bool tcAnalysis::settings_allowed() const {
    // Without a callback the answer is no.
    return m_context.settings_allowed && m_context.settings_allowed();
}

void tcAnalysis::set_transparent(bool on) {
    setAttribute(Qt::WA_TranslucentBackground, on);
    for (tcAnalysisView* v : m_views)
        v->set_transparent(on);
    update();
}

// --- data -------------------------------------------------------------------------------------

void tcAnalysis::rx_analysis(const uint8_t* bytes, int length) {
    // A negative length becomes zero and a long one is cut to MAX_ANALYSIS.
    length = std::clamp(length, 0, MAX_ANALYSIS);
    if (length == 0)
        return; // the views fed by meter bytes and pictures get no block
    current_view()->rx_analysis_data(bytes, length);
    ++m_data_since_switch;
    update();
}

void tcAnalysis::rx_meter(const uint8_t* group) {
    for (tcAnalysisView* v : m_views)
        v->rx_meter_bytes(group);
    current_view()->rx_meter_bytes_active(group);
    ++m_data_since_switch;
    // Only the views that show meter bytes repaint for them.
    if (m_current == VIEW_LOUDNESS || m_current == VIEW_STEREO)
        update();
}

void tcAnalysis::rx_meter_message(const uint8_t* msg, int length) {
    // A message too short for the analysis offset is dropped whole, meter bytes included. The
    // fixed indexes below rely on this check.
    if (length < OFS_ANALYSIS)
        return;
    // The first byte is always zero and index 140 is skipped, so the last byte comes from 141.
    const uint8_t group[METER_GROUP] = {0,        msg[135], msg[136], msg[137],
                                        msg[138], msg[139], msg[141]};
    rx_meter(group);
    // Only the bytes that arrived, never past the message.
    const int n = msg[OFS_ANALYSIS_LEN] | msg[OFS_ANALYSIS_LEN + 1] << 8;
    // The length is stored low byte first: 0x10, 0x02 claims 528 bytes, but if only 300 follow the
    // offset, 300 are passed on.
    rx_analysis(msg + OFS_ANALYSIS, std::min(n, length - OFS_ANALYSIS));
}

// --- switching -------------------------------------------------------------------------------

void tcAnalysis::set_view(int id) {
    if (id < 0 || id >= VIEW_COUNT)
        return;
    if (id != m_current) {
        // The old view must be retired while m_current still names it, because current_view()
        // follows that index.
        current_view()->deactivate();
        current_view()->reset();
        current_view()->release_layers();
        m_current = id;
        m_data_since_switch = 0;
        current_view()->reset();
        current_view()->activate();
        update();
    }
    // Always stored: the processor streams the data of the view the global names.
    if (m_context.store_analysis)
        m_context.store_analysis(id, 2);
    emit sig_set_analysis(id, 2);
}

// Dragging right goes to the previous view and left to the next, wrapping at the ends. A move of
// exactly SWIPE_PX does nothing. The wrap signal is emitted before the view changes.
void tcAnalysis::swipe(int press_x, int release_x) {
    const int dx = release_x - press_x;
    int id = m_current;
    if (dx > SWIPE_PX) {
        if (id == 0)
            emit sig_analysis_wrap_right();
        id = id == 0 ? VIEW_COUNT - 1 : id - 1;
    } else if (dx < -SWIPE_PX) {
        if (id == VIEW_COUNT - 1)
            emit sig_analysis_wrap_left();
        id = id == VIEW_COUNT - 1 ? 0 : id + 1;
    } else {
        return;
    }
    set_view(id);
}

void tcAnalysis::slot_rx_hdsynch_image() {
    static_cast<tcAnalysisHDSync*>(view(VIEW_HD_SYNC))->picture_changed();
    if (m_current == VIEW_HD_SYNC)
        update();
}

void tcAnalysis::slot_coproc_connect(bool connected) {
    m_connected = connected;
    for (tcAnalysisView* v : m_views)
        v->slot_coproc_connect(connected);
    update();
}

// --- events ----------------------------------------------------------------------------------

void tcAnalysis::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (m_sx == 1.0 && m_sy == 1.0) {
        current_view()->paint(p, event->rect());
        return;
    }
    p.scale(m_sx, m_sy);
    const QRect r = event->rect();
    // Rounds outward so the logical area covers the damaged one. At scale 1.5, x 10 and width 10
    // span 6.67 to 13.33; the result starts at 6 with width 8 and reaches 14, where without the
    // extra 1 it would stop at 13.
    const QRect logical(int(std::floor(r.x() / m_sx)), int(std::floor(r.y() / m_sy)),
                        int(std::ceil(r.width() / m_sx)) + 1,
                        int(std::ceil(r.height() / m_sy)) + 1);
    current_view()->paint(p, logical);
}

void tcAnalysis::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    size_views();
}

void tcAnalysis::set_gui_scale(double sx, double sy) {
    // A factor outside the open range 0.25 to 8, or NaN, becomes 1, which keeps the divisions by
    // scale well defined.
    sx = sx > 0.25 && sx < 8.0 ? sx : 1.0;
    sy = sy > 0.25 && sy < 8.0 ? sy : 1.0;
    if (sx == m_sx && sy == m_sy)
        return;
    m_sx = sx;
    m_sy = sy;
    size_views();
    update();
}

void tcAnalysis::size_views() {
    // A widget 1200 pixels wide at scale 1.5 gives views 800 units wide.
    const int w = int(std::lround(width() / m_sx)), h = int(std::lround(height() / m_sy));
    for (tcAnalysisView* v : m_views)
        v->set_size(w, h);
}

void tcAnalysis::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_press_x = event->pos().x();
}

void tcAnalysis::mouseReleaseEvent(QMouseEvent* event) {
    // Swipe distance is measured in widget pixels, unaffected by the GUI scale.
    if (event->button() == Qt::LeftButton)
        swipe(m_press_x, event->pos().x());
}

void tcAnalysis::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && settings_allowed())
        current_view()->edit_settings();
}
