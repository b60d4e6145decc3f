#pragma once
// Creates the GUI object of a skin element.

#include "tcGuiObject.h"

// The type code of an object element name; GUI_NONE for anything else.
teGuiType tc_gui_type_of(const char* element);
// A new object of that type (owned by the caller, in practice the bench).
tcGuiObject* tc_gui_create(tcBench* bench, teGuiType type, const QString& name);
