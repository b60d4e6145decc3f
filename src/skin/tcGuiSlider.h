#pragma once
// A linear fader ("slider"): a rail image and a thumb image; the thumb position in pixels
// along the rail maps linearly to the value (vertical sliders have the minimum at the bottom).

#include "tcGuiObject.h"

class tcGuiSlider : public tcGuiObject {
public:
    explicit tcGuiSlider(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool takes_wheel() const override { return true; }
    bool tracks_hover() const override { return true; }
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    void drag(int x, int y, int flags) override;
    void wheel(int steps, int flags) override;
    void set_value(int v) override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    bool vertical() const { return m_d.vertical; }
    int thumb_pos() const { return m_pos; }
    // Pixels the thumb can travel: rail length minus thumb length.
    int travel() const;
    // Moves the thumb by pixels (or, with fine, the value by one step).
    void move(int pixels, bool fine);

private:
    int value_of(int pos) const;
    int pos_of(int value) const;
    QSize thumb_size() const;
    struct tsData {
        bool vertical = true;
        QString rail, thumb;
    } m_d;
    tcGuiImage* m_rail = nullptr;
    tcGuiImage* m_thumb = nullptr;
    int m_pos = 0; // thumb offset along the rail from the minimum end
    QPoint m_last;
};
