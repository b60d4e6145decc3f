// The skin dialogs that later work fills: the default skin has each by name, framed and titled,
// over the screen area, and each paints as a panel with its title strip.

#include "screens_fixture.h"
#include "tcGuiDialog.h"
#include "tcGuiMeter.h"
#include "tcSkinResources.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace screentest;

TEST(SkinDialogs, DefaultSkinHasEveryNamedDialog) {
    QTemporaryDir dir;
    tcGuiMeter::set_max_chans(31);
    tcTestBench bench;
    bench.set_log_path(dir.filePath("skinfile.log"));
    bench.set_skin_path(QStringLiteral(N8_DEFAULT_SKIN));
    ASSERT_EQ(bench.load(), 0);
    const QRect screen_area(136, 64, 800, 480);
    tsScreenContext ctx;
    for (const char* name : {"network", "rds_pidgen", "sched_long", "sched_week", "set_time"}) {
        SCOPED_TRACE(name);
        const tsSkinDialog* d = bench.find_dialog(QString::fromLatin1(name));
        ASSERT_TRUE(d);
        EXPECT_TRUE(screen_area.contains(d->rect));
        EXPECT_TRUE(d->has_border);
        EXPECT_TRUE(d->has_title);
        EXPECT_FALSE(d->title.text.isEmpty());
        EXPECT_GT(d->title.h, 0);

        auto dlg = tcGuiDialog::create(bench, *d, ctx);
        QImage img(bench.bench_size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            dlg->paint_dialog(p, d->rect);
        }
        // Panel, title strip, border and title text: several colours inside, none outside.
        std::set<QRgb> inside;
        for (int y = d->rect.top(); y <= d->rect.bottom(); y += 2) {
            for (int x = d->rect.left(); x <= d->rect.right(); x += 2)
                inside.insert(img.pixel(x, y));
        }
        EXPECT_GT(inside.size(), 3u);
        EXPECT_EQ(img.pixel(d->rect.left() - 2, d->rect.top() - 2), QColor(Qt::transparent).rgba());
    }
}
