// The built-in skin compiled into the program: the same default skin as the staged folder,
// read from the resources with its entity files and sharp 2x images.

#include "tcApWidget.h"
#include "tcBench.h"
#include "tcGuiImage.h"
#include "tcGuiMeter.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#ifndef N8REMOTE_PATH
#error "N8REMOTE_PATH names the built program"
#endif

namespace {

bool load_clean(tcBench& bench, const QString& path) {
    bench.set_log_path(QString());
    bench.set_skin_path(path);
    if (bench.load() != 0)
        return false;
    for (const QString& line : bench.messages()) {
        if (line.startsWith(QLatin1String("ERROR")) || line.startsWith(QLatin1String("WARNING"))) {
            ADD_FAILURE() << path.toStdString() << ": " << line.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace

TEST(BuiltinSkin, MatchesTheInstalledDefaultFolder) {
    Q_INIT_RESOURCE(n8app);
    tcGuiMeter::set_max_chans(31);
    tcBench builtin, folder;
    ASSERT_TRUE(load_clean(builtin, QString::fromLatin1(tcApWidget::BUILTIN_SKIN)));
    const QString installed =
        QFileInfo(QStringLiteral(N8REMOTE_PATH)).absolutePath() + "/gp_skins/default/skin.xml";
    ASSERT_TRUE(load_clean(folder, installed));

    EXPECT_EQ(builtin.bench_size(), QSize(1280, 800));
    ASSERT_EQ(builtin.objects().size(), folder.objects().size());
    for (size_t i = 0; i < builtin.objects().size(); ++i) {
        EXPECT_EQ(builtin.objects()[i]->name(), folder.objects()[i]->name());
        EXPECT_EQ(builtin.objects()[i]->rect(), folder.objects()[i]->rect());
    }
    // The 2x twin came along: a scaled bench stays sharp (at 1.0 only the plain image is
    // decoded).
    const tcGuiImage* bg = builtin.find_image(QStringLiteral("BKGRND"));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->pixmap().width(), bg->section_size().width());
    builtin.set_scale(1.5, 1.5);
    EXPECT_EQ(bg->pixmap().width(), 2 * bg->section_size().width());
}
