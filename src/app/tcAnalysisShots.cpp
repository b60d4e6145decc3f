/*
 * Works through a list of screenshots as a small state machine on the GUI event loop. For each
 * picture one step selects the view and a later one grabs it, once enough data has been shown or
 * the wait has run out; after the last, the dialogs are drawn and the done callback runs. Steps
 * are set off by zero-delay timers, shown meter messages and the wait timer. PNG files are written
 * on worker threads, so failures there show up in finish_shots(), not in the callback's result.
 */
#include "tcAnalysisShots.h"

#include "tcAPBench.h"
#include "tcAnalysis.h"
#include "tcAnalysisAClip.h"
#include "tcAnalysisAClipDlg.h"
#include "tcAnalysisEField.h"
#include "tcAnalysisEFieldDlg.h"
#include "tcAnalysisFFT.h"
#include "tcAnalysisFFTDlg.h"
#include "tcAnalysisLoudness.h"
#include "tcAnalysisLoudnessDlg.h"
#include "tcAnalysisSpecDyn.h"
#include "tcAnalysisSpecDynDlg.h"
#include "tcAnalysisStereo.h"
#include "tcAnalysisStereoDlg.h"
#include "tcAnalysisSurfPlot.h"
#include "tcAnalysisSurfPlotDlg.h"
#include "tcApWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <memory>

namespace {
// Analysis blocks and meter groups to wait for (two a message): the waterfalls need more to
// show their depth.
uint64_t data_wanted(int view) {
    // Each message counts twice, so the 3D views wait for 28 messages (a count of 56) and the
    // others for 8 (16).
    switch (view) {
    case tcAnalysis::VIEW_FM_3D:
    case tcAnalysis::VIEW_MPX_3D:
    case tcAnalysis::VIEW_HD_3D:
        return 2 * 28;
    default:
        return 2 * 8;
    }
}
constexpr int MAX_WAIT_MS = 6000;
} // namespace

tcAnalysisShots::tcAnalysisShots(tcApWidget* window, bool wait_data)
    : QObject(window), m_window(window), m_wait(wait_data), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Set before the tick, which would otherwise return again for lack of data. The picture is
        // then taken with whatever has arrived.
        m_timed_out = true;
        tick();
    });
    // Each shown meter message may complete the data a picture waits for.
    connect(window, &tcApWidget::sig_meters_processed, this, [this] {
        // Until the view has been selected, messages are ignored; the queued tick makes the
        // switch.
        if (m_running && m_started)
            tick();
    });
}

// Draws one dialog per kind of view, each bound to one view of that kind. The casts are unchecked,
// so a view id here must match the class it is cast to. A picture that fails is reported and the
// remaining dialogs are still drawn.
bool tcAnalysisShots::render_dialogs(tcAnalysis* a, const QString& dir) {
    using A = tcAnalysis;
    std::vector<std::pair<const char*, std::unique_ptr<QDialog>>> dialogs;
    dialogs.emplace_back("fft", std::make_unique<tcAnalysisFFTDlg>(
                                    static_cast<tcAnalysisFFT*>(a->view(A::VIEW_FM_FFT)), a));
    dialogs.emplace_back("efield",
                         std::make_unique<tcAnalysisEFieldDlg>(
                             static_cast<tcAnalysisEField*>(a->view(A::VIEW_FM_EFIELD)), a));
    dialogs.emplace_back("sdr", std::make_unique<tcAnalysisSpecDynDlg>(
                                    static_cast<tcAnalysisSpecDyn*>(a->view(A::VIEW_FM_SDR)), a));
    dialogs.emplace_back("3d_mpx",
                         std::make_unique<tcAnalysisSurfPlotDlg>(
                             static_cast<tcAnalysisSurfPlot*>(a->view(A::VIEW_MPX_3D)), a));
    dialogs.emplace_back("aclip", std::make_unique<tcAnalysisAClipDlg>(
                                      static_cast<tcAnalysisAClip*>(a->view(A::VIEW_ACLIP)), a));
    dialogs.emplace_back("loudness",
                         std::make_unique<tcAnalysisLoudnessDlg>(
                             static_cast<tcAnalysisLoudness*>(a->view(A::VIEW_LOUDNESS)), a));
    dialogs.emplace_back("stereo", std::make_unique<tcAnalysisStereoDlg>(
                                       static_cast<tcAnalysisStereo*>(a->view(A::VIEW_STEREO)), a));
    bool ok = true;
    for (auto& [name, dlg] : dialogs) {
        // The dialogs are never shown, so they must be given their layout's size before the grab.
        dlg->adjustSize();
        const QString file = QDir(dir).filePath(QString("dialog_analysis_%1.png").arg(name));
        if (!save_shot(dlg->grab(), file)) {
            qWarning().noquote() << "Cannot write screenshot" << file;
            ok = false;
        }
    }
    return ok;
}

namespace {
// Set from the worker threads and read on the GUI thread, hence atomic.
std::atomic<bool> s_shot_failed{false};
// A pool of its own, so that waiting for it waits for pictures only and not for other work in the
// global pool.
QThreadPool& shot_pool() {
    static QThreadPool pool;
    return pool;
}
} // namespace

bool tcAnalysisShots::save_shot(const QPixmap& picture, const QString& file) {
    if (picture.isNull()) {
        qWarning().noquote() << "Cannot write screenshot" << file;
        return false;
    }
    // Converted here because a QPixmap belongs to the GUI thread, while a QImage may be used on a
    // worker. The job holds its own copy, so the caller's picture can go away.
    const QImage image = picture.toImage();
    shot_pool().start(QRunnable::create([image, file] {
        // Quality 85 is deflate level 1 for PNG: lossless as ever, faster to write.
        if (!image.save(file, "PNG", 85)) {
            qWarning().noquote() << "Cannot write screenshot" << file;
            s_shot_failed = true;
        }
    }));
    // True means queued, not written.
    return true;
}

bool tcAnalysisShots::finish_shots() {
    // The wait must come before the flag is read, as a running job may still set it. The exchange
    // also clears it, so one run's failure is not reported again by the next call.
    shot_pool().waitForDone();
    return !s_shot_failed.exchange(false);
}

std::vector<tcAnalysisShots::tsShot> tcAnalysisShots::every_view(const QString& dir) {
    std::vector<tsShot> shots;
    // The view number is also the file number: view 3 goes to analysis_03.png, showing the
    // analysis area only.
    for (int v = 0; v < tcAnalysis::VIEW_COUNT; ++v)
        shots.push_back({v, QDir(dir).filePath(QString::asprintf("analysis_%02d.png", v)), false});
    return shots;
}

void tcAnalysisShots::run(std::vector<tsShot> shots, std::function<void(bool ok)> done,
                          const QString& dialogs_dir) {
    m_shots = std::move(shots);
    m_dialogs_dir = dialogs_dir;
    m_next = 0;
    m_started = false;
    m_ok = true;
    m_done = std::move(done);
    m_running = true;
    // The first step is queued, so run() returns before a view is switched or the callback is
    // called, even for an empty list.
    tick_later();
}

void tcAnalysisShots::tick_later() {
    QTimer::singleShot(0, this, &tcAnalysisShots::tick);
}

void tcAnalysisShots::tick() {
    // Taking a picture processes events, which can deliver a meter message or time-out and call
    // this again. The nested call is dropped without loss, since the step under way queues the
    // next tick itself.
    if (m_busy || !m_running)
        return;
    m_busy = true;
    step();
    m_busy = false;
}

void tcAnalysisShots::step() {
    tcAnalysis* a = m_window->analysis();
    // Ends the run when the list is done or the analysis window is missing. A missing window
    // counts as a failure only if pictures were asked for.
    if (!a || m_next >= m_shots.size()) {
        m_timer->stop();
        m_running = false;
        if (a && m_dialogs_dir.size())
            m_ok = render_dialogs(a, m_dialogs_dir) && m_ok;
        if (!a && !m_shots.empty()) {
            qWarning().noquote() << "Screenshot: no analysis window";
            m_ok = false;
        }
        if (m_done)
            m_done(m_ok);
        return;
    }
    const tsShot& shot = m_shots[m_next];
    if (!m_started) {
        // Selecting and grabbing are separate steps, so that the event loop can show the new view
        // in between.
        m_window->slot_set_analysis(shot.view, 2);
        m_started = true;
        m_timed_out = false;
        // Without data to wait for, the picture is taken once the switch has been shown.
        if (m_wait)
            m_timer->start(MAX_WAIT_MS);
        else
            tick_later();
        return;
    }
    // Nothing is queued here: the next shown meter message or the wait timer brings the step back.
    if (m_wait && a->data_since_switch() < data_wanted(shot.view) && !m_timed_out)
        return;
    m_timer->stop();
    // Lets pending paint and update events run, so the grab shows the view's latest state.
    QCoreApplication::processEvents();
    const QPixmap pic = shot.whole_window ? m_window->grab() : m_window->grab(shot_rect(a));
    if (!save_shot(pic, shot.file)) {
        qWarning().noquote() << "Cannot write screenshot" << shot.file;
        m_ok = false;
    }
    m_started = false;
    ++m_next;
    tick_later();
}

QRect tcAnalysisShots::shot_rect(const tcAnalysis* a) const {
    // The view with the controls beside it (the view selector and the view's live controls).
    QRect r = a->geometry();
    const tcAPBench* b = m_window->ap_bench();
    const tsSkinRegion* c = b ? b->find_region(QStringLiteral("ANALYSIS_FREE_DRAW")) : nullptr;
    if (!c)
        return r;
    // The region is in unscaled skin coordinates and the view's geometry in window pixels, so it
    // is scaled before the two are united. At a scale of 1.5, x 100 and width 201 become 150 and
    // 302.
    QRect cr = c->rect;
    if (b->scaled()) {
        const double sx = b->scale_x(), sy = b->scale_y();
        cr = QRect(int(std::lround(cr.x() * sx)), int(std::lround(cr.y() * sy)),
                   int(std::lround(cr.width() * sx)), int(std::lround(cr.height() * sy)));
    }
    return r.united(cr);
}

void tcAnalysisShots::apply_run_option(tcApWidget* window, const QString& value) {
    tcAnalysis* a = window->analysis();
    if (!a)
        return;
    if (value == QLatin1String("none")) {
        a->hide();
        return;
    }
    bool ok = false;
    const int view = value.toInt(&ok);
    // Text that is not a whole number, such as 3x, and numbers outside the views are ignored
    // without a message.
    if (!ok || view < 0 || view >= tcAnalysis::VIEW_COUNT)
        return;
    // Serves as the connection's context: deleting it at the first on-line state ends the
    // connection, so later reconnects do not switch the view again. The delayed switch hangs on
    // the window instead and so outlives this object.
    auto* once = new QObject(window);
    QObject::connect(window, &tcApWidget::sig_state_changed, once, [window, view, once](int st) {
        if (st != tcApWidget::CONN_ONLINE)
            return;
        QTimer::singleShot(1500, window, [window, view] { window->slot_set_analysis(view, 2); });
        once->deleteLater();
    });
}
