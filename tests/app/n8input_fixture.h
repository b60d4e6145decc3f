#pragma once
// Input events on the skin's objects as a user makes them: a click at an object's centre, the
// pointer moved over it, wheel notches; and a second client of the simulator that edits
// values as another GUI (a front panel) of the processor would.

#include "tcAPBench.h"
#include "tcApMessages.h"
#include "tcGlobals.h"
#include "tcGuiObject.h"
#include "tcSettings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace n8test {

// The visible object of that name, else null.
inline tcGuiObject* shown_object(tcAP3Bench& bench, const char* name) {
    for (tcGuiObject* o : bench.find_objects(QString::fromLatin1(name))) {
        if (o->visible())
            return o;
    }
    return nullptr;
}

// The widget point at the centre of an object.
inline QPoint widget_point(const tcAP3Bench& bench, const tcGuiObject& o) {
    const QPoint c = o.rect().center();
    return QPoint(int(c.x() * bench.scale_x() + 0.5), int(c.y() * bench.scale_y() + 0.5));
}

// A left click on the visible object of that name; false when there is none.
inline bool click_object(tcAP3Bench& bench, const char* name) {
    tcGuiObject* o = shown_object(bench, name);
    if (!o || !bench.widget())
        return false;
    QTest::mouseClick(bench.widget(), Qt::LeftButton, Qt::NoModifier, widget_point(bench, *o));
    return true;
}

// The pointer moved over the visible object of that name, then notches wheel notches (up
// when positive); false when there is no such object.
inline bool wheel_object(tcAP3Bench& bench, const char* name, int notches) {
    tcGuiObject* o = shown_object(bench, name);
    QWidget* w = bench.widget();
    if (!o || !w)
        return false;
    const QPoint p = widget_point(bench, *o);
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(),
                      QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    return true;
}

// Another GUI of the processor: connects, identifies itself and sends value edits, which the
// processor applies and reports to its other clients.
class tcOtherGui {
public:
    explicit tcOtherGui(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        tcApMessages::tsGenericMsg msg{};
        const int n = tcApMessages::build_open_iface(msg, tcApMessages::PRODUCT_NAME);
        m_ok = m_ok && ::send(m_fd, msg.bytes, size_t(n), MSG_NOSIGNAL) == n;
    }
    ~tcOtherGui() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    tcOtherGui(const tcOtherGui&) = delete;
    tcOtherGui& operator=(const tcOtherGui&) = delete;
    bool ok() const { return m_ok; }

    // Preset values (ints and bools: the value; floats: the step).
    void set_presets(const std::vector<std::pair<uint16_t, uint32_t>>& values) {
        SETTINGS rec;
        std::vector<uint16_t> ids;
        for (const auto& v : values) {
            rec.set(v.first, v.second, 0);
            ids.push_back(v.first);
        }
        tcApMessages::tsGenericMsg msg{};
        tcApMessages::build_settings_frames(msg, rec, ids, 0,
                                            [&](auto& m, int len) { put(m, len); });
    }
    void set_globals(const std::vector<std::pair<uint16_t, uint32_t>>& values) {
        GLOBALS rec;
        std::vector<uint16_t> ids;
        for (const auto& v : values) {
            rec.set(v.first, v.second, 0);
            ids.push_back(v.first);
        }
        tcApMessages::tsGenericMsg msg{};
        tcApMessages::build_globals_frames(msg, rec, ids, [&](auto& m, int len) { put(m, len); });
    }

private:
    void put(const tcApMessages::tsGenericMsg& m, int len) {
        m_ok = m_ok && ::send(m_fd, m.bytes, size_t(len), MSG_NOSIGNAL) == len;
    }
    int m_fd = -1;
    bool m_ok = false;
};

} // namespace n8test
