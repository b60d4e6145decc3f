// Every screen and page of the real program, the analysis views and the preset dialogs, rendered
// headless while on line against the simulator, with the configured skin and with the compact
// one: each picture must exist at the skin's size, show a real screen and differ from the others,
// and the skin must hold every object the screens bind.

#include "tcSimServer.h"

#include "n8test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace {

// Distinct colours in a sample grid of the picture: a blank or one-colour frame has very few.
int colour_count(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            seen.insert(img.pixel(x, y));
    return seen.size();
}

struct tsShotSkin {
    const char* name;
    QStringList args; // how the skin is chosen; none for the configured one
    QSize surface;
    QSize analysis;
};
void PrintTo(const tsShotSkin& s, std::ostream* os) {
    *os << s.name;
}

class Screenshots : public ::testing::TestWithParam<tsShotSkin> {};

INSTANTIATE_TEST_SUITE_P(
    Skins, Screenshots,
    ::testing::Values(tsShotSkin{"configured", {}, {1280, 800}, {800, 240}},
                      tsShotSkin{"compact", {"--skin", "compact"}, {1024, 600}, {640, 158}}),
    [](const ::testing::TestParamInfo<tsShotSkin>& i) { return std::string(i.param.name); });

TEST_P(Screenshots, EveryScreenAndPageRendersOnLine) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.meters_over_tcp = true;
    o.meter_rate = 20;
    o.locator = true; // the locator window lists its devices
    tcSimServer sim(o);
    ASSERT_EQ(sim.start(), 0) << sim.error();

    const QString shots = tmp.filePath("shots");
    QProcess app;
    app.setWorkingDirectory(tmp.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList args = QStringList{"-data",         tmp.filePath("data"),
                                         "-nic",          "127.0.0.1",
                                         "-devname",      "Simulator",
                                         "-devip",        "127.0.0.1",
                                         "--coproc-port", QString::number(sim.port()),
                                         "--screenshots", shots,
                                         "--wait-online"} +
                             GetParam().args;
    app.start(N8REMOTE_PATH, args);
    ASSERT_TRUE(app.waitForStarted(10000));
    const bool finished = app.waitForFinished(120000);
    const QByteArray output = app.readAll();
    sim.stop();
    ASSERT_TRUE(finished) << "the app did not finish";
    ASSERT_EQ(app.exitCode(), 0) << output.right(3000).constData();

    // Screen numbers and their pages.
    const std::map<int, int> expected = {{2, 1}, {3, 1},  {4, 7},  {5, 1},  {7, 1}, {8, 1},
                                         {9, 1}, {10, 1}, {11, 4}, {13, 6}, {14, 1}};
    std::map<QByteArray, QString> by_hash;
    for (const auto& [screen, pages] : expected) {
        for (int p = 0; p < pages; ++p) {
            const QString name = pages > 1 ? QString::asprintf("screen_%02d_p%d.png", screen, p)
                                           : QString::asprintf("screen_%02d.png", screen);
            const QImage img(QDir(shots).filePath(name));
            ASSERT_FALSE(img.isNull()) << name.toStdString();
            EXPECT_EQ(img.size(), GetParam().surface) << name.toStdString();
            EXPECT_GT(colour_count(img), 24) << name.toStdString() << " looks blank";
            const QByteArray hash = QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())),
                QCryptographicHash::Sha1);
            const auto same = by_hash.find(hash);
            EXPECT_TRUE(same == by_hash.end())
                << name.toStdString() << " is the same picture as "
                << (same == by_hash.end() ? "" : same->second.toStdString());
            by_hash[hash] = name;
        }
    }

    // Every analysis view with its own data from the simulator.
    for (int view = 0; view < 17; ++view) {
        const QString name = QString::asprintf("analysis_%02d.png", view);
        const QImage img(QDir(shots).filePath(name));
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_EQ(img.size(), GetParam().analysis) << name.toStdString();
        EXPECT_GT(colour_count(img), 8) << name.toStdString() << " looks blank";
        const QByteArray hash = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())),
            QCryptographicHash::Sha1);
        EXPECT_TRUE(by_hash.find(hash) == by_hash.end()) << name.toStdString();
        by_hash[hash] = name;
    }

    // The preset dialogs as the main window's entries open them, the RDS screen's PI-code
    // generator as its button opens it, and the locator and network dialogs.
    for (const char* name :
         {"dialog_take.png", "dialog_save.png", "dialog_library.png", "dialog_rds_pidgen.png",
          "dialog_locator.png", "dialog_network_setup.png", "dialog_network_interfaces.png",
          "dialog_choose_skin.png", "dialog_lbn_loader.png", "dialog_login_password.png",
          "dialog_password_change.png", "dialog_password_keypad.png",
          "dialog_alarm_thresholds.png"}) {
        const QImage img(QDir(shots).filePath(name));
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_GE(img.width(), 300) << name;
        EXPECT_GT(colour_count(img), 8) << name << " looks blank";
    }

    // The skin log names every object a screen looked for and did not find; the configured
    // packed skin and the compact skin load, so nothing falls back either.
    const QByteArray log = n8test::read_file(QDir(tmp.filePath("data")).filePath("skinfile.log"));
    for (const QByteArray& line : log.split('\n'))
        EXPECT_FALSE(line.startsWith("ERROR") || line.startsWith("WARNING")) << line.constData();
}

} // namespace
