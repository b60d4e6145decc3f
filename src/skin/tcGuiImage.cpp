#include "tcGuiImage.h"

#include "tcBench.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

tcGuiImage::tcGuiImage(tcBench* bench, const QString& name) : tcGuiObject(bench, GUI_IMAGE, name) {}

void tcGuiImage::inherit_from(const tcGuiObject& src) {
    tcGuiObject::inherit_from(src);
    if (const auto* s = dynamic_cast<const tcGuiImage*>(&src)) {
        m_d = s->m_d;
        m_pixmap = s->m_pixmap;
        m_section = s->m_section;
        m_dpr = s->m_dpr;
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
    }
}

static QImage with_transparency(QImage img, const QColor& trans) {
    if (!trans.isValid())
        return img;
    img = img.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = trans.rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
        }
    }
    return img;
}

static bool is_opaque(const QImage& src) {
    const bool direct = src.format() == QImage::Format_ARGB32 ||
                        src.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage img = direct ? src : src.convertToFormat(QImage::Format_ARGB32);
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
    QImage img;
    if (!read_image(path, img)) {
        m_pixmap = QPixmap();
        m_section = QSize();
        return false;
    }
    m_dpr = 1.0;
    const QFileInfo fi(path);
    const QString hi =
        fi.dir().filePath(fi.completeBaseName() + QStringLiteral("@2x.") + fi.suffix());
    QImage img2;
    if (QFileInfo::exists(hi) && read_image(hi, img2) && img2.size() == img.size() * 2) {
        img = img2;
        m_dpr = 2.0;
    }
    img = with_transparency(img, m_d.trans);
    // Opaque pictures are kept without alpha: they are then copied, not blended.
    if (img.hasAlphaChannel())
        img = img.convertToFormat(is_opaque(img) ? QImage::Format_RGB32
                                                 : QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(1.0);
    m_pixmap = QPixmap::fromImage(img);
    const int lw = int(img.width() / m_dpr), lh = int(img.height() / m_dpr);
    m_section = m_d.vertical ? QSize(lw, lh / m_d.sections) : QSize(lw / m_d.sections, lh);
    return true;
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
    if (m_pixmap.isNull() || src.isEmpty())
        return;
    if (k < 0)
        k = 0;
    if (k >= m_d.sections)
        k = m_d.sections - 1;
    const int ox = m_d.vertical ? 0 : k * m_section.width();
    const int oy = m_d.vertical ? k * m_section.height() : 0;
    if (m_dpr == 1.0) {
        p.drawPixmap(target.x(), target.y(), m_pixmap, ox + src.x(), oy + src.y(), src.width(),
                     src.height());
        return;
    }
    const QRectF s((ox + src.x()) * m_dpr, (oy + src.y()) * m_dpr, src.width() * m_dpr,
                   src.height() * m_dpr);
    p.drawPixmap(QRectF(target, src.size()), m_pixmap, s);
}

void tcGuiImage::draw_section_scaled(QPainter& p, int k, const QRect& target) const {
    if (m_pixmap.isNull() || target.isEmpty())
        return;
    k = qBound(0, k, m_d.sections - 1);
    const int ox = m_d.vertical ? 0 : k * m_section.width();
    const int oy = m_d.vertical ? k * m_section.height() : 0;
    const QRectF s(ox * m_dpr, oy * m_dpr, m_section.width() * m_dpr, m_section.height() * m_dpr);
    p.drawPixmap(QRectF(target), m_pixmap, s);
}

QPixmap tcGuiImage::section_pixmap(int k) const {
    if (m_pixmap.isNull())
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
