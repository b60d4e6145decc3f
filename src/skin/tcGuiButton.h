#pragma once
// State-image objects: push button ("button"), lamp ("lamp") and check box ("checkbox").
// Each shows the image of its state 0..3 ("bitmap" with "state" and "image"); a state without
// its own image uses that section of the state-0 image when it has enough sections.

#include "tcGuiObject.h"

class tcGuiStated : public tcGuiObject {
public:
    static constexpr int STATES = 4;
    tcGuiStated(tcBench* bench, teGuiType type, const QString& name);
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;
    void paint(QPainter& p) override;

    int state() const { return m_state; }
    // Chosen by the control group; repaints when it changes.
    void set_state(int state);

protected:
    // Draws the state image (and the hover image while hovered), shifted by (dx, dy).
    void draw_state(QPainter& p, int dx, int dy);
    struct tsImages {
        QString names[STATES];
        QString hover;
    } m_names;
    tcGuiImage* m_img[STATES] = {};
    tcGuiImage* m_hover_img = nullptr;
    int m_state = 0;
};

class tcGuiButton : public tcGuiStated {
public:
    explicit tcGuiButton(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool press(int x, int y, int flags) override;
    void drag(int x, int y, int flags) override;
    void release(int x, int y) override;
    bool tracks_hover() const override { return !encoder_mode(); }
    bool flag_query() const override { return encoder_mode(); }
    int encoder_push(bool pressed) override;
    void paint(QPainter& p) override;
    int dip() const { return m_dip; }

private:
    int m_dip = 2;
};

class tcGuiLamp : public tcGuiStated {
public:
    explicit tcGuiLamp(tcBench* bench, const QString& name = QString())
        : tcGuiStated(bench, GUI_LAMP, name) {}
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
};

class tcGuiCheckBox : public tcGuiStated {
public:
    explicit tcGuiCheckBox(tcBench* bench, const QString& name = QString())
        : tcGuiStated(bench, GUI_CHECKBOX, name) {}
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    bool tracks_hover() const override { return true; }
    bool flag_query() const override { return true; }
    int encoder_push(bool pressed) override;
};
