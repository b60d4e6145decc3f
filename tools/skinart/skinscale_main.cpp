// Writes a smaller skin's XML from a larger skin's folder at build time.
//   skinscale LAYOUT SRC_FOLDER DEST_FOLDER
// LAYOUT is the smaller skin's layout file (the scale and the values that do not follow it);
// every *.xml of SRC_FOLDER is written, scaled, into DEST_FOLDER.
#include "tcSkinScale.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: skinscale LAYOUT SRC_FOLDER DEST_FOLDER\n");
        return 2;
    }
    tcSkinScale scale;
    QString why;
    if (!scale.load_layout(QString::fromLocal8Bit(argv[1]), &why) ||
        !scale.scale_folder(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            &why)) {
        std::fprintf(stderr, "skinscale: %s\n", qPrintable(why));
        return 1;
    }
    return 0;
}
