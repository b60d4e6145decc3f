#pragma once
// A choice box ("combo"): the current choice and an arrow column at the right edge whose
// upper and lower halves are two press zones. "DROP" opens a pop-up list (tcComboPopup),
// "ROLL" steps the index, "USER" reports the step and leaves the index to its owner.

#include "tcGuiObject.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>

class tcGuiCombo : public tcGuiObject {
public:
    enum teMode { DROP = 0, ROLL = 1, USER = 2 };
    static constexpr int ARROW_W = 20; // width of the arrow column

    explicit tcGuiCombo(tcBench* bench, const QString& name = QString());
    ~tcGuiCombo() override;
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    void after_load() override;
    bool tracks_hover() const override { return true; }
    bool takes_double_click() const override { return m_d.dclickable; }
    bool press(int x, int y, int flags) override;
    void drag(int x, int y, int flags) override;
    void release(int x, int y) override;
    void hover_move(int x, int y, int flags) override;
    void double_click(int x, int y) override;
    void tick() override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    void set_mode(int mode) { m_d.mode = mode; }
    int mode() const { return m_d.mode; }
    static int mode_from_name(const char* name); // −1 when unknown
    void set_choices(const QStringList& choices);
    const QStringList& choices() const { return m_choices; }
    int index() const { return m_index; }
    void set_index(int index); // quiet
    int rows() const { return m_d.rows; }
    bool reverse() const { return m_d.reverse; }
    bool autoroll() const { return m_d.autoroll; }
    // 0 none, 1 upper, 2 lower zone at (x, y).
    int zone_at(int x, int y) const;
    // Step size of the autoroll repeat at a count.
    static int autoroll_size(int count);
    // The pop-up while open (DROP), else null.
    QWidget* popup() const;
    // Called by the pop-up when a row is chosen.
    void choose(int index);
    // Opens the pop-up list (DROP), as a click on the arrow does; a way in from elsewhere.
    void open_popup();

    struct tsColours {
        QColor fg{Qt::white}, bg{40, 40, 40};
        QColor fg_list{Qt::white}, bg_list{30, 30, 30};
        QColor fg_select{Qt::black}, bg_select{200, 200, 200};
        QColor fg_hilite{Qt::white}, bg_hilite{70, 90, 120};
        QColor bg_rail{60, 60, 60};
    };
    const tsColours& colours() const { return m_d.c; }
    const tsSkinFont* drop_font() const { return m_d.drop_font; }

private:
    void roll(int zone, int size);
    struct tsData {
        int mode = DROP;
        int rows = 8;
        const tsSkinFont* drop_font = nullptr;
        bool reverse = false;
        bool autoroll = false;
        bool dclickable = false;
        tsColours c;
        QString images[4];
    } m_d;
    tcGuiImage* m_img[4] = {};
    QStringList m_choices;
    int m_index = 0;
    int m_zone = 0;  // zone of the press, 0 when none
    int m_count = 0; // autoroll ticks while held
    // The pop-up is a child of the bench widget, which may go first: a guarded pointer.
    QPointer<QFrame> m_popup;
};

// The pop-up list of a DROP combo: one row per choice, at most "rows" visible, a rail on the
// right when there are more; a press on a row chooses it, a press outside closes.
class tcComboPopup : public QFrame {
    Q_OBJECT
public:
    tcComboPopup(tcGuiCombo* combo, QWidget* parent, int row_h, double sx, double sy);
    int first_row() const { return m_first; }
    int hilite() const { return m_hilite; }
    int visible_rows() const { return m_rows; }
    // Row under a point of the pop-up, −1 for the rail or outside.
    int row_at(QPoint pt) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int rail_w() const;
    void scroll_to_rail(int y);
    tcGuiCombo* m_combo;
    int m_row_h;
    int m_rows;
    int m_first = 0;
    int m_hilite = -1;
    bool m_rail_drag = false;
};
