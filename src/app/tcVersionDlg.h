#pragma once
// "Processor Version": this application's version at once, the processor's when its version
// reply arrives.
//
// Thread contract: GUI thread only.

#include "tcApMessages.h"

#include <QDialog>

class QLabel;

class tcVersionDlg : public QDialog {
    Q_OBJECT
public:
    explicit tcVersionDlg(QWidget* parent = nullptr);

    // The processor's reply and the co-processor MAC text ("xx:xx:...").
    void show_version(const tcApMessages::tsVersionInfo& v, const QString& mac);
    // What the dialog shows, one line per row.
    QString text() const;
    // The texts of a reply as the dialog lists them.
    static QStringList version_lines(const tcApMessages::tsVersionInfo& v, const QString& mac);
    // Top-left corner centring size on parent_rect, kept 50 pixels inside the screen's
    // top-left corner.
    static QPoint placement(const QRect& parent_rect, QSize size, const QRect& screen);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_gui = nullptr;
    QLabel* m_proc = nullptr;
};
