/*
 * Builds the loader window around one tcLbnLoaderWidget. The side selects a file name pattern, and
 * the newest matching script in the folder is offered as the file to run. The widget reports back
 * through two signals: its close request ends in reject(), which refuses while a run is active,
 * and its completion ends in slot_complete(), which shows the result.
 */
#include "tcLbnLoaderDlg.h"

#include "tcLbnLoaderWidget.h"
#include "tcTouchy.h"

#include <QDir>
#include <QVBoxLayout>

tcLbnLoaderDlg::tcLbnLoaderDlg(QWidget* parent, int side, bool styled, const QString& host,
                               const QString& folder, const tsLbnSettings& base)
    : tcVDialog(parent) {
    setWindowTitle(QStringLiteral("LBN Loader"));
    resize(800, 800);
    if (styled)
        set_drag_flags(true, true);
    const QString pattern = file_pattern(side);
    m_widget = new tcLbnLoaderWidget(this, host.isEmpty() ? QStringLiteral("0.0.0.0") : host,
                                     newest_file(folder, pattern), pattern, base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);
    connect(m_widget, &tcLbnLoaderWidget::sig_close, this, &QDialog::reject);
    connect(m_widget, &tcLbnLoaderWidget::sig_complete, this, &tcLbnLoaderDlg::slot_complete);
}

QString tcLbnLoaderDlg::file_pattern(int side) {
    // Any side other than SIDE_RIGHT gets the left pattern.
    return side == SIDE_RIGHT ? QStringLiteral("SolvaneN8_Right_*.lbn")
                              : QStringLiteral("SolvaneN8_Left_*.lbn");
}

QString tcLbnLoaderDlg::newest_file(const QString& folder, const QString& pattern) {
    // QDir::Time sorts the newest first, so first() is the wanted file. A missing folder gives an
    // empty list and so an empty path.
    const QFileInfoList files =
        QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Readable, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

void tcLbnLoaderDlg::slot_complete(bool error) {
    // Only the first completion shows a message. After an error the dialog stays open, so the log
    // can still be read; success closes it through accept().
    if (m_completed)
        return;
    m_completed = true;
    if (error) {
        touchy_information(this, QStringLiteral("Download Error"),
                           QStringLiteral("An error occured."));
        return;
    }
    touchy_information(this, QStringLiteral("Download Success"),
                       QStringLiteral("Changes will take effect when the target reboots."));
    accept();
}

void tcLbnLoaderDlg::reject() {
    if (m_widget && m_widget->running()) {
        touchy_warning(this, QStringLiteral("LBN Loader"),
                       QStringLiteral("The upgrade is running.\nThe window can be closed when "
                                      "it has finished."));
        return;
    }
    tcVDialog::reject();
}
