#pragma once
// The read-only pictures of a preset's values: the rows of the settings view, the rows of a
// difference against another preset, the CSV export and the lines of a printout. No widgets,
// so a command-line tool can print and export the same way.
//
// With the guru option every picture adds the secret parameters, the global parameters and
// the technical columns (id, type, limits, default, follow groups).
//
// Thread contract: any thread; records take their own lock.

#include "tsPresetSummary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class tcParamRecord;
class tcSettings;

class tcPresetReport {
public:
    // Settings view columns (the first two only without the guru option).
    enum teColumn {
        COL_SETTING,
        COL_VALUE,
        COL_ORD,
        COL_ID,
        COL_TYPE,
        COL_MIN,
        COL_MAX,
        COL_DEFAULT,
        COL_FOLLOW,
        COL_SECRET,
        COL_TWEEKER,
        COL_COUNT
    };
    static QStringList view_headers(bool guru);
    // One text per column of view_headers(guru), in "Ord" order. summary and globals may be
    // null (no summary rows; no global rows).
    static QVector<QStringList> view_rows(const tcSettings& rec, const tsPresetSummary* summary,
                                          const tcParamRecord* globals, bool guru);

    struct tsDiffRow {
        QString label, left, right;
        bool differs = false;
    };
    static QVector<tsDiffRow> diff_rows(const tcSettings& left, const tsPresetSummary& left_summary,
                                        const tcSettings& right,
                                        const tsPresetSummary& right_summary, bool guru);
    // The printed line of a difference row: "**" marks a differing one; the columns are
    // padded to 30, 37 and 50.
    static QString diff_line(const tsDiffRow& row);
    // Tabs expanded with spaces to the given columns; a column already passed adds nothing.
    static QString expand_tabs(const QString& text, const QVector<int>& stops);

    // The CSV file's bytes.
    static QByteArray csv(const tcSettings& rec, const tcParamRecord* globals, bool guru);
    // The lines of a printout (without the page header).
    static QStringList print_lines(const tcSettings& rec, const tcParamRecord* globals, bool guru);

    // One parameter's texts in the CSV and printout formats, and in the view's.
    struct tsParamTexts {
        uint16_t id = 0;
        int type = 0;
        QString name, value_text, type_word, follow;
        char type_letter = '?';
        bool secret = false;
        QString min, max, def, value;         // CSV and printouts
        QString view_min, view_max, view_def; // the view
    };
    static tsParamTexts texts(const tcParamRecord& rec, uint16_t id);
};
