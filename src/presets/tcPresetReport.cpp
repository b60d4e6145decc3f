/*
 * Turns preset records into text for a table view, a comparison, a CSV file and a printout. The
 * view, the CSV and the printout take their strings from texts(), which formats one parameter by
 * its type, so a change there shows in all three. The comparison works on the raw values instead
 * and uses text for display only. Without guru, secret parameters and the global record are left
 * out; with it, both appear along with ranges and defaults. Nothing is kept between calls.
 */
#include "tcPresetReport.h"

#include "tcParamTable.h"
#include "tcPresetText.h"
#include "tcSettings.h"

namespace {
QString summary_name(const tsPresetSummary& s) {
    // Room for the longest name and its terminator.
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name);
}

// A CSV field holding the separator or a quote is quoted, so every line keeps its fields.
QString csv_field(const QString& text) {
    if (!text.contains(',') && !text.contains('"'))
        return text;
    QString quoted = text;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// "%-Ns" (left) or "%Ns" (right): padded to width, never cut.
QByteArray pad(const QString& a, int width, bool left) {
    const QByteArray b = a.toUtf8();
    if (b.size() >= width)
        return b;
    return left ? b + QByteArray(width - b.size(), ' ') : QByteArray(width - b.size(), ' ') + b;
}
} // namespace

// Gives each number in two forms. The plain fields are ten wide, to line up in the CSV and the
// printout; the view_ fields are for table cells.
tcPresetReport::tsParamTexts tcPresetReport::texts(const tcParamRecord& rec, uint16_t id) {
    tsParamTexts t;
    const tcParamTable& table = rec.table();
    t.id = id;
    t.type = table.type(id);
    t.name = QString::fromUtf8(rec.table_name(id));
    t.value_text = QString::fromUtf8(rec.current_text(id).c_str());
    t.type_word = QString::fromLatin1(param_type_word(t.type));
    t.follow = tcPresetText::follow_text(table.follow_groups(id));
    t.secret = table.is_secret(id);
    switch (t.type) {
    case PARAM_TYPE_FLOAT:
        t.type_letter = 'F';
        // -12.5 becomes "-12.50" with four spaces before it. The view uses these padded texts as
        // well, unlike for integers.
        t.min = QString::asprintf("%10.2f", double(rec.float_min(id)));
        t.max = QString::asprintf("%10.2f", double(rec.float_max(id)));
        t.def = QString::asprintf("%10.2f", double(rec.float_default(id)));
        t.value = QString::asprintf("%10.2f", double(rec.float_value(id)));
        t.view_min = t.min;
        t.view_max = t.max;
        t.view_def = t.def;
        break;
    case PARAM_TYPE_INT:
        t.type_letter = 'I';
        t.min = QString::asprintf("%10d", int(rec.int_min(id)));
        t.max = QString::asprintf("%10d", int(rec.int_max(id)));
        t.def = QString::asprintf("%10d", int(rec.int_default(id)));
        t.value = QString::asprintf("%10d", int(rec.int_value(id)));
        // Without padding: 20 is "20" here and has eight leading spaces in t.min.
        t.view_min = QString::asprintf("%d", int(rec.int_min(id)));
        t.view_max = QString::asprintf("%d", int(rec.int_max(id)));
        t.view_def = QString::asprintf("%d", int(rec.int_default(id)));
        break;
    case PARAM_TYPE_BOOL:
        t.type_letter = 'B';
        // A switch has no range, so dashes fill the places. Its default is capitalised for the
        // files and in small letters for the view.
        t.min = t.max = t.view_min = t.view_max = "--";
        t.def = rec.bool_default(id) ? "True" : "False";
        t.value = rec.bool_value(id) ? "True" : "False";
        t.view_def = rec.bool_default(id) ? "true" : "false";
        break;
    // For any other type the name, the id and the value text are still set, while the range fields
    // keep their initial state.
    default:
        break;
    }
    return t;
}

// The order must follow the COL_ indexes by which view_rows fills its cells. The short form is the
// start of the long one, so both share the first two columns.
QStringList tcPresetReport::view_headers(bool guru) {
    if (!guru)
        return {"Setting", "Value"};
    return {"Setting", "Value",   "Ord",        "ID",     "Type",   "Min",
            "Max",     "Default", "Follow I/O", "Secret", "Tweeker"};
}

// Summary rows come first, then the preset's parameters in table order, then the globals. Pass no
// summary or no globals to leave out that part.
QVector<QStringList> tcPresetReport::view_rows(const tcSettings& rec,
                                               const tsPresetSummary* summary,
                                               const tcParamRecord* globals, bool guru) {
    QVector<QStringList> rows;
    const int columns = guru ? COL_COUNT : 2;
    auto row = [columns](const QString& setting, const QString& value, int ord) {
        QStringList r;
        // Every cell is created empty first, so that the columns can be set by index below.
        for (int c = 0; c < columns; ++c)
            r << QString();
        r[COL_SETTING] = setting;
        r[COL_VALUE] = value;
        // Keeps the write inside the row when it has just two columns.
        if (columns > COL_ORD)
            r[COL_ORD] = QString::number(ord);
        return r;
    };
    if (summary) {
        rows << row("Name", summary_name(*summary), 1);
        rows << row("Num IDs", QString::asprintf("%d", int(summary->normal_count)), 2);
        rows << row("CRC", QString::asprintf("%08X", summary->normal_crc), 3);
    }
    // 1 to 3 belong to the summary rows. Parameters start at 4 even without a summary, so their
    // numbers do not depend on it.
    int ord = 4;
    auto add = [&](const tcParamRecord& r, uint16_t id, bool global) {
        const tsParamTexts t = texts(r, id);
        QStringList out = row((global ? "g:" : "") + t.name, t.value_text, ord++);
        if (guru) {
            out[COL_ID] = QString::asprintf("%x", unsigned(id));
            out[COL_TYPE] = t.type_word;
            out[COL_MIN] = t.view_min;
            out[COL_MAX] = t.view_max;
            out[COL_DEFAULT] = t.view_def;
            // Global rows leave these two cells blank.
            if (!global) {
                out[COL_FOLLOW] = t.follow;
                out[COL_SECRET] = t.secret ? "TRUE" : "false";
            }
        }
        rows << out;
    };
    const tcParamTable& table = rec.table();
    for (uint32_t i = 0; i < table.count(); ++i) {
        const PARAM_DEF& def = table.row(i);
        if (guru || !table.is_secret(def.id))
            add(rec, def.id, false);
    }
    if (guru && globals) {
        for (uint32_t i = 0; i < globals->table().count(); ++i)
            add(*globals, globals->table().row(i).id, true);
    }
    return rows;
}

// Walks the ids of the left record's table and reads the right record by the same ids, so both
// records must be built on the same table.
QVector<tcPresetReport::tsDiffRow> tcPresetReport::diff_rows(const tcSettings& left,
                                                             const tsPresetSummary& ls,
                                                             const tcSettings& right,
                                                             const tsPresetSummary& rs, bool guru) {
    QVector<tsDiffRow> rows;
    rows << tsDiffRow{"Name", summary_name(ls), summary_name(rs),
                      summary_name(ls) != summary_name(rs)};
    rows << tsDiffRow{"Num Parameters", QString::asprintf("%d", int(ls.normal_count)),
                      QString::asprintf("%d", int(rs.normal_count)),
                      ls.normal_count != rs.normal_count};
    rows << tsDiffRow{"CRC", QString::asprintf("%08X", ls.normal_crc),
                      QString::asprintf("%08X", rs.normal_crc), ls.normal_crc != rs.normal_crc};
    const tcParamTable& table = left.table();
    for (uint32_t i = 0; i < table.count(); ++i) {
        const uint16_t id = table.row(i).id;
        if (!guru && table.is_secret(id))
            continue;
        bool differs = false;
        switch (table.type(id)) {
        case PARAM_TYPE_FLOAT:
            // Compared exactly, not as shown: two values that both print as 0.50 can still be
            // marked as different.
            differs = left.float_value(id) != right.float_value(id);
            break;
        case PARAM_TYPE_INT:
            differs = left.int_value(id) != right.int_value(id);
            break;
        case PARAM_TYPE_BOOL:
            differs = left.bool_value(id) != right.bool_value(id);
            break;
        // A type not handled above is listed but not marked as different.
        default:
            break;
        }
        rows << tsDiffRow{QString::fromUtf8(left.table_name(id)),
                          QString::fromUtf8(left.current_text(id).c_str()),
                          QString::fromUtf8(right.current_text(id).c_str()), differs};
    }
    return rows;
}

// Each tab uses up one stop, even when the text is already past it; in that case no space is
// added. With a stop at 5, "ab", a tab and "c" give "ab", three spaces and "c". Tabs after the
// last stop vanish.
QString tcPresetReport::expand_tabs(const QString& text, const QVector<int>& stops) {
    QString out;
    int next = 0;
    for (const QChar c : text) {
        if (c != '\t') {
            out += c;
            continue;
        }
        if (next < stops.size()) {
            const int col = stops[next++];
            if (out.size() < col)
                out += QString(col - out.size(), ' ');
        }
    }
    return out;
}

// The marker and a space put the label at column 3. The empty third field uses up the stop at 30,
// so the left value starts at 37 and the right one at 50. A left value of 13 or more characters
// runs straight into the right one.
QString tcPresetReport::diff_line(const tsDiffRow& row) {
    const QString line =
        QString("%1 %2\t%3\t%4\t%5")
            .arg(row.differs ? "**" : "  ", row.label, QString(), row.left, row.right);
    return expand_tabs(line, {30, 37, 50});
}

QByteArray tcPresetReport::csv(const tcSettings& rec, const tcParamRecord* globals, bool guru) {
    QByteArray out;
    const tcParamTable& table = rec.table();
    if (!guru) {
        out += "Sequence, Name, Value\n";
        // Counts the lines written, not the table rows, so skipped secret parameters leave no gap
        // in the sequence.
        int n = 1;
        for (uint32_t i = 0; i < table.count(); ++i) {
            const uint16_t id = table.row(i).id;
            if (table.is_secret(id))
                continue;
            const tsParamTexts t = texts(rec, id);
            out += QString::asprintf("%-3d,   ", n++).toUtf8();
            out += pad(csv_field(t.name), 25, true);
            out += ",    ";
            out += pad(csv_field(t.value_text), 8, false);
            out += '\n';
        }
        return out;
    }
    out += "Scope, Sequence, ID, Type, Min, Max, Default, Value, ValueText, Follow I/O, Secret, "
           "Name, ID Name\n";
    // The precision also cuts at ten characters, unlike pad: 12345678.90 comes out as 12345678.9.
    // The order is min, max, default, value, as in the heading.
    auto numbers = [](const tsParamTexts& t) {
        return QString::asprintf("%10.10s,%10.10s,%10.10s,%10.10s", t.min.toUtf8().constData(),
                                 t.max.toUtf8().constData(), t.def.toUtf8().constData(),
                                 t.value.toUtf8().constData())
            .toUtf8();
    };
    if (globals) {
        // Globals and preset parameters are numbered apart, each from 1; the scope in the first
        // field tells them apart.
        int n = 1;
        for (uint32_t i = 0; i < globals->table().count(); ++i) {
            const tsParamTexts t = texts(*globals, globals->table().row(i).id);
            out += QString::asprintf("global,%-3d,0x%04x,%-5s,", n++, unsigned(t.id),
                                     t.type_word.toUtf8().constData())
                       .toUtf8();
            out += numbers(t);
            // The three commas leave Follow I/O and Secret empty, so the name stays under its
            // heading. The comma at the line's end does the same for ID Name.
            out += ',' + pad(csv_field(t.value_text), 10, true) + ",,,";
            out += pad(csv_field(t.name), 20, true) + ",\n";
        }
    }
    int n = 1;
    for (uint32_t i = 0; i < table.count(); ++i) {
        const tsParamTexts t = texts(rec, table.row(i).id);
        out += QString::asprintf("preset,%-3d,0x%04x,%-5s,", n++, unsigned(t.id),
                                 t.type_word.toUtf8().constData())
                   .toUtf8();
        out += numbers(t);
        out += ',' + pad(csv_field(t.value_text), 10, true) + ',';
        out += pad(csv_field(t.follow), 5, true) + ',';
        out += pad(t.secret ? "true" : "false", 5, true) + ',';
        out += pad(csv_field(t.name), 20, true) + ",\n";
    }
    return out;
}

QStringList tcPresetReport::print_lines(const tcSettings& rec, const tcParamRecord* globals,
                                        bool guru) {
    QStringList out;
    // Shared by both scopes so that their lines align. Id 18 of an integer starts as "(0012)-I:".
    auto bracket = [](const tsParamTexts& t) {
        return QString::asprintf("(%04x)-%c: [%10.10s, %10.10s, %10.10s: %10.10s] %-10s",
                                 unsigned(t.id), t.type_letter, t.min.toUtf8().constData(),
                                 t.max.toUtf8().constData(), t.def.toUtf8().constData(),
                                 t.value.toUtf8().constData(), t.value_text.toUtf8().constData());
    };
    if (guru && globals) {
        int n = 1;
        for (uint32_t i = 0; i < globals->table().count(); ++i) {
            const tsParamTexts t = texts(*globals, globals->table().row(i).id);
            out << QString::asprintf("G: %-3d ", n++) + bracket(t) + " " + t.name;
        }
    }
    const tcParamTable& table = rec.table();
    int n = 1;
    for (uint32_t i = 0; i < table.count(); ++i) {
        const uint16_t id = table.row(i).id;
        if (!guru && table.is_secret(id))
            continue;
        const tsParamTexts t = texts(rec, id);
        if (guru) {
            // An empty follow text still takes one blank, because of the minimum width of 1.
            out << QString::asprintf("p: %-3d ", n++) + bracket(t) +
                       QString::asprintf(" fs: %-1s%-1s ", t.follow.toUtf8().constData(),
                                         t.secret ? "true" : "false") +
                       t.name;
        } else {
            // Long names and values are not cut here; they push the rest of the line to the right.
            out << QString::asprintf("%-3d:   %-25s    %8s", n++, t.name.toUtf8().constData(),
                                     t.value_text.toUtf8().constData());
        }
    }
    return out;
}
