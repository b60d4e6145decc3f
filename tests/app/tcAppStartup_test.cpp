#include "tcAppMain.h"
#include "tcSplash.h"

#include "n8test.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

TEST(tcSplash, CardFollowsItsTextAndLogo) {
    const QStringList lines = tcSplash::lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Solvane N8 Remote App with Corvonet-IP and Tarven Technology");
    EXPECT_TRUE(lines[1].startsWith("Version: 1.2.0 - Built: ")) << lines[1].toStdString();

    n8_init_app_resources();
    const QImage card = tcSplash::render_card().toImage();
    int widest = 0;
    const int sizes[3] = {14, 12, 9};
    for (int i = 0; i < 3; ++i) {
        QFont f("Lato");
        f.setPointSize(sizes[i]);
        widest = qMax(widest, QFontMetrics(f).horizontalAdvance(lines[i]));
    }
    EXPECT_EQ(card.width(), widest + 40);
    EXPECT_GT(card.height(), 38 + 73) << "logo, three lines and the margins";
    // Rounded corners stay transparent; the middle is drawn.
    EXPECT_EQ(qAlpha(card.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(card.pixel(card.width() / 2, card.height() / 2)), 255);
    // The gold text stands out from the card everywhere it is drawn: behind the last line
    // the card stays dark (a luminance contrast of at least 7:1 to gold).
    const QColor under = QColor::fromRgb(card.pixel(card.width() / 2, card.height() - 8));
    auto lum = [](const QColor& c) {
        auto ch = [](double v) {
            v /= 255;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    EXPECT_GE((lum(QColor(255, 215, 0)) + 0.05) / (lum(under) + 0.05), 7.0)
        << under.name().toStdString();
}

// The real program starts, makes its folders, renders its window and shuts down cleanly.
TEST(n8remote, StartsRendersAndExits) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString shot = tmp.filePath("main.png");
    QProcess proc;
    proc.setWorkingDirectory(tmp.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    proc.setProcessEnvironment(env);
    proc.start(N8REMOTE_PATH,
               {"-data", tmp.filePath("data"), "-nic", "127.0.0.1", "--screenshot", shot});
    ASSERT_TRUE(proc.waitForFinished(60000)) << "did not exit";
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();

    const QImage img(shot);
    EXPECT_EQ(img.size(), QSize(1280, 800));
    EXPECT_TRUE(QFileInfo(tmp.filePath("data/presets/favorites")).isDir());
    // The default map was installed in the common data folder (the -data folder) and loaded
    // without a report; the skin log is there too.
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("data/n8_sgmap.bin")));
    EXPECT_EQ(QFileInfo(tmp.filePath("data/n8_sgmap.log")).size(), 0);
    EXPECT_FALSE(proc.readAllStandardError().contains("Error reading"));
    // The configured packed skin loaded on the first try; its unpacked copy stays, stamped,
    // for the next start.
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("data/skinfile.log")));
    EXPECT_EQ(n8test::read_file(tmp.filePath("data/skinfile.log")), "");
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("data/SkinTemp/skin.xml")));
    EXPECT_TRUE(n8test::read_file(tmp.filePath("data/SkinTemp.stamp")).contains("file "));
    // Nothing at all lands in the folder the program was started from.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"data", "main.png"}));
}

// --skin NAME picks a skin of the skins folder for one run; one that cannot load falls back
// to the configured skin and says why.
TEST(n8remote, SkinOptionPicksTheSkinForTheRun) {
    const struct {
        const char* skin;
        const char* log; // expected in skinfile.log; empty: the log stays empty
    } cases[] = {
        {"default", ""},
        {"Nowhere.skin", "ERROR: Packed skin \"Nowhere.skin\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        QProcess proc;
        proc.setWorkingDirectory(tmp.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        proc.setProcessEnvironment(env);
        proc.start(N8REMOTE_PATH, {"-data", tmp.filePath("data"), "-nic", "127.0.0.1", "--skin",
                                   c.skin, "--screenshot", tmp.filePath("main.png")});
        ASSERT_TRUE(proc.waitForFinished(60000)) << "did not exit";
        EXPECT_EQ(proc.exitCode(), 0);
        EXPECT_EQ(QImage(tmp.filePath("main.png")).size(), QSize(1280, 800));
        const QByteArray log = n8test::read_file(tmp.filePath("data/skinfile.log"));
        if (*c.log)
            EXPECT_TRUE(log.contains(c.log)) << log.constData();
        else
            EXPECT_EQ(log, "");
    }
}
