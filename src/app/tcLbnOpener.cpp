/*
 * Builds the front-panel upgrade dialog and either runs it for an engineer or draws it to a
 * picture. For a real run the host comes from the application's client table and the login data
 * from its settings, and both go to the dialog's constructor. The picture takes neither: it passes
 * a fixed host and default settings, then plays sample log lines and progress values into the
 * dialog's widget.
 */
#include "tcLbnOpener.h"

#include "tcAppGlobal.h"
#include "tcLbnLoaderDlg.h"
#include "tcLbnLoaderWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

namespace tcLbnOpener {

QString host(const tcAppGlobal* g, int side) {
    tsGuiClient c;
    // An address of 0 counts as not named yet, the same as a missing client entry.
    if (!g || !g->gui_client(side, &c) || c.ipv4 == 0)
        return QString();
    // The first part of the address sits in the lowest byte: 0x1501A8C0 gives C0, A8, 01, 15,
    // printed as 192.168.1.21.
    return QString::asprintf("%u.%u.%u.%u", c.ipv4 & 0xFF, (c.ipv4 >> 8) & 0xFF,
                             (c.ipv4 >> 16) & 0xFF, c.ipv4 >> 24);
}

tsLbnSettings settings(tcAppGlobal* g) {
    tsLbnSettings s;
    // Set before the null check, so a caller without the application object still gets the default
    // login.
    s.password = QString::fromLatin1(DEFAULT_PASSWORD);
    if (!g)
        return s;
    s.password = g->read_setting(SETTING_UPGRADE_PASSWORD, s.password).toString();
    s.key_file = g->read_setting(SETTING_UPGRADE_KEY_FILE, QString()).toString();
    s.port_text = QString::number(g->read_setting(SETTING_UPGRADE_PORT, 22).toInt());
    s.known_hosts = QDir(g->data_dir()).filePath(QStringLiteral("ssh/known_hosts"));
    s.save_root = g->data_dir();
    return s;
}

void run(QWidget* parent, int side) {
    tcAppGlobal* g = app_global();
    tcLbnLoaderDlg dlg(parent, side, true, host(g, side), QDir::currentPath(), settings(g));
    dlg.exec();
}

bool render(QWidget* parent, const QString& path) {
    tcLbnLoaderDlg dlg(parent, tcLbnLoaderDlg::SIDE_LEFT, true, QStringLiteral("192.168.10.21"),
                       QString(), tsLbnSettings());
    tcLbnLoaderWidget* w = dlg.widget();
    w->set_file(QStringLiteral("/home/engineer/SolvaneN8_Left_2.4.1.lbn"));
    // A run as an engineer sees it half way through an upload.
    const char* lines[] = {
        "Opening     /home/engineer/SolvaneN8_Left_2.4.1.lbn",
        "Validating  /home/engineer/SolvaneN8_Left_2.4.1.lbn",
        "Executing   /home/engineer/SolvaneN8_Left_2.4.1.lbn",
        "Loading data, blob #0...",
        "Loading data, blob #1...",
        "Connecting Secure FTP 192.168.10.21",
        "  Upgrading the front-panel GUI to 2.4.1",
        "  Mkdir: /opt/n8gui/staging",
        "  Mkdir Complete",
        "  Putting blob #0 to: /opt/n8gui/staging/n8gui.bin",
    };
    for (const char* l : lines)
        w->slot_print(1, QString::fromLatin1(l));
    // The signals are emitted from here, so the progress values reach the widget without a run
    // being started.
    emit w->executive().sig_run_progress(71);
    emit w->executive().sig_step_progress(46);
    w->start_button()->setEnabled(false);
    w->close_button()->setEnabled(false);
    dlg.show();
    // Lets the queued layout and paint events run before the grab.
    QCoreApplication::processEvents();
    const bool ok = dlg.grab().save(path, "PNG");
    dlg.hide();
    return ok;
}

} // namespace tcLbnOpener
