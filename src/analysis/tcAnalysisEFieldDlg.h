#pragma once
// The settings dialog of the EField views (the form of tcAnalysisDlg).
//
// Thread contract: GUI thread only.

#include "tcAnalysisDlg.h"

class tcAnalysisEField;

class tcAnalysisEFieldDlg : public tcAnalysisDlg {
    Q_OBJECT
public:
    // Filled from the view's current values.
    tcAnalysisEFieldDlg(tcAnalysisEField* view, QWidget* parent = nullptr);
    QString validate() const override;
    // Hands the accepted values to the view, which stores and takes them.
    void apply();

protected:
    void fill_defaults() override;

private:
    tcAnalysisEField* m_view;
};
