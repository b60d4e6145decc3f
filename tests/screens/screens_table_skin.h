#pragma once
// Skins made from a screen's own tables: one object of the kind its name says for every name,
// in a grid, and every region spanning the grid. The input, MPX and system screen tests build
// their benches from these, so a control that a table names is always there to be driven.

#include "screens_fixture.h"
#include "tcGuiButton.h"
#include "tcGuiObject.h"

#include <QByteArray>
#include <QRect>

namespace screentest {

inline bool table_has_knombo(const tsCtrlTables& t, int id) {
    for (const tsCtrlKnombo* r = t.knombos; r && r->knombo_id != CTRL_END; ++r) {
        if (r->knombo_id == id)
            return true;
    }
    return false;
}

inline QByteArray region(const char* name, QRect r) {
    return QByteArray("<region id=\"") + name + "\" x=\"" + QByteArray::number(r.x()) + "\" y=\"" +
           QByteArray::number(r.y()) + "\" w=\"" + QByteArray::number(r.width()) + "\" h=\"" +
           QByteArray::number(r.height()) + "\"/>\n";
}

// Objects of 16 x 16 in cells of 18 inside area (a 400 x 300 bench holds 22 x 16 cells).
inline QByteArray skin_from_tables(const tsCtrlTables& t, QRect area = QRect(0, 0, 400, 300)) {
    QByteArray s;
    int cell = 0;
    const int cols = area.width() / 18;
    for (const tsCtrlName* r = t.names; r->name; ++r) {
        const QByteArray n(r->name);
        if (n.endsWith("_DRAW")) {
            s += region(r->name, area);
            continue;
        }
        const QRect rc(area.x() + (cell % cols) * 18, area.y() + (cell / cols) * 18, 16, 16);
        ++cell;
        const char* type = n.endsWith("_KNOB")    ? (table_has_knombo(t, r->id) ? "knombo" : "knob")
                           : n.endsWith("_DSPY")  ? "display"
                           : n.endsWith("_LABEL") ? "label"
                           : n.endsWith("_BTN")   ? "button"
                           : n.endsWith("_CHK")   ? "checkbox"
                           : n.endsWith("_LAMP")  ? "lamp"
                           : n.endsWith("_EDIT")  ? "editbox"
                           : n.endsWith("_METER") ? "meter"
                                                  : nullptr;
        if (type)
            s += obj(type, r->name, rc);
    }
    return s;
}

inline tcGuiObject* find(tcBench& b, const char* name) {
    return b.find_object(QString::fromLatin1(name));
}
inline QString text_of(tcBench& b, const char* name) {
    tcGuiObject* o = find(b, name);
    return o ? o->text().to_qstring() : QStringLiteral("<none>");
}
inline bool shown(tcBench& b, const char* name) {
    tcGuiObject* o = find(b, name);
    return o && o->visible();
}
inline int state_of(tcBench& b, const char* name) {
    return static_cast<tcGuiStated*>(find(b, name))->state();
}

} // namespace screentest
