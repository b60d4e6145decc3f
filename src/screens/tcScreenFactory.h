#pragma once
// Creates the control screens after a skin has loaded, in the product's order (main frame,
// home, ..., meters strip), enters the switchable ones into the bench by screen number and
// hands every one to the bench, which deletes them at unload. The main frame and the meters
// strip are shown; the start screen is the "CONTROL" option (unknown numbers show home).
//
// Typical use by the main window:
//   bench.set_screen_factory([this](tcAP3Bench& b) {
//       auto screens = create_screens(b, m_screen_ctx);
//       if (tcControlGroupMain* m = main_screen(screens))
//           connect(m, &tcGUIBenchObject::sig_exit_app, this, &AP3Widget::close);
//   });
// The meter widgets must be able to hold 8 bars: call tcGuiMeter::set_max_chans(8) (or more)
// before the skin is loaded.
//
// Thread contract: GUI thread.

#include "tsScreenContext.h"

#include <vector>

class tcAP3Bench;
class tcGUIBenchObject;
class tcControlGroupMain;

// The screens in creation order (owned by the bench; valid until its next load or unload).
std::vector<tcGUIBenchObject*> create_screens(tcAP3Bench& bench, const tsScreenContext& ctx);

// The main frame among created screens, or null.
tcControlGroupMain* main_screen(const std::vector<tcGUIBenchObject*>& screens);
