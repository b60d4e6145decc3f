#pragma once
// Style sheets that give ordinary Qt dialogs the look of the skin, and the small indicator
// images (combo arrows, check marks) that some of them refer to.
//
// Every builder returns finished style-sheet text: the foreground and accent colours are
// filled in, and so is the "vstyle" folder for sheets that name images. The images are drawn
// into that folder the first time such a sheet is built in this process (replacing older
// files), so a sheet never points at a missing file. Without a folder the image rules are
// left out and Qt draws its own indicators.
//
// Thread contract: GUI thread only.

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

class tcVStyle {
public:
    static constexpr const char* DEFAULT_FG = "#00FF00";
    static constexpr const char* DEFAULT_ACCENT = "#008000";
    static constexpr int IMAGE_SIZE = 16;

    enum teImage {
        IMG_COMBO_ARROW = 1,
        IMG_COMBO_ARROW_DISABLED,
        IMG_CHECK_UNCHECKED,
        IMG_CHECK_CHECKED,
        IMG_CHECK_INDETERMINATE,
    };
    static constexpr int IMAGE_COUNT = 5;

    // Process-wide colours, "#RRGGBB".
    static QString fg();
    static QString accent();
    static void set_colours(const QString& fg, const QString& accent);

    // The "vstyle" folder; the application sets it at start-up. Changing it makes the
    // images be drawn again on next use.
    static void set_folder(const QString& dir);
    static QString folder();

    // File name and drawing of one indicator image.
    static QString image_name(teImage image);
    static QImage draw_image(teImage image);
    // Draws all images into folder() unless done already for it; false when there is no
    // folder or a file cannot be written.
    static bool ensure_images();

    // --- builders, one per widget class ---------------------------------------------------
    static QString push_button(bool min_width = false);
    enum teLabel { LABEL_BIG_BLACK = 1, LABEL_BIG_WHITE, LABEL_SMALL_BLACK };
    static QString label(teLabel variant = LABEL_BIG_WHITE);
    static QString check_box();
    static QString radio_button();
    static QString group_box();
    static QString spin_box();
    static QString combo_box();
    static QString line_edit(bool black = false);
    // The chunk runs from black to chunk_colour (the foreground when empty).
    static QString progress_bar(const QString& chunk_colour = QString());
    static QString scroll_bar();
    static QString list_view();
    static QString text_edit();
    static QString tree_view(bool light);
    static QString table_view(bool light);
    static QString menu_bar();
    static QString menu();
    static QString splitter();
    // Frames whose property "tcVDialogFrame" is true.
    enum teFrame { FRAME_BLACK = 1, FRAME_GREY, FRAME_LIGHT, FRAME_WHITE };
    static QString dialog_frame(teFrame variant);
    static QString dialog_background(bool grey = false);
    static QString widget_background();
    // The frames of the preset library.
    static QString preset_boxes();
    // Keyboard and preset dialogs: the classes PresetTree, PsetKeyEdit, PsetKey,
    // PsetSpaceKey, PsetCtlKey, PsetSaveKey, PsetLabel (set through the "class" property).
    static QString keyboard();

    // --- the application's dialog look -----------------------------------------------------
    // The main window's colours: panels, recesses, edges, text and the amber accent. The
    // defaults are the built-in skin's; a loaded skin hands over its own (take_skin_colours).
    struct tsPalette {
        QColor window{0x19, 0x1C, 0x20};    // PANEL: dialog background
        QColor base{0x10, 0x12, 0x15};      // RECESS: lists, fields
        QColor alt_base{0x17, 0x1A, 0x1E};  // every other list row
        QColor edge{0x2C, 0x31, 0x38};      // EDGE: frames, button borders
        QColor text{0xD8, 0xDC, 0xE2};      // TEXT
        QColor dim{0x8A, 0x92, 0x9C};       // TEXT_DIM: disabled text, headings
        QColor accent{0xFF, 0xB0, 0x20};    // AMBER: focus, titles
        QColor selection{0x4D, 0x35, 0x09}; // selected rows: a dark amber under light text
    };
    static const tsPalette& palette();
    static void set_palette(const tsPalette& p);
    // Colours by the skin's names (TEXT, TEXT_DIM, AMBER, PANEL, RECESS, EDGE); a name the
    // skin lacks keeps the built-in colour.
    static void take_skin_colours(const std::function<bool(const QString& name, QColor*)>& find);
    // The GUI size: the dialog sheet's fonts and the first size of tcVDialogs grow with it.
    static double scale();
    static void set_scale(double s);
    // One sheet for every application dialog: background, labels, buttons, fields, lists with
    // readable selected rows, menus, scroll bars, progress bars, in the palette and at scale().
    static QString dialog_sheet();
    // Slot and row marks used in lists: legible on the palette's base and selection.
    enum teMark { MARK_FACTORY_LOCKED = 1, MARK_LOCKED, MARK_HIDDEN, MARK_DIFFERS };
    static QColor mark_colour(teMark mark);
    // A pixel size at the present scale.
    static int px(int size_at_1);

private:
    // Fills %1 foreground, %2 accent and, when images are used, %3 the folder.
    static QString fill(const char* tmpl);
    static QString fill_with_images(const char* tmpl, const char* image_rules);
};
