#pragma once
// The analysis views in the screenshot runs: each view is selected as the user would (the
// global "Analysis" goes to the processor), and, when data is expected, the picture is taken
// as soon as a few messages of the view's own data have been shown (at most a few seconds).
//
// Thread contract: GUI thread only.

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QPixmap;
class QRect;
class QTimer;
class tcAnalysis;
class tcApWidget;

class tcAnalysisShots : public QObject {
    Q_OBJECT
public:
    struct tsShot {
        int view = 0;
        QString file;
        // The whole window, or only the analysis window's area.
        bool whole_window = false;
    };

    // wait_data: wait for the view's data before each picture (on line runs).
    tcAnalysisShots(tcApWidget* window, bool wait_data);

    // Takes the pictures in order, then (with a folder) the views' settings dialogs as
    // "dialog_analysis_<name>.png", then calls done (true when every file was written).
    void run(std::vector<tsShot> shots, std::function<void(bool ok)> done,
             const QString& dialogs_dir = QString());
    static bool render_dialogs(tcAnalysis* analysis, const QString& dir);
    // Writes one picture of a rendering run as PNG, on a worker thread while the next one is
    // drawn (encoding costs more than drawing). False for a picture that could not be taken;
    // a file that cannot be written is reported by finish_shots().
    static bool save_shot(const QPixmap& picture, const QString& file);
    // Waits for every picture save_shot() queued: true when each one was written.
    static bool finish_shots();

    // The files of every view for a folder: "analysis_NN.png".
    static std::vector<tsShot> every_view(const QString& dir);

    // Outside a rendering run, for measurements: "--analysis V" shows view V once the app has
    // been on line a moment (after the processor's own report of the global), "--analysis
    // none" leaves the region empty.
    static void apply_run_option(tcApWidget* window, const QString& value);

private:
    // The next step: select a view, or take its picture once its data is in. Runs when a
    // meter message has been shown, when the wait for one ends, and after each picture.
    void tick();
    void tick_later();
    void step();
    // What a view's picture shows, in window pixels.
    QRect shot_rect(const tcAnalysis* a) const;
    tcApWidget* m_window;
    bool m_wait;
    std::vector<tsShot> m_shots;
    size_t m_next = 0;
    bool m_started = false;
    bool m_ok = true;
    bool m_busy = false; // tick() is running (taking a picture processes events)
    bool m_running = false;
    bool m_timed_out = false; // the wait for the current view's data has ended
    QTimer* m_timer;          // the longest wait for a view's data
    std::function<void(bool)> m_done;
    QString m_dialogs_dir;
};
