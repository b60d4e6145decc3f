#pragma once
// Shared pieces of the locator tests: sample devices, a fresh locator client per test on a
// port of its own, and a driver that answers the modal dialogs a test opens.

#include "tcNICSelectDlg.h"
#include "tcQ7LocatorClient.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace n8loc {

using R = tsLocatorDevInfo;

inline R device(const char* vendor, const char* category, const char* product,
                const char* component, const char* name, uint32_t ip) {
    R d;
    d.set_text(R::TEXT_VENDOR, vendor);
    d.set_text(R::TEXT_CATEGORY, category);
    d.set_text(R::TEXT_PRODUCT, product);
    d.set_text(R::TEXT_COMPONENT, component);
    d.set_text(R::TEXT_NAME, name);
    d.set_addr(R::ADDR_IP, ip);
    const uint8_t mac[6] = {0x00, 0x1B, 0x7A, uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)};
    d.set_mac(mac);
    return d;
}
inline R processor(const char* name = "Studio A", uint32_t ip = 0x0A000005u) {
    return device("Brackmoore", "CVIP Processor", "Solvane N8", "Processor", name, ip);
}

// Every test starts with a new client on the loopback card and its own port, so that test
// programs running side by side never hear each other's devices.
class tcLocatorTest : public ::testing::Test {
protected:
    explicit tcLocatorTest(uint16_t port = 55711) : m_port(port) {}
    void SetUp() override {
        tcQ7LocatorClient::destroy();
        tcQ7LocatorClient::configure("127.0.0.1", m_port);
        client = tcQ7LocatorClient::get_locator_client();
    }
    void TearDown() override {
        tcNICSelectDlg::set_adapter_lister(nullptr);
        tcQ7LocatorClient::destroy();
    }
    uint16_t m_port;
    tcQ7LocatorClient* client = nullptr;
};

// Runs an action on each dialog of a class as soon as it is shown (queued, so that its modal
// loop is running).
class tcModalDriver : public QObject {
public:
    using tfAction = std::function<void(QDialog*)>;
    tcModalDriver() { qApp->installEventFilter(this); }
    ~tcModalDriver() override { qApp->removeEventFilter(this); }
    void on(const char* class_name, tfAction action) { m_actions[class_name] = std::move(action); }
    int shown(const char* class_name) const {
        auto it = m_shown.find(class_name);
        return it == m_shown.end() ? 0 : it->second;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dlg = qobject_cast<QDialog*>(obj)) {
                const std::string name = dlg->metaObject()->className();
                m_shown[name]++;
                auto it = m_actions.find(name);
                if (it != m_actions.end()) {
                    tfAction action = it->second;
                    QTimer::singleShot(0, dlg, [action, dlg] { action(dlg); });
                }
            }
        }
        return QObject::eventFilter(obj, event);
    }

private:
    std::map<std::string, tfAction> m_actions;
    std::map<std::string, int> m_shown;
};

} // namespace n8loc
