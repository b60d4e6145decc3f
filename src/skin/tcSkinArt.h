#pragma once
// Draws the widget images of the default skin: knob strips, 21-LED ring strips, button, lamp
// and check-box states, navigation, block and icon buttons, LED segments, meter bar pairs,
// dynamic-range bars, slider parts and background panels, in the dark look of broadcast
// equipment. Every picture is vector-drawn at any pixel ratio, so the generator
// writes a sharp "@2x" twin beside each file for scaled benches. Also writes a fixture skin
// (about 570 objects and 90 images) for tests, benchmarks and previews.
//
// Thread contract: any thread (QImage painting only); one call at a time per output folder.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class tcSkinArt {
public:
    // Palette of the default look.
    static QColor panel_colour() { return QColor(0x1C, 0x1F, 0x24); }
    static QColor amber() { return QColor(0xFF, 0xB0, 0x20); }
    static QColor cyan() { return QColor(0x30, 0xD0, 0xFF); }
    static QColor green() { return QColor(0x30, 0xE0, 0x60); }
    static QColor red() { return QColor(0xFF, 0x40, 0x30); }

    // A vertical strip of `positions` knob frames of side `size` (pointer from -135° to
    // +135°).
    static QImage knob_strip(int size, int positions, double dpr);
    // A ring of 21 LEDs around a knob of side `size`: 23 vertical sections; section 0 is the
    // unlit ring, section 1 empty, section k + 2 LED k alone, lit in `led`.
    static QImage ring_strip(int size, const QColor& led, double dpr);
    // Button states, vertical: 0 up, 1 lit, 2 pressed, 3 disabled.
    static QImage button_states(QSize size, const QColor& accent, double dpr);
    // Hover overlay for buttons (one section).
    static QImage button_hover(QSize size, double dpr);
    // Lamp states, vertical: 0 off, 1 on, 2 warning (amber), 3 fault (red).
    static QImage lamp_states(int size, const QColor& on, double dpr);
    // Check box states, vertical: 0 clear, 1 checked.
    static QImage checkbox_states(int size, const QColor& accent, double dpr);
    // Status lamp states, vertical: 0 off, 1 on (green), 2 unknown (neutral grey), 3 fault.
    static QImage status_lamp_states(int size, double dpr);
    // On-air tally states, vertical: 0 lit, 1 lit, 2 dark, 3 red. Lit comes first because a
    // tally marks the one input of several that is on air, which the input screen says with
    // state 0 (and 2 for the others); a caption is drawn over it by the lamp.
    static QImage tally_states(QSize size, const QColor& on, double dpr);
    // Rectangular LED segment states, vertical: 0 off, 1 `on`, 2 `hot`, 3 red.
    static QImage led_states(QSize size, const QColor& on, const QColor& hot, double dpr);
    // Navigation button states, vertical: 0 up, 1 lit (the screen shown), 2 pressed,
    // 3 disabled; an LED stripe along the left edge carries the lit state.
    static QImage nav_states(QSize size, const QColor& accent, double dpr);
    // A processing block of a signal-flow diagram, states as the navigation button; the
    // accent colours a band across the top.
    static QImage block_states(QSize size, const QColor& accent, double dpr);
    // The link indicator's states: 0 red (off line), 1 green (on line), 2 amber (in doubt),
    // 3 dark; every colour lit, so the state reads at a glance.
    static QImage link_lamp_states(int size, double dpr);
    enum teIcon {
        ICON_INFO,
        ICON_MINIMIZE,
        ICON_LEFT,
        ICON_RIGHT,
        ICON_CLOSE,
        ICON_UNDO,
        ICON_REDO
    };
    // A square button with a drawn symbol, states as button_states; lit and hover use accent.
    static QImage icon_states(int size, teIcon icon, const QColor& accent, double dpr);
    // Meter bar pair (2 sections: 0 lit, 1 unlit) of LED segments; gr = gain-reduction
    // colouring (amber from the top).
    static QImage meter_bar(QSize bar, bool vertical, bool gr, double dpr);
    // One lit bar of a dynamic-range meter (one section): segments of `colour` from the bottom.
    static QImage dr_bar(QSize bar, const QColor& colour, double dpr);
    // The unlit background of `columns` such bars side by side, `gap` apart.
    static QImage dr_back(QSize bar, int columns, int gap, double dpr);
    static QImage slider_rail(QSize size, bool vertical, double dpr);
    static QImage slider_thumb(QSize size, bool vertical, double dpr);
    // A panel: brushed dark face with a bevel; header draws a title strip across the top.
    static QImage panel(QSize size, bool header, double dpr);

    // Writes every image of the default skin into folder (name.png and name@2x.png); answers
    // the names written (without folder), or an empty list on failure.
    static QStringList write_images(const QString& folder);
    // The same images for a smaller skin: every picture scaled by `scale` (each section to a
    // whole number of pixels), the background drawn at `surface`.
    static QStringList write_images(const QString& folder, double scale, QSize surface);
    // Writes a fixture skin (folder/skin.xml plus its images) of a 1280 × 800 bench with 40
    // meters and about 600 objects; answers the object count written, −1 on failure.
    // hi_dpi also writes the "@2x" twins (slower; for looking at scaled benches).
    static int write_fixture(const QString& folder, bool hi_dpi = false);
};
