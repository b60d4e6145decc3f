// Dialog style sheets, their indicator images and the movable dialog base.
#include "skin_fixture.h"

#include "n8test.h"
#include "tcVDialog.h"
#include "tcVStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The message handler is a plain function without a context argument, so what it collects has to
// sit in a static. The list outlives a test, which is why users clear it first.
QStringList& qt_warnings() {
    static QStringList l;
    return l;
}
// Debug output is dropped, and every other message type is kept as a failure. While this handler
// is installed nothing reaches the normal output.
void capture(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type != QtDebugMsg)
        qt_warnings() << msg;
}

// Every builder, with a name for failure messages.
std::vector<std::pair<const char*, std::function<QString()>>> all_sheets() {
    // Each entry is a lambda, so a sheet is built when it is called and uses the folder set at
    // that moment. Builders whose argument changes the text appear once per variant.
    return {
        {"push_button", [] { return tcVStyle::push_button(); }},
        {"push_button_w", [] { return tcVStyle::push_button(true); }},
        {"label", [] { return tcVStyle::label(tcVStyle::LABEL_BIG_BLACK); }},
        {"label_small", [] { return tcVStyle::label(tcVStyle::LABEL_SMALL_BLACK); }},
        {"check_box", [] { return tcVStyle::check_box(); }},
        {"radio_button", [] { return tcVStyle::radio_button(); }},
        {"group_box", [] { return tcVStyle::group_box(); }},
        {"spin_box", [] { return tcVStyle::spin_box(); }},
        {"combo_box", [] { return tcVStyle::combo_box(); }},
        {"line_edit", [] { return tcVStyle::line_edit(); }},
        {"line_edit_black", [] { return tcVStyle::line_edit(true); }},
        {"progress_bar", [] { return tcVStyle::progress_bar(QStringLiteral("#FF8000")); }},
        {"scroll_bar", [] { return tcVStyle::scroll_bar(); }},
        {"list_view", [] { return tcVStyle::list_view(); }},
        {"text_edit", [] { return tcVStyle::text_edit(); }},
        {"tree_light", [] { return tcVStyle::tree_view(true); }},
        {"table_dark", [] { return tcVStyle::table_view(false); }},
        {"menu_bar", [] { return tcVStyle::menu_bar(); }},
        {"menu", [] { return tcVStyle::menu(); }},
        {"splitter", [] { return tcVStyle::splitter(); }},
        {"frame_black", [] { return tcVStyle::dialog_frame(tcVStyle::FRAME_BLACK); }},
        {"frame_white", [] { return tcVStyle::dialog_frame(tcVStyle::FRAME_WHITE); }},
        {"dialog", [] { return tcVStyle::dialog_background(true); }},
        {"widget", [] { return tcVStyle::widget_background(); }},
        {"preset_boxes", [] { return tcVStyle::preset_boxes(); }},
        {"keyboard", [] { return tcVStyle::keyboard(); }},
        {"dialog_sheet", [] { return tcVStyle::dialog_sheet(); }},
    };
}

// sendEvent delivers before it returns, so callers can check the dialog on the next line. The
// global point is worked out from where the widget is now: after a move, the same local point
// means another place on the screen.
void send_mouse(QWidget& w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, w.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
} // namespace

TEST(VStyle, SheetsParseAndFillEveryPlaceholder) {
    QTemporaryDir dir;
    // With a folder set, the sheets also contain their image addresses, so those parts are parsed
    // too.
    tcVStyle::set_folder(dir.path());
    qt_warnings().clear();
    // Installed before the builders run, so a warning given while a sheet or its images are made
    // counts as well.
    const QtMessageHandler old = qInstallMessageHandler(capture);
    for (const auto& s : all_sheets()) {
        const QString sheet = s.second();
        // A marker left over from QString::arg means a builder passed too few values. Qt might
        // skip such a rule without a warning, so the text itself is searched.
        EXPECT_FALSE(sheet.contains(QLatin1String("%1")) || sheet.contains(QLatin1String("%2")) ||
                     sheet.contains(QLatin1String("%3")))
            << s.first;
        // Qt reports a sheet it cannot parse when a widget is polished with it.
        QCheckBox w;
        // One widget type is enough for all sheets, because the whole text is parsed whichever
        // widget it is set on. Polishing applies it without showing the widget, and grabbing
        // paints it, so messages from painting are caught too.
        w.setStyleSheet(sheet);
        w.ensurePolished();
        w.grab();
    }
    // The old handler goes back before the check below, so later tests do not write into this
    // list.
    qInstallMessageHandler(old);
    EXPECT_TRUE(qt_warnings().isEmpty()) << qt_warnings().join(QLatin1Char('\n')).toStdString();
    // The folder is shared static state. Left set, it would point later tests at a directory that
    // is deleted when this test ends.
    tcVStyle::set_folder(QString());

    // The full text is compared, spaces and missing spaces included, so any change to the button's
    // look has to be made here too.
    EXPECT_EQ(tcVStyle::push_button(),
              QStringLiteral("QPushButton { border: 2px solid #008000; border-radius: 5px; font: "
                             "14px; color: #00FF00; background-color: black; min-height: 25px; "
                             "padding-left:5px; padding-right:5px; }QPushButton:disabled { "
                             "border: #808080; color: #808080; }"));
    EXPECT_TRUE(tcVStyle::push_button(true).contains(QLatin1String("min-width: 80px;")));
}

TEST(VStyle, IndicatorImagesAreDrawnIntoTheFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("vstyle"));
    // An older picture is replaced.
    ASSERT_TRUE(n8test::write_file(folder + QStringLiteral("/combo_arrow_01.png"), "old"));
    // This comes after the old file was written, because the images have to replace a file that is
    // already there.
    tcVStyle::set_folder(folder);
    const QString sheet = tcVStyle::combo_box();
    EXPECT_TRUE(sheet.contains(QStringLiteral("url(%1/combo_arrow_01.png)").arg(folder)));
    EXPECT_TRUE(
        tcVStyle::check_box().contains(QStringLiteral("url(%1/check_01_checked.png)").arg(folder)));

    const QColor fg(tcVStyle::fg()), accent(tcVStyle::accent()), grey(0x40, 0x40, 0x40);
    // The inside point is a pixel the drawn shape must cover, and colour is what it must show
    // there.
    struct tsCase {
        const char* name;
        QPoint inside;
        QColor colour;
    };
    const tsCase cases[] = {
        {"combo_arrow_01.png", QPoint(8, 7), accent},
        {"combo_arrow_01_disabled.png", QPoint(8, 7), grey},
        {"check_01_unchecked.png", QPoint(8, 8), grey},
        {"check_01_checked.png", QPoint(8, 8), fg},
        {"check_01_indeterminate.png", QPoint(8, 8), accent},
    };
    for (const tsCase& c : cases) {
        // Naming the format makes the reader expect PNG data. The three bytes "old" would
        // therefore give a null image and stop the test at the next line.
        const QImage img(QDir(folder).filePath(QLatin1String(c.name)), "PNG");
        ASSERT_FALSE(img.isNull()) << c.name;
        EXPECT_EQ(img.size(), QSize(16, 16)) << c.name;
        EXPECT_TRUE(img.hasAlphaChannel()) << c.name;
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << c.name; // transparent corner
        // Both sides go through rgb(), which reports full opacity, so only red, green and blue are
        // compared here. Transparency is covered by the corner check.
        EXPECT_EQ(img.pixelColor(c.inside).rgb(), c.colour.rgb()) << c.name;
    }
    // The column that is filled at height 7 is empty at height 1, so the arrow is a shape with
    // free space above it and not a filled block.
    EXPECT_EQ(qAlpha(QImage(folder + QStringLiteral("/combo_arrow_01.png")).pixel(8, 1)), 0);

    // Without a folder the sheets leave out what would point at missing files.
    tcVStyle::set_folder(QString());
    EXPECT_FALSE(tcVStyle::combo_box().contains(QLatin1String("url(")));
    EXPECT_TRUE(tcVStyle::combo_box().contains(QLatin1String("QComboBox {")));
}

TEST(VDialog, DragsByItsTopBandOnlyWithBothFlags) {
    // Each case is one press and one move in dialog coordinates. The expected shift is how far the
    // window itself must have gone.
    struct tsCase {
        bool movable, band;
        QPoint press;
        QPoint move_to;
        QPoint expected_shift;
    };
    // A move from (50,10) to (53,14) is too short to start a drag. The one to (80,30) shifts the
    // window by the full (30,20), so the starting distance is not taken off. The press at height
    // 45 differs from the second case only by lying below the band.
    const tsCase cases[] = {
        {true, true, QPoint(50, 10), QPoint(53, 14), QPoint(0, 0)},   // inside the square
        {true, true, QPoint(50, 10), QPoint(80, 30), QPoint(30, 20)}, // follows the pointer
        {true, true, QPoint(50, 45), QPoint(80, 65), QPoint(0, 0)},   // below the band
        {true, false, QPoint(50, 10), QPoint(80, 30), QPoint(0, 0)},  // one flag only
        {false, true, QPoint(50, 10), QPoint(80, 30), QPoint(0, 0)},  //
    };
    for (const tsCase& c : cases) {
        // A new dialog for each case keeps position and drag state from carrying over.
        tcVDialog dlg;
        dlg.resize(200, 150);
        dlg.move(100, 100);
        dlg.set_drag_flags(c.movable, c.band);
        // The position is read back, because the window system may not have put the dialog exactly
        // at (100,100).
        const QPoint start = dlg.pos();
        send_mouse(dlg, QEvent::MouseButtonPress, c.press, Qt::LeftButton);
        send_mouse(dlg, QEvent::MouseMove, c.move_to, Qt::LeftButton);
        EXPECT_EQ(dlg.pos() - start, c.expected_shift) << c.move_to.x() << "," << c.move_to.y();
        send_mouse(dlg, QEvent::MouseButtonRelease, c.move_to, Qt::NoButton);
        // This holds for the cases that never began a drag as well.
        EXPECT_FALSE(dlg.dragging());
        // After the release the pointer no longer moves it.
        const QPoint after = dlg.pos();
        // Both flags may still be set here, so it is the release alone that must stop the dialog
        // from following.
        send_mouse(dlg, QEvent::MouseMove, c.move_to + QPoint(40, 40), Qt::NoButton);
        EXPECT_EQ(dlg.pos(), after);
    }
}
