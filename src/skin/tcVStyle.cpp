/*
 * Keeps the application's colours, GUI scale and image folder in one shared state and builds Qt
 * style sheet strings from it. Most sheet methods fill the foreground and accent colours into a
 * template; those with pictures first have the pictures written to the folder, and leave the
 * picture rules out if that fails. dialog_sheet() works from the palette instead, which
 * take_skin_colours() can load from a skin. The returned strings are snapshots, so a change of
 * colours, palette, folder or scale shows only in sheets built after it.
 */
#include "tcVStyle.h"

#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <utility>

namespace {
// One instance serves all the static methods, without any locking. The two plain colours are kept
// as text because they go straight into sheets, while the palette holds QColor values that
// dialog_sheet() turns into names.
struct tsStyleState {
    QString fg = QString::fromLatin1(tcVStyle::DEFAULT_FG);
    QString accent = QString::fromLatin1(tcVStyle::DEFAULT_ACCENT);
    QString folder;
    QString images_done_for; // the folder the images were last written to
    tcVStyle::tsPalette palette;
    double scale = 1.0;
};

// Built on first use, so a static object elsewhere may call into this class before main() without
// meeting an unconstructed state.
tsStyleState& state() {
    static tsStyleState s;
    return s;
}

// Indexed by teImage minus 1, so the order has to follow the enum. The sheets below spell out the
// same names in their url() rules, so a renamed file must be changed in both places.
const char* const k_image_names[tcVStyle::IMAGE_COUNT] = {
    "combo_arrow_01.png",   "combo_arrow_01_disabled.png", "check_01_unchecked.png",
    "check_01_checked.png", "check_01_indeterminate.png",
};

const QColor k_dark_grey(0x40, 0x40, 0x40);

// A triangle pointing down, 14 wide and 10 high, with its tip at (8, 14). The pen has the fill's
// colour, so the outline only widens the shape a little.
void draw_arrow(QPainter& p, const QColor& c) {
    const QPolygonF tri({QPointF(1, 4), QPointF(15, 4), QPointF(8, 14)});
    p.setPen(QPen(c, 1.0));
    p.setBrush(c);
    p.drawPolygon(tri);
}

// A ring 15 pixels across on black, with the state's mark inside.
void draw_check(QPainter& p, tcVStyle::teImage image) {
    const QColor accent(tcVStyle::accent());
    p.setPen(QPen(accent, 1.5));
    p.setBrush(Qt::black);
    // The pen is centred on the outline, so the ring reaches from 0.75 - 0.75 = 0 to 15.25 + 0.75
    // = 16 and just fits a 16 pixel square.
    p.drawEllipse(QRectF(0.75, 0.75, 14.5, 14.5));
    // The marks have no outline and keep their exact sizes. All are centred on (8, 8): 4.5 + 7 /
    // 2, 3.5 + 9 / 2 and, for the bar's height, 6.5 + 3 / 2 each give 8.
    p.setPen(Qt::NoPen);
    switch (image) {
    case tcVStyle::IMG_CHECK_UNCHECKED:
        p.setBrush(k_dark_grey);
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        break;
    case tcVStyle::IMG_CHECK_CHECKED:
        p.setBrush(QColor(tcVStyle::fg()));
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        break;
    default: // indeterminate: a bar, so it reads differently from "checked" at a glance
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(3.5, 6.5, 9, 3), 1.5, 1.5);
        break;
    }
}
} // namespace

QString tcVStyle::fg() {
    return state().fg;
}

QString tcVStyle::accent() {
    return state().accent;
}

// Clearing the mark makes the next ensure_images() draw and write all the pictures again under the
// same names. Without it they would keep the old colours.
void tcVStyle::set_colours(const QString& fg, const QString& accent) {
    state().fg = fg;
    state().accent = accent;
    state().images_done_for.clear(); // the images carry the colours
}

// Nothing has to be cleared here: ensure_images() compares the folder with the one it last wrote
// to, so a new folder gets its own set on the next use.
void tcVStyle::set_folder(const QString& dir) {
    state().folder = dir;
}

QString tcVStyle::folder() {
    return state().folder;
}

// Enum values start at 1 and the table at 0. A value outside the table gives an empty string.
QString tcVStyle::image_name(teImage image) {
    const int i = int(image) - 1;
    return i >= 0 && i < IMAGE_COUNT ? QString::fromLatin1(k_image_names[i]) : QString();
}

QImage tcVStyle::draw_image(teImage image) {
    QImage img(IMAGE_SIZE, IMAGE_SIZE, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the antialiased shapes are
    // drawn over it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case IMG_COMBO_ARROW:
        draw_arrow(p, QColor(accent()));
        break;
    case IMG_COMBO_ARROW_DISABLED:
        draw_arrow(p, k_dark_grey);
        break;
    default:
        draw_check(p, image);
        break;
    }
    // Painting has to end before the image is returned, because the painter itself is destroyed
    // only after the return value has been formed.
    p.end();
    return img;
}

// Returns true when the folder holds the pictures in the current colours, as far as this process
// has written them. With no folder set it fails quietly, and the sheets then do without pictures.
bool tcVStyle::ensure_images() {
    tsStyleState& s = state();
    if (s.folder.isEmpty())
        return false;
    // Only the remembered folder is compared, not the files on disk, which keeps this cheap enough
    // to call for every sheet.
    if (s.images_done_for == s.folder)
        return true;
    if (!QDir().mkpath(s.folder)) {
        qWarning().noquote() << "Cannot create the style folder" << s.folder;
        return false;
    }
    for (int i = 1; i <= IMAGE_COUNT; ++i) {
        const teImage image = teImage(i);
        // Written whole or not at all: a sheet must never meet a half-written picture.
        QSaveFile f(QDir(s.folder).filePath(image_name(image)));
        // The steps run in order and stop at the first failure. A QSaveFile that is destroyed
        // without commit() drops its temporary file and leaves an existing picture alone.
        if (!f.open(QIODevice::WriteOnly) || !draw_image(image).save(&f, "PNG") || !f.commit()) {
            qWarning().noquote() << "Cannot write the style image" << f.fileName();
            return false;
        }
    }
    // Set only after every picture was written. After a failure the next call therefore starts
    // again from the first one.
    s.images_done_for = s.folder;
    return true;
}

// Every %1 becomes the foreground and every %2 the accent colour, however often each occurs. A %3
// passes through unchanged.
QString tcVStyle::fill(const char* tmpl) {
    // replace(), not arg(): most sheets use only some of the placeholders.
    return QString::fromLatin1(tmpl)
        .replace(QLatin1String("%1"), fg())
        .replace(QLatin1String("%2"), accent());
}

// The rules that name picture files are kept apart from the template, so that without pictures the
// sheet has no url() pointing to a missing file.
QString tcVStyle::fill_with_images(const char* tmpl, const char* image_rules) {
    if (!ensure_images())
        return fill(tmpl);
    // Qt's url() takes forward slashes on every platform.
    const QString dir = QDir::fromNativeSeparators(folder());
    QString rules = QString::fromLatin1(image_rules);
    // Only %3 is replaced in the picture rules. A colour placeholder there would stay as literal
    // text, so colours belong in the template.
    return fill(tmpl) + rules.replace(QLatin1String("%3"), dir);
}

// The two sheets differ only in the minimum width of 80 pixels; a change to the rest has to be
// made in both.
QString tcVStyle::push_button(bool min_width) {
    if (min_width)
        return fill("QPushButton { border: 2px solid %2; border-radius: 5px; font: 14px; "
                    "color: %1; background-color: black; min-height: 25px; min-width: 80px; "
                    "padding-left:5px; padding-right:5px; }"
                    "QPushButton:disabled { border: #808080; color: #808080; }");
    return fill("QPushButton { border: 2px solid %2; border-radius: 5px; font: 14px; color: %1; "
                "background-color: black; min-height: 25px; padding-left:5px; "
                "padding-right:5px; }"
                "QPushButton:disabled { border: #808080; color: #808080; }");
}

QString tcVStyle::label(teLabel variant) {
    switch (variant) {
    case LABEL_BIG_BLACK:
        return fill("QLabel { background-color: transparent; font: bold 20px; color: black; }");
    case LABEL_SMALL_BLACK:
        return fill("QLabel { background-color: transparent; font: 16px; color: black; }");
    default:
        return fill("QLabel { background-color: transparent; font: bold 20px; color: white; }");
    }
}

QString tcVStyle::check_box() {
    return fill_with_images(
        "QCheckBox { color: white; font: 16px; spacing: 6px; }"
        "QCheckBox::indicator { width: 16px; height: 16px; }",
        "QCheckBox::indicator:unchecked { image: url(%3/check_01_unchecked.png); }"
        "QCheckBox::indicator:checked { image: url(%3/check_01_checked.png); }"
        "QCheckBox::indicator:indeterminate { image: url(%3/check_01_indeterminate.png); }");
}

// Uses the check box pictures, so both controls show the same ring and dot. There is no rule for
// the indeterminate state, which a radio button does not have.
QString tcVStyle::radio_button() {
    return fill_with_images(
        "QRadioButton { color: white; font: 16px; spacing: 6px; }"
        "QRadioButton::indicator { width: 16px; height: 16px; }",
        "QRadioButton::indicator:unchecked { image: url(%3/check_01_unchecked.png); }"
        "QRadioButton::indicator:checked { image: url(%3/check_01_checked.png); }");
}

// The top margin of 1.4em leaves a strip above the frame, and the title is placed in that margin
// instead of over the contents.
QString tcVStyle::group_box() {
    return fill("QGroupBox { border: 1px solid #404040; border-radius: 3px; "
                "background-color: #808080; margin-top: 1.4em; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; "
                "left: 8px; padding: 0 3px; color: white; }");
}

QString tcVStyle::spin_box() {
    return fill("QSpinBox { font: 12px; color: %1; background-color: black; "
                "border: 1px solid %2; selection-color: black; "
                "selection-background-color: %2; }");
}

// The right padding of 18px equals the width of the drop-down part, so a long text stops before
// the arrow. The popup list needs its own rule because it is a separate item view.
QString tcVStyle::combo_box() {
    return fill_with_images(
        "QComboBox { font: 14px; color: %1; background-color: black; border: 1px solid %2; "
        "border-radius: 3px; padding: 1px 18px 1px 4px; selection-color: black; "
        "selection-background-color: %2; }"
        "QComboBox::drop-down { border: none; width: 18px; }"
        "QComboBox QAbstractItemView { font: 14px; color: %1; background-color: black; "
        "border: 1px solid %2; selection-color: black; selection-background-color: %2; }",
        "QComboBox::down-arrow { image: url(%3/combo_arrow_01.png); }"
        "QComboBox::down-arrow:disabled { image: url(%3/combo_arrow_01_disabled.png); }");
}

// The variants differ only in the background of an editable field. Read-only and disabled fields
// get the same green background in both.
QString tcVStyle::line_edit(bool black) {
    if (black)
        return fill("QLineEdit { color: %1; background-color: black; "
                    "font: 14px \"Source Code Pro\"; border: 1px solid %2; }"
                    "QLineEdit:read-only, QLineEdit:disabled { background-color: #204020; }");
    return fill("QLineEdit { color: %1; background-color: #404040; font: 14px \"Source Code Pro\"; "
                "border: 1px solid %2; }"
                "QLineEdit:read-only, QLineEdit:disabled { background-color: #204020; }");
}

// Here %1 is the chunk's end colour and not the foreground, hence arg() in place of fill(). An
// empty chunk_colour falls back to the foreground.
QString tcVStyle::progress_bar(const QString& chunk_colour) {
    return QString::fromLatin1(
               "QProgressBar { background-color: black; border: 2px solid grey; "
               "border-radius: 5px; font: bold 16px; color: white; text-align: center; }"
               "QProgressBar::chunk { border-radius: 3px; background-color: "
               "qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 black, stop: 1 %1); }")
        .arg(chunk_colour.isEmpty() ? fg() : chunk_colour);
}

// The add-line and sub-line parts are the arrow buttons at the ends; at zero size they vanish and
// the handle can use the whole length.
QString tcVStyle::scroll_bar() {
    return fill("QScrollBar:vertical { width: 10px; border: 1px solid %2; background: black; "
                "margin: 0; }"
                "QScrollBar:horizontal { height: 10px; border: 1px solid %2; background: black; "
                "margin: 0; }"
                "QScrollBar::handle { background: %1; border-radius: 3px; }"
                "QScrollBar::handle:vertical { min-height: 20px; }"
                "QScrollBar::handle:horizontal { min-width: 20px; }"
                "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; "
                "border: none; }"
                "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
}

QString tcVStyle::list_view() {
    return fill("QListView { color: %1; background-color: black; font: 12px \"Source Code Pro\"; "
                "selection-color: black; selection-background-color: %2; }"
                "QListView::item:hover { color: #C0C000; }"
                "QListView::item:selected { color: black; background-color: %2; }");
}

QString tcVStyle::text_edit() {
    return fill("QTextEdit { color: %1; background-color: black; font: 12px \"Source Code Pro\"; "
                "selection-color: black; selection-background-color: %2; }"
                "QTextEdit:hover { border: 1px solid #C0C000; }");
}

namespace {
// Trees and tables share their sheet; only the class name differs.
QString item_view(const char* cls, bool light) {
    // The light body has fixed colours except for the selection, so it holds %2 but no %1. The
    // replacement at the end copes with either, where arg() would count on both being there.
    const QString body =
        light ? QStringLiteral("{ color: black; background-color: #C0C0C0; "
                               "alternate-background-color: #B0B0B0; "
                               "font: 14px \"Source Code Pro\"; selection-color: black; "
                               "selection-background-color: %2; }")
              : QStringLiteral("{ color: %1; background-color: black; "
                               "alternate-background-color: #101010; "
                               "font: 14px \"Source Code Pro\"; selection-color: black; "
                               "selection-background-color: %2; }");
    const QString header =
        light ? QStringLiteral("QHeaderView::section { color: black; background-color: #A0A0A0; "
                               "border: 1px solid #808080; padding: 2px; }")
              : QStringLiteral("QHeaderView::section { color: %1; background-color: #202020; "
                               "border: 1px solid #404040; padding: 2px; }");
    const QString c = QString::fromLatin1(cls);
    // For "QTreeView" this gives "QTreeView { ... }QTreeView QHeaderView::section { ... }". The
    // class name before the header rule limits it to headers inside such a view.
    QString sheet = c + QLatin1Char(' ') + body + c + QLatin1Char(' ') + header;
    return sheet.replace(QLatin1String("%1"), tcVStyle::fg())
        .replace(QLatin1String("%2"), tcVStyle::accent());
}
} // namespace

QString tcVStyle::tree_view(bool light) {
    return item_view("QTreeView", light);
}

QString tcVStyle::table_view(bool light) {
    return item_view("QTableView", light);
}

QString tcVStyle::menu_bar() {
    return fill("QMenuBar { color: %1; background-color: black; font: 14px; }"
                "QMenuBar::item { background: transparent; padding: 2px 8px; }"
                "QMenuBar::item:selected { color: black; background-color: %2; }");
}

QString tcVStyle::menu() {
    return fill("QMenu { color: %1; background-color: #202020; font: 14px; "
                "border: 1px solid %2; }"
                "QMenu::item { padding: 3px 20px; }"
                "QMenu::item:selected { color: black; background-color: %2; }"
                "QMenu::item:disabled { color: #808080; }");
}

QString tcVStyle::splitter() {
    return fill("QSplitter::handle { background-color: #303030; }");
}

// The selector matches only frames whose dynamic property tcVDialogFrame is true, so other QFrame
// widgets, labels among them, keep their look. An unlisted variant gets the black frame with a
// white border.
QString tcVStyle::dialog_frame(teFrame variant) {
    switch (variant) {
    case FRAME_GREY:
        return fill("QFrame[tcVDialogFrame=true] { border: 2px solid black; border-radius: 10px; "
                    "background-color: #808080; }");
    case FRAME_LIGHT:
        return fill("QFrame[tcVDialogFrame=true] { border: 2px solid black; border-radius: 10px; "
                    "background-color: #C0C0C0; }");
    case FRAME_WHITE:
        return fill("QFrame[tcVDialogFrame=true] { border: 2px solid black; border-radius: 10px; "
                    "background-color: white; }");
    default:
        return fill("QFrame[tcVDialogFrame=true] { border: 2px solid white; border-radius: 10px; "
                    "background-color: black; }");
    }
}

QString tcVStyle::dialog_background(bool grey) {
    return grey ? fill("QDialog { background-color: #808080; }")
                : fill("QDialog { background-color: black; }");
}

QString tcVStyle::widget_background() {
    return fill("QWidget { background-color: #808080; }");
}

QString tcVStyle::preset_boxes() {
    return fill("tcPDlgArcBox, tcPDlgFavFoldersBox, tcPDlgFavFilesBox { border: 2px solid black; "
                "border-radius: 10px; background-color: #808080; }");
}

// A selector such as .PsetKey matches a word in the widget's dynamic "class" property. A widget
// takes part by setting that property, as tcTouchyNameEntry does for its field with "PsetKeyEdit
// QLineEdit".
QString tcVStyle::keyboard() {
    QString sheet = fill(".PresetTree { color: %1; background-color: black; "
                         "alternate-background-color: #101010; font: 14px \"Source Code Pro\"; "
                         "selection-color: black; selection-background-color: %2; }"
                         ".PsetKeyEdit { color: white; background-color: #20202040; "
                         "font: 22px \"Source Code Pro\"; border: 3px solid #622626; "
                         "border-radius: 3px; padding-left: 4px; }"
                         ".PsetKey { color: white; background-color: #420000; "
                         "font: 22px \"Source Code Pro\"; border: 1px solid #622626; "
                         "border-radius: 3px; min-width: 0px; min-height: 0px; padding: 0px; }"
                         ".PsetKey:pressed { background-color: #722020; }"
                         ".PsetKey:disabled { color: #808080; background-color: #220000; }"
                         ".PsetSpaceKey { color: white; font: 22px; }"
                         ".PsetCtlKey { color: white; background-color: #520000; }"
                         ".PsetCtlKey:pressed { background-color: #722020; }"
                         ".PsetSaveKey { color: white; background-color: #204020; font: bold 16px; "
                         "border: 2px solid %2; border-radius: 5px; min-height: 25px; }"
                         ".PsetSaveKey:disabled { color: #808080; border-color: #808080; }"
                         ".PsetLabel { color: white; background: transparent; font: bold 16px; }");
    // The key captions grow with the GUI size, as the keyboards' rectangles do.
    if (std::fabs(scale() - 1.0) < 1e-3)
        return sheet;
    // One pass, so a grown size is never grown again.
    static const QRegularExpression sizes(QStringLiteral(" (\\d+)px"));
    // Copies the sheet piece by piece: the text between two sizes unchanged, then the size scaled.
    // The match includes the space before the number, so that space is put back. At scale 1.5 "
    // 22px" becomes " 33px" and " 3px" becomes " 5px".
    QString out;
    int from = 0;
    for (auto it = sizes.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sheet.mid(from, m.capturedStart() - from);
        out += QStringLiteral(" %1px").arg(px(m.captured(1).toInt()));
        from = m.capturedEnd();
    }
    // Adds what follows the last size; without it the end of the sheet would be lost.
    return out + sheet.mid(from);
}

// Refers to the shared state, so a later set_palette() or take_skin_colours() shows through it.
// Copy the palette to keep the old values.
const tcVStyle::tsPalette& tcVStyle::palette() {
    return state().palette;
}

// Takes the palette as it is. The striped row colour is not derived here, so the caller has to
// supply one that suits the base.
void tcVStyle::set_palette(const tsPalette& p) {
    state().palette = p;
}

// Asks find for each named colour and keeps the built-in one if find is null, returns false or
// gives an invalid colour. The selection colour is not looked up and stays built-in. The striped
// row colour is worked out after the loop because it depends on the base and window colours found
// there: a base red of 16 and a window red of 64 give (32 + 64) / 3 = 32.
void tcVStyle::take_skin_colours(const std::function<bool(const QString&, QColor*)>& find) {
    tsPalette p; // a skin without a colour gets the built-in one, not the last skin's
    const std::pair<const char*, QColor*> names[] = {
        {"PANEL", &p.window}, {"RECESS", &p.base},  {"EDGE", &p.edge},
        {"TEXT", &p.text},    {"TEXT_DIM", &p.dim}, {"AMBER", &p.accent},
    };
    for (const auto& [name, colour] : names) {
        // A fresh colour for each name, so a failed lookup cannot pass on the previous one.
        QColor c;
        if (find && find(QString::fromLatin1(name), &c) && c.isValid())
            *colour = c;
    }
    // Between the recess and the panel, so striped rows stay faint.
    p.alt_base =
        QColor((p.base.red() * 2 + p.window.red()) / 3, (p.base.green() * 2 + p.window.green()) / 3,
               (p.base.blue() * 2 + p.window.blue()) / 3);
    // Stored in one step at the end, so find never sees a half-filled palette if it reads the
    // current one.
    state().palette = p;
}

double tcVStyle::scale() {
    return state().scale;
}

// Only values strictly between 0.25 and 8.0 are taken. Anything else becomes 1.0, NaN included,
// because every comparison with NaN is false.
void tcVStyle::set_scale(double s) {
    state().scale = s > 0.25 && s < 8.0 ? s : 1.0;
}

// Rounds to the nearest pixel, halves away from zero, and never goes below 1, so thin lines
// survive a small scale. At 1.5 a 5 becomes 8 and a 10 becomes 15, so px(5) + px(5) is not px(10);
// layouts that must meet should add up the same scaled parts.
int tcVStyle::px(int size_at_1) {
    return qMax(1, int(std::lround(size_at_1 * scale())));
}

QColor tcVStyle::mark_colour(teMark mark) {
    // Light tints: each keeps at least 4.5:1 against the list's base and striped rows.
    switch (mark) {
    case MARK_FACTORY_LOCKED:
    case MARK_DIFFERS:
        return QColor(0xFF, 0x80, 0x70); // red
    case MARK_LOCKED:
        return QColor(0x7F, 0xB2, 0xFF); // blue
    case MARK_HIDDEN:
        return QColor(0xC8, 0xC0, 0x60); // olive
    }
    // A mark without a case above is drawn in the normal text colour.
    return palette().text;
}

// Joins one rule after another from the palette and the scale. Where two rules are equally
// specific Qt lets the later one win, so the order of the state rules matters.
QString tcVStyle::dialog_sheet() {
    const tsPalette& p = palette();
    const QString n_window = p.window.name(), n_base = p.base.name(), n_alt = p.alt_base.name(),
                  n_edge = p.edge.name(), n_text = p.text.name(), n_dim = p.dim.name(),
                  n_accent = p.accent.name(), n_sel = p.selection.name();
    // lighter(125) multiplies the colour's brightness by 1.25, and lighter(160) below by 1.6. Both
    // follow the skin's colours, but a pure black stays black.
    const QString raised = p.edge.lighter(125).name(); // the top of a button
    const QString hover = p.base.lighter(160).name();
    // Progress chunks stay dark enough for the percentage drawn over them.
    const QString chunk = QColor(0x6E, 0x4A, 0x0E).name();
    QString s;
    auto rule = [&s](const QString& text) { s += text; };
    // f(14) gives the font part at the current scale, with 14px at 1.0 and 21px at 1.5. Lengths
    // passed through px() grow likewise, while borders written as 1px stay thin at every scale.
    const QString font = QStringLiteral("font-family: \"Lato\"; font-size: %1px;");
    auto f = [&font](int size) { return font.arg(px(size)); };

    // A type selector also matches subclasses, so this reaches every dialog derived from
    // tcVDialog. QProgressDialog is not one of them and has to be named.
    rule(QStringLiteral("tcVDialog, QProgressDialog { background-color: %1; color: %2; %3 }")
             .arg(n_window, n_text, f(14)));
    rule(QStringLiteral("QLabel { background: transparent; color: %1; %2 }").arg(n_text, f(14)));
    rule(QStringLiteral("QLabel:disabled { color: %1; }").arg(n_dim));
    // The arg() overload with several arguments takes strings only, hence QString::number(). It
    // fills all places in one pass, so text that was put in is not searched for placeholders
    // again.
    rule(QStringLiteral("QPushButton { color: %1; %2 border: 1px solid %3; border-radius: %4px; "
                        "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                        "stop: 0 %5, stop: 1 %6); padding: %7px %8px; }")
             .arg(n_text, f(14), n_edge, QString::number(px(4)), raised, n_base,
                  QString::number(px(4)), QString::number(px(14))));
    rule(
        QStringLiteral("QPushButton:hover, QPushButton:focus { border-color: %1; }").arg(n_accent));
    // Comes after the hover rule and sets only the background, so a pressed button keeps the
    // accent border it has under the pointer.
    rule(QStringLiteral("QPushButton:pressed { background-color: %1; }").arg(n_sel));
    rule(QStringLiteral(
             "QPushButton:disabled { color: %1; border-color: %2; background-color: %3; }")
             .arg(n_dim, n_edge, n_window));
    // %1 is both the normal and the selected text colour, and %4 both the corner radius and the
    // padding. Changing one of these arguments changes both uses.
    rule(QStringLiteral("QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTextEdit, QPlainTextEdit "
                        "{ color: %1; background-color: %2; border: 1px solid %3; "
                        "border-radius: %4px; %5 selection-color: %1; "
                        "selection-background-color: %6; padding: %4px; }")
             .arg(n_text, n_base, n_edge, QString::number(px(3)), f(14), n_sel));
    rule(QStringLiteral("QLineEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: %1; }")
             .arg(n_accent));
    rule(QStringLiteral("QLineEdit:disabled, QLineEdit:read-only { color: %1; }").arg(n_dim));
    rule(QStringLiteral("QComboBox QAbstractItemView { color: %1; background-color: %2; "
                        "selection-color: %1; selection-background-color: %3; }")
             .arg(n_text, n_base, n_sel));
    rule(QStringLiteral("QCheckBox, QRadioButton { color: %1; background: transparent; %2 }")
             .arg(n_text, f(14)));
    // The em unit follows the font size, so the strip for the title grows with the scale: 1.4 * 14
    // is about 20 pixels at 1.0.
    rule(QStringLiteral("QGroupBox { color: %1; border: 1px solid %2; border-radius: %3px; "
                        "margin-top: 1.4em; %4 }"
                        "QGroupBox::title { subcontrol-origin: margin; left: 8px; "
                        "padding: 0 3px; color: %5; }")
             .arg(n_text, n_edge, QString::number(px(4)), f(14), n_accent));
    // Lists: light text on the recess, striped rows, a selected row in dark amber under the
    // same light text (never dark text on a bright bar).
    rule(QStringLiteral("QAbstractItemView { color: %1; background-color: %2; "
                        "alternate-background-color: %3; border: 1px solid %4; %5 "
                        "selection-color: %1; selection-background-color: %6; outline: 0; }")
             .arg(n_text, n_base, n_alt, n_edge, f(14), n_sel));
    rule(QStringLiteral("QAbstractItemView::item { padding: %1px 2px; }")
             .arg(QString::number(px(1))));
    rule(QStringLiteral("QAbstractItemView::item:hover { background-color: %1; }").arg(hover));
    // Placed after the hover rule, so a selected row keeps the selection colour while the pointer
    // is over it.
    rule(QStringLiteral("QAbstractItemView::item:selected { color: %1; background-color: %2; }")
             .arg(n_text, n_sel));
    rule(QStringLiteral("QAbstractItemView:disabled { color: %1; }").arg(n_dim));
    // The view's own background is set as well as the sections', so the space beyond the last
    // column has the same colour as the header.
    rule(QStringLiteral("QHeaderView { background-color: %1; }"
                        "QHeaderView::section { color: %2; background-color: %1; "
                        "border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; "
                        "padding: %4px %5px; %6 }")
             .arg(n_window, n_text, n_edge, QString::number(px(3)), QString::number(px(6)), f(13)));
    rule(QStringLiteral("QMenuBar { color: %1; background-color: %2; %3 }"
                        "QMenuBar::item { background: transparent; padding: %4px %5px; }"
                        "QMenuBar::item:selected { color: black; background-color: %6; }")
             .arg(n_text, n_window, f(14), QString::number(px(3)), QString::number(px(10)),
                  n_accent));
    // Selected entries are black on the accent colour, unlike list rows, which keep the light text
    // on the darker selection colour. The separator reuses the border colour through %3.
    rule(QStringLiteral("QMenu { color: %1; background-color: %2; border: 1px solid %3; %4 }"
                        "QMenu::item { padding: %5px %6px; }"
                        "QMenu::item:selected { color: black; background-color: %7; }"
                        "QMenu::item:disabled { color: %8; }"
                        "QMenu::separator { height: 1px; background: %3; margin: 3px 6px; }")
             .arg(n_text, n_window, n_edge, f(14), QString::number(px(4)), QString::number(px(22)),
                  n_accent, n_dim));
    // The handle takes the same lightened edge colour as the top of a button, and the dim text
    // colour under the pointer. The arrow buttons are removed by giving them no size.
    rule(QStringLiteral("QScrollBar:vertical { width: %1px; background: %2; border: none; "
                        "margin: 0; }"
                        "QScrollBar:horizontal { height: %1px; background: %2; border: none; "
                        "margin: 0; }"
                        "QScrollBar::handle { background: %3; border-radius: %4px; }"
                        "QScrollBar::handle:hover { background: %5; }"
                        "QScrollBar::handle:vertical { min-height: 24px; }"
                        "QScrollBar::handle:horizontal { min-width: 24px; }"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; "
                        "border: none; }"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
             .arg(QString::number(px(12)), n_base, raised, QString::number(px(4)), n_dim));
    rule(QStringLiteral("QSplitter::handle { background-color: %1; }").arg(n_edge));
    // %4 rounds both the bar and its chunk, so the filled part follows the frame's corners.
    rule(QStringLiteral("QProgressBar { color: %1; background-color: %2; border: 1px solid %3; "
                        "border-radius: %4px; text-align: center; %5 }"
                        "QProgressBar::chunk { background-color: %6; border-radius: %4px; }")
             .arg(n_text, n_base, n_edge, QString::number(px(4)), f(14), chunk));
    rule(QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; }")
             .arg(n_text, n_window, n_edge));
    return s;
}
