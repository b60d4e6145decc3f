#pragma once
// "Select a GUI Size": the surface drawn at the skin's own size or stretched to one of the usual
// screen sizes, keeping the skin's aspect ratio unless told otherwise. Sizes larger than the
// screen's free area are offered disabled, since they would push the window's edges off it.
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
    // native: the skin's own size (the "Default" entry). available: the room on the screen
    // for the window; sizes whose surface would not fit are shown disabled with the reason
    // (an invalid size offers every entry).
    explicit tcGuiScaleDlg(QSize native, QWidget* parent = nullptr, QSize available = QSize());

    // Whether entry index (0 Default) can be chosen with the current aspect choice.
    bool entry_enabled(int index) const;
    QString entry_text(int index) const;
    // The surface size that a chosen size gives (the aspect choice applied).
    static QSize surface_size(QSize native, QSize chosen, bool keep_aspect);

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
    // Enables the entries that fit; a chosen entry that no longer fits falls back to Default.
    void update_fit();
    QSize m_native;
    QSize m_available;
    std::vector<QRadioButton*> m_buttons;
    QCheckBox* m_keep = nullptr;
};
