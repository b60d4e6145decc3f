#pragma once
// A text read-out ("display"): at most maxchars characters, optionally padded, in the normal,
// error or warning colours; long texts can scroll as a marquee.

#include "tcGuiObject.h"

class tcGuiDisplay : public tcGuiObject {
public:
    enum teState { NORMAL = 0, ERROR = 1, WARNING = 2 };
    static constexpr const char* MARQUEE_GAP = "  ...  ";

    explicit tcGuiDisplay(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    bool takes_pointer() const override { return m_d.clickable; }
    bool takes_double_click() const override { return m_d.dclickable && !m_d.clickable; }
    bool press(int x, int y, int flags) override;
    void release(int x, int y) override;
    void double_click(int x, int y) override;
    void set_text(const char* text) override;
    void tick() override;
    void paint(QPainter& p) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    void set_display_state(int state);
    // Whether a double click calls the double-click hook (the skin's "dclickable").
    void set_dclickable(bool on) { m_d.dclickable = on; }
    bool dclickable() const { return m_d.dclickable; }
    // Whether a single click calls the same hook, for a read-out that opens its own details
    // (the skin's "clickable"); a double click then reports once, not twice.
    void set_clickable(bool on) { m_d.clickable = on; }
    bool clickable() const { return m_d.clickable; }
    int display_state() const { return m_state; }
    void set_maxchars(int n) {
        m_d.maxchars = n < 0 ? 0 : n > 1024 ? 1024 : n;
        refresh_shown();
    }
    void set_pad(bool on) {
        m_d.pad = on;
        refresh_shown();
    }
    void set_marquee(bool on) {
        m_d.marquee = on;
        m_pos = 0;
        refresh_shown();
    }
    // The characters drawn now.
    const QString& shown() const { return m_shown; }

    // A text wider than the display is cut at a character boundary and marked with "…": at
    // its end, or at its start where the end tells things apart (a device name "…Site B").
    enum teElide { ELIDE_END = 0, ELIDE_START = 1 };
    void set_elide(teElide mode) {
        m_elide = mode;
        m_elided_for.clear();
        repaint();
    }
    teElide elide() const { return m_elide; }
    // The text as drawn into width pixels with the display's font.
    QString elided_text(int width) const;

private:
    void refresh_shown();
    struct tsData {
        int maxchars = 8;
        bool pad = false;
        bool marquee = false;
        bool dclickable = false;
        bool clickable = false;
        QColor bg{Qt::black};
        QColor fg_err{240, 0, 0}, bg_err{Qt::black};
        QColor fg_warn{240, 128, 0}, bg_warn{Qt::black};
        QColor frame; // invalid: none
    } m_d;
    teElide m_elide = ELIDE_END;
    // The last elision, kept: painting asks again for the same text and width.
    mutable QString m_elided_for, m_elided;
    mutable int m_elided_width = -1;
    int m_state = NORMAL;
    int m_ticks = 0;
    int m_pos = 0;
    QString m_full;  // the text as QString
    QString m_shown; // the window drawn
};
