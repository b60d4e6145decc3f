#pragma once
// The app's globals and main window started as the end-to-end tests start them, against a
// simulator: meters come over the connection, so no test binds the meter port.

#include "tcApWidget.h"
#include "tcAppGlobal.h"
#include "tcAppMain.h"
#include "tcMeterRecv.h"

#include <QStringList>
#include <memory>

namespace n8test {

// Makes the globals from args, then the window, and starts it; coproc_port 0 keeps the
// window's own port. The caller loads the skin it needs.
inline void start_app(std::unique_ptr<tcAppGlobal>& globals, std::unique_ptr<AP3Widget>& window,
                      const QStringList& args, uint16_t coproc_port) {
    globals = std::make_unique<tcAppGlobal>(args);
    window = std::make_unique<AP3Widget>();
    if (coproc_port)
        window->set_coproc_port(coproc_port);
    tcMeterRecv::tsConfig cfg;
    cfg.port_count = 0;
    window->set_meter_config(cfg);
    window->startup(args);
}

} // namespace n8test
