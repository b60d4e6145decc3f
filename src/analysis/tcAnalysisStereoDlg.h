#pragma once
// The settings dialog of the Stereo view (the form of tcAnalysisDlg).
//
// Thread contract: GUI thread only.

#include "tcAnalysisDlg.h"

class tcAnalysisStereo;

class tcAnalysisStereoDlg : public tcAnalysisDlg {
    Q_OBJECT
public:
    // Filled from the view's current values.
    tcAnalysisStereoDlg(tcAnalysisStereo* view, QWidget* parent = nullptr);
    QString validate() const override;
    // Hands the accepted values to the view, which stores and takes them.
    void apply();

protected:
    void fill_defaults() override;

private:
    tcAnalysisStereo* m_view;
};
