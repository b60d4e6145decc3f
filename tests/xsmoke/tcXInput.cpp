/*
 * Sends synthetic mouse and keyboard input to an X server and lists the windows shown there.
 * open() has to succeed first, since the input methods use the connection without checking it;
 * windows() gives an empty list when there is none. Events that were sent are followed by sync(),
 * so on return the server has processed them, though the program under test may not have handled
 * them yet.
 */
#include "tcXInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// A window that goes away while it is listed raises BadWindow; Xlib's own handler would end
// the test program for it.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

tcXInput::~tcXInput() {
    close();
}

bool tcXInput::open(const QString& display, QString* error) {
    close();
    Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d) {
        *error = "cannot open display " + display;
        return false;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        XCloseDisplay(d);
        *error = "the X server has no XTest extension";
        return false;
    }
    // The handler applies to the whole process, not to this display alone, and stays in place
    // after close().
    XSetErrorHandler(ignore_errors);
    m_display = d;
    return true;
}

void tcXInput::close() {
    if (m_display)
        XCloseDisplay(dpy(m_display));
    m_display = nullptr;
}

std::vector<tcXInput::tsWindow> tcXInput::windows() const {
    std::vector<tsWindow> out;
    Display* d = dpy(m_display);
    if (!d)
        return out;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        // The attributes call gives 0 for a window that has gone since the listing. InputOnly
        // windows are skipped, as they show nothing.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable ||
            a.c_class != InputOutput)
            continue;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
        out.push_back({children[i], QRect(x, y, a.width, a.height)});
    }
    if (children)
        XFree(children);
    return out;
}

void tcXInput::focus(unsigned long window) {
    // If the window goes away, the focus reverts to following the pointer.
    XSetInputFocus(dpy(m_display), Window(window), RevertToPointerRoot, CurrentTime);
    sync();
}

void tcXInput::move(QPoint at) {
    XTestFakeMotionEvent(dpy(m_display), -1, at.x(), at.y(), CurrentTime);
    sync();
}

void tcXInput::button(unsigned int b) {
    XTestFakeButtonEvent(dpy(m_display), b, True, CurrentTime);
    XTestFakeButtonEvent(dpy(m_display), b, False, CurrentTime);
    sync();
}

void tcXInput::click(QPoint at) {
    move(at);
    button(Button1);
}

void tcXInput::double_click(QPoint at) {
    move(at);
    button(Button1);
    button(Button1);
}

// X reports the wheel as buttons 4 and 5, one press for each notch: steps of -2 presses button 5
// twice, and 0 just moves the pointer.
void tcXInput::wheel(QPoint at, int steps) {
    move(at);
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        button(steps > 0 ? Button4 : Button5);
}

// Shift is not pressed, so "A" and "a" press the same key. A name without a key on the server's
// keyboard gives code 0 and sends nothing.
void tcXInput::key(const char* keysym, bool ctrl) {
    Display* d = dpy(m_display);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    if (code == 0)
        return;
    if (ctrl)
        XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (ctrl)
        XTestFakeKeyEvent(d, control, False, CurrentTime);
    sync();
}

void tcXInput::type(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            key("period");
        else if (c == QLatin1Char('-'))
            key("minus");
        else
            key(QString(c).toLatin1().constData());
    }
}

void tcXInput::sync() {
    XSync(dpy(m_display), False);
}
