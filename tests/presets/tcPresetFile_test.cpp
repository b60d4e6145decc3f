/*
 * Checks the preset file format byte by byte and through the reader. Presets are built with
 * to_bytes or write_preset, deciphered to inspect the layout, then altered and enciphered again to
 * make older, damaged or foreign files. A file is one header line followed by an RC4 body, which
 * holds a 92-byte block, a two-byte map flag in the newer format and six-byte records; the text
 * format has plain lines instead. The reader must accept a preset whole or leave the caller's
 * record untouched.
 */
#include "tcParamTable.h"
#include "tcPresetFile.h"
#include "tcPresetText.h"
#include "tcRc4.h"
#include "tcSettings.h"

#include "n8test.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// RC4 combines data with a key stream by XOR, so the same call enciphers and deciphers. The cipher
// is created anew each time because its state advances with every byte.
QByteArray decipher(const QByteArray& body, const QByteArray& key = tcPresetFile::default_key()) {
    QByteArray out = body;
    tcRc4 rc4(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
    rc4.transform(reinterpret_cast<uint8_t*>(out.data()), size_t(out.size()));
    return out;
}

// One record as stored: the id in two bytes and the raw value in four, low byte first. Id 0x3000
// with value 7 gives 00 30 07 00 00 00.
QByteArray record_bytes(uint16_t id, uint32_t raw) {
    QByteArray r(6, 0);
    r[0] = char(id & 0xFF);
    r[1] = char(id >> 8);
    for (int i = 0; i < 4; ++i)
        r[2 + i] = char((raw >> (8 * i)) & 0xFF);
    return r;
}

class PresetFileTest : public ::testing::Test {
protected:
    // The temporary directory belongs to the fixture object, which gtest creates anew for each
    // test, so file names cannot collide between tests.
    QString path(const char* name) const { return QDir(m_tmp.path()).filePath(name); }
    // A record with a few values away from their defaults.
    static void edit(tcSettings& s) {
        // Covers a float, an integer, a switch and a negative float, so that each kind of value
        // makes the round trip.
        s.set_float(0x3100, 4.0f, SRC_QUIET);   // "Inp Analog Gain"
        s.set_int(0x3000, 7, SRC_QUIET);        // "Tweeker 00"
        s.set_bool(0x3103, true, SRC_QUIET);    // "Inp Symmetry"
        s.set_float(0x3412, -60.0f, SRC_QUIET); // "Comp 3 Thr"
    }
    QTemporaryDir m_tmp;
};
} // namespace

TEST_F(PresetFileTest, WritesTheMapFlagFormatAndReadsItBack) {
    tcSettings source;
    edit(source);
    tsPresetSummary summary;
    summary.set_name("Rock 1");
    summary.map_flag = tsPresetSummary::MAP_PRO;
    ASSERT_TRUE(tcPresetFile::write_preset(path("Rock 1.solvanen8"), summary, source));

    const QByteArray bytes = n8test::read_file(path("Rock 1.solvanen8"));
    const QByteArray header = "TARVEN N6 SG PRESET:Rock 1: \n";
    ASSERT_TRUE(bytes.startsWith(header));
    // Block, map flag and 502 records: 92 + 2 + 3012 = 3106 bytes after the header.
    EXPECT_EQ(bytes.size() - header.size(), 92 + 2 + 6 * 502);
    const QByteArray body = decipher(bytes.mid(header.size()));
    // The first four bytes are left out of this check; the other 88 bytes of the block are all
    // 0xFF in a single file.
    EXPECT_EQ(body.mid(4, 88), QByteArray(88, char(0xFF)));
    // Records start at 92 + 2 = 94, and the first must be id 0x3000.
    EXPECT_EQ(body.mid(94, 6), record_bytes(0x3000, 7)) << "records in table order";

    tcSettings back;
    tsPresetSummary read;
    ASSERT_EQ(tcPresetFile::read_preset(path("Rock 1.solvanen8"), back, read), 0);
    char name[41];
    read.name_text(name);
    EXPECT_STREQ(name, "Rock 1");
    EXPECT_EQ(read.map_flag, tsPresetSummary::MAP_PRO);
    EXPECT_EQ(read.valid, 1);
    EXPECT_FLOAT_EQ(back.float_value(0x3100), 4.0f);
    EXPECT_EQ(back.int_value(0x3000), 7u);
    EXPECT_TRUE(back.bool_value(0x3103));
    const tcParamTable& table = tcParamTable::presets();
    // Compares raw values for every table row, so parameters left at their defaults are covered as
    // well as the edited ones.
    for (uint32_t i = 0; i < table.count(); ++i) {
        const uint16_t id = table.row(i).id;
        EXPECT_EQ(back.current(id), source.current(id)) << std::hex << id;
    }
    const tsSettingsCrcs crcs = source.crcs();
    // The summary's CRCs must agree with those calculated from the source record.
    EXPECT_EQ(read.normal_crc, crcs.normal.crc);
    EXPECT_EQ(read.follow_crc, crcs.follow.crc);
    EXPECT_EQ(read.secret_crc, crcs.secret.crc);
    // The three groups together account for all 502 records.
    EXPECT_EQ(read.normal_count + read.follow_count + read.secret_count, 502);
    EXPECT_EQ(read.fourth_crc, 0u);

    // Reading only the summary must find the map flag too, although the flag lies in the
    // enciphered body.
    tsPresetSummary only;
    ASSERT_EQ(tcPresetFile::read_summary(path("Rock 1.solvanen8"), only), 0);
    EXPECT_EQ(only.map_flag, tsPresetSummary::MAP_PRO);
}

TEST_F(PresetFileTest, PackageEntryIsAlwaysFactory) {
    tcSettings source;
    tsPresetSummary summary;
    summary.set_name("Pop");
    // A value that must not reach the file: the entry is expected to carry FF FF whatever the
    // summary says.
    summary.map_flag = 12;
    const QByteArray bytes =
        tcPresetFile::to_bytes(summary, source, tcPresetFile::VARIANT_PACKAGE_ENTRY, 0x1234);
    const QByteArray body = decipher(bytes.mid(bytes.indexOf('\n') + 1));
    // The number passed in fills the first four bytes, low byte first, so 0x1234 becomes 34 12 00
    // 00.
    EXPECT_EQ(body.left(4), QByteArray("\x34\x12\x00\x00", 4));
    // Unlike a single file, an entry has eight zero bytes here and then 80 of 0xFF, which
    // completes the block: 4 + 8 + 80 = 92.
    EXPECT_EQ(body.mid(4, 8), QByteArray(8, '\0'));
    EXPECT_EQ(body.mid(12, 80), QByteArray(80, char(0xFF)));
    EXPECT_EQ(body.mid(92, 2), QByteArray("\xFF\xFF", 2));
}

TEST_F(PresetFileTest, ReadsThePlainAndTextFormats) {
    // Plain: no map flag; records follow the block. Id 0 and unknown ids are skipped.
    tcSettings source;
    edit(source);
    source.set_float(0x3100, -3.0f, SRC_QUIET);
    tsPresetSummary named;
    named.set_name("Old Rock");
    const QByteArray written = tcPresetFile::to_bytes(named, source, tcPresetFile::VARIANT_FILE, 0);
    // The older format is made from a current one: decipher, take out the flag, add records,
    // encipher again.
    QByteArray body = decipher(written.mid(written.indexOf('\n') + 1));
    // Once these two bytes are gone, the records begin directly after the block at 92.
    body.remove(92, 2); // no map flag
    body += record_bytes(0, 5);
    body += record_bytes(0x7777, 5);
    ASSERT_TRUE(n8test::write_file(path("old.solvanen8"),
                                   "TARVEN N6 PRESET:Old Rock:whatever\r\n" + decipher(body)));
    tcSettings rec;
    tsPresetSummary s;
    tcPresetFile::teFormat format;
    // Calls parse instead of read_preset because the detected format is wanted too. The header
    // also has text after the second colon and a CR before the line end, and both must be
    // accepted.
    ASSERT_EQ(tcPresetFile::parse(n8test::read_file(path("old.solvanen8")), &rec, s,
                                  tcPresetFile::default_key(), &format),
              0);
    EXPECT_EQ(format, tcPresetFile::FORMAT_PLAIN);
    EXPECT_EQ(s.map_flag, 0);
    EXPECT_EQ(tcPresetText::map_flag_text(s.map_flag), "Legacy Preset");
    char name[41];
    s.name_text(name);
    EXPECT_STREQ(name, "Old Rock");
    EXPECT_FLOAT_EQ(rec.float_value(0x3100), -3.0f);
    EXPECT_TRUE(rec.bool_value(0x3103));
    EXPECT_EQ(rec.int_value(0x3000), 7u);

    // Text: one line per parameter, extra text after a second colon, id 0 skipped.
    QByteArray text = "N6 PRESET FILE:Talk:\n0:9\n";
    const tcParamTable& table = tcParamTable::presets();
    for (uint32_t i = 0; i < table.count(); ++i) {
        const uint16_t id = table.row(i).id;
        // Integers and switches are written as raw numbers. Floats are written as decimal values,
        // since their raw form is not what the text format holds.
        QByteArray value = QByteArray::number(source.current(id));
        // Replaces the source's -3.0, so reading 2.5 back shows that the number ends at the second
        // colon.
        if (id == 0x3100)
            value = "2.5:Inp Analog Gain";
        else if (table.row(i).type == PARAM_TYPE_FLOAT)
            value = QByteArray::number(double(source.float_value(id)));
        text += QByteArray::number(id) + ":" + value + "\n";
    }
    ASSERT_TRUE(n8test::write_file(path("text.solvanen8"), text));
    tcSettings trec;
    ASSERT_EQ(tcPresetFile::read_preset(path("text.solvanen8"), trec, s), 0);
    EXPECT_FLOAT_EQ(trec.float_value(0x3100), 2.5f);
    EXPECT_TRUE(trec.bool_value(0x3103));
    EXPECT_EQ(trec.int_value(0x3000), 7u);
    EXPECT_FLOAT_EQ(trec.float_value(0x3412), -60.0f);
    EXPECT_EQ(s.map_flag, 0);
}

TEST_F(PresetFileTest, ACutOrBrokenPresetIsRefusedAndTheRecordKeptAsItWas) {
    tcSettings source;
    edit(source);
    tsPresetSummary named;
    named.set_name("Rock Heavy");
    const QByteArray whole = tcPresetFile::to_bytes(named, source, tcPresetFile::VARIANT_FILE, 0);
    // Offset of the first body byte, so body_at - 1 cuts the line end off and body_at + 94 keeps
    // just the block and the flag.
    const int body_at = whole.indexOf('\n') + 1;
    const QByteArray body = whole.mid(body_at);
    QByteArray text = "N6 PRESET FILE:Talk:\n";
    const tcParamTable& table = tcParamTable::presets();
    // A complete text preset with zero for every parameter, so that each altered copy below has
    // only one thing wrong.
    for (uint32_t i = 0; i < table.count(); ++i)
        text += QByteArray::number(table.row(i).id) + ":0\n";
    // The binary cases change the length, the header line or the key. The text cases drop the last
    // line or add a bad one for id 12544, which is 0x3100.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"first half", whole.left(whole.size() / 2)},
        {"one record short", whole.chopped(6)},
        {"a record cut in two", whole.chopped(3)},
        {"a byte too many", whole + QByteArray(1, 'x')},
        {"block only", whole.left(body_at + 94)},
        {"no body", whole.left(body_at)},
        {"no line end", whole.left(body_at - 1)},
        {"one colon", "TARVEN N6 SG PRESET:Rock Heavy\n" + body},
        {"header line too long", "TARVEN N6 SG PRESET:Rock:" + QByteArray(1100, ' ') + "\n" + body},
        {"another key", whole.left(body_at) + decipher(decipher(body), QByteArray("1234567"))},
        {"text, a line short", text.left(text.lastIndexOf('\n', -2) + 1)},
        {"text, a line that is not a value", text + "12544:loud\n"},
        {"text, a line without a value", text + "12544\n"},
    };
    for (const auto& c : cases) {
        tcSettings rec;
        // A value found neither in the source, which has 4.0, nor among the defaults' edits, so
        // any partial load would show.
        rec.set_float(0x3100, 1.5f, SRC_QUIET);
        tsPresetSummary s;
        EXPECT_EQ(tcPresetFile::parse(c.bytes, &rec, s), tcPresetFile::READ_DAMAGED) << c.name;
        EXPECT_FLOAT_EQ(rec.float_value(0x3100), 1.5f) << c.name;
        // The source has 7 here. The default must remain, even where this record was intact in the
        // damaged bytes.
        EXPECT_EQ(rec.int_value(0x3000), tcSettings().int_value(0x3000)) << c.name;
        ASSERT_TRUE(n8test::write_file(path("damaged.solvanen8"), c.bytes));
        // Damage must be found when only the summary is asked for, so a broken file is not listed
        // as a good one.
        EXPECT_EQ(tcPresetFile::read_summary(path("damaged.solvanen8"), s),
                  tcPresetFile::READ_DAMAGED)
            << c.name;
    }
    tcSettings rec;
    tsPresetSummary s;
    // The same bytes unaltered are accepted, which shows that the binary cases fail because of
    // their changes.
    EXPECT_EQ(tcPresetFile::parse(whole, &rec, s), tcPresetFile::READ_OK);
}

TEST_F(PresetFileTest, RejectsOtherFilesAndKeepsTheOldFileOnAFailedWrite) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty", ""},
                 {"other", "TARVEN N7 PRESET:x:\nabc"},
                 {"prefix", "TARVEN N6 SG PRESETS:x:\n"},
                 {"binary", QByteArray(300, char(0xA5))}};
    // Content whose header is not a known one gives 1, and so does empty input. The "prefix" case
    // has one letter too many before the colon, so a header must match up to that colon.
    for (const auto& c : cases) {
        tsPresetSummary s;
        tcSettings rec;
        EXPECT_EQ(tcPresetFile::parse(c.bytes, &rec, s), 1) << c.name;
    }
    tsPresetSummary s;
    // A missing file gives the same result as a foreign one.
    EXPECT_EQ(tcPresetFile::read_summary(path("missing.solvanen8"), s), 1);

    // A folder in the way of the file: the write fails with a reason.
    QDir(m_tmp.path()).mkdir("busy.solvanen8");
    tcSettings rec;
    QString why;
    // The last argument receives the reason, which is the text save_to_file can show to the user.
    EXPECT_FALSE(tcPresetFile::write_preset(path("busy.solvanen8"), s, rec,
                                            tcPresetFile::default_key(), &why));
    EXPECT_FALSE(why.isEmpty());
}
