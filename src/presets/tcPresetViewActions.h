#pragma once
// The "View" submenu of the preset library: the settings view, the live settings, the
// difference against the running settings, the printout and the CSV export of each selected
// slot or file.
//
// Thread contract: GUI thread. Grabs wait in a local event loop (see tcPresetGrabber).

#include "tcSettings.h"
#include "tsPresetContext.h"
#include "tsPresetSummary.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

class tcPresetViewActions {
public:
    // One preset to look at.
    struct tsItem {
        std::shared_ptr<SETTINGS> rec;
        tsPresetSummary summary;
        QString title;   // of a printout
        QString caption; // of the CSV save dialog
    };

    explicit tcPresetViewActions(const tsPresetContext& ctx) : m_ctx(ctx) {}

    // The valid slots of which whose grab succeeds (the others are skipped silently).
    std::vector<tsItem> slot_items(QWidget* list, const QVector<int>& which) const;
    // The files of paths; one that cannot be read is told and skipped.
    std::vector<tsItem> file_items(QWidget* parent, const QStringList& paths) const;

    void show_view(QWidget* parent, const tsItem& item) const;
    void show_live(QWidget* parent) const;
    // "Current" (the running settings) against the item under right_label.
    void show_diff(QWidget* parent, const tsItem& item, const QString& right_label) const;
    bool print(QWidget* parent, const tcSettings& rec, const QString& title) const;
    // Asks for the file; false when cancelled or not writable (nothing is said then).
    bool export_csv(QWidget* parent, const tcSettings& rec, const QString& caption) const;
    bool write_csv(const QString& path, const tcSettings& rec) const;

    // The running settings with a fresh summary: the diff's "Current" side.
    tsItem live_item() const;
    // "view_settings.png" and "view_diff.png" of the running settings, for --screenshots.
    bool render_samples(const QString& dir) const;
    // The two sample dialogs render_samples() shows: the running settings, and a difference
    // (the default record against the running one). Not shown yet.
    std::unique_ptr<QDialog> sample_view(QWidget* parent = nullptr) const;
    std::unique_ptr<QDialog> sample_diff(QWidget* parent = nullptr) const;

private:
    const tcParamRecord* globals() const;

    tsPresetContext m_ctx;
};
