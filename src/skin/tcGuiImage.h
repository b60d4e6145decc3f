#pragma once
// An image object ("image"): a picture from the skin folder cut into equal sections laid out
// top to bottom ("vert") or side by side ("horz"). Other objects draw its sections by name;
// shown on its own it draws section 0 at its position. A file "name@2x.ext" beside the named
// file, of exactly twice its size, is used instead so that scaled benches stay sharp.
//
// Thread contract: GUI thread only.

#include "tcGuiObject.h"

#include <QPixmap>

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

    bool valid() const { return !m_pixmap.isNull(); }
    // Whether every pixel is opaque (then sections can be copied instead of blended).
    bool opaque() const { return valid() && !m_pixmap.hasAlphaChannel(); }
    int sections() const { return m_d.sections; }
    bool vertical() const { return m_d.vertical; }
    const QString& file() const { return m_d.file; }
    // Size of one section in bench pixels.
    QSize section_size() const { return m_section; }
    const QPixmap& pixmap() const { return m_pixmap; }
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
    QPixmap m_pixmap;
    QSize m_section;
    qreal m_dpr = 1.0;
};
