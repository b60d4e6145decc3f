// sgmapc <map.xml> <out.bin>: enciphers a readable settings-to-GUI map with the map key and
// loads the result back, so that a broken map fails the build instead of the app.
#include "tcPrintHooks.h"
#include "tcRc4.h"
#include "tcSgMaps.h"
#include "tcXmlData2.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sgmapc <map.xml> <out.bin>\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QByteArray bytes;
    if (tcXmlData2::read_file(in, bytes) != 0) {
        std::fprintf(stderr, "sgmapc: cannot read %s\n", argv[1]);
        return 1;
    }
    tcRc4 rc4(tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
    rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    if (tcXmlData2::write_file(out, bytes) != 0) {
        std::fprintf(stderr, "sgmapc: cannot write %s\n", argv[2]);
        return 1;
    }

    tcSgMaps check(out, QString());
    if (check.load_map() != 0) {
        std::fprintf(stderr, "sgmapc: %s does not load: %s\n", argv[1], check.last_error().c_str());
        QFile::remove(out);
        return 1;
    }
    int defined = 0;
    for (int n = 1; n <= tcSgMaps::NUM_TWEEKERS; ++n) {
        const tsSgMap* t = check.tweeker(0, n);
        if (!t->title.empty() || !t->links.empty())
            ++defined;
        for (const tsSgAdj& link : t->links) {
            if (link.id == 0 || link.mode == SGADJ_NONE) {
                std::fprintf(stderr,
                             "sgmapc: tweeker %d has a link to an unknown name or of "
                             "an unknown type\n",
                             n);
                QFile::remove(out);
                return 1;
            }
        }
    }
    std::printf("sgmapc: %s: map version %d, %d tweekers\n", qPrintable(QFileInfo(out).fileName()),
                int(check.map_version()), defined);
    return 0;
}
