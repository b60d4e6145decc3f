/*
 * Builds the preset library window: the slot list with its colour legend on one side, favorite
 * folders above favorite files on the other, and one menu bar that the three lists take turns
 * filling. The lists reach the dialog through signals that ask for the bar or report a changed
 * folder tree or summary, and the dialog then refreshes the lists concerned. A drop also runs
 * through the dialog, as a copy from the source list followed by a paste into the target.
 */
#include "CPresetsDlg.h"

#include "tcPDlgListBox.h"
#include "tcPresetPackageActions.h"
#include "tcVStyle.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---- the favorites half ----------------------------------------------------------------------

tcPDlgFavWidget::tcPDlgFavWidget(CPresetsDlg* dlg, QWidget* parent) : QWidget(parent) {
    setObjectName("tcPDlgFavWidget");
    m_folders = new tcPDlgFavFoldersBox(dlg, this);
    m_files = new tcPDlgFavFilesBox(dlg, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->setOpaqueResize(true);
    split->addWidget(m_folders);
    split->addWidget(m_files);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    m_close = new QPushButton("Close", this);
    // Push buttons in a dialog are auto-default otherwise, and Enter pressed in a list could then
    // close the window.
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    layout->addLayout(buttons);
    // The folder change is passed on in two steps, from the folder list to this widget's own
    // signal and from there to the file list, so outside listeners can connect to the widget
    // without knowing its lists.
    connect(m_folders, &tcPDlgFavFoldersBox::sig_folder_change, this,
            &tcPDlgFavWidget::sig_folder_change);
    connect(this, &tcPDlgFavWidget::sig_folder_change, m_files, &tcPDlgFavFilesBox::set_folder);
}

// ---- the library -----------------------------------------------------------------------------

CPresetsDlg::CPresetsDlg(const tsPresetContext& ctx, QWidget* parent)
    : tcVDialog(parent), m_actions(ctx) {
    setObjectName("CPresetsDlg");
    setWindowTitle("Preset Library");
    setModal(false);
    m_bar = new QMenuBar(this);
    // In the File menu whichever list owns the bar: a backup needs no selection.
    m_back_up_all = new QAction("Back Up All Slots...", this);
    connect(m_back_up_all, &QAction::triggered, this,
            [this] { tcPresetPackageActions(context()).back_up_all(this); });
    m_arc = new tcPDlgArcBox(this);
    m_fav = new tcPDlgFavWidget(this);
    m_split = new QSplitter(Qt::Horizontal, this);
    // The slot list with what its colours mean right under it.
    auto* slots_side = new QWidget(this);
    auto* legend = new QLabel(tcPDlgArcBox::legend_html(), slots_side);
    legend->setObjectName("slot_legend");
    legend->setTextFormat(Qt::RichText);
    auto* slots_layout = new QVBoxLayout(slots_side);
    slots_layout->setContentsMargins(0, 0, 0, 0);
    slots_layout->addWidget(m_arc, 1);
    slots_layout->addWidget(legend);
    m_split->addWidget(slots_side);
    m_split->addWidget(m_fav);
    m_split->setChildrenCollapsible(false);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_bar);
    layout->addWidget(m_split);
    resize(tcVStyle::px(760), tcVStyle::px(560));

    // The element type is spelled out because the three pointers have different classes and a
    // plain braced list would not compile.
    for (tcPDlgListBox* list :
         std::initializer_list<tcPDlgListBox*>{m_arc, m_fav->folders(), m_fav->files()}) {
        connect(list, &tcPDlgListBox::sig_take_my_menu, this, &CPresetsDlg::slot_take_my_menu);
        connect(list, &tcPDlgListBox::sig_ptree_change, this, &CPresetsDlg::slot_ptree_change);
        connect(list, &tcPDlgListBox::sig_summary_changed, this,
                &CPresetsDlg::slot_summary_changed);
        // Connected after the dialog's own slot, so the slot list has been rebuilt by the time
        // outside listeners hear of the change.
        connect(list, &tcPDlgListBox::sig_summary_changed, this, &CPresetsDlg::sig_summary_changed);
    }
    connect(m_fav->close_button(), &QPushButton::clicked, this, &QDialog::close);
    m_fav->folders()->rebuild();
    // The slot list gets the bar first if it is enabled, otherwise the folder list does. The cast
    // gives both branches of the choice a common type.
    slot_take_my_menu(m_arc->list_enabled() ? static_cast<tcPDlgListBox*>(m_arc)
                                            : m_fav->folders());
}

CPresetsDlg::~CPresetsDlg() = default;

tcPDlgFavFoldersBox* CPresetsDlg::folders_box() const {
    return m_fav->folders();
}

tcPDlgFavFilesBox* CPresetsDlg::files_box() const {
    return m_fav->files();
}

void CPresetsDlg::slot_summary_changed() {
    // While m_deleting is set the slot list is not rebuilt, but the dialog's sig_summary_changed
    // still goes out, since the lists are connected to it directly.
    if (m_deleting)
        return;
    m_arc->rebuild();
}

void CPresetsDlg::slot_ptree_change() {
    folders_box()->rebuild();
    files_box()->refresh();
}

void CPresetsDlg::slot_take_my_menu(tcPDlgListBox* list) {
    // A disabled list cannot take the bar, and the present owner asking again changes nothing,
    // which spares a needless rebuild of the menus.
    if (!list || !list->list_enabled() || list == m_menu_owner)
        return;
    m_menu_owner = list;
    m_bar->clear();
    list->update_actions();
    list->fill_menu_bar(m_bar);
    const QList<QAction*> menus = m_bar->actions();
    // The backup entry goes to the end of the first menu the list has supplied; a list that fills
    // in no menus leaves it out.
    if (!menus.isEmpty() && menus.first()->menu()) {
        menus.first()->menu()->addSeparator();
        menus.first()->menu()->addAction(m_back_up_all);
    }
}

void CPresetsDlg::drop(tcPDlgListBox* target, QTreeWidgetItem* item) {
    tcPDlgListBox* source = m_drag_source;
    // Cleared before any of the checks, so a drop that comes to nothing does not leave its source
    // behind for the next one.
    m_drag_source = nullptr;
    if (!source || !target || !item)
        return;
    // The paste depends on what this copy has just collected, so a failed copy ends the drop with
    // the target unchanged.
    if (!source->copy_selection())
        return;
    target->paste_at(item);
}

void CPresetsDlg::show_sg_flags(const QList<QPair<QString, QString>>& rows) {
    auto* dlg = new tcVDialog(this);
    dlg->setObjectName("sg_flag_view");
    dlg->setWindowTitle("SG Flag View");
    // open() returns at once and nothing here keeps the pointer, so the view deletes itself on
    // closing, along with its tree and rows.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    auto* tree = new QTreeWidget(dlg);
    tree->setColumnCount(2);
    tree->setHeaderLabels({"Preset", "SG Flag"});
    tree->setRootIsDecorated(false);
    for (const auto& row : rows)
        new QTreeWidgetItem(tree, {row.first, row.second});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* close = new QPushButton("Close", dlg);
    connect(close, &QPushButton::clicked, dlg, &QDialog::close);
    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(tree);
    layout->addWidget(close, 0, Qt::AlignRight);
    dlg->resize(tcVStyle::px(420), tcVStyle::px(300));
    dlg->open();
}
