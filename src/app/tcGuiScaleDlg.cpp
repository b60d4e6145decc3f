/*
 * Offers a list of window sizes and turns the chosen one into horizontal and vertical scale
 * factors relative to the native size. Button 0 stands for the native size and button i for
 * sizes()[i - 1], an offset that the methods here share. The fit check and the returned result
 * both go through factors(), so a size is tested with the same scaling that the caller receives.
 */
#include "tcGuiScaleDlg.h"

#include "tcVStyle.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

const std::vector<QSize>& tcGuiScaleDlg::sizes() {
    static const std::vector<QSize> list = {
        {800, 600},  {1024, 768}, {1152, 864},  {1280, 800},  {1360, 768},  {1366, 768},
        {1440, 900}, {1600, 900}, {1680, 1050}, {1920, 1080}, {2560, 1600},
    };
    return list;
}

// With the aspect kept, the smaller factor serves both directions, so that the surface stays
// inside the chosen size: 1280 x 800 scaled to 1920 x 1080 gives 1.5 and 1.35, and both become
// 1.35. An empty native size yields 1.0 instead of a division by zero.
void tcGuiScaleDlg::factors(QSize native, QSize chosen, bool keep_aspect, double* x, double* y) {
    if (chosen == native || native.width() <= 0 || native.height() <= 0) {
        *x = *y = 1.0;
        return;
    }
    *x = double(chosen.width()) / native.width();
    *y = double(chosen.height()) / native.height();
    if (keep_aspect)
        *x = *y = std::min(*x, *y);
}

// The surface can be smaller than the chosen size: in the 1.35 case above it is 1728 x 1080, not
// 1920 x 1080.
QSize tcGuiScaleDlg::surface_size(QSize native, QSize chosen, bool keep_aspect) {
    double x = 1.0, y = 1.0;
    factors(native, chosen, keep_aspect, &x, &y);
    return QSize(int(std::lround(native.width() * x)), int(std::lround(native.height() * y)));
}

tcGuiScaleDlg::tcGuiScaleDlg(QSize native, QWidget* parent, QSize available)
    : QDialog(parent), m_native(native), m_available(available) {
    setWindowTitle("Select a GUI Size");
    setStyleSheet(tcVStyle::dialog_background() + tcVStyle::label() + tcVStyle::radio_button() +
                  tcVStyle::check_box() + tcVStyle::push_button() +
                  QStringLiteral("QRadioButton:disabled { color: #808080; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Screen Size:", this));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto add = [&](const QString& text) {
        auto* b = new QRadioButton(text, this);
        const int i = int(m_buttons.size());
        // Fills columns of six from top to bottom: entry 7 lands in row 1 of the second column.
        grid->addWidget(b, i % 6, i / 6);
        m_buttons.push_back(b);
    };
    add(QString::asprintf("Default (%d x %d)", native.width(), native.height()));
    for (const QSize& s : sizes())
        add(QString::asprintf("%d x %d", s.width(), s.height()));
    m_buttons.front()->setChecked(true);
    m_keep = new QCheckBox("Keep Original Aspect Ratio", this);
    m_keep->setChecked(true);
    connect(m_keep, &QCheckBox::toggled, this, &tcGuiScaleDlg::update_fit);
    layout->addWidget(m_keep);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    update_fit();
}

// Judges the scaled surface, not the listed size, so the answer changes with the aspect box: that
// 1728-wide surface fits an 1800 x 1080 screen, while the stretched 1920 does not. Without a valid
// available size every entry fits. Button 0 is skipped and so stays enabled.
void tcGuiScaleDlg::update_fit() {
    for (size_t i = 1; i < m_buttons.size(); ++i) {
        const QSize s = sizes()[i - 1];
        const QSize surface = surface_size(m_native, s, keep_aspect());
        const bool fits = !m_available.isValid() || (surface.width() <= m_available.width() &&
                                                     surface.height() <= m_available.height());
        QString text = QString::asprintf("%d x %d", s.width(), s.height());
        if (!fits)
            text += QString::asprintf("  (larger than the screen's %d x %d)", m_available.width(),
                                      m_available.height());
        m_buttons[i]->setText(text);
        m_buttons[i]->setEnabled(fits);
        // A disabled button would otherwise stay checked and still be returned by chosen_size().
        if (!fits && m_buttons[i]->isChecked())
            m_buttons.front()->setChecked(true);
    }
}

bool tcGuiScaleDlg::entry_enabled(int index) const {
    return index >= 0 && index < int(m_buttons.size()) && m_buttons[size_t(index)]->isEnabled();
}

QString tcGuiScaleDlg::entry_text(int index) const {
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[size_t(index)]->text()
                                                       : QString();
}

// An index that is out of range or disabled leaves the current choice as it is.
void tcGuiScaleDlg::choose(int index) {
    if (entry_enabled(index))
        m_buttons[size_t(index)]->setChecked(true);
}

// Finds the listed size that a pair of factors came from; rounding absorbs the floating-point
// error. Factors of exactly 1.0 select Default even when the native size is also in the list.
void tcGuiScaleDlg::preselect(double x, double y) {
    for (size_t i = 0; i < sizes().size(); ++i) {
        const QSize s = sizes()[i];
        const bool w_ok = std::lround(m_native.width() * x) == s.width();
        const bool h_ok = std::lround(m_native.height() * y) == s.height();
        if (w_ok && h_ok && !(x == 1.0 && y == 1.0)) {
            choose(int(i) + 1);
            return;
        }
    }
    choose(0);
}

void tcGuiScaleDlg::set_keep_aspect(bool on) {
    m_keep->setChecked(on);
    // The toggled signal fires just on a change, so the fit is also refreshed here.
    update_fit();
}

// Default yields the native size, which factors() turns into 1.0 for both directions.
QSize tcGuiScaleDlg::chosen_size() const {
    for (size_t i = 1; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return sizes()[i - 1];
    }
    return m_native;
}

bool tcGuiScaleDlg::keep_aspect() const {
    return m_keep->isChecked();
}

void tcGuiScaleDlg::chosen_factors(double* x, double* y) const {
    factors(m_native, chosen_size(), keep_aspect(), x, y);
}
