#include "tcAppMain.h"

#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcCrc32.h"
#include "tcPrintHooks.h"
#include "tcSplash.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <csignal>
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
    QMessageLogger(__FILE__, __LINE__, "void __cdecl main_pallfunc(const char *,char *)")
            .debug()
            .noquote()
        << text;
}

// Writes the main window to a PNG and quits; for looking at the app without a display.
void schedule_screenshot(QWidget* window, const QString& path) {
    QTimer::singleShot(300, window, [window, path] {
        const bool ok = window->grab().save(path, "PNG");
        if (!ok)
            qWarning().noquote() << "Cannot write screenshot" << path;
        qApp->exit(ok ? 0 : 1);
    });
}
} // namespace

void n8_install_print_hooks() {
    tc_print_hooks_install(&main_pallfunc);
}

int n8remote_main(int argc, char** argv) {
    // 1. Sockets report a closed peer as an error rather than a signal; CRC tables.
    std::signal(SIGPIPE, SIG_IGN);
    tcCrc32::build_tables();

    // 2. Application and print hooks.
    if (qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN"))
        qSetMessagePattern("%{file}:%{line} %{function}: %{message}");
    QApplication app(argc, argv);
    n8_init_app_resources();
    n8_install_print_hooks();
    const QStringList args = QCoreApplication::arguments();

    // 3. Font, style, icon.
    QFont font("Lato", 9, QFont::Normal);
    QApplication::setFont(font);
    QApplication::setStyle(new QProxyStyle(QStyleFactory::create("fusion")));
    QApplication::setWindowIcon(QIcon(":/Resources/tarven_vee.png"));

    const QString screenshot = tcAppGlobalBase::option_value(args, "--screenshot");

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
    window->startup(args);
    globals->set_main_widget(window.get());
    {
        QFile log(QDir::current().filePath("skinfile.log"));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning().noquote() << "Cannot empty" << log.fileName();
    }
    window->show();
    splash->finish(window.get());
    QObject::connect(globals.get(), &tcAppGlobalBase::sig_close_app, window.get(), &QWidget::close);
    if (!screenshot.isEmpty())
        schedule_screenshot(window.get(), screenshot);

    // 7. Event loop.
    const int rc = app.exec();

    // 8. Shutdown: nothing is sent from here on; then the window and the globals go.
    globals->set_shutting_down();
    window.reset();
    splash.reset();
    globals.reset();
    tcCrc32::free_tables();
    return rc;
}
