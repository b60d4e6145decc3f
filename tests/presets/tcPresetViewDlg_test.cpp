// The view and difference dialogs, the line printer (to PDF) and the View actions of the
// library on files.

#include "CPresetsViewDlg.h"
#include "tcGlobals.h"
#include "tcParamTable.h"
#include "tcPresetFileDlg.h"
#include "tcPresetLinePrinter.h"
#include "tcPresetViewActions.h"
#include "tcPresetsDiffDlg.h"
#include "tcSettings.h"
#include "tcTouchy.h"
#include "tcVStyle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Returns -1 when the file cannot be opened, so a missing printout can never match an expected
// page count.
int pdf_pages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Page objects, not the page tree ("/Type /Pages").
    const QByteArray pdf = f.readAll();
    int pages = 0;
    // The search text is 11 characters long, so the character at + 11 tells "/Page" from "/Pages";
    // the comparison adds 1 or 0. Stepping on by one finds the next match.
    for (int at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        pages += pdf.mid(at + 11, 1) != "s";
    return pages;
}

class ViewDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    // Both settings are static and outlive the test. Left in place, they would point the next
    // printout into a deleted folder and keep a responder whose captured locals are gone.
    void TearDown() override {
        tcPresetLinePrinter::set_pdf_target(QString());
        tcPresetFileDlg::set_responder(nullptr);
    }
    QString path(const char* name) const { return QDir(m_tmp.path()).filePath(name); }
    QTemporaryDir m_tmp;
};

TEST_F(ViewDialogs, GuruViewSortsOrdAsNumbersAndOtherColumnsAsText) {
    SETTINGS rec;
    GLOBALS globals;
    tsPresetSummary s;
    // With a summary, its three rows take the numbers 1 to 3 and the parameters go on from 4, so
    // the first twelve rows read 1 to 12.
    CPresetsViewDlg dlg(rec, &s, &globals, true);
    QTreeWidget* t = dlg.tree();
    ASSERT_EQ(t->columnCount(), 11);
    ASSERT_GT(t->topLevelItemCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t->topLevelItem(i)->text(TreeWidgetItem::ORD_COLUMN), QString::number(i + 1));
    EXPECT_EQ(t->topLevelItem(0)->text(0), "Name");
    t->sortItems(0, Qt::AscendingOrder);
    EXPECT_LE(t->topLevelItem(0)->text(0), t->topLevelItem(1)->text(0));
    // Sorting by name first breaks up the order, so this sort has work to do. Compared as text,
    // "10" would land right after "1"; compared as numbers, it belongs at index 9.
    t->sortItems(TreeWidgetItem::ORD_COLUMN, Qt::AscendingOrder);
    EXPECT_EQ(t->topLevelItem(9)->text(TreeWidgetItem::ORD_COLUMN), "10");

    CPresetsViewDlg plain(rec, nullptr, &globals, false);
    EXPECT_EQ(plain.tree()->columnCount(), 2);
    EXPECT_GE(plain.tree()->minimumWidth(), 320);
}

TEST_F(ViewDialogs, DiffShowsDifferingRowsInRedAndPrintsThemToPdf) {
    SETTINGS a, b;
    const PARAM_DEF* f = nullptr;
    for (const PARAM_DEF& row : tcParamTable::presets()) {
        if (row.type == PARAM_TYPE_FLOAT && !row.secret && row.follow == 0) {
            f = &row;
            break;
        }
    }
    ASSERT_NE(f, nullptr);
    b.set(f->id, b.current(f->id) == 0 ? 1 : 0, SRC_QUIET);
    // Only the CRC is filled in. Names and counts stay equal by default, so of the summary rows
    // only CRC may turn red.
    tsPresetSummary sa, sb;
    sa.normal_crc = a.crcs().normal.crc;
    sb.normal_crc = b.crcs().normal.crc;
    // The records are declared before the dialog that gets pointers to them, so they are destroyed
    // after it.
    tcPresetsDiffDlg dlg({&a, sa, "Current"}, {&b, sb, "Favorite"}, false);
    QTreeWidget* t = dlg.tree();
    EXPECT_EQ(t->headerItem()->text(2), "Favorite");
    QStringList red;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        // The expected colour comes from the same style function under its "differs" mark, so the
        // test does not depend on a particular shade of red.
        if (t->topLevelItem(i)->foreground(1).color() ==
            tcVStyle::mark_colour(tcVStyle::MARK_DIFFERS))
            red << t->topLevelItem(i)->text(0);
    }
    EXPECT_EQ(red, (QStringList{"CRC", QString::fromUtf8(f->name)}));

    tcPresetLinePrinter::set_pdf_target(path("diff.pdf"));
    ASSERT_TRUE(dlg.print());
    EXPECT_GE(pdf_pages(path("diff.pdf")), 2); // some 400 rows
}

TEST_F(ViewDialogs, PrintoutsContinueOnASecondPage) {
    tcPresetLinePrinter::set_pdf_target(path("short.pdf"));
    {
        // This block never calls end(). The printer's destructor has to finish the file before the
        // pages are counted below.
        tcPresetLinePrinter p;
        ASSERT_TRUE(p.begin(tcPresetLinePrinter::HEADER_PRESET, "Drive.solvanen8", nullptr));
        for (int i = 0; i < 3; ++i)
            p.print_line(QString("line %1").arg(i));
        EXPECT_EQ(p.page(), 1);
    }
    EXPECT_EQ(pdf_pages(path("short.pdf")), 1);

    tcPresetLinePrinter::set_pdf_target(path("long.pdf"));
    int pages = 0;
    {
        tcPresetLinePrinter p;
        ASSERT_TRUE(p.begin(tcPresetLinePrinter::HEADER_PRESET, "Drive.solvanen8", nullptr));
        for (int i = 0; i < 200; ++i)
            p.print_line(QString("line %1").arg(i));
        // Read while the printout is still open, to be compared with the pages found in the
        // finished file.
        pages = p.page();
        p.end();
    }
    EXPECT_GE(pages, 2);
    EXPECT_EQ(pdf_pages(path("long.pdf")), pages);
}

TEST_F(ViewDialogs, FileItemsTellWhatCannotBeReadAndCsvFollowsTheDialog) {
    QStringList boxes;
    // Answers message boxes in place of a user and records them, so the test can check their texts
    // and order.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes << r.title + "|" + r.text;
        return tcTouchy::accept();
    });
    QFile junk(path("junk.solvanen8"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a preset\n");
    // Closing writes the buffered text to disk before the file is read as a preset.
    junk.close();
    tsPresetContext ctx;
    ctx.fav_dir = path("favorites");
    const tcPresetViewActions va(ctx);
    // One file has the wrong content and the other does not exist. Each must raise its own
    // message, and neither may yield an item.
    EXPECT_TRUE(va.file_items(nullptr, {path("junk.solvanen8"), path("gone.solvanen8")}).empty());
    EXPECT_EQ(boxes, (QStringList{"Error|Error taking preset:\nInvalid File Type",
                                  "Error|Error taking preset:\nUnknown Error"}));

    SETTINGS rec;
    QString asked;
    tcPresetFileDlg::set_responder([&](const tcPresetFileDlg::tsRequest& r) {
        asked = r.title + "|" + r.filter;
        // An empty path stands for a cancelled file dialog, so the export must return false.
        return QString();
    });
    EXPECT_FALSE(va.export_csv(nullptr, rec, "Drive"));
    EXPECT_EQ(asked, "Drive|csv file (*.csv)");
    tcPresetFileDlg::set_responder(
        [&](const tcPresetFileDlg::tsRequest&) { return path("drive.csv"); });
    ASSERT_TRUE(va.export_csv(nullptr, rec, "Drive"));
    QFile csv(path("drive.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // readLine keeps the line break, hence the "\n" in the expected text.
    EXPECT_EQ(csv.readLine(), "Sequence, Name, Value\n");
}
} // namespace
