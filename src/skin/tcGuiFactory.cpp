/*
 * Turns a skin's element name into a type code and a type code into a new object, in two separate
 * steps. The name table and the switch have to be kept in step by hand. Without a table row a name
 * yields GUI_NONE, and without a case the type yields a plain tcGuiObject.
 */
#include "tcGuiFactory.h"

#include "tcGuiButton.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiEditBox.h"
#include "tcGuiEqGraph.h"
#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLabel.h"
#include "tcGuiListbox.h"
#include "tcGuiMeter.h"
#include "tcGuiMeterDynRange.h"
#include "tcGuiMultiline.h"
#include "tcGuiSlider.h"

#include <cstring>

namespace {
// Names are matched exactly, including case. They are all different, so the order of the rows does
// not matter.
const struct {
    const char* element;
    teGuiType type;
} k_elements[] = {
    {"label", GUI_LABEL},       {"frame", GUI_FRAME},      {"multiline", GUI_MULTILINE},
    {"image", GUI_IMAGE},       {"button", GUI_BUTTON},    {"lamp", GUI_LAMP},
    {"checkbox", GUI_CHECKBOX}, {"display", GUI_DISPLAY},  {"editbox", GUI_EDITBOX},
    {"knob", GUI_KNOB},         {"knombo", GUI_KNOMBO},    {"slider", GUI_SLIDER},
    {"combo", GUI_COMBO},       {"listbox", GUI_LISTBOX},  {"meter", GUI_METER},
    {"drmeter", GUI_DRMETER},   {"eq_graph", GUI_EQGRAPH},
};
} // namespace

teGuiType tc_gui_type_of(const char* element) {
    for (const auto& e : k_elements) {
        // The null test stands before strcmp(), which must not get a null pointer; a null name
        // thus ends in GUI_NONE.
        if (element && std::strcmp(element, e.element) == 0)
            return e.type;
    }
    return GUI_NONE;
}

// The object comes from new and nothing here keeps or deletes it.
tcGuiObject* tc_gui_create(tcBench* bench, teGuiType type, const QString& name) {
    switch (type) {
    case GUI_LABEL:
        return new tcGuiLabel(bench, name);
    case GUI_FRAME:
        return new tcGuiFrame(bench, name);
    case GUI_MULTILINE:
        return new tcGuiMultiline(bench, name);
    case GUI_IMAGE:
        return new tcGuiImage(bench, name);
    case GUI_BUTTON:
        return new tcGuiButton(bench, name);
    case GUI_LAMP:
        return new tcGuiLamp(bench, name);
    case GUI_CHECKBOX:
        return new tcGuiCheckBox(bench, name);
    case GUI_DISPLAY:
        return new tcGuiDisplay(bench, name);
    case GUI_EDITBOX:
        return new tcGuiEditBox(bench, name);
    case GUI_KNOB:
        return new tcGuiKnob(bench, name);
    case GUI_KNOMBO:
        return new tcGuiKnombo(bench, name);
    case GUI_SLIDER:
        return new tcGuiSlider(bench, name);
    case GUI_COMBO:
        return new tcGuiCombo(bench, name);
    case GUI_LISTBOX:
        return new tcGuiListbox(bench, name);
    case GUI_METER:
        return new tcGuiMeter(bench, name);
    case GUI_DRMETER:
        return new tcGuiMeterDynRange(bench, name);
    case GUI_EQGRAPH:
        return new tcGuiEqGraph(bench, name);
    default:
        // An unlisted type, GUI_NONE included, still gives an object that carries the type it was
        // asked for. The result is therefore no sign of an unknown element; a caller has to
        // compare the type with GUI_NONE beforehand.
        return new tcGuiObject(bench, type, name);
    }
}
