#include "tcCtlHost.h"

#include <QCoreApplication>

tcCtlHost::tcCtlHost()
    : m_map_settings(tcParamTable::presets()), m_map_globals(tcParamTable::globals()),
      // Only this tool's own edits (a set) are sent; values the processor reports are not.
      m_live([this](uint16_t id, uint16_t slot, uint8_t source) {
          if (source == SRC_LOCAL)
              m_map_settings.mark(slot, id);
          return 0;
      }),
      m_globals([this](uint16_t id, uint8_t source) {
          if (source == SRC_LOCAL)
              m_map_globals.mark(0, id);
          return 0;
      }) {}

void tcCtlHost::local_mac(uint8_t mac[6]) const {
    // A locally administered address: the tool has no card of its own to name.
    const uint8_t ours[6] = {0x02, 0x4E, 0x38, 0x43, 0x54, 0x4C};
    std::copy(ours, ours + 6, mac);
}

uint32_t tcCtlHost::process_id() const {
    return uint32_t(QCoreApplication::applicationPid());
}
