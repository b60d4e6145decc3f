#pragma once
// The RDS log: an ordered list of texts shown on the "rds_log" screen.
//
// Thread contract: every member may be called from any thread; the list is guarded by its own
// lock. Signals are emitted on the calling thread; GUI receivers connect queued.

#include "tcMutex.h"

#include <QObject>
#include <QString>
#include <QStringList>

class tcRDSLogger : public QObject {
    Q_OBJECT
public:
    explicit tcRDSLogger(QObject* parent = nullptr) : QObject(parent) {}

    int count() const;
    // Empty when out of range.
    QString text(int index) const;
    void add(const QString& text);
    void clear();

signals:
    void sig_log_event(QString text);
    void sig_log_clear();

private:
    mutable tcMutex m_lock;
    QStringList m_texts; // guarded by m_lock
};
