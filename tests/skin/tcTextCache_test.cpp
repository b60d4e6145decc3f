#include "tcTextCache.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// The same text drawn by drawText and from the kept layout must give the same pixels (at the
// bench's fractional scale, the same text within a pixel), and the area the cache reports must hold
// every pixel the text touched.
QImage draw(double scale, const QRect& r, int flags, const QString& text, bool cached,
            tcTextCache* cache, const QRect& clip = QRect()) {
    QImage img(int(320 * scale), int(120 * scale), QImage::Format_ARGB32_Premultiplied);
    // The cached run draws twice, the picture is the second draw: from the kept layout.
    for (int round = cached ? 0 : 1; round < 2; ++round) {
        img.fill(Qt::black);
        QPainter p(&img);
        p.scale(scale, scale);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        if (!clip.isNull())
            p.setClipRect(clip);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::white);
        if (cached)
            cache->draw(p, r, flags, text);
        else
            p.drawText(r, flags, text);
    }
    return img;
}
// Where a picture is lit and how much light it holds.
struct tsInk {
    QRect box;
    long long sum = 0;
};
tsInk ink(const QImage& img) {
    tsInk k;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            if (g == 0)
                continue;
            k.box |= QRect(x, y, 1, 1);
            k.sum += g;
        }
    }
    return k;
}
} // namespace

TEST(TextCache, DrawsWhatDrawTextDrawsAndReportsWhereItDrew) {
    const struct {
        QRect r;
        int flags;
        const char* text;
    } rows[] = {
        {{40, 20, 100, 40}, Qt::AlignCenter | Qt::TextDontClip, "-12"},
        {{40, 20, 200, 30}, Qt::AlignLeft | Qt::AlignTop, "Input gain"},
        {{40, 20, 200, 30}, Qt::AlignRight | Qt::AlignBottom, "+4.5 dB"},
        {{40, 20, 200, 30}, Qt::AlignHCenter | Qt::AlignVCenter, "Stereo Enhancer"},
        {{40, 20, 30, 12}, Qt::AlignLeft | Qt::AlignVCenter, "Too long for its box"}, // clipped
        {{40, 20, 200, 60}, Qt::AlignLeft | Qt::AlignTop, "Two\nlines"},
        {{40, 20, 200, 30}, Qt::AlignLeft | Qt::AlignTop, "A&B"},
        {{260, 60, 4, 4}, Qt::AlignCenter | Qt::TextDontClip, "150"}, // past its box
    };
    for (const double scale : {1.0, 1.5}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.text) + " at " + std::to_string(scale));
            const QString text = QString::fromUtf8(row.text);
            tcTextCache cache;
            const QImage want = draw(scale, row.r, row.flags, text, false, nullptr);
            const QImage got = draw(scale, row.r, row.flags, text, true, &cache);
            if (scale == 1.0) {
                EXPECT_EQ(want, got);
            } else {
                // At a fractional scale the glyphs may land a fraction of a pixel apart.
                const tsInk a = ink(want), b = ink(got);
                EXPECT_LE(qAbs(a.box.left() - b.box.left()), 1);
                EXPECT_LE(qAbs(a.box.top() - b.box.top()), 1);
                EXPECT_LE(qAbs(a.box.width() - b.box.width()), 1);
                EXPECT_LE(qAbs(a.box.height() - b.box.height()), 1);
                EXPECT_LE(qAbs(a.sum - b.sum), a.sum / 50);
            }
            // Every lit pixel lies inside the reported area (none reported: anywhere).
            const QRect b = cache.bounds();
            if (b.isNull())
                continue;
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x) {
                    if (qGray(got.pixel(x, y)) == 0)
                        continue;
                    const QPoint at(int(x / scale), int(y / scale));
                    ASSERT_TRUE(b.contains(at)) << x << "," << y;
                }
            }
        }
    }
}

TEST(TextCache, TextOutsideTheClipIsNotDrawnAndALaterChangeIsShown) {
    tcTextCache cache;
    const QRect r(40, 20, 100, 40);
    const int flags = Qt::AlignCenter;
    // Clipped away: nothing drawn.
    QImage img = draw(1.0, r, flags, QStringLiteral("-20"), true, &cache, QRect(200, 0, 50, 50));
    QImage black(img.size(), img.format());
    black.fill(Qt::black);
    EXPECT_EQ(img, black);
    // A new text in the same box is laid out again.
    const QImage want = draw(1.0, r, flags, QStringLiteral("+8"), false, nullptr);
    EXPECT_EQ(draw(1.0, r, flags, QStringLiteral("+8"), true, &cache), want);
}
