#pragma once
// Plain records the bench keeps for a loaded skin: fonts, regions, dialogs, tab lists, skin
// settings and control declarations. The bench owns them from load to unload; objects hold
// pointers to fonts, which stay put because the font table never grows past its capacity.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class tcGuiObject;

// Largest side of any picture the skin engine allocates (bench image, pre-rendered bars,
// graph caches, loaded images); a skin asking for more gets nothing drawn there.
constexpr int MAX_SKIN_SIDE = 8192;
constexpr int MAX_FONT_PX = 512;

// Coordinates and sizes from a skin are kept within ±1,000,000 so that no sum of them can
// overflow; pen widths and radii within what drawing can bear.
constexpr int MAX_SKIN_COORD = 1000000;
inline int tc_skin_coord(int v) {
    return v < -MAX_SKIN_COORD ? -MAX_SKIN_COORD : v > MAX_SKIN_COORD ? MAX_SKIN_COORD : v;
}
inline int tc_skin_pen(int v) {
    return v < 0 ? 0 : v > 64 ? 64 : v;
}

inline bool tc_skin_size_ok(int w, int h) {
    return w > 0 && h > 0 && w <= MAX_SKIN_SIDE && h <= MAX_SKIN_SIDE;
}

struct tsSkinFont {
    QString name;
    QString face;
    int size = 12; // pixels
    bool bold = false;
    bool italic = false;
    int angle = 0; // degrees, counter-clockwise text rotation
    int space = 0; // line spacing in pixels, 0 = the font's own
    QFont font;    // built from the fields above by rebuild()

    void rebuild() {
        font = QFont(face);
        // A skin's font size is kept within what a screen can show.
        font.setPixelSize(size < 1 ? 1 : size > MAX_FONT_PX ? MAX_FONT_PX : size);
        font.setBold(bold);
        font.setItalic(italic);
        font.setStyleStrategy(QFont::PreferAntialias);
    }
};

struct tsSkinRegion {
    QString name;
    QRect rect{0, 0, 100, 100};
};

// A skin setting: eight texts, read by the control screens.
struct tsSkinSetting {
    QString id, str, min, max, def, step, fmt, type;
};

// A control declaration ("control_knob", "control_cbox", "control_combo").
struct tsSkinControlDecl {
    QString id, display_id, setting, units, type, page;
};

struct tsSkinTitle {
    const tsSkinFont* font = nullptr;
    int align = 0x84; // Qt::AlignCenter
    int h = 0;
    QColor fg{Qt::white};
    QColor bg{Qt::black};
    QString text;
};

// A skin dialog: its frame and the objects created inside it, in load order.
struct tsSkinDialog {
    QString name;
    QRect rect{10, 10, 780, 460};
    QColor color{Qt::black};
    int border_radius = 0;
    QColor border_color{Qt::white};
    bool has_border = false;
    tsSkinTitle title;
    bool has_title = false;
    std::vector<tcGuiObject*> objects;
};

struct tsSkinTabList {
    QString name;
    QStringList refs;
};

// Colours of the information, warning and question boxes that a skin may replace.
enum teMsgBoxColour {
    MSGC_INFO_BG,
    MSGC_INFO_TITLE,
    MSGC_INFO_TEXT,
    MSGC_INFO_HINT,
    MSGC_WARN_BG,
    MSGC_WARN_TITLE,
    MSGC_WARN_TEXT,
    MSGC_WARN_HINT,
    MSGC_QSTN_BG,
    MSGC_QSTN_TITLE,
    MSGC_QSTN_TEXT,
    MSGC_QSTN_HINT,
    MSGC_COUNT
};

struct tsMsgBoxColours {
    QColor colour[MSGC_COUNT];
    bool from_skin[MSGC_COUNT] = {};
};
