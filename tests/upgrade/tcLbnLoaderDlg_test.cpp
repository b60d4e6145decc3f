// The loader dialog: which script it offers, what the widget shows of a run, and the one
// closing message box.

#include "n8test.h"
#include "tcLbnLoaderDlg.h"
#include "tcLbnLoaderWidget.h"
#include "tcLbnScript.h"
#include "tcTouchy.h"

#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(LbnLoaderDlg, OffersTheNewestScriptOfItsSide) {
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    // The youngest file of all, other_Left_9.lbn, does not follow the naming pattern and must lose
    // to older ones. Likewise the Right script, though younger than every Left one, must not be
    // offered for the left side.
    const struct {
        const char* name;
        int age_s;
    } files[] = {
        {"SolvaneN8_Left_1.0.lbn", 300}, {"SolvaneN8_Left_1.1.lbn", 100},
        {"SolvaneN8_Right_2.0.lbn", 10}, {"SolvaneN8_Left_0.9.lbn", 500},
        {"other_Left_9.lbn", 1},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        ASSERT_TRUE(n8test::write_file(path, tcLbnScript::header_line()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The times are set explicitly because files written within the same moment could not be
        // told apart by age.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-f.age_s), QFileDevice::FileModificationTime));
    }
    const auto newest = [&](int side) {
        return QFileInfo(
                   tcLbnLoaderDlg::newest_file(dir.path(), tcLbnLoaderDlg::file_pattern(side)))
            .fileName();
    };
    EXPECT_EQ(newest(tcLbnLoaderDlg::SIDE_LEFT), "SolvaneN8_Left_1.1.lbn");
    EXPECT_EQ(newest(tcLbnLoaderDlg::SIDE_RIGHT), "SolvaneN8_Right_2.0.lbn");
    // A folder that does not exist gives an empty name, the same as finding no script.
    EXPECT_TRUE(tcLbnLoaderDlg::newest_file(dir.filePath("none"), "*.lbn").isEmpty());

    tcLbnLoaderDlg dlg(nullptr, tcLbnLoaderDlg::SIDE_RIGHT, true, QString(), dir.path(),
                       tsLbnSettings());
    EXPECT_EQ(dlg.windowTitle(), "LBN Loader");
    // No host was passed in, and the widget then shows 0.0.0.0.
    EXPECT_EQ(dlg.widget()->host(), "0.0.0.0");
    EXPECT_EQ(QFileInfo(dlg.widget()->file()).fileName(), "SolvaneN8_Right_2.0.lbn");
}

TEST(LbnLoaderDlg, AFailedRunShowsOneErrorBoxAndStaysOpen) {
    QTemporaryDir dir;
    const QString file = dir.filePath("SolvaneN8_Left_bad.lbn");
    ASSERT_TRUE(n8test::write_file(file, "SOLVANE N8 LBN UPGRADE \n"));
    QList<tcTouchy::tsRequest> boxes;
    // The responder records each request and accepts it straight away, so the test can count the
    // boxes and does not wait for a user.
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.append(r);
        return tcTouchy::accept();
    });
    tsLbnSettings base;
    base.save_root = dir.filePath("data");
    tcLbnLoaderDlg dlg(nullptr, tcLbnLoaderDlg::SIDE_LEFT, false, QStringLiteral("127.0.0.1"),
                       dir.path(), base);
    dlg.show();
    tcLbnLoaderWidget* w = dlg.widget();
    bool error = false;
    // The lambda keeps the flag the widget reports, so the signal can be compared with the
    // widget's own error() after the box has come.
    QObject::connect(w, &tcLbnLoaderWidget::sig_complete, [&](bool e) { error = e; });
    w->start_button()->click();
    // The click only starts the run; the box arrives through the event loop, which this wait keeps
    // going.
    ASSERT_TRUE(n8test::wait_until([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(error);
    EXPECT_TRUE(w->error());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Download Error");
    EXPECT_EQ(boxes[0].text, "An error occured.");
    EXPECT_TRUE(w->log_text().contains("Invalid file " + file + " line 1"));
    // After a failure neither a new start nor a cancel is offered, which leaves closing as the
    // only way on.
    EXPECT_FALSE(w->start_button()->isEnabled());
    EXPECT_FALSE(w->cancel_button()->isEnabled());
    EXPECT_TRUE(w->close_button()->isEnabled());
    EXPECT_TRUE(dlg.isVisible());
    // The box comes once per dialog, however often the widget reports.
    dlg.slot_complete(true);
    // Repeating the report with the opposite result must not bring up a second box either.
    dlg.slot_complete(false);
    EXPECT_EQ(boxes.size(), 1);
}

// While a run is active the loader stays open: Escape, the window's close button and close()
// are refused with a message, and Cancel lets the steps run to their end.
TEST(LbnLoaderDlg, ClosingIsRefusedWhileARunIsActive) {
    QTemporaryDir dir;
    const QString file = dir.filePath("SolvaneN8_Left_slow.lbn");
    // The one-second DELAY holds the run open long enough to try closing the dialog, and the SAVE
    // behind it leaves a file that proves the run reached its end.
    ASSERT_TRUE(n8test::write_file(
        file, tcLbnScript::header_line() + tcLbnScript::block("DELAY", {"1"}) +
                  tcLbnScript::blob_block("abc") + tcLbnScript::block("SAVE", {"kept.bin"})));
    QList<tcTouchy::tsRequest> boxes;
    tcTouchy::tsResponderGuard guard([&](const tcTouchy::tsRequest& r) {
        boxes.append(r);
        return tcTouchy::accept();
    });
    tsLbnSettings base;
    base.save_root = dir.filePath("data");
    {
        QTcpServer probe; // a port where nothing listens
        probe.listen(QHostAddress::LocalHost, 0);
        // The number is read before the probe leaves its scope and stops listening. The connection
        // is then refused quickly, and the run moves on to the local steps.
        base.port_text = QString::number(probe.serverPort());
    }
    base.timeout_s = 2;
    base.known_hosts = dir.filePath("known_hosts");
    tcLbnLoaderDlg dlg(nullptr, tcLbnLoaderDlg::SIDE_LEFT, false, QStringLiteral("127.0.0.1"),
                       dir.path(), base);
    dlg.show();
    tcLbnLoaderWidget* w = dlg.widget();
    bool done = false;
    QObject::connect(w, &tcLbnLoaderWidget::sig_complete, [&](bool) { done = true; });
    w->start_button()->click();
    // Once this line is logged the steps have begun, which is the state in which closing must be
    // refused and Cancel no longer stops the run.
    ASSERT_TRUE(
        n8test::wait_until([&] { return w->log_text().contains("  Delay: 1 seconds"); }, 15000))
        << w->log_text().toStdString();
    // Every check below would be pointless on a run that is already over, so the test stops here
    // in that case.
    ASSERT_TRUE(w->running());

    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible()) << "Escape closed a running loader";
    EXPECT_FALSE(dlg.close()) << "the close button closed a running loader";
    EXPECT_TRUE(dlg.isVisible());
    // One box for Escape and one for close(): each refused attempt is answered separately, unlike
    // the closing box, which comes once per dialog.
    ASSERT_EQ(boxes.size(), 2);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.kind, TOUCHY_WARNING);
        EXPECT_EQ(b.title, "LBN Loader");
    }
    // The log is checked right after the click without running the event loop, so the message has
    // to be written before click() returns.
    w->cancel_button()->click();
    EXPECT_TRUE(
        w->log_text().contains("Cancel: the upgrade steps have started and run to the end"));
    ASSERT_TRUE(n8test::wait_until([&] { return done; }, 15000)) << w->log_text().toStdString();
    EXPECT_TRUE(w->log_text().contains("  Save Complete"));
    // The three bytes of the blob are on disk although Cancel was pressed during the earlier step.
    EXPECT_EQ(QFile(dir.filePath("data/kept.bin")).size(), 3);
    // The run is over: now it closes.
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}
