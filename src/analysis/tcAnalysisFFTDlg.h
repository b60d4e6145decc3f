#pragma once
// The settings dialog of the FFT views (the form of tcAnalysisDlg).
//
// Thread contract: GUI thread only.

#include "tcAnalysisDlg.h"

class tcAnalysisFFT;

class tcAnalysisFFTDlg : public tcAnalysisDlg {
    Q_OBJECT
public:
    // Filled from the view's current values.
    tcAnalysisFFTDlg(tcAnalysisFFT* view, QWidget* parent = nullptr);
    QString validate() const override;
    // Hands the accepted values to the view, which stores and takes them.
    void apply();

protected:
    void fill_defaults() override;

private:
    tcAnalysisFFT* m_view;
};
