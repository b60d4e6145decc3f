/*
 * Lets the user pick one preset from a tree and makes it the running one. rebuild fills the tree,
 * with add_folder walking the favorites recursively, and each item stores a tag that says what it
 * is and, for favorites, a path. A double click and Okay both end in take_item, which reads these
 * back and hands the work to m_actions. The rows are a snapshot: a folder or slot that changes
 * later shows up only after another rebuild.
 */
#include "tcPresetTakeDlg.h"

#include "tcPresetFolders.h"
#include "tcPresetIndex.h"
#include "tcVStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Deep folder trees are cut here rather than followed through links into loops.
constexpr int MAX_DEPTH = 16;
} // namespace

tcPresetTakeDlg::tcPresetTakeDlg(const tsPresetContext& ctx, QWidget* parent)
    : tcVDialog(parent), m_actions(ctx) {
    setObjectName("tcPresetTakeDlg");
    setWindowTitle("Take Preset");
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("take_tree");
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({"Presets"});
    m_tree->setMinimumHeight(tcVStyle::px(400));
    m_tree->setMinimumWidth(tcVStyle::px(320));
    m_okay = new QPushButton("Okay", this);
    m_close = new QPushButton("Close", this);
    m_okay->setAutoDefault(false);
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okay);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    connect(m_okay, &QPushButton::clicked, this, &tcPresetTakeDlg::slot_okay);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { take_item(item); });
    rebuild();
}

// Adds the files of path first, then its subfolders, calling itself for each. The favorites folder
// comes in at depth 0, so folders down to depth 16 show their files, but those at 16 list no
// subfolders.
void tcPresetTakeDlg::add_folder(QTreeWidgetItem* parent, const QString& path, int depth) {
    const tsPresetContext& ctx = m_actions.context();
    const QStringList packages = ctx.packages ? ctx.packages() : QStringList();
    const bool in_package = tcPresetFolders::is_protected(ctx.fav_dir, path, packages);
    for (const QString& file : tcPresetIndex::list_folder(path)) {
        auto* item = new QTreeWidgetItem(parent, {QFileInfo(file).completeBaseName()});
        item->setData(0, ROLE_TAG,
                      in_package ? tcPresetFolders::KIND_PACKAGE_FILE : tcPresetFolders::KIND_FILE);
        item->setData(0, ROLE_PATH, QDir(path).filePath(file));
        item->setIcon(0, tcPresetFolders::icon(in_package ? tcPresetFolders::ICON_PACKAGE_DOC
                                                          : tcPresetFolders::ICON_DOC));
    }
    if (depth >= MAX_DEPTH)
        return;
    const QFileInfoList dirs = QDir(path).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& d : dirs) {
        const bool pkg = tcPresetFolders::is_protected(ctx.fav_dir, d.absoluteFilePath(), packages);
        auto* item = new QTreeWidgetItem(parent, {d.fileName()});
        item->setData(0, ROLE_TAG,
                      pkg ? tcPresetFolders::KIND_PACKAGE : tcPresetFolders::KIND_FOLDER);
        item->setData(0, ROLE_PATH, d.absoluteFilePath());
        item->setIcon(0, tcPresetFolders::icon(pkg ? tcPresetFolders::ICON_PACKAGE
                                                   : tcPresetFolders::ICON_FOLDER));
        add_folder(item, d.absoluteFilePath(), depth + 1);
    }
}

void tcPresetTakeDlg::rebuild() {
    // clear deletes the old items, so a QTreeWidgetItem pointer kept from before dangles from here
    // on.
    m_tree->clear();
    const tsPresetContext& ctx = m_actions.context();
    auto* fav = new QTreeWidgetItem(m_tree, {"favorites"});
    fav->setData(0, ROLE_TAG, tcPresetFolders::KIND_FOLDER);
    fav->setData(0, ROLE_PATH, ctx.fav_dir);
    fav->setIcon(0, tcPresetFolders::icon(tcPresetFolders::ICON_FOLDER));
    // QDir takes an empty path as the working directory, whose files would otherwise appear as
    // favorites.
    if (!ctx.fav_dir.isEmpty())
        add_folder(fav, ctx.fav_dir, 0);
    QTreeWidgetItem* expand = fav;
    if (ctx.link()) {
        auto* proc = new QTreeWidgetItem(m_tree, {tcPresetActions::PRODUCT});
        proc->setData(0, ROLE_TAG, tcPresetFolders::KIND_FOLDER);
        proc->setIcon(0, tcPresetFolders::icon(tcPresetFolders::ICON_USER));
        for (int slot = 0; slot < tsPresetSummary::NUM_SLOTS; ++slot) {
            const tsPresetSummary s = m_actions.slot_summary(slot);
            if (!s.valid || s.lock == tsPresetSummary::HIDDEN)
                continue;
            auto* item = new QTreeWidgetItem(proc, {tcPresetActions::name_of(s)});
            // The tag comes from the slot index, not the row, so skipped slots shift nothing: with
            // slot 0 empty and slot 1 in use, the first row carries 0x8001.
            item->setData(0, ROLE_TAG, slot + SLOT_TAG);
            item->setIcon(0, tcPresetFolders::icon(tcPresetFolders::ICON_DOC));
        }
        expand = proc;
    }
    expand->setExpanded(true);
}

// Decides by the tag alone: 0x8005 is not below SLOT_TAG and gives slot 5, while a file kind leads
// to the stored path. This works only while the KIND_ values stay below 0x8000.
bool tcPresetTakeDlg::take_item(QTreeWidgetItem* item) {
    if (!item)
        return false;
    const int tag = item->data(0, ROLE_TAG).toInt();
    bool taken = false;
    if (tag >= SLOT_TAG) {
        taken = m_actions.take_slot(tag - SLOT_TAG, this);
    } else if (tag == tcPresetFolders::KIND_FILE || tag == tcPresetFolders::KIND_PACKAGE_FILE) {
        taken = m_actions.take_file(this, item->data(0, ROLE_PATH).toString());
    } else {
        return false; // a folder
    }
    // sig_taken goes out before the dialog closes. After a failed take the dialog stays open, so
    // another item can be chosen.
    if (taken) {
        emit sig_taken();
        accept();
    }
    return taken;
}

// currentItem is null when no row is current; take_item then does nothing.
void tcPresetTakeDlg::slot_okay() {
    take_item(m_tree->currentItem());
}
