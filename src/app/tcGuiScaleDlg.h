#pragma once
// "Select a GUI Size": the surface drawn at the skin's own size or stretched to one of the usual
// screen sizes, optionally keeping the skin's aspect ratio.
//
// Thread contract: GUI thread only.

#include <QDialog>
#include <QSize>
#include <vector>

class QCheckBox;
class QRadioButton;

class tcGuiScaleDlg : public QDialog {
    Q_OBJECT
public:
    // native: the skin's own size (the "Default" entry).
    explicit tcGuiScaleDlg(QSize native, QWidget* parent = nullptr);

    // The sizes offered after "Default".
    static const std::vector<QSize>& sizes();
    // Scale factors for drawing a native-sized surface at chosen: 1.0 each for the native size;
    // otherwise width and height ratios, both the smaller one when keep_aspect.
    static void factors(QSize native, QSize chosen, bool keep_aspect, double* x, double* y);

    // Entry 0 is "Default", then sizes() in order.
    void choose(int index);
    // Selects the entry matching the current factors (Default when none matches).
    void preselect(double x, double y);
    void set_keep_aspect(bool on);
    QSize chosen_size() const;
    bool keep_aspect() const;
    void chosen_factors(double* x, double* y) const;

private:
    QSize m_native;
    std::vector<QRadioButton*> m_buttons;
    QCheckBox* m_keep = nullptr;
};
