// Draws the default skin's widget images and the fixture skin.
//   skinart --images DIR      every image, as name.png and name@2x.png
//   skinart --fixture DIR     a 1280 x 800 fixture skin (DIR/skin.xml and DIR/images)
//   skinart --layout FILE --images DIR
//                             the images scaled for the smaller skin the layout file describes
#include "tcSkinArt.h"
#include "tcSkinScale.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: skinart [--layout FILE] [--images DIR] [--fixture DIR]\n");
        return 2;
    }
    tcSkinScale layout;
    bool scaled = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString dir = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "--layout") == 0) {
            QString why;
            if (!layout.load_layout(dir, &why)) {
                std::fprintf(stderr, "skinart: %s\n", qPrintable(why));
                return 1;
            }
            scaled = true;
        } else if (std::strcmp(argv[i], "--images") == 0) {
            const QStringList names =
                scaled ? tcSkinArt::write_images(dir, layout.factor(), layout.surface())
                       : tcSkinArt::write_images(dir);
            if (names.isEmpty()) {
                std::fprintf(stderr, "skinart: could not write the images to %s\n", argv[i + 1]);
                return 1;
            }
            std::printf("skinart: %d images in %s\n", int(names.size()), argv[i + 1]);
        } else if (std::strcmp(argv[i], "--fixture") == 0) {
            const int n = tcSkinArt::write_fixture(dir, true);
            if (n < 0) {
                std::fprintf(stderr, "skinart: could not write the fixture to %s\n", argv[i + 1]);
                return 1;
            }
            std::printf("skinart: fixture of %d objects in %s\n", n, argv[i + 1]);
        } else {
            std::fprintf(stderr, "skinart: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
