// sgmapc <map.xml> <out.bin>: enciphers a readable settings-to-GUI map with the map key and
// loads the result back, so that a broken map fails the build instead of the app.
#include "tcParamTable.h"
#include "tcPrintHooks.h"
#include "tcRc4.h"
#include "tcSgMaps.h"
#include "tcXmlData2.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {
// Why a link of the map cannot work with the parameter table, or null when it can.
const char* link_fault(const tsSgAdj& link) {
    // Links are checked against the preset table, so an id that exists only elsewhere counts as a
    // fault.
    const PARAM_DEF* row = tcParamTable::presets().find(link.id);
    if (!row)
        return "not a preset parameter (unknown sid name?)";
    switch (link.mode) {
    case SGADJ_RELATIVE:
    case SGADJ_ABSOLUTE:
        if (row->type != PARAM_TYPE_FLOAT)
            return "relative and absolute links move float parameters only";
        // Only absolute links are held to the range, ends included: with a range of -10 to 10, a
        // value of 10 passes and 10.5 fails. Values of relative links are not checked.
        if (link.mode == SGADJ_ABSOLUTE) {
            for (float v : link.values) {
                if (v < row->float_min || v > row->float_max)
                    return "an absolute value lies outside the parameter's range";
            }
        }
        return nullptr;
    case SGADJ_BOOLEAN:
        return row->type == PARAM_TYPE_BOOL ? nullptr : "boolean links move bool parameters only";
    default:
        return "unknown link type";
    }
}
} // namespace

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
    // RC4 XORs the data with a key stream, so the same transform enciphers and deciphers, in place
    // and without changing the length.
    tcRc4 rc4(tcSgMaps::DEFAULT_KEY, tcSgMaps::KEY_LEN);
    rc4.transform(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    if (tcXmlData2::write_file(out, bytes) != 0) {
        std::fprintf(stderr, "sgmapc: cannot write %s\n", argv[2]);
        return 1;
    }

    // Loads the file just written rather than the bytes in memory, so the check covers the cipher
    // and the write as well as the XML.
    tcSgMaps check(out, QString());
    if (check.load_map() != 0) {
        std::fprintf(stderr, "sgmapc: %s does not load: %s\n", argv[1], check.last_error().c_str());
        QFile::remove(out);
        return 1;
    }
    int defined = 0;
    // Tweekers are numbered from 1. One with neither title nor links counts as undefined and is
    // left out of the printed total.
    for (int n = 1; n <= tcSgMaps::NUM_TWEEKERS; ++n) {
        const tsSgMap* t = check.tweeker(0, n);
        if (!t->title.empty() || !t->links.empty())
            ++defined;
        for (const tsSgAdj& link : t->links) {
            const char* why = link_fault(link);
            if (why) {
                std::fprintf(stderr, "sgmapc: tweeker %d, link to 0x%04X: %s\n", n,
                             unsigned(link.id), why);
                // The output is removed on a fault, so that a later build step cannot pick up a
                // rejected map; the exit status 1 stops the build.
                QFile::remove(out);
                return 1;
            }
        }
    }
    std::printf("sgmapc: %s: map version %d, %d tweekers\n", qPrintable(QFileInfo(out).fileName()),
                int(check.map_version()), defined);
    return 0;
}
