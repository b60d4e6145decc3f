#pragma once
// Shared fixture of the skin tests: a temporary skin folder with generated images, and a
// bench that records invalidations and message boxes.

#include "tcBench.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace skintest {

// A bench that counts invalidate() calls and keeps the message boxes it would show.
class tcTestBench : public tcBench {
public:
    tcTestBench();
    void invalidate(const QRect& rect) override;
    void invalidate_rects(const QRect* rects, int count) override;
    QRegion last_region;
    int invalidations = 0;
    QRect last_invalid;
    QStringList boxes;
};

class tsSkinDir {
public:
    tsSkinDir();
    QString path(const QString& name = QString()) const;
    void write(const QString& name, const QByteArray& bytes) const;
    // An image of `sections` equal sections of size `section`, each filled with its colour
    // (colours repeat when fewer are given).
    void image(const QString& name, QSize section, int sections, bool vertical,
               const std::vector<QColor>& colours) const;
    // Writes skin.xml: root, a BKGRND image of bg_size (grey 40) unless no_bkgrnd, then body.
    QString skin(const QByteArray& body, QSize bg_size = QSize(200, 100),
                 bool no_bkgrnd = false) const;

private:
    QTemporaryDir m_dir;
};

// Loads body (wrapped as by tsSkinDir::skin) into a new bench; rc receives load()'s result.
std::unique_ptr<tcTestBench> load(const tsSkinDir& dir, const QByteArray& body, int* rc = nullptr,
                                  QSize bg = QSize(200, 100));

// Renders the whole bench at its scaled size.
QImage render(tcBench& bench);

} // namespace skintest
