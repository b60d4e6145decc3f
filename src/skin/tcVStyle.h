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

#include <QImage>
#include <QString>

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

private:
    // Fills %1 foreground, %2 accent and, when images are used, %3 the folder.
    static QString fill(const char* tmpl);
    static QString fill_with_images(const char* tmpl, const char* image_rules);
};
