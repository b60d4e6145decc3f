// The skin grammar: the state table the XML loader walks, and one parse function per element
// family (resources, scopes, objects, object children, records) plus one shared set-up step
// for every object (naming, inherit, registration).

#include "tcBench.h"
#include "tcGuiFactory.h"

#include <cstring>

namespace {

// An object's state is ST_OBJECT plus its type code, so a type code of 3 gives state 103. The
// fixed states must stay below 100, or they would collide with that range.
enum teSkinState {
    ST_DOC = 0,
    ST_LEAF = 1, // the loader's default for an element without children
    ST_ROOT = 2,
    ST_CONTAINER = 3,
    ST_DIALOG = 4,
    ST_TABLIST = 5,
    ST_OBJECT = 100, // + type code
};

} // namespace

// The grammar's functions reach the bench's private tables as a friend.
struct tsBenchGrammar {
    // The cast is unchecked: these functions may run only for a loader that is a tcBench, which
    // holds because the bench supplies the table that names them.
    static tcBench& bench(tcXmlData2& xml) { return static_cast<tcBench&>(xml); }
    static tcBench::tsParse& parse(tcBench& b) {
        // The parse record is made on first use, so no handler has to test for a missing one.
        if (!b.m_parse)
            b.m_parse = std::make_unique<tcBench::tsParse>();
        return *b.m_parse;
    }
    // Turns an absent attribute (null) into an empty string, so callers that use this directly
    // cannot tell a missing attribute from an empty one.
    static QString qs(const char* v) { return QString::fromUtf8(v ? v : ""); }

    // --- root -------------------------------------------------------------------------------
    static void on_root(tcXmlData2& xml, const char*, const char**) {
        // Drops the containers, open dialog, tab list and object stack of any earlier parse, so
        // that an interrupted load cannot lend its scope to this one. The bench's own tables are
        // not touched here.
        parse(bench(xml)) = tcBench::tsParse{};
        xml.set_state(ST_ROOT);
    }

    // --- resources: colour, gradient, font, offset, region -------------------------------------
    // Finds or creates the slot of a named resource; −1 when the table is full.
    template <class T>
    static int slot(tcBench& b, std::vector<T>& table, QHash<QString, int>& names,
                    const QString& name, int capacity, const char* what, const T& init) {
        // A known name gets its old index back, even when the table is full. A second definition
        // therefore changes only the attributes it gives, and indices already handed out keep
        // their meaning.
        auto it = names.constFind(name);
        if (it != names.constEnd())
            return *it;
        if (int(table.size()) >= capacity) {
            b.print("ERROR: Maximimum number of %s objects exceeded", what);
            return -1;
        }
        // The size before the push is the index of the new entry: with 5 entries, 5 is stored, the
        // table grows to 6 and 6 - 1 = 5 is returned. Pushing first would store an index one too
        // high.
        names.insert(name, int(table.size()));
        table.push_back(init);
        return int(table.size()) - 1;
    }

    static void on_resource(tcXmlData2& xml, const char* element, const char** attrs) {
        tcBench& b = bench(xml);
        // The leaf state is set up front so that the early return for a missing id leaves a valid
        // state. A full table replaces it with -1, the same value on_object sets for an element
        // without a known type.
        xml.set_state(ST_LEAF);
        const char* id = skin_attr(attrs, "id");
        if (!id)
            return; // a resource nobody can name
        const QString name = qs(id);
        if (std::strcmp(element, "color") == 0) {
            const int i = slot(b, b.m_colours, b.m_colour_names, name, tcBench::MAX_COLOURS,
                               "COLOR", QColor(0, 0, 0, 255));
            if (i < 0)
                return xml.set_state(-1);
            if (const char* v = skin_attr(attrs, "rgb"))
                b.m_colours[size_t(i)] = b.parse_colour(v);
            // This is read after rgb, so rgba wins when an element carries both.
            if (const char* v = skin_attr(attrs, "rgba"))
                b.m_colours[size_t(i)] = b.parse_colour(v);
        } else if (std::strcmp(element, "gradient") == 0) {
            const int i = slot(b, b.m_gradients, b.m_gradient_names, name, tcBench::MAX_GRADIENTS,
                               "gradient", QString::fromLatin1(tcBench::DEFAULT_GRADIENT));
            if (i < 0)
                return xml.set_state(-1);
            if (const char* v = skin_attr(attrs, "stops"))
                b.m_gradients[size_t(i)] = qs(v);
        } else if (std::strcmp(element, "font") == 0) {
            // These defaults reach the table only for a new name; a font defined again starts from
            // its existing record.
            tsSkinFont init;
            init.name = name;
            init.face = QStringLiteral("Lato");
            const int i =
                slot(b, b.m_fonts, b.m_font_names, name, tcBench::MAX_FONTS, "FONT", init);
            if (i < 0)
                return xml.set_state(-1);
            tsSkinFont& f = b.m_fonts[size_t(i)];
            if (const char* v = skin_attr(attrs, "face"))
                f.face = qs(v);
            if (const char* v = skin_attr(attrs, "size"))
                f.size = b.scan_offset(v);
            if (const char* v = skin_attr(attrs, "bold"))
                f.bold = tcBench::parse_flag(v);
            if (const char* v = skin_attr(attrs, "italic"))
                f.italic = tcBench::parse_flag(v);
            if (const char* v = skin_attr(attrs, "angle"))
                f.angle = b.scan_offset(v);
            if (const char* v = skin_attr(attrs, "space"))
                f.space = b.scan_offset(v);
            // The rebuild comes after the last attribute is stored, so it sees the finished
            // record, including fields kept from an earlier definition.
            f.rebuild();
        } else if (std::strcmp(element, "offset") == 0) {
            const int i =
                slot(b, b.m_offsets, b.m_offset_names, name, tcBench::MAX_OFFSETS, "OFFSET", 0);
            if (i < 0)
                return xml.set_state(-1);
            if (const char* v = skin_attr(attrs, "value"))
                b.m_offsets[size_t(i)] = b.scan_offset(v);
        } else if (std::strcmp(element, "region") == 0) {
            tsSkinRegion init;
            init.name = name;
            const int i =
                slot(b, b.m_regions, b.m_region_names, name, tcBench::MAX_REGIONS, "REGION", init);
            if (i < 0)
                return xml.set_state(-1);
            // The reference stays valid because nothing is added to the table while it is in use.
            // Moving an edge keeps the size and setting a size keeps the left or top edge, so x =
            // 10 and w = 50 give columns 10 to 59 in either order.
            QRect& r = b.m_regions[size_t(i)].rect;
            if (const char* v = skin_attr(attrs, "x"))
                r.moveLeft(tc_skin_coord(b.scan_offset(v)));
            if (const char* v = skin_attr(attrs, "y"))
                r.moveTop(tc_skin_coord(b.scan_offset(v)));
            if (const char* v = skin_attr(attrs, "w"))
                r.setWidth(tc_skin_coord(b.scan_offset(v)));
            if (const char* v = skin_attr(attrs, "h"))
                r.setHeight(tc_skin_coord(b.scan_offset(v)));
        }
    }

    // --- scopes: container, dialog and its border and title, tab lists -------------------------
    static void on_container(tcXmlData2& xml, const char*, const char** attrs) {
        // A container without an id is pushed too, as an empty string. The end handler pops one
        // entry per container, so leaving it out would remove an outer container's name instead;
        // on_object filters the empty ones when it builds a name.
        parse(bench(xml)).containers << qs(skin_attr(attrs, "id"));
        xml.set_state(ST_CONTAINER);
    }
    static void on_container_end(tcXmlData2& xml) {
        auto& c = parse(bench(xml)).containers;
        if (!c.isEmpty())
            c.removeLast();
    }

    static void on_dialog(tcXmlData2& xml, const char*, const char** attrs) {
        tcBench& b = bench(xml);
        // The dialog lives on the heap, so its address survives growth of the bench's dialog list.
        // The parse record and the objects inside the dialog hold that plain pointer while the
        // bench keeps the ownership.
        auto d = std::make_unique<tsSkinDialog>();
        d->name = qs(skin_attr(attrs, "id"));
        if (const char* v = skin_attr(attrs, "x"))
            d->rect.moveLeft(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "y"))
            d->rect.moveTop(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "w"))
            d->rect.setWidth(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "h"))
            d->rect.setHeight(tc_skin_coord(b.scan_offset(v)));
        if (const char* v = skin_attr(attrs, "color"))
            d->color = b.parse_colour(v);
        // The plain pointer must be taken before the move on the next line, which leaves d null.
        parse(b).dialog = d.get();
        b.m_dialogs.push_back(std::move(d));
        xml.set_state(ST_DIALOG);
    }
    // Only the parse scope ends here; the dialog itself stays with the bench. Without this reset,
    // objects after the dialog would still be named and registered as its own.
    static void on_dialog_end(tcXmlData2& xml) { parse(bench(xml)).dialog = nullptr; }

    static void on_dialog_part(tcXmlData2& xml, const char* element, const char** attrs) {
        tcBench& b = bench(xml);
        tsSkinDialog* d = parse(b).dialog;
        xml.set_state(ST_LEAF);
        if (!d)
            return;
        // Whatever is not a border is handled as a title, so a further element routed here needs
        // its own branch first.
        if (std::strcmp(element, "border") == 0) {
            d->has_border = true;
            if (const char* v = skin_attr(attrs, "radius"))
                d->border_radius = tc_skin_coord(b.scan_offset(v));
            if (const char* v = skin_attr(attrs, "color"))
                d->border_color = b.parse_colour(v);
            return;
        }
        tsSkinTitle& t = d->title;
        d->has_title = true;
        if (const char* v = skin_attr(attrs, "font"))
            t.font = b.find_font(qs(v));
        if (const char* v = skin_attr(attrs, "align"))
            t.align = tcBench::parse_align(v);
        if (const char* v = skin_attr(attrs, "h"))
            t.h = tc_skin_coord(b.scan_offset(v));
        if (const char* v = skin_attr(attrs, "fgcolor"))
            t.fg = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "bgcolor"))
            t.bg = b.parse_colour(v);
        if (const char* v = skin_attr(attrs, "text"))
            t.text = qs(v);
    }

    static void on_tablist(tcXmlData2& xml, const char*, const char** attrs) {
        tcBench& b = bench(xml);
        tsSkinTabList t;
        t.name = qs(skin_attr(attrs, "id"));
        b.m_tab_lists.push_back(t);
        // An index is kept instead of a pointer because the list may move its elements as it
        // grows. No handler clears it at the end tag, but on_tab_object is reachable only from the
        // tab list state, which is entered right after this assignment.
        parse(b).tablist = int(b.m_tab_lists.size()) - 1;
        xml.set_state(ST_TABLIST);
    }
    static void on_tab_object(tcXmlData2& xml, const char*, const char** attrs) {
        tcBench& b = bench(xml);
        xml.set_state(ST_LEAF);
        const int t = parse(b).tablist;
        const char* ref = skin_attr(attrs, "ref");
        // The reference is kept as text and not looked up here, so a tab list may name objects
        // that appear later in the skin. The order of the elements is preserved.
        if (t >= 0 && ref)
            b.m_tab_lists[size_t(t)].refs << qs(ref);
    }

    // --- records: skin settings and control declarations
    // ------------------------------------------
    static void on_setting(tcXmlData2& xml, const char*, const char** attrs) {
        tcBench& b = bench(xml);
        xml.set_state(ST_LEAF);
        tsSkinSetting s;
        s.id = qs(skin_attr(attrs, "id"));
        s.str = qs(skin_attr(attrs, "str"));
        s.min = qs(skin_attr(attrs, "min"));
        s.max = qs(skin_attr(attrs, "max"));
        s.def = qs(skin_attr(attrs, "default"));
        s.step = qs(skin_attr(attrs, "step"));
        s.fmt = qs(skin_attr(attrs, "fmt"));
        s.type = qs(skin_attr(attrs, "type"));
        // The whole record is replaced when an id repeats, so attributes missing from the second
        // definition become empty. This differs from the resources, which keep their earlier
        // values. Settings without an id share the empty key, and the last one stays.
        b.m_settings[s.id] = s;
    }
    static void on_control(tcXmlData2& xml, const char* element, const char** attrs) {
        tcBench& b = bench(xml);
        xml.set_state(ST_LEAF);
        // The number picks the map within m_controls. Anything but a knob or cbox falls to 2,
        // which with the present table means control_combo.
        const int kind = std::strcmp(element, "control_knob") == 0   ? 0
                         : std::strcmp(element, "control_cbox") == 0 ? 1
                                                                     : 2;
        tsSkinControlDecl c;
        c.id = qs(skin_attr(attrs, "id"));
        c.display_id = qs(skin_attr(attrs, "display_id"));
        c.setting = qs(skin_attr(attrs, "setting"));
        c.units = qs(skin_attr(attrs, "units"));
        c.type = qs(skin_attr(attrs, "type"));
        c.page = qs(skin_attr(attrs, "page"));
        b.m_controls[kind][c.id] = c;
    }

    // --- objects ------------------------------------------------------------------------------
    // The shared set-up step: name, create, inherit, element attributes, register.
    static void on_object(tcXmlData2& xml, const char* element, const char** attrs) {
        tcBench& b = bench(xml);
        tcBench::tsParse& ps = parse(b);
        // An element without a type code returns before anything is created or pushed, so the
        // object stack keeps matching the open object elements.
        const teGuiType type = tc_gui_type_of(element);
        if (type == GUI_NONE)
            return xml.set_state(-1);

        QString id = qs(skin_attr(attrs, "id"));
        // The counter belongs to the bench and not to the parse record, so the reset in on_root
        // does not restart it. With the counter at 4, the next unnamed object becomes anonymous_5.
        if (id.isEmpty())
            id = QStringLiteral("anonymous_%1").arg(++b.m_anon);
        QString full;
        // An open dialog replaces the container path: id "ok" in dialog "setup" becomes
        // "dialog.setup.ok", whatever containers surround it. Otherwise the non-empty containers
        // are joined, so "main", "" and "eq" around "gain" give "main::eq::gain". Enclosing
        // objects add nothing to the name.
        if (ps.dialog) {
            full = QStringLiteral("dialog.") + ps.dialog->name + QLatin1Char('.') + id;
        } else {
            QStringList parts;
            for (const QString& c : ps.containers) {
                if (!c.isEmpty())
                    parts << c;
            }
            parts << id;
            full = parts.join(QStringLiteral("::"));
        }

        tcGuiObject* obj = tc_gui_create(&b, type, full);
        // Inheriting comes before the element's own attributes are read, so those can override
        // what was copied. A source that is not found is passed over, and the object is set up
        // from its attributes alone.
        if (const char* from = skin_attr(attrs, "inherit")) {
            if (tcGuiObject* src = b.find_object(qs(from)))
                obj->inherit_from(*src);
        }
        obj->xml_element(b, attrs);
        obj->set_skin_dialog(ps.dialog);
        // Registration happens at the start tag, so an enclosing object is added before the
        // objects nested in it.
        b.add_object(obj);
        if (ps.dialog)
            ps.dialog->objects.push_back(obj);
        // The innermost open object takes the new one as a decoration. This must precede the push
        // below, or the object would become its own decoration.
        if (!ps.objects.empty())
            ps.objects.back()->add_decoration(obj);
        ps.objects.push_back(obj);
        xml.set_state(ST_OBJECT + type);
    }
    static void on_object_end(tcXmlData2& xml) {
        tcBench& b = bench(xml);
        auto& stack = parse(b).objects;
        if (stack.empty())
            return;
        tcGuiObject* obj = stack.back();
        // The pop undoes the push made at the start tag, so the enclosing object is on top again.
        // xml_end runs only now, when all child elements have been handled.
        stack.pop_back();
        obj->xml_end(b);
    }
    // Children that set properties of the enclosing object.
    static void on_child(tcXmlData2& xml, const char* element, const char** attrs) {
        tcBench& b = bench(xml);
        xml.set_state(ST_LEAF);
        auto& stack = parse(b).objects;
        // The top of the stack is the object whose element is open, because on_object both pushes
        // it and enters the state that allows these children.
        if (!stack.empty())
            stack.back()->xml_child(b, element, attrs);
    }
};

namespace {
using G = tsBenchGrammar;

// Each row macro binds an element name to a shared handler, which receives the name and tells the
// elements apart itself.
#define RES(n)                                                                                     \
    { n, nullptr, &G::on_resource }
#define OBJ(n)                                                                                     \
    { n, nullptr, &G::on_object }
#define CHILD(n)                                                                                   \
    { n, nullptr, &G::on_child }
// Expands to two rows, so both spellings are accepted; the object receives the name as it was
// written.
#define POS CHILD("position"), CHILD("pos")
// The all-null row closes a child table and must stay last.
#define END                                                                                        \
    { nullptr, nullptr, nullptr }

const tsXmlElemRow k_doc[] = {{"skin2017", nullptr, &G::on_root}, END};

// This table serves both the root and the container state, so containers can nest and may hold
// everything the root holds, including resources and dialogs.
const tsXmlElemRow k_root[] = {RES("color"),
                               RES("gradient"),
                               RES("font"),
                               RES("offset"),
                               RES("region"),
                               OBJ("image"),
                               {"container", nullptr, &G::on_container},
                               {"dialog", nullptr, &G::on_dialog},
                               OBJ("frame"),
                               OBJ("multiline"),
                               OBJ("label"),
                               OBJ("button"),
                               OBJ("combo"),
                               OBJ("listbox"),
                               OBJ("lamp"),
                               OBJ("checkbox"),
                               OBJ("display"),
                               OBJ("editbox"),
                               OBJ("knob"),
                               OBJ("knombo"),
                               OBJ("slider"),
                               OBJ("meter"),
                               OBJ("drmeter"),
                               OBJ("eq_graph"),
                               {"setting", nullptr, &G::on_setting},
                               {"control_knob", nullptr, &G::on_control},
                               {"control_cbox", nullptr, &G::on_control},
                               {"control_combo", nullptr, &G::on_control},
                               {"tablist", nullptr, &G::on_tablist},
                               END};

// There is no container or dialog row here, and the object tables below have none either. Dialogs
// therefore cannot nest, which is why the parse record needs just one dialog pointer.
const tsXmlElemRow k_dialog[] = {RES("offset"),
                                 OBJ("image"),
                                 {"border", nullptr, &G::on_dialog_part},
                                 {"title", nullptr, &G::on_dialog_part},
                                 OBJ("frame"),
                                 OBJ("multiline"),
                                 OBJ("label"),
                                 OBJ("button"),
                                 OBJ("combo"),
                                 OBJ("listbox"),
                                 OBJ("lamp"),
                                 OBJ("checkbox"),
                                 OBJ("display"),
                                 OBJ("editbox"),
                                 OBJ("knob"),
                                 OBJ("knombo"),
                                 {"tablist", nullptr, &G::on_tablist},
                                 END};

const tsXmlElemRow k_tablist[] = {{"object", nullptr, &G::on_tab_object}, END};

// Labels and frames are the only objects that accept further objects, so they alone make the
// object stack deeper than one and give rise to decorations.
const tsXmlElemRow k_label[] = {POS,          CHILD("text"), CHILD("focus"),
                                OBJ("frame"), OBJ("label"),  END};
const tsXmlElemRow k_frame[] = {POS, OBJ("frame"), OBJ("label"), END};
const tsXmlElemRow k_multiline[] = {POS, CHILD("line"), END};
const tsXmlElemRow k_image[] = {POS, END};
// Shared by buttons, lamps, checkboxes, knobs, knombos and sliders, so a row added here is
// accepted by all of them.
const tsXmlElemRow k_stated[] = {POS, CHILD("text"), CHILD("focus"), CHILD("bitmap"), END};
const tsXmlElemRow k_combo[] = {POS,
                                CHILD("text"),
                                CHILD("focus"),
                                CHILD("bitmap"),
                                CHILD("color"),
                                CHILD("drop"),
                                CHILD("mode"),
                                END};
const tsXmlElemRow k_listbox[] = {POS, CHILD("focus"), CHILD("color"), CHILD("column"), END};
const tsXmlElemRow k_display[] = {POS, CHILD("text"), CHILD("color"), CHILD("mode"), END};
const tsXmlElemRow k_editbox[] = {POS, CHILD("text"), CHILD("focus"), CHILD("color"), END};
const tsXmlElemRow k_meter[] = {
    POS, CHILD("text"), CHILD("focus"), CHILD("bitmap"), CHILD("barpos"), CHILD("type"), END};
const tsXmlElemRow k_drmeter[] = {POS,
                                  CHILD("bitmap"),
                                  CHILD("bkgpos"),
                                  CHILD("inppos"),
                                  CHILD("outpos"),
                                  CHILD("caltext"),
                                  CHILD("inptext"),
                                  CHILD("outtext"),
                                  CHILD("type"),
                                  END};
const tsXmlElemRow k_eqgraph[] = {POS, CHILD("color"), END};

// Every object state needs this end handler. Without it the object would stay on the stack, and
// the next object would be added to it as a decoration.
#define OBJ_STATE(t, children)                                                                     \
    { ST_OBJECT + (t), children, &G::on_object_end }

// Each object element in the tables above needs a row here for the state on_object enters. A new
// kind of object thus takes a type code, an OBJ row in the parents that allow it, and a row here.
// ST_LEAF has none because the loader supplies it, and the -1 row ends the table.
const tsXmlStateRow k_states[] = {
    {ST_DOC, k_doc, nullptr},
    {ST_ROOT, k_root, nullptr},
    {ST_CONTAINER, k_root, &G::on_container_end},
    {ST_DIALOG, k_dialog, &G::on_dialog_end},
    {ST_TABLIST, k_tablist, nullptr},
    OBJ_STATE(GUI_LABEL, k_label),
    OBJ_STATE(GUI_FRAME, k_frame),
    OBJ_STATE(GUI_MULTILINE, k_multiline),
    OBJ_STATE(GUI_IMAGE, k_image),
    OBJ_STATE(GUI_BUTTON, k_stated),
    OBJ_STATE(GUI_LAMP, k_stated),
    OBJ_STATE(GUI_CHECKBOX, k_stated),
    OBJ_STATE(GUI_DISPLAY, k_display),
    OBJ_STATE(GUI_EDITBOX, k_editbox),
    OBJ_STATE(GUI_KNOB, k_stated),
    OBJ_STATE(GUI_KNOMBO, k_stated),
    OBJ_STATE(GUI_SLIDER, k_stated),
    OBJ_STATE(GUI_COMBO, k_combo),
    OBJ_STATE(GUI_LISTBOX, k_listbox),
    OBJ_STATE(GUI_METER, k_meter),
    OBJ_STATE(GUI_DRMETER, k_drmeter),
    OBJ_STATE(GUI_EQGRAPH, k_eqgraph),
    {-1, nullptr, nullptr},
};

} // namespace

// The table is constant and shared by all benches; what changes during a load lives in the bench
// and its parse record, so the pointer stays valid throughout.
const tsXmlStateRow* tcBench::state_table() const {
    return k_states;
}
