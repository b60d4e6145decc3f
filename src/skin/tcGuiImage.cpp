#include "tcGuiImage.h"

#include "tcBench.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <future>

tcGuiImage::tcGuiImage(tcBench* bench, const QString& name) : tcGuiObject(bench, GUI_IMAGE, name) {}

void tcGuiImage::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiImage*>(&src)) {
        m_d = s->m_d;
        m_path = s->m_path;
        m_hi = s->m_hi;
        m_size = s->m_size;
        m_section = s->m_section;
        m_pixmap = s->m_pixmap;
        m_dpr = s->m_dpr;
        m_decode_failed = s->m_decode_failed;
        m_scaled = s->m_scaled;
        m_cell = s->m_cell;
        m_scaled_sx = s->m_scaled_sx;
        m_scaled_sy = s->m_scaled_sy;
        m_pending = s->m_pending;
        m_content = s->m_content;
        m_scaled_content = s->m_scaled_content;
    }
}

void tcGuiImage::xml_element(tcBench& b, tsXmlAttrs attrs) {
    if (const char* v = skin_attr(attrs, "file"))
        m_d.file = QString::fromUtf8(v);
    if (const char* v = skin_attr(attrs, "sections"))
        set_sections(b.scan_offset(v));
    if (const char* v = skin_attr(attrs, "trans"))
        m_d.trans = b.parse_colour(v);
    if (const char* v = skin_attr(attrs, "direction"))
        m_d.vertical = qstrcmp(v, "horz") != 0;
}

void tcGuiImage::xml_end(tcBench& b) {
    if (m_d.file.isEmpty())
        return;
    const QString path = QDir(b.skin_folder()).filePath(m_d.file);
    if (!load_file(path)) {
        b.print("ERROR: Could not load image file \"%s\" for image \"%s\" on line %d of the skin "
                "file.",
                m_d.file.toUtf8().constData(), name().toUtf8().constData(), b.current_line());
        return;
    }
    // The background is painted first, always: decoding it on a worker while the rest of the
    // skin loads takes it off the start-up path.
    if (name() == QLatin1String("BKGRND"))
        decode_ahead();
}

// Colour-keyed pixels become transparent; converted in place, no second copy of the picture.
static void apply_transparency(QImage& img, const QColor& trans) {
    if (!trans.isValid())
        return;
    img.convertTo(QImage::Format_ARGB32);
    const QRgb key = trans.rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
        }
    }
}

// Whether every pixel of a 32-bit picture with alpha is opaque.
static bool is_opaque(const QImage& img) {
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

static bool read_image(const QString& path, QImage& out) {
    QImageReader reader(path);
    const QSize s = reader.size();
    if (s.isValid() && !tc_skin_size_ok(s.width(), s.height()) &&
        !tc_skin_size_ok(s.width() / 2, s.height() / 2))
        return false;
    return reader.read(&out);
}

bool tcGuiImage::load_file(const QString& path) {
    m_path.clear();
    m_hi.clear();
    m_size = m_section = QSize();
    m_pending = std::shared_future<tsDecodedImage>();
    m_content.clear();
    m_scaled_content.clear();
    m_pixmap = m_scaled = QPixmap();
    m_dpr = 1.0;
    m_decode_failed = false;
    m_scaled_sx = m_scaled_sy = 0.0;
    // Only the header now: most images of a skin belong to screens not shown yet, and a
    // scale of 1 never needs the "@2x" twins.
    QImageReader reader(path);
    const QSize s = reader.size();
    if (!reader.canRead() || !s.isValid() || !tc_skin_size_ok(s.width(), s.height()))
        return false;
    m_path = path;
    m_size = s;
    const QFileInfo fi(path);
    const QString hi =
        fi.dir().filePath(fi.completeBaseName() + QStringLiteral("@2x.") + fi.suffix());
    if (QFileInfo::exists(hi))
        m_hi = hi;
    m_section = m_d.vertical ? QSize(s.width(), s.height() / m_d.sections)
                             : QSize(s.width() / m_d.sections, s.height());
    return true;
}

int tcGuiImage::wanted_ratio() const {
    const tcBench* b = bench();
    return b && (b->scale_x() > 1.0 || b->scale_y() > 1.0) ? 2 : 1;
}

namespace {
// For each of n equal sections of img (cells of size cell, stacked as vertical says), the
// part that holds pixels that are not fully transparent, in the section's own coordinates.
// Source-over leaves the target unchanged under transparent pixels, so drawing only this part
// gives the same picture; ring and LED strips are mostly transparent.
std::vector<QRect> content_rects(const QImage& img, QSize cell, int n, bool vertical) {
    std::vector<QRect> out(size_t(std::max(n, 0)), QRect(QPoint(0, 0), cell));
    if (!img.hasAlphaChannel() || img.depth() != 32 || cell.isEmpty())
        return out;
    for (int k = 0; k < n; ++k) {
        const int ox = vertical ? 0 : k * cell.width(), oy = vertical ? k * cell.height() : 0;
        int x0 = cell.width(), x1 = -1, y0 = cell.height(), y1 = -1;
        for (int y = 0; y < cell.height() && oy + y < img.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(oy + y)) + ox;
            const int w = std::min(cell.width(), img.width() - ox);
            for (int x = 0; x < w; ++x) {
                if (qAlpha(line[x]) != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        out[size_t(k)] = x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
    }
    return out;
}

// Decodes the variant `want` (2: the "@2x" twin hi, falling back to the named file) into the
// form it is drawn from. Plain QImage work only, so that it may run on a worker thread.
tsDecodedImage decode_variant(const QString& path, const QString& hi, int want, QSize size,
                              const QColor& trans) {
    tsDecodedImage d;
    d.ratio = want;
    if (want == 2) {
        if (!read_image(hi, d.img) || d.img.size() != size * 2) {
            d.img = QImage();
            d.hi_bad = true;
            d.ratio = 1;
        }
    }
    if (d.img.isNull() && (!read_image(path, d.img) || d.img.size() != size)) {
        d.img = QImage();
        return d;
    }
    apply_transparency(d.img, trans);
    // Opaque pictures are kept without alpha: they are then copied, not blended. Pictures
    // saved without alpha arrive as RGB32 already; the others are converted in place (same
    // depth), so that no second full-size buffer is made.
    if (d.img.hasAlphaChannel()) {
        if (d.img.depth() != 32)
            d.img.convertTo(QImage::Format_ARGB32);
        d.img.convertTo(is_opaque(d.img) ? QImage::Format_RGB32
                                         : QImage::Format_ARGB32_Premultiplied);
    } else if (d.img.format() != QImage::Format_RGB32) {
        d.img.convertTo(QImage::Format_RGB32);
    }
    d.img.setDevicePixelRatio(1.0);
    return d;
}
} // namespace

void tcGuiImage::decode_ahead() {
    if (m_path.isEmpty() || m_decode_failed || m_pending.valid() || !m_pixmap.isNull())
        return;
    const int want = m_hi.isEmpty() ? 1 : wanted_ratio();
    m_pending =
        std::async(std::launch::async, decode_variant, m_path, m_hi, want, m_size, m_d.trans)
            .share();
}

void tcGuiImage::ensure_decoded() const {
    if (m_path.isEmpty() || m_decode_failed)
        return;
    const int want = m_hi.isEmpty() ? 1 : wanted_ratio();
    if (!m_pixmap.isNull() && int(m_dpr) == want)
        return;
    tsDecodedImage d;
    if (m_pending.valid()) {
        d = m_pending.get();
        m_pending = std::shared_future<tsDecodedImage>();
        // Decoded for another scale than the one now wanted: decoded again below.
        if (!d.hi_bad && d.ratio != want)
            d = tsDecodedImage();
    }
    if (d.ratio == 0)
        d = decode_variant(m_path, m_hi, want, m_size, m_d.trans);
    // A twin that cannot be read or is not exactly twice the size is never tried again.
    if (d.hi_bad)
        m_hi.clear();
    if (d.img.isNull()) {
        m_decode_failed = true;
        m_pixmap = m_scaled = QPixmap();
        if (tcBench* b = bench())
            b->print("ERROR: Could not decode image file \"%s\" for image \"%s\".",
                     m_d.file.toUtf8().constData(), name().toUtf8().constData());
        return;
    }
    m_content = d.ratio == 1 ? content_rects(d.img, m_section, m_d.sections, m_d.vertical)
                             : std::vector<QRect>();
    // Moved in: the pixmap takes the decoded pixels over instead of keeping a second copy.
    m_pixmap = QPixmap::fromImage(std::move(d.img));
    m_dpr = d.ratio;
    m_scaled = QPixmap();
    m_scaled_content.clear();
    m_scaled_sx = m_scaled_sy = 0.0;
}

const QPixmap& tcGuiImage::pixmap() const {
    ensure_decoded();
    return m_pixmap;
}

void tcGuiImage::after_load() {
    tcGuiObject::after_load();
    if (valid()) {
        if (!w_set())
            m_p.w = m_section.width();
        if (!h_set())
            m_p.h = m_section.height();
    }
}

void tcGuiImage::paint(QPainter& p) {
    if (!m_visible)
        return;
    draw_section(p, 0, m_p.x, m_p.y);
    tcGuiObject::paint(p);
}

void tcGuiImage::draw_section(QPainter& p, int k, int x, int y) const {
    draw_section_part(p, k, QRect(QPoint(0, 0), m_section), QPoint(x, y));
}

void tcGuiImage::draw_section_part(QPainter& p, int k, const QRect& src, QPoint target) const {
    if (src.isEmpty() || pixmap().isNull())
        return;
    if (k < 0)
        k = 0;
    if (k >= m_d.sections)
        k = m_d.sections - 1;
    if (draw_prepared(p, k, src, target))
        return;
    const int ox = m_d.vertical ? 0 : k * m_section.width();
    const int oy = m_d.vertical ? k * m_section.height() : 0;
    if (m_dpr == 1.0) {
        QRect part = src;
        if (size_t(k) < m_content.size() &&
            p.compositionMode() == QPainter::CompositionMode_SourceOver)
            part &= m_content[size_t(k)];
        if (part.isEmpty())
            return;
        const QPoint at = target + (part.topLeft() - src.topLeft());
        p.drawPixmap(at.x(), at.y(), m_pixmap, ox + part.x(), oy + part.y(), part.width(),
                     part.height());
        return;
    }
    const QRectF s((ox + src.x()) * m_dpr, (oy + src.y()) * m_dpr, src.width() * m_dpr,
                   src.height() * m_dpr);
    p.drawPixmap(QRectF(target, src.size()), m_pixmap, s);
}

bool tcGuiImage::draw_prepared(QPainter& p, int k, const QRect& src, QPoint target) const {
    const tcBench* b = bench();
    if (!b || !b->scaled())
        return false;
    const double sx = b->scale_x(), sy = b->scale_y();
    const QTransform t = p.worldTransform();
    // Only the bench's own painting (a plain scale by its factors, perhaps moved) is served.
    if (t.type() > QTransform::TxScale || t.m11() != sx || t.m22() != sy)
        return false;
    if (m_scaled.isNull() || m_scaled_sx != sx || m_scaled_sy != sy)
        prepare_scaled(sx, sy);
    if (m_scaled.isNull())
        return false;
    // Edges are rounded to device pixels, so that neighbours meet without gaps or overlaps.
    const int x0 = qRound(target.x() * sx + t.dx()),
              x1 = qRound((target.x() + src.width()) * sx + t.dx());
    const int y0 = qRound(target.y() * sy + t.dy()),
              y1 = qRound((target.y() + src.height()) * sy + t.dy());
    const int cx = (m_d.vertical ? 0 : k * m_cell.width()) + qRound(src.x() * sx);
    const int cy = (m_d.vertical ? k * m_cell.height() : 0) + qRound(src.y() * sy);
    const int cell_x1 = m_d.vertical ? m_cell.width() : (k + 1) * m_cell.width();
    const int cell_y1 = m_d.vertical ? (k + 1) * m_cell.height() : m_cell.height();
    const int w = qMin(x1 - x0, cell_x1 - cx), h = qMin(y1 - y0, cell_y1 - cy);
    if (w <= 0 || h <= 0)
        return true;
    // Only the part of the section that is not transparent.
    QRect part(cx, cy, w, h);
    if (size_t(k) < m_scaled_content.size() &&
        p.compositionMode() == QPainter::CompositionMode_SourceOver) {
        const QPoint cell_at(m_d.vertical ? 0 : k * m_cell.width(),
                             m_d.vertical ? k * m_cell.height() : 0);
        part &= m_scaled_content[size_t(k)].translated(cell_at);
    }
    if (part.isEmpty())
        return true;
    p.setWorldTransform(QTransform());
    p.drawPixmap(x0 + part.x() - cx, y0 + part.y() - cy, m_scaled, part.x(), part.y(), part.width(),
                 part.height());
    p.setWorldTransform(t);
    return true;
}

void tcGuiImage::prepare_scaled(double sx, double sy) const {
    m_scaled = QPixmap();
    m_scaled_content.clear();
    m_scaled_sx = sx;
    m_scaled_sy = sy;
    const QSize cell(int(std::ceil(m_section.width() * sx - 1e-9)),
                     int(std::ceil(m_section.height() * sy - 1e-9)));
    if (cell.isEmpty() || m_pixmap.isNull())
        return;
    m_cell = cell;
    const QSize source(int(m_section.width() * m_dpr), int(m_section.height() * m_dpr));
    if (source == cell) {
        m_scaled = m_pixmap; // already at this scale: shared, not copied
        m_scaled_content = content_rects(m_pixmap.toImage(), cell, m_d.sections, m_d.vertical);
        return;
    }
    const QImage from = m_pixmap.toImage();
    const int n = m_d.sections;
    QImage strip(m_d.vertical ? QSize(cell.width(), cell.height() * n)
                              : QSize(cell.width() * n, cell.height()),
                 from.format());
    strip.fill(Qt::transparent);
    QPainter sp(&strip);
    sp.setCompositionMode(QPainter::CompositionMode_Source);
    // Each section on its own, so that no section bleeds into its neighbour.
    for (int k = 0; k < n; ++k) {
        const QPoint at(m_d.vertical ? 0 : k * source.width(),
                        m_d.vertical ? k * source.height() : 0);
        const QImage part = from.copy(QRect(at, source))
                                .scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sp.drawImage(m_d.vertical ? QPoint(0, k * cell.height()) : QPoint(k * cell.width(), 0),
                     part);
    }
    sp.end();
    m_scaled_content = content_rects(strip, cell, n, m_d.vertical);
    m_scaled = QPixmap::fromImage(std::move(strip));
}

void tcGuiImage::draw_section_scaled(QPainter& p, int k, const QRect& target) const {
    if (target.isEmpty() || pixmap().isNull())
        return;
    k = qBound(0, k, m_d.sections - 1);
    const int ox = m_d.vertical ? 0 : k * m_section.width();
    const int oy = m_d.vertical ? k * m_section.height() : 0;
    const QRectF s(ox * m_dpr, oy * m_dpr, m_section.width() * m_dpr, m_section.height() * m_dpr);
    p.drawPixmap(QRectF(target), m_pixmap, s);
}

QPixmap tcGuiImage::section_pixmap(int k) const {
    if (pixmap().isNull())
        return QPixmap();
    k = qBound(0, k, m_d.sections - 1);
    const int ox = m_d.vertical ? 0 : k * m_section.width();
    const int oy = m_d.vertical ? k * m_section.height() : 0;
    QPixmap s = m_pixmap.copy(
        QRectF(ox * m_dpr, oy * m_dpr, m_section.width() * m_dpr, m_section.height() * m_dpr)
            .toRect());
    s.setDevicePixelRatio(m_dpr);
    return s;
}
