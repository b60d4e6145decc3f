#pragma once
// A decorative frame ("frame"): rounded rectangle with a fill colour, a vertical or horizontal
// gradient or a background image, and a border.

#include "tcGuiObject.h"

#include <QGradientStops>
#include <QPixmap>

class tcGuiFrame : public tcGuiObject {
public:
    explicit tcGuiFrame(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    bool takes_pointer() const override { return false; }
    void after_load() override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;

    QColor border_colour() const { return m_d.colour; }
    QColor fill_colour() const { return m_d.fill; }
    int border_width() const { return m_d.border; }

private:
    struct tsData {
        QColor colour{Qt::white}; // border
        QColor fill;              // invalid: none
        int radius = 0;
        int border = 0;
        QGradientStops grad;
        bool vgrad = false, hgrad = false;
        QString image_name;
    } m_d;
    tcGuiImage* m_image = nullptr;
    // The frame drawn once at the painter's scale: frames are static, and stroking a rounded
    // outline under the many small clip areas of a meter update costs far more than a blit.
    void render(QPainter& p);
    QPixmap m_cache;
    qreal m_cache_scale = 0.0;
    QSize m_cache_size;
};
