/*
 * Lays out the given label and path pairs in a two-column grid, in the order received, with a
 * Close button under the last row.
 */
#include "tcFilePathsDlg.h"

#include "tcVStyle.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

tcFilePathsDlg::tcFilePathsDlg(const std::vector<tsRow>& rows, QWidget* parent) : QDialog(parent) {
    setWindowTitle("File Paths");
    // The app's own look; the paths in the monospaced font, small enough for long paths.
    setStyleSheet(tcVStyle::dialog_background() + tcVStyle::label() + tcVStyle::push_button() +
                  QStringLiteral("QLabel#path { font: 14px \"Source Code Pro\"; color: %1; }")
                      .arg(tcVStyle::fg()));
    auto* grid = new QGridLayout(this);
    int r = 0;
    for (const tsRow& row : rows) {
        grid->addWidget(new QLabel(row.first, this), r, 0, Qt::AlignRight);
        auto* path = new QLabel(QDir::toNativeSeparators(row.second), this);
        // The QLabel#path rule in the style sheet finds the label by this name.
        path->setObjectName("path");
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(path, r, 1);
        ++r;
    }
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // After the loop r is one past the last row: three paths fill rows 0 to 2 and the button takes
    // row 3.
    grid->addWidget(close, r, 1, Qt::AlignRight);
}
