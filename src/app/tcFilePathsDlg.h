#pragma once
// "File Paths": where this installation keeps its files, one labelled absolute path per row,
// selectable so that an engineer can copy them.
//
// Thread contract: GUI thread only.

#include <QDialog>
#include <QPair>
#include <QStringList>
#include <vector>

class tcFilePathsDlg : public QDialog {
    Q_OBJECT
public:
    using tsRow = QPair<QString, QString>; // label, path
    tcFilePathsDlg(const std::vector<tsRow>& rows, QWidget* parent = nullptr);
};
