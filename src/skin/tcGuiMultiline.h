#pragma once
// A poly-line drawing ("multiline"): "line" segments relative to the object's origin, each
// optionally with arrow heads (1 at the end, 2 at the start, 3 both).

#include "tcGuiObject.h"

#include <QLine>
#include <vector>

class tcGuiMultiline : public tcGuiObject {
public:
    struct tsLine {
        QLine line;
        int arrow = 0;
    };
    explicit tcGuiMultiline(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    bool takes_pointer() const override { return false; }
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    const std::vector<tsLine>& lines() const { return m_d.lines; }
    // The lines (with their width and arrow heads), wherever they run.
    QRect content_rect() const override;

private:
    struct tsData {
        QColor colour{Qt::white};
        int lwidth = 1;
        std::vector<tsLine> lines;
    } m_d;
};
