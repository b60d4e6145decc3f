#pragma once
// The settings dialog of the SurfPlot views (the form of tcAnalysisDlg).
//
// Thread contract: GUI thread only.

#include "tcAnalysisDlg.h"

class tcAnalysisSurfPlot;

class tcAnalysisSurfPlotDlg : public tcAnalysisDlg {
    Q_OBJECT
public:
    // Filled from the view's current values.
    tcAnalysisSurfPlotDlg(tcAnalysisSurfPlot* view, QWidget* parent = nullptr);
    QString validate() const override;
    // Hands the accepted values to the view, which stores and takes them.
    void apply();

protected:
    void fill_defaults() override;

private:
    tcAnalysisSurfPlot* m_view;
};
