#pragma once
// A list of rows with columns ("listbox"): optional header, a selected row (−1 none), a first
// visible row and a rail on the right when the rows do not fit.

#include "tcGuiObject.h"

#include <QStringList>
#include <vector>

class tcGuiListbox : public tcGuiObject {
public:
    static constexpr int RAIL_W = 12;

    explicit tcGuiListbox(tcBench* bench, const QString& name = QString());
    tcGuiObject* clone(tcBench* bench) const override { return tc_gui_clone(*this, bench); }
    void inherit_from(const tcGuiObject& src) override;
    bool takes_wheel() const override { return true; }
    bool takes_keys() const override { return !encoder_mode(); }
    bool flag_query() const override { return encoder_mode(); }
    bool press(int x, int y, int flags) override;
    void drag(int x, int y, int flags) override;
    void release(int x, int y) override;
    void wheel(int steps, int flags) override;
    void key(int x, int y, int code) override;
    int encoder_step(int n) override;
    int encoder_push(bool pressed) override;
    void paint(QPainter& p) override;
    void xml_element(tcBench& bench, tsXmlAttrs attrs) override;
    bool xml_child(tcBench& bench, const char* name, tsXmlAttrs attrs) override;

    void set_rows(const std::vector<QStringList>& rows);
    // The header text of a column (nothing for a column the skin did not declare).
    void set_header(int column, const QString& text);
    QString header(int column) const;
    void add_row(const QStringList& columns);
    void clear_rows();
    int row_count() const { return int(m_rows.size()); }
    const QStringList& row(int i) const { return m_rows[size_t(i)]; }
    int selected() const { return m_sel; }
    int first_row() const { return m_first; }
    int visible_rows() const;
    int header_height() const { return m_d.show_header ? m_d.hdr_h : 0; }
    int row_height() const { return m_d.row_h; }
    // With notify: selects another row, scrolls it into view and reports it. Without: only the
    // selected row may be passed; it clears the selection and reports −1.
    void select(int row, bool notify);
    // Selects and scrolls without reporting (for the owner).
    void set_selection(int row);
    // Row under a bench point, −1 on the header, the rail or below the rows.
    int row_at(int x, int y) const;
    bool has_rail() const { return row_count() > visible_rows(); }

private:
    void move_selection(int delta);
    void scroll_into_view(int row);
    struct tsColumn {
        int width = 100;
        QString header;
    };
    struct tsData {
        int row_h = 20;
        const tsSkinFont* font = nullptr;
        bool show_header = false;
        int hdr_h = 20;
        const tsSkinFont* hdr_font = nullptr;
        std::vector<tsColumn> columns;
        QStringList headers; // the column headers, as drawn
        QColor border{128, 128, 128};
        QColor fg_header{Qt::white}, bg_header{60, 60, 60};
        QColor fg_list{Qt::white}, bg_list{20, 20, 20};
        QColor fg_select{Qt::black}, bg_select{200, 200, 200};
        QColor fg_rail{160, 160, 160}, bg_rail{50, 50, 50};
    } m_d;
    std::vector<QStringList> m_rows;
    int m_sel = -1;
    int m_first = 0;
    bool m_rail_drag = false;
};
