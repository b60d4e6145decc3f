#pragma once
// "LBN Loader": upgrades the left (0) or right (1) front-panel computer from a script.
//
// Thread contract: GUI thread.

#include "tcLbnExecutive.h"
#include "tcVDialog.h"

class tcLbnLoaderWidget;

class tcLbnLoaderDlg : public tcVDialog {
    Q_OBJECT
public:
    enum teSide { SIDE_LEFT = 0, SIDE_RIGHT = 1 };

    // host: that side's front panel as the processor reported it (empty while unknown);
    // folder: where the newest matching script is looked for; base: login and folder settings.
    tcLbnLoaderDlg(QWidget* parent, int side, bool styled, const QString& host,
                   const QString& folder, const tsLbnSettings& base);

    // "SolvaneN8_Left_*.lbn" or "SolvaneN8_Right_*.lbn".
    static QString file_pattern(int side);
    // The newest file (by modification time) in folder matching pattern; empty when none.
    static QString newest_file(const QString& folder, const QString& pattern);
    tcLbnLoaderWidget* widget() const { return m_widget; }

public slots:
    void slot_complete(bool error);
    // Escape, the window's close button and "Close": refused with a message while a run is
    // active, since closing would cut a transfer off half way.
    void reject() override;

private:
    tcLbnLoaderWidget* m_widget = nullptr;
    bool m_completed = false;
};
