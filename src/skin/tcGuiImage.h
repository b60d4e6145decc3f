#pragma once
// An image object ("image"): a picture from the skin folder cut into equal sections laid out
// top to bottom ("vert") or side by side ("horz"). Other objects draw its sections by name;
// shown on its own it draws section 0 at its position. A file "name@2x.ext" beside the named
// file, of exactly twice its size, is used instead while the bench is scaled up, so that
// scaled benches stay sharp; a missing or ill-sized twin falls back to the named file.
//
// Loading reads only the file's header (its size); the pixels are decoded on first use, in
// the variant the bench's scale needs. While scaled, each section is also prepared once at
// the bench's scale and copied from there, not resampled on every paint. The background is
// decoded ahead, on a worker thread, while the rest of the skin loads.
//
// Thread contract: GUI thread only. decode_ahead()'s worker gets copies of what it needs and
// touches no member; its result is taken over on the GUI thread.

#include "tcGuiObject.h"

#include <QImage>
#include <QPixmap>

#include <future>
#include <vector>

// A picture decoded into the form it is drawn from; ratio 0: not decoded.
struct tsDecodedImage {
    QImage img; // null when the file could not be decoded
    int ratio = 0;
    bool hi_bad = false; // the "@2x" twin was wanted but could not be used
};

class tcGuiImage : public tcGuiObject {
public:
    explicit tcGuiImage(tcBench* bench, const QString& name = QString());

    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    bool takes_pointer() const override { return false; }
    void after_load() override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    void xml_end(tcBench& bench) override;

    // Loads the file now (relative names from the bench's skin folder); false when it fails.
    bool load_file(const QString& path);
    void set_file(const QString& file) { m_d.file = file; }
    void set_sections(int n) { m_d.sections = n < 1 ? 1 : n; }
    void set_vertical(bool vert) { m_d.vertical = vert; }
    void set_transparent(const QColor& c) { m_d.trans = c; }

    // Whether the file could be read (its header at load; its pixels once decoded).
    bool valid() const { return m_size.isValid() && !m_decode_failed; }
    // Whether every pixel is opaque (then sections can be copied instead of blended).
    bool opaque() const { return valid() && !pixmap().isNull() && !m_pixmap.hasAlphaChannel(); }
    int sections() const { return m_d.sections; }
    bool vertical() const { return m_d.vertical; }
    const QString& file() const { return m_d.file; }
    // Size of one section in bench pixels.
    QSize section_size() const { return m_section; }
    // Starts decoding the variant the bench's scale needs on a worker thread; the first use
    // takes the result over.
    void decode_ahead();
    // The decoded picture in the variant the bench's scale needs (decoded now if not yet).
    const QPixmap& pixmap() const;
    // The device pixel ratio of pixmap(): 2 for an "@2x" twin, else 1.
    qreal pixmap_ratio() const { return m_dpr; }
    // Draws section k (clamped) with its top-left at (x, y).
    void draw_section(QPainter& p, int k, int x, int y) const;
    // Draws the part src (section coordinates) of section k at target (same size).
    void draw_section_part(QPainter& p, int k, const QRect& src, QPoint target) const;
    // Draws section k stretched into target.
    void draw_section_scaled(QPainter& p, int k, const QRect& target) const;
    // Section k as a picture of its own (for pre-rendering).
    QPixmap section_pixmap(int k) const;

private:
    struct tsData {
        QString file;
        int sections = 1;
        bool vertical = true;
        QColor trans; // invalid: none
    } m_d;
    // The variant the bench's current scale needs: 2 when scaled up, else 1.
    int wanted_ratio() const;
    // Decodes the wanted variant when another (or none) is held.
    void ensure_decoded() const;
    // Draws the part src of section k at target from the sections prepared at the painter's
    // scale; false when the painter's transform is not a plain scale up.
    bool draw_prepared(QPainter& p, int k, const QRect& src, QPoint target) const;
    void prepare_scaled(double sx, double sy) const;

    QString m_path;       // resolved path of the named file; empty when none was loaded
    mutable QString m_hi; // the "@2x" twin's path; empty when there is none (or it does not fit)
    QSize m_size;         // the named file's size, from its header
    QSize m_section;
    // Decoded lazily from const paths (painting is const); GUI thread only.
    mutable QPixmap m_pixmap;
    mutable qreal m_dpr = 1.0;
    mutable bool m_decode_failed = false;
    mutable std::shared_future<tsDecodedImage> m_pending; // decode_ahead()'s work
    // Per section, the part that is not transparent (section coordinates): of m_pixmap when
    // at ratio 1, and of m_scaled. Only that part is drawn.
    mutable std::vector<QRect> m_content;
    mutable std::vector<QRect> m_scaled_content;
    // Sections prepared at one scale: section k at (k * cell.width, 0) or (0, k * cell.height).
    mutable QPixmap m_scaled;
    mutable QSize m_cell;
    mutable double m_scaled_sx = 0.0, m_scaled_sy = 0.0;
};
