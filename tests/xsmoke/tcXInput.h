#pragma once
// Synthetic input on a real X server through the XTest extension, and the top-level windows
// the server shows. The X headers stay inside the source file: their macros (None, KeyPress,
// Bool ...) would clash with Qt's names.
//
// Thread contract: one thread.

#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class tcXInput {
public:
    struct tsWindow {
        unsigned long id = 0;
        QRect rect; // on the screen
    };

    tcXInput() = default;
    ~tcXInput();
    tcXInput(const tcXInput&) = delete;
    tcXInput& operator=(const tcXInput&) = delete;

    // Connects to the display (":N"); false with the reason when it cannot, or when the
    // server lacks XTest.
    bool open(const QString& display, QString* error);
    void close();

    // Mapped top-level windows, bottom to top.
    std::vector<tsWindow> windows() const;
    // Gives a window the keyboard, as a window manager would on a click.
    void focus(unsigned long window);

    void move(QPoint at);
    void click(QPoint at);
    void double_click(QPoint at);
    // Wheel notches at a point: up for steps > 0.
    void wheel(QPoint at, int steps);
    // One key by its keysym name ("Return", "period", "a"), with Ctrl held when asked.
    void key(const char* keysym, bool ctrl = false);
    // Characters of text, each a key of the same name ('.' as "period").
    void type(const QString& text);

private:
    void button(unsigned int button);
    void sync();

    void* m_display = nullptr; // Display*
};
