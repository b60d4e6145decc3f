/*
 * Builds throwaway skins on disk and loads them into a bench that records its repaints and message
 * boxes. skin() wraps a body in a whole document with a generated background, load() hands that
 * file to a new bench, and render() paints the bench into an image. The folder vanishes with its
 * tsSkinDir, which must therefore outlive later reloads.
 */
#include "skin_fixture.h"

#include "n8test.h"

#include <QDir>
#include <QPainter>

namespace skintest {

tcTestBench::tcTestBench() {
    // The hook captures this, so it is bound to this very bench; each box becomes one string, as
    // "Error|text".
    set_message_hook([this](const QString& title, const QString& text) {
        boxes << title + QLatin1Char('|') + text;
    });
}

void tcTestBench::invalidate(const QRect& rect) {
    ++invalidations;
    last_invalid = rect;
    tcBench::invalidate(rect);
}

void tcTestBench::invalidate_rects(const QRect* rects, int count) {
    ++invalidations;
    // Rebuilt on each call, so it holds one call's rectangles; last_invalid also spans the gaps
    // between them.
    last_region = QRegion();
    for (int i = 0; i < count; ++i)
        last_region += rects[i];
    last_invalid = last_region.boundingRect();
    tcBench::invalidate_rects(rects, count);
}

tsSkinDir::tsSkinDir() = default;

QString tsSkinDir::path(const QString& name) const {
    return name.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(name);
}

void tsSkinDir::write(const QString& name, const QByteArray& bytes) const {
    n8test::write_file(path(name), bytes);
}

void tsSkinDir::image(const QString& name, QSize section, int sections, bool vertical,
                      const std::vector<QColor>& colours) const {
    const QSize all = vertical ? QSize(section.width(), section.height() * sections)
                               : QSize(section.width() * sections, section.height());
    QImage img(all, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (int k = 0; k < sections; ++k) {
        // The empty test comes first because a modulo by zero is undefined.
        const QColor c = colours.empty() ? QColor(Qt::white) : colours[size_t(k) % colours.size()];
        const QPoint at =
            vertical ? QPoint(0, k * section.height()) : QPoint(k * section.width(), 0);
        p.fillRect(QRect(at, section), c);
    }
    p.end();
    // Lets a name hold a subfolder.
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    img.save(path(name));
}

QString tsSkinDir::skin(const QByteArray& body, QSize bg, bool no_bkgrnd) const {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<skin2017>\n";
    if (!no_bkgrnd) {
        image(QStringLiteral("bg.png"), bg, 1, true, {QColor(40, 40, 40)});
        xml += "<image id=\"BKGRND\" file=\"bg.png\"/>\n";
    }
    xml += body;
    xml += "\n</skin2017>\n";
    write(QStringLiteral("skin.xml"), xml);
    return path(QStringLiteral("skin.xml"));
}

std::unique_ptr<tcTestBench> load(const tsSkinDir& dir, const QByteArray& body, int* rc, QSize bg) {
    auto b = std::make_unique<tcTestBench>();
    b->set_log_path(dir.path(QStringLiteral("skinfile.log")));
    b->set_skin_path(dir.skin(body, bg));
    const int r = b->load();
    if (rc)
        *rc = r;
    return b;
}

QImage render(tcBench& bench) {
    QImage img(bench.scaled_size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta stays visible wherever the bench paints nothing.
    img.fill(Qt::magenta);
    QPainter p(&img);
    bench.paint(p, QRect(QPoint(0, 0), bench.bench_size()));
    return img;
}

} // namespace skintest
