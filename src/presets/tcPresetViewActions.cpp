/*
 * Gathers presets from processor slots, files or the running settings and shows, compares, prints
 * or exports them. slot_items, file_items and live_item each produce a tsItem that owns its record
 * through a shared pointer, next to the matching summary. The show functions open modal dialogs on
 * such records, while print and write_csv take their text from tcPresetReport. The outputs share
 * the guru option from m_ctx, and the sample functions build the same dialogs for pictures.
 */
#include "tcPresetViewActions.h"

#include "CPresetsViewDlg.h"
#include "tcApIface.h"
#include "tcApIfaceHost.h"
#include "tcGlobals.h"
#include "tcLiveSettings.h"
#include "tcPresetActions.h"
#include "tcPresetFile.h"
#include "tcPresetFileDlg.h"
#include "tcPresetGrabber.h"
#include "tcPresetLinePrinter.h"
#include "tcPresetReport.h"
#include "tcPresetText.h"
#include "tcPresetsDiffDlg.h"
#include "tcTouchy.h"
#include "tcWaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

namespace {
QString name_of(const tsPresetSummary& s) {
    char name[tsPresetSummary::NAME_LEN + 1];
    s.name_text(name);
    return QString::fromLatin1(name);
}
} // namespace

// Null without a host; the report then leaves out the global rows.
const tcParamRecord* tcPresetViewActions::globals() const {
    return m_ctx.host ? m_ctx.host->globals_record() : nullptr;
}

// Downloads the valid slots in the order of which. Slots that are out of range, empty or fail to
// transfer are dropped without a message here, so the result can be shorter than which and must
// not be matched to it by index.
std::vector<tcPresetViewActions::tsItem>
tcPresetViewActions::slot_items(QWidget* list, const QVector<int>& which) const {
    std::vector<tsItem> out;
    for (int slot : which) {
        if (!m_ctx.host || !m_ctx.transfer || slot < 0 || slot >= tsPresetSummary::NUM_SLOTS)
            continue;
        const tsPresetSummary s = m_ctx.host->preset_summary(slot);
        // Fetched again for each slot, so a link lost since the last transfer is noticed.
        tcApIface* iface = m_ctx.link();
        if (!s.valid || !iface)
            continue;
        tsItem item;
        item.rec = std::make_shared<SETTINGS>();
        const tcWaitCursor cursor(list);
        if (m_ctx.transfer->grabber().grab_preset(iface, list, uint8_t(slot), item.rec.get()) !=
            XFER_OK)
            continue;
        item.summary = s;
        item.title = name_of(s) + tcPresetText::EXTENSION;
        item.caption = name_of(s);
        out.push_back(std::move(item));
    }
    return out;
}

// Reads the files in the order of paths. One that fails gets its own warning and is left out, and
// the remaining ones are still read.
std::vector<tcPresetViewActions::tsItem>
tcPresetViewActions::file_items(QWidget* parent, const QStringList& paths) const {
    std::vector<tsItem> out;
    const QByteArray key =
        m_ctx.preset_key.isEmpty() ? tcPresetFile::default_key() : m_ctx.preset_key;
    QString pset = m_ctx.pset_dir.isEmpty() ? QFileInfo(m_ctx.fav_dir).path() : m_ctx.pset_dir;
    for (const QString& path : paths) {
        tsItem item;
        item.rec = std::make_shared<SETTINGS>();
        const int status = tcPresetFile::read_preset(path, *item.rec, item.summary, key);
        if (status != tcPresetFile::READ_OK) {
            QFile f(path);
            // Tells a file that can't be opened, shown as "Unknown Error", from one that opens and
            // gets the text for its status.
            const bool readable = f.open(QIODevice::ReadOnly);
            touchy_warning(parent, "Error",
                           QString("Error taking preset:\n%1")
                               .arg(readable ? tcPresetActions::load_error_text(status)
                                             : QString("Unknown Error")));
            continue;
        }
        // With pset "/data/pset", the path "/data/pset/favorites/a.solvanen8" gets the title
        // "/favorites/a.solvanen8"; a file elsewhere keeps its full path.
        item.title = path.startsWith(pset) ? path.mid(pset.size()) : path;
        item.caption = QFileInfo(path).completeBaseName();
        out.push_back(std::move(item));
    }
    return out;
}

void tcPresetViewActions::show_view(QWidget* parent, const tsItem& item) const {
    CPresetsViewDlg dlg(*item.rec, &item.summary, globals(), m_ctx.guru, parent);
    dlg.exec();
}

void tcPresetViewActions::show_live(QWidget* parent) const {
    tcLiveSettings* live = m_ctx.host ? m_ctx.host->live_settings() : nullptr;
    if (!live)
        return;
    CPresetsViewDlg dlg(*live->settings(0), nullptr, globals(), m_ctx.guru, parent);
    dlg.exec();
}

// Copies the running settings into a record of its own, so the CRCs belong to exactly the copied
// values even if the live ones change meanwhile. Without live settings the item holds a
// default-constructed record and the CRCs of that.
tcPresetViewActions::tsItem tcPresetViewActions::live_item() const {
    tsItem item;
    item.rec = std::make_shared<SETTINGS>();
    tcLiveSettings* live = m_ctx.host ? m_ctx.host->live_settings() : nullptr;
    if (live)
        item.rec->assign(*live->settings(0));
    const tsSettingsCrcs c = item.rec->crcs();
    item.summary.reset();
    item.summary.normal_crc = c.normal.crc;
    item.summary.normal_count = uint16_t(c.normal.count);
    item.summary.follow_crc = c.follow.crc;
    item.summary.follow_count = int16_t(c.follow.count);
    item.summary.secret_crc = c.secret.crc;
    item.summary.secret_count = int16_t(c.secret.count);
    return item;
}

void tcPresetViewActions::show_diff(QWidget* parent, const tsItem& item,
                                    const QString& right_label) const {
    const tsItem current = live_item();
    tcPresetsDiffDlg dlg({current.rec.get(), current.summary, "Current"},
                         {item.rec.get(), item.summary, right_label}, m_ctx.guru, parent);
    dlg.exec();
}

bool tcPresetViewActions::print(QWidget* parent, const tcSettings& rec,
                                const QString& title) const {
    tcPresetLinePrinter printer;
    if (!printer.begin(tcPresetLinePrinter::HEADER_PRESET, title, parent))
        return false;
    for (const QString& line : tcPresetReport::print_lines(rec, globals(), m_ctx.guru))
        printer.print_line(line);
    printer.end();
    return true;
}

// QSaveFile writes to a temporary file that commit moves to path, so a failed write leaves an
// existing file as it was. It also remembers write errors, so the result of commit covers the
// write above it.
bool tcPresetViewActions::write_csv(const QString& path, const tcSettings& rec) const {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(tcPresetReport::csv(rec, globals(), m_ctx.guru));
    return out.commit();
}

bool tcPresetViewActions::export_csv(QWidget* parent, const tcSettings& rec,
                                     const QString& caption) const {
    const QString pset =
        m_ctx.pset_dir.isEmpty() ? QFileInfo(m_ctx.fav_dir).path() : m_ctx.pset_dir;
    // Passes on the folder that holds pset: "/data" for "/data/pset".
    const QString path =
        tcPresetFileDlg::save_name(parent, caption, QFileInfo(pset).path(), "csv file (*.csv)");
    // false covers both an empty path, where nothing is written, and a failed write.
    return !path.isEmpty() && write_csv(path, rec);
}

std::unique_ptr<QDialog> tcPresetViewActions::sample_view(QWidget* parent) const {
    const tsItem current = live_item();
    return std::make_unique<CPresetsViewDlg>(*current.rec, &current.summary, globals(), m_ctx.guru,
                                             parent);
}

// Without live settings both sides are default records, so no parameter value differs between
// them.
std::unique_ptr<QDialog> tcPresetViewActions::sample_diff(QWidget* parent) const {
    const tsItem current = live_item();
    // The default record against the running one shows what a difference looks like.
    tsItem defaults;
    defaults.rec = std::make_shared<SETTINGS>();
    defaults.summary.set_name("Defaults");
    const tsSettingsCrcs c = defaults.rec->crcs();
    defaults.summary.normal_crc = c.normal.crc;
    defaults.summary.normal_count = uint16_t(c.normal.count);
    // The dialog builds its rows at once; the records need not outlive it.
    return std::make_unique<tcPresetsDiffDlg>(
        tcPresetsDiffDlg::tsSide{current.rec.get(), current.summary, "Current"},
        tcPresetsDiffDlg::tsSide{defaults.rec.get(), defaults.summary, "Favorite"}, m_ctx.guru,
        parent);
}

bool tcPresetViewActions::render_samples(const QString& dir) const {
    bool ok = true;
    const std::pair<std::unique_ptr<QDialog>, const char*> shots[] = {
        {sample_view(), "view_settings.png"}, {sample_diff(), "view_diff.png"}};
    for (const auto& [dlg, name] : shots) {
        dlg->show();
        // Lets pending show and layout events run before grab takes the picture.
        QCoreApplication::processEvents();
        // save stands before ok in the expression, so the second picture is still written when the
        // first one failed.
        ok = dlg->grab().save(QDir(dir).filePath(QLatin1String(name)), "PNG") && ok;
    }
    return ok;
}
