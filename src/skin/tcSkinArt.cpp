/*
 * Draws a skin's pictures in code and writes them as PNG files. A picture with several states is a
 * vertical strip of equal sections; strip makes the canvas, clips to a section and calls a drawing
 * function for it. default_set lists the pictures as recipes that draw nothing until they are
 * given a pixel ratio, and write_set and write_fixture run them and save the results.
 * write_fixture also writes a skin.xml with the same names and section counts, so a change to a
 * recipe reaches both.
 */
#include "tcSkinArt.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <functional>
#include <vector>

namespace {

// A transparent image of logical size `size` at pixel ratio dpr, and a painter on it that
// draws in logical units.
struct tsCanvas {
    // Declared before the painter, so that the painter is destroyed first; a QPainter must not
    // outlive the image it draws on.
    QImage img;
    QPainter p;
    tsCanvas(QSize size, double dpr)
        // A hair below the product, so that a ratio chosen to hit a whole pixel count does.
        : img(QSize(qCeil(size.width() * dpr - 1e-6), qCeil(size.height() * dpr - 1e-6)),
              QImage::Format_ARGB32_Premultiplied) {
        // A new QImage holds undefined pixels, so it is cleared first. After the scale below, a
        // size-32 drawing at ratio 2 fills 64 pixels.
        img.fill(Qt::transparent);
        p.begin(&img);
        p.scale(dpr, dpr);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    QImage done() {
        p.end();
        return img;
    }
};

// Blends on a straight line, alpha included: t = 0 gives a and t = 1 gives b. Callers keep t
// within 0 to 1, the range fromRgbF expects of the channels.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Blends towards a fixed near-black: f = 1 leaves c as it is, and white at f = 0.5 has a red of
// about 137, halfway between 18 and 255.
QColor dim(const QColor& c, double f) {
    return mix(QColor(0x12, 0x14, 0x17), c, f);
}

// Draws one knob frame with its centre at c.
void draw_knob(QPainter& p, QPointF c, double size, double angle_deg) {
    // The layers go from the outside in, each over the middle of the one before: shadow, skirt,
    // cap, pointer. For size 64 the first three have radii 32, 28.8 and 22.4.
    const double r = size * 0.5;
    // Shadow under the skirt.
    QRadialGradient shadow(c + QPointF(0, r * 0.06), r);
    shadow.setColorAt(0.80, QColor(0, 0, 0, 150));
    shadow.setColorAt(1.00, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(c, r, r);
    // Skirt with a knurled edge.
    const double rs = r * 0.90;
    QLinearGradient skirt(c.x(), c.y() - rs, c.x(), c.y() + rs);
    skirt.setColorAt(0.0, QColor(0x4A, 0x50, 0x59));
    skirt.setColorAt(1.0, QColor(0x16, 0x18, 0x1B));
    p.setBrush(skirt);
    p.drawEllipse(c, rs, rs);
    p.setPen(QPen(QColor(255, 255, 255, 22), qMax(0.6, size / 90.0)));
    for (int i = 0; i < 48; ++i) {
        // The 48 ridges stand 7.5 degrees apart. With y growing downwards, (sin, -cos) measures
        // the angle clockwise from straight up: 0 points up and 90 degrees points right.
        const double a = i * M_PI * 2 / 48;
        const QPointF d(std::sin(a), -std::cos(a));
        p.drawLine(c + d * rs * 0.84, c + d * rs * 0.97);
    }
    // Cap.
    const double rc = r * 0.70;
    QRadialGradient cap(c + QPointF(-rc * 0.35, -rc * 0.45), rc * 1.6);
    cap.setColorAt(0.0, QColor(0x5C, 0x63, 0x6E));
    cap.setColorAt(0.5, QColor(0x2C, 0x30, 0x36));
    cap.setColorAt(1.0, QColor(0x17, 0x19, 0x1C));
    p.setPen(QPen(QColor(0, 0, 0, 160), qMax(0.8, size / 64.0)));
    p.setBrush(cap);
    p.drawEllipse(c, rc, rc);
    // Pointer.
    const double a = qDegreesToRadians(angle_deg);
    const QPointF d(std::sin(a), -std::cos(a));
    // Twice as wide as the pointer and drawn under it, which leaves a soft rim on both sides. The
    // two lines must keep the same end points.
    QPen glow(QColor(255, 255, 255, 60), size * 0.09, Qt::SolidLine, Qt::RoundCap);
    p.setPen(glow);
    p.drawLine(c + d * rc * 0.30, c + d * rc * 0.88);
    QPen pointer(QColor(0xF2, 0xF4, 0xF6), size * 0.045, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pointer);
    p.drawLine(c + d * rc * 0.30, c + d * rc * 0.88);
}

// halo: the glow's radius; it must fit the picture, or its clipped edge shows as a square.
void draw_led(QPainter& p, QPointF c, double r, const QColor& colour, bool lit,
              double halo_r = -1.0) {
    if (lit) {
        // Callers that draw a large lens pass halo_r, as 2.6 r would not fit: a 16-pixel lamp has
        // r = 5.28, which would give a glow of 13.7 in a picture with 8 to each side.
        const double hr = halo_r > 0 ? halo_r : r * 2.6;
        QRadialGradient halo(c, hr);
        QColor h = colour;
        h.setAlpha(110);
        halo.setColorAt(0.0, h);
        h.setAlpha(0);
        halo.setColorAt(1.0, h);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, hr, hr);
        QRadialGradient core(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
        core.setColorAt(0.0, mix(colour, Qt::white, 0.65));
        core.setColorAt(0.6, colour);
        core.setColorAt(1.0, colour.darker(130));
        p.setBrush(core);
        p.drawEllipse(c, r, r);
    } else {
        p.setPen(QPen(QColor(0, 0, 0, 200), r * 0.25));
        QRadialGradient off(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
        off.setColorAt(0.0, dim(colour, 0.30));
        off.setColorAt(1.0, dim(colour, 0.12));
        p.setBrush(off);
        p.drawEllipse(c, r, r);
    }
}

// Vertical stack of n sections of logical size s, each drawn by fn(painter, section rect, k).
QImage strip(QSize s, int n, double dpr, const std::function<void(QPainter&, QRectF, int)>& fn) {
    // With s = 16 by 16 and n = 4 the canvas is 16 by 64, and section 2 covers y = 32 to 48.
    tsCanvas cv(QSize(s.width(), s.height() * n), dpr);
    for (int k = 0; k < n; ++k) {
        cv.p.save();
        const QRectF r(0, k * s.height(), s.width(), s.height());
        // fn has to draw relative to the rectangle it is given. The clip stops a glow from
        // spilling into the neighbour, and the save and restore undo whatever pen, brush or clip
        // fn leaves behind.
        cv.p.setClipRect(r);
        fn(cv.p, r, k);
        cv.p.restore();
    }
    return cv.done();
}

QColor segment_colour(double frac, bool gr) {
    // With gr the colour slides from amber at frac 1 to yellow at frac 0. Otherwise the bands are
    // tested from the top down, so their order matters: 0.95 is red, 0.80 yellow, and exactly 0.70
    // still green.
    if (gr)
        return mix(tcSkinArt::amber(), QColor(0xFF, 0xD8, 0x40), 1.0 - frac);
    if (frac > 0.90)
        return tcSkinArt::red();
    if (frac > 0.70)
        return QColor(0xFF, 0xD0, 0x30);
    return tcSkinArt::green();
}

} // namespace

QImage tcSkinArt::knob_strip(int size, int positions, double dpr) {
    // At least two positions, because the angle below divides by positions - 1. With 101 positions
    // section 0 stands at -135 degrees, section 50 at 0 and section 100 at +135.
    positions = qMax(2, positions);
    return strip(QSize(size, size), positions, dpr, [&](QPainter& p, QRectF r, int k) {
        draw_knob(p, r.center(), size, -135.0 + 270.0 * k / (positions - 1));
    });
}

QImage tcSkinArt::ring_strip(int size, const QColor& led, double dpr) {
    const int leds = 21;
    // Section 0 shows the ring unlit, section 1 is left empty, and sections 2 to 22 hold one lit
    // LED each, without the unlit ones. The count of 23 is leds + 2 and has to follow leds.
    return strip(QSize(size, size), 23, dpr, [&](QPainter& p, QRectF r, int k) {
        if (k == 1)
            return;
        const QPointF c = r.center();
        const double rr = size * 0.43, dot = qMax(1.2, size * 0.030);
        for (int i = 0; i < leds; ++i) {
            // Spreads the 21 LEDs over the same 270 degrees as the knob pointer, 13.5 degrees
            // apart. Section 12 lights i = 10, which is at 0 degrees, the top.
            const double a = qDegreesToRadians(-135.0 + 270.0 * i / (leds - 1));
            const QPointF at = c + QPointF(std::sin(a), -std::cos(a)) * rr;
            if (k == 0)
                draw_led(p, at, dot, led, false);
            else if (i == k - 2)
                draw_led(p, at, dot, led, true);
        }
    });
}

QImage tcSkinArt::button_states(QSize s, const QColor& accent, double dpr) {
    return strip(s, 4, dpr, [&](QPainter& p, QRectF r, int k) {
        // k picks the look: 0 normal, 1 lit, 2 pressed, 3 disabled. The inset of 1.5 keeps the
        // one-pixel outline within the section, where the clip would otherwise cut it.
        const QRectF b = r.adjusted(1.5, 1.5, -1.5, -1.5);
        const double rad = qMin(5.0, s.height() / 5.0);
        QLinearGradient face(b.topLeft(), b.bottomLeft());
        if (k == 2) { // pressed: darker, light from below
            face.setColorAt(0.0, QColor(0x1A, 0x1D, 0x21));
            face.setColorAt(1.0, QColor(0x2C, 0x31, 0x38));
        } else if (k == 3) { // disabled: flat
            face.setColorAt(0.0, QColor(0x24, 0x27, 0x2B));
            face.setColorAt(1.0, QColor(0x22, 0x25, 0x29));
        } else {
            face.setColorAt(0.0, QColor(0x42, 0x48, 0x52));
            face.setColorAt(1.0, QColor(0x24, 0x28, 0x2E));
        }
        if (k == 1) { // lit: the accent glows through the face
            // Setting a stop at a position that already has one replaces it, so the lit colours
            // take over from the normal ones set just above.
            face.setColorAt(0.0, mix(QColor(0x42, 0x48, 0x52), accent, 0.55));
            face.setColorAt(1.0, mix(QColor(0x24, 0x28, 0x2E), accent, 0.35));
        }
        p.setPen(QPen(QColor(0, 0, 0, 190), 1.0));
        p.setBrush(face);
        p.drawRoundedRect(b, rad, rad);
        if (k != 2 && k != 3) {
            p.setPen(QPen(QColor(255, 255, 255, k == 1 ? 70 : 35), 1.0));
            p.drawLine(b.topLeft() + QPointF(rad, 1), b.topRight() + QPointF(-rad, 1));
        }
        // Accent bar along the bottom edge, bright when lit.
        const QRectF bar(b.left() + b.width() * 0.3, b.bottom() - 3.5, b.width() * 0.4, 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(k == 1 ? mix(accent, Qt::white, 0.25) : dim(accent, k == 3 ? 0.15 : 0.35));
        p.drawRoundedRect(bar, 1, 1);
    });
}

QImage tcSkinArt::button_hover(QSize s, double dpr) {
    tsCanvas cv(s, dpr);
    // A translucent overlay rather than a full button. Its inset and corner radius repeat those of
    // button_states, and the two have to stay equal for the edge to lie on the button's own
    // outline.
    const QRectF b = QRectF(QPointF(0, 0), QSizeF(s)).adjusted(1.5, 1.5, -1.5, -1.5);
    const double rad = qMin(5.0, s.height() / 5.0);
    cv.p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    cv.p.setBrush(QColor(255, 255, 255, 18));
    cv.p.drawRoundedRect(b, rad, rad);
    return cv.done();
}

QImage tcSkinArt::lamp_states(int size, const QColor& on, double dpr) {
    return strip(QSize(size, size), 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QPointF c = r.center();
        const double rb = size * 0.46;
        QLinearGradient bezel(c.x(), c.y() - rb, c.x(), c.y() + rb);
        bezel.setColorAt(0.0, QColor(0x50, 0x56, 0x60));
        bezel.setColorAt(1.0, QColor(0x14, 0x16, 0x19));
        p.setPen(Qt::NoPen);
        p.setBrush(bezel);
        p.drawEllipse(c, rb, rb);
        // Sections 0 and 1 show the lamp's own colour, off and on; 2 is amber and 3 red, both lit,
        // whatever colour was passed. With on = red, sections 1 and 3 are therefore alike.
        const QColor colour = k == 2 ? amber() : k == 3 ? red() : on;
        // The glow radius of half the size reaches just to the edge of the section.
        draw_led(p, c, size * 0.33, colour, k != 0, size * 0.5);
    });
}

QImage tcSkinArt::checkbox_states(int size, const QColor& accent, double dpr) {
    return strip(QSize(size, size), 2, dpr, [&](QPainter& p, QRectF r, int k) {
        const QRectF b = r.adjusted(2, 2, -2, -2);
        p.setPen(QPen(QColor(0x5A, 0x61, 0x6B), 1.2));
        p.setBrush(k ? dim(accent, 0.85) : QColor(0x15, 0x17, 0x1A));
        p.drawRoundedRect(b, 3, 3);
        if (k) {
            QPen tick(Qt::white, size * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(tick);
            // The tick's corners are fractions of the box, so it scales with size. For size 18 the
            // box is 14 wide and the points lie at about (3.1, 7.3), (5.9, 10.1) and (10.9, 3.9)
            // from its corner.
            const QPointF pts[3] = {b.topLeft() + QPointF(b.width() * 0.22, b.height() * 0.52),
                                    b.topLeft() + QPointF(b.width() * 0.42, b.height() * 0.72),
                                    b.topLeft() + QPointF(b.width() * 0.78, b.height() * 0.28)};
            p.drawPolyline(pts, 3);
        }
    });
}

// Draws the same segments twice: at full colour in section 0 and dimmed to a fifth in section 1.
// The shared geometry keeps the two sections aligned row for row.
QImage tcSkinArt::meter_bar(QSize bar, bool vertical, bool gr, double dpr) {
    // Sections side by side would need the direction in the skin; keep them stacked.
    return strip(bar, 2, dpr, [&](QPainter& p, QRectF r, int k) {
        p.fillRect(r, QColor(0x0B, 0x0C, 0x0E));
        const double len = vertical ? r.height() : r.width();
        const double pitch = 3.0, seg = 2.0;
        // Whole segments only; a remainder of length stays background at the far end. A 240-pixel
        // bar has 80 segments, and a bar shorter than 3 has none, so the division by n below is
        // not reached.
        const int n = int(len / pitch);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < n; ++i) {
            // frac: 0 at the quiet end (bottom or left), 1 at full scale.
            const double frac = (i + 0.5) / n;
            // Turning frac round for gr makes the quiet end amber and the full-scale end yellow:
            // at the bottom about 1 is passed on, which segment_colour answers with amber.
            QColor c = segment_colour(gr ? 1.0 - frac : frac, gr);
            if (k == 1)
                c = dim(c, 0.20);
            p.setBrush(c);
            // Vertical bars fill upwards with the gap above the lit rows: in a 240-pixel bar
            // segment 0 covers y = 238 to 240 and segment 1 covers 235 to 237. This needs
            // QRectF::bottom(), the true lower edge; QRect::bottom() is one less.
            if (vertical)
                p.drawRect(QRectF(r.left() + 1, r.bottom() - (i + 1) * pitch + (pitch - seg),
                                  r.width() - 2, seg));
            else
                p.drawRect(QRectF(r.left() + i * pitch, r.top() + 1, seg, r.height() - 2));
        }
    });
}

// Segments of a bar from the bottom up (pitch 3, 2 lit rows), coloured by fn(fraction).
static void draw_segments(QPainter& p, const QRectF& r, const std::function<QColor(double)>& fn) {
    const double pitch = 3.0, seg = 2.0;
    // Same layout as the vertical branch of meter_bar, so at equal heights the segments of both
    // line up side by side. n is 0 for a height below 3, and then nothing is drawn.
    const int n = int(r.height() / pitch);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        p.setBrush(fn((i + 0.5) / n));
        p.drawRect(
            QRectF(r.left() + 1, r.bottom() - (i + 1) * pitch + (pitch - seg), r.width() - 2, seg));
    }
}

QImage tcSkinArt::dr_bar(QSize bar, const QColor& colour, double dpr) {
    tsCanvas cv(bar, dpr);
    const QRectF r(QPointF(0, 0), QSizeF(bar));
    cv.p.fillRect(r, QColor(0x0B, 0x0C, 0x0E));
    // Brighter towards the top, so a long range reads as more.
    draw_segments(cv.p, r, [&](double f) { return mix(colour.darker(135), colour, f); });
    return cv.done();
}

QImage tcSkinArt::dr_back(QSize bar, int columns, int gap, double dpr) {
    // At least one column, or the width would come out as zero or less. Two 12-pixel columns with
    // a gap of 4 make a picture 28 wide, with the second column at x = 16; the gap itself stays
    // transparent.
    columns = qMax(1, columns);
    const QSize all(columns * bar.width() + (columns - 1) * gap, bar.height());
    tsCanvas cv(all, dpr);
    for (int c = 0; c < columns; ++c) {
        const QRectF r(c * (bar.width() + gap), 0, bar.width(), bar.height());
        cv.p.fillRect(r, QColor(0x0B, 0x0C, 0x0E));
        draw_segments(cv.p, r, [](double) { return QColor(0x22, 0x26, 0x2C); });
    }
    return cv.done();
}

QImage tcSkinArt::status_lamp_states(int size, double dpr) {
    return strip(QSize(size, size), 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QPointF c = r.center();
        const double rb = size * 0.46, rl = size * 0.33;
        QLinearGradient bezel(c.x(), c.y() - rb, c.x(), c.y() + rb);
        bezel.setColorAt(0.0, QColor(0x50, 0x56, 0x60));
        bezel.setColorAt(1.0, QColor(0x14, 0x16, 0x19));
        p.setPen(Qt::NoPen);
        p.setBrush(bezel);
        p.drawEllipse(c, rb, rb);
        if (k == 2) {
            // Unknown: a pale lens without glow, clearly neither on nor off.
            QRadialGradient lens(c - QPointF(rl * 0.3, rl * 0.3), rl * 1.4);
            lens.setColorAt(0.0, QColor(0x8C, 0x93, 0x9D));
            lens.setColorAt(1.0, QColor(0x4A, 0x50, 0x58));
            p.setPen(QPen(QColor(0, 0, 0, 200), rl * 0.25));
            p.setBrush(lens);
            p.drawEllipse(c, rl, rl);
            return;
        }
        // Section 0 is an unlit green lens, 1 lit green and 3 lit red; 2 has returned above with
        // its own pale lens.
        draw_led(p, c, rl, k == 3 ? red() : green(), k == 1 || k == 3, size * 0.5);
    });
}

QImage tcSkinArt::link_lamp_states(int size, double dpr) {
    return strip(QSize(size, size), 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QPointF c = r.center();
        const double rb = size * 0.46;
        QLinearGradient bezel(c.x(), c.y() - rb, c.x(), c.y() + rb);
        bezel.setColorAt(0.0, QColor(0x50, 0x56, 0x60));
        bezel.setColorAt(1.0, QColor(0x14, 0x16, 0x19));
        p.setPen(Qt::NoPen);
        p.setBrush(bezel);
        p.drawEllipse(c, rb, rb);
        // The numbering differs from the other lamps: section 0 is lit red, 1 green and 2 amber,
        // and the dark lens comes last, in section 3.
        const QColor colour = k == 1 ? green() : k == 2 ? amber() : red();
        draw_led(p, c, size * 0.33, colour, k != 3, size * 0.5);
    });
}

QImage tcSkinArt::tally_states(QSize s, const QColor& on, double dpr) {
    return strip(s, 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QRectF body = r.adjusted(1, 1, -1, -1);
        const double radius = body.height() * 0.3;
        // Section 2 is the dark look and leaves early, before the glossy gradient. Sections 0 and
        // 1 are drawn alike in the given colour, and section 3 is the same shape in red.
        if (k == 2) {
            p.setPen(QPen(dim(on, 0.35), 1.0));
            p.setBrush(dim(on, 0.12));
            p.drawRoundedRect(body, radius, radius);
            return;
        }
        const QColor c = k == 3 ? red() : on;
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0.0, mix(c, Qt::white, 0.30));
        g.setColorAt(0.45, c);
        g.setColorAt(1.0, c.darker(135));
        p.setPen(QPen(mix(c, Qt::white, 0.45), 1.0));
        p.setBrush(g);
        p.drawRoundedRect(body, radius, radius);
    });
}

QImage tcSkinArt::led_states(QSize s, const QColor& on, const QColor& hot, double dpr) {
    return strip(s, 4, dpr, [&](QPainter& p, QRectF r, int k) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x08, 0x09, 0x0B));
        p.drawRoundedRect(r, 1.5, 1.5);
        const QRectF led = r.adjusted(1, 1, -1, -1);
        // k = 1 is lit in on, 2 in hot and 3 in red. Section 0 does not use c: it takes a dim
        // version of on and returns before the gradient.
        const QColor c = k == 3 ? red() : k == 2 ? hot : on;
        if (k == 0) {
            p.setBrush(dim(on, 0.22));
            p.drawRoundedRect(led, 1, 1);
            return;
        }
        QLinearGradient g(led.topLeft(), led.topRight());
        g.setColorAt(0.0, c.darker(115));
        g.setColorAt(0.5, mix(c, Qt::white, 0.35));
        g.setColorAt(1.0, c.darker(115));
        p.setBrush(g);
        p.drawRoundedRect(led, 1, 1);
    });
}

QImage tcSkinArt::nav_states(QSize s, const QColor& accent, double dpr) {
    return strip(s, 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QRectF b = r.adjusted(1.0, 1.0, -1.0, -1.0);
        const double rad = 4.0;
        // The normal look is the starting point and the branches change it: lit mixes in some
        // accent, pressed puts the darker tone on top, disabled uses one flat tone.
        QColor top(0x34, 0x39, 0x41), bottom(0x1F, 0x23, 0x28);
        if (k == 1) {
            top = mix(top, accent, 0.20);
            bottom = mix(bottom, accent, 0.10);
        } else if (k == 2) {
            top = QColor(0x18, 0x1B, 0x1F);
            bottom = QColor(0x26, 0x2A, 0x30);
        } else if (k == 3) {
            top = bottom = QColor(0x22, 0x25, 0x29);
        }
        QLinearGradient face(b.topLeft(), b.bottomLeft());
        face.setColorAt(0.0, top);
        face.setColorAt(1.0, bottom);
        p.setPen(QPen(k == 1 ? mix(QColor(0, 0, 0), accent, 0.55) : QColor(0, 0, 0, 200), 1.0));
        p.setBrush(face);
        p.drawRoundedRect(b, rad, rad);
        if (k < 2) {
            p.setPen(QPen(QColor(255, 255, 255, k == 1 ? 60 : 30), 1.0));
            p.drawLine(b.topLeft() + QPointF(rad, 1), b.topRight() + QPointF(-rad, 1));
        }
        // The LED stripe: lit marks the screen on show.
        const QRectF led(b.left() + 5, b.top() + 7, 3, b.height() - 14);
        // Inset by 7 at both ends, the stripe is 18 long in a picture 34 high and needs more than
        // 16 to show at all. When lit, the wider halo goes down first and the stripe over it.
        p.setPen(Qt::NoPen);
        if (k == 1) {
            QColor halo = accent;
            halo.setAlpha(70);
            p.setBrush(halo);
            p.drawRoundedRect(led.adjusted(-2, -2, 2, 2), 3, 3);
            p.setBrush(mix(accent, Qt::white, 0.30));
        } else {
            p.setBrush(dim(accent, k == 3 ? 0.12 : 0.30));
        }
        p.drawRoundedRect(led, 1.5, 1.5);
    });
}

QImage tcSkinArt::block_states(QSize s, const QColor& accent, double dpr) {
    return strip(s, 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QRectF b = r.adjusted(1.5, 1.5, -1.5, -1.5);
        const double rad = 6.0;
        // The same path serves three times, as fill, as clip for the band and as outline, which
        // keeps the three edges identical.
        QPainterPath body;
        body.addRoundedRect(b, rad, rad);
        QColor top(0x33, 0x38, 0x40), bottom(0x1B, 0x1E, 0x23);
        if (k == 1) {
            top = mix(top, accent, 0.18);
            bottom = mix(bottom, accent, 0.08);
        } else if (k == 2) {
            top = QColor(0x17, 0x1A, 0x1E);
            bottom = QColor(0x25, 0x29, 0x2F);
        } else if (k == 3) {
            top = bottom = QColor(0x21, 0x24, 0x28);
        }
        QLinearGradient face(b.topLeft(), b.bottomLeft());
        face.setColorAt(0.0, top);
        face.setColorAt(1.0, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawPath(body);
        // Colour band across the top: which part of the chain the block belongs to.
        p.save();
        // Rounds the band's upper corners. This replaces the section clip set by strip, but the
        // body lies inside the section, so nothing spills over, and the restore brings the old
        // clip back.
        p.setClipPath(body);
        const double strength = k == 1 ? 1.0 : k == 2 ? 0.55 : k == 3 ? 0.20 : 0.80;
        p.fillRect(QRectF(b.left(), b.top(), b.width(), 4), dim(accent, strength));
        p.fillRect(QRectF(b.left(), b.top() + 4, b.width(), 1), QColor(0, 0, 0, 120));
        p.restore();
        if (k < 2) {
            // The band and the dark line under it take the top 5 pixels, so 5.5 is the middle of
            // the first free row below them.
            p.setPen(QPen(QColor(255, 255, 255, 22), 1.0));
            p.drawLine(QPointF(b.left() + rad, b.top() + 5.5),
                       QPointF(b.right() - rad, b.top() + 5.5));
        }
        p.setBrush(Qt::NoBrush);
        // Drawn last, so that the band and the fill do not cover the outline. The lit block has
        // its outline in the accent and half a pixel wider.
        p.setPen(QPen(k == 1 ? accent : QColor(0, 0, 0, 210), k == 1 ? 1.5 : 1.0));
        p.drawPath(body);
    });
}

QImage tcSkinArt::icon_states(int size, teIcon icon, const QColor& accent, double dpr) {
    return strip(QSize(size, size), 4, dpr, [&](QPainter& p, QRectF r, int k) {
        const QRectF b = r.adjusted(1.5, 1.5, -1.5, -1.5);
        const double rad = 5.0;
        QLinearGradient face(b.topLeft(), b.bottomLeft());
        if (k == 2) {
            face.setColorAt(0.0, QColor(0x18, 0x1B, 0x1F));
            face.setColorAt(1.0, QColor(0x29, 0x2D, 0x33));
        } else if (k == 3) {
            face.setColorAt(0.0, QColor(0x23, 0x26, 0x2A));
            face.setColorAt(1.0, QColor(0x21, 0x24, 0x28));
        } else {
            face.setColorAt(0.0, QColor(0x38, 0x3D, 0x46));
            face.setColorAt(1.0, QColor(0x20, 0x24, 0x29));
        }
        p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
        p.setBrush(face);
        p.drawRoundedRect(b, rad, rad);
        const QColor ink = k == 1   ? accent
                           : k == 2 ? QColor(0x9A, 0xA1, 0xAB)
                           : k == 3 ? QColor(0x50, 0x56, 0x5E)
                                    : QColor(0xCC, 0xD1, 0xD8);
        const QPointF c = b.center() + QPointF(0, k == 2 ? 0.5 : 0.0);
        // At size 60 u is 2, so strokes and offsets double together. Symbol coordinates below are
        // offsets from c in these units.
        const double u = size / 30.0; // symbols are drawn for a 30-pixel button
        QPen pen(ink, 2.0 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (icon) {
        case ICON_INFO:
            // The ring takes a thinner pen than the stem. The dot is filled without an outline,
            // which would add half the pen width to its radius.
            p.setPen(QPen(ink, 1.5 * u));
            p.drawEllipse(c, 8.5 * u, 8.5 * u);
            p.setPen(pen);
            p.drawLine(c + QPointF(0, -1.0 * u), c + QPointF(0, 4.5 * u));
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(c + QPointF(0, -4.5 * u), 1.4 * u, 1.4 * u);
            break;
        case ICON_MINIMIZE:
            p.drawLine(c + QPointF(-6 * u, 5 * u), c + QPointF(6 * u, 5 * u));
            break;
        case ICON_LEFT:
        case ICON_RIGHT: {
            // A bar and a triangle: move the window to that side.
            const double d = icon == ICON_LEFT ? -1.0 : 1.0;
            // The triangle points at the bar. For left, d = -1 puts the bar at x = -7, the tip at
            // -3.5 and the base at +5; right mirrors the three numbers.
            p.drawLine(c + QPointF(d * 7 * u, -6 * u), c + QPointF(d * 7 * u, 6 * u));
            const QPointF tri[3] = {c + QPointF(d * 3.5 * u, 0), c + QPointF(-d * 5 * u, -5 * u),
                                    c + QPointF(-d * 5 * u, 5 * u)};
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(tri, 3);
            break;
        }
        case ICON_CLOSE:
            p.drawLine(c + QPointF(-5.5 * u, -5.5 * u), c + QPointF(5.5 * u, 5.5 * u));
            p.drawLine(c + QPointF(5.5 * u, -5.5 * u), c + QPointF(-5.5 * u, 5.5 * u));
            break;
        case ICON_UNDO:
        case ICON_REDO: {
            // A half turn with its arrow head: back (undo) or forward (redo).
            const double d = icon == ICON_UNDO ? 1.0 : -1.0;
            const QRectF arc(c.x() - 6.5 * u, c.y() - 5.5 * u, 13 * u, 11 * u);
            // QPainterPath counts angles anticlockwise from three o'clock. Undo starts at 150, the
            // upper left, and runs 240 clockwise to the bottom; redo starts at 30 and runs the
            // other way to the same point.
            QPainterPath path;
            path.arcMoveTo(arc, d > 0 ? 150 : 30);
            path.arcTo(arc, d > 0 ? 150 : 30, d > 0 ? -240 : 240);
            p.drawPath(path);
            // Puts the arrow head where the arc starts: 150 degrees on radii 6.5 and 5.5 is
            // (-5.63, -2.75), rounded here. A change to the arc has to be carried over by hand.
            const QPointF tip = c + QPointF(-d * 5.6 * u, -2.8 * u);
            const QPointF head[3] = {tip + QPointF(-d * 1.0 * u, -4.6 * u),
                                     tip + QPointF(d * 3.6 * u, 1.6 * u),
                                     tip + QPointF(-d * 3.4 * u, 2.0 * u)};
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(head, 3);
            break;
        }
        }
    });
}

QImage tcSkinArt::slider_rail(QSize s, bool vertical, double dpr) {
    tsCanvas cv(s, dpr);
    QPainter& p = cv.p;
    const QRectF all(QPointF(0, 0), QSizeF(s));
    const QRectF slot = vertical ? QRectF(all.center().x() - 3, 6, 6, all.height() - 12)
                                 : QRectF(6, all.center().y() - 3, all.width() - 12, 6);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
    const int ticks = 11;
    for (int i = 0; i < ticks; ++i) {
        // The first and last ticks fall on the ends of the slot, which leaves 6 pixels free at
        // both ends. For a length of 180 the eleven ticks run from 6 to 174, 16.8 apart.
        const double t = 6 + (vertical ? all.height() - 12 : all.width() - 12) * i / (ticks - 1);
        if (vertical) {
            p.drawLine(QPointF(2, t), QPointF(slot.left() - 3, t));
            p.drawLine(QPointF(slot.right() + 3, t), QPointF(all.right() - 2, t));
        } else {
            p.drawLine(QPointF(t, 2), QPointF(t, slot.top() - 3));
            p.drawLine(QPointF(t, slot.bottom() + 3), QPointF(t, all.bottom() - 2));
        }
    }
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    p.setBrush(QColor(0x08, 0x09, 0x0B));
    p.drawRoundedRect(slot, 3, 3);
    return cv.done();
}

QImage tcSkinArt::slider_thumb(QSize s, bool vertical, double dpr) {
    tsCanvas cv(s, dpr);
    QPainter& p = cv.p;
    const QRectF b = QRectF(QPointF(0, 0), QSizeF(s)).adjusted(1, 1, -1, -1);
    QLinearGradient g(b.topLeft(), vertical ? b.bottomLeft() : b.topRight());
    g.setColorAt(0.0, QColor(0x6A, 0x71, 0x7C));
    g.setColorAt(0.45, QColor(0x3A, 0x3F, 0x47));
    g.setColorAt(0.55, QColor(0x2E, 0x32, 0x38));
    g.setColorAt(1.0, QColor(0x4E, 0x54, 0x5D));
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(b, 3, 3);
    p.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), 1.5));
    if (vertical)
        p.drawLine(QPointF(b.left() + 3, b.center().y()), QPointF(b.right() - 3, b.center().y()));
    else
        p.drawLine(QPointF(b.center().x(), b.top() + 3), QPointF(b.center().x(), b.bottom() - 3));
    return cv.done();
}

QImage tcSkinArt::panel(QSize s, bool header, double dpr) {
    tsCanvas cv(s, dpr);
    QPainter& p = cv.p;
    // Turned off again after the canvas switched it on: this picture is made of straight lines and
    // rectangles, which would otherwise be smeared over two pixel rows where they miss the grid.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF all(QPointF(0, 0), QSizeF(s));
    QLinearGradient face(0, 0, 0, s.height());
    face.setColorAt(0.0, panel_colour().lighter(112));
    face.setColorAt(1.0, panel_colour().darker(108));
    p.fillRect(all, face);
    // Brushed finish: faint horizontal lines of varying strength (deterministic).
    uint32_t seed = 0x9E3779B9u;
    for (int y = 0; y < s.height(); y += 2) {
        // Unsigned arithmetic wraps by definition, so the same size gives the same picture on each
        // run. The top four bits give 0 to 15, hence an alpha of 2 to 17.
        seed = seed * 1664525u + 1013904223u;
        p.setPen(QPen(QColor(255, 255, 255, int(2 + (seed >> 28))), 0.5));
        p.drawLine(QPointF(0, y + 0.5), QPointF(s.width(), y + 0.5));
    }
    if (header) {
        // A tenth of the height, at most 44: a panel 800 high gets 44 and one 150 high gets 15.
        // The amber line takes the header's last two rows.
        const double hh = qMin(44.0, s.height() * 0.1);
        QLinearGradient hg(0, 0, 0, hh);
        hg.setColorAt(0.0, QColor(0x2A, 0x2E, 0x35));
        hg.setColorAt(1.0, QColor(0x16, 0x18, 0x1C));
        p.fillRect(QRectF(0, 0, s.width(), hh), hg);
        p.fillRect(QRectF(0, hh - 2, s.width(), 2), amber().darker(140));
    }
    // Bevel.
    p.setPen(QPen(QColor(255, 255, 255, 45), 1.0));
    // Light along the top and left, dark along the bottom and right. It comes after the header,
    // which would otherwise cover the upper edges.
    p.drawLine(QPointF(0.5, 0.5), QPointF(s.width() - 0.5, 0.5));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, s.height() - 0.5));
    p.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
    p.drawLine(QPointF(0.5, s.height() - 0.5), QPointF(s.width() - 0.5, s.height() - 0.5));
    p.drawLine(QPointF(s.width() - 0.5, 0.5), QPointF(s.width() - 0.5, s.height() - 0.5));
    return cv.done();
}

// --- the image set --------------------------------------------------------------------------

namespace {

// A recipe for one picture file. sections has to equal the number that draw puts into the strip,
// because write_set divides the height by it and write_fixture writes it into the XML.
struct tsArt {
    // Used as the file name without its ending and, except for panel_main, as the image id in the
    // fixture, so a duplicate would overwrite an earlier file.
    QString name;
    int sections;
    std::function<QImage(double)> draw;
};

// The closures capture what they need by value, since they run after this function has returned
// and its tables are gone. One list thus serves plain, doubled and scaled output.
std::vector<tsArt> default_set() {
    std::vector<tsArt> set;
    auto add = [&](const QString& name, int sections, std::function<QImage(double)> fn) {
        set.push_back({name, sections, std::move(fn)});
    };
    const struct {
        const char* name;
        int size;
        int positions;
        int ring;
    } knobs[] = {{"xs", 36, 65, 54}, {"s", 48, 65, 72}, {"m", 64, 101, 92}, {"l", 80, 101, 112}};
    // Both position counts are odd, which gives a section that points straight up: number 32 of 65
    // and number 50 of 101. The larger ring size keeps the LEDs outside the knob.
    for (const auto& k : knobs) {
        const int size = k.size, pos = k.positions, ring = k.ring;
        add(QStringLiteral("knob_%1").arg(k.name), pos,
            [=](double d) { return tcSkinArt::knob_strip(size, pos, d); });
        add(QStringLiteral("ring_amber_%1").arg(k.name), 23,
            [=](double d) { return tcSkinArt::ring_strip(ring, tcSkinArt::amber(), d); });
        add(QStringLiteral("ring_cyan_%1").arg(k.name), 23,
            [=](double d) { return tcSkinArt::ring_strip(ring, tcSkinArt::cyan(), d); });
    }
    const struct {
        const char* name;
        QColor colour;
    } accents[] = {{"amber", tcSkinArt::amber()},
                   {"cyan", tcSkinArt::cyan()},
                   {"green", tcSkinArt::green()},
                   {"red", tcSkinArt::red()},
                   {"grey", QColor(0xB0, 0xB6, 0xC0)}};
    const struct {
        const char* name;
        QSize size;
    } buttons[] = {{"wide", QSize(96, 32)}, {"small", QSize(64, 28)}};
    add(QStringLiteral("btn_nav_amber"), 4,
        [](double d) { return tcSkinArt::button_states(QSize(80, 32), tcSkinArt::amber(), d); });
    add(QStringLiteral("btn_nav_hover"), 1,
        [](double d) { return tcSkinArt::button_hover(QSize(80, 32), d); });
    for (const auto& b : buttons) {
        for (const auto& a : accents) {
            const QSize s = b.size;
            const QColor c = a.colour;
            add(QStringLiteral("btn_%1_%2").arg(b.name, a.name), 4,
                [=](double d) { return tcSkinArt::button_states(s, c, d); });
        }
        // A hover picture must have the size of the button it covers, so it is made once per size;
        // its look does not depend on the accent.
        const QSize s = b.size;
        add(QStringLiteral("btn_%1_hover").arg(b.name), 1,
            [=](double d) { return tcSkinArt::button_hover(s, d); });
    }
    for (int size : {16, 24, 32}) {
        for (const auto& a : accents) {
            // Leaves out grey, and cyan at 32, so those images do not exist. QByteArray makes ==
            // compare the characters; two plain pointers would be compared by address.
            if (QByteArray(a.name) == "grey" || (size == 32 && QByteArray(a.name) == "cyan"))
                continue;
            const QColor c = a.colour;
            add(QStringLiteral("lamp_%1_%2").arg(a.name).arg(size), 4,
                [=](double d) { return tcSkinArt::lamp_states(size, c, d); });
        }
    }
    for (int size : {18, 24}) {
        add(QStringLiteral("check_cyan_%1").arg(size), 2,
            [=](double d) { return tcSkinArt::checkbox_states(size, tcSkinArt::cyan(), d); });
        add(QStringLiteral("check_amber_%1").arg(size), 2,
            [=](double d) { return tcSkinArt::checkbox_states(size, tcSkinArt::amber(), d); });
    }
    const struct {
        const char* name;
        QSize size;
        bool vertical, gr;
    } bars[] = {{"bar_vu_v", QSize(10, 240), true, false},
                {"bar_vu_v_tall", QSize(12, 300), true, false},
                {"bar_vu_v_short", QSize(8, 120), true, false},
                {"bar_gr_v", QSize(10, 240), true, true},
                {"bar_gr_v_short", QSize(8, 120), true, true},
                {"bar_vu_h", QSize(240, 10), false, false},
                {"bar_gr_h", QSize(240, 10), false, true},
                {"bar_mod_v", QSize(10, 240), true, false}};
    // The bar lengths are multiples of the segment pitch of 3, so no rest is left over. bar_mod_v
    // has the arguments of bar_vu_v and gives the same picture.
    for (const auto& b : bars) {
        const QSize s = b.size;
        const bool v = b.vertical, g = b.gr;
        add(QString::fromLatin1(b.name), 2,
            [=](double d) { return tcSkinArt::meter_bar(s, v, g, d); });
    }
    // The default skin's own frame, drawn at the sizes its XML places them (meters render
    // their bar images scaled to the bar rectangles, so equal sizes keep the segments crisp).
    add(QStringLiteral("bkgrnd"), 1,
        [](double d) { return tcSkinArt::panel(QSize(1280, 800), false, d); });
    const QSize nav(112, 34), block(120, 52);
    add(QStringLiteral("nav_amber"), 4,
        [=](double d) { return tcSkinArt::nav_states(nav, tcSkinArt::amber(), d); });
    add(QStringLiteral("nav_hover"), 1, [=](double d) { return tcSkinArt::button_hover(nav, d); });
    for (const auto& a : accents) {
        const QColor c = a.colour;
        add(QStringLiteral("btn_side_%1").arg(a.name), 4,
            [=](double d) { return tcSkinArt::button_states(nav, c, d); });
        add(QStringLiteral("block_%1").arg(a.name), 4,
            [=](double d) { return tcSkinArt::block_states(block, c, d); });
    }
    add(QStringLiteral("block_hover"), 1,
        [=](double d) { return tcSkinArt::button_hover(block, d); });
    const struct {
        const char* name;
        tcSkinArt::teIcon icon;
        QColor accent;
    } icons[] = {{"info", tcSkinArt::ICON_INFO, tcSkinArt::cyan()},
                 {"minimize", tcSkinArt::ICON_MINIMIZE, tcSkinArt::cyan()},
                 {"left", tcSkinArt::ICON_LEFT, tcSkinArt::cyan()},
                 {"right", tcSkinArt::ICON_RIGHT, tcSkinArt::cyan()},
                 {"close", tcSkinArt::ICON_CLOSE, tcSkinArt::red()},
                 {"undo", tcSkinArt::ICON_UNDO, tcSkinArt::cyan()},
                 {"redo", tcSkinArt::ICON_REDO, tcSkinArt::cyan()}};
    for (const auto& i : icons) {
        const tcSkinArt::teIcon icon = i.icon;
        const QColor c = i.accent;
        add(QStringLiteral("icon_%1").arg(i.name), 4,
            [=](double d) { return tcSkinArt::icon_states(30, icon, c, d); });
    }
    add(QStringLiteral("icon_hover"), 1,
        [](double d) { return tcSkinArt::button_hover(QSize(30, 30), d); });
    add(QStringLiteral("lamp_link_16"), 4,
        [](double d) { return tcSkinArt::link_lamp_states(16, d); });
    add(QStringLiteral("lamp_status_16"), 4,
        [](double d) { return tcSkinArt::status_lamp_states(16, d); });
    add(QStringLiteral("led_mb"), 4, [](double d) {
        // Passing red as the hot colour makes sections 2 and 3 look the same.
        return tcSkinArt::led_states(QSize(7, 14), tcSkinArt::amber(), tcSkinArt::red(), d);
    });
    add(QStringLiteral("tally_red"), 4,
        [](double d) { return tcSkinArt::tally_states(QSize(76, 20), tcSkinArt::red(), d); });
    add(QStringLiteral("check_green_18"), 2,
        [](double d) { return tcSkinArt::checkbox_states(18, tcSkinArt::green(), d); });
    // 252 is 84 segments of 3 pixels, so the meter and dr bars have equal rows and none is cut.
    const QSize meter(10, 252), dr(12, 252);
    add(QStringLiteral("meter_lvl"), 2,
        [=](double d) { return tcSkinArt::meter_bar(meter, true, false, d); });
    add(QStringLiteral("meter_gr"), 2,
        [=](double d) { return tcSkinArt::meter_bar(meter, true, true, d); });
    add(QStringLiteral("dr_in"), 1,
        [=](double d) { return tcSkinArt::dr_bar(dr, tcSkinArt::cyan(), d); });
    add(QStringLiteral("dr_out"), 1,
        [=](double d) { return tcSkinArt::dr_bar(dr, tcSkinArt::amber(), d); });
    add(QStringLiteral("dr_back"), 1, [=](double d) { return tcSkinArt::dr_back(dr, 2, 4, d); });
    add(QStringLiteral("dr_bkg"), 1, [](double d) {
        tsCanvas cv(QSize(12, 240), d);
        cv.p.fillRect(QRectF(0, 0, 12, 240), QColor(0x0B, 0x0C, 0x0E));
        cv.p.setPen(QPen(QColor(255, 255, 255, 30), 1.0));
        // Eleven lines from 0.5 to 239.5: ten steps of 23.9 put the first and last in the middle
        // of the outermost pixel rows.
        for (int i = 0; i <= 10; ++i)
            cv.p.drawLine(QPointF(0, 0.5 + i * 23.9), QPointF(12, 0.5 + i * 23.9));
        return cv.done();
    });
    add(QStringLiteral("slider_rail_v"), 1,
        [](double d) { return tcSkinArt::slider_rail(QSize(32, 180), true, d); });
    add(QStringLiteral("slider_thumb_v"), 1,
        [](double d) { return tcSkinArt::slider_thumb(QSize(30, 16), true, d); });
    add(QStringLiteral("slider_rail_h"), 1,
        [](double d) { return tcSkinArt::slider_rail(QSize(180, 32), false, d); });
    add(QStringLiteral("slider_thumb_h"), 1,
        [](double d) { return tcSkinArt::slider_thumb(QSize(16, 30), false, d); });
    add(QStringLiteral("panel_main"), 1,
        [](double d) { return tcSkinArt::panel(QSize(1280, 800), true, d); });
    add(QStringLiteral("panel_800x480"), 1,
        [](double d) { return tcSkinArt::panel(QSize(800, 480), true, d); });
    add(QStringLiteral("panel_inset"), 1,
        [](double d) { return tcSkinArt::panel(QSize(200, 150), false, d); });
    add(QStringLiteral("focus_ring_s"), 1, [](double d) {
        tsCanvas cv(QSize(84, 84), d);
        cv.p.setPen(QPen(QColor(0x30, 0xD0, 0xFF, 200), 2.0));
        cv.p.setBrush(Qt::NoBrush);
        // Inset by 2, so that the outer half of the 2-pixel pen stays inside the 84-pixel picture.
        cv.p.drawEllipse(QRectF(2, 2, 80, 80));
        return cv.done();
    });
    return set;
}

bool all_opaque(const QImage& img) {
    // Reads pixels as 32-bit values with alpha in the top byte, so the image must have that
    // layout. An empty image counts as opaque.
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// Depth is checked before all_opaque, which reads 32-bit pixels. At full alpha premultiplied
// colours equal plain ones, so dropping the alpha channel leaves the picture unchanged. Returns
// false when writing fails.
bool save(const QImage& img, const QString& path) {
    // Opaque art is written without alpha: it then decodes straight into the format it is
    // drawn from, with no conversion or opacity scan at load.
    if (img.depth() == 32 && img.hasAlphaChannel() && all_opaque(img))
        return img.convertToFormat(QImage::Format_RGB32).save(path, "PNG");
    return img.save(path, "PNG");
}

} // namespace

// Writes the whole set and returns the names of the plain files; the @2x files are made alongside
// but not listed. An empty list means that a file could not be written, and those saved before it
// stay on the disk.
static QStringList write_set(const QString& folder, bool hi_dpi, double scale, QSize surface) {
    QDir().mkpath(folder);
    QStringList names;
    // Not const, because the background's recipe may be swapped in place. The list is built anew
    // for each call, so the swap does not outlast it.
    for (tsArt& a : default_set()) {
        double dpr = 1.0;
        if (a.name == QLatin1String("bkgrnd") && surface.isValid()) {
            // The background is the surface itself, whatever the scale.
            a.draw = [surface](double d) { return tcSkinArt::panel(surface, false, d); };
        } else if (scale != 1.0) {
            // Each section scaled to a whole number of pixels, so that the sections of a strip
            // still divide its height exactly.
            const int section = a.draw(1.0).height() / qMax(1, a.sections);
            // A section of 34 at scale 1.25 would be 42.5 pixels. It is rounded to 43, the ratio
            // becomes 43 / 34, and a strip of four is 172 high, exactly 4 times 43; at plain 1.25
            // it would be 170, with no whole section height.
            if (section > 0)
                dpr = qMax(1, qRound(section * scale)) / double(section);
        }
        const QString base = QDir(folder).filePath(a.name);
        if (!save(a.draw(dpr), base + QStringLiteral(".png")))
            return {};
        // Twice the adjusted ratio keeps the doubled sections whole as well: 86 for a section of
        // 43. Qt looks for the @2x suffix on high-density screens.
        if (hi_dpi && !save(a.draw(2.0 * dpr), base + QStringLiteral("@2x.png")))
            return {};
        names << a.name + QStringLiteral(".png");
    }
    return names;
}

QStringList tcSkinArt::write_images(const QString& folder) {
    return write_set(folder, true, 1.0, QSize());
}

QStringList tcSkinArt::write_images(const QString& folder, double scale, QSize surface) {
    return write_set(folder, true, scale, surface);
}

// --- the fixture skin -----------------------------------------------------------------------

int tcSkinArt::write_fixture(const QString& folder, bool hi_dpi) {
    // Returns the number of objects, or -1 as soon as a file cannot be saved. skin.xml is written
    // last, so a failed picture leaves images behind but no new skin.xml.
    const QString img_folder = QDir(folder).filePath(QStringLiteral("images"));
    const std::vector<tsArt> set = default_set();
    QDir().mkpath(img_folder);
    QString x;
    // Kept by hand next to the text it counts, so an added element needs its own increment.
    // Colours, fonts, the gradient, offsets, the container, the tab list and the dialog's button
    // are not counted.
    int objects = 0;
    auto line = [&](const QString& s) { x += s + QLatin1Char('\n'); };
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    line(QStringLiteral("<skin2017>"));
    line(QStringLiteral(
        " <color id=\"TEXT\" rgb=\"D8DCE2\"/><color id=\"DIMTEXT\" rgb=\"8A929C\"/>"
        "<color id=\"AMBER\" rgb=\"FFB020\"/><color id=\"CYAN\" rgb=\"30D0FF\"/>"
        "<color id=\"DISPLAY_BG\" rgb=\"0B0C0E\"/><color id=\"FRAME\" rgb=\"3A4048\"/>"
        "<color id=\"INFO_BG\" rgb=\"1C1F24\"/>"));
    line(QStringLiteral(" <font id=\"LABEL\" face=\"Lato\" size=\"11\"/>"
                        "<font id=\"TITLE\" face=\"Lato\" size=\"16\" bold=\"1\"/>"
                        "<font id=\"VALUE\" face=\"Source Code Pro\" size=\"12\"/>"));
    line(QStringLiteral(" <gradient id=\"PANEL_V\" stops=\"0.0,262A30;1.0,17191D\"/>"));
    // The layout below is largely written as expressions on these names, so a value changed here
    // moves what is built on it. Knob column 3, KNOB_X0+3*KNOB_DX, stands at 600 + 240 = 840.
    line(QStringLiteral(
        " <offset id=\"MARGIN\" value=\"16\"/><offset id=\"HEADER\" value=\"44\"/>"
        "<offset id=\"METER_DX\" value=\"28\"/><offset id=\"KNOB_DX\" value=\"80\"/>"
        "<offset id=\"KNOB_DY\" value=\"104\"/><offset id=\"KNOB_X0\" value=\"600\"/>"));
    for (const tsArt& a : set) {
        const QImage img = a.draw(1.0);
        if (!save(img, QDir(img_folder).filePath(a.name + QStringLiteral(".png"))))
            return -1;
        if (hi_dpi &&
            !save(a.draw(2.0), QDir(img_folder).filePath(a.name + QStringLiteral("@2x.png"))))
            return -1;
        // panel_main goes in under the id BKGRND, and an inheriting entry then adds its own name,
        // so both ids lead to the one file. That is why it counts as two.
        const QString id =
            a.name == QLatin1String("panel_main") ? QStringLiteral("BKGRND") : a.name;
        line(QStringLiteral(" <image id=\"%1\" file=\"images/%2.png\" sections=\"%3\"/>")
                 .arg(id, a.name)
                 .arg(a.sections));
        if (a.name == QLatin1String("panel_main"))
            line(QStringLiteral(" <image id=\"panel_main\" inherit=\"BKGRND\"/>"));
        objects += a.name == QLatin1String("panel_main") ? 2 : 1;
    }
    // Header: title, navigation buttons and status lamps.
    line(QStringLiteral(
        " <label id=\"TITLE_LABEL\"><pos x=\"MARGIN\" y=\"8\" w=\"240\" h=\"28\"/>"
        "<text value=\"SOLVANE N8\" font=\"TITLE\" color=\"AMBER\" align=\"cl\"/></label>"));
    ++objects;
    const char* const nav[] = {"HOME", "INPUT",  "EQ",    "AGC", "LIMIT", "CLIP",
                               "MPX",  "SYSTEM", "SCHED", "RDS", "LOG",   "METERS"};
    // A step of 82 with a width of 78 leaves gaps of 4, and the last button spans 1162 to 1240.
    // The limit of 12 has to match the length of nav.
    for (int i = 0; i < 12; ++i) {
        line(QStringLiteral(
                 " <button id=\"NAV_%1_BTN\"><pos x=\"260+%2*82\" y=\"6\" w=\"78\" h=\"32\"/>"
                 "<bitmap state=\"0\" image=\"btn_wide_amber\"/><bitmap state=\"hover\" "
                 "image=\"btn_wide_hover\"/>"
                 "<text value=\"%1\" font=\"LABEL\" color=\"TEXT\" align=\"cc\"/></button>")
                 .arg(QString::fromLatin1(nav[i]))
                 .arg(i));
        ++objects;
    }
    // Meters: two banks of 20 in a container, each with a caption.
    line(QStringLiteral(
        " <frame id=\"METER_PANEL\" fill=\"121417\" color=\"FRAME\" border=\"1\" radius=\"6\">"
        "<pos x=\"MARGIN-6\" y=\"HEADER+10\" w=\"576\" h=\"580\"/></frame>"));
    ++objects;
    line(QStringLiteral(" <container id=\"meters\">"));
    for (int i = 0; i < 40; ++i) {
        const int row = i / 20, col = i % 20;
        // The last column of each group of five is a gr meter, so 8 of the 40 are; this one flag
        // picks the style, the bar image and the caption.
        const bool gr = (col % 5) == 4;
        // Padding to two digits gives M01 to M40. The last column ends at 16 + 19 * 28 + 24 = 572,
        // inside the panel's right edge at 586.
        line(QStringLiteral("  <meter id=\"M%1\"><pos x=\"MARGIN+%2*METER_DX\" y=\"HEADER+24+%3\" "
                            "w=\"24\" h=\"240\"/>"
                            "<type style=\"%4\" channels=\"2\" peakh=\"3\"/>"
                            "<barpos ch=\"0\" x=\"0\" y=\"0\" w=\"10\" h=\"240\"/><barpos ch=\"1\" "
                            "x=\"12\" y=\"0\" w=\"10\" h=\"240\"/>"
                            "<bitmap bar=\"%5\"/></meter>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(col)
                 .arg(row * 300)
                 .arg(gr ? QStringLiteral("GR20") : QStringLiteral("VU40"))
                 .arg(gr ? QStringLiteral("bar_gr_v") : QStringLiteral("bar_vu_v")));
        line(QStringLiteral(
                 "  <label id=\"M%1_LABEL\"><pos x=\"MARGIN-2+%2*METER_DX\" y=\"HEADER+268+%3\" "
                 "w=\"28\" h=\"14\"/>"
                 "<text value=\"%4\" font=\"LABEL\" color=\"DIMTEXT\" align=\"tc\"/></label>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(col)
                 .arg(row * 300)
                 .arg(gr ? QStringLiteral("GR") : QStringLiteral("%1").arg(col + 1)));
        objects += 2;
    }
    line(QStringLiteral(" </container>"));
    // Knobs: 8 × 5, each with a ring, a title, a value display and range captions.
    line(QStringLiteral(
        " <frame id=\"KNOB_PANEL\" vgrad=\"PANEL_V\" color=\"FRAME\" border=\"1\" radius=\"6\">"
        "<pos x=\"KNOB_X0-10\" y=\"HEADER+10\" w=\"660\" h=\"530\"/></frame>"));
    ++objects;
    const char* const rings[] = {"RING_BAR", "RING_DOT", "RING_SPREAD", "RING_PAN", "RING_Q"};
    for (int i = 0; i < 40; ++i) {
        const int row = i / 8, col = i % 8;
        // Both are sums, so the +16 or -4 that the templates append still applies to the whole.
        // Row 2 gives HEADER+20+2*KNOB_DY, which is 44 + 20 + 208 = 272.
        const QString pos = QStringLiteral("KNOB_X0+%1*KNOB_DX").arg(col);
        const QString top = QStringLiteral("HEADER+20+%1*KNOB_DY").arg(row);
        // arg fills the lowest-numbered marker left, so the calls have to follow the numbers: id,
        // type, the position pair, then the ring colour, which must name a ring image in the set.
        line(QStringLiteral(
                 " <knob id=\"K%1_KNOB\" type=\"%2\"><pos x=\"%3\" y=\"%4+16\" w=\"72\" h=\"72\"/>"
                 "<bitmap kimage=\"knob_s\" limage=\"ring_%5_s\"/><focus "
                 "image=\"focus_ring_s\"/></knob>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(QString::fromLatin1(rings[i % 5]))
                 .arg(pos, top)
                 .arg(row % 2 ? QStringLiteral("cyan") : QStringLiteral("amber")));
        line(QStringLiteral(
                 " <label id=\"K%1_LABEL\"><pos x=\"%2-4\" y=\"%3\" w=\"80\" h=\"16\"/>"
                 "<text value=\"PARAM %1\" font=\"LABEL\" color=\"TEXT\" align=\"cc\"/></label>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(pos, top));
        line(QStringLiteral(
                 " <display id=\"K%1_DSPY\"><pos x=\"%2+6\" y=\"%3+86\" w=\"60\" h=\"16\"/>"
                 "<text font=\"VALUE\" maxchars=\"8\"/><color fg=\"CYAN\" bg=\"DISPLAY_BG\" "
                 "frame=\"FRAME\"/></display>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(pos, top));
        line(QStringLiteral(
                 " <label id=\"K%1_MIN\"><pos x=\"%2\" y=\"%3+72\" w=\"20\" h=\"12\"/>"
                 "<text value=\"0\" font=\"LABEL\" color=\"DIMTEXT\" align=\"cl\"/></label>"
                 "<label id=\"K%1_MAX\"><pos x=\"%2+52\" y=\"%3+72\" w=\"20\" h=\"12\"/>"
                 "<text value=\"10\" font=\"LABEL\" color=\"DIMTEXT\" align=\"cr\"/></label>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(pos, top));
        line(QStringLiteral(
                 " <label id=\"K%1_UNIT\"><pos x=\"%2+66\" y=\"%3+86\" w=\"14\" h=\"16\"/>"
                 "<text value=\"dB\" font=\"LABEL\" color=\"DIMTEXT\" align=\"cl\"/></label>")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(pos, top));
        // The knob, its title, its display, the two range captions and the unit.
        objects += 6;
    }
    // Buttons and check boxes under the knobs; lamps under the meters.
    const char* const accent[] = {"amber", "cyan", "green", "red", "grey"};
    for (int i = 0; i < 18; ++i) {
        // Six to a row in three rows. No width or height is given; the 64-pixel image at a step of
        // 72 leaves gaps of 8.
        line(QStringLiteral(
                 " <button id=\"B%1_BTN\" dip=\"1\"><pos x=\"KNOB_X0+%2*72\" y=\"628+%3*34\"/>"
                 "<bitmap state=\"0\" image=\"btn_small_%4\"/><bitmap state=\"hover\" "
                 "image=\"btn_small_hover\"/>"
                 "<text value=\"F%1\" font=\"LABEL\" color=\"TEXT\" align=\"cc\"/></button>")
                 .arg(i + 1)
                 .arg(i % 6)
                 .arg(i / 6)
                 .arg(QString::fromLatin1(accent[i % 5])));
        ++objects;
    }
    for (int i = 0; i < 48; ++i) {
        const int row = i / 24, col = i % 24;
        const char* colour = i % 3 == 0 ? "green" : i % 3 == 1 ? "amber" : "red";
        // Lamp and caption share a centre: the first lamp is 16 wide from x = 20 and its caption
        // 24 wide from x = 16, both centred on 28.
        line(QStringLiteral(
                 " <lamp id=\"L%1_LAMP\"><pos x=\"MARGIN+4+%2*23\" y=\"HEADER+640+%3*40\"/>"
                 "<bitmap state=\"0\" image=\"lamp_%4_16\"/></lamp>"
                 "<label id=\"L%1_LABEL\"><pos x=\"MARGIN+%2*23\" y=\"HEADER+658+%3*40\" w=\"24\" "
                 "h=\"12\"/>"
                 "<text value=\"%1\" font=\"LABEL\" color=\"DIMTEXT\" align=\"tc\"/></label>")
                 .arg(i + 1)
                 .arg(col)
                 .arg(row)
                 .arg(QString::fromLatin1(colour)));
        objects += 2;
    }
    for (int i = 0; i < 12; ++i) {
        line(QStringLiteral(
                 " <checkbox id=\"C%1_CHK\"><pos x=\"KNOB_X0+%2*72\" y=\"736+%3*26\"/>"
                 "<bitmap state=\"0\" image=\"check_cyan_18\"/></checkbox>"
                 "<label id=\"C%1_LABEL\"><pos x=\"KNOB_X0+22+%2*72\" y=\"736+%3*26\" w=\"48\" "
                 "h=\"18\"/>"
                 "<text value=\"OPT %1\" font=\"LABEL\" color=\"TEXT\" align=\"cl\"/></label>")
                 .arg(i + 1)
                 .arg(i % 6)
                 .arg(i / 6));
        objects += 2;
    }
    // A few of everything else.
    line(QStringLiteral(
        " <drmeter id=\"DR_IN\"><pos x=\"1040\" y=\"596\" w=\"30\" h=\"200\"/>"
        "<bkgpos ch=\"0\" x=\"0\" y=\"0\" w=\"12\" h=\"180\"/><bkgpos ch=\"1\" x=\"14\" y=\"0\" "
        "w=\"12\" h=\"180\"/>"
        "<inppos ch=\"0\" x=\"0\" y=\"0\" w=\"12\" h=\"180\"/><inppos ch=\"1\" x=\"14\" y=\"0\" "
        "w=\"12\" h=\"180\"/>"
        "<outpos ch=\"0\" x=\"0\" y=\"0\" w=\"12\" h=\"180\"/><outpos ch=\"1\" x=\"14\" y=\"0\" "
        "w=\"12\" h=\"180\"/>"
        "<bitmap bkg=\"dr_bkg\" inp=\"bar_vu_v\" out=\"bar_gr_v\"/>"
        "<type range=\"20\" inpmode=\"vu\" outmode=\"dr\" ticks=\"0\"/>"
        "<inptext x=\"-4\" y=\"184\" w=\"34\" h=\"14\" color=\"CYAN\" font=\"LABEL\"/></drmeter>"));
    line(QStringLiteral(" <eq_graph id=\"PEQ_GRAPH\" radius=\"6\" thumbsize=\"10\"><pos x=\"1078\" "
                        "y=\"596\" w=\"192\" h=\"200\"/>"
                        "<color plot_bg=\"0B0C0E\" gutter_bg=\"17191D\" gutter_fg=\"8A929C\" "
                        "axis_major=\"4A525C\" axis_minor=\"262A30\" "
                        "peq2=\"FFB020\" peq3=\"30E060\" seq1=\"30D0FF\" seq2=\"FF4030\" "
                        "thumb=\"FFFFFF\"/></eq_graph>"));
    line(QStringLiteral(
        " <combo id=\"MODE_COMBO\" type=\"ROLL\"><pos x=\"KNOB_X0\" y=\"594\" w=\"150\" h=\"24\"/>"
        "<text font=\"LABEL\"/><color fg=\"TEXT\" bg=\"17191D\"/></combo>"));
    // Without w and h the slider takes its size from the rail image, 180 by 32, in
    // tcGuiSlider::after_load.
    line(QStringLiteral(
        " <slider id=\"TRIM_SLIDER\" direction=\"horz\"><pos x=\"KNOB_X0+156\" y=\"590\"/>"
        "<bitmap rail=\"slider_rail_h\" thumb=\"slider_thumb_h\"/></slider>"));
    line(QStringLiteral(
        " <editbox id=\"NAME_EDIT\"><pos x=\"KNOB_X0+344\" y=\"594\" w=\"86\" h=\"24\"/>"
        "<text font=\"VALUE\" prompt=\"name\"/><color fg=\"TEXT\" bg=\"0B0C0E\" frame=\"FRAME\" "
        "ro=\"8A929C\"/></editbox>"));
    line(QStringLiteral(
        " <multiline id=\"SIGNAL_FLOW\" color=\"4A525C\" lwidth=\"2\"><pos x=\"0\" y=\"0\"/>"
        "<line x1=\"586\" y1=\"HEADER+300\" x2=\"KNOB_X0-12\" y2=\"HEADER+300\" "
        "arrow=\"1\"/></multiline>"));
    line(QStringLiteral(
        " <dialog id=\"network\" x=\"240\" y=\"160\" w=\"800\" h=\"480\" color=\"1C1F24\">"
        "<border radius=\"8\" color=\"FFB020\"/><title font=\"TITLE\" h=\"32\" fgcolor=\"FFB020\" "
        "bgcolor=\"17191D\" text=\"Network\"/>"
        "<button id=\"OK\"><pos x=\"900\" y=\"580\"/><bitmap state=\"0\" image=\"btn_wide_green\"/>"
        "<text value=\"OK\" font=\"LABEL\" color=\"TEXT\" align=\"cc\"/></button></dialog>"));
    // The dr meter, graph, combo, slider, edit box, multiline and dialog.
    objects += 7;
    line(QStringLiteral(" <tablist id=\"MAIN\">"));
    // The references have to spell the ids as the knob loop did, with the same two-digit padding,
    // K01 to K40.
    for (int i = 0; i < 40; ++i)
        line(QStringLiteral("  <object ref=\"K%1_KNOB\"/>").arg(i + 1, 2, 10, QLatin1Char('0')));
    line(QStringLiteral(" </tablist>"));
    line(QStringLiteral("</skin2017>"));
    QFile f(QDir(folder).filePath(QStringLiteral("skin.xml")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    if (f.write(x.toUtf8()) < 0)
        return -1;
    // Comes to 571 with the present set: 91 image ids for the 90 pictures and 480 other objects.
    return objects;
}
