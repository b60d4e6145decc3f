#pragma once
// The analysis views in the screenshot runs: each view is selected as the user would (the
// global "Analysis" goes to the processor), and, when data is expected, the picture is taken
// once a few messages of the view's own data have arrived (at most a few seconds).
//
// Thread contract: GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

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

    // The files of every view for a folder: "analysis_NN.png".
    static std::vector<tsShot> every_view(const QString& dir);

    // Outside a rendering run, for measurements: "--analysis V" shows view V once the app has
    // been on line a moment (after the processor's own report of the global), "--analysis
    // none" leaves the region empty.
    static void apply_run_option(tcApWidget* window, const QString& value);

private:
    void tick();
    // What a view's picture shows, in window pixels.
    QRect shot_rect(const tcAnalysis* a) const;
    tcApWidget* m_window;
    bool m_wait;
    std::vector<tsShot> m_shots;
    size_t m_next = 0;
    bool m_started = false;
    bool m_ok = true;
    QElapsedTimer m_since;
    QTimer* m_timer;
    std::function<void(bool)> m_done;
    QString m_dialogs_dir;
};
