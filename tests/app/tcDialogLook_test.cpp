// The application's dialogs as the real program renders them for --screenshots, at GUI size
// 1.0 and 1.5 with both skins: every picture exists and grows with the GUI size, every text
// region the program lists is legible against its background on the rendered pixels (at least
// 4.5:1), and the console names no source files.

#include "tcSimServer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background is the commonest colour of the region; the text is where the region stands
// out most from it. Antialiased glyphs reach their full colour in only a few pixels, so the
// measure is the contrast of the few most distinct pixels (never a single stray one).
struct tsRegionContrast {
    double ratio = 0.0;
    QRgb bg = 0, fg = 0;
};
tsRegionContrast region_contrast(const QImage& img, const QRect& r) {
    QHash<QRgb, int> count;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            ++count[img.pixel(x, y) | 0xFF000000u];
    tsRegionContrast out;
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            out.bg = it.key();
        }
    }
    std::vector<std::pair<double, QRgb>> by_contrast;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        by_contrast.emplace_back(contrast(out.bg, it.key()), it.key());
    std::sort(by_contrast.begin(), by_contrast.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    const int wanted = std::max(3, in.width() * in.height() / 2000);
    int seen = 0;
    for (const auto& [c, colour] : by_contrast) {
        out.ratio = c;
        out.fg = colour;
        seen += count.value(colour);
        if (seen >= wanted)
            break;
    }
    return out;
}

TEST(DialogLook, ContrastMeasureTellsDarkOnGreenFromLightOnDark) {
    // A row as it looked selected: dark text on the green bar, and the same text light on the
    // recess of the lists.
    for (const auto& [bg, fg, legible] :
         {std::make_tuple(QColor(0x00, 0x80, 0x00), QColor(Qt::black), false),
          std::make_tuple(QColor(0xC0, 0xC0, 0xC0), QColor(0xC0, 0x00, 0x00), false),
          std::make_tuple(QColor(0x10, 0x12, 0x15), QColor(0xD8, 0xDC, 0xE2), true)}) {
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(bg);
        for (int x = 10; x < 50; x += 3)
            for (int y = 5; y < 15; ++y)
                img.setPixelColor(x, y, fg);
        EXPECT_EQ(region_contrast(img, img.rect()).ratio >= 4.5, legible)
            << bg.name().toStdString();
    }
}

struct tsLookSkin {
    const char* name;
    QStringList args;
};
void PrintTo(const tsLookSkin& s, std::ostream* os) {
    *os << s.name;
}

class DialogLook : public ::testing::TestWithParam<tsLookSkin> {};

INSTANTIATE_TEST_SUITE_P(Skins, DialogLook,
                         ::testing::Values(tsLookSkin{"configured", {}},
                                           tsLookSkin{"compact", {"--skin", "compact"}}),
                         [](const ::testing::TestParamInfo<tsLookSkin>& i) {
                             return std::string(i.param.name);
                         });

TEST_P(DialogLook, EveryDialogScalesAndItsTextIsLegible) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.meters_over_tcp = true;
    tcSimServer sim(o);
    ASSERT_EQ(sim.start(), 0) << sim.error();

    const QString shots = tmp.filePath("shots");
    QProcess app;
    app.setWorkingDirectory(tmp.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QT_MESSAGE_PATTERN");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(N8REMOTE_PATH,
              QStringList{"-data", tmp.filePath("data"), "-nic", "127.0.0.1", "-devname",
                          "Simulator", "-devip", "127.0.0.1", "--coproc-port",
                          QString::number(sim.port()), "--screenshots", shots, "--wait-online",
                          "--dialogs-only"} +
                  GetParam().args);
    ASSERT_TRUE(app.waitForStarted(10000));
    const bool finished = app.waitForFinished(60000);
    const QByteArray output = app.readAll();
    sim.stop();
    ASSERT_TRUE(finished) << "the app did not finish";
    ASSERT_EQ(app.exitCode(), 0) << output.right(3000).constData();

    // The console is for the station engineer: no source file names or paths.
    for (const QByteArray& line : output.split('\n')) {
        EXPECT_FALSE(line.contains(".cpp") || line.contains(".h:") || line.contains("/src/"))
            << line.constData();
    }

    for (const char* name : {"take", "library", "devices", "add_device", "preset_view",
                             "difference", "recorder", "new_folder"}) {
        QSize at_one;
        for (const char* scale : {"s10", "s15"}) {
            const QString base = QDir(shots).filePath(QString("look_%1_%2").arg(name, scale));
            const QImage img(base + ".png");
            ASSERT_FALSE(img.isNull()) << name << " " << scale;
            if (!at_one.isValid()) {
                at_one = img.size();
            } else {
                // Fonts and sizes grow with the GUI size (the area by about 1.5 squared).
                EXPECT_GE(double(img.width()) * img.height(),
                          1.5 * at_one.width() * at_one.height())
                    << name << " keeps its size at 1.5";
            }
            QFile list(base + ".txt");
            ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << name;
            int regions = 0;
            for (const QByteArray& line : list.readAll().split('\n')) {
                const QList<QByteArray> v = line.split(' ');
                if (v.size() != 4)
                    continue;
                const QRect r(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
                const tsRegionContrast c = region_contrast(img, r);
                ++regions;
                EXPECT_GE(c.ratio, 4.5) << name << " " << scale << " text at " << line.constData()
                                        << ": " << QColor(c.fg).name().toStdString() << " on "
                                        << QColor(c.bg).name().toStdString();
            }
            EXPECT_GT(regions, 1) << name << " " << scale << " lists no text";
        }
    }
    // The pictures stay for a look at what failed.
    if (HasFailure()) {
        tmp.setAutoRemove(false);
        ADD_FAILURE() << "pictures kept in " << shots.toStdString();
    }
}

} // namespace
