/*
 * Keeps the log texts behind a lock; add() and clear() release it before emitting, so a directly
 * connected slot runs with the lock free.
 */
#include "tcRDSLogger.h"

int tcRDSLogger::count() const {
    tcMutexLocker guard(m_lock);
    return m_texts.size();
}

QString tcRDSLogger::text(int index) const {
    tcMutexLocker guard(m_lock);
    return index >= 0 && index < m_texts.size() ? m_texts.at(index) : QString();
}

void tcRDSLogger::add(const QString& text) {
    {
        tcMutexLocker guard(m_lock);
        m_texts.append(text);
    }
    emit sig_log_event(text);
}

void tcRDSLogger::clear() {
    {
        tcMutexLocker guard(m_lock);
        m_texts.clear();
    }
    emit sig_log_clear();
}
