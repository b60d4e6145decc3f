#pragma once
// The settings dialog of the AClip view (the form of tcAnalysisDlg).
//
// Thread contract: GUI thread only.

#include "tcAnalysisDlg.h"

class tcAnalysisAClip;

class tcAnalysisAClipDlg : public tcAnalysisDlg {
    Q_OBJECT
public:
    // Filled from the view's current values.
    tcAnalysisAClipDlg(tcAnalysisAClip* view, QWidget* parent = nullptr);
    QString validate() const override;
    // Hands the accepted values to the view, which stores and takes them.
    void apply();

protected:
    void fill_defaults() override;

private:
    tcAnalysisAClip* m_view;
};
