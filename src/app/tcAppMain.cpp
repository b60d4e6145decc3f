#include "tcAppMain.h"

#include "CPresetsDlg.h"
#include "tcAPBench.h"
#include "tcAnalysis.h"
#include "tcAnalysisShots.h"
#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcCommandLine.h"
#include "tcCrc32.h"
#include "tcGuiScreenRDS.h"
#include "tcLookShots.h"
#include "tcPresetSaveDlg.h"
#include "tcPresetTakeDlg.h"
#include "tcPresetViewActions.h"
#include "tcPrintHooks.h"
#include "tcSplash.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLoggingCategory>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>

static void init_resources_outside_namespace() {
    Q_INIT_RESOURCE(n8app);
}

void n8_init_app_resources() {
    init_resources_outside_namespace();
}

namespace {
void main_pallfunc(const char* /*source*/, char* text) {
    tc_strip_line_ends(text);
    QMessageLogger().debug().noquote() << text;
}

// What a rendering run shows: one screen (and page) into a file, or every screen and page
// into a folder ("screen_NN.png", "screen_NN_pP.png").
struct tsShotPlan {
    QString path;
    bool all = false;
    int screen = -1;
    int page = -1;
    bool wait_online = false;
    bool dialogs_only = false; // --dialogs-only: the dialogs' pictures, no screens or views
    int analysis = -1;         // --analysis V: the analysis view shown in the picture
};

// Pages of the screens that have them (AGC and MPX/outputs); the others have one.
int page_count(int screen) {
    switch (screen) {
    case 4:
        return 7;
    case 11:
        return 4;
    case 13:
        return 6;
    default:
        return 1;
    }
}

bool render(tcApWidget* window, const QString& file, int screen, int page) {
    if (screen >= 0 && window->ap_bench())
        window->ap_bench()->show_screen_page(screen, page);
    QCoreApplication::processEvents();
    const bool ok = tcAnalysisShots::save_shot(window->grab(), file);
    if (!ok)
        qWarning().noquote() << "Cannot write screenshot" << file;
    return ok;
}

// The preset dialogs as the main window's entries open them: "dialog_take.png",
// "dialog_save.png", "dialog_library.png".
bool render_preset_dialogs(tcApWidget* window, const QString& dir) {
    bool ok = true;
    auto shot = [&](QWidget* w, const char* name) {
        if (!w) {
            qWarning().noquote() << "Screenshot: no dialog for" << name;
            ok = false;
            return;
        }
        QCoreApplication::processEvents();
        const QString file = QDir(dir).filePath(name);
        if (!tcAnalysisShots::save_shot(w->grab(), file)) {
            qWarning().noquote() << "Cannot write screenshot" << file;
            ok = false;
        }
        w->close();
    };
    window->slot_pset_take();
    shot(window->take_dialog(), "dialog_take.png");
    window->slot_pset_save();
    shot(window->findChild<tcPresetSaveDlg*>(), "dialog_save.png");
    window->slot_preset_dlg();
    if (CPresetsDlg* lib = window->presets_dialog())
        lib->arc_box()->select_slots({2});
    shot(window->presets_dialog(), "dialog_library.png");
    // "view_settings.png" and "view_diff.png": the running settings.
    ok = tcPresetViewActions(window->preset_context()).render_samples(dir) && ok;
    return ok;
}

// The RDS screen's PI-code generator as its button opens it: "dialog_rds_pidgen.png".
bool render_rds_pidgen(tcApWidget* window, const QString& dir) {
    tcGuiScreenRDS* rds = nullptr;
    if (const tcAP3Bench* bench = window->ap_bench()) {
        const auto it = bench->screens().find(tcGuiScreenRDS::SCREEN_NUMBER);
        if (it != bench->screens().end())
            rds = dynamic_cast<tcGuiScreenRDS*>(it->second);
    }
    if (!rds) {
        qWarning().noquote() << "Screenshot: no RDS screen";
        return false;
    }
    // The dialog runs modally: the picture is taken from inside its loop.
    auto ok = std::make_shared<bool>(false);
    const QString file = QDir(dir).filePath(QStringLiteral("dialog_rds_pidgen.png"));
    QTimer::singleShot(0, window, [ok, file] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *ok = tcAnalysisShots::save_shot(d->grab(), file);
            d->reject();
        }
    });
    rds->open_pidgen();
    if (!*ok)
        qWarning().noquote() << "Cannot write screenshot" << file;
    return *ok;
}

// Renders the window to PNG and quits; for looking at the app without a display. With
// wait_online the picture is taken once the app is on line and meters have arrived (or gives
// up after 30 s with exit code 2).
void schedule_screenshot(tcApWidget* window, const tsShotPlan& plan) {
    auto* poll = new QTimer(window);
    auto started = std::make_shared<QElapsedTimer>();
    auto online_since = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        if (plan.wait_online) {
            if (window->conn_state() != tcApWidget::CONN_ONLINE) {
                online_since->invalidate();
                if (started->elapsed() > 30000) {
                    qWarning().noquote() << "Screenshot: not on line after 30 s";
                    poll->stop();
                    qApp->exit(2);
                }
                return;
            }
            if (!online_since->isValid())
                online_since->start();
            // Settings and a few meter messages make a representative picture.
            if (window->meter_messages() < 5 && online_since->elapsed() < 5000)
                return;
        } else if (started->elapsed() < 300) {
            return;
        }
        poll->stop();
        bool ok = true;
        auto* analysis_shots = new tcAnalysisShots(window, plan.wait_online);
        if (!plan.all && plan.analysis >= 0) {
            if (plan.screen >= 0 && window->ap_bench())
                window->ap_bench()->show_screen_page(plan.screen, plan.page);
            analysis_shots->run({{plan.analysis, plan.path, true}}, [](bool done_ok) {
                const bool written = tcAnalysisShots::finish_shots();
                qApp->exit(done_ok && written ? 0 : 1);
            });
            return;
        }
        if (!plan.all) {
            ok = render(window, plan.path, plan.screen, plan.page);
        } else {
            QDir().mkpath(plan.path);
            const tcAP3Bench* bench = window->ap_bench();
            std::vector<int> numbers;
            if (!plan.dialogs_only) {
                for (const auto& entry : bench->screens())
                    numbers.push_back(entry.first);
            }
            for (int n : numbers) {
                const int pages = page_count(n);
                for (int p = 0; p < pages; ++p) {
                    const QString name = pages > 1 ? QString::asprintf("screen_%02d_p%d.png", n, p)
                                                   : QString::asprintf("screen_%02d.png", n);
                    ok =
                        render(window, QDir(plan.path).filePath(name), n, pages > 1 ? p : -1) && ok;
                }
            }
            if (plan.wait_online)
                ok = render_preset_dialogs(window, plan.path) && ok;
            ok = tcLookShots::render(window, plan.path) && ok;
            ok = window->render_dialogs(plan.path) && ok;
            ok = render_rds_pidgen(window, plan.path) && ok;
            ok = window->render_station_dialogs(plan.path) && ok;
            // The Link Status dialog as the link stands.
            window->slot_link_status();
            if (tcLinkStatusDlg* dlg = window->link_status_dialog()) {
                QCoreApplication::processEvents();
                ok = tcAnalysisShots::save_shot(dlg->grab(),
                                                QDir(plan.path).filePath("link_status.png")) &&
                     ok;
                dlg->close();
            }
            if (plan.dialogs_only) {
                qApp->exit(ok ? 0 : 1);
                return;
            }
            // Every analysis view, each with its own data when on line.
            analysis_shots->run(
                tcAnalysisShots::every_view(plan.path),
                [ok](bool done_ok) {
                    const bool written = tcAnalysisShots::finish_shots();
                    qApp->exit(ok && done_ok && written ? 0 : 1);
                },
                plan.path);
            return;
        }
        ok = tcAnalysisShots::finish_shots() && ok;
        qApp->exit(ok ? 0 : 1);
    });
    poll->start(100);
}

// Set by request_quit(): QCoreApplication::exit() before exec() runs is lost.
bool g_quit_requested = false;

void request_quit(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    g_quit_requested = true;
    QCoreApplication::exit(0);
}

// Quits once the watched widget has finished its first paint.
class tcQuitAtFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: the paint this event starts completes first.
            QTimer::singleShot(0, this, [] { request_quit("first frame painted"); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

void quit_at_first_paint(QWidget* window) {
    window->installEventFilter(new tcQuitAtFirstPaint(window));
}
} // namespace

void n8_install_print_hooks() {
    tc_print_hooks_install(&main_pallfunc);
}

int n8remote_main(int argc, char** argv) {
    // 0. The command line, before anything needs a display: help, version, refusals.
    {
        QStringList raw;
        for (int i = 0; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        const int rc = tcCommandLine::answer(tcCommandLine::check(raw));
        if (rc >= 0)
            return rc;
    }

    // 1. Sockets report a closed peer as an error rather than a signal; CRC tables.
    std::signal(SIGPIPE, SIG_IGN);
    tcCrc32::build_tables();

    // 2. Application and print hooks.
    // A station engineer reads the console: the message and its weight, never where in our
    // sources it came from. QT_MESSAGE_PATTERN still gives a developer the file and line.
    if (qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN"))
        qSetMessagePattern(QStringLiteral("%{if-warning}warning: %{endif}"
                                          "%{if-critical}error: %{endif}"
                                          "%{if-fatal}fatal: %{endif}%{message}"));
    QApplication app(argc, argv);
    n8_init_app_resources();
    n8_install_print_hooks();
    const QStringList args = QCoreApplication::arguments();
    // Diagnostic counters reach the debug log only when asked for.
    tc_set_diagnostics(args.contains(QStringLiteral("--diagnostics")));
    // The debug level (every print hook, the received-message lines) stays off the console
    // unless asked for; QT_LOGGING_RULES still overrides this.
    if (!args.contains(QStringLiteral("--debug")) && !tc_diagnostics())
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    // 3. Font, style, icon.
    QFont font("Lato", 9, QFont::Normal);
    QApplication::setFont(font);
    QApplication::setStyle(new QProxyStyle(QStyleFactory::create("fusion")));
    QApplication::setWindowIcon(QIcon(":/Resources/tarven_vee.png"));
    // Docks and Wayland match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brackmoore.n8remote"));

    tsShotPlan shot;
    shot.path = tcAppGlobalBase::option_value(args, "--screenshot");
    if (shot.path.isEmpty()) {
        shot.path = tcAppGlobalBase::option_value(args, "--screenshots");
        shot.all = !shot.path.isEmpty();
    }
    bool ok = false;
    const int screen = tcAppGlobalBase::option_value(args, "--screen").toInt(&ok);
    shot.screen = ok ? screen : -1;
    const int page = tcAppGlobalBase::option_value(args, "--page").toInt(&ok);
    shot.page = ok ? page : -1;
    shot.wait_online = args.contains("--wait-online");
    shot.dialogs_only = args.contains("--dialogs-only");
    const int analysis = tcAppGlobalBase::option_value(args, "--analysis").toInt(&ok);
    shot.analysis = ok && analysis >= 0 && analysis < tcAnalysis::VIEW_COUNT ? analysis : -1;
    const QString& screenshot = shot.path;

    // 4. Splash card.
    auto splash = std::make_unique<tcSplash>();
    if (screenshot.isEmpty()) {
        splash->show();
        splash->repaint();
    }
    QCoreApplication::processEvents();

    // 5. Application globals.
    qDebug().noquote() << QString::asprintf("sizeof tcAppGlobal = 0x%08X",
                                            unsigned(sizeof(tcAppGlobal)));
    auto globals = std::make_unique<tcAppGlobal>(args);

    // 6. Main window.
    auto window = std::make_unique<AP3Widget>();
    // A rendering run waits for each analysis view's data: every message counts, not only
    // those the meter tick happens to take.
    if (!screenshot.isEmpty() && shot.wait_online)
        window->set_meters_on_arrival(true);
    // The processor port, for tools and tests that run a simulator on another one.
    const int port = tcAppGlobalBase::option_value(args, "--coproc-port").toInt(&ok);
    if (ok && port > 0 && port < 65536)
        window->set_coproc_port(uint16_t(port));
    window->startup(args);
    globals->set_main_widget(window.get());
    {
        QFile log(QDir(globals->data_dir()).filePath("skinfile.log"));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning().noquote() << "Cannot empty" << log.fileName();
    }
    // --skin NAME: a skin folder or ".skin" file of the skins folder, for this run only.
    const QString skin = tcAppGlobalBase::option_value(args, "--skin");
    if (skin.isEmpty() || window->load_skin(skin, true) != 0)
        window->load_startup_skin();
    // Without a rendering run, --screen N [--page P] opens on that screen.
    if (screenshot.isEmpty() && shot.screen >= 0 && window->ap_bench())
        window->ap_bench()->show_screen_page(shot.screen, shot.page);
    if (screenshot.isEmpty() && args.contains("--analysis"))
        tcAnalysisShots::apply_run_option(window.get(),
                                          tcAppGlobalBase::option_value(args, "--analysis"));
    // Start-up measurement: quit at the main window's first paint, or at the first frame
    // painted on line. Hooked before the window shows: its first paint (and, with the first
    // connection attempt going out at once, even the on-line one) can come before exec().
    if (args.contains("--exit-painted"))
        quit_at_first_paint(window.get());
    if (args.contains("--exit-online-painted")) {
        QObject::connect(window.get(), &tcApWidget::sig_online_painted, window.get(),
                         [] { request_quit("first on-line frame painted"); });
    }
    window->show();
    splash->finish(window.get());
    if (!screenshot.isEmpty())
        schedule_screenshot(window.get(), shot);

    // 7. Event loop, unless a measurement asked to quit already.
    const int rc = g_quit_requested ? 0 : app.exec();

    // 8. Shutdown: nothing is sent from here on; then the window and the globals go.
    globals->set_shutting_down();
    window.reset();
    splash.reset();
    globals.reset();
    tcCrc32::free_tables();
    return rc;
}
