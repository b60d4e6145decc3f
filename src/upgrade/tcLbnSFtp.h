#pragma once
// The SFTP transport of the upgrade scripts: every status text of the transport also goes to
// the loader's log as an information line.
//
// Thread contract: as tcSFtp.

#include "tcSFtp.h"

class tcLbnSFtp : public tcSFtp {
    Q_OBJECT
public:
    explicit tcLbnSFtp(QObject* parent = nullptr);

signals:
    void sig_print(int flags, const QString& text);
};
