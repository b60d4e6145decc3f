// The settings view rows, the difference rows, the CSV export and the printout lines of a
// preset, with and without the guru option.

#include "tcGlobals.h"
#include "tcParamTable.h"
#include "tcPresetReport.h"
#include "tcSettings.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// The fields of one CSV line, quotes honoured.
QStringList csv_fields(const QString& line) {
    // Starting with one empty field keeps back() valid from the first character. An empty line
    // therefore gives one empty field, and "a,," gives three.
    QStringList out{QString()};
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == '"') {
            // Inside quotes a doubled quote stands for one literal quote. The extra ++i skips its
            // second half, which would otherwise close the quoting: "a""b",c yields a"b and c.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            out << QString();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Returns the first match in table order, or nullptr when no row matches. The predicate is a plain
// function pointer, so only lambdas without captures can be passed.
const PARAM_DEF* first_of(bool (*pred)(const PARAM_DEF&)) {
    for (const PARAM_DEF& row : tcParamTable::presets()) {
        if (pred(row))
            return &row;
    }
    return nullptr;
}

// Expected sizes are computed from the table, so adding a parameter does not break the tests that
// use this count.
int non_secret_count() {
    int n = 0;
    for (const PARAM_DEF& row : tcParamTable::presets())
        n += row.secret ? 0 : 1;
    return n;
}

TEST(PresetView, WithoutGuruTwoColumnsNoSecretsNoGlobals) {
    SETTINGS rec;
    GLOBALS globals;
    tsPresetSummary s;
    s.set_name("Drive");
    s.normal_count = 321;
    s.normal_crc = 0xBEEF;
    EXPECT_EQ(tcPresetReport::view_headers(false), (QStringList{"Setting", "Value"}));
    // The globals are handed over even though guru is off, so the check for "g:" names below shows
    // that the flag keeps them out, not a missing table.
    const auto rows = tcPresetReport::view_rows(rec, &s, &globals, false);
    ASSERT_EQ(rows.size(), 3 + non_secret_count());
    EXPECT_EQ(rows[0], (QStringList{"Name", "Drive"}));
    EXPECT_EQ(rows[1], (QStringList{"Num IDs", "321"}));
    // The CRC is padded to eight upper-case hex digits, so 0xBEEF reads 0000BEEF.
    EXPECT_EQ(rows[2], (QStringList{"CRC", "0000BEEF"}));
    const PARAM_DEF* secret = first_of([](const PARAM_DEF& r) { return r.secret != 0; });
    // Fatal on purpose, because the loop below dereferences the pointer.
    ASSERT_NE(secret, nullptr);
    for (const QStringList& r : rows) {
        EXPECT_EQ(r.size(), 2);
        EXPECT_NE(r[0], QString::fromUtf8(secret->name));
        EXPECT_FALSE(r[0].startsWith("g:"));
    }
}

TEST(PresetView, WithGuruElevenColumnsSecretsGlobalsAndNumericOrd) {
    SETTINGS rec;
    GLOBALS globals;
    // A null summary drops the Name, Num IDs and CRC rows, which leaves one row per parameter and
    // one per global.
    const auto rows = tcPresetReport::view_rows(rec, nullptr, &globals, true);
    ASSERT_EQ(rows.size(), int(tcParamTable::presets().count() + globals.table().count()));
    EXPECT_EQ(tcPresetReport::view_headers(true).size(), 11);
    EXPECT_EQ(rows[0][tcPresetReport::COL_ORD], "4"); // also without the summary rows
    const PARAM_DEF* b = first_of([](const PARAM_DEF& r) { return r.type == PARAM_TYPE_BOOL; });
    const PARAM_DEF* s = first_of([](const PARAM_DEF& r) { return r.secret != 0; });
    ASSERT_TRUE(b && s);
    // These flags prove that the loop really met both rows. Without them, a view lacking the rows
    // would pass unnoticed.
    bool saw_bool = false, saw_secret = false;
    for (const QStringList& r : rows) {
        ASSERT_EQ(r.size(), 11);
        if (r[0] == QString::fromUtf8(b->name)) {
            saw_bool = true;
            EXPECT_EQ(r[tcPresetReport::COL_MIN], "--");
            EXPECT_EQ(r[tcPresetReport::COL_MAX], "--");
            EXPECT_EQ(r[tcPresetReport::COL_TYPE], "bool");
            EXPECT_TRUE(r[tcPresetReport::COL_DEFAULT] == "true" ||
                        r[tcPresetReport::COL_DEFAULT] == "false");
            // The id is shown in lower-case hex with no prefix or padding, so an id of 0x1A would
            // read "1a".
            EXPECT_EQ(r[tcPresetReport::COL_ID], QString::number(b->id, 16));
        }
        if (r[0] == QString::fromUtf8(s->name)) {
            saw_secret = true;
            EXPECT_EQ(r[tcPresetReport::COL_SECRET], "TRUE");
        }
    }
    EXPECT_TRUE(saw_bool && saw_secret);
    const QStringList& last = rows.back();
    EXPECT_TRUE(last[0].startsWith("g:"));
    // Numbering begins at 4 and runs on through the globals, so the last of n rows carries n + 3;
    // ten rows would end at 13.
    EXPECT_EQ(last[tcPresetReport::COL_ORD], QString::number(rows.size() + 3));
    EXPECT_TRUE(last[tcPresetReport::COL_SECRET].isEmpty());
}

TEST(PresetCsv, WithoutGuruNumbersTheNonSecretParametersWithoutGaps) {
    SETTINGS rec;
    // SkipEmptyParts drops the empty piece after a final line break, which would otherwise count
    // as a line.
    const QStringList lines =
        QString::fromUtf8(tcPresetReport::csv(rec, nullptr, false)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + non_secret_count());
    EXPECT_EQ(lines[0], "Sequence, Name, Value");
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = csv_fields(lines[i]);
        ASSERT_EQ(f.size(), 3) << lines[i].toStdString();
        // The sequence counts exported lines, not table positions, so skipping a secret parameter
        // leaves no hole in it.
        EXPECT_EQ(f[0].trimmed().toInt(), i);
        // The width stays 3 only up to 999; a longer number would widen the field.
        EXPECT_EQ(f[0].size(), 3); // "%-3d"
    }
}

TEST(PresetCsv, WithGuruEveryLineHasTheThirteenFieldsOfTheHeader) {
    SETTINGS rec;
    GLOBALS globals;
    const QStringList lines =
        QString::fromUtf8(tcPresetReport::csv(rec, &globals, true)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(1 + globals.table().count() + tcParamTable::presets().count()));
    EXPECT_EQ(csv_fields(lines[0]).size(), 13);
    const PARAM_DEF* b = first_of([](const PARAM_DEF& r) { return r.type == PARAM_TYPE_BOOL; });
    for (const QString& line : lines) {
        const QStringList f = csv_fields(line);
        ASSERT_EQ(f.size(), 13) << line.toStdString();
        if (f[0] == "global") {
            EXPECT_TRUE(f[9].isEmpty() && f[10].isEmpty()) << line.toStdString();
        }
        if (f[0] == "preset" && f[11].trimmed() == QString::fromUtf8(b->name)) {
            EXPECT_EQ(f[4].trimmed(), "--");
            EXPECT_EQ(f[5].trimmed(), "--");
            // The format both pads and cuts to ten characters, so "--" comes out as eight spaces
            // and two dashes.
            EXPECT_EQ(f[4].size(), 10); // "%10.10s"
            EXPECT_EQ(f[3], "bool ");
        }
    }
    // The globals come straight after the header and each group restarts its numbering at 1. With
    // 5 globals the first preset line would be at index 6.
    EXPECT_TRUE(lines[1].startsWith("global,1  ,0x"));
    EXPECT_TRUE(lines[1 + int(globals.table().count())].startsWith("preset,1  ,0x"));
}

TEST(PresetDiff, OneFloatApartMarksExactlyThatRowAndTheCrc) {
    SETTINGS a, b;
    // The parameter must not be secret, because without guru the comparison lists only the others
    // and the change would have no row to mark.
    const PARAM_DEF* f = first_of([](const PARAM_DEF& r) {
        return r.type == PARAM_TYPE_FLOAT && !r.secret && r.follow == 0;
    });
    ASSERT_NE(f, nullptr);
    // Asks for a value unlike the current one, whatever the default is: 0 becomes 1, anything else
    // becomes 0.
    b.set(f->id, b.current(f->id) == 0 ? 1 : 0, SRC_QUIET);
    // Count and CRC come from the record itself, so the changed value reaches the CRC row. The
    // name keeps its default on both sides, so the Name row must not be marked.
    auto summary_of = [](const SETTINGS& r) {
        tsPresetSummary s;
        const tsSettingsCrcs c = r.crcs();
        s.normal_crc = c.normal.crc;
        s.normal_count = uint16_t(c.normal.count);
        return s;
    };
    const auto rows = tcPresetReport::diff_rows(a, summary_of(a), b, summary_of(b), false);
    QStringList red;
    for (const auto& r : rows) {
        if (r.differs)
            red << r.label;
    }
    EXPECT_EQ(red, (QStringList{"CRC", QString::fromUtf8(f->name)}));
    EXPECT_EQ(rows[1].label, "Num Parameters");
    EXPECT_EQ(rows.size(), 3 + non_secret_count());
}

TEST(PresetDiff, PrintedLinesExpandTabsToTheirColumns) {
    // In the third case the 3-character mark and the 32-character label end at 35, so two spaces
    // reach column 37. The value "1" and twelve more spaces then reach column 50.
    struct tsCase {
        tcPresetReport::tsDiffRow row;
        QString line;
    };
    // Label from column 3, the left value at column 37, the right one at 50.
    const std::vector<tsCase> cases = {
        {{"Name", "Drive", "Night", true},
         QString("** Name").leftJustified(37) + QString("Drive").leftJustified(13) + "Night"},
        {{"CRC", "0000BEEF", "0000BEEF", false},
         QString("   CRC").leftJustified(37) + QString("0000BEEF").leftJustified(13) + "0000BEEF"},
        // A label past column 30 pushes on; its tab adds nothing.
        {{"A very long parameter name here!", "1", "2", true},
         QString("** A very long parameter name here!").leftJustified(37) + "1" + QString(12, ' ') +
             "2"},
    };
    for (const tsCase& c : cases)
        EXPECT_EQ(tcPresetReport::diff_line(c.row).toStdString(), c.line.toStdString());
}

TEST(PresetPrint, LinesWithAndWithoutGuru) {
    SETTINGS rec;
    GLOBALS globals;
    // The globals are passed here too, yet the count must equal the non-secret parameters alone.
    const QStringList plain = tcPresetReport::print_lines(rec, &globals, false);
    ASSERT_EQ(plain.size(), non_secret_count());
    EXPECT_TRUE(plain[0].startsWith("1  :   ")) << plain[0].toStdString();
    const QStringList guru = tcPresetReport::print_lines(rec, &globals, true);
    ASSERT_EQ(guru.size(), int(globals.table().count() + tcParamTable::presets().count()));
    EXPECT_TRUE(guru[0].startsWith("G: 1   (")) << guru[0].toStdString();
    const PARAM_DEF* b = first_of([](const PARAM_DEF& r) { return r.type == PARAM_TYPE_BOOL; });
    // The "^p: " anchor keeps out the lines of globals, which start with "G: ". The id is matched
    // as four lower-case hex digits, so 0x1a would be looked for as (001a).
    const QString bool_line = guru.filter(
        QRegularExpression(QString("^p: .*\\(%1\\)-B: ").arg(b->id, 4, 16, QChar('0'))))[0];
    EXPECT_TRUE(bool_line.contains("[        --,         --, ")) << bool_line.toStdString();
    EXPECT_TRUE(bool_line.endsWith(QString::fromUtf8(b->name)));
}
} // namespace
